// Results that tests give value by value, delivered as the tracker delivers
// its own measurements.
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simtracker.h"
#include "vendor/lmf/simtrackerobject.h"

#include <numbers>

namespace lmf {

namespace {

sim::SimPoint PointOf(const SimState& s, const SimResult& result) {
    sim::SimPoint p;
    p.h = s.Angle(result.horizontalAngle);
    p.v = s.Angle(result.verticalAngle);
    p.d = s.Length(result.distance);
    p.a = s.Angle(result.orientation[0]);
    p.b = s.Angle(result.orientation[1]);
    p.c = s.Angle(result.orientation[2]);
    p.sixD = result.kind == SimResult::Point6D || result.kind == SimResult::Stream6D;
    p.time = result.time;
    p.deviations[0] = s.Length(result.distanceDeviation);
    p.deviations[1] = s.Angle(result.horizontalDeviation);
    p.deviations[2] = s.Angle(result.verticalDeviation);
    p.rms = s.Length(result.rmsError);
    p.state = result.stateFlag;
    return p;
}

std::shared_ptr<LmfMeasurementResult> ResultOf(const SimState& s, const SimResult& result) {
    const sim::SimPoint p = PointOf(s, result);
    switch (result.kind) {
    case SimResult::Point3D:
        return std::make_shared<sim::Point3D>(p);
    case SimResult::Point6D:
        return std::make_shared<sim::Point6D>(p);
    case SimResult::Stream6D:
        return std::make_shared<sim::Stream6D>(p);
    case SimResult::Stream3D:
        break;
    }
    return std::make_shared<sim::Stream3D>(p);
}

} // namespace

void SimTracker::DeliverResults(const QList<SimResult>& results) {
    QList<std::shared_ptr<LmfMeasurementResult>> collection;
    for (const SimResult& result : results)
        collection.append(ResultOf(*m_state, result));
    m_state->objects->measurement->Arrive(std::move(collection));
}

void SimTracker::DeliverPositionResult(const SimResult& result) {
    const auto& targets = m_state->objects->targets;
    targets->Raise(LmfTargetsEvents::kIid, LmfTargetsEvents::TargetPositionChanged,
                   {targets->SelfArg(), sim::Obj(ResultOf(*m_state, result))});
}

void SimTracker::DeliverTriggered(const QList<SimTriggeredPoint>& points) {
    auto list = std::make_shared<sim::TriggeredList>();
    const double toRadians = std::numbers::pi / 180.0;
    for (const SimTriggeredPoint& point : points) {
        if (point.null) {
            list->items.append(nullptr);
            continue;
        }
        sim::SimPoint p;
        p.h = point.horizontalAngle * toRadians;
        p.v = point.verticalAngle * toRadians;
        p.d = m_state->Length(point.distance);
        p.time = point.time;
        std::copy(std::begin(point.quaternion), std::end(point.quaternion), p.q);
        list->items.append(std::make_shared<sim::Triggered>(p));
    }
    RaiseTriggered(list);
}

void SimTracker::RaiseTriggered(const std::shared_ptr<sim::TriggeredList>& list) {
    for (const auto& profile : m_state->objects->measurement->profiles->items)
        if (std::dynamic_pointer_cast<sim::CustomTriggerProfile>(profile))
            profile->Raise(LmfCustomTriggerProfileEvents::kIid,
                           LmfCustomTriggerProfileEvents::TriggeredMeasurementsArrived,
                           {profile->SelfArg(), sim::Obj(list)});
}

} // namespace lmf
