// The simulated tracker's script for its measurements and scans: the
// points, scan points, features, triggered points and positions it
// delivers, and their time stamps.
#include "vendor/lmf/simtrackerobject.h"

#include "framework/clock.h"
#include "vendor/lmf/simscan.h"
#include "vendor/lmf/simscheduler.h"

#include <array>
#include <cmath>

namespace lmf {

void SimTracker::DeliverMeasurements(int count, int perEvent) {
    auto& measurement = *m_state->objects->measurement;
    const bool sixD =
        bool(std::dynamic_pointer_cast<sim::Probe>(m_state->objects->targets->selected));
    perEvent = std::max(1, perEvent);
    while (count > 0) {
        QList<std::shared_ptr<LmfMeasurementResult>> batch;
        for (int i = 0; i < perEvent && count > 0; ++i, --count)
            batch.append(measurement.StreamResult(sixD));
        measurement.Arrive(std::move(batch));
    }
}

void SimTracker::DeliverScanPoints(const QList<SimScanPoint>& points, int perEvent) {
    auto& measurement = *m_state->objects->measurement;
    const SimState& s = *m_state;
    perEvent = std::max(1, perEvent);
    for (qsizetype first = 0; first < points.size(); first += perEvent) {
        QList<std::shared_ptr<LmfMeasurementResult>> batch;
        for (const auto& point : points.mid(first, perEvent)) {
            sim::SimPoint p;
            p.h = s.Angle(point.horizontalAngle);
            p.v = s.Angle(point.verticalAngle);
            p.d = s.Length(point.distance);
            p.time = SimState::Now();
            p.type = LmfMeasurementType::ScanPoint;
            p.stripe = point.stripe;
            p.region = point.region;
            p.firstSignal = point.firstSignal;
            p.secondSignal = point.secondSignal;
            p.flag = point.flag;
            batch.append(std::make_shared<sim::Stream3D>(p));
        }
        measurement.Arrive(std::move(batch));
    }
}

void SimTracker::DeliverFeature(const SimFeature& feature) {
    using namespace sim;
    const SimState& s = *m_state;
    const auto& meteo = *s.objects->meteo;
    SimFeatureValues f;
    f.centre.h = s.Angle(feature.horizontalAngle);
    f.centre.v = s.Angle(feature.verticalAngle);
    f.centre.d = s.Length(feature.distance);
    f.time = SimState::Now();
    f.temperature = s.Temperature(meteo.temperature);
    f.pressure = s.Pressure(meteo.pressure);
    f.humidity = meteo.humidity;
    f.diameter = s.Length(feature.diameter);
    f.firstLength = s.Length(feature.firstLength);
    f.secondLength = s.Length(feature.secondLength);
    std::copy(std::begin(feature.first), std::end(feature.first), f.first.begin());
    std::copy(std::begin(feature.second), std::end(feature.second), f.second.begin());
    f.name = feature.name;
    auto points = std::make_shared<Results>();
    // The points lie on a small ring around the centre, a hundredth of a degree out.
    for (int i = 0; i < feature.points; ++i) {
        const double turn = 2.0 * 3.141592653589793 * i / feature.points;
        SimPoint p = f.centre;
        p.h = s.Angle(feature.horizontalAngle + 0.01 * std::cos(turn));
        p.v = s.Angle(feature.verticalAngle + 0.01 * std::sin(turn));
        p.time = f.time;
        points->items.append(std::make_shared<Stream3D>(p));
    }
    f.points = points;
    std::shared_ptr<LmfMeasurementResult> result;
    switch (feature.kind) {
    case SimFeature::Circle:
        result = std::make_shared<CircleResult>(std::move(f));
        break;
    case SimFeature::Sphere:
        result = std::make_shared<SphereResult>(std::move(f));
        break;
    case SimFeature::Slot:
        result = std::make_shared<SlotResult>(std::move(f));
        break;
    case SimFeature::Point:
        result = std::make_shared<PointFeatureResult>(std::move(f));
        break;
    }
    s.objects->measurement->Arrive({result});
}

namespace {

// The quaternion, scalar first, of Rz(first) Ry(second) Rx(third), angles in degrees.
std::array<double, 4> OrientationQuaternion(const double degrees[3]) {
    const double half = 3.141592653589793 / 360.0;
    const double cz = std::cos(degrees[0] * half), sz = std::sin(degrees[0] * half);
    const double cy = std::cos(degrees[1] * half), sy = std::sin(degrees[1] * half);
    const double cx = std::cos(degrees[2] * half), sx = std::sin(degrees[2] * half);
    return {cz * cy * cx + sz * sy * sx, cz * cy * sx - sz * sy * cx, cz * sy * cx + sz * cy * sx,
            sz * cy * cx - cz * sy * sx};
}

} // namespace

void SimTracker::DeliverTriggeredPoints(int count) {
    auto list = std::make_shared<sim::TriggeredList>();
    const double toRadians = 3.141592653589793 / m_state->Angle(180.0);
    const bool sixD =
        bool(std::dynamic_pointer_cast<sim::Probe>(m_state->objects->targets->selected));
    const auto q = OrientationQuaternion(m_state->orientation);
    for (int i = 0; i < count; ++i) {
        sim::SimPoint p = m_state->objects->measurement->Sample(false);
        p.h *= toRadians;
        p.v *= toRadians;
        if (sixD)
            std::copy(q.begin(), q.end(), p.q);
        if (m_state->preciseStamps) {
            std::copy(std::begin(m_state->stampFields), std::end(m_state->stampFields), p.stamp);
            list->items.append(std::make_shared<sim::Stamped<sim::Triggered>>(p));
        } else {
            list->items.append(std::make_shared<sim::Triggered>(p));
        }
    }
    RaiseTriggered(list);
}

void SimTracker::DeliverPosition(qint32 flag) {
    const auto& targets = m_state->objects->targets;
    targets->Raise(
        LmfTargetsEvents::kIid, LmfTargetsEvents::TargetPositionChanged,
        {targets->SelfArg(), sim::Obj(m_state->objects->measurement->StreamResult(false, flag))});
}

void SimTracker::SetPreciseTimeStamps(bool on, const QList<qint32>& hoursToMicroseconds) {
    m_state->preciseStamps = on;
    for (int i = 0; i < 5; ++i)
        m_state->stampFields[i] = i < hoursToMicroseconds.size() ? hoursToMicroseconds.at(i) : 0;
}

} // namespace lmf
