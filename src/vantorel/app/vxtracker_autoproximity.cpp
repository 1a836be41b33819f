// The instrument object's auto-proximity: the host's request set, the run
// that starts the tone and the measurement, and the checks of every kind of
// observation against the set.
#include "framework/ui/messagebox.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/vectorarray.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/app/weaselwrapper.h"
#include "vantorel/profiles/measprofilewrapper.h"

namespace {

// The one value handed to BeepUser for a hit, whether the hit came from single points, frames or a
// scanned cloud.
constexpr int kHitBeep = 64;

// Clears the run's mark on every way out.
class RunMark {
public:
    // Sets the caller's flag at once and clears it in the destructor. Copying is deleted because
    // the copy's destructor would clear the flag while the first run was still going.
    explicit RunMark(bool& mark) : m_mark(mark) { m_mark = true; }
    ~RunMark() { m_mark = false; }
    RunMark(const RunMark&) = delete;
    RunMark& operator=(const RunMark&) = delete;

private:
    // A reference, so the flag must outlive this object. Here it is a member of the tracker,
    // marked for one call.
    bool& m_mark;
};

// A scanned point as the host's distance and angles: y negated first.
} // namespace

// A packet of another type gives a null cast and is dropped without a report or a completion.
void VXTracker::OnVXIPAutoMeasProximity(CObject* packet) {
    if (auto* request = DynamicDowncast<VXIPAutoMeasProximity>(packet))
        RunAutoMeasureProximity(*request);
}

// Stores the request set, names the target, starts the tone, then measures. The set in
// m_autoMeasProximity is what the check methods below compare observations with, so it has to be
// in place before the first observation arrives.
void VXTracker::RunAutoMeasureProximity(const VXIPAutoMeasProximity& request) {
    TkrUserBox* box = VantorelApp::TrackerService();
    WeaselWrapper* tone = VantorelApp::AudibleFeedback();
    if (!box || !tone || (!box->IsStarted() && !box->IsScannerActive()))
        return;
    // A stop gets through to the run that is measuring; any other request
    // waits for it to end.
    if (request.stop) {
        *m_autoMeasProximity = request;
        tone->Clear();
        if (box->IsBusy() || IsBusyWithOwnWorkOnly())
            box->Stop(false);
        // Without a measurement to return, nothing else would end the tone.
        tone->Stop();
        // This branch leaves m_autoProximityRunning alone. Only the RunMark of the run that set it
        // clears it, once that call returns.
        return;
    }
    // Returning ahead of the assignment below keeps the set of the run in progress unchanged.
    if (m_autoProximityRunning)
        return;
    // Held until this call returns, so the early returns for a tracker that cannot stream and for
    // own work that did not end clear the mark as well.
    RunMark running(m_autoProximityRunning);
    *m_autoMeasProximity = request;
    if (!box->TkrCanStreamData()) {
        const QString text = Tr("This tracker cannot stream data, cannot measure auto-proximity.");
        SendInstReport(Tr("Auto Measure Proximity Error"), QString(), {text});
        // The host gets the report in every mode, but interaction mode 2 skips the box, which
        // would hold the run until someone answered it.
        if (GetVXInteractionMode() != 2)
            MessageBox(text, Tr("Auto Measure Proximity"), MB_OK | MB_ICONERROR | MB_TOPMOST);
        OnMeasurementDone(3);
        return;
    }
    // A simulating tracker is given the requested positions in request order to work from.
    if (TrackerTraits(box->GetTrackerType()).simulatesProximityFeatures) {
        VectorArray positions;
        for (const VXIPProximityElement& element : request.elements)
            positions.Add(element.position);
        box->SetSimulationDataArray(positions);
    }
    // SendStripeCloud later reads the collection and group back from this dialog. The target takes
    // the first element's name, so elements "A1" and "A2" give "A1", and an empty request gives
    // "p0".
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog()) {
        dialog->SetCollectionName(request.collection);
        dialog->SetGroupName(request.group);
        dialog->SetTargetName(request.elements.empty() ? QStringLiteral("p0")
                                                       : request.elements.front().name);
    }
    // A starting range. AutoProximityCheckPoints replaces the first parameter with the range of
    // each point it checks.
    tone->SetParams(request.tolerance1, request.tolerance3);
    tone->Start();
    // The tone is already started here, so giving up has to stop it as well as end the request.
    if (!LetOwnWorkEnd()) {
        tone->Stop();
        OnMeasurementDone(3);
        return;
    }
    // With a scanner active or a measurement already going, no second measurement is started.
    if (!box->IsScannerActive() && !box->IsMeasuring())
        MeasureAutoProximity();
    if (!tone->IsRunning())
        tone->Stop();
}

// Tries the configured profile first and then the first profile of a fitting type. The request is
// ended with 3 only when neither could be made current.
void VXTracker::MeasureAutoProximity() {
    MeasProfileWrapper* store = VantorelApp::ProfileStore();
    if (!store) {
        OnMeasurementDone(3);
        return;
    }
    // The measurement ends the request itself once its profile is current.
    bool notSet = false;
    MeasureWithProfile(store->autoProximityProfileName, notSet, false);
    // Returning without OnMeasurementDone matters here, as a second completion would otherwise
    // follow the measurement's own.
    if (!notSet)
        return;
    QStringList names;
    QList<int> indices;
    // A true result is taken to mean that names holds at least one entry, since first() must not
    // be called on an empty list.
    if (store->FindProfilesByTypes(QStringLiteral("Temporal Scan"),
                                   QStringLiteral("Auto Proximity"), names, indices)) {
        // The failed first try left this true, so it is reset before it can tell anything about
        // the second.
        notSet = false;
        MeasureWithProfile(names.first(), notSet, true);
        if (!notSet)
            return;
    }
    OnMeasurementDone(3);
}

void VXTracker::AutoProximityCheckPoints(VectorArray& xyz, const VXdhvInchesArray& polars,
                                         float* radial, float* planar, float* temperature,
                                         float* pressure, float* humidity) {
    // Kept in members because AutoProximityCheckScanned gets no weather of its own and reads it
    // from here. A null pointer stores 0.0 over the earlier value.
    m_temperature = temperature ? *temperature : 0.0;
    m_pressure = pressure ? *pressure : 0.0;
    m_humidity = humidity ? *humidity : 0.0;
    WeaselWrapper* tone = VantorelApp::AudibleFeedback();
    TkrUserBox* box = VantorelApp::TrackerService();
    const double radius = radial ? *radial : 0.0;
    // The position decides the hit and the polar value at the same index is what gets sent, so the
    // loop ends with the shorter array: 5 positions with 3 polars check 3.
    for (int i = 0; i < xyz.GetSize() && i < polars.size(); ++i) {
        ProximityCheckResult result;
        const bool hit = m_autoMeasProximity->CheckPoint(xyz[i], radius, true,
                                                         m_autoMeasProximity->shank, true, result);
        // Done before the hit test so that misses move the tone too.
        if (tone) {
            tone->SetParams(result.range, m_autoMeasProximity->tolerance3);
            tone->SetError(result.error);
        }
        if (!hit)
            continue;
        SendAutoProximityPoint(m_autoMeasProximity->collection, m_autoMeasProximity->group,
                               polars[i], result.name, radial, planar, temperature, pressure,
                               humidity, false, false);
        if (box)
            box->BeepUser(kHitBeep);
    }
}

// Checks each frame by its translation and z axis. The host gets the position from the check
// result, not the frame's own translation, and the tone is not touched.
void VXTracker::AutoProximityCheckFrame(TransformArray& frames, float* radial, float* temperature,
                                        float* pressure, float* humidity) {
    TkrUserBox* box = VantorelApp::TrackerService();
    const double radius = radial ? *radial : 0.0;
    for (int i = 0; i < frames.GetSize(); ++i) {
        ProximityCheckResult result;
        if (!m_autoMeasProximity->CheckShankVector(frames[i].GetTranslation(), frames[i].GetZAxis(),
                                                   radius, true, false, true, result))
            continue;
        Vector position = result.position;
        // Changes the copy only: a result position of (3, 4, 5) is converted as (3, 4, -5).
        position.z = -position.z;
        // Sent as both offsets. The caller's radial value goes into the check above and is not
        // passed on to the host.
        float noOffset = 0.0f;
        SendAutoProximityPoint(m_autoMeasProximity->collection, m_autoMeasProximity->group,
                               VXdhvInches::FromMeasuredXYZInches(position), result.name, &noOffset,
                               &noOffset, temperature, pressure, humidity, false, true);
        if (box)
            box->BeepUser(kHitBeep);
    }
}

// Only answers the question: nothing is sent, no beep sounds and the tone stays as it is. The name
// is written on a hit and otherwise keeps the caller's value.
bool VXTracker::CheckAutoProximityPoint(VXInstBase*, Vector& xyz, float* radius, QString& name) {
    ProximityCheckResult result;
    const bool hit =
        m_autoMeasProximity->CheckPoint(xyz, radius ? *radius : 0.0, false, false, false, result);
    if (hit)
        name = result.name;
    return hit;
}

void VXTracker::AutoProximityCheckScanned(const std::vector<Vector>& points) {
    WeaselWrapper* tone = VantorelApp::AudibleFeedback();
    TkrUserBox* box = VantorelApp::TrackerService();
    // Set once for the whole cloud from the request's tolerances, unlike the point check, which
    // sets the range anew for each point.
    if (tone)
        tone->SetParams(m_autoMeasProximity->tolerance1, m_autoMeasProximity->tolerance3);
    // Local float copies of the last stored weather, needed because the sender takes pointers to
    // float.
    float temperature = float(m_temperature);
    float pressure = float(m_pressure);
    float humidity = float(m_humidity);
    float noOffset = 0.0f;
    for (const Vector& point : points) {
        ProximityCheckResult result;
        const bool hit = m_autoMeasProximity->CheckPoint(point, 0.0, true,
                                                         m_autoMeasProximity->shank, true, result);
        // Updated for misses as well. After the loop the tone holds the error of the cloud's last
        // point.
        if (tone)
            tone->SetError(result.error);
        if (!hit)
            continue;
        SendAutoProximityPoint(m_autoMeasProximity->collection, m_autoMeasProximity->group,
                               VXdhvInches::FromMeasuredXYZInches(point), result.name, &noOffset,
                               &noOffset, &temperature, &pressure, &humidity, false, false);
        if (box)
            box->BeepUser(kHitBeep);
    }
}

// Both kinds of stripe cloud: while the tone runs their points only feed the
// auto-proximity check; otherwise the cloud goes to the host under the main
// dialog's names.
template <class Cloud> void VXTracker::SendStripeCloud(Cloud& stripes) {
    if (VantorelApp::AudibleFeedbackRunning()) {
        std::vector<Vector> points;
        for (const auto& stripe : stripes.stripes)
            for (const auto& point : stripe.points)
                points.emplace_back(point.x, point.y, point.z);
        AutoProximityCheckScanned(points);
        // Empties the caller's own cloud, so its points are not sent as a stripe cloud as well.
        stripes.stripes.clear();
        return;
    }
    // A cloud can hold stripes that have no points. Counting stripes alone would send such a
    // cloud, so at least one point is required.
    bool holdsPoints = false;
    for (const auto& stripe : stripes.stripes)
        holdsPoints = holdsPoints || !stripe.points.empty();
    if (!holdsPoints || !IsConnectedToVX())
        return;
    // Without a dialog the cloud keeps the names it came with.
    if (VantorelDlgLink* dialog = VantorelApp::MainDialog()) {
        stripes.collection = dialog->GetCollectionName();
        stripes.group = dialog->GetGroupName();
    }
    // A stripe cloud the link could not take is not kept for later.
    if (!GetQuickSock()->SendPacket(stripes))
        stripes.stripes.clear();
}

void VXTracker::OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool) {
    SendStripeCloud(stripes);
}

void VXTracker::OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes, bool) {
    SendStripeCloud(stripes);
}
