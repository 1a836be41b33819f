// Scripting of the face, the power lock's directions and the profiles.
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simtrackerobject.h"

namespace lmf {

void SimTracker::ScriptFaceChanges(const QList<qint32>& faces) {
    auto& face = *m_state->objects->face;
    // Replaces what was scripted before; values left over from an earlier script are dropped, not
    // kept in front.
    face.nextValues.assign(faces.begin(), faces.end());
}

void SimTracker::SetTargetDirections(const QList<QPair<double, double>>& directions) {
    m_state->objects->powerLock->directions = directions;
}

void SimTracker::RemoveProfile(const QString& name) {
    auto& profiles = *m_state->objects->measurement->profiles;
    const auto found = profiles.Find(name);
    // Compares pointers, so another profile of the same name stays.
    profiles.items.removeAll(found);
    // The selection must not point at a profile outside the list, so it falls to the first one
    // left, or to null.
    if (profiles.selected == found)
        profiles.selected = profiles.items.isEmpty() ? nullptr : profiles.items.first();
}

void SimTracker::AddPlainProfile(const QString& name) {
    auto& profiles = *m_state->objects->measurement->profiles;
    // A bare Profile without any settings interface. It is appended but not selected.
    profiles.items.append(sim::Make<sim::Profile>(m_state, name));
}

} // namespace lmf
