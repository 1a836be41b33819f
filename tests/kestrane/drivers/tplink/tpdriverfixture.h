#pragma once
// The TP-Link driver against the fake controller on 127.0.0.1: reply bytes as
// the controller sends them, the records the driver must send, and a clock
// that holds still while a scripted reply is on its way.
#include "framework/clock.h"
#include "framework/io/netbios.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "kestrane/drivers/tplink/tprecord.h"
#include "support/kestrane/recordingcallback.h"
#include "support/recordbytes.h"
#include "support/replyhold.h"
#include "support/tplink/faketpcontroller.h"
#include "support/tplink/tpdriverwaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

inline constexpr double kDTR = M_PI / 180.0;

inline TPPacket Packet(const QByteArray& bytes) {
    TPPacket packet;
    std::memcpy(packet.bytes.data(), bytes.constData(), size_t(bytes.size()));
    packet.received = int(bytes.size());
    return packet;
}

inline QByteArray StatusBytes(bool onRetro, bool validDistance, bool motorsOn, qint32 laserState,
                              qint32 tracking = 4) {
    return FakeTPController::StatusPacket(onRetro, validDistance, motorsOn, laserState, tracking);
}

inline QByteArray HardwareConfigBytes(const QList<qint32>& fields) {
    return FakeTPController::HardwareConfigPacket(fields);
}

inline QByteArray PositionBytes(double horizontal, double vertical, double range) {
    return FakeTPController::PositionPacket(horizontal, vertical, range);
}

// A "T_POSHZV" record as the driver must send it.
inline QByteArray Poshzv(double h, double v, double window, quint16 mode, double timeOut,
                         double range, double diameter) {
    return TPRecord("T_POSHZV")
        .Double(h)
        .Double(v)
        .Double(window)
        .Word(mode)
        .Double(timeOut)
        .Double(range)
        .Double(diameter)
        .Bytes();
}

inline double DoubleAt(const QByteArray& bytes, int offset) {
    double value = 0;
    std::memcpy(&value, bytes.constData() + offset, sizeof value);
    return value;
}

// Until the controller has recorded count commands; a command without a
// reply may still be on its way when the operation returns. Five seconds
// of real time are a safety net, the loopback delivers at once.
inline bool WaitForCommands(const FakeTPController& controller, int count) {
    QElapsedTimer timer;
    timer.start();
    while (controller.CommandCount() < count && timer.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    return controller.CommandCount() >= count;
}

// Until the condition holds, handling events; a safety net as above.
inline bool WaitFor(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    return condition();
}

// Clock time that passes only while events are handled, one millisecond a
// pass unless the test sets a larger step, and stands still while the test
// says a reply is on its way: a scripted reply then always arrives before
// any time-out, however slowly the controller's and the receive threads
// run. The test names a reply on its way only while the controller owes it
// (AwaitedControllerReplies), so the clock stands still exactly until the
// reply has ended its wait, and a reply that never comes lets its wait run
// into its time-out. The real-time bound per reply (ReplyHold) is only a
// safety net against a hang: a hold that runs out fails the test. A serial
// line's read handles no events; while the test says one may run, each
// reading of the clock moves it on by readStepMs instead, so the read waits
// its clock time for the station's answer rather than ending at once.
class ReplyClock {
public:
    static constexpr qint64 kLongestHoldMs = 30000;

    ReplyClock() {
        Clock::SetTickSource([this] {
            if (serialReadRunning && serialReadRunning())
                m_now += readStepMs;
            return m_now;
        });
        m_hold.onRunOut = [](quint32 awaited) {
            ADD_FAILURE() << "the replies 0x" << std::hex << awaited << " were owed for "
                          << std::dec << kLongestHoldMs << " ms of real time";
        };
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            if (!m_hold.Holding())
                m_now += stepMs;
            QThread::yieldCurrentThread();
        });
        m_tick.start(0);
    }
    ~ReplyClock() { Clock::SetTickSource({}); }

    quint32 Now() const { return m_now; }

    // The replies on their way, a bit each (ReplyHold); a test that holds on
    // one condition returns it as is.
    std::function<quint32()> awaitingReply;
    std::function<bool()> serialReadRunning;
    quint32 readStepMs = 1;
    // Clock time per event-loop pass while nothing holds it: a test whose
    // operation spends minutes of clock time in its pauses takes larger steps,
    // so it needs fewer passes on a loaded machine.
    quint32 stepMs = 1;

private:
    quint32 m_now = 0;
    ReplyHold m_hold{[this] { return awaitingReply ? awaitingReply() : 0u; }, kLongestHoldMs};
    QTimer m_tick;
};

class TPDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetBios::SetAdapters({0, 1, 2, 3});
        controller.AcceptName("01/");
        NetBios::SetAddress("01/", "127.0.0.1", controller.Port());
        ScriptReplies();
        driver = std::make_unique<RuvavTPLowLevel>(&callback);
        driver->weatherSource = TrackerLowLevel::weatherManual;
        watched = driver.get();
        clock.awaitingReply = [this] {
            return watched ? AwaitedControllerReplies(*watched, controller) : 0u;
        };
    }
    void TearDown() override { watched = nullptr; }

    // The controller's answers when it behaves.
    void ScriptReplies() {
        controller.Script("T_STATUS",
                          FakeTPController::Reply::Answer(StatusBytes(true, true, true, 2)));
        controller.Script("D_HWCFG", FakeTPController::Reply::Answer(HardwareConfigBytes(
                                         {1234, 0x01F40202, 3, 310, 420, 530, 150, 77, 1, 0, 0})));
        controller.Script("T_POSHZV", FakeTPController::Reply::Answer("T_POSHZV/"));
        controller.Script("T_MOVEHZV", FakeTPController::Reply::Answer("T_MOVEHZV/"));
        controller.Script("C_SETDIST", FakeTPController::Reply::Answer("C_SETDIST/"));
        controller.Script("T_CHANGEFACE", FakeTPController::Reply::Answer("T_CHANGEFACE/"));
        controller.Script("M_GET", FakeTPController::Reply::Answer(PositionBytes(0.5, 1.0, 2.0)));
    }

    // Connects on adapter 0 and starts the window, as a start does.
    void Connect() {
        driver->startParams->usePCLana = 1;
        driver->startParams->PCLana = 0;
        MessageBoxScript boxes;
        ASSERT_TRUE(driver->StartTracker());
        driver->tpStatus.started = true;
    }

    // Until the condition holds or `clockMs` of the test clock have passed,
    // handling events. For what comes after a stretch of clock time (a
    // window's timer): the clock moves one millisecond a pass, and a real-time
    // bound would have to cover the passes however slowly a loaded machine
    // runs them. The wait ends without one: the clock stands still only while
    // a reply is owed, and each such hold has its own real-time bound.
    bool WaitForClockTime(const std::function<bool()>& condition, quint32 clockMs) {
        const quint32 start = clock.Now();
        while (!condition() && clock.Now() - start < clockMs) {
            QCoreApplication::processEvents();
            QThread::yieldCurrentThread();
        }
        return condition();
    }

    QStringList StatusTexts() const {
        QStringList texts;
        for (const auto& call : callback.CallsOf("SetStatusText"))
            texts.append(call.args.value(0));
        return texts;
    }

    ReplyClock clock;
    // Whose awaited replies hold the clock; none in the time-out tests.
    RuvavTPLowLevel* watched = nullptr;
    FakeTPController controller;
    RecordingCallBack callback;
    std::unique_ptr<RuvavTPLowLevel> driver;
};
