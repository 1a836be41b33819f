/*
 * Selects one of the tracker's measurement profiles, sets it up and starts measuring. The trigger
 * and scan modes share one path: BeginLmfMode selects the profile by name, ActiveProfile takes the
 * selected one as its kind, settings are checked against the tracker's limits and written, and
 * StartLmfMeasurement clears the point count before starting. The order matters, since
 * ActiveProfile looks at whatever is selected. The discrete point instead waits for its point
 * while messages are processed, LmfGoAndMeasure gets its result straight from the call, and
 * MeasureLmfAllYouCanSee goes through the directions the tracker reports, putting prompt and
 * reflector back afterwards.
 */
#include "kestrane/drivers/lmfcommon/lmfmeasurementmodes.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace lmf;

namespace {

constexpr double kMissingProfilePause = 3.5;
constexpr double kNoStationaryProfilePause = 2.0;
constexpr double kSleepSeconds = 0.1;
constexpr double kMinimalMeasureSeconds = 0.5;
// Distance (metres) of the point each target direction is driven to.
constexpr double kProbeDistance = 3.0;
constexpr const char* kMeasurementError = "Measurement Error";
constexpr const char* kRangeError = "Range Error";
constexpr const char* kTemporalRange = "Temporal Period Min,Max = ";
constexpr const char* kInternalClockRange = "Internal Clock Temporal Period Min,Max = ";

// The active profile as the mode's kind; null, after the mode's message, when
// it is of another kind.
template <class Kind>
LmfPtr<Kind> ActiveProfile(const LmfModeDriver& mode, const char* missingText) {
    // Takes whatever is selected at this moment, so BeginLmfMode must have run before. A profile
    // found by name but of another kind is caught here, not in the search.
    const LmfPtr<Kind> profile =
        mode.tracker->Measurement()->Profiles()->Selected().template Query<Kind>();
    if (!profile)
        ShowLmfModeMessage(mode.driver, kMeasurementError, Tr(missingText));
    return profile;
}

// Whether the value lies within the setting's limits (both ends allowed);
// outside, the range error with the limits in `format`.
bool WithinMs(const LmfModeDriver& mode, const LmfPtr<LmfRangedDouble>& setting, double value,
              const char* prefix) {
    const double min = setting->MinValue();
    const double max = setting->MaxValue();
    // NaN fails both comparisons and so ends in the range error as well.
    if (value >= min && value <= max)
        return true;
    ShowLmfModeMessage(mode.driver, kRangeError,
                       Tr(prefix) + QString::asprintf("%f,%f ms", min, max));
    return false;
}

// The period (ms) of a frequency written into a temporal-period setting;
// false after the range error for a frequency of 0 or less or a period
// outside the limits.
bool WritePeriod(const LmfModeDriver& mode, const LmfPtr<LmfRangedDouble>& period, double hz,
                 const char* prefix) {
    // Tested before the division: 0 Hz has no finite period, and a negative frequency would reach
    // the limits as a negative time.
    if (hz <= 0.0) {
        const double min = period->MinValue();
        const double max = period->MaxValue();
        ShowLmfModeMessage(mode.driver, kRangeError,
                           Tr(prefix) + QString::asprintf("%f,%f ms", min, max));
        return false;
    }
    // 50 Hz becomes 20 ms. Period and frequency run opposite ways, so the setting's lowest period
    // is the highest frequency allowed.
    const double ms = 1000.0 / hz;
    if (!WithinMs(mode, period, ms, prefix))
        return false;
    period->SetValue(ms);
    return true;
}

qint32 OneOrZero(int choice) {
    return choice != 0 ? 1 : 0;
}

// The last profile named "Continuous Time" as its kind; null when that one
// is of another kind or there is none. Nothing is selected.
LmfPtr<LmfContinuousTimeProfile> InternalClockProfile(const LmfModeDriver& mode) {
    const LmfPtr<LmfMeasurementProfiles> profiles = mode.tracker->Measurement()->Profiles();
    LmfPtr<LmfContinuousTimeProfile> found;
    for (qint32 i = 0; i < profiles->Count(); ++i) {
        const LmfPtr<LmfMeasurementProfile> profile = profiles->Item(i);
        if (StringHelper::NameCompare(profile->Name(), LmfProfileName::kContinuousTime))
            found = profile.Query<LmfContinuousTimeProfile>();
    }
    return found;
}

// The reflector a run gives way to the substitute, or null: an active one of
// a type other than 1 to 5 when a substitute is named.
std::optional<QString> ReflectorToSwitch(TrackerLowLevel& driver, const QString& substitute) {
    if (substitute.isNull() || !driver.GetCurrentReflectors())
        return std::nullopt;
    Reflector active;
    driver.GetActiveReflector(active);
    // Types 1 to 5 stay active for the run. For another type the name is returned rather than a
    // flag, because the caller needs it to put the reflector back.
    if (active.reflectorType >= 1 && active.reflectorType <= 5)
        return std::nullopt;
    return driver.GetCurrentReflectors()->GetActiveReflectorName();
}

// The discrete point's start: the tracker's refusal (no target, not ready)
// is reported with its lines too, so the host that asked for the point
// learns why it failed.
LmfGuard DiscretePointStartGuard() {
    return LmfReportingGuard(LmfGuard::OnException::Full,
                             {"Exception when trying to measure", "Measurement Failed"});
}

} // namespace

bool FindLmfMeasurementProfile(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                               const QString& name, bool foundWithoutHardware,
                               bool otherFailuresSilent) {
    // Comes before the tracker is tested, so a run without hardware can get its true even with a
    // null tracker.
    if (foundWithoutHardware && driver.IsRunWithoutHardwareSet())
        return true;
    // A null tracker throws here instead of answering false, and no guard is around it, so the
    // exception goes to the caller. BeginLmfMode rules the case out beforehand.
    if (!tracker)
        throw LmfComError(E_POINTER, QStringLiteral("LmfTracker"));
    const LmfPtr<LmfMeasurementProfiles> profiles = tracker->Measurement()->Profiles();
    LmfGuard guard = LmfReportingGuard(LmfGuard::OnException::Full,
                                       {"Exception when trying to select a measurement profile",
                                        "Measurement Profile Selection Failed"});
    // A Select that throws an exception without an object ends in GoOn: the search continues with
    // later profiles of the same name, and answers false when none of them can be selected.
    guard.nullExceptionGoesOn = true;
    if (otherFailuresSilent)
        guard.other = LmfGuard::OnOther::Silent;
    for (qint32 i = 0; i < profiles->Count(); ++i) {
        const LmfPtr<LmfMeasurementProfile> profile = profiles->Item(i);
        if (!StringHelper::NameCompare(profile->Name(), name))
            continue;
        switch (RunGuarded(driver, tracker, guard, [&] { profile->Select(); })) {
        case LmfGuardOutcome::Done:
            return true;
        case LmfGuardOutcome::Failed:
            return false;
        case LmfGuardOutcome::GoOn:
            continue;
        }
    }
    return false;
}

QString LmfProfileForAcquisitionMode(int mode) {
    switch (mode) {
    case 0:
    case 1:
    case 7:
    case 11:
        return LmfProfileName::kStationary;
    case 2:
    case 4:
    case 5:
    case 6:
    case 8:
    case 9:
    case 10:
        return LmfProfileName::kContinuousDistance;
    case 3:
        return LmfProfileName::kContinuousTime;
    case 12:
        return LmfProfileName::kCustomTrigger;
    case 13:
        return LmfProfileName::kTouchTrigger;
    default:
        // An unlisted mode yields a null string, not a default profile, so a caller can tell it
        // apart.
        return {};
    }
}

// The number falls as the time grows: 500 ms gives 2, 2000 gives 1 and 5000 gives 0, each bound
// belonging to the longer side. NaN would fail both tests and come out as 0;
// SetLmfStationaryAccuracy stops it first.
qint32 LmfStationaryAccuracy(double milliseconds) {
    if (milliseconds < 2000.0)
        return 2;
    if (milliseconds < 5000.0)
        return 1;
    return 0;
}

void ShowLmfModeMessage(TrackerLowLevel& driver, const char* caption, const QString& text) {
    ShowLmfModeMessage(driver, Tr(caption), text);
}

void ShowLmfModeMessage(TrackerLowLevel& driver, const QString& caption, const QString& text) {
    // In tool bar mode the message goes to the status line and the pause holds the caller for a
    // while, in place of a message box.
    if (Units::toolBarModeOn) {
        driver.UpdateVXIRCStatusErrorMsg(text, true);
        Delay(3.5, 1);
        return;
    }
    MessageBox(text, caption, MB_ICONERROR | MB_TOPMOST | MB_SETFOREGROUND);
}

bool BeginLmfMode(const LmfModeDriver& mode, const QString& profile) {
    if (!mode.tracker)
        return false;
    // Open conditions are only reported, not treated as a failure: the profile is still selected
    // and the later start decides.
    if (mode.tracker->Measurement()->Status()->Conditions()->Count() > 0)
        mode.reportPreconditions();
    if (!FindLmfMeasurementProfile(mode.driver, mode.tracker, profile,
                                   mode.profileFoundWithoutHardware,
                                   mode.profileOtherFailuresSilent)) {
        Delay(kMissingProfilePause, 1);
        return false;
    }
    return true;
}

LmfGuard LmfStartGuard() {
    return LmfReportingGuard(LmfGuard::OnException::Short,
                             {"Exception when trying to measure", "Measurement Failed"});
}

bool StartLmfMeasurement(const LmfModeDriver& mode, int pointLimit, const LmfGuard& guard) {
    // The limit, the count and dataReady are reset before the start, because a point arriving
    // right after it could otherwise be wiped out. Although mode is const, its counters are
    // written here.
    mode.pointLimit = pointLimit;
    mode.pointCount = 0;
    mode.driver.dataReady.Clear();
    return RunLmfMeasurementStart(mode.driver, mode.tracker, guard);
}

// Starts without resetting the counters or dataReady, so a caller coming here directly does that
// itself, as MeasureLmfDiscretePoint does.
bool RunLmfMeasurementStart(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                            const LmfGuard& guard) {
    return RunGuarded(driver, tracker, guard,
                      [&] { tracker->Measurement()->StartMeasurement(); }) == LmfGuardOutcome::Done;
}

bool MeasureLmfCustomTrigger(const LmfModeDriver& mode, const LmfCustomTriggerSettings& settings,
                             bool& noBuffering) {
    if (!BeginLmfMode(mode, LmfProfileName::kCustomTrigger))
        return false;
    const auto profile = ActiveProfile<LmfCustomTriggerProfile>(
        mode, "Could not locate a Custom Trigger mode on the controller.");
    if (!profile)
        return false;
    const LmfPtr<LmfRangedDouble> delay = profile->MinimalTimeDelay();
    // Delay and packet rate are both checked before the first write, so a value outside its limits
    // leaves the profile's settings as they were.
    if (!WithinMs(mode, delay, settings.minimalTimeDelay, "Minimal Time Delay Min,Max = "))
        return false;
    const LmfPtr<LmfRangedInt> rate = profile->PacketRate();
    const qint32 minRate = rate->MinValue();
    const qint32 maxRate = rate->MaxValue();
    if (settings.packetRate < minRate || settings.packetRate > maxRate) {
        ShowLmfModeMessage(mode.driver, kRangeError,
                           Tr("Packet Rate Min,Max = ") +
                               QString::asprintf("%d,%d per sec", int(minRate), int(maxRate)));
        return false;
    }
    delay->SetValue(settings.minimalTimeDelay);
    profile->ClockSource()->SetValue(OneOrZero(settings.clockSource));
    profile->StartStopActiveLevel()->SetValue(OneOrZero(settings.startStopActiveLevel));
    profile->StartStopSource()->SetValue(OneOrZero(settings.startStopSource));
    profile->ClockTransmission()->SetValue(OneOrZero(settings.clockTransmission));
    rate->SetValue(settings.packetRate);
    noBuffering = settings.noBuffering;
    // Clock source 0 is the internal clock, whose period sits in the Continuous Time profile. An
    // internalFrequency of 100 writes 10 ms there, if the limits allow it. That profile is looked
    // up without being selected, because the start below must find Custom Trigger still active.
    if (settings.clockSource == 0) {
        const LmfPtr<LmfContinuousTimeProfile> clock = InternalClockProfile(mode);
        if (!clock) {
            ShowLmfModeMessage(mode.driver, kMeasurementError,
                               Tr("Could not locate a Continuous Time mode on the controller, "
                                  "needed for Custom Trigger's internal clock."));
            return false;
        }
        if (!WritePeriod(mode, clock->TemporalPeriod(), settings.internalFrequency,
                         kInternalClockRange))
            return false;
    }
    return StartLmfMeasurement(mode, 0);
}

bool MeasureLmfTemporalScan(const LmfModeDriver& mode, double sampleRateHz, int pointLimit) {
    if (!BeginLmfMode(mode, LmfProfileName::kContinuousTime))
        return false;
    const auto profile = ActiveProfile<LmfContinuousTimeProfile>(
        mode, "Could not locate a Continuous Time mode on the controller.");
    if (!profile)
        return false;
    if (!WritePeriod(mode, profile->TemporalPeriod(), sampleRateHz, kTemporalRange))
        return false;
    return StartLmfMeasurement(mode, pointLimit, mode.temporalStartGuard);
}

bool MeasureLmfSpatialScan(const LmfModeDriver& mode, double incrementMetres, int pointLimit) {
    if (!BeginLmfMode(mode, LmfProfileName::kContinuousDistance))
        return false;
    const auto profile = ActiveProfile<LmfContinuousDistanceProfile>(
        mode, "Could not locate a Continuous Distance mode on the controller.");
    if (!profile)
        return false;
    const LmfPtr<LmfRangedDouble> increment = profile->SpatialIncrement();
    const double min = increment->MinValue();
    const double max = increment->MaxValue();
    if (incrementMetres < min || incrementMetres > max) {
        // The check is done in metres; only the message is converted. With a unit of 0.001 metres,
        // a limit of 0.005 is shown as 5.
        const double toMetres = Units::UnitToMeters[Units::distunit];
        ShowLmfModeMessage(
            mode.driver, kRangeError,
            Tr("Spatial Increment Min,Max = ") +
                QString::asprintf("%f,%f %s", min / toMetres, max / toMetres,
                                  qUtf8Printable(Units::DistUnitNames[Units::distunit])));
        return false;
    }
    increment->SetValue(incrementMetres);
    return StartLmfMeasurement(mode, pointLimit);
}

bool MeasureLmfTouchTrigger(const LmfModeDriver& mode, int pointLimit) {
    if (!BeginLmfMode(mode, LmfProfileName::kTouchTrigger))
        return false;
    if (!ActiveProfile<LmfTouchTriggerProfile>(
            mode, "Could not locate a Touch Trigger mode on the controller."))
        return false;
    return StartLmfMeasurement(mode, pointLimit);
}

bool SetLmfExternalTriggerForTouchProbe(TrackerLowLevel& driver) {
    return driver.MeasureTouchTrigger(0);
}

void SetLmfStationaryAccuracy(const LmfPtr<LmfTracker>& tracker, double milliseconds) {
    // NaN leaves the accuracy as the tracker has it.
    if (std::isnan(milliseconds))
        return;
    // The Stationary profile must already be selected. LmfGoAndMeasure sees to that through
    // findProfile; MeasureLmfDiscretePoint selects nothing itself and relies on its caller.
    const LmfPtr<LmfStationaryProfile> profile =
        tracker->Measurement()->Profiles()->Selected().Query<LmfStationaryProfile>();
    profile->Accuracy()->SetValue(LmfStationaryAccuracy(milliseconds));
}

// The flags come in as references because they can change while the loop below processes messages.
// Even the const validDistance has to stay one: a copy would keep its first value, and losing the
// distance could no longer end the wait.
bool MeasureLmfDiscretePoint(const LmfModeDriver& mode, double rateHz, int samples, bool& measuring,
                             bool& failed, const bool& validDistance) {
    TrackerLowLevel& driver = mode.driver;
    // The division is in floating point: 100 samples at 1000 Hz are 0.1 s, raised to 0.5 and so
    // accuracy 2, while 3000 samples are 3 s and accuracy 1.
    const double seconds = std::max(kMinimalMeasureSeconds, samples / rateHz);
    SetLmfStationaryAccuracy(mode.tracker, seconds * 1000.0);
    if (!driver.promptText.isEmpty())
        driver.SetPromptText(driver.promptText);
    mode.pointLimit = 1;
    mode.pointCount = 0;
    driver.dataReady.Clear();
    Delay(kSleepSeconds, 0);
    failed = false;
    if (!RunLmfMeasurementStart(driver, mode.tracker, DiscretePointStartGuard()))
        return false;
    measuring = true;
    // The stop flag ends the wait too: a Stop before the measurement's first
    // status leaves `measuring` set. So does a failed measurement, which
    // never brings its point, and the end of the loop by its process.
    while (mode.pointCount < mode.pointLimit && measuring && !driver.stopFlag && !failed) {
        Delay(kSleepSeconds, 0);
        ProcessWaitingMessages();
        // Checked on each turn after the messages, so a lost distance or an ended measuring loop
        // gives up soon instead of waiting for a point.
        if (!validDistance || !driver.measuringLoops.GoesOn())
            return false;
    }
    return !driver.stopFlag && !failed && driver.measuringLoops.GoesOn();
}

bool LmfGoAndMeasure(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                     const LmfPtr<LmfTarget>& target, const Vector& xyz, double seconds,
                     const std::function<bool(const QString&)>& findProfile,
                     const std::function<void(const LmfPtr<LmfMeasurementResult>&)>& onResult) {
    // findProfile has to select the profile as well as find it, because the accuracy is written to
    // the selected one next.
    if (!findProfile(LmfProfileName::kStationary)) {
        Delay(kNoStationaryProfilePause, 1);
        return false;
    }
    SetLmfStationaryAccuracy(tracker, seconds * 1000.0);
    Vector rtp;
    if (!ConvertXYZToTrackerAngles(xyz, rtp))
        return false;
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::Silent;
    // A Done outcome is not enough, since the lambda also returns normally after the tracker's
    // refusal or a null result; this flag separates those from a real measurement.
    bool measured = false;
    const LmfGuardOutcome outcome = RunGuarded(driver, tracker, guard, [&] {
        LmfPtr<LmfMeasurementResult> result;
        try {
            // rtp holds the distance in x and the two angles in y and z, while the call takes the
            // angles first, hence the order y, z, x.
            result = tracker->Measurement()->GoAndMeasureStationary(rtp.y, rtp.z, rtp.x, target);
        } catch (const LmfPtr<ILmfExceptionCOM>&) {
            // The tracker's own refusal goes unreported, as any failure but
            // a COM error does here.
            return;
        }
        if (!result)
            return;
        // onResult runs inside the guard, and measured is set only after it, so a callback that
        // throws makes the whole call answer false.
        onResult(result);
        measured = true;
    });
    return outcome == LmfGuardOutcome::Done && measured;
}

bool MeasureLmfAllYouCanSee(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                            bool reportProgress, const QString& substituteReflector) {
    Vector current;
    // Polled once, before any move: the directions are added to where the tracker pointed at the
    // start, so polling inside the loop would shift later targets.
    driver.PollPosition(current, true);
    const double horizontal = 360.0 - current.y;
    const double vertical = current.z;
    const std::optional<QString> kept = ReflectorToSwitch(driver, substituteReflector);
    if (kept)
        driver.GetCurrentReflectors()->SetActiveReflectorByName(substituteReflector);
    const QString keptPrompt = driver.promptText;
    // A failure anywhere in the run leaves the prompt and the reflector as
    // they were, so later points carry the right reflector's offsets.
    const auto restore = [&] {
        driver.promptText = keptPrompt;
        if (kept && driver.GetCurrentReflectors())
            driver.GetCurrentReflectors()->SetActiveReflectorByName(*kept);
    };
    bool result = false;
    try {
        const LmfPtr<LmfDirections> directions = tracker->PowerLock()->GetTargetDirections();
        if (reportProgress)
            driver.OnReportDataAvailable(QStringList{QString::asprintf(
                "MeasureAllYouCanSee - Ruvav GetTargetDirections returned %d directions",
                int(directions->Count()))});
        for (qint32 i = 0; i < directions->Count(); ++i) {
            const LmfPtr<LmfTargetDirection> direction = directions->Item(i);
            const double dh = direction->HorizontalAngle()->Value();
            const double dv = direction->VerticalAngle()->Value();
            // Since horizontal is 360 - y, the negated sum is y - dh less a full turn. With y 30
            // and dh 5 it is -(5 + 330) = -335, the same direction as 25; z 90 and dv 2 give 92.
            const Vector probe =
                Vector(kProbeDistance, -(dh + horizontal), dv + vertical).RTPtoXYZ();
            if (reportProgress)
                driver.promptText = QString::asprintf("All-You-Can-See Pt %d of %d", int(i + 1),
                                                      int(directions->Count()));
            // A direction without a lock is skipped and leaves result alone, so the answer is that
            // of the last direction locked on, and false when there was none.
            if (driver.ADMGoToSearchLock(probe, driver.settings.admSearchRadius,
                                         driver.settings.admSearchTimeOut, false))
                result = driver.GetPtUsingVXIPParamsAndSendToVX();
            driver.promptText = keptPrompt;
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}
