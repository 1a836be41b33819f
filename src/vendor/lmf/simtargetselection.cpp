// The script's hold on the target list: emptying it and choosing the
// selected and pre-selected targets as an operator at the tracker would.
#include "vendor/lmf/simtracker.h"
#include "vendor/lmf/simtrackerobject.h"

namespace lmf {

namespace {

// By the simulator's own names: no LMF call, so it works before a
// connection exists and leaves the call log alone.
std::shared_ptr<LmfTarget> Named(const sim::Targets& targets, const QString& name) {
    for (const auto& target : targets.items) {
        const auto named = std::dynamic_pointer_cast<sim::OwnNamed>(target);
        if (named && named->OwnName() == name)
            return target;
    }
    return nullptr;
}

} // namespace

void SimTracker::ClearTargets() {
    auto& targets = *m_state->objects->targets;
    targets.items.clear();
    targets.selected = nullptr;
    targets.preSelected = nullptr;
}

void SimTracker::SetSelectedTarget(const QString& name) {
    auto& targets = *m_state->objects->targets;
    targets.selected = Named(targets, name);
}

void SimTracker::SetPreSelectedTarget(const QString& name) {
    auto& targets = *m_state->objects->targets;
    targets.preSelected = Named(targets, name);
}

} // namespace lmf
