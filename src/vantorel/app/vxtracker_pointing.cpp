// The host's requests that point the tracker, search and lock the ADM,
// measure single points with the auto-measurement acquisition, ask for
// position updates and the 6D stream, and recover the beam.
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/base/vxdhvinches.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/msinglept.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"
#include "vantorel/app/beamrecovery.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/vxtracker_textcommand.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <cmath>
#include <memory>
#include <optional>

namespace {

// The update request codes.
constexpr int kOneUpdate = 1;
constexpr int kCheckLogSwitch = 5;
constexpr int kUpdateStream = 6;
constexpr int kStartSixDStream = 2;

// The acquisition modes of the scans that stream frames.
constexpr int kSpatialScanMode = 2;
constexpr int kTemporalScanMode = 3;

// The offsets an update carries when no target is active, inches.
constexpr float kNoTargetOffset = 0.75f;

// Who asked for dynamic recovery of the beam.
constexpr int kRecoverOnCircle = 0;
constexpr int kPointAtCircle = 1;

} // namespace

// Turns the host's distance and two angles into Cartesian coordinates, then flips the sign of z: a
// converted (10, 5, 2) becomes (10, 5, -2). Position updates do not pass through here.
Vector VXTracker::HostPositionToXYZ(const Vector& position) {
    Vector xyz = position.RTPtoXYZ();
    xyz.z = -xyz.z;
    return xyz;
}

// x is the distance and y and z are the angles, checked as the host sent them, before any
// conversion. The refusals are collected rather than stopping at the first, so one log line names
// each bad number.
bool VXTracker::IsPointablePosition(const Vector& position) {
    QStringList refused;
    if (!HostNumbers::Holds(HostNumbers::kADMSeedDistance, position.x))
        refused << HostNumbers::RefusalLine(HostNumbers::kADMSeedDistance, position.x);
    for (const double angle : {position.y, position.z})
        if (!HostNumbers::Holds(HostNumbers::kPointingAngle, angle))
            refused << HostNumbers::RefusalLine(HostNumbers::kPointingAngle, angle);
    if (refused.isEmpty())
        return true;
    AppLog::Warning(
        QStringLiteral("Host position refused: %1").arg(refused.join(QLatin1Char(' '))));
    return false;
}

// Joins the check and the conversion, so that a handler gets Cartesian coordinates only for a
// position that passed. An empty result means the handler must refuse the request.
std::optional<Vector> VXTracker::HostTarget(const Vector& position) {
    if (!IsPointablePosition(position))
        return std::nullopt;
    return HostPositionToXYZ(position);
}

// Without a profile store both offsets stay at the fallback. The store takes planar before radial
// and works in doubles, while this method hands out radial first and in floats: keep the two
// orders apart when changing a call.
void VXTracker::ActiveTargetOffsets(float& radial, float& planar, float fallback) const {
    double planarInches = fallback;
    double radialInches = fallback;
    if (MeasProfileWrapper* store = VantorelApp::ProfileStore())
        store->GetActiveTargetOffsets(planarInches, radialInches);
    radial = float(radialInches);
    planar = float(planarInches);
}

// Turns a point's result into the completion number: 3 when not measured, 4 when measured but
// beyond the tolerance, 2 when within it. The sign of ppm does not matter and the limit itself
// passes: with a tolerance of 10, -12 gives 4 and 10 gives 2.
int VXTracker::PointCompletion(bool measured, double ppm) const {
    if (!measured)
        return 3;
    return std::abs(ppm) > m_autoMeas->ppmTolerance.GetValue() ? 4 : 2;
}

// Builds the callback that ends the request when the point's process ends, which may be before the
// measuring call returns. The request number is taken now, while this request is the open one, so
// the callback cannot end a later request by mistake. It holds this, so it must not outlive the
// tracker.
VXTracker::PointEndedBeneathWindow VXTracker::EndAtThePointsProcess() {
    return [this, request = OpenRequestNumber()](bool measured, double ppm) {
        EndMeasurementAtProcessEnd(request, PointCompletion(measured, ppm));
    };
}

// ---- Single points ----------------------------------------------------------------------

bool VXTracker::IsSendablePoint(const MeasuredPoint& measured) {
    // One infinite or NaN coordinate is enough to refuse the point.
    const auto finite = [](const Vector& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    // The back-face position counts only if front/back measuring is on and its value is not
    // negative. With a back value of -1 the back position is ignored, and a good front point still
    // goes out.
    const bool backGoesAlong = m_autoMeas->frontBack.GetValue() && measured.backValue >= 0.0;
    if (finite(measured.dhv) && (!backGoesAlong || finite(measured.backDhv)))
        return true;
    AppLog::Warning(QStringLiteral("Measured point refused: its position is not finite."));
    SendInstReport(Tr("Point Not Measured"), QString(),
                   {Tr("The tracker gave a position that is not finite.")});
    return false;
}

// Sends one measured point with its offsets, weather and controller sampling texts. position and
// ppm are filled only once the point has passed the check, so after a refusal they keep what the
// caller put in.
bool VXTracker::SendMeasuredPoint(MeasuredPoint& measured, WeatherMan& weather, bool frontBackWait,
                                  Vector& position, double& ppm) {
    if (!IsSendablePoint(measured))
        return false;
    TkrUserBox* box = VantorelApp::TrackerService();
    const MSinglePt& point = *m_autoMeas;
    position = measured.dhv;
    ppm = measured.value;
    QString input;
    QString output;
    // The two texts stay empty unless the controller did the sampling.
    if (point.sampleOnController.GetValue()) {
        input = box->GetControllerSamplingInputParams();
        output = box->GetControllerSamplingOutputParams();
    }
    // The second face's shot settles before the point goes out.
    if (frontBackWait && point.frontBack.GetValue())
        Delay(0.5, 0);
    float radial = 0.0f;
    float planar = 0.0f;
    ActiveTargetOffsets(radial, planar, 0.0f);
    // A weather record the facade did not read leaves the latest weather.
    if (!weather.IsMarkedNotRead() && weather.AllValid()) {
        // The members keep the last good reading, so a point measured without a new one goes out
        // with the weather known before it.
        m_temperature = weather.GetTemperature();
        m_pressure = weather.GetPressure();
        m_humidity = weather.GetHumidity();
    }
    // Local floats, because the send call takes addresses of floats and the members are converted
    // from them here.
    float temperature = float(m_temperature);
    float pressure = float(m_pressure);
    float humidity = float(m_humidity);
    SendAutoMeasDiscretePt(measured.dhv, measured.value, measured.rejected, measured.backDhv,
                           measured.backValue, measured.backRejected, &radial, &planar,
                           &temperature, &pressure, &humidity, QString(), input, output);
    return true;
}

// Measures one point with the settings of the auto-measurement acquisition and sends it. Returns
// true only if the point was both measured and sent, so a point refused as not finite counts as
// not measured for the caller.
bool VXTracker::MeasureAndSendPoint(TkrProcessEndState& endState, Vector& position, double& ppm,
                                    bool frontBackWait,
                                    const PointEndedBeneathWindow& endedBeneathWindow) {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box)
        return false;
    const MSinglePt& point = *m_autoMeas;
    WeatherMan weather;
    // Marked before the measurement, so that SendMeasuredPoint can tell a record nobody filled
    // from a real reading.
    weather.MarkNotRead();
    MeasuredPoint measured;
    // The point goes out once, at its process's end or at the return,
    // whichever comes first.
    std::optional<bool> sent;
    // The optional holds three states: empty for not handled yet, true for sent, false for failed.
    // If the process's end has already sent the point, the call at the return finds true and hands
    // it back without a second message.
    const auto send = [&](bool ok) {
        if (sent)
            return *sent;
        if (ok) {
            sent = SendMeasuredPoint(measured, weather, frontBackWait, position, ppm);
            return *sent;
        }
        sent = false;
        // A point measured but refused says why; the request then fails.
        const QString refusal = box->TakePointRefusal();
        // An empty refusal means there is no reason to tell; the host then learns of the failure
        // from the completion alone.
        if (!refusal.isEmpty())
            SendInstReport(Tr("Point Not Measured"), QString(), {refusal});
        return false;
    };
    // The callback captures this function's locals by reference, so it may run only until this
    // call returns.
    const bool ok = box->MeasureDiscretePt(
        endState, measured.xyz, measured.dhv, measured.value, measured.rejected, measured.backXyz,
        measured.backDhv, measured.backValue, measured.backRejected, weather,
        point.samplesPerPt.GetValue(), point.sampleRate.GetValue(),
        point.sampleOnController.GetValue(), point.frontBack.GetValue(),
        point.sendFtBkPointsAs.GetValue(), point.ppmTolerance.GetValue(),
        point.autoOutlierRejection.GetValue(), point.autoOutlierThreshold.GetValue(),
        !box->GetQuietMode(), !box->GetQuietModeMin(), box->GetQuietModeMinVal(), true,
        [&](bool done, const TkrProcessEndState&) {
            // The point goes out before the request is ended, so the host has the point when it
            // hears of the completion. The order also matters for ppm, which send fills and the
            // next call reads.
            const bool pointSent = send(done);
            if (endedBeneathWindow)
                endedBeneathWindow(pointSent, ppm);
        });
    return send(ok);
}

// The host's variant asks for the half-second pause before a front/back point is sent.
bool VXTracker::MeasureDiscretePtForHost(TkrProcessEndState& endState, Vector& position,
                                         double& ppm,
                                         const PointEndedBeneathWindow& endedBeneathWindow) {
    return MeasureAndSendPoint(endState, position, ppm, true, endedBeneathWindow);
}

// Measures without a callback and without the front/back pause. The position and ppm are dropped;
// only whether the point went out is returned.
bool VXTracker::MeasureAndSendDiscretePt() {
    TkrProcessEndState endState;
    Vector position;
    double ppm = 0.0;
    return MeasureAndSendPoint(endState, position, ppm, false);
}

// Reaches the target in one of two ways: a single driver call that moves and measures, or a search
// and lock followed by the ordinary point measurement. The target must already be in the Cartesian
// form HostTarget returns.
bool VXTracker::MeasureAtPosition(const Vector& target, Vector& position, double& ppm,
                                  TkrProcessEndState& endState,
                                  const PointEndedBeneathWindow& endedBeneathWindow) {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box)
        return false;
    const MSinglePt& point = *m_autoMeas;
    // The combined call is used only if the tracker supports it and is not set to wait for a
    // target; otherwise the search below takes that setting into account.
    if (box->CanDoRuvavGoAndMeasure() && !box->GetADMWaitForTarget()) {
        MeasuredPoint measured;
        // The combined call takes a duration instead of a sample count: 100 samples at 50 per
        // second make 2 seconds.
        const double seconds = point.samplesPerPt.GetValue() / point.sampleRate.GetValue();
        // The point goes out once, at its process's end or at the return,
        // whichever comes first.
        std::optional<bool> sent;
        const auto send = [&](bool ok) {
            if (!sent) {
                // The combined call gives no weather, so it is read here, and only for a point
                // that succeeded. On failure the && keeps anything from being sent.
                WeatherMan weather;
                QString source;
                if (ok)
                    box->ReadWeather(weather, source);
                sent = ok && SendMeasuredPoint(measured, weather, false, position, ppm);
            }
            return *sent;
        };
        const bool ok = box->RuvavGoAndMeasure(
            endState, measured.xyz, measured.dhv, measured.value, measured.rejected,
            measured.backXyz, measured.backDhv, measured.backValue, measured.backRejected, target,
            seconds, point.frontBack.GetValue(), point.sendFtBkPointsAs.GetValue(), 10,
            [&](bool done, const TkrProcessEndState&) {
                // Same order as in MeasureAndSendPoint: send fills ppm, then the request is ended
                // with it.
                const bool pointSent = send(done);
                if (endedBeneathWindow)
                    endedBeneathWindow(pointSent, ppm);
            });
        return send(ok);
    }
    // Without a lock nothing is measured or sent, and the callback is not called; the caller
    // completes the request from the false it gets.
    if (!box->ADMGoToSearchLock(endState, target, box->GetADMSearchRadius(),
                                long(box->GetADMTimeout()), box->GetADMWaitForTarget()))
        return false;
    return MeasureDiscretePtForHost(endState, position, ppm, endedBeneathWindow);
}

// ---- Pointing and the ADM -------------------------------------------------------------------

void VXTracker::OnPointAt(CObject* packet) {
    // Points the tracker without measuring, which is why the request ends through ProcessCompleted
    // and not OnMeasurementDone. A tracker that has not been started is accepted if its scanner is
    // active.
    const auto* request = DynamicDowncast<VXIPPointAt>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !box || (!box->IsStarted() && !box->IsScannerActive())) {
        ProcessCompleted(3);
        return;
    }
    // Checked before the wait and before a running process is paused, so a bad position disturbs
    // nothing.
    const std::optional<Vector> target =
        HostTarget(Vector(request->distance, request->horizontalAngle, request->verticalAngle));
    if (!target) {
        SendAutoMeasFailedMsg();
        ProcessCompleted(3);
        return;
    }
    if (!LetOwnWorkEnd()) {
        ProcessCompleted(3);
        return;
    }
    bool pointed = false;
    // Work still measuring here is not the tracker's own, or did not end in time. It is paused
    // before the move, and the pointing then runs without a user interface.
    if (box->IsMeasuring()) {
        box->PauseProcess();
        pointed = box->PointAtNoUI(*target);
    } else {
        TkrProcessEndState endState;
        pointed = box->PointAt(endState, *target, false);
    }
    // The ADM seed distance follows the host's distance only after a pointing that succeeded;
    // after a failed one, the old seed still stands. It is set before the reset below.
    if (pointed)
        box->SetADMSeedDistance(request->distance);
    // The reset runs even after a failed pointing, but never turns it into
    // success: the host would take a point the tracker never reached.
    if (m_holdPositionOff && !box->ADMResetHere())
        pointed = false;
    ProcessCompleted(pointed ? 2 : 3);
}

// The dialog's names are read first and the request's names laid over them; the other way round,
// the dialog would overwrite what the host asked for. An empty name leaves the dialog's. Names
// taken from the request are also written to the dialog, so the two agree.
void VXTracker::TakeRequestNames(const QString& collection, const QString& group,
                                 const QString& target) {
    ReadNamesFromDialog();
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    if (!collection.isEmpty()) {
        m_collectionName = collection;
        if (dialog)
            dialog->SetCollectionName(collection);
    }
    if (!group.isEmpty()) {
        m_groupName = group;
        if (dialog)
            dialog->SetGroupName(group);
    }
    if (!target.isEmpty()) {
        m_targetName = target;
        if (dialog)
            dialog->SetTargetName(target);
    }
}

void VXTracker::OnADMSearchLock(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPADMSearchLock>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    // The order counts: the pointers are checked before use, and own work gets its chance to end
    // before IsMeasuring is asked. Asked earlier, a background poll could be taken for a
    // measurement and refuse the host.
    if (!request || !box || !LetOwnWorkEnd() || box->IsMeasuring()) {
        OnMeasurementDone(3);
        return;
    }
    // Tells the host with 4 that the tracker is not started, apart from the 3 for a busy tracker
    // or a bad packet.
    if (!box->IsStarted()) {
        OnMeasurementDone(4);
        return;
    }
    TakeRequestNames(request->collection, request->group, request->target);
    TkrProcessEndState endState;
    Vector position;
    double ppm = 0.0;
    bool measured = false;
    // With a valid distance the beam already has its target, and the search is skipped. If the
    // search fails, measured stays false and the request ends with 3.
    if (box->ValidDist() ||
        box->ADMSearchLock(endState, box->GetADMSearchRadius(), box->GetADMSeedDistance(), -1)) {
        // The point is to be taken in the front face, so the tracker is turned before the
        // measurement starts.
        box->EnsureInFrontFace();
        measured = MeasureDiscretePtForHost(endState, position, ppm, EndAtThePointsProcess());
    }
    OnMeasurementDone(PointCompletion(measured, ppm));
}

void VXTracker::OnADMPointCheck(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPADMPointCheck>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    // Besides the checks of OnADMSearchLock, this needs an ADM and at least one position, since
    // positions[0] is read next.
    if (!request || !box || !LetOwnWorkEnd() || box->IsMeasuring() || !box->IsStarted() ||
        request->positions.IsEmpty() || !box->HasADM()) {
        OnMeasurementDone(3);
        return;
    }
    // Only the first position of the packet is used.
    const std::optional<Vector> target = HostTarget(request->positions[0]);
    if (!target) {
        SendAutoMeasFailedMsg();
        OnMeasurementDone(3);
        return;
    }
    // The names are taken over only after the target has passed, so a refused position leaves them
    // unchanged.
    TakeRequestNames(request->collection, request->group, request->target);
    TkrProcessEndState endState;
    Vector position;
    double ppm = 0.0;
    const bool measured =
        MeasureAtPosition(*target, position, ppm, endState, EndAtThePointsProcess());
    OnMeasurementDone(PointCompletion(measured, ppm));
}

// ---- Updates ------------------------------------------------------------------------------------

void VXTracker::OnUpdateRequest(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPUpdateRequest>(packet);
    // Handled before the tracker service and the store are asked for, so the switch works without
    // either.
    if (request && request->requestCode == kCheckLogSwitch) {
        m_checkLogOn = request->flag != 0;
        return;
    }
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    // An update request has no completion to send: when it cannot be served, it simply returns.
    if (!request || !box || !store)
        return;
    if (request->requestCode == kOneUpdate) {
        // A position the program polls by itself is no measurement of the
        // host's: the update waits for it.
        if (!LetOwnWorkEnd())
            return;
        float radial = 0.0f;
        float planar = 0.0f;
        Vector position;
        // Without a distance the host still gets a position: a fresh poll or, if that fails, the
        // last good one. It is sent with false where a valid update has true, and with offsets of
        // 0.75 if the store gives none.
        if (!box->ValidDist()) {
            if (!box->PollPosition(position, true))
                position = box->GetLastGoodTkrPosDHV();
            ActiveTargetOffsets(radial, planar, kNoTargetOffset);
            SendUpdatePoint(VXdhvInches::FromMeasuredInches(position), false, &radial, &planar,
                            false, false);
            return;
        }
        ActiveTargetOffsets(radial, planar, 0.0f);
        // A measuring tracker is not polled. Its latest observation is sent instead, but only
        // while a polling operation runs and has produced one; otherwise the host gets no update.
        if (box->IsMeasuring()) {
            if (!PollingOperationRunning() || !m_latestObservation)
                return;
            SendUpdatePoint(VXdhvInches::FromData(*m_latestObservation), true, &radial, &planar,
                            false, false);
            return;
        }
        // The update goes out even if the poll fails; polled travels with it and tells the host
        // which it was.
        const bool polled = box->PollPosition(position, false);
        SendUpdatePoint(VXdhvInches::FromMeasuredInches(position), polled, &radial, &planar, false,
                        false);
        return;
    }
    if (request->requestCode != kUpdateStream)
        return;
    // Trackers with this trait send idle updates themselves once switched on. The others have to
    // start a watch measurement, under the conditions below.
    if (TrackerTraits(m_trackerType).updatesHostWhenIdleOnRequest) {
        box->SetUpdateVXWhenNotMeasuring(true);
        return;
    }
    // The watch starts only on flag 1, with the tool bar mode off, the tracker idle and the
    // automatic start enabled.
    if (!Units::toolBarModeOn && request->flag == 1 && !box->IsMeasuring() &&
        box->GetAutoStartWatchUpdate())
        MeasureWatchUpdate();
}

void VXTracker::On6DStreamUpdates(CObject* packet) {
    const auto* request = DynamicDowncast<VXIP6DStreamUpdates>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    // Only a start request on a tracker with a valid distance is served; anything else is dropped
    // without an answer.
    if (!request || !box || !store || request->requestCode != kStartSixDStream || !box->ValidDist())
        return;
    // When a polling operation already runs, nothing new is started: the request is answered with
    // a single frame made from the latest observation.
    if (PollingOperationRunning()) {
        if (!m_latestObservation)
            return;
        Transform frame = m_latestObservation->MakeTransform();
        float radial = 0.0f;
        float planar = 0.0f;
        ActiveTargetOffsets(radial, planar, 0.0f);
        SendFrameUpdate(this, frame, &radial, &planar, false, false);
        return;
    }
    // Starting a stream needs an idle tracker, a 6D target, and the idle updates switched off.
    if (box->IsMeasuring() || box->GetUpdateVXWhenNotMeasuring() || !box->IsActiveTarget6D())
        return;
    // Reads the current profile anew at each call, which matters because it is asked again after
    // the profile is switched. Both objects belong to the caller and are freed on return.
    const auto streamsFrames = [store] {
        std::unique_ptr<MAcquisition> acquisition(store->GetCurrentAcquisition());
        std::unique_ptr<MOperation> operation(store->GetCurrentOperation());
        return acquisition && operation &&
               (acquisition->GetAcmode() == kSpatialScanMode ||
                acquisition->GetAcmode() == kTemporalScanMode) &&
               operation->SendFrames();
    };
    // The profile the user has selected is preferred if it already streams frames. Only otherwise
    // is the "6D Stream Updates" profile selected, and it must pass the same test before anything
    // starts.
    if (streamsFrames()) {
        StartMeasurement();
        return;
    }
    QString reply;
    if (SetMeasProfileByName(Tr("6D Stream Updates"), reply) && streamsFrames())
        StartMeasurement();
}

// ---- Dynamic beam recovery ---------------------------------------------------------------

void VXTracker::OnDynamicBeamRecovery(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPDynamicBeamRecovery>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !box)
        return;
    // All six vectors are brought from the host's unit to the tracker's by one factor, so the
    // checks and moves below work on converted values.
    const double factor = GetInstrumentUnitFactor();
    std::array<Vector, 6> vectors = {request->axisPoint1 * factor,  request->axisPoint2 * factor,
                                     request->circlePoint * factor, request->framePoint1 * factor,
                                     request->framePoint2 * factor, request->framePoint3 * factor};
    // The circle's points become the tracker's targets: none may be beyond
    // every number.
    for (const Vector& v : vectors)
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            AppLog::Warning(QStringLiteral("Beam recovery refused: a vector is not finite."));
            SendAutoMeasFailedMsg();
            return;
        }
    // The first target is where the tracker is sent before anything else:
    // the circle's point at angle 0, or the circle point itself. Refused, the
    // recovery moves nothing. The search's further points pass the same
    // check as they are tried.
    BeamRecovery& recovery = GetBeamRecovery();
    // The circle has to be set before the check below, because GetCirclePoint(0.0) is calculated
    // from it.
    if (request->kind == kRecoverOnCircle) {
        recovery.SetCircle(vectors[0], vectors[1], vectors[2]);
        recovery.SetFrame(vectors[3], vectors[4], vectors[5]);
    }
    // Another kind has no target to check, and neither of the two moves below runs for it.
    const bool knownKind = request->kind == kRecoverOnCircle || request->kind == kPointAtCircle;
    if (knownKind &&
        !TkrUserBox::AdmitTarget(request->kind == kRecoverOnCircle ? recovery.GetCirclePoint(0.0)
                                                                   : vectors[2])) {
        SendAutoMeasFailedMsg();
        return;
    }
    // A stop during the wait ends the recovery before the driver is prepared or any flag is set.
    if (!LetOwnWorkEnd()) {
        SendAutoMeasFailedMsg();
        return;
    }
    box->InitFor6DBeamRecovery();
    // Both flags are set before the first move. While the running flag is on, RecoveryMoveGoesOn
    // reports the move as going on without asking the driver, so a request that arrives during the
    // recovery waits instead of being refused as busy.
    SetBeamRecoveryRunning(true);
    m_recoveryMove = true;
    if (request->kind == kRecoverOnCircle) {
        // Only a successful recovery sends the host a position, with the weather read first; a
        // failed one sends no update from here.
        if (recovery.Recover()) {
            ReadWeather();
            Vector position;
            const bool polled = box->PollPosition(position, true);
            float radial = 0.0f;
            float planar = 0.0f;
            ActiveTargetOffsets(radial, planar, 0.0f);
            SendUpdatePoint(VXdhvInches::FromMeasuredInches(position), polled, &radial, &planar,
                            false, false);
        }
    } else if (request->kind == kPointAtCircle) {
        TkrProcessEndState endState;
        box->PointAt(endState, vectors[2], false);
    }
    // Cleared before the call below, which asks the driver only once the recovery itself is no
    // longer running.
    SetBeamRecoveryRunning(false);
    // The move ends here unless the driver still reports it busy.
    RecoveryMoveGoesOn();
}

// ---- Text commands ----

namespace TextCommands {

// horizontal and vertical scale the command's distance into a direction: with 0 and -1 and a value
// of 5, the jog goes by (seed, 0, -5). A bad value is refused before the wait, and a stop during
// the wait refuses the command too.
Outcome Jog(MPCommand& c, double horizontal, double vertical) {
    const std::optional<double> d = c.Value(HostNumbers::kJogDistance);
    if (!d || !c.tracker.LetOwnWorkEnd())
        return Outcome::Refused;
    const double seed = c.box.GetADMSeedDistance();
    return Of(c.box.Jog(Vector(seed, horizontal * *d, vertical * *d), true, false, true, false));
}

// The dialog changes only after the tracker has taken the switch, so a failure leaves the old
// state on display.
Outcome PowerLock(MPCommand& c, bool on) {
    if (!c.box.TogglePowerLock(on))
        return Outcome::Failed;
    if (c.dialog)
        c.dialog->ShowPowerLockState(on);
    return Outcome::Done;
}

// The same switch, but refused on a tracker that is not a total station.
Outcome TotalStationPowerLock(MPCommand& c, bool on) {
    if (!TrackerTraits(c.tracker.GetTrackerType()).totalStation)
        return Outcome::Refused;
    return PowerLock(c, on);
}

// The dialog shows what the tracker reports after the switch, not what was asked for, so the two
// may differ.
Outcome Tracking(MPCommand& c, bool on) {
    c.box.ToggleTracking(on);
    if (c.dialog)
        c.dialog->ShowPowerLockState(c.box.IsTrackingOn());
    return Outcome::Done;
}

// The icons of the lock button while the position is held.
constexpr int kHoldOnIcon = 256;
constexpr int kHoldOffIcon = 257;

// The tracker object keeps the opposite of the command: switching the hold on clears its off flag.
// OnPointAt goes by that state when it decides whether to reset the ADM after a pointing.
Outcome HoldPosition(MPCommand& c, bool on) {
    c.tracker.SetHoldPositionOff(!on);
    if (!c.box.ToggleHoldPositionNoBeamLock(on ? 1 : 0))
        return Outcome::Failed;
    if (TrackerTraits(c.tracker.GetTrackerType()).holdPositionCommandShowsLockIcon && c.dialog)
        c.dialog->ShowLockIcon(on ? kHoldOnIcon : kHoldOffIcon);
    return Outcome::Done;
}

// A tracker without an outdoor mode answers Done and changes nothing, so a host script that sends
// this to any model goes on.
Outcome OutdoorMode(MPCommand& c, bool on) {
    if (!TrackerTraits(c.tracker.GetTrackerType()).outdoorMode)
        return Outcome::Done;
    if (on) {
        c.box.SetStationaryMeasMode(-1.0, true);
    } else {
        // Switching off selects the fast point profile first and then sets the stationary mode, so
        // the mode set here comes last.
        QString reply;
        c.tracker.SetMeasProfileByName(Tr("Fast Pt. To VX"), reply);
        c.box.SetStationaryMeasMode(0.5, false);
    }
    // Sent for both directions, so the host learns the attributes after the change.
    c.tracker.SendTrackerAttributes();
    return Outcome::Done;
}

// The icon is refreshed even if the tracker refused the setting; the outcome returned still tells
// the failure.
Outcome BeamBreak(MPCommand& c, int behaviour) {
    const bool set = c.box.SetBeamBreakBehavior(behaviour);
    if (c.dialog)
        c.dialog->ShowBeamBreakIcon();
    return Of(set);
}

// Waits 2 seconds, and 2 more if the view is still open. Done means that the tracker accepted the
// close, not that the view is known to be shut.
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
    // "ADM Reset 120" has 13 characters and takes the path with a distance; "ADM Reset" has 9 and
    // resets with the seed already set.
    if (c.command.size() > kWithDistance) {
        // The distance is where the reset searches: refused, it ends the
        // command as a refused pointing does, and nothing moves.
        const std::optional<double> distance = c.Value(HostNumbers::kADMSeedDistance);
        if (!distance)
            AppLog::Warning(QStringLiteral("Host position refused: \"ADM Reset\" distance %1.")
                                .arg(AppLog::Quoted(c.argument)));
        // The distance is read only if there is one, and a seed the tracker refuses ends the
        // command the same way as an unreadable number.
        if (!distance || !c.box.SetADMSeedDistance(*distance)) {
            c.tracker.SendAutoMeasFailedMsg();
            return Outcome::Refused;
        }
        return Of(c.box.ADMResetHere());
    }
    // The plain reset gets a second try, but only if retries are switched on and the wait before
    // it was not cut short. The reset with a distance has a single try.
    if (c.box.ADMResetHere())
        return Outcome::Done;
    if (!c.tracker.GetCommandRetry() || !c.tracker.WaitBeforeRetry())
        return Outcome::Failed;
    return Of(c.box.ADMResetHere());
}

// The pause after the switch runs even when it failed or there was no messenger, so each outcome
// comes at least 0.7 seconds later.
Outcome SetTarget(MPCommand& c) {
    UBMessenger* messenger = c.box.GetMessenger();
    const bool set = messenger && messenger->SetActiveTargetByName(c.argument);
    Delay(0.7, 1);
    if (!set)
        return Outcome::Failed;
    // Gives the new target up to two half-second waits to show a distance. The command is Done
    // even without one, since the target itself has been set.
    for (int i = 0; i < 2 && !c.box.ValidDist(); ++i)
        Delay(0.5, 1);
    return Outcome::Done;
}

// The lookup fills a local point, so a profile that is not found leaves the auto-measurement
// acquisition as it was.
Outcome SetAutoMeas(MPCommand& c) {
    MSinglePt point;
    if (!c.store || !c.store->GetDiscreteAcquisitionOfProfile(c.argument, point))
        return Outcome::Failed;
    MSinglePt& autoMeas = c.tracker.GetAutoMeasAcquisition();
    // Replaces the settings that later host points are measured with, tolerance and sampling
    // included. The name is changed after the copy, which would overwrite it: a point named "Fast"
    // becomes "VX Point Request Fast".
    autoMeas = point;
    autoMeas.name = QString::asprintf("VX Point Request %s", qUtf8Printable(point.name));
    return Outcome::Done;
}

} // namespace TextCommands
