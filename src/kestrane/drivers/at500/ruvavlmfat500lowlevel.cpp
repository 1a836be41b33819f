#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

IMPLEMENT_SERIAL(RuvavLMFAT500LowLevel, RuvavLMFBase, 0)

namespace {} // namespace

RuvavLMFAT500LowLevel::RuvavLMFAT500LowLevel() : RuvavLMFAT500LowLevel(nullptr) {}

RuvavLMFAT500LowLevel::RuvavLMFAT500LowLevel(TrackerLLCallBack* callback)
    : RuvavLMFBase(callback), m_pMessenger(std::make_unique<LMFWindowsMessengerBase>(this)),
      m_pStartParams(std::make_unique<RuvavLMF1StartParams>()) {
    m_pStartParams->address = IPAddressField(192, 168, 0, 1);
    m_strFirmwareDownloadPage = AppSettings::GetProfileString(
        QStringLiteral("AT500"), QStringLiteral("FirmwareDownloadPage"));
    SetTrackerName(Tr("Ruvav LMF_AT500"));
}

RuvavLMFAT500LowLevel::~RuvavLMFAT500LowLevel() {
    m_pMessenger->DestroyWindow();
}

// ---- Settings record ----------------------------------------------------------------

void RuvavLMFAT500LowLevel::Serialize(CArchive& ar) {
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { StoreRecord(record); },
        [this](CArchive& record) { LoadRecord(record); });
}

void RuvavLMFAT500LowLevel::StoreRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    m_pStartParams->Serialize(ar);
    ar << kRecordVersion << m_bArchivedFlag << m_dSviMaxPartDeviation << m_dSviThreshold
       << m_bSviStationaryAtEnd << m_dSviFifth << m_dSviRejection;
}

void RuvavLMFAT500LowLevel::LoadRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    m_pStartParams->Serialize(ar);
    BYTE version = 0;
    ar >> version;
    if (version >= 1)
        ar >> m_bArchivedFlag;
    if (version >= 2)
        ar >> m_dSviMaxPartDeviation >> m_dSviThreshold;
    if (version >= 3)
        ar >> m_bSviStationaryAtEnd >> m_dSviFifth;
    if (version >= 4)
        ar >> m_dSviRejection;
}

// ---- Start parameters and discovery --------------------------------------------------------

bool RuvavLMFAT500LowLevel::SetTrackerIP(const QString& address) {
    return SetLmfTrackerIP(*m_pStartParams, address);
}

QString RuvavLMFAT500LowLevel::GetTrackerIP() {
    return m_pStartParams->address.GetAsString();
}

bool RuvavLMFAT500LowLevel::SetStartParams(TkrStartParams&) {
    return EditLmfStartParams(*this, *m_pStartParams, QStringLiteral("AT500"));
}

bool RuvavLMFAT500LowLevel::SetRunInSimulation() {
    m_pStartParams->connectToTracker = false;
    return true;
}

void RuvavLMFAT500LowLevel::DiscoverTrackers() {
    DiscoverLmfTrackers(*m_pStartParams);
}

bool RuvavLMFAT500LowLevel::LookupDiscoveredTracker(const QString& text) {
    return LookupLmfTracker(*m_pStartParams, text);
}

// ---- Small operations ----------------------------------------------------------------------

TkrStatus& RuvavLMFAT500LowLevel::GetTkrStatus() {
    return m_Status;
}

void RuvavLMFAT500LowLevel::EditTrackerSettings() {
    settings.PopDlg(this, 1, Tr("Ruvav AT500"));
}

bool RuvavLMFAT500LowLevel::ToggleSendReflectorPositions(bool on) {
    m_bSendReflectorPositions = on;
    return true;
}

bool RuvavLMFAT500LowLevel::SetTrackerForUseWithAutomationInterface(int& /*error*/,
                                                                    bool /*forTouchProbe*/) {
    return true;
}

bool RuvavLMFAT500LowLevel::IsPowerLockAvailable() {
    return true;
}

bool RuvavLMFAT500LowLevel::IsPowerLockOn() {
    return AtDriverBoundary(QStringLiteral("IsPowerLockOn"), [this] {
        return m_pTracker && IsVariantTrue(m_pTracker->PowerLock()->Enabled()->Value());
    });
}

bool RuvavLMFAT500LowLevel::FetchControllerData(int& level, int& state) {
    return AtDriverBoundary(QStringLiteral("FetchControllerData"), [&] {
        if (!m_pTracker)
            return false;
        ReadLmfControllerData(m_pTracker, level, state);
        return true;
    });
}

bool RuvavLMFAT500LowLevel::GetScanParameters(double& maxPartDeviation, double& threshold,
                                              double& rejection, bool& stationaryAtEnd,
                                              double& fifth) {
    maxPartDeviation = m_dSviMaxPartDeviation;
    threshold = m_dSviThreshold;
    rejection = m_dSviRejection;
    stationaryAtEnd = m_bSviStationaryAtEnd;
    fifth = m_dSviFifth;
    return true;
}

bool RuvavLMFAT500LowLevel::ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) {
    return ::ConvertXYZToTrackerAngles(xyz, rtp);
}

bool RuvavLMFAT500LowLevel::Stop(int endState) {
    return AtDriverBoundary(QStringLiteral("Stop"), [&] {
        if (!m_pTracker)
            return false;
        stopFlag = true;
        if (endState != 2)
            abortFlag = true;
        if (m_bLmfMeasurementInProgress) {
            m_pMessenger->KillTimer(LMFWindowsMessengerBase::kPointTimer);
            m_pTracker->Measurement()->StopMeasurement();
            m_bMeasuring = false;
        }
        if (m_nTargetSearchState == 0)
            m_pTracker->TargetSearch()->Stop();
        return true;
    });
}

bool RuvavLMFAT500LowLevel::CanShutDownTracker() {
    return true;
}

bool RuvavLMFAT500LowLevel::HasDiscreteMeasurementOnController() {
    return true;
}

bool RuvavLMFAT500LowLevel::CanOnlyDoDiscreteMeasurementOnController() {
    return true;
}

bool RuvavLMFAT500LowLevel::GetCloudDataSendingPeriod(double& period) {
    period = m_dPollPeriod;
    return true;
}

bool RuvavLMFAT500LowLevel::GetSysInfo(QStringList& lines) {
    return AtDriverBoundary(QStringLiteral("GetSysInfo"), [&] {
        if (!m_pTracker || !m_Status.started)
            return false;
        FillLmfSystemInfo(*this, m_pTracker, Traits().modelText, m_SysInfo, lines);
        return true;
    });
}

bool RuvavLMFAT500LowLevel::IsLaserWarmedUp() {
    return m_Status.started && m_Status.laserWarmedUp;
}

void RuvavLMFAT500LowLevel::PopAlarmsDlg() {
    if (m_pTracker)
        TrackerLowLevel::PopAlarmsDlg();
}

bool RuvavLMFAT500LowLevel::GetMeasurementImpedimentList(QString& list) {
    list = m_Status.statusText;
    return true;
}

void RuvavLMFAT500LowLevel::GenerateLogFile() {
    AtDriverBoundary(QStringLiteral("GenerateLogFile"), [this] {
        if (!m_pTracker)
            return false;
        GenerateLmfLogFile(*this, m_pTracker);
        return true;
    });
}

// ---- The added operations ----------------------------------------------------------------

void RuvavLMFAT500LowLevel::DeliverLmfPointBuffer(bool lockFirst) {
    if (lockFirst) {
        m_pPointLock.Lock();
        m_pPointLock.Unlock();
    }
    const auto count = dataReady.GetSize();
    if (count == 0)
        return;
    SetBufferText(QString::asprintf("processing %d pts\n", int(count)));
    OnDataReady();
}

void RuvavLMFAT500LowLevel::StopLmfPollTimer() {
    m_pMessenger->KillTimer(LMFWindowsMessengerBase::kPointTimer);
}

void RuvavLMFAT500LowLevel::OnBubbleReadoutArrived(double first, double second, double timeStamp,
                                                   bool inWorkingRange, bool inValidRange) {
    m_dInclinationX = first;
    m_dInclinationY = second;
    m_dInclinationThird = timeStamp;
    m_bInclinationFlagA = inWorkingRange;
    m_bInclinationFlagB = inValidRange;
}
