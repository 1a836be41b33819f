// The instrument object's part in the remote controls: quick selects moved
// on from a remote, the host's toolbar quick select and inspection
// navigation.
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/macquisition.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/vxtracker_textcommand.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <memory>

namespace {

// Slots are numbered from 1 to 4, so this is both the count and the highest slot.
constexpr int kQuickSelectSlots = 4;
// Every slot once and the first again.
constexpr int kQuickSelectTries = 5;
// Asks the host's toolbar for its next quick select.
constexpr int kActionNextQuickSelect = 226;

// The scan modes a navigation pauses.
bool IsScanMode(int acmode) {
    return acmode == 2 || acmode == 3;
}

} // namespace

// Starts after the last slot that worked and takes the first one the dialog accepts. The stored
// slot changes only on success, so a round that finds nothing leaves the next call starting from
// the same place.
bool VXTracker::ActivateNextProfileQuickSelect() {
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    if (!dialog)
        return false;
    int slot = m_profileQuickSelect;
    for (int tries = 0; tries < kQuickSelectTries; ++tries) {
        // Wraps within 1 to 4: slot 2 gives 2 % 4 + 1 = 3, slot 4 gives 1, and a stored 0 also
        // gives 1.
        slot = slot % kQuickSelectSlots + 1;
        if (dialog->ActivateProfileQuickSelect(slot)) {
            m_profileQuickSelect = slot;
            SendTrackerAttributes();
            return true;
        }
    }
    return false;
}

// The same walk over the target slots, with a position of its own: moving the profile on does not
// move the target.
bool VXTracker::ActivateNextTargetQuickSelect() {
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    if (!dialog)
        return false;
    int slot = m_targetQuickSelect;
    for (int tries = 0; tries < kQuickSelectTries; ++tries) {
        slot = slot % kQuickSelectSlots + 1;
        if (dialog->ActivateTargetQuickSelect(slot)) {
            m_targetQuickSelect = slot;
            SendTrackerAttributes();
            return true;
        }
    }
    return false;
}

// Sends just the action code; the host picks the slot. Outside toolbar mode, or while a
// measurement runs, the request is dropped without a message.
void VXTracker::RequestNextToolbarQuickSelect() {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!Units::toolBarModeOn || !box || box->IsMeasuring())
        return;
    VXIRCActionTracker action;
    action.actionCode = kActionNextQuickSelect;
    SendVXIRCPacket(action);
}

void VXTracker::InspectionNavigation(int code) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    // The acquisition belongs to this function and is freed at its end. Without a store it stays
    // null, and then nothing is paused.
    const std::unique_ptr<MAcquisition> acquisition(store ? store->GetCurrentAcquisition()
                                                          : nullptr);
    // The decision is taken once and kept, so that the resume below matches the pause even if the
    // mode changes in between. A stop code never pauses the scan.
    const bool pause = box && code != VXIPInspectionNavigation::stop && acquisition &&
                       IsScanMode(acquisition->GetAcmode());
    // Must come before the packet, so that the scan is already paused when the host begins to
    // navigate.
    if (pause)
        box->PauseProcess();
    VXIPInspectionNavigation navigation;
    navigation.code = code;
    if (IsConnectedToVX())
        GetQuickSock()->SendPacket(navigation);
    if (pause) {
        box->PauseProcessAndWaitForMoveAndStable();
        box->ResumeProcess();
    }
}

// The target name fills both the point name and the target name, which therefore agree after this
// call.
void VXTracker::SetObservationNames(const QString& collection, const QString& group,
                                    const QString& target) {
    m_collectionName = collection;
    m_groupName = group;
    m_pointName = target;
    m_targetName = target;
}

// ---- Text commands ----

namespace TextCommands {

// Measures where the reflector is now and stores that as a remote under the given name, then makes
// it the active one. Nothing is stored if the distance is invalid or the measurement fails.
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
    // Only x is a length, so only x is scaled. With a factor of 25.4, an x of 10 becomes 254 while
    // y and z stay as they were.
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
    // Compared before the removal, while the active name is still the one the command found.
    const bool active = StringHelper::NameCompare(c.box.GetActiveRemoteName(), c.argument);
    const bool removed = c.box.RemoveRemotePt(c.argument);
    if (removed && active && c.dialog)
        c.dialog->ShowRemoteName(Tr("None Set"));
    return Of(removed);
}

Outcome GoToRemoteHome(MPCommand& c) {
    if (!c.box.SetActiveRemote(c.argument))
        return Outcome::Refused;
    // The name is shown once the remote is active, before the move, so it stays on display even if
    // the move then fails.
    if (c.dialog)
        c.dialog->ShowRemoteName(c.argument);
    return Of(c.box.GoRemote());
}

} // namespace TextCommands
