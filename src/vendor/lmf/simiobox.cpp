// The I/O Control Box of an AT9x0 and the robot it hand-shakes with: setting
// "Robot Go" makes the robot leave its position, then reach the next one.
#include "vendor/lmf/simnodes.h"
#include "vendor/lmf/simscheduler.h"
#include "vendor/lmf/simtracker.h"

#include <QSet>
#include <utility>

namespace lmf::sim {

namespace {

class BoxNode : public Node {
public:
    using Node::Node;

protected:
    void EnterBox(const char* iface, const char* member) const { Sim()->EnterBox(iface, member); }
};

// The output keeps no state of its own: robotGo lives in SimState, so a write here is what
// SimTracker::RobotGo() reads, and every channel object on the same state shows the same signal.
class RobotGoChannel : public BoxNode, public LmfIoChannel, public LmfDigitalOutput {
public:
    using BoxNode::BoxNode;
    QString Name() override {
        EnterBox("LmfIoChannel", "Name");
        return QStringLiteral("Robot Go");
    }
    VARIANT_BOOL State() override {
        EnterBox("LmfDigitalOutput", "State");
        return ToVariantBool(Sim()->robotGo);
    }
    void SetState(VARIANT_BOOL value) override {
        EnterBox("LmfDigitalOutput", "SetState");
        const auto state = Sim();
        const bool go = value != VARIANT_FALSE;
        // With no refusal set the optional is empty and equals neither true nor false, so both
        // values pass. With true refused, switching on returns without an error and leaves robotGo
        // as it was, while switching off still works.
        if (state->refusedRobotGo == go)
            return;
        // Only the change from off to on starts a move, and only while the robot program is
        // active; writing true again starts no second one. The test needs the old robotGo, so it
        // must come before the assignment below.
        if (go && !state->robotGo && state->robotProgramActive)
            StartMove(state);
        state->robotGo = go;
    }

private:
    static void StartMove(const std::shared_ptr<SimState>& state) {
        // The timers hold the state weakly, so a pending move neither keeps a discarded simulation
        // alive nor touches it after it is gone.
        std::weak_ptr<SimState> weak = state;
        const quint32 start = state->Duration(QStringLiteral("RobotMoveStart"));
        const quint32 move = state->Duration(QStringLiteral("RobotMove"));
        SimScheduler::Instance().After(start, [weak] {
            if (const auto alive = weak.lock())
                alive->robotPositionReached = false;
        });
        // Both delays count from now, which is why they are added: with a start of 200 ms and a
        // move of 1000 ms the flag drops at 200 ms and returns at 1200 ms. Clearing Robot Go
        // cancels neither timer.
        SimScheduler::Instance().After(start + move, [weak] {
            if (const auto alive = weak.lock())
                alive->robotPositionReached = true;
        });
    }
};

class ProgramActiveChannel : public BoxNode, public LmfIoChannel, public LmfDigitalInput {
public:
    using BoxNode::BoxNode;
    QString Name() override {
        EnterBox("LmfIoChannel", "Name");
        return QStringLiteral("Robot Program Active");
    }
    VARIANT_BOOL State() override {
        EnterBox("LmfDigitalInput", "State");
        return ToVariantBool(Sim()->robotProgramActive);
    }
};

class PositionReachedChannel : public BoxNode, public LmfIoChannel, public LmfPositionReachedInput {
public:
    using BoxNode::BoxNode;
    QString Name() override {
        EnterBox("LmfIoChannel", "Name");
        return QStringLiteral("Robot Position Reached");
    }
    VARIANT_BOOL State() override {
        EnterBox("LmfPositionReachedInput", "State");
        return ToVariantBool(Sim()->robotPositionReached);
    }
};

class Channels : public BoxNode, public LmfIoChannels {
public:
    explicit Channels(std::weak_ptr<SimState> state) : BoxNode(state) {
        m_items = {
            {QStringLiteral("Robot Go"), std::make_shared<RobotGoChannel>(state)},
            {QStringLiteral("Robot Program Active"), std::make_shared<ProgramActiveChannel>(state)},
            {QStringLiteral("Robot Position Reached"),
             std::make_shared<PositionReachedChannel>(state)}};
    }
    qint32 Count() override {
        EnterBox("LmfIoChannels", "Count");
        return qint32(Present().size());
    }
    // The index is zero-based and counts only the channels present. With "Robot Go" removed, index
    // 0 is "Robot Program Active" and index 2 throws E_INVALIDARG.
    LmfPtr<LmfIoChannel> Item(int index) override {
        EnterBox("LmfIoChannels", "Item");
        const auto present = Present();
        if (index < 0 || index >= present.size())
            throw LmfComError(E_INVALIDARG, QStringLiteral("LmfIoChannels"),
                              QStringLiteral("No item %1.").arg(index));
        return present.at(index);
    }

private:
    // The channels the box has now, in their order.
    QList<std::shared_ptr<LmfIoChannel>> Present() const {
        // Read anew on each call, so a channel removed after the box was connected disappears at
        // once. The names stand beside the channels in m_items so that filtering need not call
        // Name(), which would go through EnterBox.
        const QSet<QString> missing = Sim()->missingIoChannels;
        QList<std::shared_ptr<LmfIoChannel>> present;
        for (const auto& [name, channel] : m_items)
            if (!missing.contains(name))
                present.append(channel);
        return present;
    }

    QList<std::pair<QString, std::shared_ptr<LmfIoChannel>>> m_items;
};

class ControlBox : public BoxNode, public LmfIoControlBox {
public:
    // One channel collection serves the box for its whole life. The sim:: qualifier is needed
    // because the Channels() method hides the class name in this scope.
    explicit ControlBox(std::weak_ptr<SimState> state)
        : BoxNode(state), m_channels(std::make_shared<sim::Channels>(state)) {}
    QString Name() override {
        EnterBox("LmfIoControlBox", "Name");
        return QStringLiteral("I/O Control Box");
    }
    QString SerialNumber() override {
        EnterBox("LmfIoControlBox", "SerialNumber");
        return QStringLiteral("IO-%1").arg(Sim()->serialNumber);
    }
    VARIANT_BOOL IsCompatibleWithInstalledFirmware() override {
        EnterBox("LmfIoControlBox", "IsCompatibleWithInstalledFirmware");
        return ToVariantBool(Sim()->compatible);
    }
    LmfPtr<LmfIoChannels> Channels() override {
        EnterBox("LmfIoControlBox", "Channels");
        return m_channels;
    }
    HRESULT Disconnect() override {
        EnterBox("LmfIoControlBox", "Disconnect");
        const auto state = Sim();
        // The scripted code is used up by one call, so the next Disconnect succeeds. A negative
        // code throws and a positive one is returned; both leave ioConnected untouched, and only
        // S_OK clears it.
        const HRESULT code = std::exchange(state->ioDisconnectCode, S_OK);
        if (code < 0)
            throw LmfComError(code, QStringLiteral("LmfIoControlBox"),
                              QStringLiteral("The I/O Control Box refused to disconnect."));
        if (code == S_OK)
            state->ioConnected = false;
        return code;
    }

private:
    std::shared_ptr<sim::Channels> m_channels;
};

class IoConnector : public LmfIoConnector {
public:
    // An unknown address or a tracker of another model gives null, not an exception, and nothing
    // is recorded for it. ioConnected is set only after ThrowScripted has returned, so a call that
    // throws there is recorded but leaves the flag alone.
    LmfPtr<LmfIoControlBox> Connect(const QString& address, qint32) override {
        const auto tracker = SimTracker::Find(address);
        if (!tracker || tracker->Model() != SimModel::AT9x0)
            return nullptr;
        const auto state = tracker->State();
        state->Record(QStringLiteral("LmfIoConnector.Connect"));
        state->ThrowScripted(QStringLiteral("LmfIoConnector.Connect"), "LmfIoConnector");
        state->ioConnected = true;
        return LmfPtr<LmfIoControlBox>(std::make_shared<ControlBox>(state));
    }
};

} // namespace

} // namespace lmf::sim

namespace lmf {

LmfPtr<LmfIoConnector> CreateIoConnector() {
    return LmfPtr<LmfIoConnector>(std::make_shared<sim::IoConnector>());
}

// Activating the program does not start a move by itself, even with Robot Go already on; the
// output has to go off and on again.
void SimTracker::SetRobotProgramActive(bool active) {
    m_state->robotProgramActive = active;
}

void SimTracker::RemoveIoChannel(const QString& name) {
    m_state->missingIoChannels.insert(name);
}

// Blocks only later writes of the given value and leaves the present output as it is; std::nullopt
// lifts the refusal.
void SimTracker::RefuseRobotGo(std::optional<bool> value) {
    m_state->refusedRobotGo = value;
}

void SimTracker::SetIoDisconnectCode(HRESULT code) {
    m_state->ioDisconnectCode = code;
}

bool SimTracker::RobotGo() const {
    return m_state->robotGo;
}

bool SimTracker::RobotPositionReached() const {
    return m_state->robotPositionReached;
}

} // namespace lmf
