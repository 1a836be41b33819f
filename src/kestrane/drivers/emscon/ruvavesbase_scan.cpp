// Measurements of more than one point or without a measuring process: the
// scans, the multi results, the streamed reflector positions and 6D
// results, the position poll and the 6D pose query.
#include "framework/clock.h"
#include "framework/messenger.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/drivers/common/orientation.h"
#include "kestrane/drivers/emscon/esmeasurementmodes.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"

#include <numbers>

using namespace EsCodec;
using namespace EsMeasurementModes;

namespace {

// Runs scans, position polls and 6D pose queries on the tracker and turns the packets it sends
// back into observations. A measurement is set up in a fixed order: mode, parameters, limits or
// flags, then the start. The multi-result handlers share receivedResults, expectedResults,
// scanPointLimit and pollOnly with the starting methods, which decide whether a record is queued
// in dataReady or only kept as the last position. Streamed positions arrive on a separate path and
// update the same lastGoodPosition that polls hand out. Angles come in radians and leave in
// degrees, with the horizontal direction reversed.
constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;

constexpr qint32 kParamReflectorStreaming = 10;
// The update rate from which every streamed position is passed on.
constexpr double kUnthrottledRate = 10.0;
// The rate and count of the one result of a poll or pose query.
constexpr double kPollRate = 100.0;

// Joins both parts into seconds: 12 s and 250000 µs give 12.25.
double TimeOf(qint32 seconds, qint32 microseconds) {
    return seconds + microseconds / 1000000.0;
}

} // namespace

// ---- Scans ------------------------------------------------------------------------------

bool RuvavESBase::StartScan(int mode3D, int mode6D, int pointCount,
                            const std::function<bool()>& setParameters,
                            const char* parametersFailure) {
    // Only this failure calls AbortProcess; the later ones just report and return false.
    if (!m_status->started || !m_status->validDistance) {
        AbortProcess();
        return false;
    }
    Reflector active;
    GetActiveReflector(active);
    if (m_profile.bProbeCannotScan && active.is6D) {
        SetStatusText(Tr("Cannot perform scan mode with BProbe active."));
        MessageBox(Tr("Cannot perform scan mode with BProbe active"), Tr("BProbe Cannot Stream"),
                   MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST);
        return false;
    }
    if (abortFlag)
        return false;
    // Points left from an earlier measurement are dropped before the mode is set, so they can't
    // mix with the new scan.
    dataReady.Clear();
    if (!EsSetMeasurementMode(active.is6D ? mode6D : mode3D)) {
        SetStatusText(Tr("Could not set measurement mode in ES"));
        return false;
    }
    // Runs after the mode has been accepted and before the start. The callers' lambdas capture
    // their arguments by reference, which holds because the function is called here and not
    // stored.
    if (!setParameters()) {
        SetStatusText(Tr(parametersFailure));
        return false;
    }
    // Set before the start: the first results may come with its answer.
    scanPointLimit = pointCount;
    // Starts with a count of 0, where the polls pass 1: a scan is ended by scanPointLimit in
    // CountScanRecord, not by an expected number of results.
    if (!StartMeasuring(0, true)) {
        SetStatusText(Tr("Could not start measurement in ES"));
        return false;
    }
    return true;
}

bool RuvavESBase::MeasureSpatialScan(double spacing, double, int, int pointCount, bool) {
    // Families that don't scan on the server use the base class's scan; the unnamed arguments are
    // dropped on both paths.
    if (!m_profile.scansOnServer)
        return TrackerLowLevel::MeasureSpatialScan(spacing, 0.0, 0, pointCount, false);
    return StartScan(
        kModeContinuousDistance, kMode6DContinuousDistance, pointCount,
        [&] { return EsSetContinuousDistanceParameters(spacing, pointCount, 0); },
        "Could not set distance mode parameters in ES");
}

bool RuvavESBase::MeasureTemporalScan(double rate, int, int pointCount, bool) {
    if (!m_profile.scansOnServer)
        return TrackerLowLevel::MeasureTemporalScan(rate, 0, pointCount, false);
    return StartScan(
        kModeContinuousTime, kMode6DContinuousTime, pointCount,
        [&] { return EsSetContinuousTimeParameters(rate, pointCount); },
        "Could not set temporal mode parameters in ES");
}

// ---- Multi results ------------------------------------------------------------------------

void RuvavESBase::StopCountedMeasurement() {
    // Without waitsForStop the command is only sent, and the caller goes on at once. Otherwise the
    // stop is followed by a wait until the server is no longer busy.
    if (!m_profile.waitsForStop) {
        SendCommand(cmdStopMeasurement);
        return;
    }
    EsStopMeasurement();
    WaitWhileEsServerBusy(20.0);
}

bool RuvavESBase::CountScanRecord() {
    // The order of the tests matters: scanRecords goes up only when no fixed count is expected and
    // a limit is set. With a limit of 3, the first two records return false and the third sets
    // scanEndPending; a limit of 0 never ends the scan here.
    if (expectedResults != 0 || scanPointLimit <= 0 || ++scanRecords < scanPointLimit)
        return false;
    scanEndPending = true;
    return true;
}

bool RuvavESBase::ScanHalted() const {
    // Some families keep taking point records after an abort and stop only when the distance is
    // lost.
    return m_profile.scanHaltsOnlyOnLostDistance ? !m_status->validDistance
                                                 : abortFlag || !m_status->validDistance;
}

// Turns each record into an observation and either queues it or, for a poll, keeps it as the last
// position. Packets with an error status, or arriving after the count was reached, are ignored
// whole.
void RuvavESBase::CollectMultiResult(const MultiMeasurement& packet) {
    if (packet.status != 0 || (expectedResults > 0 && receivedResults >= expectedResults) ||
        ScanCountReached())
        return;
    LogDroppedRecords(packet.droppedRecords, packet.records.size());
    NoteDroppedValues(m_profile.scansOnServer && !packet.weather, 0);
    // A record left out was a result all the same: the count runs on.
    if (expectedResults > 0)
        receivedResults += packet.droppedRecords;
    const bool small = !m_profile.scansOnServer;
    Reflector active;
    GetActiveReflector(active);
    bool added = false;
    for (const MeasurementRecord& record : packet.records) {
        if (ScanHalted()) {
            // A stop discards the post for this packet, while a plain halt leaves the loop and
            // still posts the points already added.
            if (stopFlag)
                return;
            break;
        }
        const Vector observation = ResultObservation(active, record.horizontal, record.vertical,
                                                     record.distance, small, !small);
        if (!small)
            TakeResultWeather(packet.weather, false, true);
        if (!pollOnly) {
            dataReady.AddPt(observation, TimeOf(record.seconds, record.microseconds));
            added = true;
            if (CountScanRecord())
                break;
        }
        // The increment happens only when a count is expected. Tested with >= because dropped
        // records can carry the count past the exact number.
        if (expectedResults > 0 && ++receivedResults >= expectedResults) {
            if (pollOnly) {
                // A poll's result never enters dataReady. Clearing pollOnly matters: left set, it
                // would keep the next scan's points out of the queue.
                lastGoodPosition = observation;
                pollOnly = false;
                StopCountedMeasurement();
                measurementRunning = false;
                return;
            }
            StopCountedMeasurement();
            break;
        }
    }
    // Posted once for the packet, not once per point.
    if (added)
        PostDataReady();
    if (m_profile.scanResultEndsMeasurement)
        measurementRunning = false;
}

void RuvavESBase::OnMultiMeasurementPacket(const MultiMeasurement& packet) {
    CollectMultiResult(packet);
}

void RuvavESBase::OnMultiMeasurement2Packet(const MultiMeasurement& packet) {
    // Profiles without the second packet kind ignore it; the others treat it exactly like the
    // first.
    if (m_profile.hasSecondMultiMeasurement)
        CollectMultiResult(packet);
}

// Follows the same counting and polling rules as CollectMultiResult, but adds the probe's rotation
// to each point.
void RuvavESBase::OnProbeMultiResultPacket(const ProbeMultiResult& packet) {
    if (packet.status != 0 || (expectedResults > 0 && receivedResults >= expectedResults) ||
        ScanCountReached())
        return;
    LogDroppedRecords(packet.droppedRecords, packet.records.size());
    NoteDroppedValues(m_profile.scansOnServer && !packet.weather, 0);
    // A record left out was a result all the same: the count runs on.
    if (expectedResults > 0)
        receivedResults += packet.droppedRecords;
    const bool small = !m_profile.scansOnServer;
    Reflector active;
    GetActiveReflector(active);
    bool added = false;
    for (const ProbeRecord& record : packet.records) {
        // Probe records stop on an abort too, whatever the family's rule for
        // the point records.
        if (abortFlag || !m_status->validDistance) {
            if (stopFlag)
                return;
            break;
        }
        const Vector observation = ResultObservation(active, record.horizontal, record.vertical,
                                                     record.distance, small, false);
        // Both conversions below read lastProbeOrientation and not the record, so the pose has to
        // be taken first.
        TakeProbePose(record.rotationX, record.rotationY, record.rotationZ, record.distance,
                      record.horizontal, record.vertical);
        Vector rotation;
        // The plain orientation model has its own conversion, used only by families that scan on
        // the server; other targets go through the probe conversion.
        if (!small && active.targetCode == kPlainOrientationModel)
            OrientationToHostFrame(rotation, lastProbeOrientation.x, lastProbeOrientation.y,
                                   lastProbeOrientation.z);
        else
            ProbeOrientationToHostFrame(rotation, lastProbeOrientation.x, lastProbeOrientation.y,
                                        lastProbeOrientation.z);
        if (!small)
            TakeResultWeather(packet.weather, false, true);
        const double time = TimeOf(record.seconds, record.microseconds);
        if (!pollOnly) {
            dataReady.AddPt(observation, rotation.x, rotation.y, rotation.z, time);
            added = true;
            // Needs the profile, a trigger mark of 1 and automation mode together. The point still
            // counts towards the scan limit below.
            if (m_profile.triggeredPointsAlone && record.triggerMark == 1 && automationMode) {
                // A triggered point goes alone; what came before it is dropped.
                TkrData data = OrientedRecord(observation, rotation);
                data.timeStamp = time;
                OnAutomationData(data);
                dataReady.Clear();
            }
            if (CountScanRecord())
                break;
        }
        if (expectedResults > 0 && ++receivedResults >= expectedResults) {
            if (pollOnly) {
                lastGoodPosition = observation;
                pollOnly = false;
                StopCountedMeasurement();
                measurementRunning = false;
                return;
            }
            StopCountedMeasurement();
            break;
        }
    }
    if (added)
        PostDataReady();
    if (m_profile.scanResultEndsMeasurement)
        measurementRunning = false;
}

// ---- Streamed positions ----------------------------------------------------------------------

bool RuvavESBase::ToggleSendReflectorPositions(bool on) {
    // With a parameter, streamingPositions changes only after the tracker accepted it. Otherwise a
    // changed copy of the settings is sent, and systemSettings itself is not touched here.
    if (m_profile.streamingByParameter) {
        if (!EsSetSystemParameter(kParamReflectorStreaming, on ? 1 : 0))
            return false;
        streamingPositions = on;
        return true;
    }
    SystemSettings changed = systemSettings;
    changed.sendReflectorPositions = on ? 1 : 0;
    return EsSetSystemSettings(changed);
}

void RuvavESBase::OnReflectorPositionPacket(const ReflectorPosition& packet) {
    if (!settings.updateHostWhenNotMeasuring)
        return;
    const double rate = settings.updateRateWhenNotMeasuring;
    if (rate < kUnthrottledRate) {
        // At a rate of 2, packets less than 500 ms after the last one passed on are dropped. The
        // unsigned difference stays right when the tick counter wraps: from 4294967290 to 10 is 16
        // ms. A rate of 0 makes the interval infinite, so nothing gets through.
        if (quint32(Clock::GetTickCount() - lastUpdateTick) < 1000.0 / rate)
            return;
        lastUpdateTick = Clock::GetTickCount();
    }
    Reflector active;
    GetActiveReflector(active);
    // Order is distance, horizontal, vertical. A horizontal angle of π/2 becomes 270 degrees, and
    // 0 becomes 360, not 0.
    const Vector observation(packet.distance - active.distanceOffset,
                             360.0 - packet.horizontal * kRadiansToDegrees,
                             packet.vertical * kRadiansToDegrees);
    TkrData data;
    if (m_profile.pollsAskReflectorPosition) {
        // The raw observation keeps the tracker's own distance and direction, without the offset
        // or the reversal. MeasureContinuous hands it out.
        lastRawProbeObservation.Set(packet.distance, packet.horizontal * kRadiansToDegrees,
                                    packet.vertical * kRadiansToDegrees);
        lastGoodPosition = observation;
        data.dhv = observation;
        SendPosUpdate(data, true, false);
        return;
    }
    // The lock is held to the end of the method, so SendPosUpdate runs inside it.
    const CriticalSectionLock lock(positionLock);
    lastGoodPosition = observation;
    lastPositionTick = Clock::GetTickCount();
    data.dhv = lastGoodPosition;
    SendPosUpdate(data, true, false);
}

// ---- Polls and the pose query ------------------------------------------------------------------

void RuvavESBase::OnDirectionAnswer(const DirectionAnswer& answer) {
    // Only the angles are replaced; x still holds the distance of an earlier position.
    lastGoodPosition.y = 360.0 - answer.horizontal * kRadiansToDegrees;
    lastGoodPosition.z = answer.vertical * kRadiansToDegrees;
    PendingFlag(cmdGetDirection) = false;
}

bool RuvavESBase::PollDirection(Vector& observation) {
    if (!EsGetDirection())
        return false;
    observation = lastGoodPosition;
    // A direction has no distance, so the old one is cleared and the caller gets 0.
    observation.x = 0.0;
    return true;
}

// Waits in short steps until the result handlers have counted enough results. If the measurement
// is cut or the distance lost, it stops the tracker and returns false.
bool RuvavESBase::WaitForPolledResult() {
    while (receivedResults < expectedResults) {
        Delay(0.001, 1);
        if (MeasurementCut() || !m_status->validDistance) {
            if (m_profile.stopWaitsForAnswer) {
                EsStopMeasurement();
                if (m_profile.waitsForStop)
                    WaitWhileEsServerBusy(20.0);
            } else {
                SendCommand(cmdStopMeasurement);
            }
            // The result handlers clear this flag only when the count is reached, so a wait given
            // up must clear it itself.
            pollOnly = false;
            return false;
        }
    }
    return true;
}

// Depending on the profile, either hands out the last known position or measures a single point.
// With force, a lost distance falls back to the direction alone.
bool RuvavESBase::PollPosition(Vector& observation, bool force) {
    if (!m_profile.pollsAskReflectorPosition) {
        if (!m_status->validDistance && force)
            return PollDirection(observation);
        // Without force, a lost distance still returns true here, with the last position known.
        observation = lastGoodPosition;
        return true;
    }
    if (abortFlag || !m_status->started)
        return false;
    if (!m_status->validDistance)
        return force && PollDirection(observation);
    expectedResults = 1;
    // While the host is being updated, streamed packets keep lastGoodPosition current, so no
    // measurement is started.
    if (settings.updateHostWhenNotMeasuring) {
        observation = lastGoodPosition;
        return true;
    }
    Reflector active;
    GetActiveReflector(active);
    if (!EsSetMeasurementMode(active.is6D ? kMode6DContinuousTime : kModeContinuousTime)) {
        SetStatusText(Tr("Could not set measurement mode in ES"));
        return false;
    }
    // One result is requested, matching the count of 1 given to StartMeasuring below.
    if (!EsSetContinuousTimeParameters(kPollRate, 1)) {
        SetStatusText(Tr("Could not set temporal mode parameters in ES"));
        return false;
    }
    if (abortFlag)
        return false;
    // Set before the start, since a result could arrive at once and would otherwise be queued as a
    // scan point. A failed start must take it back.
    pollOnly = true;
    if (!StartMeasuring(1, true)) {
        SetStatusText(Tr("Could not start measurement in ES"));
        pollOnly = false;
        return false;
    }
    if (!WaitForPolledResult())
        return false;
    SendCommand(cmdStopMeasurement);
    // The result handler stored this position when it counted the one expected result.
    observation = lastGoodPosition;
    return true;
}

// Returns the latest 6D pose, measuring one result first unless the host is being updated anyway.
// The outputs are written only on success; on failure valid keeps the caller's value.
bool RuvavESBase::MeasureContinuous(Vector& orientation, Vector& rawObservation, bool& valid) {
    Reflector active;
    GetActiveReflector(active);
    if (abortFlag || !m_status->started || !active.is6D)
        return false;
    if (!settings.updateHostWhenNotMeasuring) {
        // Profiles without poseQuerySetsMode rely on the mode already set on the tracker.
        if (m_profile.poseQuerySetsMode && !EsSetMeasurementMode(kMode6DContinuousTime)) {
            SetStatusText(Tr("Could not set measurement mode in ES"));
            return false;
        }
        if (!EsSetContinuousTimeParameters(kPollRate, 1)) {
            SetStatusText(Tr("Could not set temporal mode parameters in ES"));
            return false;
        }
        if (abortFlag)
            return false;
        pollOnly = true;
        // Unlike PollPosition, the profile decides here what is passed as the second argument of
        // the start.
        if (!StartMeasuring(1, m_profile.pollWaitsForStart)) {
            SetStatusText(Tr("Could not start measurement in ES"));
            pollOnly = false;
            return false;
        }
        if (!WaitForPolledResult())
            return false;
    }
    // Both values come from the shared state of the last pose, not from dataReady, which a poll
    // leaves untouched.
    orientation = lastProbeOrientation;
    rawObservation = lastRawProbeObservation;
    valid = true;
    return true;
}
