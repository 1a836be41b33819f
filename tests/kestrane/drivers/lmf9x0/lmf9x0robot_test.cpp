// The AT960/930's I/O Control Box and robot cell on the simulated AT960 and
// its box, in the clock's time: the box connected and let go, the robot
// program's input, and the hand-shake that starts a move and waits for the
// robot to reach its position.
#include "lmf9x0measurefixture.h"
#include "vendor/lmf/simscheduler.h"

#include <optional>

using namespace lmf;

namespace {

// Connects the driver to a simulated control box and drives the robot through it, judging each
// step by its answer, the texts reported to the host, the box calls in the log and the simulated
// time it took. A move takes two calls in order: SendRobotGo raises the go line and waits until
// the position input drops, then WaitForRobotPosReached waits until it rises again. Either wait
// ends with the input, the time-out or a stop. Most tests connect first and then change the box,
// since a connection comes before the queries they check. This is the address at which the
// simulator answers as a box.
const QString kAddress = QStringLiteral("AT960Simulator");

} // namespace

// The helpers and the clock step are public because the case tables prepare the fixture through a
// reference from outside the class.
class Lmf9x0RobotTest : public Lmf9x0MeasureTest {
public:
    using Lmf9x0MeasureTest::SetClockStep;
    void SetUp() override {
        Lmf9x0MeasureTest::SetUp();
        // The robot leaves within the first half-second step.
        sim->SetDuration(QStringLiteral("RobotMoveStart"), 300);
        // The travel time starts when the robot leaves: with 300 ms before, it arrives 2100 ms
        // after the go.
        sim->SetDuration(QStringLiteral("RobotMove"), 1800);
    }
    // Clears the reports and the log after connecting, so that a test sees just what its own calls
    // cause. The answer is returned for the caller to assert.
    bool ConnectBox() {
        const bool connected = driver->ConnectLMFIO(kAddress);
        callback.calls.clear();
        sim->ClearLog();
        return connected;
    }
    QStringList Reports() const { return Texts("OnReportDataAvailable"); }
    // Keeps the log entries of the box, its lines and the position input, so that calls to the
    // tracker do not disturb the comparison.
    QStringList BoxCalls() const {
        QStringList calls;
        for (const QString& entry : sim->Log())
            if (entry.startsWith(QStringLiteral("LmfIo")) ||
                entry.startsWith(QStringLiteral("LmfDigital")) ||
                entry.startsWith(QStringLiteral("LmfPositionReached")))
                calls.append(entry);
        return calls;
    }
};

TEST_F(Lmf9x0RobotTest, ConnectingReportsTheBoxAndASecondConnectLeavesItAlone) {
    // The simulated box's serial number is the tracker's with IO- in front.
    const QString serial = QStringLiteral("IO-") + driver->lmfTracker->SerialNumber();
    struct Case {
        const char* name;
        bool compatible;
        QString address;
        // Differing firmware changes just the report; the connection is still made. Only an
        // address without a box gives false.
        bool answer;
        QStringList reports;
    };
    const Case cases[] = {
        {"a compatible box",
         true,
         kAddress,
         true,
         {"Digital I/O Control Box Connected|Name, 'I/O Control Box', Serial Number '" + serial +
          "'|IS compatible with Installed Firmware"}},
        {"a box of other firmware",
         false,
         kAddress,
         true,
         {"Digital I/O Control Box Connected|Name, 'I/O Control Box', Serial Number '" + serial +
          "'|NOT compatible with Installed Firmware!"}},
        {"no box at the address",
         true,
         QStringLiteral("at500simulator"),
         false,
         {"Failed to connect to I/O Control Box"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // The tracker's own version is passed twice, so the compatible flag is what separates the
        // first two cases.
        sim->SetFirmware(driver->lmfTracker->FirmwareVersion(),
                         driver->lmfTracker->FirmwareVersion(), c.compatible);
        callback.calls.clear();
        EXPECT_EQ(driver->ConnectLMFIO(c.address), c.answer);
        EXPECT_EQ(driver->ioBoxConnected, c.answer);
        EXPECT_EQ(bool(driver->ioBox), c.answer);
        EXPECT_EQ(Reports(), c.reports);
    }

    // Connected: a second call says so and does not contact the box.
    Fresh();
    ASSERT_TRUE(ConnectBox());
    EXPECT_TRUE(driver->ConnectLMFIO(kAddress));
    EXPECT_EQ(Reports(), QStringList{"ConnectLMFIO called with active I/O Control Box "
                                     "connection. Already connected."});
    // ConnectBox emptied the log, so an entry here could come from the second connect alone.
    EXPECT_TRUE(BoxCalls().isEmpty());
}

TEST_F(Lmf9x0RobotTest, AFailingBoxCallEndsTheOperationFalse) {
    // The failure holds for one call, which is why ConnectBox can succeed a few lines further
    // down.
    sim->FailNext(QStringLiteral("LmfIoConnector.Connect"), SimFailure::ComError, E_FAIL);
    EXPECT_FALSE(driver->ConnectLMFIO(kAddress));
    EXPECT_FALSE(driver->ioBoxConnected);
    ASSERT_TRUE(ConnectBox());
    sim->FailNext(QStringLiteral("LmfIoControlBox.Channels"), SimFailure::ComError, E_FAIL);
    // The program input cannot be found when reading the channels fails, and the answer is then
    // false instead of an error passed on.
    EXPECT_FALSE(driver->IsRobotProgActive());
    // Channels are found by the names' comparison, blanks and case aside.
    EXPECT_EQ(driver->FindIoChannel(QStringLiteral("Robot Go")), 0);
    EXPECT_EQ(driver->FindIoChannel(QStringLiteral(" robot position REACHED ")), 2);
    // An unknown name gives -1, which keeps it apart from the valid index 0 above.
    EXPECT_EQ(driver->FindIoChannel(QStringLiteral("Robot Elbow")), -1);
}

TEST_F(Lmf9x0RobotTest, DisconnectingAsTheBoxAnswers) {
    struct Case {
        const char* name;
        bool connect;
        // The answer 1 is S_FALSE, a success by COM's rules. The driver accepts S_OK alone, so the
        // box still counts as connected after it.
        HRESULT code;
        bool answer;
        bool stillConnected;
        QStringList calls;
    };
    const Case cases[] = {
        {"never connected", false, S_OK, true, false, {}},
        {"the box lets go", true, S_OK, true, false, {"LmfIoControlBox.Disconnect"}},
        {"the box answers 1", true, 1, false, true, {"LmfIoControlBox.Disconnect"}},
        {"the box fails", true, E_FAIL, false, true, {"LmfIoControlBox.Disconnect"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.connect) {
            ASSERT_TRUE(ConnectBox());
        }
        // Set after connecting and before the call, so it governs the disconnect under test.
        sim->SetIoDisconnectCode(c.code);
        EXPECT_EQ(driver->DisconnectLMFIO(), c.answer);
        EXPECT_EQ(driver->ioBoxConnected, c.stillConnected);
        EXPECT_EQ(BoxCalls(), c.calls);
    }

    // The box of the last connection stays and is still asked.
    Fresh();
    ASSERT_TRUE(ConnectBox());
    ASSERT_TRUE(driver->DisconnectLMFIO());
    // Letting go clears the connected flag but keeps the box object, so the two must not be taken
    // for one another.
    ASSERT_TRUE(driver->ioBox);
    sim->ClearLog();
    EXPECT_FALSE(driver->IsRobotProgActive());
    EXPECT_TRUE(BoxCalls().contains(QStringLiteral("LmfIoControlBox.Channels")));
    // Disconnected again without a second call to the box.
    sim->ClearLog();
    EXPECT_TRUE(driver->DisconnectLMFIO());
    EXPECT_TRUE(BoxCalls().isEmpty());
}

TEST_F(Lmf9x0RobotTest, TheRobotProgramInputAsTheBoxHasIt) {
    struct Case {
        const char* name;
        bool connect;
        bool active;
        // False takes the line off the box, which must be reported, unlike a line that is there
        // and reads false.
        bool channel;
        bool answer;
        QStringList reports;
    };
    const Case cases[] = {
        {"program running", true, true, true, true, {}},
        {"program stopped", true, false, true, false, {}},
        {"no such line",
         true,
         true,
         false,
         false,
         {"Could not retrieve Robot Program Active command. Can't Set RobotGo"}},
        {"no box",
         false,
         true,
         true,
         false,
         {"No I/O Control Box connection. Can't Query Robot Program Active"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        if (c.connect) {
            ASSERT_TRUE(ConnectBox());
        }
        // Set in the case without a box too: the program runs there, and the answer must still be
        // false.
        sim->SetRobotProgramActive(c.active);
        if (!c.channel)
            sim->RemoveIoChannel(QStringLiteral("Robot Program Active"));
        EXPECT_EQ(driver->IsRobotProgActive(), c.answer);
        EXPECT_EQ(Reports(), c.reports);
    }
}

// One hand-shake step: the robot go, or the wait for the position.
enum class Step { Go, Reached };

// One row of the hand-shake table: how the box is prepared, which of the two calls is made, and
// what it must answer, report and take in time.
struct HandShakeCase {
    const char* name;
    std::function<void(Lmf9x0RobotTest&)> prepare;
    Step step;
    // In seconds. Zero and negative values stand for two hours, 7200 seconds.
    double timeOut;
    bool answer;
    // An empty list demands that nothing is reported; nullopt leaves the reports unchecked.
    std::optional<QStringList> reports;
    // Simulated milliseconds. The input is looked at every half second, so a robot that leaves
    // after 300 ms is noticed at 500.
    quint32 elapsedMs;
    // Robot Go is normally lowered again by the end of the call, whether it succeeded or not.
    bool robotGoAfter = false;
};

TEST_F(Lmf9x0RobotTest, TheHandShakeInTheClocksTime) {
    // An ASSERT inside these functions leaves just the function, so the case itself still runs on
    // and fails in its own checks.
    const auto connected = [](Lmf9x0RobotTest& t) { ASSERT_TRUE(t.ConnectBox()); };
    const auto idleProgram = [](Lmf9x0RobotTest& t) {
        ASSERT_TRUE(t.ConnectBox());
        // With the program stopped the robot does not react to the go, so the position input stays
        // as it is.
        t.sim->SetRobotProgramActive(false);
    };
    // The robot already on its way: the position left, the next one ahead.
    const auto moving = [](quint32 moveMs) {
        return [moveMs](Lmf9x0RobotTest& t) {
            ASSERT_TRUE(t.ConnectBox());
            t.sim->SetDuration(QStringLiteral("RobotMove"), moveMs);
            // The go itself uses up 500 ms before the measured wait begins. With a travel time of
            // 1800 the robot arrives at 2100, which is 1600 into the wait and is seen at the step
            // at 2000.
            ASSERT_TRUE(t.driver->SendRobotGo(10.0));
            t.callback.calls.clear();
        };
    };
    const auto without = [](const char* channel) {
        return [channel](Lmf9x0RobotTest& t) {
            ASSERT_TRUE(t.ConnectBox());
            t.sim->RemoveIoChannel(QString::fromLatin1(channel));
        };
    };
    const QStringList noReports;
    const HandShakeCase cases[] = {
        {"go: the robot starts within a step",
         [](Lmf9x0RobotTest& t) {
             ASSERT_TRUE(t.ConnectBox());
             // A stop left from an earlier wait does not end this one.
             t.driver->stopFlag = true;
         },
         Step::Go, 10.0, true, noReports, 500},
        {"reached: the robot arrives", moving(1800), Step::Reached, 10.0, true, noReports, 2000},
        {"reached: the position already reached", connected, Step::Reached, 10.0, true, noReports,
         500},
        {"go: the box does not take true",
         [](Lmf9x0RobotTest& t) {
             ASSERT_TRUE(t.ConnectBox());
             // The box refuses the raised line, so the call gives up with 0 ms elapsed instead of
             // waiting for a robot that was not told to go.
             t.sim->RefuseRobotGo(true);
         },
         Step::Go, 10.0, false, QStringList{"Set RobotGo TRUE failed."}, 0},
        {"go: the robot never starts", idleProgram, Step::Go, 10.0, false,
         QStringList{"Wait for Robot Move start (RobotPosReached false) command timed out after "
                     "10.000000 seconds."},
         10000},
        {"reached: the robot never arrives", moving(60000), Step::Reached, 10.0, false,
         QStringList{"WaitForRobotPosReached command timed out after 10.000000 seconds."}, 10000},
        {"go: no time-out waits two hours",
         [](Lmf9x0RobotTest& t) {
             ASSERT_TRUE(t.ConnectBox());
             t.sim->SetRobotProgramActive(false);
             // Two hours in steps of 1 ms would be 7200000 steps; with 100 ms there are 72000.
             t.SetClockStep(100);
         },
         Step::Go, 0.0, false,
         QStringList{"Wait for Robot Move start (RobotPosReached false) command timed out after "
                     "7200.000000 seconds."},
         7200000},
        {"reached: a negative time-out waits two hours",
         [moving](Lmf9x0RobotTest& t) {
             t.SetClockStep(100);
             // A travel time of 8000 seconds outlasts the two hours, so the time-out comes first.
             moving(8000000)(t);
         },
         Step::Reached, -1.0, false,
         QStringList{"WaitForRobotPosReached command timed out after 7200.000000 seconds."},
         7200000},
        {"go: no Robot Go line", without("Robot Go"), Step::Go, 10.0, false,
         QStringList{"Could not retrieve Robot Go command. Can't Set RobotGo"}, 0},
        {"go: no position line", without("Robot Position Reached"), Step::Go, 10.0, false,
         QStringList{"Could not retrieve Robot Position Reached command. Can't Set RobotGo"}, 0},
        {"reached: no position line", without("Robot Position Reached"), Step::Reached, 10.0, false,
         QStringList{"Could not retrieve Robot Position Reached command. Can't Set RobotGo"}, 0},
        {"go: no box", [](Lmf9x0RobotTest&) {}, Step::Go, 10.0, false,
         QStringList{"No I/O Control Box connection. Can't Set RobotGo"}, 0},
        {"reached: no box", [](Lmf9x0RobotTest&) {}, Step::Reached, 10.0, false,
         QStringList{"No I/O Control Box connection. Can't Query Robot Position Reached"}, 0},
        {"go: the position read fails",
         [](Lmf9x0RobotTest& t) {
             ASSERT_TRUE(t.ConnectBox());
             // Comes into effect at the first look at the input, hence the 500 ms: the failed read
             // ends the wait long before the time-out.
             t.sim->FailNext(QStringLiteral("LmfPositionReachedInput.State"), SimFailure::ComError,
                             E_FAIL);
         },
         Step::Go, 10.0, false, std::nullopt, 500},
        {"go: the box keeps Robot Go raised",
         [](Lmf9x0RobotTest& t) {
             ASSERT_TRUE(t.ConnectBox());
             // Here it is the lowering that the box refuses. The robot has left by then, so the
             // answer stays true, but the line is still up afterwards.
             t.sim->RefuseRobotGo(false);
         },
         Step::Go, 10.0, false, noReports, 500, true},
    };
    for (const HandShakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.prepare(*this);
        // Drops what the preparation reported, so that the comparison covers the measured call
        // alone.
        callback.calls.clear();
        const quint32 start = Now();
        const bool answer = c.step == Step::Go ? driver->SendRobotGo(c.timeOut)
                                               : driver->WaitForRobotPosReached(c.timeOut);
        EXPECT_EQ(answer, c.answer);
        // The margin equals the coarsest clock step used in the table.
        EXPECT_NEAR(double(Now() - start), double(c.elapsedMs), 100.0);
        if (c.reports) {
            EXPECT_EQ(Reports(), *c.reports);
        }
        EXPECT_EQ(sim->RobotGo(), c.robotGoAfter);
        // Back to the fine step, as some cases make it coarser and the next one must not inherit
        // that.
        SetClockStep(1);
    }
}

TEST_F(Lmf9x0RobotTest, StopEndsARobotWaitAtOnce) {
    ASSERT_TRUE(ConnectBox());
    sim->SetRobotProgramActive(false);
    // 1200 ms does not fall on a half-second look at the input, so an end at that time shows that
    // the stop does not wait for the next one.
    SimScheduler::Instance().After(1200, [this] { driver->Stop(0); });
    const quint32 start = Now();
    EXPECT_FALSE(driver->SendRobotGo(10.0));
    EXPECT_NEAR(double(Now() - start), 1200.0, 20.0);
    // A stopped go takes the line down again, so the robot is not started later by a signal left
    // standing.
    EXPECT_FALSE(sim->RobotGo());
    // A stop is not a time-out and gives the host no message.
    EXPECT_TRUE(Reports().isEmpty());

    sim->SetRobotProgramActive(true);
    // A move of 60 seconds outlasts the 10 second limit, so nothing but the stop can end the wait
    // at 700 ms.
    sim->SetDuration(QStringLiteral("RobotMove"), 60000);
    // Must succeed although the first half ended in a stop: an old stop does not carry over into a
    // new hand-shake.
    ASSERT_TRUE(driver->SendRobotGo(10.0));
    SimScheduler::Instance().After(700, [this] { driver->Stop(0); });
    const quint32 waitStart = Now();
    EXPECT_FALSE(driver->WaitForRobotPosReached(10.0));
    EXPECT_NEAR(double(Now() - waitStart), 700.0, 20.0);
}
