// Measurements the host asks for, and the points that go back to it.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/hostlink/packets_toolbar.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/vxtracker_textcommand.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/tkrubprocessor.h"

#include <QTimer>
#include <memory>
#include <optional>

namespace {

// The acquisition mode of discrete single points and of stable points.
constexpr int kSinglePointMode = 0;
constexpr int kStablePointMode = 1;

} // namespace

// ---- Starting a measurement ---------------------------------------------------------

bool VXTracker::CheckMeasurementAllowed() {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!box || !store) {
        OnMeasurementDone(3);
        return false;
    }
    // The store's getters hand over objects that this function then owns. Holding each in a
    // unique_ptr frees them on every return below.
    std::unique_ptr<MTarget> target(store->GetActiveTargetCopy());
    std::unique_ptr<MAcquisition> acquisition(store->GetCurrentAcquisition());
    std::unique_ptr<MOperation> operation(store->GetCurrentOperation());
    // A missing target counts as not 6D: an operation that sends frames or frame updates is then
    // refused below, while the stable point check lets it pass.
    const bool sixD = target && target->reflector->is6D;
    const TrackerTypeTraits& traits = TrackerTraits(m_trackerType);
    if (traits.stablePointRefusesSixDProbe && acquisition &&
        acquisition->GetAcmode() == kStablePointMode && sixD) {
        OnMeasurementDone(3);
        SendInstReport(Tr("Invalid Measurement Attempted"), QString(),
                       {Tr("Can't do StablePt w/BProbe")});
        return false;
    }
    // The host gets the report in either mode. The operator's box appears only outside toolbar
    // mode and comes before the completion, so the request ends with 3 once the box has returned.
    if (operation && (operation->SendFrames() || operation->SendFrameUpdates()) && !sixD) {
        const QString text =
            Tr("Operation is Send Frames or Frame Updates. Selected target is not a 6D target.");
        SendInstReport(Tr("Invalid Measurement Attempted"), QString(), {text});
        if (!Units::toolBarModeOn)
            AfxMessageBox(text, MB_OK | MB_ICONERROR | MB_TOPMOST);
        OnMeasurementDone(3);
        return false;
    }
    if (!LetOwnWorkEnd()) {
        OnMeasurementDone(3);
        return false;
    }
    return !(traits.refusesMeasureWhileBusy && box->IsBusy());
}

// Runs the current profile's iterations from start to end and returns when they are over, so
// callers may set state before the call and reset it after. The answer and the completion code (2
// or 3) follow the last iteration that ran: if the second of three fails without asking to stop
// and the third succeeds, the request ends with 2.
bool VXTracker::StartMeasurement() {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!box || !store) {
        OnMeasurementDone(3);
        return false;
    }
    // Own work gets its chance to end before IsMeasuring is asked; in the other order it could be
    // reported to the host as a measurement already running.
    if (!LetOwnWorkEnd()) {
        OnMeasurementDone(3);
        return false;
    }
    if (box->IsMeasuring()) {
        SendInstReport(Tr("Cannot Start Measurement"), QString(),
                       {Tr("Instrument is already measuring.")});
        OnMeasurementDone(3);
        return false;
    }
    if (!CheckMeasurementAllowed())
        return false;
    ReadNamesFromDialog();
    if (m_targetName.isEmpty())
        SetTargetName(Tr("1"));
    // The increment choices are read once for the whole run, and ProcessIteration uses the group's
    // after each process. Without a dialog the members keep their earlier values.
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog()) {
        m_autoIncrementGroup = dialog->IsAutoIncrementGroup();
        m_autoIncrementTarget = dialog->IsAutoIncrementTarget();
    }

    // A count of 0 in the profile stands for iterating without end. Discrete single points are
    // marked as iterating for 0 or for 2 and more; a count of 1, or another acquisition mode,
    // leaves the mark off.
    int count = store->GetCurrentIterations();
    {
        std::unique_ptr<MAcquisition> acquisition(store->GetCurrentAcquisition());
        box->SetIteratingDiscretePts(acquisition && acquisition->GetAcmode() == kSinglePointMode &&
                                     (count == 0 || count > 1));
    }
    if (count == 0)
        count = kEndlessIterations;
    bool measured = false;
    // Cleared before the loop so that a stop from an earlier run doesn't end this one. The loop
    // looks at it between iterations, so the iteration under way still finishes its own handling.
    m_iterationsStopped = false;
    for (int i = 1; i <= count && !m_iterationsStopped; ++i) {
        // Names are taken anew for each iteration, because ProcessIteration may have moved the
        // dialog to the next group or target.
        NamesFromDialog();
        OnMeasurementInitiated(m_collectionName, m_groupName, m_targetName,
                               store->GetCurrentProfileName());
        bool stop = false;
        measured = MeasureIteration(i, stop);
        if (stop)
            break;
    }
    OnMeasurementDone(measured ? 2 : 3);
    // A trigger whose sample never came ends with the measurement.
    EndSampleRequest(3, false);
    if (m_heartbeatStopped)
        OnHeartbeatStopped();
    // All early returns above come before the mark is set. A return added between there and here
    // would have to clear it too.
    box->SetIteratingDiscretePts(false);
    if (Units::toolBarModeOn) {
        SetTrafficLightFromDistance();
        m_status->changed = true;
        SendTrackerStatus();
    }
    return measured;
}

// Runs one process and turns its data into geometry. The result tells whether this iteration
// measured; stop tells the caller's loop to end. They are independent: a failed process that the
// operator did not abort returns false and leaves stop false, so the next iteration still runs.
bool VXTracker::MeasureIteration(int iteration, bool& stop) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    std::unique_ptr<MAcquisition> acquisition(store ? store->GetCurrentAcquisition() : nullptr);
    std::unique_ptr<MOperation> operation(store ? store->GetCurrentOperation() : nullptr);
    if (!box || !acquisition || !operation) {
        stop = true;
        return false;
    }
    // The processor keeps working with the raw operation pointer, so the operation must be
    // declared before it and outlive it.
    TkrUBProcessor processor(this, operation.get(), box->GetQuietMode(), box->GetQuietModeMin(),
                             box->GetQuietModeMinVal());
    processor.SetBasePointName(m_targetName);
    const int count = store->GetCurrentIterations();
    // With a count of 3, iterations 1 and 2 are not the last and 3 is. With a count of 0 the limit
    // is kEndlessIterations, as in StartMeasurement.
    const bool last = iteration >= (count == 0 ? kEndlessIterations : count);
    // What follows the process runs once, at its end: a window opened above
    // the progress dialog (an operator's box) may hold the dialog's loop, and
    // the host's request then ends at once rather than when the box closes,
    // when no iteration follows.
    std::optional<bool> measured;
    const auto afterProcess = [&](bool ok, const TkrProcessEndState& end) {
        if (measured)
            return;
        // Set before any work, so a second call returns at once, even one arriving while
        // ProcessIteration still runs. It also gives every early return below a result of false.
        measured = false;
        if (!ok) {
            stop = end.ProcessEndCode == TkrProcessEndState::EndStateUserAbort;
            return;
        }
        // A stop that ends a single point as done before the point was taken,
        // or a scan before its first point, leaves nothing measured: the
        // request fails and no iteration follows.
        const bool singlePoint = DynamicDowncast<MSinglePt>(acquisition.get()) ||
                                 DynamicDowncast<MStablePt>(acquisition.get()) ||
                                 DynamicDowncast<MSteadyPt>(acquisition.get());
        if (singlePoint && processor.GetPointsTaken() == 0) {
            AppLog::Info(QStringLiteral("The point was stopped before it was taken."));
            stop = true;
            return;
        }
        if (!singlePoint && end.ProcessEndCode == TkrProcessEndState::EndStateUserDone &&
            processor.GetPointsReceived() == 0) {
            AppLog::Info(QStringLiteral("The scan was stopped before its first point."));
            stop = true;
            return;
        }
        measured = ProcessIteration(processor, *acquisition, *operation);
    };
    // Taken before the process starts, so the callback names the request that was open then, not
    // whichever is open when the process ends.
    const std::uint32_t request = OpenRequestNumber();
    TkrProcessEndState endState;
    const bool ok = box->DoMeasurement(
        acquisition.get(), &processor, endState, iteration,
        [&](bool done, const TkrProcessEndState& end) {
            afterProcess(done, end);
            // Only the last iteration, or one that ends the
            // iterations, ends the request; the others go on.
            if ((last || stop) && EndMeasurementAtProcessEnd(request, *measured ? 2 : 3)) {
                // The request is over, so the loop must not go on. A waiting sample request is
                // ended here as well, since StartMeasurement reaches its own call only after
                // DoMeasurement has returned.
                stop = true;
                EndSampleRequest(3, false);
            }
        });
    // Does the work when DoMeasurement returned without running the callback; otherwise it changes
    // nothing. Either way measured holds a value afterwards, which the dereference below relies
    // on.
    afterProcess(ok, endState);
    return *measured;
}

// The two-shot setting must reach the processor before MakeGeometry uses its points. It is on when
// front and back are measured and sendFtBkPointsAs is anything but 1. The names advance
// afterwards, ready for the next iteration.
bool VXTracker::ProcessIteration(TkrUBProcessor& processor, MAcquisition& acquisition,
                                 MOperation& operation) {
    if (auto* single = DynamicDowncast<MSinglePt>(&acquisition))
        processor.SetTwoShots(single->frontBack.GetValue() &&
                              single->sendFtBkPointsAs.GetValue() != 1);
    else if (auto* stable = DynamicDowncast<MStablePt>(&acquisition))
        processor.SetTwoShots(stable->frontBack.GetValue() &&
                              stable->sendFtBkPointsAs.GetValue() != 1);
    const bool measured = processor.MakeGeometry();
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    const auto nextGroup = [dialog](bool restartTarget) {
        if (!dialog)
            return;
        dialog->IncrementGroupName();
        if (restartTarget)
            dialog->SetTargetName(Tr("1"));
    };
    // Sent points start the new group at target "1"; clouds and frame updates move the group on
    // and keep the target name. Points take precedence when an operation sends both.
    if (m_autoIncrementGroup && operation.SendPoints())
        nextGroup(true);
    else if (m_autoIncrementGroup && (operation.SendCloudPts() || operation.SendFrameUpdates()))
        nextGroup(false);
    // A fitted geometry with its cardinal points takes a name of its own.
    if (measured && operation.GetFitGeometryKind() != -1 && operation.makeCardinalPts.GetValue()) {
        // When points are sent under group increment, the branch above has already advanced the
        // group and reset the target, so nothing is done here.
        if (!m_autoIncrementGroup) {
            StringHelper::IncrementName(m_pointName);
            SetTargetName(m_pointName);
        } else if (!operation.SendPoints()) {
            nextGroup(true);
        }
    }
    return measured;
}

bool VXTracker::SetMeasProfileByName(const QString& name, QString& reply) {
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!box || !store)
        return false;
    if (!LetOwnWorkEnd()) {
        reply = Tr("Stopped by the host.");
        return false;
    }
    // A running measurement gets one delay to finish before the request is refused as busy.
    if (box->IsMeasuring())
        Delay(5.0, 1);
    if (box->IsMeasuring()) {
        reply = Tr("Instrument is busy.");
        return false;
    }
    if (!store->SetMeasureProfileByName(name, reply))
        return false;
    // Refilled only after the store accepted the profile, so a refused name leaves the dialog's
    // list as it was.
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog())
        dialog->FillProfileCombo();
    return true;
}

void VXTracker::OnMPConfigureAndMeasure(CObject* packet) {
    auto* request = DynamicDowncast<VXIPMPConfigureAndMeasure>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !box) {
        OnMeasurementDone(3);
        return;
    }
    if (!LetOwnWorkEnd()) {
        OnMeasurementDone(3);
        return;
    }
    if (box->IsBusy() || box->IsMeasuring()) {
        request->replyText = Tr("Instrument is busy.");
        SendInstReport(Tr("MP Configure and Measure Command Failed"), QString(),
                       {Tr("Instrument is busy")});
        OnMeasurementDone(3);
        return;
    }
    // The names go through the handler that serves the host's own packet. They are set before the
    // profile, so they stay changed even when the profile is then refused.
    VXIPSetCollectionGroupTarget names;
    names.collection = request->collection;
    names.group = request->group;
    names.target = request->target;
    OnSetCollectionGroupTarget(&names);
    // An empty profile name keeps the current profile and leaves the packet's result untouched.
    if (!request->profileName.isEmpty()) {
        request->result = SetMeasProfileByName(request->profileName, request->replyText);
        // The request ends here: measuring on would use the profile current
        // before and complete the request a second time.
        if (!request->result) {
            OnMeasurementDone(3);
            return;
        }
    }
    if (!CheckMeasurementAllowed())
        return;
    // Without wait the request ends with 2 once names and profile are set; measure and
    // measuringTime are not looked at.
    if (!request->wait) {
        OnMeasurementDone(2);
        return;
    }
    if (request->measure) {
        // The flag covers just this run. StartMeasurement returns after its last iteration and
        // completes the request itself, so nothing is completed here.
        m_timedMeasurement = request->measuringTime > 0.0;
        m_measuringTime = request->measuringTime;
        StartMeasurement();
        m_timedMeasurement = false;
        return;
    }
    // Nothing is measured on this path: it waits for the request to be completed elsewhere. The
    // timer refreshes stillPending every millisecond while events flow, and the wait holds its
    // address, so both must live until Wait returns.
    if (request->measuringTime > 0.0) {
        bool stillPending = IsRequestPending();
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [&] { stillPending = IsRequestPending(); });
        poll.start();
        bool abort = false;
        Blocking(request->measuringTime, &stillPending, &abort).Wait();
    }
    // A wait of no time is over at once: the request ends as one that ran out.
    if (IsRequestPending())
        OnMeasurementDone(3);
}

// ---- Points to the host -------------------------------------------------------------

// ---- Operations of the host link that come later ---------------------------------------

// A photo the station's camera window sends: it goes to the host as it
// stands. No host request asked for it, so no completion follows.
void VXTracker::OnImage(VXIPImage& image) {
    // Without a host connection the photo is dropped silently; a failed send is only logged, and
    // the caller learns of neither.
    if (!IsConnectedToVX())
        return;
    if (!GetQuickSock()->SendPacket(image))
        AppLog::Warning(
            QStringLiteral("The photo %1 could not be sent to the host").arg(image.name));
}

// ---- Text commands ----

namespace TextCommands {

// The group advances only after a successful measurement, so a failed one can be repeated under
// the same names. Without a dialog no names change and the command still counts as done.
Outcome MultiSmr(MPCommand& c) {
    if (!c.box.PerformIVisionMultiSMRMeasurement())
        return Outcome::Failed;
    if (c.tracker.IsAutoIncrementGroup() && c.dialog) {
        c.dialog->IncrementGroupName();
        c.dialog->SetTargetName(Tr("1"));
    }
    return Outcome::Done;
}

} // namespace TextCommands
