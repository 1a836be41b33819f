/*
 * Implements the gate that calls on simulated objects pass through, and the settings that report
 * their changes. Node locks the weak state for each call, Source adds scripted refusals of
 * connections, and the two flag classes raise Changed through it.
 */
#include "vendor/lmf/simnodes.h"

namespace lmf::sim {

// Each query uses up one scripted failure for its interface: with two queued, two queries throw
// and the third succeeds. A plain value or a lost tracker never fails here.
void Node::CheckQuery(const IID& iid) const {
    const auto state = m_sim.lock();
    if (!state)
        return;
    auto it = state->queryFailures.find(iid);
    if (it == state->queryFailures.end() || it->empty())
        return;
    const HRESULT hr = it->front();
    it->pop_front();
    throw LmfComError(hr, QStringLiteral("QueryInterface"), iid.toString());
}

// m_live separates a plain value, which passes, from an object whose tracker has gone, which
// throws in Sim.
void Node::Enter(const char* iface, const char* member) const {
    if (!m_live)
        return;
    Sim()->Enter(iface, member);
}

std::shared_ptr<SimState> Node::Sim() const {
    auto state = m_sim.lock();
    if (!state)
        throw LmfComError(RPC_E_DISCONNECTED, QStringLiteral("LmfTracker"),
                          QStringLiteral("The tracker is gone."));
    return state;
}

Source::Source(std::weak_ptr<SimState> state) : Node(std::move(state)) {
    // Registers with the tracker so that it can end these connections when it goes.
    if (const auto sim = m_sim.lock())
        sim->connectionEnders.push_back(ConnectionEnder());
}

bool Source::AcceptAdvise(const IID& iid) {
    const auto state = m_sim.lock();
    if (!state)
        return false;
    // Recorded before the refusal is decided, so refused attempts show up too.
    state->Record(QStringLiteral("advise %1").arg(iid.toString()));
    auto it = state->refusedAdvises.find(iid);
    if (it != state->refusedAdvises.end() && *it > 0) {
        // Counts down: a count of 2 refuses two attempts and accepts the third.
        --*it;
        return false;
    }
    return true;
}

void Source::NoteUnadvise(const IID& iid, quint32) {
    if (const auto state = m_sim.lock())
        state->Record(QStringLiteral("unadvise %1").arg(iid.toString()));
}

// Asked anew on each call, so limits scripted later also apply to existing objects.
std::pair<double, double> RangedDouble::Range() const {
    const auto state = m_sim.lock();
    if (!state || m_setting.isEmpty())
        return {low, high};
    return state->Limits(m_setting, low, high);
}

BoolSetting::BoolSetting(std::weak_ptr<SimState> state, QString name, bool value)
    : Source(std::move(state)), value(value), m_name(std::move(name)) {
    OfferEvents(LmfBoolSettingEvents::kIid);
}

QString BoolSetting::Name() {
    Enter("LmfBoolSetting", "Name");
    return m_name;
}

VARIANT_BOOL BoolSetting::Value() {
    Enter("LmfBoolSetting", "Value");
    return ToVariantBool(value);
}

void BoolSetting::SetValue(VARIANT_BOOL newValue) {
    Enter("LmfBoolSetting", "SetValue");
    // Any non-zero value counts as true, not just VARIANT_TRUE.
    Change(newValue != VARIANT_FALSE);
}

void BoolSetting::Change(bool newValue) {
    if (newValue == value)
        return;
    // Stored before the event is raised, so a handler that reads Value sees the new one.
    value = newValue;
    Raise(LmfBoolSettingEvents::kIid, LmfBoolSettingEvents::Changed, {SelfArg(), EventArg(value)});
}

StateFlag::StateFlag(std::weak_ptr<SimState> state, QString name, bool value)
    : Source(std::move(state)), value(value), m_name(std::move(name)) {
    OfferEvents(LmfStateFlagEvents::kIid);
}

QString StateFlag::Name() {
    Enter("LmfStateFlag", "Name");
    return m_name;
}

VARIANT_BOOL StateFlag::Value() {
    Enter("LmfStateFlag", "Value");
    return ToVariantBool(value);
}

// Does not call Enter: this is the tracker's own change, not a client's call.
void StateFlag::Change(bool newValue) {
    if (newValue == value)
        return;
    value = newValue;
    Raise(LmfStateFlagEvents::kIid, LmfStateFlagEvents::Changed, {SelfArg(), EventArg(value)});
}

} // namespace lmf::sim
