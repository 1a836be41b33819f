// The ATS-L's own start-up checks and event handlers, and its picture of
// the measurement status.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"
#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfevents.h"

#include <array>

using namespace lmf;

namespace {

// The measurement failures the tracker needs a moment after before it stops.
constexpr std::array<qint32, 4> kSettlingFailures = {1841402, 309989, 1841400, 1840741};
constexpr double kSettlingPause = 3.0; // seconds
constexpr int kStopEndState = 0;

} // namespace

// ---- The start-up's hooks ------------------------------------------------------------

QString RuvavLMFATSLLowLevel::SimulatorName() const {
    return QStringLiteral("ats800simulator");
}

const IID& RuvavLMFATSLLowLevel::TrackerEventsIid() const {
    return LmfTrackerEvents::kAtsLIid;
}

bool RuvavLMFATSLLowLevel::CheckTrackerFamily() {
    // An AT40x answers with "40" after the first character of its name.
    if (trackerName.indexOf(QStringLiteral("40"), 1) > 0) {
        EndLmfStartForWrongTracker(*this, QString::asprintf(qUtf8Printable(Tr("%s found at ip %s")),
                                                            qUtf8Printable(trackerName),
                                                            qUtf8Printable(GetTrackerIP())));
        return false;
    }
    const LmfPtr<LmfTrackerAts600> ats = m_pLmfTracker.Query<LmfTrackerAts600>();
    if (!ats)
        throw LmfComError(E_POINTER, QStringLiteral("LmfTrackerAts600"));
    if (!IsVariantTrue(ats->QuickRelease()->IsClosed()))
        MessageBox(Tr("Tracker mount Quick Release is Open!\nPlease close it, and press OK."),
                   Tr("Quick Release"), MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
    return true;
}

void RuvavLMFATSLLowLevel::ProcessTargetSelectedChanged(const LmfPtr<LmfTargets>&,
                                                        const LmfPtr<LmfTarget>& target) {
    FollowSelectedTarget(target);
}

// ---- The tracker's events ------------------------------------------------------------

void RuvavLMFATSLLowLevel::OnInitializeFinished(const LmfPtr<ILmfExceptionCOM>& exception) {
    OnLmfInitializeFinished(*this, exception, m_status.initialized, m_bInitInProgress);
}

void RuvavLMFATSLLowLevel::OnDisconnected() {
    OnLmfDisconnected(*this, m_status.started, m_bTerminating || m_bShuttingDown, m_pLmfTracker);
}

// ---- Measurements -------------------------------------------------------------------------

void RuvavLMFATSLLowLevel::OnLmfMeasurementArrived(const LmfPtr<LmfMeasurementResults>& results,
                                                   const LmfPtr<ILmfExceptionCOM>& exception) {
    if (!exception) {
        if (results && results->Count() > 0)
            NotInThisBuildOnce("the measurement arrival");
        return;
    }
    StopLmfPollTimer();
    const qint32 number = exception->Number();
    ReportLmfMeasurementFailure(*this, exception);
    if (std::find(kSettlingFailures.begin(), kSettlingFailures.end(), number) !=
        kSettlingFailures.end())
        Delay(kSettlingPause, 1);
    Stop(kStopEndState);
    // The feature scan keeps its flag.
    m_bMeasuring = false;
    m_bAreaScanActive = false;
    m_bLineScanActive = false;
    m_bRingScanActive = false;
    AbortProcessDelayed();
}

void RuvavLMFATSLLowLevel::OnLmfTriggeredMeasurementsArrived(
    const LmfPtr<LmfTriggeredMeasurements>& measurements) {
    if (measurements && measurements->Count() > 0)
        NotInThisBuildOnce("the triggered-measurement handling");
}

void RuvavLMFATSLLowLevel::OnMeasStatusChanged(short status) {
    OnMeasurementStatusChanged(status);
}

void RuvavLMFATSLLowLevel::OnMeasurementStatusChanged(short status) {
    switch (status) {
    case 1:
        m_bMeasuring = true;
        return;
    case 2:
    case 3:
        if (m_bMeasuring) {
            StopLmfPollTimer();
            m_pLmfTracker->Measurement()->StopMeasurement();
        }
        break;
    case 0:
        if (m_bAreaScanActive || m_bLineScanActive || m_bRingScanActive) {
            FlushScanBuffers();
            VXIPCloud closing;
            OnScannerMeasurementForVX(closing, m_bScanEndCloudFlag);
        }
        break;
    default:
        return;
    }
    m_bMeasuring = false;
    m_bFeatureScanActive = false;
    m_bAreaScanActive = false;
    m_bLineScanActive = false;
    m_bRingScanActive = false;
    m_status.validDistance = status == 0;
    if (status == 0)
        m_searchState = 1;
    UpdateBeamState();
}

// ---- Targets and the camera dialog ------------------------------------------------------------

void RuvavLMFATSLLowLevel::OnTargetSelectedChanged(const LmfPtr<LmfTargets>& targets,
                                                   const LmfPtr<LmfTarget>& target) {
    if (!target)
        OnBeamBroken();
    else
        ProcessTargetSelectedChanged(targets, target);
}

void RuvavLMFATSLLowLevel::OnLmfTargetPositionChanged(const LmfPtr<LmfUnknown>&) {
    NotInThisBuildOnce("the target-position handling");
}

void RuvavLMFATSLLowLevel::OnActiveTipChanged(const LmfPtr<LmfUnknown>& tip) {
    FollowActiveTip(tip);
}

void RuvavLMFATSLLowLevel::OnCameraDialogClosed() {
    NotInThisBuildOnce("the camera dialog's closing");
}
