// The host's text commands: one table, read in order, holds every command's
// text, its form, whether a failure is retried and whether it completes
// with 2 whatever its operation answers, and the operation: a single call
// here, a longer one beside the feature it drives (vxtracker_textcommand.h).
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/vxtracker_textcommand.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <vector>

namespace TextCommands {
namespace {

// How a command's text is compared with the host's string.
enum class Form {
    // The whole string.
    Whole,
    // The string's first characters; the argument follows the prefix.
    Prefix,
    // A prefix without its trailing blank: the argument starts one
    // character after it.
    PrefixNoBlank,
};

using Operation = Outcome (*)(MPCommand&);

// One line of the command table. FindCommand uses text and form to pick the row and cut out the
// argument; RunMPCommand uses the rest to run the operation and choose the completion code. The
// rows are filled by position, so a new field belongs at the end with a default, as completesFirst
// has, or the values of existing rows would shift.
struct CommandRow {
    const char* text;
    Form form;
    // R: a failure is retried once after the retry wait, with a report.
    bool retry;
    // C: completion 2 whatever the operation answers (a refusal still 3).
    bool alwaysDone;
    // A plain function pointer, so a lambda in the table can't capture anything; the tracker, the
    // box and the argument reach it only through MPCommand. It must not be null, since
    // RunMPCommand calls it without a test.
    Operation run;
    // The request completes with 2 before the operation runs.
    bool completesFirst = false;
};

// Every command, in the order they are tried; the first match wins.
const std::vector<CommandRow>& CommandTable() {
    using F = Form;
    // Built on the first call and kept until the program ends, which lets FindCommand hand out
    // pointers to its rows. The order matters where one prefix begins another: Retry Wait stands
    // before Retry, because "Retry Wait 5" would otherwise match "Retry " with the argument "Wait
    // 5", and as that isn't On, the retry would be switched off and the wait left unchanged.
    static const std::vector<CommandRow> table = {
        {"Time Out ", F::Prefix, false, true,
         [](MPCommand& c) {
             // An argument from which the field gets no value is refused before the setter runs,
             // and the host gets 3 although the row is marked as always done. With a held value
             // the setter runs and the answer is 2.
             return IfHeld(c, HostNumbers::kCommandTimeOut,
                           [&](double v) { c.tracker.SetCommandTimeOut(v); });
         }},
        {"Retry Wait ", F::Prefix, false, true,
         [](MPCommand& c) {
             return IfHeld(c, HostNumbers::kRetryWait,
                           [&](double v) { c.tracker.SetCommandRetryWait(v); });
         }},
        {"Retry ", F::Prefix, false, true,
         [](MPCommand& c) {
             // Only the exact text On switches the retry on. Anything else, such as "on", "Off" or
             // an empty argument, switches it off and still completes with 2.
             c.tracker.SetCommandRetry(c.ArgumentIsOn());
             return Outcome::Done;
         }},
        {"Set Targ ", F::Prefix, true, false, SetTarget},
        {"Set Auto Meas ", F::Prefix, true, false, SetAutoMeas},
        {"Measure All You Can See", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.MeasureAllYouCanSee()); }},
        {"Motors On", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.ToggleMotors(1)); }},
        {"Motors Off", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.ToggleMotors(0)); }},
        {"AutoLock On", F::Whole, true, false, [](MPCommand& c) { return PowerLock(c, true); }},
        {"AutoLock Off", F::Whole, true, false, [](MPCommand& c) { return PowerLock(c, false); }},
        {"Spiral Search On", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.ToggleSpiralSearch(true)); }},
        {"Spiral Search Off", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.ToggleSpiralSearch(false)); }},
        {"Set Motor Mode Tracking", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetMotorModeTracking()); }},
        {"Show Option To Use Saved VL Frame ON", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.ShowOptionToUseSavedVLFrame(true)); }},
        {"Show Option To Use Saved VL Frame OFF", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.ShowOptionToUseSavedVLFrame(false)); }},
        {"HoldPositionNoBeamLock On", F::Whole, true, false,
         [](MPCommand& c) { return HoldPosition(c, true); }},
        {"HoldPositionNoBeamLock Off", F::Whole, true, false,
         [](MPCommand& c) { return HoldPosition(c, false); }},
        {"Outdoor Mode On", F::Whole, false, false,
         [](MPCommand& c) { return OutdoorMode(c, true); }},
        {"Outdoor Mode Off", F::Whole, false, false,
         [](MPCommand& c) { return OutdoorMode(c, false); }},
        {"Start", F::Whole, true, false,
         [](MPCommand& c) { return c.app ? Of(c.app->StartTrackerForHost()) : Outcome::Failed; }},
        {"Initialize", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.ReInitTracker(true)); }},
        {"Initialize No Wait", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.ReInitTracker(false)); }},
        {"Home", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.Home(c.tracker.GetCommandTimeOut())); }},
        {"Home No Wait", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.Home(c.tracker.GetCommandTimeOut())); }, true},
        {"Shut Down Tracker", F::Whole, false, false, ShutDown, false},
        {"Go To Sleep, Wake Up From Now ", F::Prefix, false, false, GoToSleep},
        {"Two Face Here", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.TwoFaceOpCheckHere()); }},
        {"ADM/IFM Here", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.ADMOpCheckHere()); }},
        {"IFM", F::Whole, true, false, [](MPCommand& c) { return ReflectorCheck(c, true); }},
        {"Closure", F::Whole, true, false,
         [](MPCommand& c) { return AppCheck(c, &CVantorelApp::ClosureOpCheck); }},
        {"Drift", F::Whole, true, false,
         [](MPCommand& c) { return AppCheck(c, &CVantorelApp::DriftOpCheck); }},
        {"Ball Bar", F::Whole, true, false,
         [](MPCommand& c) { return AppCheck(c, &CVantorelApp::BallBarOpCheck); }},
        {"Reflector Center", F::Whole, true, false,
         [](MPCommand& c) { return AppCheck(c, &CVantorelApp::ReflectorCenterOpCheck); }},
        {"ADM", F::Whole, true, false, [](MPCommand& c) { return ReflectorCheck(c, false); }},
        {"Jog Up", F::PrefixNoBlank, true, false, [](MPCommand& c) { return Jog(c, 0.0, -1.0); }},
        {"Jog Down", F::PrefixNoBlank, true, false,
         [](MPCommand& c) { return Jog(c, 0.0, 1.0); }},
        {"Jog Left", F::PrefixNoBlank, true, false,
         [](MPCommand& c) { return Jog(c, 1.0, 0.0); }},
        {"Jog Right", F::PrefixNoBlank, true, false,
         [](MPCommand& c) { return Jog(c, -1.0, 0.0); }},
        {"ADM Timeout", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             return IfHeld(c, HostNumbers::kADMTimeout, [&](double v) { c.box.SetADMTimeout(v); });
         }},
        {"ADM Reset", F::PrefixNoBlank, false, false, AdmReset},
        {"ADM Search Radius", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             return IfHeld(c, HostNumbers::kADMSearchRadius,
                           [&](double v) { c.box.SetADMSearchRadius(v); });
         }},
        {"ADM Drive", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.PopDriveADMUI()); }},
        {"Camera View", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.PopCameraView()); }},
        {"Close Camera View", F::Whole, true, false, CloseCameraView},
        {"Is Laser Warmed Up", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.IsLaserWarmedUp()); }},
        {"6D Target Selected", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.IsActiveTarget6D()); }},
        {"Valid Distance", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.ValidDist()); }},
        {"Is Measuring", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.IsMeasuring()); }},
        {"Change Face", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.ChangeFace()); }},
        {"Measure Level", F::Whole, true, false,
         [](MPCommand& c) { return AppCheck(c, &CVantorelApp::MeasureLevel); }},
        {"Monitor Level", F::Whole, false, false,
         [](MPCommand& c) {
             c.box.MonitorLevel();
             // Done is answered as soon as MonitorLevel returns; the host learns nothing about how
             // it went.
             return Outcome::Done;
         }},
        {"Level Compensator On", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.SetLevelCompAndReInitIfNeeded(true)); }},
        {"Level Compensator Off", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.SetLevelCompAndReInitIfNeeded(false)); }},
        {"Select Compensation ", F::Prefix, false, false,
         [](MPCommand& c) { return Of(c.box.SelectTkrCompensation(c.argument)); }},
        {"Beam Break Auto-IFM", F::Whole, false, false,
         [](MPCommand& c) { return BeamBreak(c, 1); }},
        {"Beam Break Auto-ADM", F::Whole, false, false,
         [](MPCommand& c) { return BeamBreak(c, 2); }},
        {"Faro Beam Mode IFM Only", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetDistanceMode_Faro(1)); }},
        {"Faro Beam Mode ADM Only", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetDistanceMode_Faro(0)); }},
        {"Faro Beam Mode IFM Set By ADM", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetDistanceMode_Faro(2)); }},
        {"Enable Faro Camera Search", F::Whole, false, true,
         [](MPCommand& c) {
             c.box.EnableFaroCameraSearch(true);
             return Outcome::Done;
         }},
        {"Disable Faro Camera Search", F::Whole, false, true,
         [](MPCommand& c) {
             c.box.EnableFaroCameraSearch(false);
             return Outcome::Done;
         }},
        {"Run Faro CompIT", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunCompIT()); }},
        {"Run Faro AutoComp", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunAutoCompNoUI(false)); }},
        {"Run Faro Self Comp", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunFaroDirectSelfComp()); }},
        {"Run Faro Angular Accuracy Check", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunFaroDirectAngularAccuracyCheck()); }},
        {"Run Faro ADM/IFM Check", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunFaroDirectIFMADMCheck()); }},
        {"Run Faro Quick Comp", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunFaroNoUIQuickCompensation()); }},
        {"Run Faro AAC", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunFaroNoUIAAC()); }},
        {"Add Remote Home ", F::Prefix, false, true, AddRemoteHome},
        {"Delete Remote Home ", F::Prefix, false, false, DeleteRemoteHome},
        {"Go To Remote Home ", F::Prefix, false, false, GoToRemoteHome},
        {"API DI Virtual Level", F::Whole, false, true,
         [](MPCommand& c) {
             c.box.PerformVirtualLevel();
             return Outcome::Done;
         }},
        {"API DI iProbe Offset", F::Whole, false, true,
         [](MPCommand& c) {
             // The request is completed after this call returns, so the host gets its 2 only then,
             // whatever was done in the dialog.
             c.box.PopIProbeOffsetDlg();
             return Outcome::Done;
         }},
        {"API DI iProbe Global", F::Whole, false, false,
         [](MPCommand&) { return Outcome::Refused; }},
        {"API DI iVision Dlg", F::Whole, false, true,
         [](MPCommand& c) { return Of(c.box.PopIVisionDlg()); }},
        {"API DI iVision Multi-SMR Timeout Seconds", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             return IfHeld(c, HostNumbers::kIVisionSeconds,
                           [&](double v) { c.box.SetInnovoMultiMeasTimeoutSeconds(v); });
         }},
        {"API DI iVision Measure Time Seconds", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             return IfHeld(c, HostNumbers::kIVisionSeconds,
                           [&](double v) { c.box.SetInnovoMeasDurationSeconds(v); });
         }},
        {"API DI Perform iVision Multi SMR Measurement", F::Whole, false, false, MultiSmr},
        {"API DI iVision Teach Meas Iterations", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             // Refusal and failure part ways here: a count the field can't hold ends with 3, while
             // a setter that answers false becomes Failed and, because the row is always done,
             // still completes with 2.
             const std::optional<double> count = c.Value(HostNumbers::kTeachIterations);
             if (!count)
                 return Outcome::Refused;
             // The conversion drops a fraction: if the field holds 3.9, the setter gets 3.
             return Of(c.box.SetInnovoTeachMeasIterations(int(*count)));
         }},
        {"API DI iVision Teach Meas XML Path", F::PrefixNoBlank, false, true,
         [](MPCommand& c) { return Of(c.box.SetInnovoTeachMeasXMLPath(c.argument)); }},
        {"API DI Run iVision Teach", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunInnovoTeach()); }},
        {"API DI Run iVision Teach Meas", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.RunInnovoTeachMeasurement()); }},
        {"API DI Enable iVision", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.EnableIVision()); }},
        {"API DI Disable iVision", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.DisableIVision()); }},
        {"API TTL Trigger ON", F::Whole, false, true,
         [](MPCommand& c) {
             c.box.SetExternalTTLTrigger(true);
             return Outcome::Done;
         }},
        {"API TTL Trigger OFF", F::Whole, false, true,
         [](MPCommand& c) {
             c.box.SetExternalTTLTrigger(false);
             return Outcome::Done;
         }},
        {"Allow No Tip On", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetMeasureWithNoTip(true)); }},
        {"Allow No Tip Off", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetMeasureWithNoTip(false)); }},
        {"Set External Trigger For TMAC-Touch Probe", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetExternalTriggerForTMACTouchProbe(true)); }},
        {"Set Internal Trigger", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetInternalTrigger()); }},
        {"Set Faro Internal Trigger", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetInternalTrigger()); }},
        {"Set Faro External Trigger", F::Whole, true, false,
         [](MPCommand& c) { return Of(c.box.SetExternalTrigger()); }},
        {"Show Big Group/Target Window", F::Whole, true, false,
         [](MPCommand& c) { return BigWindow(c, true); }},
        {"Close Big Group/Target Window", F::Whole, true, false,
         [](MPCommand& c) { return BigWindow(c, false); }},
        {"Hide UI", F::Whole, false, true,
         [](MPCommand& c) {
             c.tracker.ToolbarModeChanged(false);
             return Outcome::Done;
         }},
        {"Show UI", F::Whole, false, true,
         [](MPCommand& c) {
             c.tracker.ToolbarModeChanged(true);
             return Outcome::Done;
         }},
        {"Show RMS Monitor", F::Whole, false, true,
         [](MPCommand& c) { return RmsMonitor(c, true); }},
        {"Hide RMS Monitor", F::Whole, false, true,
         [](MPCommand& c) { return RmsMonitor(c, false); }},
        {"Set Scan Profile ", F::Prefix, false, false,
         [](MPCommand& c) { return Of(c.box.SetScannerProfile(c.argument)); }},
        {"Start Scan", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.StartScannerMeasurement()); }},
        {"Stop Scan", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.StopScannerMeasurement()); }},
        {"Get Reflector Position", F::Whole, false, false,
         [](MPCommand& c) {
             // The centre is needed only as the call's output and is dropped; the outcome carries
             // just whether the call succeeded, as 2 or 3.
             Vector centre;
             return Of(c.box.GetReflectorCenterForBeamReset(centre));
         }},
        {"Set Profile '", F::Prefix, false, false, SetProfileParameter},
        {"PowerSearch", F::Whole, false, false,
         [](MPCommand& c) {
             // A type without the total station trait is refused before the box is asked to
             // search. The host gets 3 here and also for a search that fails, since the row
             // neither retries nor hides a failure.
             if (!TrackerTraits(c.tracker.GetTrackerType()).totalStation)
                 return Outcome::Refused;
             return Of(c.box.PowerSearch(true, false));
         }},
        {"Set Tracking On", F::Whole, false, true, [](MPCommand& c) { return Tracking(c, true); }},
        {"Set Tracking Off", F::Whole, false, true,
         [](MPCommand& c) { return Tracking(c, false); }},
        {"Set ATR On", F::Whole, false, false,
         [](MPCommand& c) { return TotalStationPowerLock(c, true); }},
        {"Set ATR Off", F::Whole, false, false,
         [](MPCommand& c) { return TotalStationPowerLock(c, false); }},
        {"Connect LMF IO ", F::Prefix, false, false,
         [](MPCommand& c) { return Of(c.box.ConnectLMFIO(c.argument)); }},
        {"Disconnect LMF IO", F::Prefix, false, false,
         [](MPCommand& c) { return Of(c.box.DisconnectLMFIO()); }},
        {"Send Robot Go ", F::Prefix, false, false,
         [](MPCommand& c) {
             const std::optional<double> value = c.Value(HostNumbers::kRobotGo);
             if (!value)
                 return Outcome::Refused;
             return Of(c.box.SendRobotGo(*value));
         }},
        {"Wait For Robot Position Reached ", F::Prefix, false, false,
         [](MPCommand& c) {
             const std::optional<double> seconds = c.Value(HostNumbers::kRobotWaitSeconds);
             if (!seconds)
                 return Outcome::Refused;
             // The host's completion goes out only after this call has returned, so the reply to a
             // 30 second wait may take that long.
             return Of(c.box.WaitForRobotPosReached(*seconds));
         }},
        {"Is Robot Program Active", F::Prefix, false, false,
         [](MPCommand& c) { return YesOr4(c.box.IsRobotProgActive()); }},
        {"Toggle LMF<>RDS AutoSwitching ", F::Prefix, false, false,
         [](MPCommand& c) { return Of(c.box.ToggleLMFRDSAutoSwitching(c.ArgumentIsOn())); }},
        {"Is LMF<>RDS AutoSwitching On", F::Prefix, false, false,
         [](MPCommand& c) { return YesOr4(c.box.IsLMFRDSAutoSwitchingOn()); }},
        {"Switch to LMF", F::Prefix, false, false,
         [](MPCommand& c) { return Of(c.box.SwitchToLMF()); }},
        {"Switch to RDS", F::Prefix, false, false,
         [](MPCommand& c) { return Of(c.box.SwitchToRDS()); }},
        {"Set Line Scan Thinning Factor ", F::Prefix, false, false,
         [](MPCommand& c) {
             const std::optional<double> factor = c.Value(HostNumbers::kThinningFactor);
             if (!factor)
                 return Outcome::Refused;
             // Cut towards zero like the teach iterations, whereas the robot value above is handed
             // over as a double with its fraction.
             return Of(c.box.SetLineScanThinningFactor(int(*factor)));
         }},
        {"Toggle Line Scan Min Angle Filter ", F::Prefix, false, false,
         [](MPCommand& c) { return Of(c.box.ToggleLineScanMinAngleFilter(c.ArgumentIsOn())); }},
        {"Min Angle Filter", F::Prefix, false, false, MinAngleFilter},
        {"Show Bubble Level Stream", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.BubbleLevel()); }},
        {"Set Laser On", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.ToggleLaser(1)); }},
        {"Set Laser Off", F::Whole, false, false,
         [](MPCommand& c) { return Of(c.box.ToggleLaser(0)); }},
        {"Delete Measurement Profile ", F::Prefix, false, false,
         [](MPCommand& c) {
             // Without a profile store the name isn't looked up and the answer is 3, the same as
             // when the removal fails. The name is everything after the prefix, with inner and
             // trailing blanks kept.
             return Of(c.store && c.store->RemoveMeasureProfileByName(c.argument));
         }},
    };
    return table;
}

// The first row that matches the command, with the command's argument.
const CommandRow* FindCommand(const QString& command, QString& argument) {
    // A plain walk from the top; the first match ends it, so a row below a matching prefix isn't
    // reached. The result points into the static table and stays valid; argument is written only
    // on a match.
    for (const CommandRow& row : CommandTable()) {
        const QString text = QString::fromLatin1(row.text);
        switch (row.form) {
        case Form::Whole:
            if (StringHelper::NameCompare(command, text)) {
                argument.clear();
                return &row;
            }
            break;
        case Form::Prefix:
            // left() returns the whole command when it is shorter than the prefix, so a short
            // string needs no length test of its own.
            if (StringHelper::NameCompare(command.left(text.size()), text)) {
                // The cut falls right after the row's text. "Time Out 30" has a prefix of 9
                // characters and leaves "30"; "Set Profile 'A' 'B' to 2" leaves "A' 'B' to 2",
                // without the opening quote. A row whose text ends without a blank keeps it in the
                // argument: "Min Angle Filter 5" gives " 5".
                argument = command.mid(text.size());
                return &row;
            }
            break;
        case Form::PrefixNoBlank:
            if (StringHelper::NameCompare(command.left(text.size()), text)) {
                // One more character is dropped, without a look at what it is. "ADM Timeout 5" has
                // a text of 11 characters, so the argument starts at index 12 and is "5". A bare
                // "ADM Reset" is 9 characters long, and mid(10) past its end gives an empty
                // string, not an error.
                argument = command.mid(text.size() + 1);
                return &row;
            }
            break;
        }
    }
    return nullptr;
}

// How a retried command is named in its report.
QString RetryName(const CommandRow& row, const QString& argument) {
    const QString text = QString::fromLatin1(row.text);
    if (row.form == Form::Whole)
        return text;
    // Trimming first makes both prefix forms look alike, with one blank before the argument: "Set
    // Targ " with "A" becomes "Set Targ A", and "Jog Up" with "2" becomes "Jog Up 2".
    return text.trimmed() + QLatin1Char(' ') + argument;
}

} // namespace
} // namespace TextCommands

// Builds the report of one retry: the quoted command, the wait that came before it and how the
// second run ended. m_commandRetryWait is read when the report is made, after the second run. %f
// prints six decimals, so a wait of 2.5 appears as 2.500000 sec.
void VXTracker::LogMPCommandRetry(const QString& command, bool succeeded) {
    SendInstReport(Tr("MP Command Retry ") + QLatin1Char('"') + command + QLatin1Char('"'),
                   QString(),
                   {QString::asprintf("After Retry Wait Time, %f sec", m_commandRetryWait),
                    succeeded ? Tr("Retry Succeeded") : Tr("Retry Failed")});
}

// Passes the retry wait and answers whether the second run may go ahead. WaitUntil watches
// m_closeRequestedByHost and its result is turned round, so a close request that ends the wait
// answers false and RunMPCommand keeps the first failure.
bool VXTracker::WaitBeforeRetry() {
    return !WaitUntil(
        m_commandRetryWait, [this] { return m_closeRequestedByHost; }, nullptr);
}

// Runs one host command from its text to its completion: find the row, run its operation, retry a
// failure once if allowed, then turn the outcome into a code. A request is to be completed exactly
// once, so each way out either has called ProcessCompleted here or relies on an operation that
// answered Completed after ending the request itself. The return value says whether the operation
// succeeded and can differ from the code the host gets.
bool VXTracker::RunMPCommand(const QString& command) {
    using namespace TextCommands;
    TkrUserBox* box = VantorelApp::TrackerService();
    // A started peripheral is enough when the tracker itself isn't started. The test comes before
    // the table lookup, so with neither started even a plain setting such as "Time Out 30" is
    // turned away with 3.
    if (!box || !(box->IsStarted() || box->IsValidPeripheralStarted())) {
        ProcessCompleted(3);
        return false;
    }
    QString argument;
    const CommandRow* row = FindCommand(command, argument);
    if (!row) {
        AppLog::Warning(QStringLiteral("Unknown text command %1").arg(AppLog::Quoted(command)));
        ProcessCompleted(3);
        return false;
    }
    // The fields are filled by position, in the order MPCommand declares them. store can be null,
    // and app and dialog are null when the link object is missing or of another class, so an
    // operation has to test the ones it uses, as Start does with app. argument is copied: an
    // operation may change its own, while RetryName below still gets the one FindCommand cut out.
    MPCommand context{*this,
                      *box,
                      VantorelApp::ProfileStore(),
                      dynamic_cast<CVantorelApp*>(VantorelApp::Link()),
                      dynamic_cast<CVantorelDlg*>(VantorelApp::MainDialog()),
                      command,
                      argument};
    // The order is the point: for "Home No Wait" the host gets its 2 before Home is called, and
    // what Home answers afterwards no longer changes the completion.
    if (row->completesFirst)
        ProcessCompleted(2);
    Outcome outcome = row->run(context);
    // Only Failed leads to a second run, and only if both the row and m_commandRetry allow it. The
    // wait stands last in the condition because it takes time: a command that isn't to be retried
    // doesn't sit through it.
    if (outcome == Outcome::Failed && row->retry && m_commandRetry && WaitBeforeRetry()) {
        // The second answer replaces the first and is final, so a command runs at most twice. It
        // gets the same context, with whatever the first run changed in it.
        outcome = row->run(context);
        LogMPCommandRetry(RetryName(*row, argument), outcome == Outcome::Done);
    }
    // No counts as false, although the query itself worked. A row marked always done can give
    // false here and still complete with 2, for instance when PopIVisionDlg fails.
    const bool result = outcome == Outcome::Done || outcome == Outcome::Completed;
    // The request has already been completed in both of these cases; another ProcessCompleted
    // would answer it twice.
    if (row->completesFirst || outcome == Outcome::Completed)
        return result;
    int code = 3;
    // A query built with YesOr4 ends here when its answer is no, as "Is Robot Program Active"
    // does; one built with Of, such as "Is Measuring", answers Failed instead and ends with 3.
    if (outcome == Outcome::No)
        code = 4;
    else if (result || (row->alwaysDone && outcome != Outcome::Refused))
        code = 2;
    ProcessCompleted(code);
    return result;
}

// Entry point for a command packet. A packet of another class still gets a 3, so the host's
// request isn't left open. The result of RunMPCommand is dropped, because the request has been
// completed by the time it returns.
void VXTracker::OnMPCommandString(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPMPCommandString>(packet);
    if (!request) {
        ProcessCompleted(3);
        return;
    }
    RunMPCommand(request->command);
}
