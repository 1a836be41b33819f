// Positioning, the IFM and ADM distances, face change, velocity drive,
// position polls and measurement of the TP-Link driver.
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "kestrane/drivers/tplink/tprecord.h"
#include "ulvo/ulvolang.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Handlers run while a wait pumps, so what a wait loop tests changes only across a tick or a
// status update. A time-out or stop can be noticed up to about a tick late.
constexpr double kTickSeconds = 0.1;
constexpr double kFailurePauseSeconds = 1.0;
constexpr double kSettleSeconds = 1.5;
constexpr quint32 kLockTimeOutMs = 15000;
constexpr quint32 kLockSearchTimeOutMs = 20000;
constexpr quint32 kSetDistanceTimeOutMs = 10000;
constexpr quint32 kChangeFaceTimeOutMs = 8000;
constexpr quint32 kVelocityDriveTimeOutMs = 2000;
constexpr quint32 kPollTimeOutMs = 3000;
// A measurement stream has stopped when none of its packets came for a few
// sample periods and a grace; one that keeps delivering, however slowly, is
// waited for within a generous bound of its samples' own time.
constexpr double kSilentPeriods = 3.0;
constexpr double kStreamGraceMs = 3000.0;
constexpr double kStreamSlownessFactor = 10.0;
constexpr double kStreamOverallGraceMs = 60000.0;
// How long a new stream's packets are taken for the end of the stream
// stopped before it, when that end is owed.
constexpr quint32 kOldStreamEndMs = 1500;
// The longest bound a clock of 32-bit milliseconds holds.
constexpr double kLongestBoundMs = 4.0e9;

// Mode word bits of "T_POSHZV".
constexpr quint16 kModeLock = 0x0001;
constexpr quint16 kModeFlag = 0x0002;
constexpr quint16 kModeKeepLastPosition = 0x0004;
constexpr quint16 kModeEighth = 0x0008;
constexpr quint16 kModeSearch = 0x0010;
// PositionAndWait and PointingMode send exactly one of kModeFlag and kModeNoFlag. The bits are
// fields of the controller's record, so their values must stay as they are.
constexpr quint16 kModeNoFlag = 0x0020;
constexpr quint16 kModeSetADMDistance = 0x0100;

// Ranges at or below this get the fixed window.
constexpr double kShortRange = 0.5;
constexpr double kShortRangeWindow = 0.0015;
constexpr double kWindowPerMetre = 0.0005;

// The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to 0x00000100
// it gives 512 ms. A direct comparison of the two times would fail there.
bool Elapsed(quint32 start, quint32 limitMs) {
    return Clock::GetTickCount() - start >= limitMs;
}

// The cap comes before the cast because converting a double beyond the range of quint32 is
// undefined. A fraction is rounded up, so 2.5 ms becomes 3.
quint32 BoundMs(double ms) {
    return quint32(std::ceil(std::min(ms, kLongestBoundMs)));
}

// A received angle pair in the host's convention.
Vector FromController(double range, double horizontal, double vertical) {
    // Turns radians into degrees and reverses the horizontal sense. The result is not folded into
    // one turn: a received -90 degrees becomes 450, which ConvertToTrackerAngles later turns into
    // -450 and folds back to -90.
    return Vector(range, 360.0 - horizontal / Units::DTR, vertical / Units::DTR);
}

} // namespace

// Folds by whole turns, so finite angles several turns out are accepted. A host horizontal of 270
// becomes -270 and then 90; a vertical of -10 becomes 350. Both -180 and 180 are left as they are,
// while a vertical of 360 becomes 0. The range passes through unchanged.
Vector RuvavTPLowLevel::ConvertToTrackerAngles(const Vector& rtp) {
    double horizontal = -rtp.y;
    while (horizontal > 180.0)
        horizontal -= 360.0;
    while (horizontal < -180.0)
        horizontal += 360.0;
    double vertical = rtp.z;
    while (vertical >= 360.0)
        vertical -= 360.0;
    while (vertical < 0.0)
        vertical += 360.0;
    return Vector(rtp.x, horizontal, vertical);
}

bool RuvavTPLowLevel::ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) {
    // A point at the origin has no direction to turn to. The output is left untouched then, so
    // callers must not use it after false.
    if (xyz.Length() <= 0.0)
        return false;
    rtp = ConvertToTrackerAngles(xyz.XYZtoRTP());
    return true;
}

void RuvavTPLowLevel::Tick() {
    Delay(kTickSeconds, 1);
}

void RuvavTPLowLevel::DropIncompleteReply() {
    QByteArray begun;
    if (session.DropIncompleteMessage(begun, TPReply::kShortestName) != NetBios::rcSuccess ||
        begun.isEmpty())
        return;
    auto packet = std::make_unique<TPPacket>();
    // What came of the message may be longer than a packet holds, so the copy is cut to the
    // packet's size. Only the name is needed here.
    packet->received = int(std::min<qsizetype>(begun.size(), kTPPacketSize));
    std::memcpy(packet->bytes.data(), begun.constData(), size_t(packet->received));
    const int kind = TPReply::Classify(TPReply::Name(*packet));
    // These two kinds have no awaited record to end: an acknowledgement is watched through
    // waitCommand, and samples through the stream's own state.
    if (kind != TPReply::classAcknowledgement && kind != TPReply::classMeasurement)
        awaited.End(kind, TPAwaitedReply::refused);
}

void RuvavTPLowLevel::TimedOut(const QString& text) {
    DropIncompleteReply();
    ReportTimeOut(text);
}

void RuvavTPLowLevel::ReportTimeOut(const QString& text) {
    SetStatusText(text);
    Delay(kFailurePauseSeconds, 1);
}

// Returns false on every path so that a wait can return the call directly. With `hold` the request
// stays owed to a late reply, as position polls and face changes need; without it the request is
// closed as failed, as for positioning and the velocity drive.
bool RuvavTPLowLevel::GiveUpWaiting(const TPAwaitedReplies::Record& record, bool hold) {
    // A wait its reply ended, taken or refused, has nothing to give up.
    if (record->state == TPAwaitedReply::answered || record->state == TPAwaitedReply::refused)
        return false;
    // Whatever else ended it (its time-out, a stop, a lost session), what
    // came of a reply, cut, is dropped: the next reply is framed from its
    // own header. A reply of its kind, cut, ends it as refused.
    DropIncompleteReply();
    // The state is tested again because dropping the cut message may just have ended this same
    // record as refused. That outcome must not be overwritten.
    if (record->state == TPAwaitedReply::awaiting) {
        if (hold)
            awaited.GiveUp(record);
        else
            awaited.Fail(record);
    }
    return false;
}

// The window at exactly 0.5 m is the fixed 0.0015; above it the window follows the range, so 10 m
// gives 0.005.
double RuvavTPLowLevel::RangeWindow(double range) {
    return range <= kShortRange ? kShortRangeWindow : kWindowPerMetre * range;
}

quint16 RuvavTPLowLevel::PointingMode(bool modeFlag) const {
    // With keepLastPosition set and modeFlag false this gives 0x0004 | 0x0020 = 0x0024.
    return (keepLastPosition ? kModeKeepLastPosition : 0) | (modeFlag ? kModeFlag : kModeNoFlag);
}

TPAwaitedReplies::Record RuvavTPLowLevel::SendPositioning(const Vector& target, double window,
                                                          quint16 mode, double timeOut,
                                                          double diameter) {
    // The target must already be in the controller's convention and in degrees; the angles go out
    // in radians. The range, first in the vector, is written after the time-out and just before
    // the diameter. The order of these calls must match what the controller expects.
    return SendAwaited(TPRecord("T_POSHZV")
                           .Double(target.y * Units::DTR)
                           .Double(target.z * Units::DTR)
                           .Double(window)
                           .Word(mode)
                           .Double(timeOut)
                           .Double(target.x)
                           .Double(diameter),
                       TPReply::classPositioning);
}

// Accepts a null record, so a caller can use it whether or not a request was opened. The request
// is closed, not held, so a failed move does not stay owed.
bool RuvavTPLowLevel::FailPositioning(const TPAwaitedReplies::Record& record) {
    if (record)
        GiveUpWaiting(record, false);
    return false;
}

// Keeps no clock limit of its own: the wait ends when the record leaves the awaiting state or the
// stop flag is set. A null record means that nothing was sent, and counts as a failed move.
bool RuvavTPLowLevel::WaitPositioningCleared(const TPAwaitedReplies::Record& record) {
    if (!record)
        return false;
    while (record->state == TPAwaitedReply::awaiting) {
        if (stopFlag)
            return FailPositioning(record);
        Tick();
    }
    return record->state == TPAwaitedReply::answered;
}

// Works in stages chosen by the flags: wait for the reply while locking, wait for the retro, then
// wait for a valid ADM distance. Without the ADM stage the reply itself completes the move. Both
// readyToMeasure and the status are renewed first, so that an earlier move's result is not taken
// for this one's.
bool RuvavTPLowLevel::PositionAndWait(const Vector& target, bool lock, bool waitForRetro,
                                      bool search, bool setADMDistance, bool modeFlag,
                                      bool eighthFlag) {
    readyToMeasure = false;
    UpdateTkrStatus();
    // The word is built here and not by PointingMode because it carries more bits. Home, with
    // keepLastPosition off, sends lock and no flag: 0x0001 | 0x0020 = 0x0021.
    const quint16 mode = (keepLastPosition ? kModeKeepLastPosition : 0) |
                         (setADMDistance ? kModeSetADMDistance : 0) |
                         (modeFlag ? kModeFlag : kModeNoFlag) | (lock ? kModeLock : 0) |
                         (eighthFlag ? kModeEighth : 0) | (search ? kModeSearch : 0);
    const TPAwaitedReplies::Record record =
        SendPositioning(target, RangeWindow(target.x), mode, settings.admSearchTimeOut,
                        search ? 2.0 * settings.admSearchRadius : 0.0);
    if (!record)
        return false;
    if (lock) {
        SetStatusText(Tr("Finding Retro and Locking..."));
        const quint32 start = Clock::GetTickCount();
        // A search gets 20 s, a plain lock 15 s.
        const quint32 limit = search ? kLockSearchTimeOutMs : kLockTimeOutMs;
        while (record->state == TPAwaitedReply::awaiting) {
            if (stopFlag)
                return FailPositioning(record);
            if (Elapsed(start, limit)) {
                // The request is ended before the report, since the report pumps events for a
                // second. A reply coming in that second must not find the timed-out request still
                // awaiting.
                FailPositioning(record);
                ReportTimeOut(QStringLiteral("Positioning Timeout Error"));
                return false;
            }
            Tick();
            UpdateTkrStatus();
        }
        // The loop also ends when the record is refused or failed, for example by a lost session.
        // Only an answer lets the move go on.
        if (record->state != TPAwaitedReply::answered)
            return false;
    }
    if (waitForRetro) {
        SetStatusText(Tr("Waiting for Retro..."));
        UpdateTkrStatus();
        // There is no clock limit here, so the wait lasts until the status shows a retro. The lost
        // session is tested directly because the record may already be answered after the lock
        // stage, and could then no longer signal the loss.
        while (!tpStatus.onRetro) {
            if (stopFlag || sessionLost)
                return FailPositioning(record);
            Tick();
            UpdateTkrStatus();
        }
        if (lock)
            Delay(kSettleSeconds, 1);
    }
    if (setADMDistance) {
        SetStatusText(Tr("Finding Retro and Setting ADM Distance..."));
        UpdateTkrStatus();
        const quint32 start = Clock::GetTickCount();
        // Waits one second longer than the search time given to the controller in the request, so
        // that the controller can give up first. A setting of 10 gives 11000 ms.
        const quint32 limit = quint32(settings.admSearchTimeOut + 1) * 1000;
        // The status decides this stage, not the reply. Without `lock`, the distance can therefore
        // be seen as valid before the positioning reply has ended the record.
        while (!tpStatus.validDistance) {
            if (stopFlag || sessionLost)
                return FailPositioning(record);
            if (Elapsed(start, limit)) {
                FailPositioning(record);
                ReportTimeOut(QStringLiteral("ADM Timeout Error"));
                return false;
            }
            Tick();
            UpdateTkrStatus();
        }
        tpStatus.distanceLastSetWithADM = true;
        readyToMeasure = true;
        UpdateTkrStatus();
        UpdateBeamState();
        return true;
    }
    // After a lock stage the record is already answered and this returns at once. Otherwise this
    // is where the move waits for its reply.
    if (!WaitPositioningCleared(record))
        return false;
    UpdateTkrStatus();
    return true;
}

bool RuvavTPLowLevel::Home(const Reflector& reflector, double) {
    if (!tpStatus.started) {
        AfxMessageBox(Tr("Tracker is not started!"), MB_OK | MB_ICONWARNING);
        return false;
    }
    measurementMode = modeDiscrete;
    // The nest position is already range, horizontal and vertical, so it goes straight to the
    // angle conversion, without the Cartesian step that IFMGoToLock needs.
    const Vector target = ConvertToTrackerAngles(reflector.nestPosition);
    if (!PositionAndWait(target, true, true, false, false, false, false))
        return false;
    // The nest's range is known, so it serves as the reference distance for the interferometer
    // once the beam has locked there.
    const bool result = IFMSetDistance(reflector.nestPosition.x);
    // The refraction is renewed whether or not the distance could be set, and the result returned
    // is still that of the distance. The pending mark is cleared before the update is made.
    if (weatherSource == weatherExternal && (weatherUpdatePending || resetRefractionWhenHomed)) {
        SetStatusText(QStringLiteral("Setting Refractive Indices..."));
        weatherUpdatePending = false;
        SetWeatherFromSource();
    }
    return result;
}

// This is an action and not a query: it drives the head to the active reflector's nest and sets
// the distance there. The answer is whether that succeeded.
bool RuvavTPLowLevel::HasHome(double value) {
    Reflector active;
    return Home(GetActiveReflector(active), value);
}

bool RuvavTPLowLevel::IFMGoToLock(const Vector& xyz) {
    Vector target;
    if (!ConvertXYZToTrackerAngles(xyz, target))
        return false;
    SetStatusText(QStringLiteral("Moving to Position and Locking IFM..."));
    PositionAndWait(target, true, true, false, false, false, false);
    // The outcome of the move is judged here: IFMSetDistance reads the status afresh and refuses
    // when the beam is on no retro.
    return IFMSetDistance(target.x);
}

bool RuvavTPLowLevel::IFMGoToWaitLock(const Vector& xyz) {
    return IFMGoToLock(xyz);
}

// No awaited record stands for this command. Its success is read from the status, which is asked
// again after each tick until it shows a valid distance or 10 s have passed. The beam must be on a
// retro before anything is sent.
bool RuvavTPLowLevel::IFMSetDistance(double distance) {
    UpdateTkrStatus();
    if (!tpStatus.onRetro)
        return false;
    setDistancePending = true;
    const BYTE sent = SendRecord(TPRecord("C_SETDIST").Double(distance));
    measurementMode = modeDiscrete;
    if (sent != 0) {
        TimedOut(Tr("Could not send Set Distance command"));
        return false;
    }
    SetStatusText(Tr("Performing IFM Set Distance"));
    const quint32 start = Clock::GetTickCount();
    while (!tpStatus.validDistance) {
        if (stopFlag) {
            StopMeasuring();
            Delay(0.5, 1);
            setDistancePending = false;
            return false;
        }
        if (Elapsed(start, kSetDistanceTimeOutMs)) {
            // Without a record, GiveUpWaiting cannot be used to drop a message half received.
            // TimedOut drops it before reporting.
            TimedOut(Tr("Set IFM Distance Timeout"));
            setDistancePending = false;
            return false;
        }
        Tick();
        UpdateTkrStatus();
    }
    readyToMeasure = true;
    tpStatus.validDistance = true;
    tpStatus.onRetro = true;
    tpStatus.distanceLastSetWithADM = false;
    UpdateBeamState();
    return true;
}

// Shared by the two ADM searches, which pass in the record as they got it, so a null one is
// accepted here. The limit is one second more than the time given to the controller: 20 gives
// 21000 ms.
bool RuvavTPLowLevel::ADMSearchLoop(const TPAwaitedReplies::Record& record, int timeOut,
                                    const QString& timeOutText) {
    if (!record)
        return false;
    const quint32 start = Clock::GetTickCount();
    const quint32 limit = quint32(timeOut + 1) * 1000;
    for (;;) {
        // The reply alone is not enough. The distance is seen only through the status, which may
        // show it some ticks after the reply, so the loop goes on until both hold.
        if (record->state == TPAwaitedReply::answered && tpStatus.validDistance) {
            readyToMeasure = true;
            tpStatus.distanceLastSetWithADM = true;
            UpdateTkrStatus();
            UpdateBeamState();
            return true;
        }
        if (stopFlag || record->state == TPAwaitedReply::failed)
            return FailPositioning(record);
        if (Elapsed(start, limit)) {
            FailPositioning(record);
            ReportTimeOut(timeOutText);
            return false;
        }
        Tick();
        UpdateTkrStatus();
    }
}

bool RuvavTPLowLevel::ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut, bool) {
    Vector target;
    if (!ConvertXYZToTrackerAngles(xyz, target))
        return false;
    readyToMeasure = false;
    UpdateTkrStatus();
    // The mode is fixed at 0x0100 | 0x0020 | 0x0001 = 0x0121, so keepLastPosition has no part in
    // it. The radius is doubled because the record carries a diameter.
    const TPAwaitedReplies::Record record =
        SendPositioning(target, RangeWindow(target.x),
                        kModeSetADMDistance | kModeNoFlag | kModeLock, timeOut, 2.0 * radius);
    SetStatusText(QStringLiteral("Performing GoTo, ADM Search and Lock..."));
    return ADMSearchLoop(record, timeOut, QStringLiteral("ADMGoToSearchLock Timeout Error"));
}

bool RuvavTPLowLevel::ADMSearchLock(double radius, double seedDistance, int timeOut) {
    if (IsRunWithoutHardwareSet())
        return true;
    // Both angles are sent as zero, with the seed distance as the range. The window follows the
    // seed distance even when it is short: 0.4 m gives 0.0002, where RangeWindow would give
    // 0.0015.
    const TPAwaitedReplies::Record record =
        SendPositioning(Vector(seedDistance, 0.0, 0.0), kWindowPerMetre * seedDistance,
                        kModeSetADMDistance | kModeNoFlag | kModeLock, timeOut, 2.0 * radius);
    SetStatusText(QStringLiteral("Performing ADM Search and Lock..."));
    return ADMSearchLoop(record, timeOut, QStringLiteral("ADMSearchLock Timeout Error"));
}

bool RuvavTPLowLevel::PointAt(const Vector& xyz, bool cameraView) {
    Vector target;
    if (!ConvertXYZToTrackerAngles(xyz, target))
        return false;
    SetStatusText(QStringLiteral("Moving to Position..."));
    readyToMeasure = false;
    UpdateTkrStatus();
    // The mode holds no lock bit and the search diameter is zero. Success means that the
    // controller answered the move, not that the beam found a retro.
    if (!WaitPositioningCleared(SendPositioning(target, RangeWindow(target.x),
                                                PointingMode(cameraView), settings.admSearchTimeOut,
                                                0.0)))
        return false;
    UpdateTkrStatus();
    return true;
}

bool RuvavTPLowLevel::Jog(const Vector& delta, bool relative, bool modeFlag, bool, bool) {
    Vector target = delta;
    if (relative) {
        Vector current;
        if (!PollPosition(current, true))
            return false;
        target = current + delta;
        // Only the angles are relative; the range is the one given in `delta`. The forced poll may
        // deliver a direction with a range of zero, to which nothing could be added usefully. From
        // (0, 30, 90), a step of (5, 2, 0) gives (5, 32, 90), and the conversion then sends a
        // horizontal of -32.
        target.x = delta.x;
    }
    target = ConvertToTrackerAngles(target);
    readyToMeasure = false;
    UpdateTkrStatus();
    if (!WaitPositioningCleared(SendPositioning(
            target, RangeWindow(target.x), PointingMode(modeFlag), settings.admSearchTimeOut, 0.0)))
        return false;
    UpdateTkrStatus();
    return true;
}

bool RuvavTPLowLevel::PopCameraView() {
    // Without a position the beam stays where it is.
    Vector current;
    if (!PollPosition(current, true))
        return false;
    const Vector target = ConvertToTrackerAngles(current);
    const bool keep = keepLastPosition;
    // The setting is off only while the status is read and the move is sent. It is restored before
    // the wait, so every way out of the wait leaves it as the caller had it.
    keepLastPosition = false;
    readyToMeasure = false;
    UpdateTkrStatus();
    const TPAwaitedReplies::Record record =
        SendPositioning(target, RangeWindow(target.x), kModeFlag, settings.admSearchTimeOut, 0.0);
    keepLastPosition = keep;
    if (!WaitPositioningCleared(record))
        return false;
    UpdateTkrStatus();
    return true;
}

// Takes the horizontal angle in the controller's own sense, in degrees: it is neither negated nor
// folded here. The vertical is fixed at half a turn, the time-out at 30, the range at 0.5 and the
// diameter at zero. The mode word is 0x0004 | 0x0008 = 0x000C.
bool RuvavTPLowLevel::MoveHeadToAzimuth(double horizontal) {
    readyToMeasure = false;
    return WaitPositioningCleared(SendAwaited(TPRecord("T_POSHZV")
                                                  .Double(horizontal * Units::DTR)
                                                  .Double(Units::pi)
                                                  .Double(kWindowPerMetre)
                                                  .Word(kModeKeepLastPosition | kModeEighth)
                                                  .Double(30.0)
                                                  .Double(0.5)
                                                  .Double(0.0),
                                              TPReply::classPositioning));
}

bool RuvavTPLowLevel::ChangeFace() {
    readyToMeasure = false;
    const TPAwaitedReplies::Record record =
        SendAwaited(TPRecord("T_CHANGEFACE").Double(0.0005).Word(1).Double(10.0).Double(0.0254),
                    TPReply::classChangeFace);
    if (!record)
        return false;
    SetStatusText(QStringLiteral("Changing Face"));
    const quint32 start = Clock::GetTickCount();
    // The stop flag is not looked at in this loop. The wait ends with the reply, a failed record
    // or the 8 s limit.
    while (record->state == TPAwaitedReply::awaiting) {
        // The request stays owed: the driver is busy until the controller
        // answers.
        if (Elapsed(start, kChangeFaceTimeOutMs)) {
            GiveUpWaiting(record, true);
            ReportTimeOut(QStringLiteral("Change Face Timeout Error"));
            return false;
        }
        Tick();
        UpdateTkrStatus();
    }
    if (record->state != TPAwaitedReply::answered)
        return false;
    UpdateTkrStatus();
    // The status is read once more after 1.5 s of settling, so what the caller finds on return
    // describes the head at rest and not just after the turn.
    Delay(kSettleSeconds, 1);
    UpdateTkrStatus();
    return true;
}

bool RuvavTPLowLevel::VelocityDrive(int& horizontal, int& vertical, bool cameraView) {
    // Both speeds must lie in -100..100, ends included. The check comes before readyToMeasure is
    // cleared, so a refused command leaves the driver's state unchanged.
    if (horizontal < -100 || horizontal > 100 || vertical < -100 || vertical > 100) {
        SetStatusText(Tr("Velocity Drive command out of range."));
        return false;
    }
    readyToMeasure = false;
    // The third number is 5, or 6 with the camera view.
    const TPAwaitedReplies::Record record =
        SendAwaited(TPRecord("T_MOVEHZV").Int(horizontal).Int(vertical).Int(qint32(cameraView) + 5),
                    TPReply::classVelocityDrive);
    if (!record)
        return false;
    // No status is asked meanwhile (see UpdateTkrStatus); a lost session
    // ends the record, and the wait with it.
    const quint32 start = Clock::GetTickCount();
    while (record->state == TPAwaitedReply::awaiting) {
        if (stopFlag)
            return GiveUpWaiting(record, false);
        if (Elapsed(start, kVelocityDriveTimeOutMs)) {
            GiveUpWaiting(record, false);
            ReportTimeOut(QStringLiteral("Velocity Drive Timeout Error"));
            return false;
        }
        Tick();
    }
    if (record->state != TPAwaitedReply::answered)
        return false;
    // A poll that fails or is refused hands the host nothing: the last good
    // position stays. A direction without a distance is shown at the seed
    // distance.
    Vector polled;
    if (!PollPosition(polled, true))
        return true;
    // Only a position with a distance is the last good one.
    if (polled.x > 0.0)
        lastGoodPosition = polled;
    else
        polled.x = settings.admSearchSeedDistance;
    TkrData observation;
    observation.dhv = polled;
    // A position without a distance reaches the host with the seed distance filled in, but is not
    // stored in lastGoodPosition. From here on the drive counts as done, even when the poll above
    // gave nothing.
    SendPosUpdate(observation, false, false);
    return true;
}

bool RuvavTPLowLevel::SetActiveReflector(const Reflector& reflector) {
    if (IsRunWithoutHardwareSet())
        return true;
    // Types above 3 are sent as 0, so 5 becomes 0 while 3 stays 3.
    const qint32 type = reflector.reflectorType > 3 ? 0 : reflector.reflectorType;
    SendRecord(
        TPRecord("C_SETTARGET").Int(type).Double(0.0).Double(reflector.distanceOffset).Double(0.0));
    return true;
}

bool RuvavTPLowLevel::SetBeamBreakBehavior(int behavior) {
    // Only behaviour 2 changes anything: later moves built from keepLastPosition then carry the
    // 0x0004 bit. Another value leaves the setting as it was and does not switch it off.
    if (behavior == 2) {
        AfxMessageBox(Tr("NOTE: You must set KEEP LAST POSITION in Axyz in order for AutoADM to "
                         "work."),
                      MB_OK | MB_ICONINFORMATION);
        keepLastPosition = true;
    }
    return true;
}

bool RuvavTPLowLevel::PollPosition(Vector& dhv, bool force) {
    const TPAwaitedReplies::Record record =
        SendAwaited(TPRecord("M_GET").Int(1), TPReply::classPosition);
    if (!record)
        return false;
    // A poll that times out stays owed until a reply of its kind arrives.
    if (!WaitAnswered(record, kPollTimeOutMs, Tr("Poll Values Timeout Error")))
        return false;
    // The output is written before the range is judged. With `force` false, a position without a
    // distance therefore returns false although `dhv` has changed. On a refused or timed-out poll
    // it stays untouched.
    dhv = record->position;
    return dhv.x > 0.0 || force;
}

void RuvavTPLowLevel::OnPositionReply(const TPPacket& packet) {
    const std::optional<TPReply::Position> reply = TPReply::DecodePosition(packet);
    if (!reply)
        return RefuseReply(packet, TPReply::classPosition);
    const Vector position = FromController(reply->range, reply->horizontal, reply->vertical);
    // A reply carries nothing that ties it to one request, so it goes to the oldest record of its
    // kind. The checks below decide whether that record may keep it.
    const TPAwaitedReplies::Record ended =
        awaited.End(TPReply::classPosition, TPAwaitedReply::answered);
    // A reply no poll waits for any more is an old position, or maybe a
    // newer poll's: it is nobody's, and the last good position stays.
    if (!ended || ended->givenUp)
        return;
    // A held poll took a reply while this one waited: of that reply and this
    // one, either may be this poll's own. Neither is taken.
    if (ended->overtaken) {
        // The record was marked answered just above. Setting it to refused before the waiting poll
        // looks again makes WaitAnswered return false.
        ended->state = TPAwaitedReply::refused;
        AppLog::Warning(QStringLiteral("TP-Link: a position reply that may be an earlier poll's "
                                       "was not taken"));
        return;
    }
    ended->position = position;
    // A direction without a distance still answers the poll, but must not replace a full position.
    if (position.x > 0.0)
        lastGoodPosition = position;
}

// The reply's coming is the whole message; the packet is not read. Ending the record is what
// releases the loops above. The velocity drive and face change handlers below work in the same
// way, each for its own kind.
void RuvavTPLowLevel::OnPositioningReply(const TPPacket&) {
    awaited.End(TPReply::classPositioning, TPAwaitedReply::answered);
}

void RuvavTPLowLevel::OnVelocityDriveReply(const TPPacket&) {
    awaited.End(TPReply::classVelocityDrive, TPAwaitedReply::answered);
}

void RuvavTPLowLevel::OnChangeFaceReply(const TPPacket&) {
    awaited.End(TPReply::classChangeFace, TPAwaitedReply::answered);
}

void RuvavTPLowLevel::OnCommandReply(const TPPacket&) {
    // InitializeAndSelfTest passes the address of this flag to its wait dialog, so clearing it
    // ends that wait.
    waitCommand = false;
}

// The record must not be null; PollPosition tests it first. Unlike the positioning waits, this one
// does not look at the stop flag, and on a time-out it holds the request and sets the text without
// the extra pause.
bool RuvavTPLowLevel::WaitAnswered(const TPAwaitedReplies::Record& record, quint32 timeOutMs,
                                   const QString& timeOutText) {
    const quint32 start = Clock::GetTickCount();
    while (record->state == TPAwaitedReply::awaiting) {
        if (Elapsed(start, timeOutMs)) {
            GiveUpWaiting(record, true);
            SetStatusText(timeOutText);
            return false;
        }
        Tick();
    }
    return record->state == TPAwaitedReply::answered;
}

void RuvavTPLowLevel::InitializeAndSelfTest() {
    if (!tpStatus.started)
        return;
    readyToMeasure = false;
    // Set before sending, so that an acknowledgement can only clear it afterwards. If sending
    // fails no acknowledgement can come, and the flag is cleared at once without opening the
    // dialog.
    waitCommand = true;
    if (SendRecord(TPRecord("C_INIT")) != NetBios::rcSuccess)
        waitCommand = false;
    else
        WaitForProcessDoneOrUserStop(
            &waitCommand, QStringLiteral("Init / Self Test"),
            QStringLiteral("Initializing and Performing Self Test...\nTracker "
                           "will go to Park position when done."),
            QString(), false);
    UpdateTkrStatus();
}

void RuvavTPLowLevel::ParkHead() {
    if (!tpStatus.started)
        return;
    readyToMeasure = false;
    // Only sends the command. A caller that needs the head parked must allow time for it.
    SendRecord(TPRecord("T_PARK"));
}

// ---- Measuring ---------------------------------------------------------------

bool RuvavTPLowLevel::StartMeasuring(double rate) {
    // This clears an earlier stop, so the measuring methods test the flag before they call here.
    // Later on a set flag means that this stream was stopped.
    stopFlag = false;
    // Samples of an earlier stream still queued are not this one's.
    measurementQueue.Clear();
    measurementFailure.clear();
    if (sessionLost) {
        SetStatusText(Tr(kSessionLostText));
        return false;
    }
    // The end of the stream stopped before is owed: the packets until it
    // are that stream's, where the controller marks its streams' ends.
    skippingOldStream = streamEndOwed && streamsEndWithRecord;
    measuring = true;
    // Both clocks start before the command goes out. The silence limit then also covers a stream
    // that never delivers a first packet.
    streamStartMs = lastStreamPacketMs = Clock::GetTickCount();
    // The interval is sent in whole microseconds: a rate of 500 per second gives 2000. The rate
    // must be above zero.
    if (SendRecord(TPRecord("M_START").Int(qint32(1000000.0 / rate)).Word(1)) == NetBios::rcSuccess)
        return true;
    // Cleared directly and not through StopMeasuring: no stream began, so there is none to stop
    // and no end record is owed.
    measuring = false;
    measurementFailure = Tr("Could not send the measurement start");
    SetStatusText(measurementFailure);
    return false;
}

void RuvavTPLowLevel::StopMeasuring() {
    SendRecord(TPRecord("M_STOP"));
    // The stop is sent even when no stream is thought to run, but an end record is owed only for
    // one that did. Repeating the stop therefore does not claim a second end.
    if (measuring)
        streamEndOwed = true;
    measuring = false;
}

void RuvavTPLowLevel::ForgetStreams() {
    streamEndOwed = false;
    streamsEndWithRecord = false;
    skippingOldStream = false;
}

bool RuvavTPLowLevel::FailMeasurement(const QString& text) {
    // A stream still running is stopped before the host is told. A start that could not be sent
    // has already cleared `measuring`, so nothing more is sent for it. With an empty text the
    // reason stored earlier is the one reported.
    if (measuring)
        StopMeasuring();
    if (!text.isEmpty()) {
        measurementFailure = text;
        SetStatusText(text);
    }
    // The host hears why its measurement failed.
    OnReportDataAvailable({measurementFailure});
    return false;
}

bool RuvavTPLowLevel::MeasureDiscretePt(double rate, int count, bool) {
    measurementMode = modeDiscrete;
    if (!tpStatus.started || !tpStatus.validDistance) {
        AbortProcess();
        return false;
    }
    if (stopFlag)
        return false;
    dataReady.Clear();
    pointsTaken = 0;
    pointsWanted = count;
    if (!StartMeasuring(rate))
        return measurementFailure.isEmpty() ? false : FailMeasurement();
    const double periodMs = 1000.0 / rate;
    // At 1000 samples per second the period is 1 ms, so the silence limit is 3 + 3000 = 3003 ms.
    // For 500 samples the overall limit is 10 * 500 + 60000 = 65000 ms.
    const quint32 silence = BoundMs(kSilentPeriods * periodMs + kStreamGraceMs);
    const quint32 overall =
        BoundMs(kStreamSlownessFactor * count * periodMs + kStreamOverallGraceMs);
    // The samples are taken by OnMeasurementPacket while this loop pumps. It counts the last
    // wanted one and stops the stream, which makes both conditions false.
    while (pointsTaken < pointsWanted || measuring) {
        if (stopFlag || !tpStatus.validDistance || !measuringLoops.GoesOn())
            return false;
        if (!measurementFailure.isEmpty())
            return FailMeasurement();
        if (Elapsed(lastStreamPacketMs, silence) || Elapsed(streamStartMs, overall))
            return FailMeasurement(QStringLiteral("Measurement Timeout Error"));
        Tick();
    }
    return true;
}

// Returns as soon as the stream is started; the points come later through OnMeasurementPacket.
// Spacing, mode and counters are set first because that handler reads them from the first packet
// on.
bool RuvavTPLowLevel::MeasureSpatialScan(double spacing, double rate, int samples, int pointLimit,
                                         bool) {
    if (!tpStatus.started || !tpStatus.validDistance) {
        AbortProcess();
        return false;
    }
    if (stopFlag)
        return false;
    scanSpacing = spacing;
    measurementMode = modeDistanceScan;
    dataReady.Clear();
    pointsWanted = samples;
    // Scans do not advance this count, so it stays at zero and the sample limit does not end them.
    // Their end comes from scanPointLimit, counted in scanPointsTaken.
    pointsTaken = 0;
    scanPointLimit = pointLimit;
    scanPointsTaken = 0;
    return StartMeasuring(rate);
}

bool RuvavTPLowLevel::MeasureTemporalScan(double rate, int samples, int pointLimit, bool) {
    if (!tpStatus.started || !tpStatus.validDistance) {
        AbortProcess();
        return false;
    }
    if (stopFlag)
        return false;
    // In this mode the handler keeps every sample it takes, so the rate alone sets how far apart
    // the points are.
    measurementMode = modeTimeScan;
    dataReady.Clear();
    pointsWanted = samples;
    pointsTaken = 0;
    scanPointLimit = pointLimit;
    scanPointsTaken = 0;
    return StartMeasuring(rate);
}

bool RuvavTPLowLevel::Stop(int endState) {
    // The flags are set even when the tracker is not started, so that a loop waiting further up
    // the call chain gives up too. False then only means that there was no stream to stop. End
    // state 2 keeps the samples still queued.
    stopFlag = true;
    if (endState != 2)
        dropFlag = true;
    if (!tpStatus.started)
        return false;
    StopMeasuring();
    measurementMode = modeDiscrete;
    return true;
}

bool RuvavTPLowLevel::OnMeasurementPacket(const TPPacket& packet) {
    std::vector<TPReply::MeasRecord> records;
    TPReply::DecodeMeas(packet, records);
    const auto end = std::find_if(records.begin(), records.end(),
                                  [](const TPReply::MeasRecord& r) { return r.kind == '4'; });
    auto first = records.begin();
    if (end != records.end()) {
        // The session keeps the order: every packet of a stopped stream comes
        // before the record that ends it.
        if (streamEndOwed)
            streamsEndWithRecord = true;
        streamEndOwed = false;
    }
    if (skippingOldStream) {
        if (end != records.end()) {
            skippingOldStream = false;
            // Records behind the end record in the same packet already belong to the new stream.
            // With old, old, end, new, reading starts at the fourth.
            first = end + 1;
        } else if (Elapsed(streamStartMs, kOldStreamEndMs)) {
            // The end did not come: the controller no longer marks it.
            skippingOldStream = false;
            streamsEndWithRecord = false;
        } else {
            // Returns before the packet clock is renewed, so packets of the old stream do not hide
            // the silence of the new one.
            return true;
        }
    }
    lastStreamPacketMs = Clock::GetTickCount();
    const bool scanning = measurementMode == modeDistanceScan || measurementMode == modeTimeScan;
    // Samples still on their way after the scan's limit are passed over. True keeps the queue
    // draining.
    if (scanning && scanPointLimit > 0 && scanPointsTaken >= scanPointLimit)
        return true;
    if (pointsWanted > 0 && pointsTaken >= pointsWanted) {
        // Samples after the last one wanted: the stream goes on, stop it
        // again. A packet that only ends it asks for nothing.
        if (std::any_of(first, records.end(),
                        [](const TPReply::MeasRecord& r) { return r.kind == '0'; }))
            StopMeasuring();
        return true;
    }
    bool added = false;
    bool scanEnded = false;
    for (auto it = first; it != records.end(); ++it) {
        const TPReply::MeasRecord& record = *it;
        // Tested for each record, so a stop or a lost distance takes effect in the middle of a
        // packet. Points added before it are still handed over unless the drop flag is set.
        if (stopFlag || !tpStatus.validDistance) {
            // Only the drop rule empties the queue; a plain stop keeps it.
            if (dropFlag)
                return false;
            break;
        }
        if (record.kind == '4')
            break;
        if (record.kind != '0')
            continue;
        const Vector position = FromController(record.range, record.horizontal, record.vertical);
        if (measurementMode == modeDistanceScan) {
            const Vector xyz = position.RTPtoXYZ();
            // The distance is measured from the last point kept, not from the last sample, so slow
            // movement adds up until it counts. With the default spacing of 0.00381 m a sample 3
            // mm away is passed over and one 4 mm away is kept.
            if (xyz.Distance(lastKeptScanPoint) >= scanSpacing) {
                lastKeptScanPoint = xyz;
                dataReady.AddPt(position, 0.0);
                added = true;
                scanEnded = TakeScanPoint();
            }
        } else if (measurementMode == modeTimeScan) {
            dataReady.AddPt(position, 0.0);
            added = true;
            scanEnded = TakeScanPoint();
        } else if (measurementMode == modeDiscrete) {
            dataReady.AddPt(position, 0.0);
            added = true;
            // The rest of the packet is left unread once the last wanted sample is in, so the host
            // gets no more than it asked for.
            if (++pointsTaken == pointsWanted) {
                StopMeasuring();
                break;
            }
        }
        if (scanEnded)
            break;
    }
    // A packet that adds nothing (all filtered out, or only the end of the
    // data) must not cost the packets queued behind it.
    const bool handed = added ? OnDataReady() : true;
    // A scan that reached its limit ends here: whoever started it learns so,
    // after its last points.
    if (scanEnded)
        OnScanEnded();
    // The scan's end is announced first, but the answer is still the one OnDataReady gave.
    return handed;
}

bool RuvavTPLowLevel::TakeScanPoint() {
    // With a limit of zero or less nothing is counted and the scan has no end here. With a limit
    // of 3 the first two calls return false, and the third stops the stream and returns true.
    if (scanPointLimit <= 0 || ++scanPointsTaken < scanPointLimit)
        return false;
    StopMeasuring();
    return true;
}
