#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"

#include "framework/archive.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/drivers/ats/tkropchecksdlg_ruvav_lmf_ats.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

IMPLEMENT_SERIAL(RuvavLMFATSLowLevel, LmfAtsDriverBase, 0)

RuvavLMFATSLowLevel::RuvavLMFATSLowLevel() : RuvavLMFATSLowLevel(nullptr) {}

RuvavLMFATSLowLevel::RuvavLMFATSLowLevel(TrackerLLCallBack* callback)
    : LmfAtsDriverBase(callback, LmfTraitsOf(LmfFamily::ATS)) {}

// ---- Settings record ----------------------------------------------------------------

void RuvavLMFATSLowLevel::Serialize(CArchive& ar) {
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { StoreSharedRecord(record, kRecordVersion); },
        [this](CArchive& record) { LoadSharedRecord(record, kRecordVersion); });
}

// ---- Ending the work with the tracker ---------------------------------------------------

bool RuvavLMFATSLowLevel::ShutDownTracker() {
    if (s_bSwitchingLmfLas || !m_pLmfTracker)
        return false;
    return Guarded("ShutDownTracker", [this] {
        LmfGuard guard;
        guard.exception = LmfGuard::OnException::Lines;
        const LmfPtr<LmfTracker> tracker = m_pLmfTracker;
        return WhileShuttingDown(m_bShuttingDown, [&] {
            return RunGuarded(*this, tracker, guard, [&] { tracker->ShutDown(); }) ==
                   LmfGuardOutcome::Done;
        });
    });
}

bool RuvavLMFATSLowLevel::TrackerSleep(const QDateTime& until) {
    if (s_bSwitchingLmfLas || !m_pLmfTracker)
        return false;
    return Guarded("TrackerSleep", [&] {
        LmfGuard guard;
        guard.exception = LmfGuard::OnException::Lines;
        guard.comError = LmfGuard::OnComError::Report;
        guard.other = LmfGuard::OnOther::General;
        guard.texts = {"Exception when calling GoToSleep", "GoToSleep Failed"};
        const LmfPtr<LmfTracker> tracker = m_pLmfTracker;
        return WhileShuttingDown(m_bShuttingDown, [&] {
            return RunGuarded(*this, tracker, guard, [&] {
                       tracker->SleepUntil(LmfDateOf(until));
                   }) == LmfGuardOutcome::Done;
        });
    });
}

// ---- The part temperature ---------------------------------------------------------------

bool RuvavLMFATSLowLevel::ReadPartTemperature(double& value) {
    if (!IsIdleConnected())
        return false;
    // The system's "not read" value, left when the sensor gives none.
    value = -42.0;
    return LmfAtsDriverBase::ReadPartTemperature(value);
}

// ---- The events ----------------------------------------------------------------------

void RuvavLMFATSLowLevel::OnAreaScanChanged() {
    m_bRegionsSentToDialog = true;
}

void RuvavLMFATSLowLevel::OnLineScanChanged() {
    m_bLinesSentToDialog = true;
}

// ---- Moves and go-and-measure ------------------------------------------------------------

namespace {

bool HasTargetAndLibrary(const LmfPtr<LmfTarget>& target, int firmwareMinor,
                         const QString& firmware) {
    return IsVersionAtLeast(firmware, 1, firmwareMinor) && target &&
           IsVersionAtLeast(LayerVersion(), 1, 3);
}

} // namespace

LmfAtsDriverBase::SearchLockStart RuvavLMFATSLowLevel::SendGoToSearchLock(const Vector& rtp) {
    if (HasTargetAndLibrary(m_pActiveTarget, 1, m_pLmfTracker->FirmwareVersion()))
        return LmfAtsDriverBase::SendGoToSearchLock(rtp);
    m_pLmfTracker->PositionTo(true, false, rtp.y, rtp.z, rtp.x);
    return SearchLockStart::Searching;
}

bool RuvavLMFATSLowLevel::CanDoRuvavGoAndMeasure() {
    return m_pLmfTracker &&
           HasTargetAndLibrary(m_pActiveTarget, 3, m_pLmfTracker->FirmwareVersion());
}

// ---- The dialogs and the Tracker Pilot checks -------------------------------------------------

void RuvavLMFATSLowLevel::RunReleasedTrackerChecks() {
    TkrOpChecksDlg_Ruvav_LMF_ATS menu(this);
    DlgFontCode::PreModalWithFont(&menu);
    menu.DoModal();
}

// ---- The Tracker Pilot wizards ---------------------------------------------------------------

void RuvavLMFATSLowLevel::RunWizard(const LmfWizard& wizard, bool quiet) {
    RunGuardedLmfWizard(*this, m_pLmfTracker, wizard, m_trackerPilotPath, quiet,
                        [this](int code, const QString& name, bool beQuiet) {
                            ShowTPIErrorDescription(code, name, beQuiet);
                        });
}
