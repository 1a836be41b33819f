#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"

#include "framework/archive.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/tkrstartparams.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(RuvavLMFATSLLowLevel, LmfAtsDriverBase, 0)

RuvavLMFATSLLowLevel::RuvavLMFATSLLowLevel() : RuvavLMFATSLLowLevel(nullptr) {}

RuvavLMFATSLLowLevel::RuvavLMFATSLLowLevel(TrackerLLCallBack* callback)
    : LmfAtsDriverBase(callback, QStringLiteral("LMFATSLWindowsMessengerWnd")) {
    SetTrackerName(Tr("Ruvav LMF_ATS"));
}

// ---- Settings record ----------------------------------------------------------------

void RuvavLMFATSLLowLevel::Serialize(CArchive& ar) {
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { StoreRecord(record); },
        [this](CArchive& record) { LoadRecord(record); });
}

void RuvavLMFATSLLowLevel::StoreRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    m_pStartParams->Serialize(ar);
    ar << kRecordVersion << m_bScanEndCloudFlag << m_sviMaxPartDeviation << m_sviThreshold
       << m_bSviStationaryAtEnd << m_sviStationaryMeasValue << m_sviRejection
       << m_bSendCloudWithFeatures;
}

void RuvavLMFATSLLowLevel::LoadRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    m_pStartParams->Serialize(ar);
    BYTE version = 0;
    ar >> version;
    if (version >= 1)
        ar >> m_bScanEndCloudFlag;
    if (version >= 2)
        ar >> m_sviMaxPartDeviation >> m_sviThreshold;
    if (version >= 3)
        ar >> m_bSviStationaryAtEnd >> m_sviStationaryMeasValue;
    if (version >= 4)
        ar >> m_sviRejection;
    if (version >= 5)
        ar >> m_bSendCloudWithFeatures;
}

// ---- Settings dialog --------------------------------------------------------------------

void RuvavLMFATSLLowLevel::EditTrackerSettings() {
    settings.PopDlg(this, 1, Tr("Ruvav ATS"));
}

LmfAtsSettingsRecord RuvavLMFATSLLowLevel::FillSettingsRecord() const {
    LmfAtsSettingsRecord record = LmfAtsDriverBase::FillSettingsRecord();
    record.offersSendCloudWithFeatures = true;
    record.sendCloudWithFeatures = m_bSendCloudWithFeatures;
    return record;
}

void RuvavLMFATSLLowLevel::TakeSettingsRecord(int dialogResult,
                                              const LmfAtsSettingsRecord& record) {
    LmfAtsDriverBase::TakeSettingsRecord(dialogResult, record);
    if (dialogResult == IDOK)
        m_bSendCloudWithFeatures = record.sendCloudWithFeatures;
}

void RuvavLMFATSLLowLevel::PopTrackerSpecificSettingsDlg() {
    NotInThisBuild("the \"Ruvav ATS Settings\" dialog");
}

void RuvavLMFATSLLowLevel::TkrUtilities() {
    NotInThisBuild("the \"Utilities Ruvav ATS\" dialog");
}

// ---- Operations that come with later parts of the driver ------------------------------------

bool RuvavLMFATSLLowLevel::SetWeatherSource(int&, QString&) {
    return NotInThisBuild("SetWeatherSource");
}

bool RuvavLMFATSLLowLevel::ToggleLevelMonitor(bool, bool&) {
    return NotInThisBuild("ToggleLevelMonitor");
}

bool RuvavLMFATSLLowLevel::SetLevelMonitorThreshold(double, double) {
    return NotInThisBuild("SetLevelMonitorThreshold");
}

bool RuvavLMFATSLLowLevel::ResetLevelMonitor() {
    return NotInThisBuild("ResetLevelMonitor");
}

bool RuvavLMFATSLLowLevel::SetLevelCompAndReInitIfNeeded(bool) {
    return NotInThisBuild("SetLevelCompAndReInitIfNeeded");
}
