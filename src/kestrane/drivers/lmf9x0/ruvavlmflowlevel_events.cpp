// What the AT960/930 driver does with the tracker's events: the tracking
// state, the unmet measurement conditions, the inclination readings and
// the hand-off of the collected points.
#include "kestrane/base/tkrdata.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"

#include <cmath>

using namespace lmf;

namespace {

// The level states of the alarms.
constexpr int kLevelInRange = 0;
// The sensor still measures here, but outside its accurate range. OnInclinationChanged tests for
// this only after the measurable range.
constexpr int kLevelOutOfGoodRange = 1;
constexpr int kLevelOutOfRange = 2;
// Stands for firmware that cannot read the sensor, so the alarms can tell it from a level that is
// out of range.
constexpr int kNoLevel = 3;

} // namespace

void RuvavLMFLowLevel::OnLmfTrackingStateChanged(qint32 state) {
    if (!LmfGuardPasses())
        return;
    switch (state) {
    case 1:
        continuousMeasuring = true;
        return;
    case 2:
    case 3:
        // The flag set by state 1 makes the stop happen once. A second event of state 2 or 3 finds
        // it cleared and only refreshes the beam state.
        if (continuousMeasuring) {
            messenger->KillTimer(LMFWindowsMessenger::kPointTimer);
            lmfTracker->Measurement()->StopMeasurement();
            continuousMeasuring = false;
        }
        m_Status.validDistance = false;
        UpdateBeamState();
        return;
    case 0:
        m_Status.validDistance = true;
        // A lock ends a pending search and a pending positioning. The homing state, which Moves()
        // also carries, is not ended here.
        EndLmfMoveOnLock(targetSearchState);
        EndLmfMoveOnLock(positionToState);
        UpdateBeamState();
        return;
    default:
        return;
    }
}

void RuvavLMFLowLevel::ReportLmfMeasurementPreconditions() {
    ReportLmfUnmetConditions(
        *this, m_Status, [this] { return lmfTracker->Measurement()->Status()->Conditions(); },
        false);
}

LmfPtr<LmfInclinationSensor> RuvavLMFLowLevel::GetLmfInclinationSensor() {
    return lmfTracker->InclinationSensor();
}

void RuvavLMFLowLevel::OnInclinationChanged(double levelX, double levelY,
                                            bool& outOfMeasurableRange, bool& inAccurateRange) {
    QString installed;
    // The tests run from the firmware to the accuracy, and the first that fails stores its status
    // and returns. CheckLevelX and UpdateVXIRCStatus are therefore reached only with an accurate
    // reading.
    if (!LevelFirmwareSupported(installed)) {
        alarms->levelMonitorStatus = kNoLevel;
        return;
    }
    if (outOfMeasurableRange) {
        alarms->levelMonitorStatus = kLevelOutOfRange;
        return;
    }
    if (!inAccurateRange) {
        alarms->levelMonitorStatus = kLevelOutOfGoodRange;
        return;
    }
    alarms->levelMonitorStatus = kLevelInRange;
    // Both tilts become one magnitude without a sign: 3 and -4 give 5.
    alarms->CheckLevelX(std::sqrt(levelX * levelX + levelY * levelY));
    UpdateVXIRCStatus();
}

// ---- Point hand-off -------------------------------------------------------------------------

void RuvavLMFLowLevel::DeliverPointBuffer(bool waitForWriter) {
    if (waitForWriter) {
        // Taking the lock and releasing it at once waits for a writer that holds it. This branch
        // leaves pointHandOffPosted as it is.
        bufferLock.Lock();
        bufferLock.Unlock();
    } else {
        // Cleared before the set is taken: a point added from here on posts
        // a hand-off of its own.
        const CriticalSectionLock lock(bufferLock);
        pointHandOffPosted = false;
    }
    const auto count = dataReady.GetSize();
    // An empty set ends here, without a buffer text or an OnDataReady call.
    if (count == 0)
        return;
    SetBufferText(QString::asprintf("processing %d pts\n", int(count)));
    OnDataReady();
}

void RuvavLMFLowLevel::PostPointHandOff() {
    const CriticalSectionLock lock(bufferLock);
    // At most one hand-off is outstanding, however many points arrive. The flag takes the result
    // of PostMessage, so a failed post leaves it false and the next call tries again.
    if (!pointHandOffPosted)
        pointHandOffPosted = messenger->PostMessage(LMFWindowsMessenger::kDeliverPoints);
}

void RuvavLMFLowLevel::StopPointTimer() {
    messenger->KillTimer(LMFWindowsMessenger::kPointTimer);
}

void RuvavLMFLowLevel::DeliverLastObservation() {
    SendPosUpdate(*lastObservation, true, false);
}
