// The tracker's, the measurement's and the measurement status's events,
// which the ATS-L and ATS drivers take step for step alike.
#include "framework/waits.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfcommon/lmfeventbodies.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <algorithm>
#include <array>

using namespace lmf;

namespace {

// The measurement failures the tracker needs a moment after before it stops.
constexpr std::array<qint32, 4> kSettlingFailures = {1841402, 309989, 1841400, 1840741};
constexpr double kSettlingPause = 3.0; // seconds
constexpr int kStopEndState = 0;

} // namespace

void LmfAtsDriverBase::OnInitializeFinished(const LmfPtr<ILmfExceptionCOM>& exception) {
    OnLmfInitializeFinished(*this, exception, m_status.initialized, m_bInitInProgress);
}

void LmfAtsDriverBase::OnDisconnected() {
    OnLmfDisconnected(*this, m_status.started, m_bTerminating || m_bShuttingDown, m_pLmfTracker);
}

void LmfAtsDriverBase::OnLmfMeasurementArrived(const LmfPtr<LmfMeasurementResults>& results,
                                               const LmfPtr<ILmfExceptionCOM>& exception) {
    if (!exception) {
        if (results && results->Count() > 0)
            OnResultsArrived(results);
        return;
    }
    // The waiting point ends with the failure.
    m_bMeasurementFailed = true;
    StopLmfPollTimer();
    const qint32 number = exception->Number();
    ReportLmfMeasurementFailure(*this, exception);
    if (std::find(kSettlingFailures.begin(), kSettlingFailures.end(), number) !=
        kSettlingFailures.end())
        Delay(kSettlingPause, 1);
    Stop(kStopEndState);
    // A scan kind the family keeps beside these keeps its flag.
    m_bMeasuring = false;
    m_bAreaScanActive = false;
    m_bLineScanActive = false;
    m_bRingScanActive = false;
    AbortProcessDelayed();
}

void LmfAtsDriverBase::OnMeasStatusChanged(short status) {
    OnMeasurementStatusChanged(status);
}

void LmfAtsDriverBase::OnMeasurementStatusChanged(short status) {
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
    ClearFamilyScanFlags();
    m_bAreaScanActive = false;
    m_bLineScanActive = false;
    m_bRingScanActive = false;
    m_status.validDistance = status == 0;
    if (status == 0)
        EndLmfMoveOnLock(m_searchState);
    UpdateBeamState();
}
