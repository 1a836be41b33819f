#pragma once
// A started emScon driver on the fake server, ready to measure: the server
// confirms the measurement modes, and the results of each start can be
// sent once the driver has been waiting a while after it.
#include "esdriverfixture.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "support/emscon/esresultpackets.h"

#include <optional>

// The reflector made the driver's only, active one.
inline void UseReflector(RuvavESBase& driver, Reflector reflector) {
    ReflectorWrapper* library = driver.GetCurrentReflectors();
    library->Clear();
    if (reflector.name.isEmpty())
        reflector.name = QStringLiteral("Test Target");
    library->AddReflector(reflector);
    library->SetActiveReflectorInUI(reflector.name);
}

// A command packet as the driver must send it: header, id, the fields.
inline QByteArray CommandBytes(qint32 id, const EsWire& fields = EsWire()) {
    return EsWire::Packet(0, EsWire().Int(id).Bytes(fields.Data()).Data());
}

template <typename Driver> class EsMeasureTest : public EsDriverTest<Driver> {
protected:
    using Reply = FakeEmsconServer::Reply;

    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        ASSERT_TRUE(this->Start());
        // The AT9xx's mode wait ends on the mode event.
        this->server.Script(EsCodec::cmdSetMeasurementMode,
                            Reply{true, 0, {}, {EsWire::StatusChange(17)}});
        this->server.Respond(EsCodec::cmdStartMeasurement, [this](const QByteArray&) {
            ++m_starts;
            return m_startReply;
        });
        this->server.received.clear();
        this->callback.calls.clear();
        this->clock.onTick = [this](quint32 now) { SendAfterStarts(now); };
    }

    // How the server meets every start; an answer of success unless told.
    void SetStartReply(const Reply& reply) { m_startReply = reply; }
    // The packets of the n-th start of the test (from 1), sent 20 ms of the
    // clock after the driver sent it, when it has long taken the answer.
    void AfterStart(int start, QList<QByteArray> packets) { m_afterStart[start] = packets; }
    int Starts() const { return m_starts; }

    // The bytes of every command of the id sent so far.
    QList<QByteArray> Sent(qint32 id) const {
        QList<QByteArray> all;
        for (const auto& r : this->server.received) {
            if (r.commandId == id)
                all.append(r.bytes);
        }
        return all;
    }

    // Handles events until the server holds `count` commands of the id.
    bool ServerGot(qint32 id, int count) {
        return PumpUntil([&] { return this->server.CountOf(id) >= count; });
    }

private:
    void SendAfterStarts(quint32 now) {
        const int starts = m_starts;
        if (starts == m_served || !m_afterStart.contains(starts))
            return;
        if (!m_seenAt) {
            m_seenAt = now;
            return;
        }
        if (now - *m_seenAt < 20)
            return;
        m_served = starts;
        m_seenAt.reset();
        for (const QByteArray& packet : m_afterStart.value(starts))
            this->server.Send(packet);
    }

    Reply m_startReply;
    int m_starts = 0;
    QMap<int, QList<QByteArray>> m_afterStart;
    int m_served = 0;
    std::optional<quint32> m_seenAt;
};
