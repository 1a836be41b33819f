#pragma once
// A driver of each emScon class connected to the fake emScon server, with
// its packet handlers recording what reached them.
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/messenger.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/emscon/ruvav403eslowlevel.h"
#include "kestrane/drivers/emscon/ruvaveslowlevel.h"
#include "kestrane/drivers/emscon/ruvavlittleeslowlevel.h"
#include "kestrane/drivers/emscon/ruvavpathfindereslowlevel.h"
#include "support/emscon/fakeemsconserver.h"
#include "support/kestrane/recordingcallback.h"
#include "support/socketquiet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

// The driver class with handlers that record the packet types they got.
template <typename Driver> class RecordingDriver : public Driver {
public:
    using Driver::Driver;

    QList<int> handled;
    QList<qint32> answers;
    QList<qint32> events;
    // Runs inside the handler of that type, before it records.
    std::function<void(int type)> during;

    void OnCommandAnswerPacket(const EsCodec::CommandAnswer& a) override {
        Handle(0);
        answers.append(a.commandId);
    }
    void OnErrorPacket(const EsCodec::ErrorPacket&) override { Handle(1); }
    void OnSingleMeasurementPacket(const EsCodec::SingleMeasurement&) override { Handle(2); }
    void OnMultiMeasurementPacket(const EsCodec::MultiMeasurement&) override { Handle(3); }
    void OnProbeSingleResultPacket(const EsCodec::ProbeSingleResult&) override { Handle(4); }
    void OnProbeMultiResultPacket(const EsCodec::ProbeMultiResult&) override { Handle(5); }
    void OnNivelResultPacket(const EsCodec::NivelResult&) override { Handle(6); }
    void OnReflectorPositionPacket(const EsCodec::ReflectorPosition&) override { Handle(7); }
    void OnSystemStatusChangePacket(const EsCodec::SystemStatusChange& c) override {
        Handle(8);
        events.append(c.event);
    }
    void OnSingleMeasurement2Packet(const EsCodec::SingleMeasurement&) override { Handle(9); }
    void OnMultiMeasurement2Packet(const EsCodec::MultiMeasurement&) override { Handle(10); }
    void On6DMeasurementPacket(const EsCodec::SixDResult&) override { Handle(11); }

private:
    void Handle(int type) {
        if (during)
            during(type);
        handled.append(type);
    }
};

// Handles events until the condition holds or five seconds of real time
// have passed (a safety net: the loopback delivers at once).
inline bool PumpUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return condition();
}

// Time that passes only while the event loop turns and nothing is in flight
// between the driver and the server: each pass with the link quiet moves the
// tick count on by a millisecond. Waits then last their clock time without
// real sleeping, and a reply on its way always arrives before a time-out,
// however slowly the machine delivers it.
class LinkClock {
public:
    explicit LinkClock(std::function<bool()> quiet) : m_quiet(std::move(quiet)) {
        Clock::SetTickSource([this] { return m_now; });
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            if (m_quiet && !m_quiet())
                return;
            ++m_now;
            if (onTick)
                onTick(m_now);
        });
        m_tick.start(0);
    }
    ~LinkClock() { Clock::SetTickSource({}); }
    LinkClock(const LinkClock&) = delete;
    LinkClock& operator=(const LinkClock&) = delete;

    quint32 Now() const { return m_now; }
    std::function<void(quint32 now)> onTick;

private:
    std::function<bool()> m_quiet;
    quint32 m_now = 0;
    QTimer m_tick;
};

template <typename Driver> class EsLinkTest : public ::testing::Test {
protected:
    using Probe = RecordingDriver<Driver>;

    void SetUp() override {
        AppLog::TakeRecentLines();
        ASSERT_TRUE(server.Listen());
        driver = NewDriver();
        ASSERT_TRUE(Connect(*driver));
    }

    // The driver goes while the test's clock still runs: its closing waits
    // take the clock's time.
    void TearDown() override { driver.reset(); }

    std::unique_ptr<Probe> NewDriver() {
        auto made = std::make_unique<Probe>(&callback);
        made->SetLinkPort(server.Port());
        made->StartParams().address.SetFromString(QStringLiteral("127.0.0.1"));
        return made;
    }

    // Starts the driver: it connects, then the start-up stops short at its
    // first stop check, which a requested stop fails.
    bool Connect(Probe& d) {
        const int connections = server.connections;
        d.stopFlag = true;
        const bool started = d.StartTracker();
        d.stopFlag = false;
        if (started)
            return false;
        return d.GetSocket() && d.GetSocket()->HasHandle() &&
               PumpUntil([&] { return server.connections > connections; });
    }

    QTcpSocket* Socket() { return driver->GetSocket()->Handle(); }

    // Sends the bytes and lets the driver's socket take them in before the
    // notices it posted are handled.
    void Deliver(const QByteArray& bytes) {
        server.Send(bytes);
        ASSERT_TRUE(Socket()->waitForReadyRead(5000));
        QCoreApplication::sendPostedEvents();
    }

    // Sends the bytes and handles events until `count` packets reached the
    // handlers.
    void DeliverUntilHandled(const QByteArray& bytes, int count) {
        server.Send(bytes);
        EXPECT_TRUE(PumpUntil([&] { return driver->handled.size() >= count; }));
    }

    FakeEmsconServer server;
    RecordingCallBack callback;
    std::unique_ptr<Probe> driver;
    LinkClock clock{[this] {
        return SocketQuiet(server.Client()) &&
               (!driver || !driver->GetSocket() || SocketQuiet(driver->GetSocket()->Handle()));
    }};
};

using EsDrivers = ::testing::Types<RuvavESLowLevel, Ruvav403ESLowLevel, RuvavLittleESLowLevel,
                                   RuvavPathfinderESLowLevel>;
