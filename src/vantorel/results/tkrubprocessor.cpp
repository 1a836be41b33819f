#include "vantorel/results/tkrubprocessor.h"

#include "framework/log.h"
#include "framework/vectorstate.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/socketgeometry.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kMinRotation = 1e-4;

QString T(const QString& text) {
    return UlvoLang.Translate(text);
}

Vector Inches(const Vector& polar) {
    return Vector(polar.x * Units::LocalToInches, polar.y, polar.z);
}

Transform FrameOf(const Vector& xyz, const Vector& rotation) {
    Transform frame;
    frame.SetTranslation(xyz);
    frame.SetRotation(rotation);
    return frame;
}

double DisplayFactor() {
    return Units::UnitToMeters[Units::distunit];
}

const QString& DisplayUnitName() {
    return Units::DistUnitNames[Units::distunit];
}

} // namespace

// The arguments of a discrete point as the shared road reads them.
struct TkrUBProcessor::PointInput {
    bool controller;
    Vector& xyz;
    Vector& polar;
    double rms;
    Vector& rotation;
    int rejected;
    bool site;
    const QString& note;
    const QString& extraNote;
};

TkrUBProcessor::TkrUBProcessor(VXInstBase* instrument_, MOperation* operation_, bool quietMode,
                               bool quietModeMin, double quietModeMinVal)
    : UBProcessor(quietMode, quietModeMin, quietModeMinVal), instrument(instrument_),
      operation(operation_), twoShots(false), radialOffset(0.0), planarOffset(0.0) {
    m_link = dynamic_cast<VXTrackerLink*>(instrument);
    VantorelDlgLink* dialog = VantorelApp::MainDialog();
    const QString dialogTarget = dialog ? dialog->GetTargetName() : QString();
    basePointName = dialogTarget.isEmpty() ? QStringLiteral("p1") : dialogTarget;
    if (m_link)
        m_link->SetStartPointName(basePointName);

    MeasProfileWrapper* store =
        VantorelApp::Link() ? VantorelApp::Link()->GetProfileStore() : nullptr;
    const std::unique_ptr<MTarget> target(store ? store->GetActiveTargetCopy() : nullptr);
    if (target) {
        radialOffset = target->RadialOffset();
        planarOffset = target->PlanarOffset();
    }
    if (operation && (operation->AutoProx() || operation->IsShankMeas()))
        ApplyProbeOffsets(target.get());
    if (m_link)
        startTargetName = m_link->GetTargetName();
}

TkrUBProcessor::~TkrUBProcessor() = default;

VXTrackerLink* TkrUBProcessor::Link(const char* what) {
    if (!m_link)
        AppLog::Warning(QStringLiteral("%1: the result processor has no tracker instrument")
                            .arg(QLatin1String(what)));
    return m_link;
}

void TkrUBProcessor::RefreshOffsets() {
    MeasProfileWrapper* store =
        VantorelApp::Link() ? VantorelApp::Link()->GetProfileStore() : nullptr;
    if (!store)
        return;
    // Read from the target as it is now, found by its flag: whatever changed
    // the targets since the last point, this point sees it. Only without an
    // active target does the lookup by name run, which makes one active.
    const MTarget* target = store->GetActiveTarget();
    if (!target)
        target = store->GetTarget(QStringLiteral("Active"));
    if (!target)
        return;
    radialOffset = target->RadialOffset();
    planarOffset = target->PlanarOffset();
}

void TkrUBProcessor::ApplyProbeOffsets(const MTarget* target) {
    if (operation->overrideShankRad.GetValue()) {
        radialOffset = operation->shankRadius.GetValue();
        planarOffset = radialOffset;
    } else if (target && target->reflector->radius > 0.0) {
        // A definition holds one length for its tip or ball: the probe
        // radius and the reflector's size alike.
        radialOffset = target->reflector->radius;
        planarOffset = target->reflector->radius;
    }
    if (operation->AutoProx() && operation->useShank.GetValue())
        planarOffset = 0.0;
}

void TkrUBProcessor::PrepareInches() {
    m_radialInches = float(radialOffset * Units::LocalToInches);
    m_planarInches = float(planarOffset * Units::LocalToInches);
    m_temperature = m_weather.GetTemperature();
    m_pressure = m_weather.GetPressure();
    m_humidity = m_weather.GetHumidity();
}

QString TkrUBProcessor::GroupName() {
    return m_link ? m_link->GetGroupName() : QString();
}

QString TkrUBProcessor::DescriptionLines(const QString& separator) {
    QStringList lines;
    operation->GetDescription(lines);
    QString joined;
    for (const QString& line : lines)
        joined += line + separator;
    return joined;
}

int TkrUBProcessor::FramesToSend() const {
    return operation->framesToSend.GetValue();
}

bool TkrUBProcessor::ProcessDiscretePt(double ppm, Vector& xyz, Vector& polar, double& rms,
                                       Vector& rotation, int& rejected, bool sigmaFilter,
                                       double sigma, bool site, bool dhvFromXyz, bool unwrapped,
                                       const QString& note) {
    // Qt may have left the AVX state in use; the point's conversions call libm.
    VectorState::ClearAvxUpper();
    if (!TakesSamples())
        return false;
    if (!UBProcessor::ProcessDiscretePt(ppm, xyz, polar, rms, rotation, rejected, sigmaFilter,
                                        sigma, site, dhvFromXyz, unwrapped, QString()))
        return false;
    ++m_pointsTaken;
    RefreshOffsets();
    if (operation->PollOnly() && m_link) {
        TkrData sample;
        sample.dhv = polar;
        sample.r1 = rotation.x;
        sample.r2 = rotation.y;
        sample.r3 = rotation.z;
        sample.hasRotation = rotation.Length() >= kMinRotation;
        sample.Setxyz();
        m_link->StoreTkrData(sample);
    }
    const QString none;
    PointInput in{false, xyz, polar, rms, rotation, rejected, site, note, none};
    return DiscreteRoad(in);
}

bool TkrUBProcessor::ProcessDiscretePtSampledOnController(double ppm, double rms,
                                                          const QString& note,
                                                          const QString& extraNote, Vector& xyz,
                                                          Vector& polar, Vector& rotation,
                                                          bool site, bool unwrapped) {
    VectorState::ClearAvxUpper();
    if (!TakesSamples())
        return false;
    if (!UBProcessor::ProcessDiscretePtSampledOnController(ppm, rms, note, extraNote, xyz, polar,
                                                           rotation, site, unwrapped))
        return false;
    ++m_pointsTaken;
    RefreshOffsets();
    PointInput in{true, xyz, polar, rms, rotation, 0, site, note, extraNote};
    return DiscreteRoad(in);
}

namespace {
bool IsFinite(const Vector& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

bool TkrUBProcessor::TakesSamples() {
    for (std::int64_t i = 0; i < m_sampleSet.GetSize(); ++i) {
        const TkrData& sample = *m_sampleSet.GetAt(i);
        const bool rotationFinite =
            !sample.hasRotation ||
            (std::isfinite(sample.r1) && std::isfinite(sample.r2) && std::isfinite(sample.r3));
        if (!IsFinite(sample.dhv) || !rotationFinite) {
            ClearTkrDataSet();
            RefuseNonFinitePoint();
            return false;
        }
    }
    return true;
}

bool TkrUBProcessor::TakesPoint(const Vector& xyz, const Vector& polar) {
    if (IsFinite(xyz) && IsFinite(polar))
        return true;
    RefuseNonFinitePoint();
    return false;
}

void TkrUBProcessor::RefuseNonFinitePoint() {
    AppLog::Warning(QStringLiteral("Measured point refused: its position is not finite."));
    if (VXTrackerLink* link = Link("SendInstReport"))
        link->SendInstReport(
            T(QStringLiteral("Point Not Measured")), operation->name,
            {T(QStringLiteral("The tracker gave a position that is not finite."))});
}

bool TkrUBProcessor::DiscreteRoad(PointInput& in) {
    PrepareInches();
    if (operation->IsSinglePointCircle()) {
        bool done = false;
        const bool answer = SinglePointCircleRoad(in, done);
        if (done)
            return answer;
    }
    if (IsProjectedPlanePoint()) {
        VXTrackerLink* link = Link("SendMeasurement");
        Vector projected;
        if (!link || !operation->projectionPlane.ProjectPoint(in.xyz, projected))
            return false;
        const PlaneHolder& plane = operation->projectionPlane;
        const QString extra =
            plane.GetHostPlaneName().isEmpty() || plane.fitToPoints
                ? QStringLiteral("%1 %2::%3_%4")
                      .arg(T(QStringLiteral("Projected To Plane ")), GroupName(), startTargetName,
                           T(QStringLiteral("Projection Plane")))
                : QStringLiteral("%1 %2").arg(T(QStringLiteral("Projected To Plane ")),
                                              plane.GetHostPlaneName());
        Vector projectedPolar = projected.XYZtoRTP();
        Transform identity;
        float planar = 0.0f;
        int rejected = 0;
        return link->SendMeasurement(instrument, projectedPolar, identity, &m_radialInches, &planar,
                                     &m_temperature, &m_pressure, &m_humidity, &in.rms, &rejected,
                                     QString(), in.note, extra, false, false, true, 0);
    }
    if (IsShiftPlanePoint()) {
        VXTrackerLink* link = Link("SendMeasurement");
        const double shiftInches = operation->shiftValue.GetValue() * Units::LocalToInches;
        Vector shifted;
        if (!link || !operation->shiftPlane.ShiftPoint(in.xyz, shiftInches, shifted))
            return false;
        const PlaneHolder& plane = operation->shiftPlane;
        const double shown = operation->shiftValue.GetValue() / DisplayFactor();
        const QString value = QString::asprintf("%f", shown);
        const QString extra =
            plane.GetHostPlaneName().isEmpty() || plane.fitToPoints
                ? QStringLiteral("%1 %2::%3_%4 %5 %6 %7")
                      .arg(T(QStringLiteral("Shifted Along Normal of Plane ")), GroupName(),
                           startTargetName, T(QStringLiteral("Shift Plane")),
                           T(QStringLiteral(" by")), value, DisplayUnitName())
                : QStringLiteral("%1 %2 %3 %4 %5")
                      .arg(T(QStringLiteral("Shifted Along Normal of Plane ")),
                           plane.GetHostPlaneName(), T(QStringLiteral(" by")), value,
                           DisplayUnitName());
        Vector shiftedPolar = shifted.XYZtoRTP();
        Transform identity;
        int rejected = 0;
        link->SendMeasurement(instrument, shiftedPolar, identity, &m_radialInches, &m_planarInches,
                              &m_temperature, &m_pressure, &m_humidity, &in.rms, &rejected,
                              QString(), in.controller ? in.note : QString(), extra, false, false,
                              true, 0);
        if (operation->sendMeasuredPoints.GetValue()) {
            QString name = link->GetTargetName();
            StringHelper::IncrementName(name, -1);
            link->SetTargetName(name);
            Vector measured = Inches(in.polar);
            link->SendMeasurement(instrument, measured, identity, &m_radialInches, &m_planarInches,
                                  &m_temperature, &m_pressure, &m_humidity, &in.rms, &rejected,
                                  T(QStringLiteral("_Measured")), in.note, extra,
                                  in.controller ? in.site : true, false, true, 0);
        }
        return true;
    }
    if (!in.controller && IsShankPoint())
        return ShankRoad(in);
    if (operation->Is3PlanePoint()) {
        const auto measuring = [](const PlaneHolder& plane) {
            return plane.fitToPoints && !plane.fitted;
        };
        const auto ready = [](const PlaneHolder& plane) {
            return plane.fitted || plane.HasPlaneDefined();
        };
        const int stored = int(m_storedSet.GetSize());
        if (measuring(operation->plane1) && stored == operation->plane1.pointsNeeded)
            return FitPlane1();
        if (ready(operation->plane1) && measuring(operation->plane2) &&
            stored == operation->plane2.pointsNeeded)
            return FitPlane2();
        if (ready(operation->plane1) && ready(operation->plane2) && measuring(operation->plane3) &&
            stored == operation->plane3.pointsNeeded)
            return FitPlane3();
        return true;
    }
    if (in.controller && IsShankPoint())
        return ShankRoad(in);
    const PlaneHolder& projection = operation->projectionPlane;
    const PlaneHolder& shift = operation->shiftPlane;
    if (!projection.fitToPoints && !shift.fitToPoints)
        return MainRoads(in);
    const int stored = int(m_storedSet.GetSize());
    if (projection.fitToPoints)
        return !projection.fitted && stored == projection.pointsNeeded ? FitProjectionPlane()
                                                                       : true;
    return !shift.fitted && stored == shift.pointsNeeded ? FitShiftPlane() : true;
}

bool TkrUBProcessor::SinglePointCircleRoad(PointInput& in, bool& done) {
    SinglePointCircle& plane = operation->singlePointCircle;
    done = true;
    if (plane.fitToPoints && !plane.fitted)
        return int(m_storedSet.GetSize()) == plane.pointsNeeded ? FitSPCircIntersectionPlane()
                                                                : true;
    Transform circle;
    double radius = 0.0;
    if (!plane.MakeCircleFromPoint(in.xyz, planarOffset * Units::LocalToInches,
                                   operation->lockedRadius.GetValue() * Units::LocalToInches,
                                   operation->lockRadius.GetValue() != 0, circle, radius)) {
        done = false;
        return false;
    }
    VXTrackerLink* link = Link("SendMeasurement");
    if (!link)
        return false;
    // The placeholders stay in code: a translated text never becomes a
    // format, so a '%' in a translation is shown as it is.
    QString name;
    if (plane.GetHostPlaneName().isEmpty() || plane.fitToPoints) {
        VantorelDlgLink* dialog = VantorelApp::MainDialog();
        name = T(QStringLiteral("SinglePtCircle ")) +
               QStringLiteral("%1").arg(dialog ? dialog->GetTargetName() : QString()) +
               T(QStringLiteral(" In Plane ")) +
               QStringLiteral("%1::%2").arg(
                   GroupName(), startTargetName + T(QStringLiteral("_Intersection Plane")));
    } else {
        name = T(QStringLiteral("SinglePtCircle In Plane ")) + plane.GetHostPlaneName();
    }
    QStringList description;
    operation->GetDescription(description);
    SocketGeometry(instrument).SendCircle(circle, radius, name, description);

    Vector centre = circle.GetTranslation().XYZtoRTP();
    Transform identity;
    float zero = 0.0f;
    // A hidden point comes without an RMS (-1); its centre goes with 0.
    double centreRms = in.rms < 0.0 ? 0.0 : in.rms;
    int rejected = 0;
    link->SendMeasurement(instrument, centre, identity, &zero, &zero, &m_temperature, &m_pressure,
                          &m_humidity, &centreRms, &rejected, QString(),
                          T(QStringLiteral("Single Point Circle Center")), QString(), false, false,
                          true, 0);
    QString target = link->GetTargetName();
    StringHelper::IncrementName(target, -1);
    link->SetTargetName(target);

    Vector measured = Inches(in.polar);
    const bool probing = in.rotation.Length() >= kMinRotation;
    Transform probe = probing ? FrameOf(in.xyz, in.rotation) : identity;
    float radial = in.controller ? 0.0f : m_radialInches;
    float planar = in.controller ? 0.0f : m_planarInches;
    link->SendMeasurement(instrument, measured, probe, &radial, &planar, &m_temperature,
                          &m_pressure, &m_humidity, &in.rms, &rejected,
                          T(QStringLiteral(" -Pts. On Normal")),
                          T(QStringLiteral("Single Point Circle - Point On Normal")), QString(),
                          false, probing, true, 0);
    return true;
}

bool TkrUBProcessor::ShankRoad(PointInput& in) {
    ShankPoint& plane = operation->shankPoint;
    if (plane.fitToPoints && !plane.fitted)
        return int(m_storedSet.GetSize()) == plane.pointsNeeded ? FitShankPlane() : true;
    if (!plane.fitted && !plane.HasPlaneDefined())
        return false;
    MeasProfileWrapper* store =
        VantorelApp::Link() ? VantorelApp::Link()->GetProfileStore() : nullptr;
    const MTarget* target = store ? store->GetActiveTarget() : nullptr;
    if (!target)
        return false;
    double radius = radialOffset;
    if (!in.controller) {
        radius = target->RadialOffset();
        if (operation->overrideShankRad.GetValue())
            radius = operation->shankRadius.GetValue();
        else if (target->reflector->radius > 0.0)
            radius = target->reflector->radius;
    }
    planarOffset = 0.0;
    const Vector axis = FrameOf(in.xyz, in.rotation).GetZAxis();
    const bool bottom = operation->GetTypeName() == QLatin1String("MShankPointsBottomSurface");
    const double thickness = bottom ? operation->patchShift.GetValue() * Units::LocalToInches : 0.0;
    Vector shank;
    double computed = 0.0;
    if (!plane.MakeShankPointFromMeasuredPoint(in.xyz, axis, radius * Units::LocalToInches, bottom,
                                               thickness, shank, computed))
        return false;
    VXTrackerLink* link = Link("SendMeasurement");
    if (!link)
        return false;
    Vector polar = shank.XYZtoRTP();
    Transform identity;
    float radial = float(computed);
    float planar = 0.0f;
    int rejected = 0;
    return link->SendMeasurement(instrument, polar, identity, &radial, &planar, &m_temperature,
                                 &m_pressure, &m_humidity, &in.rms, &rejected, QString(), in.note,
                                 DescriptionLines(QStringLiteral(" ")), false, false, true, 0);
}

bool TkrUBProcessor::FramesToSendRoad(const Transform& frame, Vector& polar, QStringList& notes,
                                      double rms, int rejected, const QString& note,
                                      bool originSite) {
    VXTrackerLink* link = Link("SendMeasuredFrame");
    if (!link)
        return false;
    const int v = FramesToSend();
    const QString n = link->GetTargetName();
    Transform raw = frame;
    double probeRadius = 0.0;
    const Vector origin = operation->GetOffsetMeasuredFrameOriginAndProbeRadius(raw, probeRadius);
    Transform offset = operation->GetOffsetMeasuredFrame(raw);
    float r = float(probeRadius * Units::LocalToInches);
    if (v == 1 || v == 3 || v == 4 || v == 6) {
        link->SetTargetName(n);
        link->SendMeasuredFrame(instrument, offset, &r, &r, T(QStringLiteral("_offset")), notes, 0,
                                1, 1);
    }
    if (v == 5 || v == 6) {
        link->SetTargetName(n);
        link->SendMeasurement(instrument, polar, raw, &m_radialInches, &m_planarInches,
                              &m_temperature, &m_pressure, &m_humidity, &rms, &rejected, QString(),
                              note, T(QStringLiteral("Raw Pt.")), originSite, true, true, 0);
    }
    if (v == 2 || v == 3 || v == 6) {
        const QString offsetName = n + QStringLiteral("_offset");
        link->SetTargetName(offsetName);
        Vector originPolar = origin.XYZtoRTP();
        link->SendMeasurement(instrument, originPolar, offset, &r, &r, &m_temperature, &m_pressure,
                              &m_humidity, &rms, &rejected, QString(),
                              T(QStringLiteral("Offset Frame Origin")), QString(), originSite, true,
                              true, 0);
        if (v == 2 || v == 3) {
            QString next = offsetName;
            StringHelper::IncrementTargetName(next);
            link->SetTargetName(next);
        }
    }
    if (v == 0 || v == 4 || v == 5 || v == 6) {
        link->SetTargetName(n);
        link->SendMeasuredFrame(instrument, raw, &m_radialInches, &m_planarInches, QString(), notes,
                                1, 1, 1);
    }
    return true;
}

bool TkrUBProcessor::MainRoads(PointInput& in) {
    const bool is6D = in.rotation.Length() >= kMinRotation;
    if (operation->SendFrames()) {
        const Transform frame = FrameOf(in.xyz, in.rotation);
        QStringList notes;
        // An RMS that is not known is written as none, never as a number.
        notes << (std::isfinite(in.rms) && in.rms >= 0.0
                      ? QString::asprintf("RMS Error %f %s", in.rms / DisplayFactor(),
                                          qUtf8Printable(DisplayUnitName()))
                      : QString::asprintf("RMS Error --- %s", qUtf8Printable(DisplayUnitName())));
        if (!in.controller && in.rejected > 0)
            notes << QString::asprintf("%d Points rejected", in.rejected);
        operation->GetDescription(notes);
        Vector polar = Inches(in.polar);
        // The offset origin of a controller-sampled point never counts as a
        // site of two shots.
        return FramesToSendRoad(frame, polar, notes, in.rms, in.controller ? 0 : in.rejected,
                                in.note, in.controller ? false : in.site);
    }
    if (operation->SendFrameUpdates()) {
        VXTrackerLink* link = Link("SendFrameUpdate");
        if (!link)
            return false;
        Transform frame = FrameOf(in.xyz, in.rotation);
        const int v = FramesToSend();
        if (v == 1) {
            Transform offset = operation->GetOffsetMeasuredFrame(frame);
            link->SendFrameUpdate(instrument, offset, &m_radialInches, &m_planarInches, true, true);
        } else if (v == 2) {
            double probeRadius = 0.0;
            const Vector origin =
                operation->GetOffsetMeasuredFrameOriginAndProbeRadius(frame, probeRadius);
            Transform offset = operation->GetOffsetMeasuredFrame(frame);
            Vector polar = origin.XYZtoRTP();
            float r = float(probeRadius * Units::LocalToInches);
            link->SendUpdate(instrument, VXdhvInches::FromMeasuredInches(polar), offset, true, &r,
                             &r, &m_temperature, &m_pressure, &m_humidity, true, false, false);
        } else {
            link->SendFrameUpdate(instrument, frame, &m_radialInches, &m_planarInches, true, true);
        }
        return true;
    }
    const bool sends =
        operation->SendPoints() || operation->SendUpdates() || operation->SendCloudPts();
    if (!sends && !is6D)
        return true;
    VXTrackerLink* link = Link("SendMeasurement");
    if (!link)
        return false;
    Transform frame;
    if (is6D) {
        frame = FrameOf(in.xyz, in.rotation);
        link->SendFrameUpdate(instrument, frame, &m_radialInches, &m_planarInches, true, true);
    }
    Vector polar = Inches(in.polar);
    if (operation->SendPoints()) {
        int rejected = in.controller ? 0 : in.rejected;
        return link->SendMeasurement(instrument, polar, frame, &m_radialInches, &m_planarInches,
                                     &m_temperature, &m_pressure, &m_humidity, &in.rms, &rejected,
                                     QString(), in.note, in.extraNote, in.site, is6D, true, 0);
    }
    if (!sends)
        return true;
    if (operation->SendUpdates()) {
        ++m_pointsSent;
        if (is6D && link->GetSendMeasWithUpdate()) {
            link->SetSendMeasWithUpdate(false);
            int rejected = in.controller ? 0 : in.rejected;
            link->SendMeasurement(
                instrument, polar, frame, &m_radialInches, &m_planarInches, &m_temperature,
                &m_pressure, &m_humidity, &in.rms, &rejected, QString(),
                in.controller ? in.note : T(QStringLiteral("Point Sent During Update Operation")),
                in.controller ? in.extraNote : QString(), in.site, true, true, 0);
        }
        return link->SendUpdate(instrument, VXdhvInches::FromMeasuredInches(polar), frame, true,
                                &m_radialInches, &m_planarInches, &m_temperature, &m_pressure,
                                &m_humidity, true, true, is6D);
    }
    m_xyz.SetSize(1);
    m_xyz[0] = in.xyz;
    link->SendCloudPoints(instrument, m_xyz, &m_radialInches, &m_planarInches);
    link->SendUpdate(instrument, VXdhvInches::FromMeasuredInches(polar), frame, true,
                     &m_radialInches, &m_planarInches, &m_temperature, &m_pressure, &m_humidity,
                     true, true, false);
    return true;
}

bool TkrUBProcessor::ProcessHiddenPt(const Vector& xyz, const Vector& polar, const double& planar,
                                     const double& radial, const QString& note,
                                     bool sendTopAndBottom, const Vector& top,
                                     const Vector& bottom) {
    if (!TakesPoint(xyz, polar))
        return false;
    ++m_pointsTaken;
    TkrData point;
    point.dhv = polar;
    point.Setxyz();
    AddPtToStoredDataSet(point);
    RefreshOffsets();
    PrepareInches();
    const float planarInches = float(planar * Units::LocalToInches);
    const float radialInches = float(radial * Units::LocalToInches);
    if (sendTopAndBottom) {
        VXTrackerLink* link = Link("Hidden-point top and bottom");
        QuickSock* socket = instrument ? instrument->GetQuickSock() : nullptr;
        if (link && socket) {
            const struct {
                const Vector& polar;
                QString part;
                QString label;
            } ends[] = {{top, T(QStringLiteral("Top")), T(QStringLiteral("Top Point"))},
                        {bottom, T(QStringLiteral("Bottom")), T(QStringLiteral("Bottom Point"))}};
            for (const auto& end : ends) {
                VXIPMeasurement packet;
                packet.collection = link->GetCollectionName();
                packet.group = link->GetGroupName() + T(QStringLiteral("-Meas"));
                packet.pointName = QStringLiteral("%1-%2").arg(link->GetTargetName(), end.part);
                packet.planarOffset = planarInches;
                packet.radialOffset = radialInches;
                packet.notes << end.label << note;
                VXIPMeasDataEDMTheo data;
                data.distance = end.polar.x;
                data.horizontalAngle = -end.polar.y;
                data.verticalAngle = end.polar.z;
                data.valid = true;
                packet.data.push_back(data);
                if (!socket->SendPacket(packet))
                    AppLog::Warning(QStringLiteral("Hidden point %1 not sent").arg(end.part));
            }
        }
    }
    Vector xyzCopy = xyz;
    Vector polarCopy = polar;
    Vector noRotation;
    const QString none;
    if (operation->IsSinglePointCircle()) {
        PointInput in{false, xyzCopy, polarCopy, -1.0, noRotation, 0, false, none, none};
        bool done = false;
        const bool answer = SinglePointCircleRoad(in, done);
        if (done)
            return answer;
    }
    if (!operation->SendPoints() && !operation->SendUpdates() && !operation->SendCloudPts())
        return true;
    VXTrackerLink* link = Link("SendMeasurement");
    if (!link)
        return false;
    Vector inches = Inches(polar);
    Transform identity;
    float r = radialInches;
    float p = planarInches;
    if (operation->SendPoints()) {
        double rms = -1.0;
        int rejected = 0;
        return link->SendMeasurement(instrument, inches, identity, &r, &p, &m_temperature,
                                     &m_pressure, &m_humidity, &rms, &rejected, QString(),
                                     QString(), note, false, false, true, 0);
    }
    if (operation->SendUpdates()) {
        if (link->GetSendMeasWithUpdate())
            ++m_pointsSent;
        return link->SendUpdate(instrument, VXdhvInches::FromMeasuredInches(inches), identity, true,
                                &r, &p, &m_temperature, &m_pressure, &m_humidity, true, true,
                                false);
    }
    m_xyz.SetSize(1);
    m_xyz[0] = xyz;
    link->SendCloudPoints(instrument, m_xyz, &r, &p);
    link->SendUpdate(instrument, VXdhvInches::FromMeasuredInches(inches), identity, true, &r, &p,
                     &m_temperature, &m_pressure, &m_humidity, true, true, false);
    return true;
}

bool TkrUBProcessor::ProcessFrame(Transform& frame, QString& name, QStringList& notes,
                                  int probeModel, bool description) {
    ++m_pointsReceived;
    VXTrackerLink* link = Link("SendMeasuredFrame");
    if (!link)
        return false;
    PrepareInches();
    return link->SendMeasuredFrame(instrument, frame, &m_radialInches, &m_planarInches, name, notes,
                                   probeModel, 1, description ? 1 : 0);
}
