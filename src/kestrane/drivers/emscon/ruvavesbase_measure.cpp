// Single points: the discrete measurement, the go-and-measure of the AT40x,
// the stationary modes, and the handlers of the single results with the
// observation, weather and texts they make.
#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/common/orientation.h"
#include "kestrane/drivers/emscon/esmeasurementmodes.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"

#include <QDateTime>
#include <algorithm>
#include <limits>
#include <numbers>

using namespace EsCodec;
using namespace EsMeasurementModes;

namespace {

constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;

constexpr qint32 kParamOutdoor = 450;
// The probe model whose rotations need no probe turn.
constexpr qint32 kProbeWithModel = 2;
constexpr qint32 kAutoCollimationMirror = 10;

// The AT40x profile of a measuring time: below 2 s FAST, below 5 s
// STANDARD, else PRECISE.
int ProfileOf(double seconds) {
    // The limits belong to the slower profile: 0.5 s gives FAST, exactly 2.0 s STANDARD and
    // exactly 5.0 s PRECISE. The times that GetStationaryMeasMode returns for the three profiles
    // therefore map back to the same profile.
    const double milliseconds = seconds * 1000.0;
    if (milliseconds < 2000.0)
        return kModeFast;
    if (milliseconds < 5000.0)
        return kModeStandard;
    return kModePrecise;
}

const char* ProfileName(int mode) {
    switch (mode) {
    case kModeFast:
        return "FAST";
    case kModeStandard:
        return "STANDARD";
    case kModePrecise:
        return "PRECISE";
    // Any mode outside the three timed profiles gets this name, so callers should pass only these
    // modes or the outdoor one.
    default:
        return "OUTDOOR";
    }
}

// Whole units of a count for the texts; 0 where it does not fit.
int WholeOf(double value) {
    return Milliseconds(value).value_or(0);
}

QString LevelCompText(bool on) {
    return on ? QStringLiteral(" Level Compensation ON")
              : QStringLiteral(" Level Compensation OFF");
}

QString LaserText(bool warmedUp) {
    return warmedUp ? QStringLiteral(" Laser Status: Ready ")
                    : QStringLiteral(" Laser NOT Warmed Up ");
}

// What a text shows for a deviation the codec dropped.
QString NoDeviation() {
    return QStringLiteral("---");
}

int DroppedCount(std::initializer_list<const OptionalDeviation*> deviations) {
    return int(std::count_if(deviations.begin(), deviations.end(),
                             [](const OptionalDeviation* d) { return !d->has_value(); }));
}

QString StdComponentsText(const SingleMeasurement& packet) {
    // Deviations arrive in metres and are divided by the metres in one display unit: with a unit
    // of 0.001 m, 0.00002 m is shown as 0.020000.
    const double perUnit = Units::UnitToMeters[Units::distunit];
    const auto text = [perUnit](const OptionalDeviation& deviation) {
        return deviation ? QString::asprintf("%f", *deviation / perUnit) : NoDeviation();
    };
    return QStringLiteral("std components: 1 = %1, 2 = %2, 3 = %3 %4")
        .arg(text(packet.stdHorizontal), text(packet.stdVertical), text(packet.stdDistance),
             Units::DistUnitNames[Units::distunit]);
}

// The three rotation deviations (radians) as angle texts of six decimals.
QStringList AngularDeviationTexts(const ProbeSingleResult& packet) {
    // A dropped deviation goes through the conversion as zero, and its text is then replaced by
    // dashes in the return statement, so that an unknown value is not shown as a perfect one.
    double x = packet.stdRotationX.value_or(0.0) * kRadiansToDegrees;
    double y = packet.stdRotationY.value_or(0.0) * kRadiansToDegrees;
    double z = packet.stdRotationZ.value_or(0.0) * kRadiansToDegrees;
    QString xText, yText, zText;
    Units::MakeAngleDisplayString(x, y, &xText, &yText, 6);
    // The formatter takes angles in pairs. The third has no partner, so it is passed twice and the
    // second text is left out.
    Units::MakeAngleDisplayString(z, z, &zText, nullptr, 6);
    return {packet.stdRotationX ? xText : NoDeviation(),
            packet.stdRotationY ? yText : NoDeviation(),
            packet.stdRotationZ ? zText : NoDeviation()};
}

} // namespace

// ---- The shared parts of every result -----------------------------------------------

Vector RuvavESBase::ResultObservation(const Reflector& active, double horizontal, double vertical,
                                      double distance, bool alwaysOffset, bool faceStep) {
    // Turns a result in radians into the host's order of distance, horizontal and vertical in
    // degrees. The horizontal angle runs the other way round: 90 degrees from the tracker becomes
    // 270. ConvertXYZToTrackerAngles makes the opposite change of sign for targets.
    double h = 360.0 - horizontal * kRadiansToDegrees;
    double v = vertical * kRadiansToDegrees;
    double d = distance;
    // The reflector's offset is taken off the distance unless the reflector is an MFCR definition
    // and the caller has not asked for it regardless.
    if (alwaysOffset || !active.IsMfcrDef())
        d -= active.distanceOffset;
    // Face 2 angles are folded to their face 1 equivalents: horizontal 270 and vertical 270 become
    // 90 and 90. The horizontal angle is not wrapped afterwards, so 160 becomes -20. The probe
    // handlers pass faceStep as false and keep the angles as they came.
    if (faceStep && !face1) {
        h -= 180.0;
        v = 360.0 - v;
    }
    return Vector(d, h, v);
}

void RuvavESBase::TakeResultWeather(const OptionalWeather& weather, bool stamp,
                                    bool alarmsFromStored) {
    // A result without weather leaves the stored weather and the alarms as they were.
    if (!weather)
        return;
    const auto [temperature, pressure, humidity] = *weather;
    // The old record is invalidated before the new values go in, so values of two different
    // results do not mix.
    internalWeather.InvalidateAll();
    internalWeather.SetTemperature(float(temperature));
    if (stamp)
        internalWeather.SetTimeStamp(QDateTime::currentSecsSinceEpoch());
    internalWeather.SetPressure(float(pressure));
    internalWeather.SetHumidity(float(humidity));
    // The stored values have been cast to float, those of the packet have not, so the two ways can
    // differ in the last digits when a value lies right at an alarm limit.
    if (alarmsFromStored) {
        alarms->CheckAirTemperature(internalWeather.GetTemperature());
        alarms->CheckAirPressure(internalWeather.GetPressure());
        alarms->CheckHumidity(internalWeather.GetHumidity());
        return;
    }
    alarms->CheckAirTemperature(temperature);
    alarms->CheckAirPressure(pressure);
    alarms->CheckHumidity(humidity);
}

bool RuvavESBase::StartMeasuring(int expected, bool waitForAnswer) {
    // Cleared before the start is sent, because the loops in MeasureDiscretePt read it to learn of
    // a refused start; a value left from an earlier try would set off a retry at once.
    startFailed = false;
    if (waitForAnswer) {
        // A waited start marks the measurement as started only after it succeeded. The start
        // without a wait, below, has no outcome yet and sets its mark before sending.
        const bool started = EsStartMeasurement(expected, true);
        if (started && m_profile.waitedStartMarksStarted)
            measurementStarted = true;
        return started;
    }
    if (m_profile.startMarksStarted)
        measurementStarted = true;
    return EsStartMeasurement(expected, false);
}

void RuvavESBase::TakeProbePose(double rotationX, double rotationY, double rotationZ,
                                double distance, double horizontal, double vertical) {
    // The pose is kept as the tracker gave it, changed only from radians to degrees: no reversed
    // horizontal angle, no reflector offset and no face change. The probe handlers need it stored
    // before they work out the rotation for the host.
    lastProbeOrientation.Set(rotationX * kRadiansToDegrees, rotationY * kRadiansToDegrees,
                             rotationZ * kRadiansToDegrees);
    lastRawProbeObservation.Set(distance, horizontal * kRadiansToDegrees,
                                vertical * kRadiansToDegrees);
}

// ---- The discrete point -----------------------------------------------------------------

bool RuvavESBase::MeasureDiscretePt(double sampleRate, int sampleCount, bool stationary) {
    // The measuring time divides by the rate: a rate the host set to zero
    // or below would give no time at all.
    if (!(sampleRate > 0.0)) {
        // The test is written as a negated comparison, so a rate that is not a number ends up here
        // too.
        SetStatusText(Tr("Could not start measurement in ES"));
        return false;
    }
    if (m_profile.onlyControllerMeasurement) {
        // This branch asks for a single averaged result, and the sample count and rate serve only
        // to give the measuring time. The stationary argument has no effect here.
        WaitWhileEsNotReady(3.0);
        if (!*m_ready || abortFlag)
            return false;
        dataReady.Clear();
        // The time is held to at least half a second: 10 samples at 1000 per second would be 0.01
        // s and become 0.5 s, while 3000 samples give 3 s.
        if (!ApplyStationaryTime(std::max(sampleCount / sampleRate, 0.5)))
            return false;
        Reflector active;
        GetActiveReflector(active);
        // The note is appended only after ApplyStationaryTime, which writes this text anew and
        // would wipe it out.
        if (active.reflectorType == kAutoCollimationMirror)
            controllerSamplingInputParams += QStringLiteral(" -Auto-Collimation Mirror Target");
        if (!StartMeasuring(1, false))
            return StartNotAnswered();
        // The start is not waited for, but its answer has to come in time.
        quint32 sentAt = Clock::GetTickCount();
        bool retried = false;
        while (receivedResults < expectedResults) {
            Delay(0.05, 1);
            // OnSingleMeasurementPacket clears this flag just before it counts its result, so a
            // cleared flag is taken as a finished measurement even if the count has not caught up.
            if (!measurementRunning)
                return true;
            if (MeasurementCut())
                return false;
            // A refused start is repeated once, and only for targets that are not 6D. A second
            // refusal ends the measurement.
            if (startFailed && !active.is6D) {
                if (retried)
                    return false;
                retried = true;
                SetStatusText(Tr("Retrying Measurement..."));
                if (!*m_ready && !WaitWhileEsNotReady(1.0))
                    return false;
                if (!StartMeasuring(1, false))
                    return StartNotAnswered();
                // The answer time starts afresh, as the repeated start is a new command with its
                // own answer to wait for.
                sentAt = Clock::GetTickCount();
            } else if (PendingFlag(cmdStartMeasurement) &&
                       Clock::GetTickCount() - sentAt >= quint32(kStartAnswerSeconds * 1000.0)) {
                // Reached when the start command is still marked as pending after the allowed
                // time. The unsigned tick difference also holds across a wrap of the counter.
                return StartNotAnswered();
            }
        }
        return true;
    }

    WaitWhileEsNotReady(5.0);
    // The older path needs a started tracker with a valid distance before anything is set up, and
    // gives up the whole process without them.
    if (!m_status->started || !m_status->validDistance) {
        AbortProcess();
        return false;
    }
    if (abortFlag)
        return false;
    dataReady.Clear();
    Reflector active;
    GetActiveReflector(active);
    const bool sixD = active.is6D;
    // One result is expected from a stationary measurement, since the controller averages. The
    // continuous branch raises this to the sample count, and the loop at the end waits for that
    // many.
    int expected = 1;
    if (stationary) {
        if (!EsSetMeasurementMode(sixD ? kMode6DStationary : kModeStationary)) {
            SetStatusText(Tr("Could not set measurement mode in ES"));
            return false;
        }
        // The 6D rate is capped at 100 per second: 500 samples at 1000 per second take 5 s for a
        // 6D target but 0.5 s for a plain reflector.
        const double seconds = sampleCount / (sixD ? std::min(sampleRate, 100.0) : sampleRate);
        stationaryMeasTime = seconds;
        if (const auto packet = SetStationaryParameters(seconds, useAdmForFrontBack ? 1 : 0))
            SendCommand(*packet);
        // The text gives the number of samples the time amounts to, at 100 per second for 6D and
        // 1000 otherwise, so 0.5 s on a reflector reads as about 500.
        controllerSamplingInputParams =
            QString::asprintf("Controller sample time=%f sec, samples~%d", seconds,
                              WholeOf(seconds * (sixD ? 100.0 : 1000.0)));
        SetBufferText(
            QString::asprintf(qPrintable(Tr(sixD ? "emScon 6Dstationary, meas time = %f sec"
                                                 : "emScon stationary, meas time = %f sec")),
                              seconds));
        if (!sixD)
            Delay(0.5, 0);
    } else {
        if (!EsSetMeasurementMode(sixD ? kMode6DContinuousTime : kModeContinuousTime)) {
            SetStatusText(Tr("Could not set measurement mode in ES"));
            return false;
        }
        if (!EsSetContinuousTimeParameters(sampleRate, 0)) {
            SetStatusText(Tr("Could not set temporal mode parameters in ES"));
            return false;
        }
        expected = sampleCount;
    }
    if (!StartMeasuring(expected, true))
        return StartNotAnswered();
    while (receivedResults < expectedResults) {
        Delay(0.1, 1);
        if (startFailed) {
            // The server refused the start it had taken: start again, for
            // as long as it takes or until the operator stops.
            SetStatusText(Tr("Retrying Measurement..."));
            if (!*m_ready && !WaitWhileEsNotReady(1.0))
                return false;
            if (!StartMeasuring(1, true))
                return StartNotAnswered();
        }
        // The loop also ends when the distance becomes invalid, for instance through a lost beam,
        // since the results still missing could not be expected then.
        if (MeasurementCut() || !m_status->validDistance)
            return false;
    }
    return true;
}

// Always returns false, so that callers can report the failure and leave in one statement.
bool RuvavESBase::StartNotAnswered() {
    SetStatusText(Tr("Could not start measurement in ES"));
    // A start still unanswered may yet run on the server: it is stopped, so
    // that no result of it comes in after the measurement failed.
    if (PendingFlag(cmdStartMeasurement))
        SendCommand(cmdStopMeasurement);
    return false;
}

// Brings the controller to the wanted measuring time and writes the texts that describe it. Older
// firmware takes the time itself; newer firmware takes the profile that ProfileOf picks, so 3 s
// selects STANDARD and the exact number of seconds is not sent.
bool RuvavESBase::ApplyStationaryTime(double seconds) {
    // Commands are sent only when the time differs from the one last used, but the texts further
    // down are written on every successful call.
    if (seconds != stationaryMeasTime) {
        stationaryMeasTime = seconds;
        if (!newerFirmware) {
            if (!EsSetStationaryParameters(seconds)) {
                SetStatusText(Tr("Could not set stationary parameters in ES"));
                return false;
            }
        } else if (EsGetMeasurementMode() != kModeOutdoor) {
            // Not reached in outdoor mode: that mode is chosen separately, and a new measuring
            // time must not replace it.
            const int mode = ProfileOf(seconds);
            const QByteArray failure =
                QByteArray("Could not set ") + ProfileName(mode) + " measurement mode in ES";
            if (!SetAndKeepMeasurementMode(mode, failure.constData()))
                return false;
        }
    }
    if (!newerFirmware) {
        SetBufferText(
            QString::asprintf(qPrintable(Tr("emScon stationary, meas time = %f sec")), seconds));
        // Assigned, not appended, so notes such as the mirror target have to be added after this
        // method returns.
        controllerSamplingInputParams = QString::asprintf(
            "Controller sample time=%f sec, samples~%d", seconds, WholeOf(seconds * 1000.0));
        return true;
    }
    const int shown = measurementMode == kModeOutdoor ? kModeOutdoor : ProfileOf(seconds);
    const QString buffer = Tr((QByteArray("emScon ") + ProfileName(shown) + " Mode").constData());
    const int used = EsGetMeasurementMode() == kModeOutdoor ? kModeOutdoor : ProfileOf(seconds);
    controllerSamplingInputParams =
        QStringLiteral("emScon %1 Measurement Mode Used").arg(QString::fromUtf8(ProfileName(used)));
    SetBufferText(buffer);
    return true;
}

// ---- Go and measure ----------------------------------------------------------------------

bool RuvavESBase::CanDoRuvavGoAndMeasure() {
    return m_profile.goAndMeasure;
}

// Drives to a target given in Cartesian coordinates and measures there with one command. The mode
// and measuring time are set first, because the command itself carries only the position and the
// time limit.
bool RuvavESBase::RuvavGoAndMeasure(const Vector& target, double measuringTime, double timeOut) {
    if (!m_profile.goAndMeasure)
        return TrackerLowLevel::RuvavGoAndMeasure(target, measuringTime, timeOut);
    WaitWhileEsNotReady(2.0);
    if (abortFlag)
        return false;
    dataReady.Clear();
    if (!ApplyStationaryTime(measuringTime))
        return false;
    Vector angles;
    if (!ConvertXYZToTrackerAngles(target, angles))
        return false;
    // The profile decides which of the two server states is waited for, and both waits below go
    // through this one choice.
    const auto waitForServer = [this](double seconds) {
        return m_profile.waitsForStop ? WaitWhileEsServerBusy(seconds)
                                      : WaitWhileEsServerWorking(seconds);
    };
    // ConvertXYZToTrackerAngles puts the distance in x, the horizontal angle in y and the vertical
    // in z, while this command takes the distance after the angles.
    if (EsGoAndMeasure(angles.y, angles.z, angles.x, timeOut)) {
        WaitSecondsUnlessAborted(5.0);
        waitForServer(15.0);
        // The command being accepted is not enough: the call succeeds only if the beam has a valid
        // distance and the server is no longer busy after the waits.
        return m_status->validDistance && !m_status->serverBusy;
    }
    WaitState(cmdReleaseMotors) = 2;
    // The server is given time to settle after a failure too, so that the next command does not
    // meet it in the middle of its work.
    waitForServer(15.0);
    return false;
}

bool RuvavESBase::ConvertXYZToTrackerAngles(const Vector& xyz, Vector& result) {
    const Vector target = xyz;
    // A target at the origin has no direction, so it is refused. Length must compare greater than
    // zero, which turns away coordinates that are not numbers as well, and result is then left
    // unchanged.
    if (!(target.Length() > 0.0))
        return false;
    Vector rtp = target.XYZtoRTP();
    // The tracker counts the horizontal angle the other way, hence the sign: 30 degrees becomes
    // -30 and is then brought to 330. Exactly 360 is left as it is, since the second loop runs
    // only above it.
    double horizontal = -rtp.y;
    while (horizontal < 0.0)
        horizontal += 360.0;
    while (horizontal > 360.0)
        horizontal -= 360.0;
    double vertical = rtp.z;
    while (vertical < 0.0)
        vertical += 360.0;
    while (vertical > 360.0)
        vertical -= 360.0;
    // Distance keeps its unit; the two angles go from degrees to the radians that the command
    // takes.
    result.Set(rtp.x, horizontal * Units::DTR, vertical * Units::DTR);
    return true;
}

// ---- Stationary modes ---------------------------------------------------------------------

bool RuvavESBase::KnowsOutdoorParameter() const {
    // Within major version 3 the limit is 3.6 build 394: 3.6.393 gives false, 3.6.394 gives true,
    // and from 3.7 on the build no longer matters.
    return emsconVersionMajor >= 3 && emsconVersionMinor >= 6 &&
           (emsconVersionMinor >= 7 || emsconVersionBuild >= 394);
}

bool RuvavESBase::SetStationaryMeasMode(const double& seconds, const bool& outdoor) {
    if (!m_profile.setsStationaryModeOnServer)
        return TrackerLowLevel::SetStationaryMeasMode(seconds, outdoor);
    // Newer firmware has outdoor as a measurement mode of its own, so one command settles both
    // arguments and the seconds are ignored when outdoor is set.
    if (newerFirmware)
        return EsSetMeasurementMode(outdoor ? kModeOutdoor : ProfileOf(seconds));
    if (KnowsOutdoorParameter())
        EsSetSystemParameter(kParamOutdoor, outdoor ? 1 : 0);
    // The stationary mode is selected first and its time set afterwards; if the mode is refused,
    // no time is sent.
    if (!EsSetMeasurementMode(kModeStationary))
        return false;
    return EsSetStationaryParameters(seconds);
}

bool RuvavESBase::GetStationaryMeasMode(double& seconds, bool& outdoor) {
    outdoor = false;
    if (!m_profile.setsStationaryModeOnServer) {
        seconds = stationaryMeasTime;
        return true;
    }
    if (newerFirmware) {
        // A mode of -1 stands for one not yet known, so it is asked for once; otherwise the
        // recorded mode is used without a query.
        if (measurementMode == -1)
            EsGetMeasurementMode();
        switch (measurementMode) {
        case kModeOutdoor:
            outdoor = true;
            // Outdoor mode has no measuring time of its own, and callers get -1 for it. They must
            // look at outdoor before using seconds.
            seconds = -1.0;
            break;
        case kModeFast:
            // These are fixed times that stand for the profiles, not the time last asked for: a
            // request for 3 s selects STANDARD and is read back as 2.
            seconds = 0.5;
            break;
        case kModeStandard:
            seconds = 2.0;
            break;
        case kModePrecise:
            seconds = 5.0;
            break;
        // For a mode not listed, seconds keeps the value the caller passed in, although the method
        // still returns true.
        default:
            break;
        }
        return true;
    }
    // Without that parameter the outdoor state cannot be told, so the call fails with outdoor
    // already false and seconds untouched.
    if (!KnowsOutdoorParameter())
        return false;
    if (EsGetPowerLockMode() == 1) {
        outdoor = true;
        seconds = -1.0;
    } else {
        seconds = stationaryMeasTime;
    }
    return true;
}

bool RuvavESBase::HasDiscreteMeasurementOnController() {
    return true;
}

bool RuvavESBase::CanOnlyDoDiscreteMeasurementOnController() {
    return m_profile.onlyControllerMeasurement;
}

bool RuvavESBase::IsOKToSend6DProbeModel() {
    Reflector active;
    GetActiveReflector(active);
    return active.reflectorType == kProbeWithModel;
}

// ---- Single results ------------------------------------------------------------------------

void RuvavESBase::TakeSingleResultValues(const SingleMeasurement& packet, bool alarmsFromStored) {
    // Shared by both single-measurement handlers. It replaces the output text, so they append the
    // level compensation text only after calling it.
    TakeResultWeather(packet.weather, true, alarmsFromStored);
    NoteDroppedValues(!packet.weather, DroppedCount({&packet.stdHorizontal, &packet.stdVertical,
                                                     &packet.stdDistance, &packet.stdTotal}));
    // A total deviation that was dropped is none known: the RMS is unknown.
    ControllerSamplingRMSErr = packet.stdTotal.value_or(std::numeric_limits<double>::quiet_NaN());
    controllerSamplingOutputParams = StdComponentsText(packet);
}

void RuvavESBase::OnSingleMeasurementPacket(const SingleMeasurement& packet) {
    // A result with an error status changes nothing, not even the stop flag, and is not counted,
    // so MeasureDiscretePt goes on waiting.
    if (packet.status != 0)
        return;
    // The first good result after a stop is swallowed and uses up the flag, so the one after it is
    // taken again. OnSingleMeasurement2Packet leaves the flag set instead.
    if (stopFlag) {
        stopFlag = false;
        return;
    }
    Reflector active;
    GetActiveReflector(active);
    const Vector observation =
        ResultObservation(active, packet.horizontal, packet.vertical, packet.distance,
                          m_profile.alwaysSubtractsAdmOffset, true);
    TakeSingleResultValues(packet, m_profile.alarmsFromStoredWeather);
    lastGoodPosition = observation;
    if (!m_profile.singleResultEndsGoAndMeasure) {
        // In this branch the result is counted before the point is handed on; further down, the
        // count comes last, after the flags of the finished measurement are cleared.
        ++receivedResults;
        // With pollOnly set, the position, weather and texts are refreshed but no point is
        // delivered. The flag is reset afterwards and so holds for one result.
        if (!pollOnly) {
            dataReady.AddPt(observation, 0.0);
            OnDataReady();
        }
        pollOnly = false;
        return;
    }
    controllerSamplingOutputParams += LevelCompText(LevelCompFlagIsOn());
    // Appended to the text that ApplyStationaryTime wrote before the start, so the description of
    // the mode or sample time stays in front.
    controllerSamplingInputParams += LaserText(m_status->laserWarmedUp);
    if (!pollOnly) {
        dataReady.AddPt(observation, 0.0);
        OnDataReady();
    }
    pollOnly = false;
    measurementRunning = false;
    // This result is also the answer to a go-and-measure command, so the command must not stay
    // marked as pending once it is here.
    PendingFlag(cmdGoAndMeasure) = false;
    ++receivedResults;
    BeepUser(64);
}

void RuvavESBase::OnSingleMeasurement2Packet(const SingleMeasurement& packet) {
    if (!m_profile.hasSecondSingleMeasurement)
        return;
    // A stopped measurement's results stay dropped until the flag is reset.
    if (packet.status != 0 || stopFlag)
        return;
    // From here on it works like the first handler, except that MFCR definitions keep their
    // distance without the offset, and the alarms are checked on the stored weather whatever the
    // profile says.
    Reflector active;
    GetActiveReflector(active);
    const Vector observation =
        ResultObservation(active, packet.horizontal, packet.vertical, packet.distance, false, true);
    TakeSingleResultValues(packet, true);
    if (m_profile.resultTextsShowLevelComp)
        controllerSamplingOutputParams += LevelCompText(LevelCompFlagIsOn());
    lastGoodPosition = observation;
    ++receivedResults;
    if (!pollOnly) {
        dataReady.AddPt(observation, 0.0);
        OnDataReady();
    }
    pollOnly = false;
    // Only profiles that show the level compensation end the measurement here; for the others the
    // flag stays as it is and the result count decides.
    if (m_profile.resultTextsShowLevelComp)
        measurementRunning = false;
}

void RuvavESBase::OnProbeSingleResultPacket(const ProbeSingleResult& packet) {
    const bool beepsOnDrop = m_profile.beepsOnDroppedProbeResult;
    // A dropped probe result still sends the notification to the remote. With a beeping profile, a
    // good result that arrives after a stop also uses up the stop flag; otherwise the flag stays
    // set.
    if (packet.status != 0 || stopFlag) {
        if (beepsOnDrop) {
            if (packet.status == 0)
                stopFlag = false;
            BeepUser(16);
        }
        SendUnsolicitedMeasurementNotificationToVXIRC(false);
        return;
    }
    // Has to come before the rotation is worked out, which reads the orientation stored by this
    // call.
    TakeProbePose(packet.rotationX, packet.rotationY, packet.rotationZ, packet.distance,
                  packet.horizontal, packet.vertical);
    Reflector active;
    GetActiveReflector(active);
    const Vector observation =
        ResultObservation(active, packet.horizontal, packet.vertical, packet.distance,
                          m_profile.alwaysSubtractsAdmOffset, false);
    lastGoodPosition = observation;
    Vector rotation;
    // Both conversions start from the same stored angles in degrees; the target code picks one,
    // and only on profiles that allow the plain form.
    if (m_profile.plainOrientationInHostFrame && active.targetCode == kPlainOrientationModel)
        OrientationToHostFrame(rotation, lastProbeOrientation.x, lastProbeOrientation.y,
                               lastProbeOrientation.z);
    else
        ProbeOrientationToHostFrame(rotation, lastProbeOrientation.x, lastProbeOrientation.y,
                                    lastProbeOrientation.z);
    if (m_profile.probeResultsCarryWeather)
        TakeResultWeather(packet.weather, true, m_profile.alarmsFromStoredWeather);
    // Missing weather counts as a dropped value only where the profile says that probe results
    // carry it; elsewhere its absence is normal.
    NoteDroppedValues(m_profile.probeResultsCarryWeather && !packet.weather,
                      DroppedCount({&packet.stdTotal, &packet.stdRotationX, &packet.stdRotationY,
                                    &packet.stdRotationZ}));
    const QStringList deviations = AngularDeviationTexts(packet);
    const QString& angleUnit = Units::AngUnitNames[Units::angunit];
    // A total deviation that was dropped is none known: the RMS is unknown.
    ControllerSamplingRMSErr = packet.stdTotal.value_or(std::numeric_limits<double>::quiet_NaN());
    if (m_profile.probeTextsShowFace) {
        controllerSamplingOutputParams =
            QString::asprintf("Face %d. Angular std dev: X=%s, Y=%s, Z=%s %s", int(packet.face),
                              qPrintable(deviations[0]), qPrintable(deviations[1]),
                              qPrintable(deviations[2]), qPrintable(angleUnit));
    } else {
        // The total deviation is not part of this text, as it goes into the RMS value. The text is
        // assigned, so nothing of an earlier result remains in it.
        controllerSamplingOutputParams =
            QString::asprintf("angular std dev: X=%s, Y=%s, Z=%s %s", qPrintable(deviations[0]),
                              qPrintable(deviations[1]), qPrintable(deviations[2]),
                              qPrintable(angleUnit)) +
            LevelCompText(LevelCompFlagIsOn());
        if (m_profile.probeTextsNameBProbe)
            controllerSamplingInputParams =
                QStringLiteral("B-Probe Measurement") + LaserText(m_status->laserWarmedUp);
    }
    ++receivedResults;
    if (!pollOnly) {
        // Where the profile asks for it, the buffer then holds just this one point, and a reader
        // in OnDataReady does not meet points of earlier results.
        if (m_profile.probeResultReplacesBuffer)
            dataReady.Clear();
        dataReady.AddPt(observation, rotation.x, rotation.y, rotation.z, 0.0);
        OnDataReady();
    }
    pollOnly = false;
    // Cleared after the point was delivered. The waiting loop for controller-only measurement
    // takes a cleared measurementRunning as its end.
    if (m_profile.probeResultEndsMeasurement) {
        measurementRunning = false;
        measurementStarted = false;
    }
    SendUnsolicitedMeasurementNotificationToVXIRC(false);
}

void RuvavESBase::On6DMeasurementPacket(const SixDResult& packet) {
    // These results serve the live display between measurements: without the host setting, or with
    // an error status, they are dropped and change no stored position.
    if (!m_profile.sixDResultsUpdateHost || !settings.updateHostWhenNotMeasuring ||
        packet.status != 0)
        return;
    TakeProbePose(packet.rotationX, packet.rotationY, packet.rotationZ, packet.distance,
                  packet.horizontal, packet.vertical);
    Reflector active;
    GetActiveReflector(active);
    // Neither the forced offset nor the face change applies, so an MFCR definition keeps its raw
    // distance and face 2 angles are passed on as they are.
    const Vector observation = ResultObservation(active, packet.horizontal, packet.vertical,
                                                 packet.distance, false, false);
    lastGoodPosition = observation;
    Vector rotation;
    if (active.targetCode == kPlainOrientationModel)
        OrientationToHostFrame(rotation, lastProbeOrientation.x, lastProbeOrientation.y,
                               lastProbeOrientation.z);
    else
        ProbeOrientationToHostFrame(rotation, lastProbeOrientation.x, lastProbeOrientation.y,
                                    lastProbeOrientation.z);
    // The pose goes out as a position update only. It is not added to dataReady and
    // receivedResults is not raised, so it cannot complete a running measurement.
    SendPosUpdate(OrientedRecord(observation, rotation), true, false);
}
