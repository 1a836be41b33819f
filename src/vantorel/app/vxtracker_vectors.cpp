// Measurement along host vectors: the tracker is pointed along each vector
// until it finds where a surface meets it, and the position found (or a
// point measured there) goes to the host with its distance from the vector.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/svisearch.h"
#include "vantorel/app/vxtracker.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Measuring times that name the measurement, seconds.
constexpr double kStandardSeconds = 2.0;
constexpr double kPreciseSeconds = 5.0;
// The repeat count the go-and-measure is given.
constexpr long kGoAndMeasureRepeat = 10;

// The callable holds the box by reference, so it must not outlive the box. It hands the search
// both whether the tracker could be pointed and, in reached, the position it got there.
SviSearch::PointAt Pointing(TkrUserBox& box) {
    return [&box](const Vector& target, Vector& reached) {
        return box.PointAtAndGetPos(target, reached);
    };
}

// Takes inches and shows them in the distance unit in use, followed by the unit's name.
QString Length(double inches) {
    return QString::asprintf("%f %s", inches * Units::InchesToUnit(),
                             qUtf8Printable(Units::DistUnitName(Units::distunit)));
}

} // namespace

// The facade's settings of the vector search, inches, with the defaults of
// a tracker that has none.
struct VXTracker::SviSettings {
    double maxDeviation = 0.1;
    double threshold = 0.001;
    double rejection = 5.0;
    bool goAndMeasure = false;
    double measuringTime = 0.5;

    QString MeasurementName() const {
        // Each bound belongs to the longer name: 0.5 s gives Fast, exactly 2.0 s Standard and
        // exactly 5.0 s Precise.
        if (measuringTime < kStandardSeconds)
            return Tr("Fast");
        return measuringTime < kPreciseSeconds ? Tr("Standard") : Tr("Precise");
    }
    // The first note of a point found along a vector: the settings in the
    // distance unit, then what the format adds.
    QString Input(const char* format, const QString& measurement = QString()) const {
        // The format must take three numbers and the unit name, then the measurement name if it
        // has a place for it. It is translated before it is filled, so a translation has to keep
        // the same placeholders in the same order.
        const double toUnit = Units::InchesToUnit();
        return QString::asprintf(qUtf8Printable(Tr(format)), maxDeviation * toUnit,
                                 threshold * toUnit, rejection * toUnit,
                                 qUtf8Printable(Units::DistUnitName(Units::distunit)),
                                 qUtf8Printable(measurement));
    }
};

VXTracker::SviSettings VXTracker::ReadSviSettings() {
    SviSettings settings;
    TkrUserBox* box = VantorelApp::TrackerService();
    // Read into locals first, so that a missing tracker or a failed call leaves all the defaults
    // standing and never a mix of both.
    double deviation = 0.0;
    double threshold = 0.0;
    double rejection = 0.0;
    bool goAndMeasure = false;
    double seconds = 0.0;
    if (box && box->GetSVISettings(deviation, threshold, rejection, goAndMeasure, seconds)) {
        // The tracker gives these three lengths in local units while the search works in inches;
        // the time is taken over as it is.
        settings.maxDeviation = deviation * Units::LocalToInches;
        settings.threshold = threshold * Units::LocalToInches;
        settings.rejection = rejection * Units::LocalToInches;
        settings.goAndMeasure = goAndMeasure;
        settings.measuringTime = seconds;
    }
    return settings;
}

// Returns true only when the point went to the host. On false, rejected tells the caller whether
// the host has already been sent a report: it is set for a point too far from the vector, and
// stays clear for a missing tracker, a failed measurement or a point that cannot be sent.
bool VXTracker::MeasureFoundPosition(const Vector& found, const Vector& base,
                                     const Vector& direction, const SviSettings& settings,
                                     bool batch, bool& rejected) {
    // Cleared before the first return, so an early failure never reads as a rejection left from a
    // previous vector.
    rejected = false;
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box)
        return false;
    // The offsets and the weather values are kept in locals because the send at the end takes
    // their addresses.
    float radial = 0.0f;
    float planar = 0.0f;
    ActiveTargetOffsets(radial, planar, 0.0f);
    float temperature = float(m_temperature);
    float pressure = float(m_pressure);
    float humidity = float(m_humidity);
    // Both the setting and the tracker type must allow it; otherwise the position the search found
    // is itself sent as the point.
    const bool goAndMeasure =
        settings.goAndMeasure && TrackerTraits(m_trackerType).goAndMeasuresAlongVectors;

    MeasuredPoint measured;
    QString input;
    const char* output = nullptr;
    if (goAndMeasure) {
        TkrProcessEndState endState;
        // Fills measured directly. A failure returns with rejected still clear, so the caller
        // reports it.
        if (!box->RuvavGoAndMeasure(endState, measured.xyz, measured.dhv, measured.value,
                                    measured.rejected, measured.backXyz, measured.backDhv,
                                    measured.backValue, measured.backRejected, found,
                                    settings.measuringTime, false, 0, kGoAndMeasureRepeat))
            return false;
        input = settings.Input(batch ? "Batch of Vectors Input:\n Expected Max Dev.=%f, "
                                       "Threshold=%f, Rejection Tolerance=%f %s, %s Measurement"
                                     : "Multi-Meas Vector Input:\n Expected Max Dev.=%f, "
                                       "Threshold=%f, Rejection Tolerance=%f %s, %s Measurement",
                               settings.MeasurementName());
        output = " Output:\n Distance from Vector = %f %s";
    } else {
        // Nothing new is measured here: the found position is kept as it is for the distance check
        // and turned into polar form for the send.
        measured.xyz = found;
        measured.dhv = found.XYZtoRTP();
        // This format has no place for a measurement name, so Input gets none.
        input = settings.Input("Batch of Vectors Input:\n Expected Max Dev.=%f, Threshold=%f, "
                               "Rejection Tolerance=%f %s, DRO for Measurement");
        output = "Output:\n Distance from Vector = %f %s";
    }
    // Comes before the distance check, so a point that cannot be sent is never reported as
    // rejected.
    if (!IsSendablePoint(measured))
        return false;
    // Taken from the measured point, not from the found position, so a go-and-measure is judged by
    // where it really measured.
    const double distance = SviSearch::DistanceFromAxis(measured.xyz, base, direction);
    // A distance equal to the tolerance passes: with the default of 5 inches, 5.0 is sent and 5.1
    // is rejected.
    if (distance > settings.rejection) {
        rejected = true;
        // The target is named from the members, so a caller has to set them before it calls.
        SendInstReport(
            (batch ? Tr("SVI failed, pt ") : Tr("Multi-Meas SVI failed on ")) +
                QString::asprintf("%s::%s::%s", qUtf8Printable(m_collectionName),
                                  qUtf8Printable(m_groupName), qUtf8Printable(m_targetName)),
            QString(),
            {Tr("Meas to Vector Distance ") + Length(distance),
             Tr(" outside Rejection Tolerance of ") + Length(settings.rejection),
             Tr("Ensure expected intersection point is not outside working range of tracker.")});
        return false;
    }
    return SendAutoMeasDiscretePt(
        measured.dhv, measured.value, measured.rejected, measured.backDhv, measured.backValue,
        measured.backRejected, &radial, &planar, &temperature, &pressure, &humidity, QString(),
        input,
        QString::asprintf(qUtf8Printable(Tr(output)), distance * Units::InchesToUnit(),
                          qUtf8Printable(Units::DistUnitName(Units::distunit))));
}

// Serves three kinds of request: measure where the tracker points, measure at one position, or
// search along the vector through two positions. Any other number of items matches no branch,
// leaves measured false and ends as failed. The request ends with 2 for a point sent and 3
// otherwise.
void VXTracker::OnMultiMeasVectorInput(CObject* packet) {
    const auto* request = DynamicDowncast<VXIPMultiMeasVectorInput>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!request || !box) {
        OnMeasurementDone(3);
        return;
    }
    // A request that fails is told to the host and ends, so the host does
    // not wait for it.
    const auto failed = [this] {
        SendAutoMeasFailedMsg();
        OnMeasurementDone(3);
    };
    if (!box->IsStarted() || !box->HasADM()) {
        AfxMessageBox(Tr("ADM is not present on this tracker, cannot auto measure."),
                      MB_OK | MB_ICONINFORMATION);
        failed();
        return;
    }
    // The positions the tracker is sent to: one to measure at, or the two
    // of a vector to search along. A refused one ends the request before
    // anything reaches the tracker.
    const bool here = request->measureHere > 0.5;
    const qsizetype items = qsizetype(request->data.size());
    std::vector<Vector> targets;
    // The branches below index targets under the same tests of here and items, so the two places
    // must change together.
    if (!here && (items == 1 || items == 2)) {
        for (const VXIPMeasDataEDMTheo& item : request->data) {
            const std::optional<Vector> target =
                HostTarget(Vector(item.distance, item.horizontalAngle, item.verticalAngle));
            if (!target) {
                failed();
                return;
            }
            targets.push_back(*target);
        }
    }
    if (!LetOwnWorkEnd()) {
        failed();
        return;
    }
    // Taken only after earlier work has ended, so a request refused above leaves the names as they
    // were.
    TakeRequestNames(request->collection, request->group, request->target);
    box->SetReflectorParametersViaRemoteMeasCommand(request->reflectorParameters1,
                                                    request->reflectorParameters2);
    TkrProcessEndState endState;
    Vector position;
    double ppm = 0.0;
    bool measured = false;
    // A single point ends the request at its process's end, should a
    // window's loop hold this handler.
    const auto endWithThePoint = [this, number = OpenRequestNumber()](bool ok, double) {
        // The request number was captured when this callback was made, before any measuring, so a
        // late call still names this request and not one opened since.
        if (!ok)
            SendAutoMeasFailedMsg();
        EndMeasurementAtProcessEnd(number, ok ? 2 : 3);
    };
    if (here) {
        // The search for the reflector runs only when there is no valid distance yet; if it fails
        // too, nothing is measured.
        if (box->ValidDist() || box->ADMSearchLock(endState, box->GetADMSearchRadius(),
                                                   box->GetADMSeedDistance(), -1)) {
            box->EnsureInFrontFace();
            measured = MeasureDiscretePtForHost(endState, position, ppm, endWithThePoint);
        }
    } else if (items == 1) {
        measured = MeasureAtPosition(targets[0], position, ppm, endState, endWithThePoint);
    } else if (items == 2 && !request->data[0].probing && !request->data[1].probing &&
               box->SetInstForSVIMeas()) {
        // The first position is where the search starts and the second only gives the direction.
        // From (0, 0, 0) and (0, 0, 10) the direction is (0, 0, 1). Two equal positions give none,
        // and the length test below then skips the search, so the request ends as failed.
        const Vector base = targets[0];
        const Vector direction = (targets[1] - base).Normalized();
        box->ToggleSendReflectorPositions(true);
        const SviSettings settings = ReadSviSettings();
        Vector found;
        bool rejected = false;
        if (direction.Length() > 0.0 &&
            SviSearch::Search(base, direction, settings.maxDeviation, settings.threshold,
                              Pointing(*box), found)) {
            measured = MeasureFoundPosition(found, base, direction, settings, false, rejected);
        }
        // The rejection report has already gone to the host, so the request ends without the
        // failure message.
        if (rejected) {
            OnMeasurementDone(3);
            return;
        }
    }
    // The callback may have ended the request while the measuring call was still running; going on
    // would end it a second time.
    if (RequestEndedWithItsProcess())
        return;
    if (!measured) {
        failed();
        return;
    }
    OnMeasurementDone(2);
}

// Checks the whole batch first, then searches and measures vector by vector in the order given. A
// rejected point is skipped and the batch goes on; any other failure stops it.
void VXTracker::OnMeasBatchOfVectors(CObject* packet) {
    const auto* batch = DynamicDowncast<VXIPMeasBatchOfVectors>(packet);
    TkrUserBox* box = VantorelApp::TrackerService();
    const auto refused = [this] {
        SendAutoMeasFailedMsg();
        OnMeasurementDone(3);
    };
    if (!batch || !box || batch->vectors.empty()) {
        refused();
        return;
    }
    // Each vector's point is where its search first sends the tracker, and
    // its direction where the search goes on: a batch with one the tracker
    // cannot be sent along is refused before anything moves.
    for (const VXIPBatchVector& item : batch->vectors) {
        const Vector& d = item.direction;
        // Only values that are not finite are refused here. A direction of zero length passes and
        // is caught by the length test in the measuring loop, where it stops the batch.
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) {
            AppLog::Warning(QStringLiteral("Batch of vectors refused: the direction of %1 is not "
                                           "finite.")
                                .arg(AppLog::Quoted(item.target)));
            refused();
            return;
        }
        if (!TkrUserBox::AdmitTarget(item.point)) {
            refused();
            return;
        }
    }
    // The instrument is set up only once earlier work has ended; the order of the two calls
    // matters.
    if (!LetOwnWorkEnd() || !box->SetInstForSVIMeas()) {
        refused();
        return;
    }
    box->ToggleSendReflectorPositions(true);
    // Read once, so all vectors of a batch are judged by the same settings.
    const SviSettings settings = ReadSviSettings();
    // Cleared before the wait window opens, since a stop left from earlier work would end the
    // batch at its first vector.
    m_stopRequested = false;
    // Shared with the wait window, and set to false after the loop, before the window is closed.
    const auto running = std::make_shared<bool>(true);
    box->ModelessWaitForProcessDoneOrUserStop(running, Tr("SVI Measurement"),
                                              Tr("Measuring Batch of Vectors..."), false);
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    const int count = int(batch->vectors.size());
    int measured = 0;
    for (const VXIPBatchVector& item : batch->vectors) {
        // Set before the search, as MeasureFoundPosition names a rejected point from these
        // members.
        m_collectionName = item.collection;
        m_groupName = item.group;
        m_targetName = item.target;
        m_pointName = item.target;
        if (dialog) {
            dialog->SetCollectionName(item.collection);
            dialog->SetGroupName(item.group);
            dialog->SetTargetName(item.target);
        }
        // The wait window's stop reaches the batch between two vectors.
        ProcessWaitingMessages();
        const Vector direction = item.direction.Normalized();
        Vector found;
        // The stop is tested first, so a stopped batch does not send the tracker out again.
        const bool searched = !m_stopRequested && direction.Length() > 0.0 &&
                              SviSearch::Search(item.point, direction, settings.maxDeviation,
                                                settings.threshold, Pointing(*box), found);
        bool rejected = false;
        if (searched &&
            MeasureFoundPosition(found, item.point, direction, settings, true, rejected)) {
            ++measured;
            continue;
        }
        if (rejected)
            continue;
        // Reached by a stop, a direction of zero length, a failed search or a failed measurement.
        // The count is of points sent, not of vectors tried: one rejected, one sent and a stop at
        // the third of five reads "Measured 1 of 5 pts".
        SendInstReport(
            Tr("SVI Timed Out or Cancelled"), QString(),
            {QString::asprintf(qUtf8Printable(Tr("at point %s::%s::%s")),
                               qUtf8Printable(item.collection), qUtf8Printable(item.group),
                               qUtf8Printable(item.target)),
             QString::asprintf(qUtf8Printable(Tr("Measured %d of %d pts")), measured, count)});
        break;
    }
    *running = false;
    box->CloseModelessWaitForProc();
    // Rejected vectors are not counted as measured: of five with one rejected, measured is 4 and
    // the batch ends with 4 for partly done. None sent gives 3, all sent gives 2.
    OnMeasurementDone(measured == 0 ? 3 : measured < count ? 4 : 2);
}
