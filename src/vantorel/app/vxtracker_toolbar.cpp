// The instrument object's part in the host's toolbar: its button presses,
// the status and attributes it is sent, the overview-camera scan, toolbar
// mode and the scanner's clouds.
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/hostnumbers.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/vxtracker_textcommand.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Action codes the host sends for its toolbar buttons, dispatched in OnToolbarAction. The numbers
// are shared with the host, so a value must not be renumbered on this side alone. The gaps, such
// as 207 or 210, have no case there and do nothing.
enum ToolbarAction {
    kHome = 202,
    kSearch = 203,
    kMotorsOff = 204,
    kMotorsOn = 205,
    kCameraOrDrive = 206,
    kTargetQuickSelect = 208,
    kActiveTarget = 209,
    kStop = 212,
    kChecks = 213,
    kAlarms = 214,
    kDiscreteSettings = 215,
    kStableSettings = 216,
    kSpatialScanSettings = 217,
    kSphereSettings = 218,
    kProfileQuickSelect = 219,
    kLevelCompOff = 220,
    kLevelCompOn = 221,
    kWeather = 222,
    kLevel = 223,
    kReInit = 224,
    kResumeTracking = 229,
    kTrackingOff = 230,
    kTrackingOn = 231,
    kLaserOn = 232,
    kLaserOff = 233,
    kPowerSearchBack = 235,
    kPowerSearchOn = 236,
    kPauseTracking = 238,
    kPowerLockOn = 239,
    kPowerLockOff = 240,
    kChangeFace = 241,
    kTrackerSettings = 242,
    kAnglesOnly = 243,
    kDistances = 244,
    kFastPointStream = 245,
};
constexpr int kFirstAction = 202;
// Both ends are inclusive and bound the check ahead of the switch in OnToolbarAction. A new code
// outside 202 to 245 is dropped there until these limits are widened too.
constexpr int kLastAction = 245;

// Traffic lights of the toolbar status.
constexpr int kNoTarget = 0;
constexpr int kOnReflector = 1;
constexpr int kIFMDistance = 2;
constexpr int kDistance = 3;
constexpr int kMeasuring = 4;
constexpr int kBusy = 5;
// Actions this side sends to the host's toolbar.
constexpr int kActionUnsolicitedMeasurement = 225;
// 225 and 228 lie inside the accepted action range but have no case in OnToolbarAction, so they do
// nothing if they come back from the host.
constexpr int kActionAutoHoming = 228;

// Acquisition modes the toolbar settings and the camera scan look at.
constexpr int kDiscreteMode = 0;
constexpr int kStableMode = 1;
constexpr int kSpatialScanMode = 2;
constexpr int kScanLinesMode = 15;
// Modes for which OnOVCScan loads scan regions when the host asks to load without measuring. Mode
// 15 is kept apart because it takes polylines instead.
bool HasScanRegions(int mode) {
    return mode == 14 || mode == 17 || mode == 18 || mode == 20;
}

// The host's lengths are inches; entities hold metres.
constexpr double kMetresPerInch = 0.0254;
// The reciprocal of kMetresPerInch. Values from the host are multiplied by 0.0254 and values sent
// to it by this one, so 0.0254 m goes out as 1 inch.
constexpr double kInchesPerMetre = 39.37007874015748;

// The default acquisition a measuring time of the toolbar stands for;
// empty for any other time.
QString DefaultAcquisitionForTime(double seconds, bool stable) {
    // Compares with a small tolerance because the time arrives as a floating-point number and may
    // be off in its last digits. A time of 0.5 matches the fast pair; 1.0 matches none of them and
    // gives the empty name.
    const auto is = [seconds](double value) { return std::abs(seconds - value) < 1e-9; };
    if (is(0.5))
        return stable ? Tr("Fast Stable Pt") : Tr("Fast Pt");
    if (is(2.0))
        return stable ? Tr("Standard Stable Pt") : Tr("Standard Pt");
    if (is(5.0))
        return stable ? Tr("Precise Stable Pt") : Tr("Precise Pt");
    return {};
}

// May be null, so callers test the result before they use the store.
MeasProfileWrapper* Store() {
    return VantorelApp::ProfileStore();
}

// Null when there is no main dialog or when it is of another class; callers test for that and
// leave out the window part of their work.
CVantorelDlg* MainWindow() {
    return dynamic_cast<CVantorelDlg*>(VantorelApp::MainDialog());
}

// The profile's acquisition and the store's acquisition of the same name,
// changed together.
struct AcquisitionPair {
    // Must be set before Apply runs, as it is dereferenced without a test.
    MAcquisition* own = nullptr;
    // Null when the store has no acquisition of that name, or when own already is the store's
    // object.
    MAcquisition* stored = nullptr;

    // The change may run twice, once per object, so it has to set absolute values. One that added
    // to the old value could leave the two objects different.
    template <class Fn> void Apply(Fn change) {
        change(*own);
        if (stored)
            change(*stored);
    }
};

// Acts on single and stable points; an acquisition of another kind is left as it is.
void SetFrontBack(MAcquisition& acquisition, bool on) {
    if (auto* single = DynamicDowncast<MSinglePt>(&acquisition))
        single->frontBack.SetValue(on ? 1 : 0);
    else if (auto* stable = DynamicDowncast<MStablePt>(&acquisition))
        stable->frontBack.SetValue(on ? 1 : 0);
}

// The host's values are checked before any of them is taken: a sample count
// below one or a rate at or below zero never finishes a point, and a count
// outside int range cannot be held at all.
// The lines that tell the host which of its values were refused; empty when
// every value can be taken.
QStringList RefusedSamplingValues(double samples, double rate) {
    // Both values are tested before returning, so the host hears of two bad values in one report.
    // With 0 samples and a rate of 0 the list has two lines.
    QStringList lines;
    if (!HostNumbers::Holds(HostNumbers::kSamplesPerPoint, samples))
        lines << QString::asprintf("%s %g: %s", qUtf8Printable(Tr("Samples/Pt.")), samples,
                                   qUtf8Printable(Tr("must be a whole number of at least 1.")));
    if (!HostNumbers::Holds(HostNumbers::kSampleRate, rate))
        lines << QString::asprintf("%s %g: %s", qUtf8Printable(Tr("Sample Rate (Hz)")), rate,
                                   qUtf8Printable(Tr("must be above 0.")));
    return lines;
}

// An increment is judged in the host's inches, before the conversion to metres, so the refusal
// quotes the number the operator typed on the host.
QStringList RefusedIncrement(double increment) {
    QStringList lines;
    if (!HostNumbers::Holds(HostNumbers::kScanIncrement, increment))
        lines << QString::asprintf("%s %g: %s", qUtf8Printable(Tr("Increment")), increment,
                                   qUtf8Printable(Tr("must be above 0.")));
    return lines;
}

// The seconds a single point of the acquisition measures for.
double MeasuringTime(const MAcquisition& acquisition) {
    // A timed single point holds its seconds directly. For the others the time follows from the
    // sampling: 500 samples at 1000 Hz give 0.5 s.
    if (const auto* timed = DynamicDowncast<MMeasTimeSinglePt>(&acquisition))
        return timed->measureTime.GetValue();
    // A rate of zero or below gives 0 s instead of a division by zero.
    const double rate = acquisition.sampleRate.GetValue();
    return rate > 0.0 ? acquisition.samplesPerPt.GetValue() / rate : 0.0;
}

} // namespace

// ---- Status and attributes -----------------------------------------------------------------

void VXTracker::SendMeasureText(const QString& text, double probeDiameter) {
    // The text and the probe diameter are put into the shared m_status first, because the send
    // that follows takes no arguments.
    m_status->measureText = text;
    m_status->probeDiameter = probeDiameter;
    SendTrackerStatus();
}

void VXTracker::UpdateToolbarStatus() {
    SendTrackerStatus();
}

void VXTracker::SetTrafficLightFromDistance() {
    // A missing tracker is treated like a missing distance. The kind of distance is asked for only
    // once there is a valid one. This sets the light without sending it; callers follow up with
    // SendTrackerStatus.
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box || !box->ValidDist())
        m_status->trafficLight = kNoTarget;
    else
        m_status->trafficLight = box->ValidIFMDist() ? kIFMDistance : kDistance;
}

// The host's toolbar hears of a measurement it did not ask for, or of the
// tracker homing itself: the action first, then the light for the time it
// runs; at the end the light follows the distance again.
void VXTracker::SendToolbarNotice(int actionCode, bool starts, int lightWithDistance) {
    // The box may be null here. A notice that starts then shows the busy light, and one that ends
    // shows no target.
    TkrUserBox* box = VantorelApp::TrackerService();
    if (starts) {
        VXIRCActionTracker action;
        action.actionCode = actionCode;
        SendVXIRCPacket(action);
        m_status->trafficLight = box && box->ValidDist() ? lightWithDistance : kBusy;
    } else {
        // The end of a notice sends no action packet; the host learns of it from the light in the
        // status.
        SetTrafficLightFromDistance();
    }
    SendTrackerStatus();
}

void VXTracker::SendUnsolicitedMeasurementNotification(bool measuring) {
    SendToolbarNotice(kActionUnsolicitedMeasurement, measuring, kMeasuring);
}

void VXTracker::SendAutoHomingNotification(bool homing) {
    // The interface is marked busy before the host is told that homing starts, and released before
    // it is told that homing has ended.
    SetInterfaceBusy(homing);
    SendToolbarNotice(kActionAutoHoming, homing, kIFMDistance);
}

std::array<bool, 5> VXTracker::ToolbarCapabilityFlags(int trackerType, bool totalStation,
                                                      bool overviewCamera, bool onRequest) {
    // The result depends on the arguments alone, and its order is that of capability1 to
    // capability5 in SendAttributes. A total station has the first flag off and the fourth on,
    // whatever the type's traits say.
    const TrackerTypeTraits& traits = TrackerTraits(trackerType);
    // The first and fifth flags come from different traits for a requested answer than for an
    // unrequested one, so the same tracker can report two sets.
    const bool flag1Off = onRequest ? traits.toolbarFlag1OffOnRequest : traits.toolbarFlag1Off;
    return {!flag1Off && !totalStation, overviewCamera, !traits.toolbarFlag3Off,
            traits.toolbarFlag4 || totalStation,
            onRequest ? traits.toolbarFlag5OnRequest : traits.toolbarFlag5};
}

void VXTracker::FillAttributes(VXIRCAttributesTracker& attributes) {
    // Without a store the packet keeps its defaults; SendAttributes still sends it with the
    // capability flags.
    MeasProfileWrapper* store = Store();
    if (!store)
        return;
    // Targets go out in store order with none left out, because activeTargetIndex below is a
    // position in that same list.
    for (int i = 0; i < store->targets.GetSize(); ++i) {
        const MTarget* target = store->targets.GetAt(i);
        attributes.targets.push_back({target->name, target->GetQSIndex(),
                                      target->GetToolbarQSIndex(),
                                      float(target->PlanarOffset() * kInchesPerMetre),
                                      float(target->RadialOffset() * kInchesPerMetre)});
    }
    attributes.activeTargetIndex = store->GetActiveTargetIndex();
    // With no active target the two 6D flags keep the packet's defaults.
    if (const MTarget* active = store->GetActiveTarget()) {
        attributes.sixD = active->reflector->is6D;
        attributes.sixDSecond = active->reflector->isTProbe;
    }
    for (int i = 0; i < store->profiles.GetSize(); ++i) {
        const MProfile* profile = store->profiles.GetAt(i);
        const MAcquisition* acquisition = profile->GetAc();
        // A profile without an acquisition is still listed, with mode -1, so that
        // currentProfileIndex keeps pointing at the right row.
        attributes.profiles.push_back({profile->name, acquisition ? acquisition->GetAcmode() : -1,
                                       profile->GetToolbarQSIndex(), 0.0f, 0.0f});
    }
    attributes.currentProfileIndex = store->currentProfileIndex;

    FillToolbarProfileSettings(attributes);
}

void VXTracker::FillToolbarProfileSettings(VXIRCAttributesTracker& attributes) {
    // FillAttributes has already checked that the store exists, and the lookup below relies on
    // that. A new caller must check it as well. The box may be null and is tested where it is
    // used.
    MeasProfileWrapper* store = Store();
    TkrUserBox* box = VantorelApp::TrackerService();
    // Profiles are looked up by their translated names. If one is not found, its fields keep the
    // packet's defaults.
    const auto profileNamed = [store](const char* name) -> const MProfile* {
        const int index = store->FindProfile(Tr(name));
        return index >= 0 ? store->profiles.GetAt(index) : nullptr;
    };
    // Passes a null profile through as a null acquisition, so a lookup and this call can be
    // chained without a test in between.
    const auto acquisitionOf = [](const MProfile* profile) -> const MAcquisition* {
        return profile ? profile->GetAc() : nullptr;
    };

    if (const MAcquisition* single = acquisitionOf(profileNamed("Single Pt. To VX"))) {
        attributes.singlePointTime = MeasuringTime(*single);
        attributes.singlePointSamples = single->samplesPerPt.GetValue();
        attributes.singlePointRate = single->sampleRate.GetValue();
    }
    // The stationary mode's flag (the outdoor mode) shows as -1 s.
    double seconds = 0.0;
    bool outdoor = false;
    // Has to come after the single-point block, since -1 replaces the time set there. It is the
    // same value ToolbarProfileSettings accepts with the emScon variant to switch this mode on.
    if (box && box->GetStationaryMeasMode(seconds, outdoor) && outdoor)
        attributes.singlePointTime = -1.0;

    if (const MAcquisition* stable = acquisitionOf(profileNamed("Stable Pt. To VX"))) {
        attributes.stablePointTime = MeasuringTime(*stable);
        attributes.stablePoints = stable->points.GetValue();
        attributes.stablePointSamples = stable->samplesPerPt.GetValue();
        attributes.stablePointRate = stable->sampleRate.GetValue();
    }
    if (const auto* scan =
            DynamicDowncast<MSpatialScan>(acquisitionOf(profileNamed("Spatial Scan To VX")))) {
        attributes.spatialScanIncrement = scan->increment.GetValue() * kInchesPerMetre;
        // Only the value 1 counts as a start trigger; any other setting shows as off.
        attributes.spatialScanStartTrigger = scan->startTrigger.GetValue() == 1;
        attributes.spatialScanLoop = scan->loop;
    }
    const MProfile* ball = profileNamed("Tooling Ball");
    if (const MAcquisition* acquisition = acquisitionOf(ball)) {
        // The same trait decides in ToolbarProfileSettings whether the sphere settings are a point
        // count or an increment. The two places must agree, or the host would show one setting and
        // change the other.
        if (box && TrackerTraits(box->GetTrackerType()).toolingBallByStablePoint) {
            attributes.toolingBallPoints = acquisition->points.GetValue();
        } else if (const auto* scan = DynamicDowncast<MSpatialScan>(acquisition)) {
            attributes.toolingBallIncrement = scan->increment.GetValue() * kInchesPerMetre;
            attributes.toolingBallStartTrigger = scan->startTrigger.GetValue() == 1;
        }
    }
    if (const auto* sphere = DynamicDowncast<MMakeSphere>(ball ? ball->GetOp() : nullptr)) {
        attributes.toolingBallLockRadius = sphere->sphereProfile.GetLockRadiusValue();
        attributes.toolingBallLockRadiusOn = sphere->sphereProfile.GetLockRadius();
    }
}

void VXTracker::SendTrackerAttributes() {
    // Unrequested attributes go out in toolbar mode only, so callers can call this after any
    // change without checking the mode. A request from the host is answered in either mode.
    if (Units::toolBarModeOn)
        SendAttributes(false);
}

void VXTracker::OnAttributesRequest(CObject* packet) {
    if (DynamicDowncast<VXIPAttributesRequest>(packet))
        SendAttributes(true);
}

void VXTracker::SendAttributes(bool requested) {
    VXIRCAttributesTracker attributes;
    FillAttributes(attributes);
    // Without a tracker the five capability flags keep the packet's defaults, while the targets
    // and profiles are still sent.
    if (TkrUserBox* box = VantorelApp::TrackerService()) {
        const std::array<bool, 5> flags = ToolbarCapabilityFlags(
            box->GetTrackerType(), box->IsTotalStation(), box->HasOverviewCamera(), requested);
        attributes.capability1 = flags[0];
        attributes.capability2 = flags[1];
        attributes.capability3 = flags[2];
        attributes.capability4 = flags[3];
        attributes.capability5 = flags[4];
    }
    SendVXIRCPacket(attributes);
}

// ---- Toolbar mode -----------------------------------------------------------------------------

void VXTracker::OnToolbarModeChanged(CObject* packet) {
    if (const auto* change = DynamicDowncast<VXIPToolbarModeChanged>(packet))
        ToolbarModeChanged(change->leave);
}

// Entering and leaving mirror each other: the mode flag, the dialog's look and the RMS monitor
// change together. The monitor can only be toggled, so its state is read first; a blind toggle
// would close a monitor that is already open.
void VXTracker::ToolbarModeChanged(bool leave) {
    TkrUserBox* box = VantorelApp::TrackerService();
    CVantorelDlg* dialog = MainWindow();
    if (leave) {
        Units::toolBarModeOn = false;
        if (dialog)
            dialog->ShowInToolbarMode(false);
        if (box && box->RMSMonitorIsPopped())
            box->ToggleRMSMonitor();
    } else {
        // Set before SendTrackerAttributes, which sends nothing while the flag is off.
        Units::toolBarModeOn = true;
        SendTrackerAttributes();
        if (MeasProfileWrapper* store = Store())
            store->EnsureToolbarProfiles();
        if (dialog)
            dialog->ShowInToolbarMode(true);
        if (box) {
            if (!box->RMSMonitorIsPopped())
                box->ToggleRMSMonitor();
            box->MinimizeRMSMonitorWindow();
            SetTrafficLightFromDistance();
            // The reflector light is a fallback for a beam on a reflector without a valid
            // distance. With a distance, the light chosen just before stays.
            if (m_status->trafficLight == kNoTarget && box->IsOnRetro())
                m_status->trafficLight = kOnReflector;
        }
        SendTrackerStatus();
    }
    // Done for both directions, with the sense turned round: leaving stores false, entering stores
    // true.
    if (box)
        box->SetWasInToolBarMode(!leave);
}

// ---- Toolbar actions ----------------------------------------------------------------------------

void VXTracker::OnToolbarAction(CObject* packet) {
    // Declared first so that it lives until the handler returns, through each early return and
    // each dialog opened below.
    InterfaceBusyHelper busy(this);
    const auto* action = DynamicDowncast<VXIRCActionTracker>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!action || !box)
        return;
    const int code = action->actionCode;
    // Stop is handled ahead of the switch and returns at once. The status follows only for a total
    // station.
    if (code == kStop) {
        box->Stop(false);
        if (box->IsTotalStation()) {
            m_status->changed = true;
            SendTrackerStatus();
        }
        return;
    }
    if (code < kFirstAction || code > kLastAction)
        return;
    // Null when the link is of another class. Only the weather and level actions need it, and they
    // are skipped then.
    auto* app = dynamic_cast<CVantorelApp*>(VantorelApp::Link());
    switch (code) {
    case kHome:
        box->Home(0.0);
        m_status->changed = true;
        SendTrackerStatus();
        break;
    case kSearch: {
        // The busy light is sent before the search starts, so the host shows it while the search
        // runs.
        m_status->trafficLight = kBusy;
        SendTrackerStatus();
        TkrProcessEndState endState;
        box->ADMSearchLock(endState, box->GetADMSearchRadius(), box->GetADMSeedDistance(), -1);
        // The light falls back to no target only if the search left neither a distance nor a power
        // lock. Otherwise this action sends no further status of its own.
        if (!box->ValidDist() && !box->IsPowerLockOn()) {
            m_status->trafficLight = kNoTarget;
            SendTrackerStatus();
        }
        break;
    }
    case kMotorsOff:
    case kMotorsOn: {
        const bool on = code == kMotorsOn;
        // The status changes only when the toggle reports success, so the host is not told of a
        // motor state that was not reached.
        if (box->ToggleMotors(on ? 1 : 0)) {
            m_status->motors = on;
            SendTrackerStatus();
        }
        break;
    }
    case kCameraOrDrive:
        // A total station gets the drive window even when it has an overview camera.
        if (box->HasOverviewCamera() && !box->IsTotalStation())
            box->PopCameraView();
        else
            box->PopDriveADMUI();
        break;
    case kTargetQuickSelect:
        ToolbarTargetQuickSelect(action->index, action->actionName);
        break;
    case kActiveTarget:
        // The attributes go out even without a messenger, so the toolbar shows the target that is
        // active afterwards, whether or not the change took place.
        if (UBMessenger* messenger = box->GetMessenger())
            messenger->SetActiveTargetByName(action->actionName);
        SendTrackerAttributes();
        break;
    case kChecks: {
        CVantorelDlg* dialog = MainWindow();
        // The selections are locked for the length of the checks. An early return added between
        // the two calls would leave the dialog locked.
        if (dialog)
            dialog->EnableSelections(false);
        box->TrackerSpecificOpChecks_Cals();
        if (dialog)
            dialog->EnableSelections(true);
        break;
    }
    case kAlarms:
        box->PopAlarmsDlg();
        SendTrackerStatus();
        break;
    case kDiscreteSettings:
    case kStableSettings:
    case kSpatialScanSettings:
    case kSphereSettings:
        // The four codes share one method, which reads the code again to decide how the packet's
        // fields are to be understood.
        ToolbarProfileSettings(*action);
        break;
    case kProfileQuickSelect:
        ToolbarProfileQuickSelect(action->index, action->actionName);
        break;
    case kLevelCompOff:
    case kLevelCompOn:
        box->SetLevelCompAndReInitIfNeeded(code == kLevelCompOn);
        break;
    case kWeather:
        if (app)
            app->WeatherSetUp();
        break;
    case kLevel:
    case kReInit:
        // Levelling needs the application and re-initialising only the tracker. Either may change
        // what the tracker sees, so the light is worked out anew before the status goes out.
        if (code == kLevel) {
            if (app)
                app->MeasureLevel();
        } else {
            box->ReInitTracker(true);
        }
        SetTrafficLightFromDistance();
        m_status->changed = true;
        SendTrackerStatus();
        break;
    case kResumeTracking:
        // Resumes only what the toolbar's own pause stopped. Tracking that was switched off with
        // kTrackingOff stays off.
        if (m_trackingPausedFromToolbar) {
            m_trackingPausedFromToolbar = false;
            box->ToggleTracking(true);
        }
        break;
    case kTrackingOff:
        if (box->IsTrackingOn())
            box->ToggleTracking(false);
        break;
    case kTrackingOn:
        if (!box->IsTrackingOn())
            box->ToggleTracking(true);
        break;
    case kLaserOn:
    case kLaserOff:
        box->ToggleLaser(code == kLaserOn ? 1 : 0);
        break;
    case kPowerSearchBack:
    case kPowerSearchOn:
        box->PowerSearch(false, code == kPowerSearchBack ? -1 : 1);
        break;
    case kPauseTracking:
        // The flag is set only if tracking was on, so a pause pressed while it is off does not
        // make a later resume switch it on.
        if (box->IsTrackingOn()) {
            m_trackingPausedFromToolbar = true;
            box->ToggleTracking(false);
        }
        break;
    case kPowerLockOn:
    case kPowerLockOff:
        box->TogglePowerLock(code == kPowerLockOn);
        break;
    case kChangeFace:
        box->ChangeFace();
        break;
    case kTrackerSettings:
        box->PopTrackerSpecificSettingsDlg();
        break;
    case kAnglesOnly:
    case kDistances:
        box->SetAnglesOnly(code == kAnglesOnly);
        break;
    case kFastPointStream:
        ToolbarFastPointStream();
        break;
    default:
        break;
    }
}

void VXTracker::ToolbarTargetQuickSelect(int slot, const QString& name) {
    MeasProfileWrapper* store = Store();
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!store || !box)
        return;
    // For the translated word for none, chosen stays -1 and nothing is activated. The loop below
    // then only clears the slot: with slot 3, the target holding 3 goes to 0, which stands for no
    // slot.
    int chosen = name == Tr("none") ? -1 : store->FindTarget(name);
    QString activated = chosen >= 0 ? name : QString();
    if (name != Tr("none") && chosen < 0) {
        // A new target: the one the operator adds, else the active one.
        const int before = store->targets.GetSize();
        // When the dialog is not confirmed, no slot changes. The attributes are sent again so the
        // host drops the choice it may already show.
        if (!store->PopReflectorsAndTargetsDlg(box)) {
            SendTrackerAttributes();
            return;
        }
        const int last = store->targets.GetSize() - 1;
        // A grown list means the operator added a target; the last one takes the slot and becomes
        // active. If nothing was added, the active target takes the slot, or the last one when
        // none is active. An empty store gives -1, and the loop has nothing to do.
        if (store->targets.GetSize() > before) {
            chosen = last;
            activated = store->targets[last]->name;
        } else {
            chosen = store->GetActiveTargetIndex();
            if (chosen < 0)
                chosen = last;
        }
    }
    // Gives the slot to the chosen target and takes it from any other in one pass, so two targets
    // do not hold the same slot.
    for (int i = 0; i < store->targets.GetSize(); ++i) {
        MTarget* target = store->targets.GetAt(i);
        if (i == chosen)
            target->SetQSIndex(slot);
        else if (target->GetQSIndex() == slot)
            target->SetQSIndex(0);
    }
    if (!activated.isEmpty()) {
        if (UBMessenger* messenger = box->GetMessenger())
            messenger->SetActiveTargetByName(activated);
    }
    SendTrackerAttributes();
}

void VXTracker::ToolbarProfileQuickSelect(int slot, const QString& name) {
    MeasProfileWrapper* store = Store();
    if (!store)
        return;
    const int chosen = store->FindProfile(name);
    // An unknown name returns before the slot is cleared, so a bad request does not cost the slot
    // its profile. The clearing word is the untranslated "None" here, while targets compare with a
    // translated "none".
    if (chosen < 0 && name != QStringLiteral("None"))
        return;
    // The slot is emptied first and given out afterwards, so it has one holder even when the
    // chosen profile already had it.
    for (int i = 0; i < store->profiles.GetSize(); ++i) {
        MProfile* profile = store->profiles.GetAt(i);
        if (profile->GetToolbarQSIndex() == slot)
            profile->SetToolbarQSIndex(0);
    }
    if (chosen < 0) {
        SendTrackerAttributes();
        return;
    }
    store->profiles.GetAt(chosen)->SetToolbarQSIndex(slot);
    QString reply;
    if (SetMeasProfileByName(name, reply))
        SendTrackerAttributes();
}

// Returns true when something was refused, and the caller must then return without changing
// anything. The reasons go to the log and to the host in one report.
bool VXTracker::RefuseToolbarSettings(const QString& profile, const QStringList& refused) {
    if (refused.isEmpty())
        return false;
    AppLog::Warning(QStringLiteral("toolbar settings of %1 refused: %2")
                        .arg(profile, refused.join(QLatin1Char(' '))));
    SendInstReport(Tr("Toolbar Settings Refused"), profile, refused);
    // The host's toolbar shows the settings the profile still has.
    SendTrackerAttributes();
    return true;
}

void VXTracker::ToolbarProfileSettings(const VXIRCActionTracker& action) {
    MeasProfileWrapper* store = Store();
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!store || !box)
        return;
    const int index = store->FindProfile(action.actionName);
    if (index < 0)
        return;
    MProfile& profile = *store->profiles.GetAt(index);
    const int code = action.actionCode;
    // For trackers that measure a tooling ball by stable points, the sphere button changes a point
    // count and expects a stable acquisition. For the others it changes a spatial scan.
    const bool stablePointsOnly =
        code == kSphereSettings && TrackerTraits(box->GetTrackerType()).toolingBallByStablePoint;
    const int mode = code == kDiscreteSettings || code == kStableSettings || stablePointsOnly
                         ? (code == kDiscreteSettings ? kDiscreteMode : kStableMode)
                         : kSpatialScanMode;
    AcquisitionPair pair;
    pair.own = profile.GetAc();
    // The profile's acquisition must be of the kind the button stands for. This keeps a
    // stable-point setting from being written into a scan that happens to carry the name sent.
    if (!pair.own || pair.own->GetAcmode() != mode)
        return;
    // The store's acquisition is found by name and changed along with the profile's own, so that
    // the two do not drift apart. It may be missing, and then only the profile's own is changed.
    const int stored = store->FindAcquisition(pair.own->name);
    pair.stored = stored >= 0 ? store->acquisitions.GetAt(stored) : nullptr;
    // The acquisition the profile takes from the store at the end.
    MAcquisition* taken = pair.stored;

    if (code == kDiscreteSettings || code == kStableSettings) {
        const bool stable = code == kStableSettings;
        const QString& variant = action.stringValue;
        const bool emScon = variant == QStringLiteral("emScon");
        const bool totalStation = variant == QStringLiteral("Total Station");
        if (emScon || totalStation) {
            // A time of -1 from emScon switches the outdoor mode on and keeps the acquisition. Any
            // other time is looked up as a default acquisition: 2.0 for a stable point picks
            // "Standard Stable Pt".
            if (emScon && action.value == -1.0) {
                box->SetStationaryMeasMode(-1.0, true);
            } else if (const QString name = DefaultAcquisitionForTime(action.value, stable);
                       !name.isEmpty()) {
                const int chosen = store->FindAcquisition(name);
                // Returns before the tracker's mode is touched, and the host gets the settings
                // that still hold.
                if (chosen < 0) {
                    SendTrackerAttributes();
                    return;
                }
                box->SetStationaryMeasMode(action.value, false);
                // From here on the changes go to the store's default acquisition, which the
                // profile takes at the end. The profile's previous acquisition is no longer
                // touched.
                pair = {store->acquisitions.GetAt(chosen), nullptr};
                taken = pair.own;
                if (totalStation)
                    SetFrontBack(*taken, action.firstFlag);
            }
            if (stable)
                pair.Apply([&](MAcquisition& a) { a.points.SetValue(action.index); });
            // Also covers a time that matches no default acquisition, where the pair still holds
            // the profile's own and nothing has set front and back yet.
            if (stable && totalStation)
                pair.Apply([&](MAcquisition& a) { SetFrontBack(a, action.firstFlag); });
        } else if (variant == QStringLiteral("samples and freq")) {
            // The packet's fields change meaning with the kind of point. For a stable point, index
            // is the number of points and value the samples; for a discrete point, index is the
            // samples. secondValue is the rate in both.
            const double samples = stable ? action.value : double(action.index);
            if (RefuseToolbarSettings(profile.name,
                                      RefusedSamplingValues(samples, double(action.secondValue))))
                return;
            // Runs only after both values were accepted, so a refused rate does not leave a new
            // sample count behind.
            pair.Apply([&](MAcquisition& a) {
                if (stable) {
                    a.points.SetValue(action.index);
                    a.samplesPerPt.SetValue(int(action.value));
                } else {
                    a.samplesPerPt.SetValue(action.index);
                }
                a.sampleRate.SetValue(action.secondValue);
            });
            // The profile keeps its own acquisition object.
            taken = nullptr;
        } else {
            // Any other variant can change only the number of stable points; for a discrete point
            // nothing is changed, and the attributes still go back to the host.
            if (stable)
                pair.Apply([&](MAcquisition& a) { a.points.SetValue(action.index); });
            taken = nullptr;
        }
    } else if (code == kSpatialScanSettings) {
        if (RefuseToolbarSettings(profile.name, RefusedIncrement(action.value)))
            return;
        // The second flag stands for a looping scan and wins over the first. With first off and
        // second on, the start trigger is 1, the stop trigger 2, loop is on and the iterations are
        // 0. With both off they are 0, 1, off and 1. An increment of 0.1 inch is stored as 0.00254
        // m.
        pair.Apply([&](MAcquisition& a) {
            if (auto* scan = DynamicDowncast<MSpatialScan>(&a))
                scan->increment.SetValue(action.value * kMetresPerInch);
            a.startTrigger.SetValue(action.firstFlag || action.secondFlag ? 1 : 0);
            a.stopTrigger.SetValue(action.secondFlag ? 2 : 1);
            a.loop = action.secondFlag;
        });
        profile.SetIterations(action.secondFlag ? 0 : 1);
    } else {
        // Stable-point trackers send no increment to check here; the lock radius below is set for
        // both kinds.
        if (stablePointsOnly) {
            pair.Apply([&](MAcquisition& a) { a.points.SetValue(action.index); });
        } else {
            if (RefuseToolbarSettings(profile.name, RefusedIncrement(action.value)))
                return;
            pair.Apply([&](MAcquisition& a) {
                if (auto* scan = DynamicDowncast<MSpatialScan>(&a))
                    scan->increment.SetValue(action.value * kMetresPerInch);
                a.startTrigger.SetValue(action.secondFlag ? 1 : 0);
            });
        }
        // Used on the profile's operation and on the store's operation of the same name, like the
        // pair of acquisitions. An operation that does not make a sphere is left alone.
        const auto sphere = [&](MOperation* operation) {
            if (auto* makeSphere = DynamicDowncast<MMakeSphere>(operation)) {
                makeSphere->SetLockRadiusValue(action.secondValue * kMetresPerInch);
                makeSphere->SetLockRadius(action.firstFlag);
            }
        };
        // With fewer than three parts the operation is not asked for, as it is dereferenced
        // without a null test.
        if (profile.GetPartCount() >= 3) {
            MOperation* operation = profile.GetOp();
            const int same = store->FindOperation(operation->name);
            sphere(operation);
            if (same >= 0)
                sphere(store->operations.GetAt(same));
        }
    }
    // Null when the sampling values were set directly or the store has no such acquisition; the
    // profile then keeps its own object with the changes made above.
    if (taken)
        profile.SetAc(*taken);
    SendTrackerAttributes();
}

// Borrows the "Fast Pt. To VX" profile: its operation is swapped for one that sends updates, the
// profile is selected and started, and the store's entry is put back afterwards.
void VXTracker::ToolbarFastPointStream() {
    MeasProfileWrapper* store = Store();
    TkrUserBox* box = VantorelApp::TrackerService();
    const QString name = Tr("Fast Pt. To VX");
    const int index = store ? store->FindProfile(name) : -1;
    if (index < 0 || !box)
        return;
    MProfile& profile = *store->profiles.GetAt(index);
    // The copy must be taken before the operation is replaced, since it is what the store gets
    // back at the end.
    const MProfile kept(profile);
    MSendUpdates updates;
    profile.SetOp(updates);
    QString reply;
    // Selected after the swap, so that the selection sees the profile with the update operation.
    // The profile is restored even when the selection fails.
    if (SetMeasProfileByName(name, reply)) {
        // A measurement that is already running is not started a second time.
        if (!box->IsMeasuring())
            StartMeasurement();
        SendTrackerAttributes();
    }
    // The stream leaves the profile in the store as it was.
    if (const int again = store->FindProfile(name); again >= 0)
        *store->profiles.GetAt(again) = kept;
}

// ---- The overview-camera scan ------------------------------------------------------------

void VXTracker::OnOVCScan(CObject* packet) {
    InterfaceBusyHelper busy(this);
    const auto* scan = DynamicDowncast<VXIPOVCScan>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = Store();
    if (!scan || !box || !store)
        return;
    if (box->ValidDist()) {
        // The current acquisition is handed over to the caller, so the smart pointer frees it at
        // the end of this block.
        std::unique_ptr<MAcquisition> acquisition(store->GetCurrentAcquisition());
        // A start trigger or a stable point keeps the light as it is; other acquisitions show
        // measuring at once. A missing acquisition counts as one of the others.
        const bool keep = acquisition && (acquisition->startTrigger.GetValue() == 1 ||
                                          acquisition->GetAcmode() == kStableMode);
        if (!keep)
            m_status->trafficLight = kMeasuring;
    } else {
        m_status->trafficLight = kBusy;
    }
    Delay(0.5, 1);
    SendTrackerStatus();
    // The camera scan is no stored profile, so it is started directly and no profile is selected.
    if (scan->profileName == QStringLiteral("OVC Scan")) {
        box->MeasureCameraScan();
        return;
    }
    QString reply;
    SetMeasProfileByName(scan->profileName, reply);
    // Without loadOnly the measurement starts here. Otherwise only the regions or lines are loaded
    // into the tracker, and the light goes back to what the distance says.
    if (!scan->loadOnly) {
        StartMeasurement();
        SendTrackerAttributes();
        return;
    }
    // Fetched anew, because the selection above may have changed the current acquisition since the
    // light was chosen.
    std::unique_ptr<MAcquisition> acquisition(store->GetCurrentAcquisition());
    const int mode = acquisition ? acquisition->GetAcmode() : MAcquisition::AcmodeNone;
    if (HasScanRegions(mode)) {
        ScanRegions regions;
        if (store->GetCurrentScanRegions(regions))
            box->LoadCurrentScanRegions(regions);
    } else if (mode == kScanLinesMode) {
        ScanPolyLines lines;
        if (store->GetCurrentScanPolyLines(lines))
            box->LoadCurrentScanLines(lines);
    }
    SendTrackerAttributes();
    SetTrafficLightFromDistance();
    m_status->changed = true;
    SendTrackerStatus();
}

// ---- Scanner clouds --------------------------------------------------------------------------

void VXTracker::OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) {
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    // While audible feedback runs, the cloud feeds the proximity check and is then emptied instead
    // of being sent to the host. The caller's cloud is changed, so it must not count on the points
    // afterwards.
    if (VantorelApp::AudibleFeedbackRunning()) {
        std::vector<Vector> points;
        for (const VXIPCloudBlock& block : cloud.blocks)
            for (const VXIPCloudBlockPt& point : block.points)
                points.emplace_back(point.x, point.y, point.z);
        AutoProximityCheckScanned(points);
        cloud.ClearCB();
    } else if (cloud.GetPointCount() > 0 && IsConnectedToVX()) {
        if (dialog) {
            cloud.collection = dialog->GetCollectionName();
            cloud.group = dialog->GetGroupName();
        }
        GetQuickSock()->SendPacket(cloud);
    }
    // Comes after the send, so this cloud still goes out under the old group name and the next one
    // gets the new. The group moves on even if nothing was sent.
    if (advanceGroup && dialog)
        dialog->IncrementGroupName();
}

void VXTracker::MinAngleFilterParameters(const QString& command, double& angle, double& distance) {
    // Both results are set to these negative values first, and each early return below leaves them
    // in place. Angle and distance are replaced together at the end, so a caller does not get one
    // new value with one old.
    angle = -420.0;
    distance = -42.0;
    const QString prefix = QStringLiteral("Min Angle Filter ");
    if (!command.startsWith(prefix))
        return;
    const QString rest = command.mid(prefix.size());
    // The spaces belong to the separators, so each number must stand between single words. "Min
    // Angle Filter 30 Degrees 2 Max Distance mm" splits into 30 and 2.
    const QString degrees = QStringLiteral(" Degrees ");
    const QString maxDistance = QStringLiteral(" Max Distance ");
    const qsizetype degreesAt = rest.indexOf(degrees);
    if (degreesAt < 0)
        return;
    const QString afterAngle = rest.mid(degreesAt + degrees.size());
    const qsizetype distanceAt = afterAngle.indexOf(maxDistance);
    if (distanceAt < 0)
        return;
    const std::optional<double> a =
        HostNumbers::Read(rest.left(degreesAt).trimmed(), HostNumbers::kFilterAngle);
    const std::optional<double> d =
        HostNumbers::Read(afterAngle.left(distanceAt).trimmed(), HostNumbers::kFilterDistance);
    if (!a || !d)
        return;
    angle = *a;
    // The distance is handed on in metres. With "mm" anywhere in the command a 2 becomes 0.002;
    // without it the number is taken as inches and becomes 0.0508.
    distance = command.indexOf(QStringLiteral("mm"), 1) >= 1 ? *d / 1000.0 : *d * 0.0254;
}

// ---- Text commands ----

namespace TextCommands {

Outcome RmsMonitor(MPCommand& c, bool show) {
    // The monitor offers only a toggle, so it is left alone when it is already in the wanted
    // state. Repeating the command is harmless.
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
    // The outcome is read back from the window, so a window that did not open or close counts as a
    // failure.
    return Of(c.dialog->IsBigWindowOpen() == open);
}

Outcome MinAngleFilter(MPCommand& c) {
    double angle = 0.0;
    double distance = 0.0;
    // A command that cannot be read is not refused here. Its negative values go on to the tracker,
    // and the outcome is whatever the tracker answers.
    VXTracker::MinAngleFilterParameters(c.command, angle, distance);
    return Of(c.box.SetMinAngFilterParameters(angle, distance));
}

} // namespace TextCommands
