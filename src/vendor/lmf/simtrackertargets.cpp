// The simulated tracker's script for its targets: reflectors, scan targets,
// probes and tips, where the target stands and moves, the beam and the
// triggers.
#include "vendor/lmf/simtrackerobject.h"

#include "framework/clock.h"
#include "vendor/lmf/simscan.h"
#include "vendor/lmf/simscheduler.h"

#include <array>
#include <cmath>

namespace lmf {

void SimTracker::SetProbeOrientation(double first, double second, double third) {
    m_state->orientation[0] = first;
    m_state->orientation[1] = second;
    m_state->orientation[2] = third;
}

void SimTracker::AddReflector(const QString& name, double radius) {
    m_state->objects->targets->items.append(sim::Make<sim::Reflector>(m_state, name, radius));
}

void SimTracker::AddScanTarget(const QString& name, SimTargetKind kind, double value) {
    using namespace sim;
    std::shared_ptr<LmfTarget> target;
    switch (kind) {
    case SimTargetKind::Surface:
        target = Make<SurfaceTarget>(m_state, name, value);
        break;
    case SimTargetKind::Sphere:
        target = Make<SphereTarget>(m_state, name, value);
        break;
    case SimTargetKind::PlainScan:
        target = Make<PlainScanTarget>(m_state, name, value);
        break;
    case SimTargetKind::ValueScan:
        target = Make<ValueScanTarget>(m_state, name, value);
        break;
    case SimTargetKind::CameraScan:
        target = Make<CameraScanTarget>(m_state, name, value);
        break;
    }
    m_state->objects->targets->items.append(target);
}

void SimTracker::AddProbe(const QString& name, const QList<QPair<QString, int>>& tipsAndKinds,
                          int faces) {
    using namespace sim;
    auto probe = Make<Probe>(m_state, name);
    qint32 number = 1;
    for (const auto& [tipName, kind] : tipsAndKinds) {
        std::shared_ptr<Tip> tip;
        if (kind == 2)
            tip = Make<TipKind2>(m_state, tipName, number);
        else if (kind == 3)
            tip = Make<TipKind3>(m_state, tipName, number);
        else if (kind == 999)
            tip = Make<SelectableTip>(m_state, tipName, number);
        else
            tip = Make<Tip>(m_state, tipName, number);
        probe->tips->items.append(tip);
        ++number;
    }
    if (!probe->tips->items.isEmpty())
        probe->tips->selected = probe->tips->items.first();
    for (int face = 1; face <= faces; ++face)
        probe->faces->items.append(std::make_shared<ProbeFace>(face));
    m_state->objects->targets->items.append(probe);
}

namespace {

std::shared_ptr<sim::Probe> FindProbe(const SimState& state, const QString& name) {
    for (const auto& target : state.objects->targets->items) {
        const auto probe = std::dynamic_pointer_cast<sim::Probe>(target);
        if (probe && probe->OwnName() == name)
            return probe;
    }
    return nullptr;
}

std::shared_ptr<sim::Tip> FindTip(const sim::Probe& probe, const QString& name) {
    for (const auto& tip : probe.tips->items)
        if (tip->OwnName() == name)
            return tip;
    return nullptr;
}

} // namespace

bool SimTracker::SetProbeStatus(const QString& probeName, qint32 value) {
    const auto probe = FindProbe(*m_state, probeName);
    if (!probe)
        return false;
    probe->status = value;
    return true;
}

bool SimTracker::SetProbeProduct(const QString& probeName, const QString& productName,
                                 bool selectable) {
    const auto probe = FindProbe(*m_state, probeName);
    if (!probe)
        return false;
    probe->productName = productName;
    probe->selectable = selectable;
    return true;
}

bool SimTracker::SetTipGeometry(const QString& probeName, const QString& tipName, double diameter,
                                double shankDiameter, bool selectable) {
    const auto probe = FindProbe(*m_state, probeName);
    const auto tip = probe ? FindTip(*probe, tipName) : nullptr;
    if (!tip)
        return false;
    tip->diameter = diameter;
    tip->shankDiameter = shankDiameter;
    tip->selectable = selectable;
    return true;
}

bool SimTracker::SetSelectedTip(const QString& probeName, const QString& tipName) {
    const auto probe = FindProbe(*m_state, probeName);
    if (!probe)
        return false;
    if (tipName.isEmpty()) {
        probe->tips->selected = nullptr;
        return true;
    }
    const auto tip = FindTip(*probe, tipName);
    if (!tip)
        return false;
    probe->tips->selected = tip;
    return true;
}

void SimTracker::PlaceTarget(double h, double v, double d) {
    auto& target = m_state->target;
    target = {};
    target.h = h;
    target.v = v;
    target.d = d;
    target.present = true;
    target.placedAt = Clock::GetTickCount();
    if (m_state->connected && !m_state->beamBroken)
        m_state->TryLock();
}

void SimTracker::SetTargetVelocity(double h, double v, double d) {
    auto& target = m_state->target;
    double nowH = 0, nowV = 0, nowD = 0;
    m_state->TargetNow(nowH, nowV, nowD);
    target.h = nowH;
    target.v = nowV;
    target.d = nowD;
    target.placedAt = Clock::GetTickCount();
    target.vh = h;
    target.vv = v;
    target.vd = d;
}

void SimTracker::SetSearchRange(double degrees) {
    m_state->searchRange = degrees;
}

void SimTracker::SetNoise(double angleDegrees, double distanceMetres) {
    m_state->angleNoise = angleDegrees;
    m_state->distanceNoise = distanceMetres;
}

void SimTracker::BreakBeam() {
    SimState& s = *m_state;
    s.beamBroken = true;
    s.locked = false;
    s.objects->measurement->NoteLost();
}

void SimTracker::RestoreBeam() {
    SimState& s = *m_state;
    s.beamBroken = false;
    if (!s.TryLock())
        return;
    s.objects->measurement->status->conditions->Set(LmfConditionNumber::NoTarget, false);
    s.objects->measurement->status->Change(LmfMeasurementStatusValue::Ready);
}

bool SimTracker::IsLocked() const {
    return m_state->locked;
}

void SimTracker::PressTrigger(const QString& triggerName, int buttonIndex) {
    const auto& triggers = m_state->objects->triggers;
    for (const auto& trigger : triggers->items)
        if (trigger->Name() == triggerName)
            triggers->Raise(LmfTriggersEvents::kIid, LmfTriggersEvents::TriggerHappened,
                            {sim::Obj(trigger), sim::Obj(std::make_shared<sim::TriggerEvent>(
                                                    LmfTriggerState::Pressed, buttonIndex))});
}

} // namespace lmf
