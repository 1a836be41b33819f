/*
 * Works a tracker's inclination sensor: it requests and reads the inclination to gravity, switches
 * level compensation, sets up and resets the level monitor and polls the current inclination. Most
 * sensor access runs inside RunGuarded, where an LmfGuard picks how a failure is reported; a few
 * functions catch for themselves. Switching compensation on needs a level already measured, and
 * its answer comes from reading the switch back, not from the write having gone through. The level
 * frame and the polled inclination both take signs and order from LevelValues.
 */
#include "kestrane/drivers/lmfcommon/lmflevel.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/trackerdialogs/dlevelhdwmeasparams.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <exception>
#include <stdexcept>
#include <tuple>
#include <utility>

using namespace lmf;

namespace {

constexpr UINT kStopBox = MB_ICONHAND | MB_SETFOREGROUND | MB_TOPMOST;
constexpr double kOtgSettlePause = 0.75;
constexpr double kNotMeasuredPause = 2.0;
constexpr double kMeasureExceptionPause = 3.5;
constexpr int kLevelMonitorAxes = 2;

// The level monitor's handlers: a beep, then the LMF exception, the COM error
// or the operation's texts.
LmfGuard LevelMonitorGuard(const char* detail, const char* title) {
    LmfGuard guard;
    guard.levelMonitor = true;
    guard.exception = LmfGuard::OnException::Full;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {detail, title};
    return guard;
}

LmfGuard ToggleMonitorGuard() {
    return LevelMonitorGuard(
        "Exception when trying to toggle level monitor. Have you measured level once?",
        "Toggle Level Monitor Failed");
}

// A level counts as measured once the result and both its angle objects exist; the values are not
// looked at, so an angle of exactly 0 is still a measured level.
bool LevelMeasured(const LmfPtr<LmfInclinationSensor>& sensor) {
    const LmfPtr<LmfGravityResult> result = sensor->InclinationToGravityResult();
    return result && result->FirstAngle() && result->SecondAngle();
}

// The two level values of the angles in the family's axes.
std::pair<double, double> LevelValues(LmfLevelAxes axes, double first, double second) {
    // For first 2 and second 5, FirstSecond gives (2, 5), MinusFirstSecond (-2, 5) and
    // MinusSecondFirst (-5, 2).
    switch (axes) {
    case LmfLevelAxes::FirstSecond:
        return {first, second};
    case LmfLevelAxes::MinusFirstSecond:
        return {-first, second};
    case LmfLevelAxes::MinusSecondFirst:
        break;
    }
    return {-second, first};
}

// Interaction mode 2 suppresses the box only. The callers send their report lines separately, so
// an unattended host still learns the reason.
void ShowUnlessUnattended(TrackerLowLevel& driver, const QString& text, const QString& caption) {
    if (driver.GetUserInteractionMode() != 2)
        MessageBox(text, caption, kStopBox);
}

} // namespace

std::optional<bool> ReadLmfOtgState(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                                    bool anyNonZeroIsOn) {
    if (!tracker)
        return false;
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Short;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to measure gravity", "Gravity Measurement Failed"};
    // Stays false when the lambda leaves early, so a missing sensor or switch reads as off, while
    // a failed read ends in an empty result instead.
    bool on = false;
    const LmfGuardOutcome outcome = RunGuarded(driver, tracker, guard, [&] {
        const LmfPtr<LmfInclinationSensor> sensor = tracker->InclinationSensor();
        if (!sensor)
            return;
        const LmfPtr<LmfBoolSetting> inclined = sensor->InclinedToGravity();
        // A VARIANT_BOOL is 0 for false and -1 for true; a value of 1 therefore counts as on with
        // anyNonZeroIsOn but not under the stricter test.
        if (inclined)
            on = anyNonZeroIsOn ? inclined->Value() != VARIANT_FALSE
                                : IsVariantTrue(inclined->Value());
    });
    // Empty rather than false: a caller comparing the state with a requested off would otherwise
    // take an unread switch for a success.
    if (outcome != LmfGuardOutcome::Done)
        return std::nullopt;
    return on;
}

// True means that the request returned without an exception; no angle is looked at here.
// ReadLmfLevelFrame fetches the angles from the sensor's result.
bool RequestLmfGravityMeasurement(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker) {
    using namespace LmfFailure;
    const auto general = [&](const char* detail, const char* title) {
        ReportGeneralFailure(driver, {detail, title});
    };
    try {
        tracker->InclinationSensor()->GetInclinationToGravity();
        return true;
    } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
        ReportException(driver, exception, ExceptionForm::Full, kMeasureExceptionPause);
    } catch (const LmfComError& error) {
        ReportComError(driver, tracker, error, true);
    } catch (const std::exception&) {
        general("Exception when calling GetInclinationToGravity", "GetInclinationToGravity Failed");
    } catch (...) {
        general("Exception when trying to measure gravity", "Gravity Measurement Failed");
    }
    return false;
}

bool ReadLmfLevelFrame(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, Transform& frame,
                       LmfLevelAxes axes) {
    double first = 0.0;
    double second = 0.0;
    try {
        const LmfPtr<LmfGravityResult> result =
            tracker->InclinationSensor()->InclinationToGravityResult();
        // Both angles are read before frame is touched, so a false answer leaves the caller's
        // rotation as it was.
        second = result->SecondAngle()->Value();
        first = result->FirstAngle()->Value();
    } catch (const LmfComError&) {
        return false;
    } catch (...) {
        LmfFailure::ReportGeneralFailure(
            driver,
            {"Exception when trying to get gravity measurement results", "Gravity Results Failed"});
        return false;
    }
    const auto [x, y] = LevelValues(axes, first, second);
    // The angles go in unscaled, unlike those of ReadLmfNivel, and the third component is 0
    // because an inclination to gravity says nothing about turning around the vertical. First 0.01
    // and second 0.02 give (-0.02, 0.01, 0) with the default axes.
    frame.SetRotation(Vector(x, y, 0.0));
    return true;
}

bool SetLmfLevelCompOn(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, bool on,
                       const std::function<std::optional<bool>()>& readBack,
                       const LmfOtgSwitchStyle& style) {
    if (!tracker)
        return false;
    const LmfPtr<LmfInclinationSensor> sensor = tracker->InclinationSensor();
    if (!sensor) {
        driver.OnReportDataAvailable({Tr("Cannot Set OTG"), Tr("No Inclination Sensor found.")});
        ShowUnlessUnattended(driver, Tr("No Inclination Sensor found."), Tr("Cannot Set OTG On"));
        return false;
    }
    if (!LevelMeasured(sensor)) {
        // Off is granted without a measured level and without touching the switch; switching on is
        // what depends on the measurement.
        if (!on)
            return true;
        driver.SetStatusText(Tr("Must Measure Level First"));
        driver.UpdateVXIRCStatusErrorMsg(Tr("Must Measure Level First"), true);
        Delay(kNotMeasuredPause, 1);
        driver.OnReportDataAvailable({Tr("Cannot Set OTG"), Tr("Must Measure Level First")});
        ShowUnlessUnattended(driver, Tr("You Must Measure Level First."), Tr("Cannot Set OTG On"));
        return false;
    }
    if (Units::toolBarModeOn)
        driver.UpdateVXIRCStatusErrorMsg(
            on ? Tr("Setting Level Comp ON") : Tr("Setting Level Comp OFF"), true);
    // The cached flag decides: the level sinks keep it in step with the tracker.
    if (style.skipWhenCachedFlagMatches && driver.levelCompOn == on)
        return true;
    // The value read is dropped: the read only tests whether the tracker answers, and an outcome
    // other than Done ends the switch before anything is written.
    if (style.readSwitchFirst) {
        LmfGuard readGuard;
        readGuard.exception = LmfGuard::OnException::Full;
        if (RunGuarded(driver, tracker, readGuard, [&] {
                tracker->InclinationSensor()->InclinedToGravity()->Value();
            }) != LmfGuardOutcome::Done)
            return false;
    }
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Full;
    // An LMF exception that carries no object does not end the switch. The test below stops only
    // on Failed, so this case goes on to the pause and the read-back decides.
    guard.nullExceptionGoesOn = true;
    guard.comError = LmfGuard::OnComError::Report;
    guard.comErrorBox = true;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to set OTG", "Set OTG Failed"};
    if (RunGuarded(driver, tracker, guard, [&] {
            tracker->InclinationSensor()->InclinedToGravity()->SetValue(ToVariantBool(on));
        }) == LmfGuardOutcome::Failed)
        return false;
    // The switch is read back only after this pause; read at once, it could still show the old
    // state and turn a good switch into a reported failure.
    Delay(kOtgSettlePause, 1);
    // A read-back that failed says nothing of the switch: no success is claimed.
    const std::optional<bool> state = readBack();
    if (!state)
        return false;
    if (*state == on) {
        driver.OnReportDataAvailable({on ? Tr("OTG Set ON") : Tr("OTG Set OFF")});
        return true;
    }
    if (on) {
        ShowUnlessUnattended(driver, Tr("Level Compensation (OTG) Set On Failed."),
                             Tr("OTG is still OFF"));
        driver.OnReportDataAvailable({Tr("OTG Set On Failed. OTG is OFF")});
    } else {
        ShowUnlessUnattended(driver, Tr("Level Compensation (OTG) Set Off Failed."),
                             Tr("OTG is still ON"));
        driver.OnReportDataAvailable({Tr("OTG Set Off Failed. OTG is ON")});
    }
    return false;
}

// Mind the order of the two doubles: the second limit comes before the threshold, and a swapped
// call still compiles. With (0, 0.01) only the threshold is written; with both at 0 nothing is
// written and the answer is still true.
bool SetLmfLevelMonitorThreshold(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                                 double secondLimit, double thresholdDegrees) {
    if (!tracker)
        return false;
    const LmfGuard guard = ToggleMonitorGuard();
    if (thresholdDegrees > 0 &&
        RunGuarded(driver, tracker, guard, [&] {
            tracker->InclinationSensor()->Monitoring()->Threshold()->SetValue(thresholdDegrees);
        }) != LmfGuardOutcome::Done)
        return false;
    if (secondLimit > 0 &&
        RunGuarded(driver, tracker, guard, [&] {
            tracker->InclinationSensor()->Monitoring()->SecondLimit()->SetValue(secondLimit);
        }) != LmfGuardOutcome::Done)
        return false;
    return true;
}

bool ResetLmfLevelMonitor(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker) {
    if (!tracker)
        return false;
    return RunGuarded(driver, tracker, ToggleMonitorGuard(), [&] {
               const LmfPtr<LmfInclinationMonitoring> monitoring =
                   tracker->InclinationSensor()->Monitoring();
               if (IsVariantTrue(monitoring->Active()->Value()))
                   monitoring->Reset();
           }) == LmfGuardOutcome::Done;
}

bool StopLmfLevelMonitor(TrackerLowLevel& driver) {
    bool measured = false;
    return driver.ToggleLevelMonitor(false, measured);
}

void OpenLmfLevelMonitor(TrackerLowLevel& driver, std::list<ModelessDialogTracker>& windows,
                         bool resetOptions) {
    bool measured = false;
    if (!driver.ToggleLevelMonitor(true, measured))
        return;
    // Every call opens a window of its own.
    windows.remove_if([](const ModelessDialogTracker& window) { return !window.GetDlg(); });
    // The new window's keeper is made in place and passed on by reference. A std::list does not
    // move its other elements as it grows, which a vector may, so references to earlier keepers
    // stay valid.
    DLevelMonitor::OpenModelessWith(&driver, kLevelMonitorAxes, resetOptions,
                                    windows.emplace_back());
}

bool SetLmfLevelCompAndReInitIfNeeded(TrackerLowLevel& driver, bool on) {
    return driver.SetLevelCompOn(on, false, true);
}

void LmfLevelSetUp(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker) {
    if (!tracker)
        return;
    const LmfPtr<LmfInclinationSensor> sensor = tracker->InclinationSensor();
    if (!sensor || !sensor->Monitoring()) {
        driver.OnReportDataAvailable({Tr("Set Level Monitor Threshold Failed"),
                                      Tr("Exception when trying to set level monitor threshold. "
                                         "Have you measured level once?")});
        return;
    }
    DLevelHdwMeasParams dlg;
    // The dialog works in arc seconds: a tracker threshold of 0.002 degrees shows as 7.2.
    dlg.errorThreshold = sensor->Monitoring()->Threshold()->Value() * kArcSecondsPerDegree;
    DlgFontCode::PreModalWithFont(&dlg);
    if (dlg.DoModal() == IDOK)
        WriteLmfLevelSetUpThreshold(driver, tracker, dlg.errorThreshold);
}

void WriteLmfLevelSetUpThreshold(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                                 double arcSeconds) {
    using namespace LmfFailure;
    // A null exception object has texts of its own; every handler beeps first.
    try {
        // Takes the dialog's arc seconds back to degrees, so 36 is written as 0.01. An exception
        // from the tracker on this write ends in the handlers below.
        tracker->InclinationSensor()->Monitoring()->Threshold()->SetValue(arcSeconds /
                                                                          kArcSecondsPerDegree);
    } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
        MessageBeep(MB_ICONHAND);
        // The thrown pointer itself may be null, so it is tested before ReportException gets it.
        if (exception)
            ReportException(driver, exception, ExceptionForm::Full);
        else
            ReportGeneralFailure(driver, {"Exception when trying to set level monitor threshold. "
                                          "Have you measured level once?",
                                          "Set Level Monitor Threshold Failed"});
    } catch (const LmfComError& error) {
        MessageBeep(MB_ICONHAND);
        ReportComError(driver, tracker, error, false);
    } catch (...) {
        MessageBeep(MB_ICONHAND);
        ReportGeneralFailure(driver, {"Exception when trying to Set Level Monitor Threshold. Have "
                                      "you measured level once?",
                                      "Set Level Monitor Threshold Failed"});
    }
}

bool ReadLmfNivel(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, double& x, double& y,
                  bool& inAccurateRange, bool& outOfMeasurableRange, LmfLevelAxes axes) {
    if (!tracker)
        return false;
    // Clearing first keeps values of an earlier poll from passing as new. A failure part way can
    // still leave a flag set, so the outputs count only when the answer is true.
    x = 0.0;
    y = 0.0;
    inAccurateRange = false;
    outOfMeasurableRange = false;
    LmfGuard guard;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to poll level", "Gravity Monitor Failed"};
    return RunGuarded(driver, tracker, guard, [&] {
               // The LMF's own exception has no handler here: it is reported as any
               // other failure.
               try {
                   const LmfPtr<LmfInclinationMonitoring> monitoring =
                       tracker->InclinationSensor()->Monitoring();
                   // The tracker says whether the threshold is exceeded, the output whether the
                   // reading is within it, hence the negation. The working range below is a
                   // separate read.
                   inAccurateRange = !IsVariantTrue(monitoring->ThresholdExceeded()->Value());
                   outOfMeasurableRange =
                       IsVariantTrue(monitoring->WorkingRangeExceeded()->Value());
                   const LmfPtr<LmfInclinationReading> current = monitoring->CurrentInclination();
                   const double second = current->SecondAngle()->Value();
                   const double first = current->FirstAngle()->Value();
                   // Scaling comes before the axes are applied. First 0.001 and second -0.002
                   // degrees become 3.6 and -7.2 arc seconds, and the default axes make x 7.2 and
                   // y 3.6.
                   std::tie(x, y) = LevelValues(axes, first * kArcSecondsPerDegree,
                                                second * kArcSecondsPerDegree);
                   // The alarm gets the length of the inclination, about 8.05 for x 7.2 and y 3.6.
                   // Squaring drops the signs and the sum ignores the order, so the choice of axes
                   // does not affect it. An exception thrown here also counts as a failed poll.
                   driver.alarms->CheckLevelX(SafeSqrt(x * x + y * y));
               } catch (const LmfPtr<ILmfExceptionCOM>&) {
                   // Turned into a standard exception, it reaches the guard's general handling and
                   // shows the poll texts set above instead of an LMF report.
                   throw std::runtime_error("LMF exception while polling level");
               }
           }) == LmfGuardOutcome::Done;
}
