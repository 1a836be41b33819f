// The host's text commands: one table, read in order, holds every command's
// text, its form, whether a failure is retried and whether it completes
// with 2 whatever its operation answers, and the operation itself.
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QDateTime>
#include <array>
#include <cwchar>
#include <vector>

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

// What an operation answers.
enum class Outcome {
    // A refused argument or state: 3, never retried.
    Refused,
    // The operation failed: retried where the row says so, then 3.
    Failed,
    Done,
    // A yes/no query answered no where no means 4.
    No,
    // The operation ended the request itself.
    Completed,
};

// What a command runs on.
struct MPCommand {
    VXTracker& tracker;
    TkrUserBox& box;
    MeasProfileWrapper* store;
    CVantorelApp* app;
    CVantorelDlg* dialog;
    const QString& command;
    QString argument;

    // The argument read as a wide-string conversion reads it: the leading
    // number, 0 without one.
    double Number() const {
        const std::wstring text = argument.toStdWString();
        return AdjustDoubleForRounding(std::wcstod(text.c_str(), nullptr));
    }
    int Integer() const {
        const std::wstring text = argument.toStdWString();
        return int(std::wcstol(text.c_str(), nullptr, 10));
    }
    bool ArgumentIsOn() const { return argument == QStringLiteral("On"); }
};

using Operation = Outcome (*)(MPCommand&);

struct CommandRow {
    const char* text;
    Form form;
    // R: a failure is retried once after the retry wait, with a report.
    bool retry;
    // C: completion 2 whatever the operation answers (a refusal still 3).
    bool alwaysDone;
    Operation run;
    // The request completes with 2 before the operation runs.
    bool completesFirst = false;
};

Outcome Of(bool done) {
    return done ? Outcome::Done : Outcome::Failed;
}

// A query whose no ends with 4.
Outcome YesOr4(bool yes) {
    return yes ? Outcome::Done : Outcome::No;
}

// A number that must be positive for the setter.
template <typename Set> Outcome IfPositive(MPCommand& c, Set set) {
    const double value = c.Number();
    if (value <= 0.0)
        return Outcome::Refused;
    set(value);
    return Outcome::Done;
}

Outcome Jog(MPCommand& c, double horizontal, double vertical) {
    const double d = c.Number();
    if (d <= 0.0)
        return Outcome::Refused;
    const double seed = c.box.GetADMSeedDistance();
    return Of(c.box.Jog(Vector(seed, horizontal * d, vertical * d), true, false, true, false));
}

Outcome PowerLock(MPCommand& c, bool on) {
    if (!c.box.TogglePowerLock(on))
        return Outcome::Failed;
    if (c.dialog)
        c.dialog->ShowPowerLockState(on);
    return Outcome::Done;
}

Outcome TotalStationPowerLock(MPCommand& c, bool on) {
    if (!TrackerTraits(c.tracker.GetTrackerType()).totalStation)
        return Outcome::Refused;
    return PowerLock(c, on);
}

Outcome Tracking(MPCommand& c, bool on) {
    c.box.ToggleTracking(on);
    if (c.dialog)
        c.dialog->ShowPowerLockState(c.box.IsTrackingOn());
    return Outcome::Done;
}

// The icons of the lock button while the position is held.
constexpr int kHoldOnIcon = 256;
constexpr int kHoldOffIcon = 257;

Outcome HoldPosition(MPCommand& c, bool on) {
    c.tracker.SetHoldPositionOff(!on);
    if (!c.box.ToggleHoldPositionNoBeamLock(on ? 1 : 0))
        return Outcome::Failed;
    if (TrackerTraits(c.tracker.GetTrackerType()).holdPositionCommandShowsLockIcon && c.dialog)
        c.dialog->ShowLockIcon(on ? kHoldOnIcon : kHoldOffIcon);
    return Outcome::Done;
}

Outcome OutdoorMode(MPCommand& c, bool on) {
    if (!TrackerTraits(c.tracker.GetTrackerType()).outdoorMode)
        return Outcome::Done;
    if (on) {
        c.box.SetStationaryMeasMode(-1.0, true);
    } else {
        QString reply;
        c.tracker.SetMeasProfileByName(Tr("Fast Pt. To VX"), reply);
        c.box.SetStationaryMeasMode(0.5, false);
    }
    c.tracker.SendTrackerAttributes();
    return Outcome::Done;
}

Outcome BeamBreak(MPCommand& c, int behaviour) {
    const bool set = c.box.SetBeamBreakBehavior(behaviour);
    if (c.dialog)
        c.dialog->ShowBeamBreakIcon();
    return Of(set);
}

// The application's IFM or ADM check with the active reflector; a
// reflector of the tracker's own takes the check's result into the set.
Outcome ReflectorCheck(MPCommand& c, bool ifm) {
    Reflector active;
    if (!c.app || !c.box.GetActiveReflector(active))
        return Outcome::Refused;
    Reflector result;
    QStringList report;
    const bool checked =
        ifm ? c.app->IFMOpCheck(active, result, report) : c.app->ADMOpCheck(active, result, report);
    if (!checked)
        return Outcome::Failed;
    if (active.IsMfcrDef()) {
        if (ReflectorWrapper* reflectors = c.box.GetCurrentReflectors())
            reflectors->AddReflector(result);
    }
    return Outcome::Done;
}

Outcome AppCheck(MPCommand& c, bool (CVantorelApp::*check)()) {
    return c.app ? Of((c.app->*check)()) : Outcome::Failed;
}

Outcome AddRemoteHome(MPCommand& c) {
    if (!c.box.ValidIFMDist())
        return Outcome::Refused;
    TkrProcessEndState endState;
    Vector position;
    double ppm = 0.0;
    if (!c.tracker.MeasureDiscretePtForHost(endState, position, ppm))
        return Outcome::Refused;
    // The host's distance is inches; the position is kept in the local unit.
    Vector local = position;
    local.x *= Units::InchesToLocal;
    RemoteIFMReset remote(c.argument, c.box.GetActiveReflectorName(), local, QString(),
                          RemoteIFMReset::kNoIndex);
    c.box.AddRemotePt(remote);
    c.box.SetActiveRemote(c.argument);
    if (c.dialog)
        c.dialog->ShowRemoteName(c.argument);
    return Outcome::Done;
}

Outcome DeleteRemoteHome(MPCommand& c) {
    const bool active = StringHelper::NameCompare(c.box.GetActiveRemoteName(), c.argument);
    const bool removed = c.box.RemoveRemotePt(c.argument);
    if (removed && active && c.dialog)
        c.dialog->ShowRemoteName(Tr("None Set"));
    return Of(removed);
}

Outcome GoToRemoteHome(MPCommand& c) {
    if (!c.box.SetActiveRemote(c.argument))
        return Outcome::Refused;
    if (c.dialog)
        c.dialog->ShowRemoteName(c.argument);
    return Of(c.box.GoRemote());
}

// The current profile's acquisition's first own parameter, for the
// acquisitions whose first own parameter is an increment.
MParam* FirstOwnIncrement(MAcquisition& acquisition) {
    if (auto* scan = DynamicDowncast<MSpatialScan>(&acquisition))
        return &scan->increment;
    if (auto* geometry = DynamicDowncast<MAutoGeom>(&acquisition))
        return &geometry->spatialIncrement;
    if (auto* section = DynamicDowncast<MCrossSection>(&acquisition))
        return &section->samplingIncrement;
    if (auto* trigger = DynamicDowncast<MGeomTrigger>(&acquisition))
        return &trigger->samplingIncrement;
    if (auto* high = DynamicDowncast<MHighPoint>(&acquisition))
        return &high->samplingIncrement;
    return nullptr;
}

// "Set Profile 'name' 'parameter' to value".
Outcome SetProfileParameter(MPCommand& c) {
    if (!c.store)
        return Outcome::Refused;
    const QString& rest = c.argument;
    const qsizetype nameEnd = rest.indexOf(QLatin1Char('\''));
    if (nameEnd < 0)
        return Outcome::Refused;
    const QString name = rest.left(nameEnd);
    QString message;
    if (!c.store->SetMeasureProfileByName(name, message)) {
        c.tracker.SendInstReportLines({message});
        return Outcome::Refused;
    }
    if (c.dialog)
        c.dialog->FillProfileCombo();
    const QString tail = rest.mid(nameEnd + 1);
    const QString opening = QStringLiteral(" '");
    const QString to = QStringLiteral("' to ");
    const qsizetype toAt = tail.indexOf(to);
    if (!tail.startsWith(opening) || toAt < 0)
        return Outcome::Refused;
    const QString parameter = tail.mid(opening.size(), toAt - opening.size());
    if (parameter != QStringLiteral("Increment"))
        return Outcome::Refused;
    const int index = c.store->currentProfileIndex;
    MAcquisition* acquisition = index >= 0 && index < c.store->profiles.GetSize()
                                    ? c.store->profiles[index]->GetAc()
                                    : nullptr;
    MParam* increment = acquisition ? FirstOwnIncrement(*acquisition) : nullptr;
    if (!increment)
        return Outcome::Refused;
    increment->SetValFromString(tail.mid(toAt + to.size()));
    c.tracker.SendTrackerAttributes();
    return Outcome::Done;
}

Outcome GoToSleep(MPCommand& c) {
    const QString separator = QStringLiteral(", ");
    const qsizetype comma = c.argument.indexOf(separator);
    if (comma < 0)
        return Outcome::Refused;
    bool ok = false;
    const qint64 days = c.argument.left(comma).trimmed().toLongLong(&ok);
    if (!ok || days > 60 || days < 0)
        return Outcome::Refused;
    const QStringList parts = c.argument.mid(comma + separator.size()).split(QStringLiteral("::"));
    if (parts.size() != 3)
        return Outcome::Refused;
    // Each field is bounded by the most that 60 days hold, so the sum below
    // stays far inside 64 bits.
    constexpr std::array<qint64, 3> kMost = {60 * 24, 60 * 24 * 60, 60 * 24 * 60 * 60};
    std::array<qint64, 3> hms = {};
    for (std::size_t i = 0; i < 3; ++i) {
        hms[i] = parts[qsizetype(i)].trimmed().toLongLong(&ok);
        if (!ok || hms[i] > kMost[i] || hms[i] < -kMost[i])
            return Outcome::Refused;
    }
    const qint64 total = ((days * 24 + hms[0]) * 60 + hms[1]) * 60 + hms[2];
    // File time counts 100 ns steps.
    constexpr qint64 kStepsPerSecond = 10'000'000;
    const qint64 steps = total * kStepsPerSecond;
    const QDateTime wake = Clock::CurrentLocalTime().addMSecs(steps / 10'000);
    return Of(c.box.TrackerSleep(wake));
}

Outcome ShutDown(MPCommand& c) {
    if (!c.box.CanShutDownTracker()) {
        c.tracker.SendInstReport(Tr("Tracker Shut Down Command Failed"), QString(),
                                 {Tr("This tracker does not have a \"ShutDown\" command.")});
        return Outcome::Refused;
    }
    if (Units::toolBarModeOn) {
        VXIRCVisibility visibility;
        visibility.value1 = 1;
        visibility.value2 = 1;
        if (c.tracker.SendVXIRCPacket(visibility))
            c.tracker.ToolbarModeChanged(true);
    }
    c.tracker.SendInstReport(Tr("Tracker Shut Down Command"), QString(),
                             {Tr("Tracker was shut down via MP command.")});
    c.tracker.ProcessCompleted(2);
    c.box.ShutDownTracker();
    Delay(3.0, 1);
    PostQuitMessage(0);
    return Outcome::Completed;
}

Outcome CloseCameraView(MPCommand& c) {
    if (!c.box.CloseCameraView())
        return Outcome::Failed;
    Delay(2.0, 1);
    if (c.box.IsCameraViewOpen())
        Delay(2.0, 1);
    return Outcome::Done;
}

Outcome AdmReset(MPCommand& c) {
    // "ADM Reset" and its blank are ten characters.
    constexpr qsizetype kWithDistance = 10;
    if (c.command.size() > kWithDistance) {
        const double distance = c.Number();
        if (distance <= 0.0)
            return Outcome::Refused;
        c.box.SetADMSeedDistance(distance);
        return Of(c.box.ADMResetHere());
    }
    if (c.box.ADMResetHere())
        return Outcome::Done;
    if (!c.tracker.GetCommandRetry())
        return Outcome::Failed;
    Delay(c.tracker.GetCommandRetryWait(), 1);
    return Of(c.box.ADMResetHere());
}

Outcome SetTarget(MPCommand& c) {
    UBMessenger* messenger = c.box.GetMessenger();
    const bool set = messenger && messenger->SetActiveTargetByName(c.argument);
    Delay(0.7, 1);
    if (!set)
        return Outcome::Failed;
    for (int i = 0; i < 2 && !c.box.ValidDist(); ++i)
        Delay(0.5, 1);
    return Outcome::Done;
}

Outcome SetAutoMeas(MPCommand& c) {
    MSinglePt point;
    if (!c.store || !c.store->GetDiscreteAcquisitionOfProfile(c.argument, point))
        return Outcome::Failed;
    MSinglePt& autoMeas = c.tracker.GetAutoMeasAcquisition();
    autoMeas = point;
    autoMeas.name = QString::asprintf("VX Point Request %s", qUtf8Printable(point.name));
    return Outcome::Done;
}

Outcome MultiSmr(MPCommand& c) {
    if (!c.box.PerformIVisionMultiSMRMeasurement())
        return Outcome::Failed;
    if (c.tracker.IsAutoIncrementGroup() && c.dialog) {
        c.dialog->IncrementGroupName();
        c.dialog->SetTargetName(Tr("1"));
    }
    return Outcome::Done;
}

Outcome RmsMonitor(MPCommand& c, bool show) {
    if (c.box.RMSMonitorIsPopped() != show)
        c.box.ToggleRMSMonitor();
    return Outcome::Done;
}

Outcome BigWindow(MPCommand& c, bool open) {
    if (!c.dialog)
        return Outcome::Failed;
    if (open)
        c.dialog->OpenBigWindow();
    else
        c.dialog->CloseBigWindow();
    return Of(c.dialog->IsBigWindowOpen() == open);
}

Outcome MinAngleFilter(MPCommand& c) {
    double angle = 0.0;
    double distance = 0.0;
    VXTracker::MinAngleFilterParameters(c.command, angle, distance);
    return Of(c.box.SetMinAngFilterParameters(angle, distance));
}

// Every command, in the order they are tried; the first match wins.
const std::vector<CommandRow>& CommandTable() {
    using F = Form;
    static const std::vector<CommandRow> table = {
        {"Time Out ", F::Prefix, false, true,
         [](MPCommand& c) {
             return IfPositive(c, [&](double v) { c.tracker.SetCommandTimeOut(v); });
         }},
        {"Retry Wait ", F::Prefix, false, true,
         [](MPCommand& c) {
             return IfPositive(c, [&](double v) { c.tracker.SetCommandRetryWait(v); });
         }},
        {"Retry ", F::Prefix, false, true,
         [](MPCommand& c) {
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
         [](MPCommand& c) { return IfPositive(c, [&](double v) { c.box.SetADMTimeout(v); }); }},
        {"ADM Reset", F::PrefixNoBlank, false, false, AdmReset},
        {"ADM Search Radius", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             return IfPositive(c, [&](double v) { c.box.SetADMSearchRadius(v); });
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
             c.box.PopIProbeOffsetDlg();
             return Outcome::Done;
         }},
        {"API DI iProbe Global", F::Whole, false, false,
         [](MPCommand&) { return Outcome::Refused; }},
        {"API DI iVision Dlg", F::Whole, false, true,
         [](MPCommand& c) { return Of(c.box.PopIVisionDlg()); }},
        {"API DI iVision Multi-SMR Timeout Seconds", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             return IfPositive(c, [&](double v) { c.box.SetInnovoMultiMeasTimeoutSeconds(v); });
         }},
        {"API DI iVision Measure Time Seconds", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             return IfPositive(c, [&](double v) { c.box.SetInnovoMeasDurationSeconds(v); });
         }},
        {"API DI Perform iVision Multi SMR Measurement", F::Whole, false, false, MultiSmr},
        {"API DI iVision Teach Meas Iterations", F::PrefixNoBlank, false, true,
         [](MPCommand& c) {
             const int count = c.Integer();
             if (count < 1)
                 return Outcome::Refused;
             return Of(c.box.SetInnovoTeachMeasIterations(count));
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
             Vector centre;
             return Of(c.box.GetReflectorCenterForBeamReset(centre));
         }},
        {"Set Profile '", F::Prefix, false, false, SetProfileParameter},
        {"PowerSearch", F::Whole, false, false,
         [](MPCommand& c) {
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
             const double value = c.Number();
             if (value < 0.0)
                 return Outcome::Refused;
             return Of(c.box.SendRobotGo(value));
         }},
        {"Wait For Robot Position Reached ", F::Prefix, false, false,
         [](MPCommand& c) {
             const double seconds = c.Number();
             if (seconds < 0.0)
                 return Outcome::Refused;
             return Of(c.box.WaitForRobotPosReached(seconds));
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
             const int factor = c.Integer();
             if (factor < 1)
                 return Outcome::Refused;
             return Of(c.box.SetLineScanThinningFactor(factor));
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
             return Of(c.store && c.store->RemoveMeasureProfileByName(c.argument));
         }},
    };
    return table;
}

// The first row that matches the command, with the command's argument.
const CommandRow* FindCommand(const QString& command, QString& argument) {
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
            if (StringHelper::NameCompare(command.left(text.size()), text)) {
                argument = command.mid(text.size());
                return &row;
            }
            break;
        case Form::PrefixNoBlank:
            if (StringHelper::NameCompare(command.left(text.size()), text)) {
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
    return text.trimmed() + QLatin1Char(' ') + argument;
}

} // namespace

void VXTracker::MinAngleFilterParameters(const QString& command, double& angle, double& distance) {
    angle = -420.0;
    distance = -42.0;
    const QString prefix = QStringLiteral("Min Angle Filter ");
    if (!command.startsWith(prefix))
        return;
    const QString rest = command.mid(prefix.size());
    const QString degrees = QStringLiteral(" Degrees ");
    const QString maxDistance = QStringLiteral(" Max Distance ");
    const qsizetype degreesAt = rest.indexOf(degrees);
    if (degreesAt < 0)
        return;
    const QString afterAngle = rest.mid(degreesAt + degrees.size());
    const qsizetype distanceAt = afterAngle.indexOf(maxDistance);
    if (distanceAt < 0)
        return;
    bool angleRead = false;
    bool distanceRead = false;
    const double a = rest.left(degreesAt).trimmed().toDouble(&angleRead);
    const double d = afterAngle.left(distanceAt).trimmed().toDouble(&distanceRead);
    if (!angleRead || !distanceRead || a < 0.0 || d < 0.0)
        return;
    angle = a;
    distance = command.indexOf(QStringLiteral("mm"), 1) >= 1 ? d / 1000.0 : d * 0.0254;
}

void VXTracker::LogMPCommandRetry(const QString& command, bool succeeded) {
    SendInstReport(Tr("MP Command Retry ") + QLatin1Char('"') + command + QLatin1Char('"'),
                   QString(),
                   {QString::asprintf("After Retry Wait Time, %f sec", m_commandRetryWait),
                    succeeded ? Tr("Retry Succeeded") : Tr("Retry Failed")});
}

bool VXTracker::RunMPCommand(const QString& command) {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box || !(box->IsStarted() || box->IsValidPeripheralStarted())) {
        ProcessCompleted(3);
        return false;
    }
    QString argument;
    const CommandRow* row = FindCommand(command, argument);
    if (!row) {
        AppLog::Warning(QStringLiteral("Unknown text command \"%1\"").arg(command));
        ProcessCompleted(3);
        return false;
    }
    MPCommand context{*this,
                      *box,
                      VantorelApp::Link() ? VantorelApp::Link()->GetProfileStore() : nullptr,
                      dynamic_cast<CVantorelApp*>(VantorelApp::Link()),
                      dynamic_cast<CVantorelDlg*>(VantorelApp::MainDialog()),
                      command,
                      argument};
    if (row->completesFirst)
        ProcessCompleted(2);
    Outcome outcome = row->run(context);
    if (outcome == Outcome::Failed && row->retry && m_commandRetry) {
        Delay(m_commandRetryWait, 1);
        outcome = row->run(context);
        LogMPCommandRetry(RetryName(*row, argument), outcome == Outcome::Done);
    }
    const bool result = outcome == Outcome::Done || outcome == Outcome::Completed;
    if (row->completesFirst || outcome == Outcome::Completed)
        return result;
    int code = 3;
    if (outcome == Outcome::No)
        code = 4;
    else if (result || (row->alwaysDone && outcome != Outcome::Refused))
        code = 2;
    ProcessCompleted(code);
    return result;
}

void VXTracker::OnMPCommandString(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPMPCommandString>(packet);
    if (!request) {
        ProcessCompleted(3);
        return;
    }
    RunMPCommand(request->command);
}
