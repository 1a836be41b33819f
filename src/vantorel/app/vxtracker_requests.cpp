// The host's measurement requests beyond configure-and-measure: a named
// profile, several measurements, the arm-controlled profile, the numbered
// instrument actions, the probe's trigger and a batch of points.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mprofile.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/weaselwrapper.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

// Begins with a line break so that it can be appended directly to either error text in
// MeasureWithProfile.
QString ProfileHint() {
    return Tr("\nYou can export your meas profiles to preserve them, and 'Restore Defaults' to "
              "re-create.");
}

// The instrument actions by code.
enum InstrumentAction {
    // These values are compared with the action code in the host's packet, so they cannot be
    // renumbered on this side alone.
    kActionMeasure = 0,
    kActionMeasureAtPosition = 1,
    kActionPointAt = 2,
    kActionHome = 3,
    kActionWatchUpdates = 4,
    kActionStop = 5,
    kActionSearchLock = 6,
};

// The trigger kinds of a probe.
constexpr int kTriggerStop = 0;
// A kind other than these two ends its request with code 3 in OnTriggerProbeMeasurement.
constexpr int kTriggerMeasure = 1;

} // namespace

// ---- Measuring with a profile ----------------------------------------------------------

bool VXTracker::MeasureWithProfile(const QString& name, bool& notSet, bool showMessages) {
    // The caller must clear notSet first, because it is only ever raised here. False with notSet
    // still clear means that the measurement could not run or start, not that the profile was at
    // fault.
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!box || !store || !LetOwnWorkEnd() || box->IsMeasuring())
        return false;
    if (!store->ShowProfileByName(name)) {
        notSet = true;
        if (showMessages)
            MessageBox(Tr("The profile '%1' could not be shown.").arg(name) + ProfileHint(),
                       Tr("Error Setting Measure Mode - Not Visible"), MB_OK | MB_ICONERROR);
        return false;
    }
    QString reply;
    // On failure the reply carries the reason, which is shown ahead of the hint.
    if (SetMeasProfileByName(name, reply))
        return StartMeasurement();
    notSet = true;
    if (showMessages)
        MessageBox(reply + ProfileHint(), Tr("Error Setting Measure Mode"), MB_OK | MB_ICONERROR);
    return false;
}

// Measures once with the profile that is already set. The batch uses it after setting the watch
// profile itself.
bool VXTracker::MeasureWithActiveTargetReflector() {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!box || !store || !box->ValidDist())
        return false;
    // The reflector has to be active before the measurement starts; if it cannot be set, nothing
    // is measured.
    if (!box->SetActiveReflectorByName(store->GetActiveTargetReflectorName())) {
        AfxMessageBox(Tr("Could not set active reflector."));
        return false;
    }
    NamesFromDialog();
    bool stop = false;
    return MeasureIteration(1, stop);
}

// Prefers the profile named for watching, and falls back to the first temporal scan that sends
// updates. The first try is silent because the second may still succeed; the second shows its
// errors.
bool VXTracker::MeasureWatchUpdate() {
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!store)
        return false;
    const QString watch = Tr("Watch Update");
    bool notSet = false;
    if (store->FindProfile(watch) >= 0) {
        const bool measured = MeasureWithProfile(watch, notSet, false);
        // Falling back is only for a profile that could not be set. If it was set and the
        // measurement failed, or the instrument was not free, that result is final.
        if (!notSet)
            return measured;
    }
    QStringList names;
    QList<int> indices;
    // The call to names.first() below relies on a true result bringing at least one name.
    if (!store->FindProfilesByTypes(QStringLiteral("Temporal Scan"), QStringLiteral("Send Updates"),
                                    names, indices))
        return false;
    notSet = false;
    return MeasureWithProfile(names.first(), notSet, true);
}

// Each way out has to end the host's request: code 2 after a stop, 3 after a refusal. A started
// measurement is left to end it later, unless no request is pending by then.
void VXTracker::OnMPMultiMeasure(CObject* packet) {
    auto* request = DynamicDowncast<VXIPMPMultiMeasure>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !box) {
        OnMeasurementDone(3);
        return;
    }
    const QString title = Tr("MP Multi Measure Command Failed");
    // A stop is heard at once; anything else lets the program's own work end.
    if (request->stop) {
        // Raised before the busy test, so a series between two iterations, when nothing may look
        // busy, still learns of the stop.
        m_iterationsStopped = true;
    } else if (!LetOwnWorkEnd()) {
        OnMeasurementDone(3);
        return;
    }
    // The program's own work is stopped too: a request waiting for it ends.
    if (box->IsBusy() || box->IsMeasuring() || (request->stop && IsBusyWithOwnWorkOnly())) {
        if (request->stop) {
            box->Stop(true);
            OnMeasurementDone(2);
            return;
        }
        request->replyText = Tr("Instrument is busy.");
        SendInstReport(title, QString(), {Tr("Instrument is busy")});
        OnMeasurementDone(3);
        return;
    }
    // A stop that finds nothing running counts as done and ends with 2, not as a failure.
    if (request->stop) {
        OnMeasurementDone(2);
        return;
    }
    // The result and the reply text are written into the packet itself, which is why it is not
    // const here.
    request->result = SetMeasProfileByName(request->profileName, request->replyText);
    if (!request->result) {
        SendInstReport(title, QString(),
                       {QString::asprintf(qUtf8Printable(Tr("Profile '%s' could not be set.")),
                                          qUtf8Printable(request->profileName))});
        OnMeasurementDone(3);
        return;
    }
    if (CheckMeasurementAllowed()) {
        // The offset holds just for this start. It is taken back right after, so that a later
        // measurement begun locally does not inherit the host's time offset.
        box->SetTimeStampOffsetFromVX(request->timeStampOffset, true);
        StartMeasurement();
        box->SetTimeStampOffsetFromVX(0.0, false);
    }
    // A refusal without a report of its own still ends the request.
    if (IsRequestPending())
        OnMeasurementDone(3);
}

void VXTracker::OnSetMeasProfile(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPSetMeasProfile>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!request || !box || !store)
        return;
    // A request without start is a stop. It skips the wait for the program's own work, since that
    // work is among the things it ends.
    if (!request->start) {
        if (box->IsBusy() || box->IsMeasuring() || IsBusyWithOwnWorkOnly())
            box->Stop(false);
        return;
    }
    if (!LetOwnWorkEnd() || box->IsMeasuring() || box->IsBusy())
        return;
    if (TrackerTraits(m_trackerType).lacksPointScans) {
        MessageBox(Tr("This tracker does not support point scans."), Tr("Not Supported"),
                   MB_OK | MB_ICONERROR);
        return;
    }
    // The name leads to the profile, the profile to its acquisition, and the acquisition's name to
    // its entry in the store. A break at any of these steps leaves the index at -1, and one
    // message covers them all.
    const QString name = store->trackArmProfileName;
    const int index = store->FindProfile(name);
    MProfile* profile = index >= 0 ? store->profiles.GetAt(index) : nullptr;
    MAcquisition* acquisition = profile ? profile->GetAc() : nullptr;
    const int stored = acquisition ? store->FindAcquisition(acquisition->name) : -1;
    if (stored < 0) {
        MessageBox(Tr("Could not set meas profile ") +
                       QString::asprintf("%s.\n", qUtf8Printable(name)) +
                       Tr("Go to Settings >> Tracker >> VX Interaction >> Measurement Requests >> "
                          "Arm Controlled Profile "),
                   Tr("No Valid Profile"), MB_OK | MB_ICONERROR);
        return;
    }
    // The arm starts the measurement: the profile waits for no button.
    MAcquisition& armed = *store->acquisitions.GetAt(stored);
    // Kept so that the user's own settings can be put back once the call below returns.
    const int startTrigger = armed.startTrigger.GetValue();
    const double delay = armed.delayBeforeMeas.GetValue();
    // The reference points into the store, so this changes the stored acquisition. SetAc then
    // hands the change to the profile, and both steps are repeated below to restore them.
    armed.startTrigger.SetValue(0);
    profile->SetAc(armed);
    bool notSet = false;
    // The result is ignored so that the restoring lines below run whether or not the measurement
    // started.
    MeasureWithProfile(name, notSet, true);
    armed.startTrigger.SetValue(startTrigger);
    armed.delayBeforeMeas.SetValue(delay);
    profile->SetAc(armed);
}

// ---- Instrument actions and triggers -----------------------------------------------------

void VXTracker::OnInstrumentAction(CObject* packet) {
    const auto* action = DynamicDowncast<VXIPInstrumentAction>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!action || !box)
        return;
    // An active scanner is enough to go on, even if the tracker itself is not started.
    if (!box->IsStarted() && !box->IsScannerActive()) {
        SendAutoMeasFailedMsg();
        return;
    }
    // A stop must not wait here, or it would wait for the very work it is meant to end.
    if (action->actionCode != kActionStop && !LetOwnWorkEnd()) {
        // Stopped before it started: it ends as each kind ends refused.
        if (action->actionCode == kActionMeasure || action->actionCode == kActionWatchUpdates)
            OnMeasurementDone(3);
        else
            RefuseInstrumentActionWhileBusy(action->actionCode);
        return;
    }
    if (box->IsBusy()) {
        RefuseInstrumentActionWhileBusy(action->actionCode);
        return;
    }
    // Only these three actions read the position from the packet; the others run with whatever it
    // holds ignored.
    const bool usesPosition = action->actionCode == kActionMeasureAtPosition ||
                              action->actionCode == kActionPointAt ||
                              action->actionCode == kActionSearchLock;
    // A search at length 0 searches at the seed distance.
    Vector requested = action->position;
    // For example, with a seed distance of 120 a requested x of 0 becomes 120, while a requested
    // 80 stays 80. The packet itself is left unchanged.
    if (action->actionCode == kActionSearchLock && requested.x == 0.0)
        requested.x = box->GetADMSeedDistance();
    // Actions without a position get a default vector, so the test below can fail only for those
    // that need one.
    const std::optional<Vector> target = usesPosition ? HostTarget(requested) : Vector();
    if (!target) {
        SendAutoMeasFailedMsg();
        return;
    }
    TkrProcessEndState endState;
    switch (action->actionCode) {
    case kActionMeasure:
        if (!StartMeasurement())
            SendAutoMeasFailedMsg();
        break;
    case kActionMeasureAtPosition: {
        // The names are read before the measurement, so that the point is taken under what the
        // dialog shows now.
        ReadNamesFromDialog();
        Vector position;
        double ppm = 0.0;
        if (!MeasureAtPosition(*target, position, ppm, endState))
            SendAutoMeasFailedMsg();
        break;
    }
    case kActionPointAt:
        // The seed distance follows the requested one only after the pointing succeeded; a failed
        // move keeps the old seed.
        if (box->PointAt(endState, *target, false))
            box->SetADMSeedDistance(action->position.x);
        // Done whether or not the pointing succeeded.
        if (m_holdPositionOff)
            box->ADMResetHere();
        break;
    case kActionHome:
        box->Home(0.0);
        SendAutoMeasFailedMsg();
        break;
    case kActionWatchUpdates:
        MeasureWatchUpdate();
        break;
    // A stop for a busy box was already handled by RefuseInstrumentActionWhileBusy; this one
    // reaches the box when it is not busy.
    case kActionStop:
        box->Stop(false);
        break;
    case kActionSearchLock: {
        if (!box->ADMSearchLock(endState, box->GetADMSearchRadius(), requested.x, -1))
            break;
        Vector position;
        // If no current position can be read, the last good one stands in, so the host still gets
        // an update after a successful search.
        if (!box->PollPosition(position, false))
            position = box->GetLastGoodTkrPosDHV();
        float radial = 0.0f;
        float planar = 0.0f;
        ActiveTargetOffsets(radial, planar, 0.0f);
        // A position without a distance is never sent as a valid one.
        SendUpdatePoint(VXdhvInches::FromMeasuredInches(position), position.x > 0.0, &radial,
                        &planar, false, false);
        break;
    }
    default:
        break;
    }
}

// While a process runs the stop stops it; the others cannot start, and each
// says so the way it reports a failure, so no request waits for good.
void VXTracker::RefuseInstrumentActionWhileBusy(int actionCode) {
    switch (actionCode) {
    case kActionStop:
        if (TkrUserBox* box = VantorelApp::TrackerService())
            box->Stop(false);
        break;
    case kActionMeasure:
    case kActionWatchUpdates:
        // These two are ended through OnMeasurementDone, which gives only a code, so the report
        // supplies the action number and the reason.
        SendInstReport(Tr("Instrument Action Failed"), QString(),
                       {QString::asprintf("%s %d", qUtf8Printable(Tr("Action")), actionCode),
                        Tr("Instrument is busy")});
        OnMeasurementDone(3);
        break;
    case kActionMeasureAtPosition:
    case kActionPointAt:
    case kActionHome:
    case kActionSearchLock:
        SendAutoMeasFailedMsg();
        break;
    default:
        break;
    }
}

// Picks one of three ways: audible feedback, an active scanner, or an ordinary measurement. The
// box is used unchecked, so the caller must have made sure that it exists, as
// OnTriggerProbeMeasurement does.
void VXTracker::TriggerStop() {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (VantorelApp::AudibleFeedbackRunning()) {
        // Scanner data is blocked before the feedback is cleared, so that new data is held back
        // first.
        if (box->IsScannerActive())
            box->BlockScannerData(true);
        WeaselWrapper* feedback = VantorelApp::AudibleFeedback();
        feedback->Clear();
        feedback->Stop();
        if (box->IsBusy() || IsBusyWithOwnWorkOnly())
            box->Stop(false);
        ProcessCompleted(2);
        return;
    }
    // Without feedback a scanner is left running; only the request is ended.
    if (box->IsScannerActive()) {
        ProcessCompleted(2);
        return;
    }
    // Raised before the stop, because the batch loop reads it as soon as its measurement returns.
    // Otherwise the loop would take the stopped point for a failure and leave without its cancel
    // report.
    m_triggerStop = true;
    int code = 2;
    if (box->IsMeasuring()) {
        // Only a measurement that refuses to stop turns the code into 3; stopping the program's
        // own work leaves it at 2.
        if (!box->Stop(false))
            code = 3;
    } else if (IsBusyWithOwnWorkOnly()) {
        box->Stop(false);
    }
    ProcessCompleted(code);
    if (UBMessenger* messenger = box->GetMessenger())
        messenger->SetVXIRCMeasureStoppedAndUpdateBeamState();
}

// The trigger's own request ends with the sample it asks for; one that finds
// nothing to trigger ends at once.
void VXTracker::TriggerMeasurement() {
    // Starts a measurement if none runs, and otherwise asks the running one for a sample. The
    // caller has already checked the box and let the program's own work end.
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (box->IsScannerActive() || !store) {
        ProcessCompleted(3);
        return;
    }
    if (!box->IsMeasuring()) {
        StartMeasurement();
        return;
    }
    // The operation is owned here and freed on return. One that sends no updates has no sample to
    // give, so the trigger ends with 3.
    std::unique_ptr<MOperation> operation(store->GetCurrentOperation());
    if (!operation || !operation->SendUpdates()) {
        ProcessCompleted(3);
        return;
    }
    // A locked probe with a valid distance is triggered directly and answers at once, without
    // going through the pending sample.
    if (box->IsLockedOnIProbe() && box->ValidDist()) {
        ProcessCompleted(box->TriggerIProbeMeas() ? 2 : 3);
        return;
    }
    // A sample asked for before still waits: this trigger asks for the same.
    EndSampleRequest(3, false);
    // The old request was ended first because its number is replaced here. The open request's
    // number is kept so that the later sample answers this trigger and not another.
    m_pendingSample.AskFor(OpenRequestNumber());
}

// Number 0 means that nobody waits for a sample. Then nothing is sent unless evenUnasked is set,
// which reports the code under number 0.
void VXTracker::EndSampleRequest(int code, bool evenUnasked) {
    const std::uint32_t number = m_pendingSample.End();
    if (number || evenUnasked)
        OnMeasurementDoneFor(number, code);
}

// Switching off is the success path: a waiting trigger ends with 2, and nothing is sent if none
// waits.
void VXTracker::SetSendMeasWithUpdate(bool on) {
    if (on)
        m_pendingSample.Want();
    else
        // A processor took the sample as a point.
        EndSampleRequest(2, false);
}

void VXTracker::OnTriggerProbeMeasurement(CObject* packet) {
    const auto* trigger = DynamicDowncast<VXIPTriggerProbeMeasurement>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    // A trigger that finds nothing to act on still ends.
    if (!trigger || !box || (!box->IsStarted() && !box->IsScannerActive())) {
        ProcessCompleted(3);
        return;
    }
    // A stop acts at once, while a measure trigger first lets the program's own work end and fails
    // with 3 if it does not.
    if (trigger->kind == kTriggerStop) {
        TriggerStop();
    } else if (trigger->kind == kTriggerMeasure) {
        if (LetOwnWorkEnd())
            TriggerMeasurement();
        else
            ProcessCompleted(3);
    } else
        ProcessCompleted(3);
}

// ---- A batch of points ---------------------------------------------------------------------

void VXTracker::OnMeasureBatchOfPoints(CObject* packet) {
    // Takes the points in order, each under the watch profile. The loop never raises
    // m_positionCheckCount itself: it goes up elsewhere while a measurement runs, and the loop
    // only compares it.
    const auto* batch = DynamicDowncast<VXIPMeasureBatchOfPoints>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    // One batch at a time: a second request ends at once.
    if (m_batchRunning) {
        // Leaves before any batch state is touched, since that state belongs to the batch already
        // running.
        ProcessCompleted(3);
        return;
    }
    if (!batch || !box || !store || !box->IsStarted()) {
        OnMeasurementDone(3);
        return;
    }
    if (!LetOwnWorkEnd()) {
        OnMeasurementDone(3);
        return;
    }
    if (!box->HasADM()) {
        AfxMessageBox(Tr("ADM is not present on this tracker, cannot auto measure."),
                      MB_OK | MB_ICONINFORMATION);
        OnMeasurementDone(3);
        return;
    }
    if (!box->TkrCanStreamData()) {
        AfxMessageBox(Tr("This tracker cannot stream data, cannot measure batch of points."),
                      MB_OK | MB_ICONINFORMATION);
        OnMeasurementDone(3);
        return;
    }
    // The last of the refusals. All of them come before the flags are set, so they have nothing to
    // undo.
    if (batch->points.empty() || !dialog) {
        OnMeasurementDone(3);
        return;
    }
    // From here on each path must reach the end of the function, or later batches would be refused
    // for good. The stop flag is cleared because an earlier trigger may have left it set.
    m_batchRunning = true;
    m_positionCheck = true;
    m_positionCheckCount = 0;
    m_triggerStop = false;
    const int count = int(batch->points.size());
    const QString watch = Tr("Watch Update");
    for (const VXIPBatchPoint& point : batch->points) {
        // The suffixes are common to the whole batch: group "A" with suffix "1" becomes "A1".
        const QString group = point.group + batch->groupSuffix;
        const QString target = point.target + batch->targetSuffix;
        dialog->SetGroupName(group);
        dialog->SetTargetName(target);
        // Tested after the names are set, so the report names the point that was about to start.
        // If point 3 of 5 is stopped uncounted, it names point 4 and says 2 of 5 were measured.
        if (m_triggerStop) {
            SendInstReport(
                Tr("Measure Bath of Points Cancelled"), QString(),
                {QString::asprintf("at point %s::%s", qUtf8Printable(group),
                                   qUtf8Printable(target)),
                 QString::asprintf("Measured %d of %d pts", m_positionCheckCount, count)});
            break;
        }
        VXIPServoView view;
        view.tolerance = batch->tolerance;
        view.tolerance2 = batch->tolerance2;
        view.position = point.position;
        view.name = QString::asprintf("%s_%s", qUtf8Printable(group), qUtf8Printable(target));
        if (IsConnectedToVX())
            GetQuickSock()->SendPacket(view);
        // The reference, the tolerance and the count before must all be in place before the watch
        // starts, as the measurement may check positions while it runs.
        m_positionReference = point.position;
        m_positionTolerance = batch->tolerance;
        const int before = m_positionCheckCount;
        QString reply;
        bool measured = false;
        // Set again for each point, so a profile changed in between does not carry over.
        if (store->ShowProfileByName(watch) && SetMeasProfileByName(watch, reply))
            measured = MeasureWithActiveTargetReflector();
        // A stop trigger ends the watch too; the next point reports it.
        if (!measured && m_positionCheckCount == before && !m_triggerStop)
            break;
    }
    m_positionCheck = false;
    // Runs after a full batch as well as after an early exit, so the last watch does not go on
    // once the batch is over.
    box->Stop(false);
    VXIPServoView end;
    // Tells the host to end the servo view, whichever way the loop was left.
    end.end = true;
    if (IsConnectedToVX())
        GetQuickSock()->SendPacket(end);
    m_triggerStop = false;
    // A trigger still waiting for a sample gets none now that the watch has stopped, so it ends
    // with 3.
    EndSampleRequest(3, false);
    // Cleared before the completion goes out, so that a host answering it with another batch is
    // not refused.
    m_batchRunning = false;
    // Of 5 points, 5 counted gives 2, 3 counted gives 4 for a partial batch, and none gives 3.
    ProcessCompleted(m_positionCheckCount == count ? 2 : m_positionCheckCount > 0 ? 4 : 3);
}
