// The total-station driver's measuring and pointing: points, the position
// stream, turning, searching and locking, tracking, stopping and faces.
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <cmath>

namespace {

// Consecutive lost-lock replies, counted for the whole program.
int g_lostLockCount = 0;
// With tracking on, the seventh reply in a row that brings no distance switches tracking off in
// GetSimpleMea; a good measurement sets the count back to 0.
constexpr int kLostLockLimit = 7;
constexpr double kHandOverPause = 0.05;
constexpr double kDefaultWindow = 0.08; // radians
constexpr UINT kStreamStartMs = 1000;

constexpr int kProgramPrecise = 1;
constexpr int kProgramStandard = 0;
constexpr int kProgramFast = 11;
constexpr int kProgramReflectorless = 3;
constexpr int kProgramTrackingReflectorless = 6;
constexpr int kProgramTracking = 10;
constexpr int kReflectorKindTape = 2;

} // namespace

// Decides whether the automatic aiming is switched on around a measurement or a turn. The device
// must have the bit, a reflector that is no tape must be in use, and the user's setting must be
// on; callers test this before SetAtr.
bool RuvavTotalStationLowLevel::AtrConditions() const {
    return (deviceTypeBits & kAtrBit) != 0 && !Reflectorless() &&
           reflectorKind != kReflectorKindTape && atr;
}

bool RuvavTotalStationLowLevel::SetAtr(bool on) {
    return Request(GeoCom::Atr(on ? 1 : 0)).Ok();
}

bool RuvavTotalStationLowLevel::LockMode(bool on) {
    return Request(GeoCom::LockMode(on ? 1 : 0)).Ok();
}

bool RuvavTotalStationLowLevel::StartDistanceMeasurement(int mode) {
    return Request(GeoCom::StartDistance(mode)).Ok();
}

// Takes the reply's fields in the order horizontal, vertical, distance and keeps them in the
// stored members, angles turned from radians to degrees: pi/2 is stored as 90. JogPass turns from
// the same stored angles, so a change here moves the jog as well.
bool RuvavTotalStationLowLevel::ParseSimpleMeasurement(const QString& fields) {
    if (RunInSimulation()) {
        // The simulated point stays the same while its distance is not zero, and a simulated
        // PositionToAngles moves only its angles. With draws of 0.5 a new point lies at distance
        // 50, horizontal 180 and vertical 90. In angles-only mode the distance is 0, so new angles
        // are drawn at every call.
        if (storedDistance != 0.0)
            return true;
        storedDistance = anglesOnly ? 0.0 : RandomSource::Uniform() * 100.0;
        storedHorizontal = RandomSource::Uniform() * 360.0;
        storedVertical = RandomSource::Uniform() * 40.0 + 70.0;
        return true;
    }
    // Cleared before the reading, so that a reply cut short cannot leave the last point's distance
    // beside new angles.
    storedDistance = 0.0;
    GeoCom::FieldReader reader(fields);
    double horizontal = 0.0;
    double vertical = 0.0;
    if (!reader.NextReal(horizontal) || !reader.NextReal(vertical))
        return false;
    storedHorizontal = horizontal / DTR;
    storedVertical = vertical / DTR;
    if (anglesOnly)
        return true;
    double distance = 0.0;
    // A distance of exactly 0 counts as none; the angles stored above stay.
    if (!reader.NextReal(distance) || distance == 0.0)
        return false;
    storedDistance = distance;
    return true;
}

// Measures one point as distance, horizontal and vertical, and keeps the status flags in step with
// the outcome. The caller chooses whether a distance measurement is started first; one that runs
// already, as under a lock, is only read. False means that the observation is not to be used.
bool RuvavTotalStationLowLevel::GetSimpleMea(Vector& observation, bool startDistance,
                                             bool anglesOnlyWanted) {
    DropQueuedLines(false);
    bool anglesRead = false;
    // Without a valid distance the angles alone answer an angles-only call; the distance in the
    // observation stays as the caller passed it.
    if (!status.validDistance && anglesOnlyWanted) {
        anglesRead = GetAngle(observation.y, observation.z);
    } else {
        if (startDistance) {
            // A start that the station refuses ends the call here, since there would be no new
            // distance to read.
            if (!StartDistanceMeasurement(1)) {
                status.validDistance = false;
                UpdateBeamState();
                return false;
            }
            Delay(0.5, 0);
        }
        const Reply reply = Request(GeoCom::SimpleMeasurement(15000, 1));
        // A reply without the values asked for measured nothing: the point
        // held from before is no answer to it.
        if (reply.Ok() && ParseSimpleMeasurement(reply.fields)) {
            observation = Vector(storedDistance, storedHorizontal, storedVertical);
            g_lostLockCount = 0;
            status.onRetro = false;
            // Set before the angle conversion at the end, which depends on this flag.
            status.validDistance = true;
            UpdateVXIRCStatusFlag(true, 0);
            SetLevelCompButtonStatus(levelCompOn, levelCompValid);
            UpdateBeamState();
            // A good measurement makes the level compensation valid again after ReportReturnCode
            // or SingleDistanceMeasurement has marked it invalid.
            if (!levelCompValid) {
                levelCompValid = true;
                SetLevelCompButtonStatus(levelCompOn, levelCompValid);
            }
        } else {
            if (reply.Ok())
                LogMissingValues(QStringLiteral("GetSimpleMea"), reply);
            status.validDistance = false;
            // These two codes mean a missing distance and count towards the lost lock. Another
            // failure leaves the count alone and is reported in toolbar mode, where ReportError
            // writes to the status line instead of opening a box.
            if (reply.returnCode == GeoCom::kNoValidDistance ||
                reply.returnCode == GeoCom::kNoDistanceData) {
                status.onRetro = true;
                // The count rises only while tracking is on, because the test stops at the first
                // operand otherwise. Replies one to six leave tracking as it is; the seventh ends
                // it and the count starts again from 0.
                if (tracking && ++g_lostLockCount >= kLostLockLimit) {
                    ToggleTracking(false);
                    if (laserAfterTrackingLoss)
                        ToggleLaser(true);
                    g_lostLockCount = 0;
                }
            } else if (Units::toolBarModeOn) {
                ReportReturnCode(reply.returnCode, QStringLiteral("GetSimpleMea"));
            }
            UpdateBeamState();
            return false;
        }
    }
    if (status.validDistance) {
        // The horizontal angle changes its sense here, so a reading of 30 goes on as -30
        // unwrapped. ConvertXYZToTrackerAngles makes the opposite change before the station is
        // turned, and the two must stay matched.
        observation.y = UnwrapAngle360(-observation.y);
        observation.z = UnwrapAngle360(observation.z);
    }
    return anglesRead || status.validDistance;
}

// Asks for a measurement to learn whether a distance can be had: the return code sets the status
// flags, and the values of the reply are dropped. GetSimpleMea is the one that delivers a point.
bool RuvavTotalStationLowLevel::SingleDistanceMeasurement() {
    const Reply reply = Request(GeoCom::SimpleMeasurement(15000, 1));
    status.validDistance = reply.Ok();
    if (reply.returnCode == GeoCom::kNoValidDistance || reply.returnCode == GeoCom::kNoDistanceData)
        status.onRetro = true;
    // The check is asked only while the compensation still counts as valid, so repeated failures
    // with this code do not repeat it once it has answered 1.
    if (reply.returnCode == GeoCom::kNotCorrectedByAllSensors && levelCompValid) {
        const Reply check = Request(GeoCom::CompensationCheck());
        int set = 0;
        if (check.Ok() && GeoCom::FieldReader(check.fields).NextInt(set) && set == 1) {
            levelCompValid = false;
            SetLevelCompButtonStatus(levelCompOn, levelCompValid);
            UpdateVXIRCLevelCompStatus(levelCompOn);
        }
    }
    UpdateBeamState();
    return status.validDistance;
}

bool RuvavTotalStationLowLevel::ServiceActiveProcess() {
    if (!status.validDistance && StartDistanceMeasurement(1))
        SingleDistanceMeasurement();
    // Tested afresh, because the measurement just above may have made the distance valid.
    if (status.validDistance) {
        Request(GeoCom::ZeroWindowSearch());
        Request(GeoCom::SearchNextReset());
    }
    return true;
}

// One attempt to find a distance while nothing else is going on. A lock, a valid distance or a
// running measurement leaves the station alone, and a step that fails simply ends the attempt, so
// the result is true either way.
bool RuvavTotalStationLowLevel::UpdateTkrStatus() {
    PollActiveReflector();
    if (locked || status.validDistance || measuringState != stateIdle)
        return true;
    if (!Reflectorless() && reflectorKind != kReflectorKindTape && !FineAdjust())
        return true;
    if (!StartDistanceMeasurement(1))
        return true;
    SingleDistanceMeasurement();
    return true;
}

// Turns to the target, measures it once and hands the point over. The two numbers after the target
// are not used.
bool RuvavTotalStationLowLevel::RuvavGoAndMeasure(const Vector& target, double, double) {
    if (!PointAt(target, false))
        return false;
    bool measured = false;
    bool adjusted = true;
    // The fine adjustment is tried only when the aiming could be switched on; if the station
    // refuses that, the point is measured where the turn ended. A failed adjustment skips the
    // measurement.
    if (AtrConditions() && SetAtr(true) && !FineAdjust()) {
        status.validDistance = false;
        adjusted = false;
    }
    if (adjusted) {
        Vector observation;
        measured = GetSimpleMea(observation, true, anglesOnly != 0);
        if (measured) {
            dataReady.AddPt(observation, 0.0);
            FlushDataSet(true);
            Delay(kHandOverPause, 0);
        }
    }
    // Runs after a failed adjustment or measurement too, so that the aiming does not stay on. The
    // lock is taken up again only if it was held.
    if (AtrConditions()) {
        SetAtr(false);
        if (locked && LockMode(true))
            LockIn();
    }
    return measured;
}

// Measures a single point for a process, with the program chosen by the rate. On a started station
// ClearDistance drops the locked flag, so ReleaseAtrAndRelock then has no lock to renew; after a
// measured point StartLock takes it up again if tracking is on.
bool RuvavTotalStationLowLevel::MeasureDiscretePt(double rate, int, bool) {
    streamPointLimit = 1;
    streamPointCount = 0;
    dataReady.Clear();
    ClearDistance();
    SetProgramForRate(rate);
    if (AtrConditions() && SetAtr(true) && !FineAdjust()) {
        status.validDistance = false;
        ReleaseAtrAndRelock();
        return false;
    }
    Vector observation;
    // A point whose loop its process ended while the station measured is
    // not handed over: the process measures again or drops it.
    const bool measured =
        GetSimpleMea(observation, true, anglesOnly != 0) && measuringLoops.GoesOn();
    if (measured) {
        dataReady.AddPt(observation, 0.0);
        FlushDataSet(true);
        Delay(kHandOverPause, 0);
    }
    ReleaseAtrAndRelock();
    if (measured && tracking)
        StartLock();
    return measured;
}

// Slower rates get the more exact program: a rate of 1 gives precise, 2 gives standard, 5 gives
// fast. Without a reflector the rate does not matter. A refusal by the station is not passed on.
void RuvavTotalStationLowLevel::SetProgramForRate(double rate) {
    int program = kProgramFast;
    if (Reflectorless())
        program = kProgramReflectorless;
    else if (rate < 2.0)
        program = kProgramPrecise;
    else if (rate < 5.0)
        program = kProgramStandard;
    SetMeasurementProgram(program);
}

// Sends the program only when it differs from the last one the station accepted. A refused program
// is not remembered, so the next call asks again.
bool RuvavTotalStationLowLevel::SetMeasurementProgram(const int& program) {
    if (program == measurementProgram)
        return true;
    if (!Request(GeoCom::SetMeasurementProgram(program)).Ok())
        return false;
    measurementProgram = program;
    return true;
}

// Modes 0, 1, 7 and 11 use a program for single points, the others from 2 to 10 a tracking one; a
// mode outside 0 to 11 is refused and changes nothing.
bool RuvavTotalStationLowLevel::SetHardwareAcquisitionMode(int mode) {
    if (mode < 0 || mode > 11)
        return false;
    int program = 0;
    if (mode == 0 || mode == 1 || mode == 7 || mode == 11) {
        if (measurementProgram < 0)
            measurementProgram = kProgramFast;
        program = Reflectorless() ? kProgramReflectorless : measurementProgram;
    } else {
        program = Reflectorless() ? kProgramTrackingReflectorless : kProgramTracking;
    }
    return SetMeasurementProgram(program);
}

// Undoes the SetAtr(true) of a measurement. Where automatic aiming does not apply there is nothing
// to undo and the result is true; with a lock held, the result is that of LockIn.
bool RuvavTotalStationLowLevel::ReleaseAtrAndRelock() {
    if (!AtrConditions())
        return true;
    const bool released = SetAtr(false);
    if (!locked)
        return released;
    LockMode(true);
    return LockIn();
}

// ---- The position stream -----------------------------------------------------

bool RuvavTotalStationLowLevel::MeasureSpatialScan(double spacing, double rate, int, int pointLimit,
                                                   bool) {
    // Only prepares the stream; StreamStep measures the points later, one for each timer message.
    // A point limit of 0 or less means no limit.
    SetMeasurementProgram(Reflectorless() ? kProgramTrackingReflectorless : kProgramTracking);
    streamPointLimit = pointLimit;
    streamPointCount = 0;
    dataReady.Clear();
    // The rate is in points per second and must not be 0: a rate of 4 gives a period of 250 ms.
    streamPeriodMs = 1000.0 / rate;
    // While this state holds, PollPosition and UpdateTkrStatus keep off the station and
    // ProcessGsiLines takes no points from it.
    measuringState = stateStreaming;
    minimumSpacing = spacing;
    // The first point is compared with the station's own position, so it passes if it lies at
    // least the spacing away from there.
    lastStreamedPoint = Vector(0.0, 0.0, 0.0);
    if (messenger)
        messenger->SetTimer(kStreamTimer, kStreamStartMs);
    return true;
}

// Prepares the same stream as the spatial scan, but paced by time alone.
bool RuvavTotalStationLowLevel::MeasureTemporalScan(double rate, int, int pointLimit, bool) {
    SetMeasurementProgram(Reflectorless() ? kProgramTrackingReflectorless : kProgramTracking);
    streamPointLimit = pointLimit;
    streamPointCount = 0;
    dataReady.Clear();
    streamPeriodMs = 1000.0 / rate;
    measuringState = stateStreaming;
    // No distance is less than 0, so the spacing test in StreamStep holds back no point.
    minimumSpacing = 0.0;
    if (messenger)
        messenger->SetTimer(kStreamTimer, kStreamStartMs);
    return true;
}

// One step of the stream: measure, filter by spacing, store, count and ask for the hand-over.
// Every path on which the stream goes on sets the timer with the period; reaching the limit or a
// broken beam returns without doing so.
void RuvavTotalStationLowLevel::StreamStep() {
    const UINT period = UINT(std::lround(streamPeriodMs));
    Vector observation;
    if (measuringState == stateStreaming &&
        GetSimpleMea(observation, !status.validDistance, anglesOnly != 0)) {
        if (streamPointLimit > 0 && streamPointCount >= streamPointLimit)
            return;
        // The spacing is a length: the points are compared in space.
        const Vector point = observation.RTPtoXYZ();
        // A point held back is not counted and does not become the point to compare with, so slow
        // movement adds up. With a spacing of 0.1 and points at 0.04, 0.08 and 0.12 from the last
        // one kept, the third passes.
        if (point.Distance(lastStreamedPoint) < minimumSpacing) {
            messenger->SetTimer(kStreamTimer, period);
            return;
        }
        lastStreamedPoint = point;
        {
            // FlushDataSet can wait on this lock for a writer to finish; it is released before the
            // message is posted.
            const CriticalSectionLock lock(dataLock);
            dataReady.AddPt(observation, 0.0);
        }
        ++streamPointCount;
        // The points are handed over by the window's thread, not from within this step.
        messenger->PostMessage(RuvavTotalStationWindowsMessenger::kFlushPoints);
        if (streamPointLimit > 0 && streamPointCount >= streamPointLimit) {
            // The limit ends the stream here: whoever started it learns so.
            measuringState = stateIdle;
            OnScanEnded();
        } else {
            messenger->SetTimer(kStreamTimer, period);
        }
        return;
    }
    // No point came. With a reflector the lock state tells why: 1 means the beam still holds and
    // the next step tries again, another value means it is broken. Without a reflector there is no
    // lock to ask about, and the stream just tries again.
    if (!Reflectorless()) {
        const Reply reply = Request(GeoCom::LockState());
        int state = 0;
        // Only the station's own word ends the stream: a lock state that did
        // not come, or came refused, reports no broken beam.
        if (reply.Ok() && GeoCom::FieldReader(reply.fields).NextInt(state) && state != 1) {
            if (laserAfterTrackingLoss)
                ToggleLaser(true);
            OnBeamBroken();
            return;
        }
    }
    messenger->SetTimer(kStreamTimer, period);
}

// ---- Polling and pointing ----------------------------------------------------

bool RuvavTotalStationLowLevel::PollPosition(Vector& dhv, bool anglesOnlyWanted) {
    // A stream or a search in progress has the station to itself, so a poll in between gets
    // nothing.
    if (measuringState != stateIdle || !status.started)
        return false;
    // StartLock has already started the distance measurement, so it is not started again here.
    if (locked)
        return GetSimpleMea(dhv, false, anglesOnlyWanted);
    if (tracking)
        return StartLock();
    return false;
}

// Gives the station's angles for a point in space, with the horizontal one negated to the
// station's sense. A point at the origin has no direction and is refused; the result is then left
// untouched.
bool RuvavTotalStationLowLevel::ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) {
    // A point that is not finite never comes into range.
    if (xyz.Length() == 0.0 || !std::isfinite(xyz.Length()))
        return false;
    rtp = xyz.XYZtoRTP();
    rtp.y = UnwrapAngle360(-rtp.y);
    rtp.z = UnwrapAngle360(rtp.z);
    return true;
}

bool RuvavTotalStationLowLevel::PointAt(const Vector& xyz, bool) {
    Vector angles;
    if (!ConvertXYZToTrackerAngles(xyz, angles))
        return false;
    // The laser is switched on even when the turn failed, and the result speaks for the turn
    // alone.
    const bool turned = PositionToAngles(angles.y, angles.z);
    if (pointAtWithLaser)
        ToggleLaser(true);
    return turned;
}

// Turns first and reads afterwards, so false can also mean that the station has turned but had no
// lock or no distance to read. The reached position is written only on success.
bool RuvavTotalStationLowLevel::PointAtAndGetPos(const Vector& xyz, Vector& reached) {
    if (!PointAt(xyz, false))
        return false;
    if (measuringState != stateIdle || !status.started || !locked)
        return false;
    Vector observation;
    if (!GetSimpleMea(observation, false, anglesOnly != 0))
        return false;
    reached = observation.RTPtoXYZ();
    return true;
}

// Turns relative to where the station points now, which is why the angles are read first. The
// horizontal change is subtracted because it counts against the station's circle: from 100
// degrees, a change of 5 leads to 95. The distance part of the change and the four flags are not
// used.
bool RuvavTotalStationLowLevel::Jog(const Vector& delta, bool, bool, bool, bool) {
    double horizontal = 0.0;
    double vertical = 0.0;
    if (!GetAngle(horizontal, vertical))
        return false;
    return PositionToAngles(horizontal - delta.y, vertical + delta.z);
}

// ---- Search and lock -----------------------------------------------------------

void RuvavTotalStationLowLevel::SearchWindow(double& horizontal, double& vertical) {
    // ReadSpiralWindow returns degrees, while the search requests take radians, hence the
    // conversion back.
    if (ReadSpiralWindow(horizontal, vertical)) {
        horizontal *= DTR;
        vertical *= DTR;
        return;
    }
    horizontal = kDefaultWindow;
    vertical = kDefaultWindow;
}

// Searches for a target within the station's window. The given seconds set how long the reply is
// waited for, and the busy state keeps polling away meanwhile.
bool RuvavTotalStationLowLevel::Search(int seconds) {
    measuringState = stateBusy;
    status.validDistance = false;
    UpdateBeamState();
    double horizontal = 0.0;
    double vertical = 0.0;
    SearchWindow(horizontal, vertical);
    const Reply reply = Request(GeoCom::Search(horizontal, vertical), double(seconds));
    bool found = false;
    if (!reply.replied) {
        // The station may still be searching when no reply came in time, so it is told to stop.
        // The abort is written without waiting for an answer.
        link.Write(GeoCom::Abort());
        ReportError(Tr("Search"), Tr("No Target Found."));
    } else if (reply.returnCode != 0) {
        ReportReturnCode(reply.returnCode, QStringLiteral("Search"));
    } else {
        found = reply.parsed;
    }
    measuringState = stateIdle;
    return found;
}

bool RuvavTotalStationLowLevel::FineAdjust() {
    measuringState = stateBusy;
    double horizontal = 0.0;
    double vertical = 0.0;
    SearchWindow(horizontal, vertical);
    const bool adjusted = Request(GeoCom::FineAdjust(horizontal, vertical)).Ok();
    // The state becomes idle whatever it was before, so a caller that needs another state has to
    // set it after this call.
    measuringState = stateIdle;
    return adjusted;
}

// Makes sure of the lock, asking the station for its state first. A state of 0, read without
// error, leads to the fine adjustment and the lock-in request; without a successful adjustment
// lock-in is not asked. Lock mode itself must have been switched on by the caller.
bool RuvavTotalStationLowLevel::LockIn() {
    if (Reflectorless())
        return true;
    if (reflectorKind == kReflectorKindTape)
        return false;
    const Reply state = Request(GeoCom::LockState());
    // A station that does not answer is not locked.
    if (!state.parsed)
        return false;
    int lockState = 0;
    if (state.returnCode != 0 || !GeoCom::FieldReader(state.fields).NextInt(lockState) ||
        lockState != 0)
        return true;
    if (!FineAdjust())
        return false;
    const Reply reply = Request(GeoCom::LockIn());
    if (reply.Ok()) {
        status.validDistance = true;
        UpdateBeamState();
        return true;
    }
    ReportReturnCode(reply.returnCode, QStringLiteral("LockIn"));
    return false;
}

// Searches in a given window and then locks. A device without automatic aiming, or one used
// without a reflector, has nothing to search for and reports success. The result tells whether the
// target was found, not whether the lock held.
bool RuvavTotalStationLowLevel::ADMSearchLock(double horizontalWindow, double verticalWindow,
                                              int seconds) {
    if ((deviceTypeBits & kAtrBit) == 0 || Reflectorless())
        return true;
    ClearDistance();
    if (messenger)
        messenger->StopTimers();
    // Whole-number division: with 15 seconds the station is given 7 to search, while the reply is
    // waited for with the full 15.
    Request(GeoCom::SearchTime(double(seconds / 2)));
    SetSpiralWindow(horizontalWindow, verticalWindow);
    const bool found = Search(seconds);
    // With tracking on, the lock is left to StartLock below, which does nothing when tracking is
    // off. A lock-in that fails switches lock mode off again.
    if (found && !tracking && LockMode(true)) {
        if (LockIn())
            UpdateBeamState();
        else
            LockMode(false);
    }
    if (messenger)
        messenger->StartTimers();
    StartLock();
    return found;
}

bool RuvavTotalStationLowLevel::PowerSearch(bool inWindow, int range) {
    if (Reflectorless())
        return true;
    status.validDistance = false;
    UpdateBeamState();
    QString request;
    if (inWindow) {
        double values[4] = {};
        bool enabled = false;
        ReadSearchArea(values[0], values[1], values[2], values[3], enabled);
        request = GeoCom::PowerSearchInWindow();
    } else {
        request = GeoCom::PowerSearch(range, swing);
    }
    measuringState = stateBusy;
    const bool found = Request(request).Ok();
    measuringState = stateIdle;
    // Locks on the target found unless tracking is on. If the lock-in fails, lock mode does not
    // stay on.
    if (found && !tracking && LockMode(true)) {
        if (LockIn())
            UpdateBeamState();
        else
            LockMode(false);
    }
    return found;
}

bool RuvavTotalStationLowLevel::ReadSearchArea(double& horizontalCentre, double& verticalCentre,
                                               double& horizontalRange, double& verticalRange,
                                               bool& enabled) {
    if (RunInSimulation()) {
        horizontalCentre = verticalCentre = horizontalRange = verticalRange = 0.0;
        enabled = false;
        return true;
    }
    measuringState = stateBusy;
    const Reply reply = Request(GeoCom::PowerSearchWindow());
    measuringState = stateIdle;
    GeoCom::FieldReader fields(reply.fields);
    double values[4] = {};
    int flag = 0;
    bool read = reply.Ok();
    // After the first value that is missing nothing more is read. The caller's variables are
    // written only once all four angles and the flag are there.
    for (double& value : values)
        read = read && fields.NextReal(value);
    read = read && fields.NextInt(flag);
    if (!read)
        return false;
    horizontalCentre = values[0] / DTR;
    verticalCentre = values[1] / DTR;
    horizontalRange = values[2] / DTR;
    verticalRange = values[3] / DTR;
    enabled = flag != 0;
    return true;
}

// Takes degrees, as ReadSearchArea returns them, and sends radians: 90 goes out as pi/2.
bool RuvavTotalStationLowLevel::SetSearchArea(double horizontalCentre, double verticalCentre,
                                              double horizontalRange, double verticalRange,
                                              bool enabled) {
    measuringState = stateBusy;
    const bool set = Request(GeoCom::SetPowerSearchWindow(
                                 horizontalCentre * DTR, verticalCentre * DTR,
                                 horizontalRange * DTR, verticalRange * DTR, enabled ? 1 : 0))
                         .Ok();
    measuringState = stateIdle;
    return set;
}

// Takes up the lock for tracking: tracking program, guard mode off, lock mode on, lock-in, then
// the distance measurement. The timers stand still during these requests and start again on both
// outcomes. Without tracking there is nothing to do, which counts as success.
bool RuvavTotalStationLowLevel::StartLock() {
    if (!tracking)
        return true;
    if (RunInSimulation())
        return false;
    DropQueuedLines(false);
    if (messenger)
        messenger->StopTimers();
    // Also drops the locked flag on a started station; it is set again only when the whole
    // sequence has succeeded.
    ClearDistance();
    bool lockedIn = false;
    PollActiveReflector();
    if (SetMeasurementProgram(Reflectorless() ? kProgramTrackingReflectorless : kProgramTracking)) {
        const Reply guard = Request(GeoCom::LockInGuardMode());
        int guardMode = 0;
        if (guard.Ok())
            GeoCom::FieldReader(guard.fields).NextInt(guardMode);
        // A guard mode that could not be read stays 0 here, so it is neither switched off nor put
        // back after a failed lock-in.
        if (guardMode != 0)
            Request(GeoCom::SetLockInGuardMode(0));
        lockedIn = true;
        if (!Reflectorless()) {
            lockedIn = LockMode(true);
            if (lockedIn && !LockIn()) {
                lockedIn = false;
                LockMode(false);
                if (guardMode != 0)
                    Request(GeoCom::SetLockInGuardMode(guardMode));
                status.validDistance = false;
                UpdateBeamState();
            }
        }
    }
    if (lockedIn) {
        StartDistanceMeasurement(Reflectorless() ? 10 : 8);
        if (messenger)
            messenger->StartTimers();
        DropQueuedLines(false);
        locked = true;
        return true;
    }
    // Tracking ends with a failed lock, so PollPosition does not try to lock anew at every poll.
    tracking = false;
    UpdateVXIRCStatusFlag(false, 2);
    UpdateTrackingStatus();
    if (messenger)
        messenger->StartTimers();
    return false;
}

bool RuvavTotalStationLowLevel::ToggleTracking(bool on) {
    if (on) {
        // Set before the call, because StartLock returns at once when tracking is off.
        tracking = true;
        if (!StartLock()) {
            UpdateTrackingStatus();
            return false;
        }
    } else {
        // Cleared first, so that nothing called from here on takes the lock up again;
        // ClearDistance then drops the locked flag on a started station.
        tracking = false;
        LockMode(false);
        link.Write(GeoCom::Abort());
        Request(GeoCom::ZeroWindowSearch());
        Request(GeoCom::SearchNextReset());
        ClearDistance();
    }
    UpdateVXIRCStatusFlag(tracking, 2);
    UpdateTrackingStatus();
    return true;
}

// Ends what is being measured. An end state of 2 lets the station finish its current operation,
// any other aborts it. With tracking on the lock is renewed, otherwise the distance is cleared.
bool RuvavTotalStationLowLevel::Stop(int endState) {
    stopFlag = true;
    if (endState != 2) {
        link.Write(GeoCom::Abort());
        abortFlag = true;
    }
    if (!tracking)
        ClearDistance();
    else
        StartLock();
    // Comes last, after the lock has been renewed, and takes a running stream out of its measuring
    // state.
    measuringState = stateIdle;
    return true;
}

// ---- Faces -----------------------------------------------------------------------

int RuvavTotalStationLowLevel::QueryFaceNumber() {
    // The station's 0 is the front face and 1 the back face; -1 stands for a face that could not
    // be read, so callers must test for it before using the number.
    const Reply reply = Request(GeoCom::FaceNumber());
    int face = -1;
    if (!reply.Ok() || !GeoCom::FieldReader(reply.fields).NextInt(face))
        return -1;
    return face;
}

bool RuvavTotalStationLowLevel::GetCurrentFace(QString& face) {
    const int number = QueryFaceNumber();
    if (number < 0)
        return false;
    face = number == 0 ? Tr("Face 1") : Tr("Face 2");
    return true;
}

// True means that the station is in the front face, either because it was there or because the
// turn succeeded.
bool RuvavTotalStationLowLevel::EnsureInFrontFace() {
    const int face = QueryFaceNumber();
    if (face == 0)
        return true;
    // The station turns over only on its own word that it is in the back
    // face: a face that could not be read, or reads as no face, leaves it
    // where it is.
    if (face != 1) {
        AppLog::Warning(QStringLiteral("GeoCOM: the face %1; the station is not turned over")
                            .arg(face < 0 ? QStringLiteral("could not be read")
                                          : QStringLiteral("reads %1").arg(face)));
        return false;
    }
    return ChangeFace();
}

bool RuvavTotalStationLowLevel::ChangeFace() {
    // Kept for the whole call, so that the aiming is switched off after the turn exactly when it
    // was to be switched on before it.
    const bool atrConditions = AtrConditions();
    if (atrConditions)
        SetAtr(true);
    const bool changed = Request(GeoCom::ChangeFace()).Ok();
    // Done after a failed turn as well; the result returned is that of the turn, not of the lock.
    if (atrConditions) {
        SetAtr(false);
        if (locked && LockMode(true))
            LockIn();
    }
    return changed;
}

// Asks the user to aim by hand, which is needed only without a reflector. Interaction mode 2, in
// which ReportError opens no box either, goes on without asking. Cancel gives false.
bool RuvavTotalStationLowLevel::ConfirmBackFaceShot() {
    if (GetUserInteractionMode() == 2 || !Reflectorless() || !pauseDuringTwoFace)
        return true;
    return MessageBox(Tr("Site the back face shot.\n\nOk to continue."), Tr("Measuring"),
                      MB_OKCANCEL | MB_SETFOREGROUND | MB_TOPMOST) == IDOK;
}
