/*
 * Runs the TP-Link driver over a real loopback session and checks what becomes of each packet the
 * fake controller sends. Packets arrive on another thread: measurements go into a queue and are
 * announced by a message, and other replies travel with a message of their own. The messages are
 * handled when the test pumps events, and there the driver picks the handler, updates its flags or
 * drains the queue. A driver subclass records what reaches the handlers, so the tests see the
 * dispatch alone. Tests about timing wait for the queue to fill first and only then let the
 * messages through.
 */
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

#include "kestrane/drivers/tplink/tprecord.h"
#include "kestrane/drivers/tplink/tpwindowsmessenger.h"
#include "support/kestrane/recordingcallback.h"
#include "support/otherthread.h"
#include "support/steppingclock.h"
#include "support/tplink/faketpcontroller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The driver with reply handlers that record what reached them.
class RecordingTPDriver : public RuvavTPLowLevel {
public:
    using RuvavTPLowLevel::RuvavTPLowLevel;

    // One entry per reply, as handler name, colon and packet text, so a single comparison checks
    // both the handler chosen and the content.
    QStringList handled;
    QList<QByteArray> measurements;
    // Answers OnMeasurementPacket; runs inside it first.
    bool keepDraining = true;
    // Lets a test act in the middle of a drain, for example to send more packets or pump events.
    std::function<void()> duringMeasurement;
    int depth = 0;
    // Set once the handler is entered while an earlier call is still running, and never reset, so
    // the test can check it after the drain.
    bool nested = false;

    bool OnMeasurementPacket(const TPPacket& packet) override {
        nested = nested || depth > 0;
        ++depth;
        // Copies just the bytes received. It is done before duringMeasurement runs, so that
        // callback sees a size of 1 on the first packet.
        measurements.append(QByteArray(packet.bytes.data(), packet.received));
        if (duringMeasurement)
            duringMeasurement();
        --depth;
        // False tells the driver to drop whatever is still queued.
        return keepDraining;
    }
    // None of these overrides calls the driver's own handler, so a flag that changes in a test was
    // changed by the dispatch and not by the reply's usual processing.
    void OnCommandReply(const TPPacket& p) override { Record("command", p); }
    void OnPositioningReply(const TPPacket& p) override { Record("positioning", p); }
    void OnVelocityDriveReply(const TPPacket& p) override { Record("velocity", p); }
    void OnStatusReply(const TPPacket& p) override { Record("status", p); }
    void OnChangeFaceReply(const TPPacket& p) override { Record("changeface", p); }
    void OnPositionReply(const TPPacket& p) override { Record("position", p); }
    void OnHardwareConfigReply(const TPPacket& p) override { Record("hwcfg", p); }
    void OnNivelReply(const TPPacket& p) override { Record("nivel", p); }
    void OnLanCheckReply(const TPPacket& p) override { Record("lancheck", p); }

private:
    void Record(const char* handler, const TPPacket& packet) {
        handled.append(QStringLiteral("%1:%2").arg(handler, TPReply::Text(packet)));
        // The block is zero-filled past what arrived.
        for (int i = packet.received; i < kTPPacketSize; ++i)
            ASSERT_EQ(packet.bytes[size_t(i)], '\0');
    }
};

// Handles posted events until the condition holds; five seconds of real
// time are a safety net, the loopback delivers at once.
bool DeliverUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before anything is pumped, so one that already holds returns with
    // the messages still waiting.
    while (!condition() && timer.elapsed() < 5000) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
    // Evaluated once more, so a condition met in the very last pass still counts.
    return condition();
}

class TPLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        NetBios::SetAdapters({0});
        // The controller must listen under its name, and the name must lead to its port, before
        // Call can reach it below.
        controller.AcceptName("01/");
        NetBios::SetAddress("01/", "127.0.0.1", controller.Port());
        driver = std::make_unique<RecordingTPDriver>(&callback);
        NetBiosSession& session = driver->session;
        // The session is opened step by step instead of with StartTracker, so no command has been
        // sent when a test begins. The shutdown test relies on this when it expects T_PARK to be
        // the first and only one.
        ASSERT_EQ(session.Reset(0), NetBios::rcSuccess);
        ASSERT_EQ(session.AddName(NetBiosSession::ClientName(0)), NetBios::rcSuccess);
        ASSERT_EQ(
            session.Call(NetBiosSession::ClientName(0), NetBiosSession::ControllerName(1), 0, 0),
            NetBios::rcSuccess);
        session.SetAdapter(0);
        ASSERT_TRUE(driver->Messenger().Create());
        ASSERT_TRUE(driver->Messenger().created);
    }

    // Sends a packet from the controller and handles what it posts.
    void Deliver(const QByteArray& packet, const std::function<bool()>& until) {
        // The condition has to be false at this point, or the wait ends before the packet is
        // handled. That is why tests clear handled or the recorded calls first.
        ASSERT_TRUE(controller.Send(packet));
        ASSERT_TRUE(DeliverUntil(until));
    }

    // Waits on the clock end at once.
    SteppingClock clock{500};
    FakeTPController controller;
    RecordingCallBack callback;
    // Declared last and so destroyed first, while the callback, the controller and the clock it
    // uses still exist.
    std::unique_ptr<RecordingTPDriver> driver;
};

} // namespace

TEST_F(TPLinkTest, RepliesReachTheirHandlerByClass) {
    struct Case {
        QByteArray packet;
        QString handled;
    };
    // A tag the driver does not know goes to the command handler, and so does a bare "MEAS" with
    // nothing behind it, which is not taken for a measurement and never enters the queue.
    const Case cases[] = {
        {"C_SETDIST/ok", "command:C_SETDIST/ok"},
        {"X_UNKNOWN/", "command:X_UNKNOWN/"},
        {"MEAS", "command:MEAS"},
        {"T_POSHZV/", "positioning:T_POSHZV/"},
        {"T_MOVEHZV/", "velocity:T_MOVEHZV/"},
        {"T_STATUS/", "status:T_STATUS/"},
        {"T_CHANGEFACE/", "changeface:T_CHANGEFACE/"},
        {"C_LANCHECK/01", "lancheck:C_LANCHECK/01"},
        {"M_GET/", "position:M_GET/"},
        {"D_HWCFG/", "hwcfg:D_HWCFG/"},
        {"M_NIVEL/", "nivel:M_NIVEL/"},
    };
    for (const Case& c : cases) {
        driver->handled.clear();
        Deliver(c.packet, [&] { return !driver->handled.isEmpty(); });
        // Comparing the whole list also shows that no second handler was called for the same
        // packet.
        EXPECT_EQ(driver->handled, QStringList{c.handled}) << c.packet.data();
    }
    // The time, boot and calibration replies have no effect; a command reply
    // behind them shows that they were handled first.
    driver->handled.clear();
    for (const char* silent : {"C_GETTIME/", "C_BOOT/", "C_CALIB/"})
        ASSERT_TRUE(controller.Send(silent));
    Deliver("C_INIT/", [&] { return !driver->handled.isEmpty(); });
    EXPECT_EQ(driver->handled, QStringList{"command:C_INIT/"});
    EXPECT_EQ(driver->measurementQueue.Size(), 0);
}

// The recording handler leaves the flags alone, so both must have been set by the dispatch itself.
TEST_F(TPLinkTest, GoodNewsSetsReadyAndTheAdmFlagBeforeThePositioningHandler) {
    driver->readyToMeasure = false;
    driver->tpStatus.distanceLastSetWithADM = false;
    Deliver("U_GOODNEWS/", [&] { return !driver->handled.isEmpty(); });
    EXPECT_EQ(driver->handled, QStringList{"positioning:U_GOODNEWS/"});
    EXPECT_TRUE(driver->readyToMeasure);
    EXPECT_TRUE(driver->tpStatus.distanceLastSetWithADM);
}

TEST_F(TPLinkTest, ControllerErrorsShowTheirTextAndChangeTheFlags) {
    struct Case {
        qint32 code;
        QString text;
        bool onRetro;
        bool validDistance;
        bool levelEnabled;
        QString beamEvent;
    };
    // Codes 701, 703 and 704 clear both flags and report a broken beam. 702 invalidates the
    // distance only and reports the beam as still on the retro. 705 just shows its text. 31 and
    // 133 switch the level off.
    const Case cases[] = {
        {701, "Target Lost", false, false, true, "OnBeamBroken"},
        {702, "Interferometer Lost Count", true, false, true, "OnBeamOnRetro"},
        {703, "Azimuth Limit", false, false, true, "OnBeamBroken"},
        {704, "Elevation Limit", false, false, true, "OnBeamBroken"},
        {705, "Positioning Timeout", true, true, true, ""},
        {31, "", true, true, false, ""},
        {133, "Nivel level not available", true, true, false, ""},
    };
    for (const Case& c : cases) {
        // Set again for every case, because a flag cleared by the previous code would otherwise
        // look like an effect of this one.
        driver->tpStatus.onRetro = true;
        driver->tpStatus.validDistance = true;
        driver->tpSystemInfo.levelEnabled = true;
        callback.calls.clear();
        // The status text is a usable signal for every code, since 31 reports one too, though it
        // is empty.
        Deliver(FakeTPController::ErrorPacket(c.code),
                [&] { return callback.Count("SetStatusText") > 0; });
        ASSERT_EQ(callback.Count("SetStatusText"), 1) << c.code;
        EXPECT_EQ(callback.CallsOf("SetStatusText")[0].args, QStringList{c.text}) << c.code;
        EXPECT_EQ(driver->tpStatus.onRetro, c.onRetro) << c.code;
        EXPECT_EQ(driver->tpStatus.validDistance, c.validDistance) << c.code;
        EXPECT_EQ(driver->tpSystemInfo.levelEnabled, c.levelEnabled) << c.code;
        if (c.beamEvent.isEmpty())
            EXPECT_EQ(callback.Count("OnBeamBroken") + callback.Count("OnBeamOnRetro"), 0);
        else
            EXPECT_EQ(callback.Count(c.beamEvent), 1) << c.code;
    }
    // Errors are dealt with in the dispatch and reach none of the reply handlers.
    EXPECT_TRUE(driver->handled.isEmpty());
}

TEST_F(TPLinkTest, AnErrorInsideAMeasurementIsNeverQueued) {
    QByteArray packet = FakeTPController::MeasPacket({{'0', 0.1, 1.5, 2.0}});
    // Six bytes replace six, so the packet keeps the length and the start of a measurement and
    // only carries the error tag at offset 5. The driver must look past the first tag before it
    // queues anything.
    packet.replace(5, 6, "ERROR/");
    Deliver(packet, [&] { return callback.Count("SetStatusText") > 0; });
    EXPECT_TRUE(driver->measurements.isEmpty());
    EXPECT_EQ(driver->measurementQueue.Size(), 0);
    EXPECT_TRUE(driver->handled.isEmpty());
}

TEST_F(TPLinkTest, MeasurementsAreDrainedInOrder) {
    const QByteArray first = FakeTPController::MeasPacket({{'0', 0.1, 1.5, 2.0}});
    const QByteArray second = FakeTPController::MeasPacket({{'0', 0.2, 1.6, 2.5}});
    // Sent without pumping events, so both packets can be waiting when the first message is
    // handled. The order must hold whether one drain takes both or each message takes its own.
    ASSERT_TRUE(controller.Send(first));
    Deliver(second, [&] { return driver->measurements.size() == 2; });
    EXPECT_EQ(driver->measurements, (QList<QByteArray>{first, second}));
    EXPECT_EQ(driver->measurementQueue.Size(), 0);
    EXPECT_FALSE(driver->draining);
}

TEST_F(TPLinkTest, AMeasurementArrivingDuringADrainIsHandledByThatDrain) {
    const QByteArray late = FakeTPController::MeasPacket({{'0', 0.3, 1.7, 3.0}});
    driver->duringMeasurement = [&] {
        // Only the first packet triggers the late one; without this check the late packet's own
        // handler would send another.
        if (driver->measurements.size() != 1)
            return;
        ASSERT_TRUE(controller.Send(late));
        // The packet being handled stays in the queue until its handler returns, so the first and
        // the late one make 2.
        ASSERT_TRUE(AwaitOtherThread([&] { return driver->measurementQueue.Size() == 2; }));
        // The new packet's message arrives while this handler runs.
        QCoreApplication::sendPostedEvents();
    };
    Deliver(FakeTPController::MeasPacket({{'0', 0.1, 1.5, 2.0}}),
            [&] { return driver->measurements.size() == 2; });
    EXPECT_EQ(driver->measurements[1], late);
    // The late packet's message was handled inside the first handler, yet it must not start a
    // second drain there. The running drain picks the packet up afterwards, which keeps the
    // handler from being re-entered.
    EXPECT_FALSE(driver->nested);
    EXPECT_EQ(driver->measurementQueue.Size(), 0);
}

TEST_F(TPLinkTest, AFalseFromTheHandlerDiscardsTheQueue) {
    driver->keepDraining = false;
    driver->duringMeasurement = [&] {
        if (driver->measurements.size() != 1)
            return;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(controller.Send(FakeTPController::MeasPacket({{'0', 0, 0, i + 1.0}})));
        // The packet in hand plus the three just sent. Waiting for all four makes sure that the
        // discard has something to discard.
        ASSERT_TRUE(AwaitOtherThread([&] { return driver->measurementQueue.Size() == 4; }));
    };
    Deliver(FakeTPController::MeasPacket({{'0', 0.1, 1.5, 2.0}}),
            [&] { return driver->measurements.size() == 1 && !driver->draining; });
    EXPECT_EQ(driver->measurementQueue.Size(), 0);
    // The messages of the discarded packets find an empty queue.
    QCoreApplication::sendPostedEvents();
    // Still the first packet only: the three dropped ones never reached the handler.
    EXPECT_EQ(driver->measurements.size(), 1);
}

TEST_F(TPLinkTest, TheStopFlagLeavesThePacketsQueued) {
    driver->stopFlag = true;
    // With the stop flag set the handler is not called, so the clearing of this flag is the sign
    // that the message was handled.
    driver->setDistancePending = true;
    // The message was handled once the window cleared the flag.
    Deliver(FakeTPController::MeasPacket({{'0', 0.1, 1.5, 2.0}}),
            [&] { return !driver->setDistancePending; });
    EXPECT_TRUE(driver->measurements.isEmpty());
    EXPECT_EQ(driver->measurementQueue.Size(), 1);
    EXPECT_FALSE(driver->draining);
}

TEST_F(TPLinkTest, SetDistancePendingIsClearedAfterEveryMessage) {
    TPWindowsMessenger& window = driver->Messenger();
    // One packet of each sort: a command reply, an error and a measurement.
    const QList<QByteArray> packets = {"C_SETDIST/", FakeTPController::ErrorPacket(701),
                                       FakeTPController::MeasPacket({{'0', 0, 0, 1}})};
    for (const QByteArray& packet : packets) {
        driver->setDistancePending = true;
        Deliver(packet, [&] { return !driver->setDistancePending; });
    }
    // Any other message to the window as well.
    driver->setDistancePending = true;
    // SendMessage runs the handler before it returns, so the flag can be checked right away
    // without pumping.
    window.SendMessage(WM_APP + 9);
    EXPECT_FALSE(driver->setDistancePending);
    // A measurement message that finds a drain running leaves it alone.
    driver->setDistancePending = true;
    // Imitates a drain in progress, and is taken back below so that the driver is not left
    // believing in one.
    driver->draining = true;
    window.SendMessage(TPWindowsMessenger::kMeasurementMessage);
    EXPECT_TRUE(driver->setDistancePending);
    driver->draining = false;
}

TEST_F(TPLinkTest, ShutdownParksHangsUpAndFreesTheQueue) {
    driver->tpStatus.started = true;
    driver->readyToMeasure = true;
    // Keeps the measurement in the queue, so it is the shutdown that has to free it.
    driver->stopFlag = true;
    ASSERT_TRUE(controller.Send(FakeTPController::MeasPacket({{'0', 0, 0, 1}})));
    ASSERT_TRUE(controller.Send("T_STATUS/unhandled"));
    ASSERT_TRUE(AwaitOtherThread([&] { return driver->measurementQueue.Size() == 1; }));
    const quint32 before = clock.Now();
    EXPECT_TRUE(driver->TerminateTracker());
    // The shutdown lets at least three seconds of clock time pass, which the stepping clock makes
    // almost free in real time.
    EXPECT_GE(clock.Now() - before, 3000u);
    EXPECT_FALSE(driver->readyToMeasure);
    EXPECT_EQ(driver->measurementQueue.Size(), 0);
    ASSERT_TRUE(AwaitOtherThread([&] { return controller.CommandCount() == 1; }));
    // The length of 7 includes the zero byte behind the six letters, which is part of the record.
    EXPECT_EQ(controller.Commands()[0], QByteArray("T_PARK", 7));
    ASSERT_TRUE(AwaitOtherThread([&] { return !controller.HasSession(); }));
    // After the hang-up the driver's session number is no longer valid, so a late send is refused
    // and not delivered.
    EXPECT_EQ(driver->session.Send(driver->session.GetSessionNumber(), "T_PARK", 7),
              NetBios::rcSessionNumber);
    // The reply still posted is freed with its message when the driver goes.
    driver.reset();
}

TEST_F(TPLinkTest, AClosedSessionEndsTheReceiveThreadAndTellsTheDriver) {
    controller.CloseSession();
    ASSERT_TRUE(DeliverUntil([&] { return driver->sessionLost; }));
    const QString lost = QString::fromLatin1(RuvavTPLowLevel::kSessionLostText);
    // value(0) gives an empty entry if nothing was reported, so that case fails the comparison
    // instead of crashing the test.
    EXPECT_EQ(callback.CallsOf("SetStatusText").value(0).args.value(0), lost);
    // A request on the lost session fails at once and sends nothing.
    EXPECT_FALSE(driver->UpdateTkrStatus());
    // The failed request must not leave the driver busy, waiting for a reply that cannot come.
    EXPECT_FALSE(driver->IsTrackerBusy());
    // The driver still closes.
    EXPECT_TRUE(driver->TerminateTracker());
    // The shutdown succeeds without a T_PARK, as there is no session left to carry it.
    EXPECT_EQ(controller.CommandCount(), 0);
}

TEST(RuvavTPLowLevelTest, ControllerErrorTexts) {
    SteppingClock clock{500};
    RecordingCallBack callback;
    RuvavTPLowLevel driver(&callback);
    struct Case {
        int code;
        QString text;
    };
    // The codes from 301 to 309 name the parameter by their last digit, so 301 gives 1 and 309
    // gives 9, while their neighbours 300 and 310 have no text. Codes without a text give an empty
    // string, including 31, which still switches the level off when it arrives as an error. The
    // comparison is exact: the text for 210 ends in a space.
    const Case cases[] = {
        {101, "BOOT Program too large for BOOT to load"},
        {133, "Nivel level not available"},
        {210, "Communications failure between TP Laser Control Processor "},
        {301, "Command parameter 1 is invalid"},
        {309, "Command parameter 9 is invalid"},
        {399, "Several command parameters are invalid"},
        {721, "Laser Stability Problem, Possible Large Temperaturte Variation"},
        {810, "Cables from the rack to the sensor tube are not connected"},
        {0, ""},
        {31, ""},
        {300, ""},
        {310, ""},
        {709, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(driver.GetControllerErrorText(c.code), c.text) << c.code;
}
