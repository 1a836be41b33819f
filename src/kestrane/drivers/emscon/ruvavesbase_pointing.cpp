// Pointing, search and lock, home, jog, velocity drive, face change, the
// fast position poll, motors, power lock and spiral search.
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

using namespace EsCodec;

namespace {

constexpr qint32 kParamPowerLockOn = 411;
// A position streamed within this many milliseconds is current.
constexpr quint32 kFreshPositionMs = 1500;
// Unanswered reflector-position requests before the tracker is stopped.
constexpr int kMaxUnansweredPolls = 100;
constexpr int kVelocityLimit = 100;
constexpr int kBeepAttention = 48;
constexpr int kBeepInformation = 64;

// Unsigned subtraction keeps the result right when the tick counter wraps: a start of 0xFFFFFFF0
// and a current tick of 0x10 give 32 ms, not a huge value.
quint32 Since(quint32 start) {
    return Clock::GetTickCount() - start;
}

} // namespace

bool RuvavESBase::WaitForServer(double seconds) {
    return m_profile.serverWaitWatchesBusy ? WaitWhileEsServerBusy(seconds)
                                           : WaitWhileEsServerWorking(seconds);
}

// Locked here means a valid distance. The onRetro flag alone does not count, which is why the
// homing code tests the two separately.
bool RuvavESBase::IsLocked() const {
    return m_status->validDistance;
}

// Drops the old lock before a move, so that a later IsLocked() cannot succeed on the distance held
// at the previous target. Callers must therefore do this before sending the move command.
void RuvavESBase::ClearBeamAndShowRed() {
    m_status->onRetro = false;
    m_status->validDistance = false;
    SetTrafficLightRed();
}

// With spiral search off, the server is given a radius of 0 whatever the caller asked for. The
// settings change only after the server has accepted the values, so a failed send leaves them as
// they were.
bool RuvavESBase::SendSearchParameters(double radius, int seconds) {
    if (!EsSetSearchParameters(spiralSearchEnabled ? radius : 0.0, seconds))
        return false;
    settings.admSearchRadius = radius;
    settings.admSearchTimeOut = seconds;
    return true;
}

// ---- Search and lock ---------------------------------------------------------------

bool RuvavESBase::ADMGoToSearchLock(const Vector& xyz, double radius, int timeOut,
                                    bool waitForTarget) {
    if (m_profile.tracksMoveEndedLocked)
        moveEndedLocked = false;
    WaitForServer(5.0);
    if (!(spiralSearchEnabled && radius == settings.admSearchRadius &&
          timeOut == settings.admSearchTimeOut)) {
        if (timeOut < 1)
            timeOut = settings.admSearchTimeOut;
        if (!SendSearchParameters(radius, timeOut))
            return false;
    }
    Vector angles;
    if (!ConvertXYZToTrackerAngles(xyz, angles))
        return false;
    if (m_profile.clearsBeamBeforeMove)
        ClearBeamAndShowRed();
    // Distances are divided by the size of the display unit: with 0.001 metres per unit, a radius
    // of 0.05 is shown as 50.
    const double perUnit = Units::MetersPerUnit(Units::distunit);
    const QString unit = Units::DistUnitName(Units::distunit);
    SetStatusText(QString::asprintf(
        "%s %f %s\n%s %f %s", qPrintable(Tr("Search Radius =")), radius / perUnit, qPrintable(unit),
        qPrintable(Tr("Seed Distance =")), angles.x / perUnit, qPrintable(unit)));

    int& goState = WaitState(cmdGoToPosition);
    // The state must be back at 0 before the command goes out, or the wait could end at once on
    // the result of an earlier move. Clearing abortFlag does the same for an earlier stop.
    goState = 0;
    abortFlag = false;
    BlockingTriState wait(double(timeOut), &goState, &abortFlag);
    WaitForServer(5.0);
    if (m_profile.marksAdmDistance)
        m_status->distanceLastSetWithADM = false;
    // Tracker angles are held with the distance in x, the horizontal angle in y and the vertical
    // in z, while the command takes both angles first and the distance last.
    SendCommand(GoToPosition(angles.y, angles.z, angles.x, 1));
    bool answered = wait.Wait();

    // Without waitForTarget the answer to the command decides whether to go on, and the beam gets
    // a fixed 5 seconds to settle. A lock is still demanded at the end.
    if (!waitForTarget) {
        if (!answered) {
            goState = 2;
            WaitForServer(15.0);
            return false;
        }
        WaitSecondsUnlessAborted(5.0);
        WaitForServer(15.0);
    } else {
        if (IsLocked()) {
            goState = 2;
        } else {
            SetStatusText(QStringLiteral("Waiting for Retro..."));
            ResumeActiveProcess();
            SetBufferText(QString());
            // The full search time is allowed again here, because the move may have been answered
            // before the search found the target.
            WaitSecondsUnlessAborted(double(settings.admSearchTimeOut));
            if (abortFlag) {
                goState = 2;
                return false;
            }
            if (!IsLocked()) {
                SetStatusText(QStringLiteral("ADMGoToSearchLock Timeout Error"));
                Delay(1.5, 1);
                goState = 2;
            } else {
                if (!PauseProcessAndWaitForStable()) {
                    SetStatusText(Tr("Locking on Retro..."));
                    Delay(2.5, 1);
                }
                // A lock gained during the extra wait stands in for the answer, so the move can
                // succeed even if the command itself was never answered in time.
                answered = true;
            }
        }
        WaitForServer(15.0);
        if (!answered)
            return false;
    }
    // A lock is not enough while the server is still busy after the 15 second wait; the move then
    // counts as failed.
    if (!IsLocked() || m_status->serverBusy)
        return false;
    if (m_profile.tracksMoveEndedLocked)
        moveEndedLocked = true;
    return true;
}

// Tries the cheap way first, a reflector search at the seed distance. Only if that gives no lock
// does it poll the current direction and send the tracker back to it with a search radius.
// Profiles with searchesWithFindReflector stop after the first step and return its result.
bool RuvavESBase::ADMSearchLock(double radius, double seedDistance, int timeOut) {
    if (IsRunWithoutHardwareSet())
        return true;
    if (m_profile.searchesWithFindReflector) {
        return EsFindReflector(seedDistance);
    }
    moveEndedLocked = false;
    WaitWhileEsServerWorking(5.0);
    EsFindReflector(seedDistance);
    if (IsLocked()) {
        moveEndedLocked = true;
        return true;
    }
    if (timeOut < 1)
        timeOut = settings.admSearchTimeOut;
    Vector polled;
    if (!PollPosition(polled, true))
        return false;
    // The polled distance is used only when locked and at least 2.0; otherwise the seed stands in.
    // With a seed of 5.0, a locked 7.5 stays 7.5, while a locked 1.5, or any unlocked reading,
    // becomes 5.0.
    const double distance = polled.x < 2.0 || !IsLocked() ? seedDistance : polled.x;
    // The horizontal angle is mirrored before it is scaled: a polled 90 is sent as 270 times DTR.
    // The vertical angle keeps its sense.
    const double horizontal = (360.0 - polled.y) * Units::DTR;
    const double vertical = polled.z * Units::DTR;
    if (!SendSearchParameters(radius, timeOut))
        return false;
    m_status->distanceLastSetWithADM = false;
    // Waits one second longer than the search time given to the server, so the search can run out
    // before the wait does.
    if (EsGoToPosition(horizontal, vertical, distance, true, double(timeOut) + 1.0))
        WaitSecondsUnlessAborted(3.0);
    if (IsLocked())
        moveEndedLocked = true;
    return IsLocked();
}

bool RuvavESBase::IFMGoToLock(const Vector& xyz) {
    if (!m_profile.hasIfm)
        return TrackerLowLevel::IFMGoToLock(xyz);
    moveEndedLocked = false;
    WaitWhileEsServerWorking(5.0);
    Vector angles;
    if (!ConvertXYZToTrackerAngles(xyz, angles))
        return false;
    m_status->onRetro = false;
    m_status->validDistance = false;
    m_status->distanceLastSetWithADM = false;
    SetTrafficLightRed();
    if (!SendCommand(GoToPosition(angles.y, angles.z, angles.x, 0)))
        return false;
    if (!WaitSecondsUnlessAborted(10.0))
        return false;
    moveEndedLocked = true;
    return true;
}

bool RuvavESBase::IFMGoToWaitLock(const Vector& xyz) {
    if (m_profile.hasIfm)
        return TrackerLowLevel::IFMGoToWaitLock(xyz);
    // Without an interferometer the same request becomes a distance-meter move with a search
    // radius of 0 and the stored time-out.
    return ADMGoToSearchLock(xyz, 0.0, settings.admSearchTimeOut, settings.waitForTarget);
}

bool RuvavESBase::IFMSetDistance(double distance) {
    if (!m_profile.hasIfm)
        return TrackerLowLevel::IFMSetDistance(distance);
    moveEndedLocked = false;
    WaitWhileEsServerWorking(5.0);
    if (!EsFindReflector(distance) || !WaitSecondsUnlessAborted(3.0))
        return false;
    moveEndedLocked = true;
    return true;
}

// ---- Home ----------------------------------------------------------------------------

// Repeats a status update every 0.3 s until the condition holds; false,
// with the measurement state reset, when a stop ends it first.
bool RuvavESBase::UpdateStatusUntil(const std::function<bool()>& condition) {
    // The condition is tested before the stop flag, so a condition that already holds wins over a
    // pending stop. There is no time limit: only the condition or a stop ends the loop.
    while (!condition()) {
        if (abortFlag) {
            ResetMeasurementState();
            return false;
        }
        Delay(0.3, 1);
        UpdateTkrStatus();
    }
    return true;
}

void RuvavESBase::ShowWaitingForRetro(double seconds) {
    SetStatusText(seconds <= 0.0 ? Tr("Waiting for Retro...")
                                 : QString::asprintf(qPrintable(Tr("Waiting for Retro...\n  %.2f "
                                                                   "Second Timeout")),
                                                     AdjustDoubleForRounding(seconds)));
}

// Polls every millisecond until locked, stopped or `seconds` have passed;
// a time-out is reported to the host with `timeOutLine`.
bool RuvavESBase::WaitForRetroUntil(double seconds, const char* timeOutLine) {
    const quint32 start = Clock::GetTickCount();
    while (!IsLocked() && !abortFlag && Since(start) < seconds * 1000.0)
        Delay(0.001, 1);
    if (IsLocked())
        return true;
    // Only a real time-out is reported. A stop resets the measurement state just the same, but
    // sends the host no line.
    if (!abortFlag)
        OnReportDataAvailable(
            {QString::asprintf(qPrintable(Tr(timeOutLine)), AdjustDoubleForRounding(seconds))});
    ResetMeasurementState();
    return false;
}

// Sends the beam to the point and waits for a reflector. A positive `seconds` limits the wait;
// zero or less waits until a lock or a stop. Some failures return with homing still set, and Home
// clears it after the call.
bool RuvavESBase::IFMGoToWaitForRetro(const Vector& xyz, double seconds) {
    moveEndedLocked = false;
    homing = true;
    WaitWhileEsServerWorking(5.0);
    Vector angles;
    if (!ConvertXYZToTrackerAngles(xyz, angles)) {
        homing = false;
        return false;
    }
    Reflector active;
    // A 6D target is swapped for a plain reflector before the move: first the one named in
    // trackerReflectorName, then one whose name holds the size token and CCR. If neither can be
    // made active, the selection stays as it was and no beep sounds.
    if (GetActiveReflector(active).is6D) {
        ReflectorWrapper* library = GetCurrentReflectors();
        bool changed = library->SetActiveReflectorByName(trackerReflectorName);
        if (!changed) {
            QString found;
            if (library->FindReflectorWithStringsInName(reflectorSizeToken, QStringLiteral("CCR"),
                                                        found))
                changed = library->SetActiveReflectorByName(found);
        }
        if (changed) {
            SetActiveTargetToMatchActiveReflector(false);
            BeepUser(kBeepInformation);
        }
    }
    Remove6DTargetModel();
    m_status->distanceLastSetWithADM = false;
    ClearBeamAndShowRed();
    // Kept in a variable because the untimed path below may send the same move a second time.
    const CommandPacket go = GoToPosition(angles.y, angles.z, angles.x, 0);
    if (!SendCommand(go))
        return false;
    Delay(0.3, 1);
    UpdateTkrStatus();
    ShowWaitingForRetro(seconds);
    if (seconds > 0.0) {
        const bool locked =
            WaitForRetroUntil(seconds, "IFM Set Command Failed. %.2f Second Timeout Exceeded.");
        if (locked) {
            moveEndedLocked = true;
            if (!GetActiveReflector(active).is6D)
                Remove6DTargetModel();
            UpdateBeamState();
        }
        homing = false;
        return locked;
    }
    // The untimed wait has two stages. The beam must first be on a reflector; if that brings no
    // valid distance, the user hears a beep, the move is repeated and the wait goes on until there
    // is a lock.
    if (!UpdateStatusUntil([this] { return m_status->onRetro; })) {
        homing = false;
        return false;
    }
    bool sent = true;
    if (!IsLocked()) {
        BeepUser(kBeepAttention);
        sent = SendCommand(go);
        if (!UpdateStatusUntil([this] { return IsLocked(); })) {
            homing = false;
            return false;
        }
    }
    if (!sent || !IsLocked())
        return false;
    moveEndedLocked = true;
    homing = false;
    UpdateBeamState();
    return true;
}

bool RuvavESBase::SendHomeCommand() {
    // Servers from 1.4 on are sent the exit direction along with the command; older ones get the
    // plain form.
    if (ServerAtLeast(1, 4))
        return SendCommand(GoHomeWithExitDirection(homeExitDirection ? 1 : 0));
    return SendCommand(cmdGoHome);
}

// Homes with the tracker's own command instead of moving to a nest position. Early failures leave
// homing set, and Home clears it on return.
bool RuvavESBase::HomeAndWaitForRetro(const Reflector& reflector, double seconds) {
    moveEndedLocked = false;
    homing = true;
    WaitState(cmdReleaseMotors) = 0;
    m_status->distanceLastSetWithADM = false;
    const bool sent = SendHomeCommand();
    if (sent) {
        Delay(0.3, 1);
        UpdateTkrStatus();
        // If the beam is already on the reflector after the first status update, no wait is made
        // at all.
        if (!m_status->onRetro) {
            if (!IsLocked())
                ShowWaitingForRetro(seconds);
            const bool waited =
                seconds > 0.0 ? WaitForRetroUntil(
                                    seconds, "Home Command Failed. %.2f Second Timeout Exceeded.")
                              : UpdateStatusUntil([this] {
                                    // Either flag ends this wait, since the lock itself is checked
                                    // further down, where a second home command can still bring it
                                    // about.
                                    return m_status->onRetro || m_status->validDistance;
                                });
            if (!waited)
                return false;
        }
    }
    // For a 6D target no lock is required: the command having been sent, and any wait having ended
    // well, is enough.
    if (reflector.is6D) {
        moveEndedLocked = sent;
        homing = false;
        return sent;
    }
    if (!sent)
        return false;
    if (!IsLocked()) {
        BeepUser(kBeepAttention);
        if (!SendHomeCommand() || !UpdateStatusUntil([this] { return IsLocked(); }))
            return false;
    }
    moveEndedLocked = true;
    Remove6DTargetModel();
    UpdateBeamState();
    return true;
}

// Prepares the tracker, chooses one of two ways home and tidies up for both. The homing flag is
// set for the whole run and cleared here whichever way failed, so new early returns after it is
// set must clear it too.
bool RuvavESBase::Home(const Reflector& reflector, double seconds) {
    if (!m_profile.hasHome)
        return true;
    if (!m_status->started) {
        if (GetUserInteractionMode() == 2)
            OnReportDataAvailable({Tr("Home Error"), Tr("Tracker is not started!")});
        else
            AfxMessageBox(Tr("Tracker is not started!"), MB_OK | MB_ICONWARNING);
        return false;
    }
    homing = true;
    // Any running measurement is stopped, and given 0.2 seconds to end, before the old lock is
    // dropped and the beam is moved.
    EsStopMeasurement();
    Delay(0.2, 1);
    moveEndedLocked = false;
    ClearBeamAndShowRed();
    // Plain reflectors are driven to their stored nest position, converted from polar to Cartesian
    // form because the move expects a point. MFCR and 6D targets use the tracker's home command.
    if (!reflector.IsMfcrDef() && !reflector.is6D) {
        homeSucceeded = IFMGoToWaitForRetro(reflector.nestPosition.RTPtoXYZ(), seconds);
    } else {
        homeSucceeded = HomeAndWaitForRetro(reflector, seconds);
    }
    // The tip adapter and probe are asked for again after a 6D home, whether or not it succeeded.
    if (reflector.is6D) {
        EsGetActiveTipAdapter();
        EsGetActiveProbe();
    }
    if (homeSucceeded)
        moveEndedLocked = true;
    // Done while homing is still set, and independent of how homing ended. The pending mark is
    // cleared first, so the update is not repeated at the next home.
    if (weatherSource == weatherExternal && (weatherUpdatePending || resetRefractionWhenHomed)) {
        SetStatusText(QStringLiteral("Setting Refractive Indices..."));
        weatherUpdatePending = false;
        SetWeatherFromSource();
    }
    homing = false;
    return homeSucceeded;
}

bool RuvavESBase::HasHome(double seconds) {
    if (!m_profile.hasHome)
        return true;
    Reflector active;
    GetActiveReflector(active);
    return Home(active, seconds);
}

// ---- Point, jog and drive --------------------------------------------------------------

bool RuvavESBase::PointAt(const Vector& xyz, bool cameraView) {
    if (m_profile.tracksMoveEndedLocked)
        moveEndedLocked = false;
    Vector angles;
    if (!ConvertXYZToTrackerAngles(xyz, angles))
        return false;
    if (m_profile.clearsBeamBeforeMove)
        ClearBeamAndShowRed();
    const bool pointed = EsPointAt(angles.y, angles.z, angles.x);
    // The camera view is optional, but once asked for, its result becomes the result of the whole
    // call; a failed move never opens it.
    if (!cameraView || !pointed)
        return pointed;
    if (!EnsureVideoControlRegistered(true))
        return false;
    abortFlag = false;
    return EsOpenCameraView(3.0);
}

bool RuvavESBase::Jog(const Vector& delta, bool relative, bool, bool report, bool) {
    if (m_profile.tracksMoveEndedLocked)
        moveEndedLocked = false;
    bool moved = false;
    if (relative) {
        moved = EsJogByAngles(delta.y, delta.z);
        lastGoodPosition.y += delta.y;
        lastGoodPosition.z += delta.z;
    } else {
        // The absolute form sends the horizontal angle as given.
        moved = WaitOnState(EsCodec::PointAt(delta.y * Units::DTR, delta.z * Units::DTR, delta.x),
                            WaitState(cmdPointAt), m_profile.jogTimeout, true);
        // lastGoodPosition keeps the angles as the caller gave them: a horizontal 90 is stored as
        // 90, though it was sent as 90 times DTR. The distance in x is left alone.
        lastGoodPosition.y = delta.y;
        lastGoodPosition.z = delta.z;
    }
    if (report) {
        TkrData data;
        data.dhv = lastGoodPosition;
        SendPosUpdate(data, true, false);
    }
    return moved;
}

int RuvavESBase::GetNumFaces() {
    return 2;
}

bool RuvavESBase::VelocityDrive(int& horizontal, int& vertical, bool) {
    // Both limits are inclusive, so 100 is accepted and 101 refused. A refusal comes before
    // anything is sent or moveEndedLocked is cleared, so the current state stays untouched.
    if (horizontal < -kVelocityLimit || horizontal > kVelocityLimit || vertical < -kVelocityLimit ||
        vertical > kVelocityLimit) {
        SetStatusText(Tr("Velocity Drive command out of range."));
        return false;
    }
    if (m_profile.tracksMoveEndedLocked)
        moveEndedLocked = false;
    SendCommand(EsCodec::VelocityDrive(horizontal, vertical));
    UpdateTkrStatus();
    return true;
}

// ---- Faces ---------------------------------------------------------------------------------

bool RuvavESBase::ChangeFace() {
    WaitForServer(5.0);
    // On these profiles the server's answer alone decides the result, and a lock is not checked.
    // On the others the answer only ends the first wait, and the lock decides.
    if (m_profile.changeFaceEndsOnAnswer) {
        const bool answered = EsChangeFace();
        if (answered)
            WaitSecondsUnlessAborted(5.0);
        return answered;
    }
    moveEndedLocked = false;
    SetPromptText(Tr("\nChanging Face..."));
    ClearBeamAndShowRed();
    int& faceState = WaitState(cmdChangeFace);
    faceState = 0;
    // This flag stays false, so a stop cannot cut short the wait for the face change; only an
    // answer or the time-out ends it. The lock wait that follows does obey abortFlag.
    bool never = false;
    BlockingTriState wait(m_profile.changeFaceTimeout, &faceState, &never);
    const bool sent = SendCommand(cmdChangeFace);
    wait.Wait();
    if (sent && !IsLocked()) {
        const quint32 start = Clock::GetTickCount();
        while (!IsLocked() && !abortFlag && Since(start) < 10000)
            Delay(0.3, 1);
    }
    if (IsLocked())
        moveEndedLocked = true;
    return IsLocked();
}

bool RuvavESBase::EnsureInFrontFace() {
    return false;
}

bool RuvavESBase::GetCurrentFace(QString& face) {
    face = Tr(face1 ? "Face 1" : "Face 2");
    return true;
}

bool RuvavESBase::GetOppositeFace(QString& face) {
    if (!m_profile.namesFacesByNumber)
        return TrackerLowLevel::GetOppositeFace(face);
    face = Tr(face1 ? "Face 2" : "Face 1");
    return true;
}

// ---- Position polls --------------------------------------------------------------------------

bool RuvavESBase::FastPollPosition(Vector& dhv, bool directionOnly) {
    if (!m_profile.pollsAskReflectorPosition) {
        // The position and its tick are read under one lock, so they belong together. The caller
        // gets the position even when it is stale, and the result tells which: 1499 ms old is
        // current, 1500 is not.
        const CriticalSectionLock lock(positionLock);
        dhv = lastGoodPosition;
        return Since(lastPositionTick) < kFreshPositionMs;
    }
    if (!m_status->started)
        return false;
    if (settings.updateHostWhenNotMeasuring && IsLocked()) {
        dhv = lastGoodPosition;
        return true;
    }
    int& prismState = WaitState(cmdGetReflectorPosition);
    // A state of 0 means an earlier request is still open, so no second one is sent. Each such
    // poll is counted, and the 101st stops the tracker and starts the count again.
    if (prismState == 0) {
        if (abortFlag)
            return false;
        if (++fastPollCount > kMaxUnansweredPolls) {
            fastPollCount = 0;
            Stop(0);
        }
        return false;
    }
    if (!IsLocked()) {
        // Without a lock there is no distance to give, so only callers content with a direction
        // get an answer, with x set to 0 to mark the missing distance.
        if (!directionOnly || !EsGetDirection())
            return false;
        dhv = lastGoodPosition;
        dhv.x = 0.0;
        return true;
    }
    if (!RequestReflectorPosition(1.0))
        return false;
    dhv = lastGoodPosition;
    Delay(0.1, 1);
    fastPollCount = 0;
    return true;
}

// Sends one position request and waits for its answer, which callers then read from
// lastGoodPosition. Each failure leaves the state at 2 rather than 0, since FastPollPosition would
// otherwise take the request as still open and count it.
bool RuvavESBase::RequestReflectorPosition(double seconds) {
    int& prismState = WaitState(cmdGetReflectorPosition);
    prismState = 0;
    abortFlag = false;
    BlockingTriState wait(seconds, &prismState, &abortFlag);
    if (!SendCommand(cmdGetReflectorPosition)) {
        SetStatusText(QStringLiteral("GetCurrentPrismPosition failed."));
        prismState = 2;
        return false;
    }
    if (!wait.Wait()) {
        SetStatusText(QStringLiteral("Could Not GetCurrentPrismPosition."));
        // Still 0 means that no answer came at all, and the tracker is stopped. An answer that
        // reported failure skips the stop, but the measurement state is reset in both cases.
        if (prismState == 0)
            Stop(0);
        prismState = 2;
        ResetMeasurementState();
        return false;
    }
    return true;
}

bool RuvavESBase::GetReflectorCenterForBeamReset(Vector& centre) {
    if (!m_profile.pollsAskReflectorPosition)
        return TrackerLowLevel::GetReflectorCenterForBeamReset(centre);
    if (!RequestReflectorPosition(2.0))
        return false;
    centre = lastGoodPosition;
    return true;
}

// ---- Motors, power lock and spiral search ---------------------------------------------------

bool RuvavESBase::ToggleMotors(unsigned char on) {
    if (!m_profile.hasMotorSwitch)
        return TrackerLowLevel::ToggleMotors(on);
    // Only releasing the motors needs a command; a request to switch them on is accepted without
    // sending anything.
    if (on)
        return true;
    moveEndedLocked = false;
    return EsReleaseMotors();
}

bool RuvavESBase::TogglePowerLock(bool on) {
    const bool set = EsSetSystemParameter(kParamPowerLockOn, on ? 1 : 0);
    // The local copy follows only after the server has accepted the change, and only on profiles
    // that keep it.
    if (set && m_profile.keepsPowerLockSet)
        powerLockOn = on;
    return set;
}

bool RuvavESBase::ToggleHoldPositionNoBeamLock(unsigned char hold) {
    // The two settings are opposites: holding the position means power lock off, and letting go
    // turns it on.
    return TogglePowerLock(!hold);
}

bool RuvavESBase::ToggleSpiralSearch(bool on) {
    if (!m_profile.spiralSearchSwitchable)
        return TrackerLowLevel::ToggleSpiralSearch(on);
    // Nothing is sent from here. SendSearchParameters reads the flag the next time it runs and
    // then picks the real radius or 0.
    spiralSearchEnabled = on;
    return true;
}
