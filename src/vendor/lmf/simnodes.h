/*
 * Gives simulated objects their link to the tracker and their events. An object made with a state
 * enters each client call through Node, which may throw; one made without a state skips that and
 * simply holds a value. Objects that raise events derive from Source and must be made with Make,
 * which fills in the self pointer that SelfArg sends along. The value classes below keep their
 * number in the object and check limits only in SetValue.
 */
#pragma once
// Building blocks of the simulated objects: a node that reaches its tracker's
// state (calls are recorded, may be scripted to fail and fail while the
// tracker is not connected), an event source, and the plain value objects.
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simstate.h"

#include <functional>

namespace lmf::sim {

// An object of a live tracker, or, made without a state, a plain value.
class Node : public virtual LmfUnknown {
public:
    explicit Node(std::weak_ptr<SimState> state = {}) : m_sim(std::move(state)) {
        // Decided once, at construction. Later an expired pointer alone could not tell a plain
        // value from an object whose tracker has gone. A state that has already expired here makes
        // a plain value.
        m_live = !m_sim.expired();
    }
    // Throws when a failure is scripted for this interface, and otherwise does nothing.
    void CheckQuery(const IID& iid) const override;
    // The object itself as an event argument.
    EventArg SelfArg() const { return EventArg(LmfPtr<LmfUnknown>(self.lock())); }
    // Weak, because an owning pointer to itself would keep the object alive for ever. It is set by
    // Make; in an object made with make_shared it stays empty and SelfArg carries a null object.
    std::weak_ptr<LmfUnknown> self;

protected:
    // Enters a call; a plain value has no state and nothing to enter.
    void Enter(const char* iface, const char* member) const;
    // The locked state; throws RPC_E_DISCONNECTED when it has gone. The returned pointer keeps the
    // state alive for the length of the call.
    std::shared_ptr<SimState> Sim() const;

    // Weak, so that a client still holding an object does not keep the tracker's state alive.
    std::weak_ptr<SimState> m_sim;
    bool m_live = false;
};

// An event source; its connections end with its tracker (SimTracker's end).
class Source : public Node, public ConnectionPointContainer {
public:
    explicit Source(std::weak_ptr<SimState> state = {});
    // Public so that the simulator can raise an event on an object from outside; Fire itself comes
    // from the connection container.
    void Raise(const IID& iid, int dispid, EventArgs args) const {
        Fire(iid, dispid, std::move(args));
    }

protected:
    bool AcceptAdvise(const IID& iid) override;
    void NoteUnadvise(const IID& iid, quint32 cookie) override;
};

// Objects that raise events or pass themselves on are made here.
template <class T, class... Args> std::shared_ptr<T> Make(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    // Set only after the constructor has finished, so a constructor cannot use SelfArg or raise an
    // event that carries the object.
    object->self = object;
    return object;
}

template <class T> EventArg Obj(const std::shared_ptr<T>& object) {
    // Converts to the common base first, so that the argument holds the object as LmfUnknown
    // whatever its type.
    return EventArg(LmfPtr<LmfUnknown>(std::shared_ptr<LmfUnknown>(object)));
}
// A null object argument, for events that have a place for an object but nothing to put there.
inline EventArg NoObj() {
    return EventArg(LmfPtr<LmfUnknown>());
}

// A number read through a function, which serves both a fixed value and one that follows the
// tracker.
class Reading : public Node, public LmfDoubleReading {
public:
    // Without a state Enter does nothing, so results can give such readings out for good.
    explicit Reading(double value) : m_read([value] { return value; }) {}
    // The function runs on each Value call and after Enter, so it is not reached when the call
    // fails.
    Reading(std::weak_ptr<SimState> state, std::function<double()> read)
        : Node(std::move(state)), m_read(std::move(read)) {}
    double Value() override {
        Enter("LmfDoubleReading", "Value");
        return m_read();
    }

private:
    std::function<double()> m_read;
};

// Value does not call Enter, as the only constructor gives no state.
class IntValue : public Node, public LmfIntValue {
public:
    explicit IntValue(qint32 value) : m_value(value) {}
    qint32 Value() override { return m_value; }

private:
    qint32 m_value;
};

// Not a Node: it has no tracker and its calls are not recorded. The deviation is made once and
// shared by all callers.
class PreciseValue : public LmfPreciseValue {
public:
    PreciseValue(double value, double deviation)
        : m_value(value), m_deviation(std::make_shared<Reading>(deviation)) {}
    double Value() override { return m_value; }
    LmfPtr<LmfDoubleReading> StandardDeviation() override { return m_deviation; }

private:
    double m_value;
    LmfPtr<LmfDoubleReading> m_deviation;
};

class DoubleValue : public Node, public LmfDoubleValue {
public:
    DoubleValue(std::weak_ptr<SimState> state, double value)
        : Node(std::move(state)), m_value(value) {}
    double Value() override {
        Enter("LmfDoubleValue", "Value");
        return m_value;
    }
    void SetValue(double value) override {
        Enter("LmfDoubleValue", "SetValue");
        m_value = value;
    }

private:
    double m_value;
};

// Takes any number; use RangedDouble where limits matter.
class DoubleSetting : public Node, public LmfDoubleSetting {
public:
    DoubleSetting(std::weak_ptr<SimState> state, QString name, double value)
        : Node(std::move(state)), m_name(std::move(name)), value(value) {}
    QString Name() override {
        Enter("LmfDoubleSetting", "Name");
        return m_name;
    }
    double Value() override {
        Enter("LmfDoubleSetting", "Value");
        return value;
    }
    void SetValue(double newValue) override {
        Enter("LmfDoubleSetting", "SetValue");
        value = newValue;
    }

private:
    QString m_name;

public:
    // Public, so the simulator can read and set it without an entered call.
    double value;
};

// A ranged number; with a setting name its limits may be scripted
// (SimTracker::SetLimits).
class RangedDouble : public Node, public LmfRangedDouble {
public:
    RangedDouble(std::weak_ptr<SimState> state, double low, double high, double value,
                 QString setting = {})
        : Node(std::move(state)), low(low), high(high), value(value),
          m_setting(std::move(setting)) {}
    double MinValue() override {
        Enter("LmfRangedDouble", "MinValue");
        return Range().first;
    }
    double MaxValue() override {
        Enter("LmfRangedDouble", "MaxValue");
        return Range().second;
    }
    double Value() override {
        Enter("LmfRangedDouble", "Value");
        return value;
    }
    // The limits themselves are allowed: with 1 to 100000, both 1 and 100000 pass. A refused value
    // throws and leaves the old one in place.
    void SetValue(double newValue) override {
        Enter("LmfRangedDouble", "SetValue");
        const auto [min, max] = Range();
        if (newValue < min || newValue > max)
            throw LmfComError(E_INVALIDARG, QStringLiteral("LmfRangedDouble"),
                              QStringLiteral("The value is outside its limits."));
        value = newValue;
    }
    // low and high are the limits used when none are scripted. Assigning value directly skips the
    // check in SetValue.
    double low, high, value;

private:
    std::pair<double, double> Range() const;
    QString m_setting;
};

// Its limits are fixed by the object itself; unlike RangedDouble it has no setting name to script
// them by.
class RangedInt : public Node, public LmfRangedInt {
public:
    RangedInt(std::weak_ptr<SimState> state, qint32 low, qint32 high, qint32 value)
        : Node(std::move(state)), low(low), high(high), value(value) {}
    qint32 MinValue() override {
        Enter("LmfRangedInt", "MinValue");
        return low;
    }
    qint32 MaxValue() override {
        Enter("LmfRangedInt", "MaxValue");
        return high;
    }
    qint32 Value() override {
        Enter("LmfRangedInt", "Value");
        return value;
    }
    void SetValue(qint32 newValue) override {
        Enter("LmfRangedInt", "SetValue");
        if (newValue < low || newValue > high)
            throw LmfComError(E_INVALIDARG, QStringLiteral("LmfRangedInt"),
                              QStringLiteral("The value is outside its limits."));
        value = newValue;
    }
    qint32 low, high, value;
};

class EnumSetting : public Node, public LmfEnumSetting {
public:
    // choices is a count, so valid values run from 0 to choices - 1. The starting value is not
    // checked.
    EnumSetting(std::weak_ptr<SimState> state, qint32 value, qint32 choices)
        : Node(std::move(state)), value(value), m_choices(choices) {}
    qint32 Value() override {
        Enter("LmfEnumSetting", "Value");
        return value;
    }
    void SetValue(qint32 newValue) override {
        Enter("LmfEnumSetting", "SetValue");
        if (newValue < 0 || newValue >= m_choices)
            throw LmfComError(E_INVALIDARG, QStringLiteral("LmfEnumSetting"),
                              QStringLiteral("No such choice."));
        value = newValue;
    }
    qint32 value;

private:
    qint32 m_choices;
};

// Raises LmfBoolSettingEvents::Changed when its value changes.
class BoolSetting : public Source, public LmfBoolSetting {
public:
    BoolSetting(std::weak_ptr<SimState> state, QString name, bool value);
    QString Name() override;
    VARIANT_BOOL Value() override;
    // A client's change: entered first, so a scripted failure leaves the value as it was, then
    // passed to Change.
    void SetValue(VARIANT_BOOL value) override;
    // The tracker's own change.
    void Change(bool value);
    bool value;

private:
    QString m_name;
};

// Raises LmfStateFlagEvents::Changed when the tracker changes it.
class StateFlag : public Source, public LmfStateFlag {
public:
    StateFlag(std::weak_ptr<SimState> state, QString name, bool value);
    QString Name() override;
    VARIANT_BOOL Value() override;
    // Clients have no setter; the simulator changes the flag here, and assigning value directly
    // would raise no event.
    void Change(bool value);
    bool value;

private:
    QString m_name;
};

// Throws E_INVALIDARG for an index outside the list.
template <class T> void CheckIndex(const QList<T>& list, int index, const char* iface) {
    // Valid indexes run from 0 to size - 1, so an empty list refuses every index. Call it before
    // reading the item.
    if (index < 0 || index >= list.size())
        throw LmfComError(E_INVALIDARG, QString::fromLatin1(iface),
                          QStringLiteral("No item %1.").arg(index));
}

} // namespace lmf::sim
