/*
 * Maps action codes to actions, names them for the user and carries them out. A caller turns a
 * stored code into an Action with ActionOf and passes it to Run, which sends it to a measuring
 * helper, the main dialog, the instrument object or the tracker service. Those objects are fetched
 * afresh for each action and may be absent, in which case an action that needs one generally
 * returns false. Names keeps the order of the list it is given, so a position in a combo box
 * equals the code that ActionOf expects.
 */
#include "vantorel/results/programmableactions.h"

#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/msendops.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <memory>

namespace ProgrammableActions {

namespace {

// No tracker service counts as not measuring. A true result therefore also tells the callers that
// the service exists, and they use it without a further test.
bool IsMeasuring() {
    TkrUserBox* box = VantorelApp::TrackerService();
    return box && box->IsMeasuring();
}

// The current operation sends updates or frame updates.
bool CurrentOperationSendsUpdates() {
    VantorelAppLink* app = VantorelApp::Link();
    MeasProfileWrapper* store = app ? app->GetProfileStore() : nullptr;
    // The caller owns the operation it gets from the store; the unique_ptr frees it on return.
    // Without an app link or a store it holds null, and the answer is false.
    const std::unique_ptr<MOperation> operation(store ? store->GetCurrentOperation() : nullptr);
    return operation && (operation->IsKindOf(RUNTIME_CLASS(MSendUpdates)) ||
                         operation->IsKindOf(RUNTIME_CLASS(MSendFrameUpdates)));
}

// The update stream's next sample goes to the host as a point when the
// stream runs with a valid distance; false when it does not.
bool SendNextUpdateAsPoint(bool inBatchOnly) {
    // Call this only after IsMeasuring returned true, since box is used below without a null test.
    // With inBatchOnly the stream must also be part of a batch of points. The request is just a
    // flag on the instrument: nothing is measured here.
    TkrUserBox* box = VantorelApp::TrackerService();
    VXTrackerLink* instrument = VantorelApp::Instrument();
    if (!instrument || (inBatchOnly && !instrument->IsMeasuringBatchOfPoints()) ||
        !CurrentOperationSendsUpdates() || !box->ValidDist())
        return false;
    instrument->SetSendMeasWithUpdate(true);
    return true;
}

// One button with three outcomes. When idle it starts a measurement; during an update stream
// within a batch it has the next sample sent as a point and the stream goes on; during any other
// measurement it stops.
bool StartStopMeasurement() {
    if (IsMeasuring()) {
        // Falls through to the stop whenever no point can be taken, so a stream in a batch is
        // stopped too if the distance is not valid.
        if (!SendNextUpdateAsPoint(true))
            VantorelApp::TrackerService()->Stop(true);
        return true;
    }
    VXTrackerLink* instrument = VantorelApp::Instrument();
    if (!instrument)
        return false;
    // Switched on just around the start and off again whether or not the start worked, so that
    // later measurements do not inherit the setting.
    instrument->SendUnsolicitedMeasurementNotification(true);
    const bool started = instrument->StartMeasurement();
    instrument->SendUnsolicitedMeasurementNotification(false);
    return started;
}

bool StartOrMeasureWatchUpdate() {
    // Unlike start/stop, this never ends a running measurement, and it does not ask for a batch.
    // It returns true even if no point could be requested.
    if (IsMeasuring()) {
        SendNextUpdateAsPoint(false);
        return true;
    }
    VXTrackerLink* instrument = VantorelApp::Instrument();
    if (!instrument)
        return false;
    bool notSet = false;
    // The profile is asked for by its translated name, so the name depends on the current
    // language. What the call leaves in notSet is not looked at.
    return instrument->MeasureWithProfile(Tr("Watch Update"), notSet, true);
}

bool PauseOrResumeMeasurement() {
    // With nothing running there is nothing to pause, and that counts as success.
    if (!IsMeasuring())
        return true;
    TkrUserBox* box = VantorelApp::TrackerService();
    if (box->ActiveProcessIsPaused())
        box->ResumeProcess();
    else
        box->PauseProcess();
    return true;
}

// Steps the group name if group is true, otherwise the target name; a step of 1 counts up and -1
// counts down.
bool StepName(bool group, int step) {
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    if (!dialog)
        return false;
    if (group)
        dialog->IncrementGroupName(step);
    else
        dialog->IncrementTargetName(step);
    return true;
}

// The actions the instrument object carries out.
bool RunOnInstrument(Action action) {
    VXTrackerLink* instrument = VantorelApp::Instrument();
    if (!instrument)
        return false;
    switch (action) {
    case Action::MeasureResume:
        return instrument->StartMeasurement();
    case Action::ToolbarOrProfileQuickSelect:
        // In toolbar mode the step is only requested and reported as done; otherwise the result of
        // switching the profile is passed on.
        if (!Units::toolBarModeOn)
            return instrument->ActivateNextProfileQuickSelect();
        instrument->RequestNextToolbarQuickSelect();
        return true;
    case Action::ProfileQuickSelect:
        return instrument->ActivateNextProfileQuickSelect();
    case Action::TargetQuickSelect:
        return instrument->ActivateNextTargetQuickSelect();
    case Action::NavigationNext:
        instrument->InspectionNavigation(VXIPInspectionNavigation::next);
        return true;
    case Action::NavigationPrevious:
        instrument->InspectionNavigation(VXIPInspectionNavigation::previous);
        return true;
    case Action::NavigationStop:
        instrument->InspectionNavigation(VXIPInspectionNavigation::stop);
        return true;
    case Action::RemoveLastPoint: {
        // Removing a point needs the VXInstBase interface. An instrument that does not implement
        // it makes the cast null, and the action fails.
        auto* host = dynamic_cast<VXInstBase*>(instrument);
        return host && host->RemoveLastMeasurementInVX(true);
    }
    // Reached only if Run sends an action here that has no case above; a new instrument action
    // needs an entry in both switches.
    default:
        return false;
    }
}

// The actions the tracker service carries out.
bool RunOnService(Action action) {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box)
        return false;
    switch (action) {
    case Action::WatchData: {
        // Live data needs the instrument as well as the service, because the transform to the
        // working frame comes from the instrument.
        VXTrackerLink* instrument = VantorelApp::Instrument();
        if (!instrument)
            return false;
        Transform tkrToWorking = instrument->GetTkrToWorking();
        box->ShowLiveData(tkrToWorking);
        return true;
    }
    case Action::ChangeFace:
        return box->ChangeFace();
    case Action::FindTarget:
        return box->ADMResetHere();
    case Action::RemoteHome:
        return box->GoRemote();
    case Action::Home:
        return box->Home(0.0);
    case Action::MotorsOff:
        return box->ToggleMotors(0);
    case Action::MotorsOn:
        return box->ToggleMotors(1);
    default:
        return false;
    }
}

} // namespace

// The English text doubles as the key that Names hands to the translation, so rewording one also
// affects its lookup there.
QString Name(Action action) {
    switch (action) {
    case Action::None:
        return QStringLiteral("none");
    case Action::StartStopMeas:
        return QStringLiteral("Start/Stop Meas");
    case Action::WatchUpdate:
        return QStringLiteral("Start/Meas Watch Update");
    case Action::PauseResume:
        return QStringLiteral("Pause/Resume Meas");
    case Action::MeasureResume:
        return QStringLiteral("Measure/Resume");
    case Action::WatchData:
        return QStringLiteral("Watch Data");
    case Action::IncrementGroup:
        return QStringLiteral("Increment Group");
    case Action::DecrementGroup:
        return QStringLiteral("Decrement Group");
    case Action::IncrementTarget:
        return QStringLiteral("Increment Target");
    case Action::DecrementTarget:
        return QStringLiteral("Decrement Target");
    case Action::ChangeFace:
        return QStringLiteral("Change Face");
    case Action::FindTarget:
        return QStringLiteral("Find Target");
    case Action::RemoteHome:
        return QStringLiteral("Remote Home");
    case Action::Home:
        return QStringLiteral("Home");
    case Action::CheckClosure:
        return QStringLiteral("Check Closure");
    case Action::MotorsOff:
        return QStringLiteral("Motors Off");
    case Action::MotorsOn:
        return QStringLiteral("Motors On");
    case Action::EndAcquisitionOK:
        return QStringLiteral("End Acquisition OK");
    // Two actions share this text, so an action cannot be found again from its name; use the code.
    case Action::ToolbarOrProfileQuickSelect:
    case Action::ProfileQuickSelect:
        return QStringLiteral("Iterate Quick Select Meas-Mode");
    case Action::NavigationNext:
        return QStringLiteral("Navigation Next");
    case Action::NavigationPrevious:
        return QStringLiteral("Navigation Previous");
    case Action::NavigationStop:
        return QStringLiteral("Navigation Stop");
    case Action::RemoveLastPoint:
        return QStringLiteral("Remove Last Point");
    case Action::TargetQuickSelect:
        return QStringLiteral("Iterate Quick Select Target");
    }
    return {};
}

QStringList Names(std::span<const Action> list) {
    QStringList names;
    for (const Action action : list)
        names.append(UlvoLang.Translate(Name(action)));
    return names;
}

// Codes come from saved records and may lie outside the list. With 11 entries, 0 to 10 are valid;
// for -1 or 11 the result is false and action is left untouched.
bool ActionOf(std::span<const Action> list, int code, Action& action) {
    if (code < 0 || code >= int(list.size()))
        return false;
    action = list[std::size_t(code)];
    return true;
}

// True means the action was carried out or there was nothing to do. There is no default label, so
// a compiler that checks enum switches can point out an action not routed here.
bool Run(Action action) {
    switch (action) {
    case Action::None:
        return true;
    case Action::StartStopMeas:
        return StartStopMeasurement();
    case Action::WatchUpdate:
        return StartOrMeasureWatchUpdate();
    case Action::PauseResume:
        return PauseOrResumeMeasurement();
    case Action::IncrementGroup:
        return StepName(true, 1);
    case Action::DecrementGroup:
        return StepName(true, -1);
    case Action::IncrementTarget:
        return StepName(false, 1);
    case Action::DecrementTarget:
        return StepName(false, -1);
    case Action::CheckClosure: {
        VantorelAppLink* app = VantorelApp::Link();
        return app && app->ClosureOpCheck();
    }
    case Action::EndAcquisitionOK:
        return false;
    case Action::WatchData:
    case Action::ChangeFace:
    case Action::FindTarget:
    case Action::RemoteHome:
    case Action::Home:
    case Action::MotorsOff:
    case Action::MotorsOn:
        // Actions grouped here must also have a case in RunOnService, or they end in its default
        // and return false.
        return RunOnService(action);
    case Action::MeasureResume:
    case Action::ToolbarOrProfileQuickSelect:
    case Action::ProfileQuickSelect:
    case Action::NavigationNext:
    case Action::NavigationPrevious:
    case Action::NavigationStop:
    case Action::RemoveLastPoint:
    case Action::TargetQuickSelect:
        return RunOnInstrument(action);
    }
    return false;
}

} // namespace ProgrammableActions
