// The total-station driver: made through the facade's family, started on a
// fake station over TCP and a pseudo-terminal, configured, polled by its
// timers, jogged from the keyboard, powered off and kept in its record.
#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/driverregistry.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "support/recordbytes.h"
#include "tslinkfixture.h"

#include <QAbstractEventDispatcher>
#include <QKeyEvent>
#include <QTimerEvent>
#include <algorithm>

using Station = FakeGeoComStation;

namespace {

// A string_view need not end in a null, so the length goes along with the pointer instead of being
// searched for.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The target lives only for this call, so the driver cannot be its receiver; the key state that
// JogPass later reads is kept outside it. That state outlasts the call too: a press without its
// matching release leaves the key held for the tests that follow.
void Key(QEvent::Type type, int key) {
    QObject target;
    QKeyEvent event(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &event);
}

} // namespace

TEST(TotalStationFamilyTest, TheFacadesTotalStationRowsGetTheDriverNamedByModel) {
    const struct {
        int type;
        const char* name;
        // Of the six models only type 18 expects no TCP/IP offer, so a driver that offered it to
        // all of them would fail here.
        bool offerTcp;
    } cases[] = {
        {17, "Ruvav MS60", true}, {18, "Ruvav TDRA6000", false}, {19, "Ruvav TS16", true},
        {20, "Ruvav TS15", true}, {21, "Ruvav TS30", true},      {22, "Ruvav MS50", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(TkrUserBox::DriverFamily(c.type), Text(driverfamily::kTotalStation));
        TkrUserBox box;
        ASSERT_TRUE(box.SetTrackerType(c.type));
        // The cast yields null if the facade made some other driver, and the assertion below then
        // stops the test before the pointer is used. The box has to outlive the pointer, so both
        // stay within one pass of the loop.
        auto* driver =
            dynamic_cast<RuvavTotalStationLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        ASSERT_NE(driver, nullptr);
        EXPECT_EQ(driver->trackerName, QString::fromLatin1(c.name));
        EXPECT_EQ(driver->StartParams().offerTCPIP, c.offerTcp);
        EXPECT_TRUE(driver->IsTotalStation());
        EXPECT_EQ(box.GetTrackerWrapper()->GetTrackerType(), c.type);
    }
    // Type 23 lies just past the table's 17 to 22 and falls back to the general name. Made
    // directly, it also shows that a null callback is accepted by the constructor.
    RuvavTotalStationLowLevel other(nullptr, 23);
    EXPECT_EQ(other.trackerName, QStringLiteral("Ruvav Total Station"));
}

TEST(TotalStationFamilyTest, MadeWithoutACallbackItHoldsNone) {
    // The default constructor fixes more than the callback: the start parameters already hold the
    // TCP port, an address and the wish to connect. Tests with a fake station therefore have to
    // overwrite the address before they start the driver.
    RuvavTotalStationLowLevel driver;
    EXPECT_EQ(driver.GetCallBack(), nullptr);
    EXPECT_EQ(driver.StartParams().port, TkrStartParams::kTcpPort);
    EXPECT_EQ(driver.GetTrackerIP(), QStringLiteral("192.168.254.3"));
    EXPECT_TRUE(driver.StartParams().connectToTracker);
}

TEST_P(TotalStationLinkTest, StartsWithTheConnectRequestsInOrder) {
    // The start is one sequence on one link, so the log is compared as a whole list: a missing,
    // extra or swapped request fails, not just a wrong one. The prism library is read last, after
    // the station coordinates.
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,5035:\r\n", "%R1Q,5100:\r\n", "%R1Q,5003:\r\n",
                                          "%R1Q,5004:\r\n", "%R1Q,2007:\r\n", "%R1Q,110:\r\n",
                                          "%R1Q,5034:\r\n", "%R1Q,5039:\r\n", "%R1Q,2009:\r\n"}) +
                                       PrismLibraryRequests());
    EXPECT_TRUE(driver->status.started);
    // Class and type bits are the two numbers of one reply, "910,2718", to request 5035.
    EXPECT_EQ(driver->deviceClass, 910);
    EXPECT_EQ(driver->deviceTypeBits, 2718);
    EXPECT_EQ(driver->serialNumber, 123456);
    EXPECT_EQ(driver->reflectorlessClass, 2);
    // The name set from the model number at construction is replaced by the station's own answer,
    // with its quotation marks kept as part of the text.
    EXPECT_EQ(driver->trackerName, QStringLiteral("\"MS60\""));
    EXPECT_TRUE(driver->levelCompOn);
    EXPECT_EQ(driver->tsSystemInfo.geoComRelease, QStringLiteral("1.50.0"));
    EXPECT_EQ(driver->tsSystemInfo.firmware, QStringLiteral("7.10.2"));
    EXPECT_EQ(driver->tsSystemInfo.serial, QStringLiteral("123456"));
    EXPECT_EQ(driver->tsSystemInfo.batteryCapacity, 87);
    EXPECT_TRUE(driver->tsSystemInfo.motorized);
    EXPECT_TRUE(driver->tsSystemInfo.laserPointer);
    EXPECT_TRUE(driver->tsSystemInfo.atr);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    // In ascending order these are the jog, battery, weather and active-prism timers. The later
    // timer tests find a timer by its period, which works because no two are alike.
    EXPECT_EQ(TimerPeriods(driver->Messenger()), (QList<int>{1000, 5000, 10000, 20000}));
}

TEST_P(TotalStationLinkTest, TheDeviceConfigurationAnsweredOnTheFourthTryAsksNothing) {
    // Garbled answers: a station silent on the first tries would leave them
    // owed, and the fourth answer could be the first's.
    station->Script(5035, {Station::Raw("garbage\r\n"), Station::Raw("garbage\r\n"),
                           Station::Raw("garbage\r\n"), Station::Reply(0, "910,2718")});
    // Three unreadable answers use up three tries and the fourth gives the configuration, so the
    // count is 4 and the operator is not asked. One more failure would lead to the simulation
    // question.
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_EQ(station->RequestCount(5035), 4);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_FALSE(driver->RunInSimulation());
}

TEST_P(TotalStationLinkTest, NoDeviceConfigurationAsksToSimulate) {
    // The single scripted answer holds for every try: the driver asks four times and gets silence
    // each time.
    station->Script(5035, {Station::NoReply()});
    boxes.Plan(IDYES);
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_EQ(station->RequestCount(5035), 4);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Communication problems with station.  Run Simulation?"));
    EXPECT_TRUE(driver->RunInSimulation());
    // Simulation fills in the same class and type bits as the healthy station sends, so the
    // numbers do not tell the two apart; RunInSimulation and the extra text do.
    EXPECT_EQ(driver->deviceClass, 910);
    EXPECT_EQ(driver->deviceTypeBits, 2718);
    EXPECT_EQ(driver->tsSystemInfo.extraText, QStringLiteral("Simulation"));
    // The four requests are the failed tries. Once the operator agrees to simulate, nothing more
    // goes to the station.
    EXPECT_EQ(station->Requests().size(), 4);
}

TEST_P(TotalStationLinkTest, NoDeviceConfigurationAndNoSimulationDisconnects) {
    station->Script(5035, {Station::NoReply()});
    boxes.Plan(IDNO);
    EXPECT_FALSE(driver->StartTracker());
    // The status text names the port of the link in use, so the expected ending depends on the
    // test parameter: 1212 over TCP, 3 over the pseudo-terminal.
    const QString port =
        GetParam() == Station::Link::Tcp ? QStringLiteral("1212") : QStringLiteral("3");
    const auto texts = callback.CallsOf(QStringLiteral("SetStatusText"));
    ASSERT_FALSE(texts.isEmpty());
    // Only the last status text counts, since the start may report others before it gives up.
    // Reading the argument with value() yields an empty string if there is none, so a bad call
    // fails the comparison instead of indexing past the end.
    EXPECT_EQ(texts.last().args.value(0),
              QStringLiteral("Device config not recieved on port ") + port);
    EXPECT_EQ(driver->link.connected, 0);
    EXPECT_FALSE(driver->status.started);
}

TEST_P(TotalStationLinkTest, StationCoordinatesOffZeroOfferAReset) {
    // One coordinate off zero is enough to raise the question; here it is the first, 10, with the
    // other three numbers at zero.
    station->Script(2009, {Station::Reply(0, "10,0,0,0")});
    boxes.Plan(IDYES);
    ASSERT_TRUE(driver->StartTracker());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Instrument coordinate system is NOT (0,0,0). Reset?"));
    // The reset sends four zeros with nine decimals. It is looked up with contains because the
    // connect requests stand before it in the log and the prism library after it.
    EXPECT_TRUE(station->Requests().contains(
        QByteArray("%R1Q,2010:0.000000000,0.000000000,0.000000000,0.000000000\r\n")));
}

TEST_P(TotalStationLinkTest, StationCoordinatesOffZeroKeptOnNo) {
    station->Script(2009, {Station::Reply(0, "10,0,0,0")});
    boxes.Plan(IDNO);
    ASSERT_TRUE(driver->StartTracker());
    EXPECT_EQ(boxes.Boxes().size(), 1);
    // A No leaves the station's coordinates alone but does not fail the start: the question is
    // asked once and 2010 is never sent.
    EXPECT_EQ(station->RequestCount(2010), 0);
}

TEST_P(TotalStationLinkTest, BatteryReachesTheHostAndTheControllerData) {
    Start();
    // The healthy station reported 87 at the start, so 64 can only come from a fresh request and
    // not from the stored value.
    station->Script(5039, {Station::Reply(0, "64")});
    int first = 0;
    int second = 0;
    ASSERT_TRUE(driver->FetchControllerData(first, second));
    EXPECT_EQ(first, 64);
    // The reply carries one number; the second value comes back as -1, and the host's callback is
    // given the same pair.
    EXPECT_EQ(second, -1);
    EXPECT_EQ(callback.CallsOf(QStringLiteral("OnBatteryStatus")).last().args,
              (QStringList{QStringLiteral("64"), QStringLiteral("-1")}));
    // A busy driver refuses before it uses the link: the call returns false and the log stays
    // empty, so a battery poll cannot land in the middle of a measurement.
    driver->measuringState = RuvavTotalStationLowLevel::stateBusy;
    station->ClearRequests();
    EXPECT_FALSE(driver->FetchControllerData(first, second));
    EXPECT_TRUE(station->Requests().isEmpty());
}

TEST_P(TotalStationLinkTest, PowerOffAsksAndClosesTheLinkOnSuccess) {
    Start();
    // The answer has to be planned before the call, because ShutDownTracker asks while it runs. On
    // No it returns false without a request and the link stays open for the second attempt below.
    boxes.Plan(IDNO);
    EXPECT_FALSE(driver->ShutDownTracker());
    EXPECT_TRUE(station->Requests().isEmpty());
    boxes.Plan(IDYES);
    EXPECT_TRUE(driver->ShutDownTracker());
    // The refused attempt sent nothing and the log was not cleared since, so this single request
    // belongs to the Yes.
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,112:0\r\n"}));
    EXPECT_EQ(boxes.Boxes().last().text, QStringLiteral("Power Off Device?"));
    EXPECT_EQ(driver->link.connected, 0);
}

TEST_P(TotalStationLinkTest, ResettingThePortReopensTheLink) {
    Start();
    EXPECT_TRUE(driver->ResetSerialComPort());
    // Reopening does not repeat the connect sequence. The one request is 2008, and the device
    // configuration and the prism library are not read again.
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,2008:3,1\r\n"}));
    station->ClearRequests();
    // A battery request that is sent and answered shows that the reopened link carries traffic
    // both ways.
    EXPECT_TRUE(driver->ReadBattery());
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,5039:\r\n"}));
}

TEST_P(TotalStationLinkTest, TimersPollOnlyWhenIdleAndWeatherOnlyFromTheInstrument) {
    Start();
    RuvavTotalStationWindowsMessenger* window = driver->Messenger();
    // OnTimer is called directly, so the handlers are tested without waiting for a period to run
    // out.
    window->OnTimer(RuvavTotalStationLowLevel::kBatteryTimer);
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,5039:\r\n"}));
    // The battery timer is set to 5000 at first and to 45000 after its first pass. The list is
    // sorted by period, so it moves from second place to last.
    EXPECT_EQ(TimerPeriods(window), (QList<int>{1000, 10000, 20000, 45000}));

    driver->measuringState = RuvavTotalStationLowLevel::stateBusy;
    station->ClearRequests();
    // Both handlers return without a request while the driver is busy, yet neither timer is lost:
    // the periods are the same as before.
    window->OnTimer(RuvavTotalStationLowLevel::kBatteryTimer);
    window->OnTimer(RuvavTotalStationLowLevel::kJogTimer);
    EXPECT_TRUE(station->Requests().isEmpty());
    EXPECT_EQ(TimerPeriods(window), (QList<int>{1000, 10000, 20000, 45000}));

    driver->measuringState = RuvavTotalStationLowLevel::stateIdle;
    window->OnTimer(RuvavTotalStationLowLevel::kJogTimer);
    // An idle pass moves the jog timer from 1000 to 120, even though no key is held.
    EXPECT_EQ(TimerPeriods(window), (QList<int>{120, 10000, 20000, 45000}));

    // With a manual source there is nothing to read from the instrument, so the weather pass ends
    // its own timer: 10000 drops out of the list and the other three stay.
    driver->weatherSource = TrackerLowLevel::weatherManual;
    window->OnTimer(RuvavTotalStationLowLevel::kWeatherTimer);
    EXPECT_EQ(TimerPeriods(window), (QList<int>{120, 20000, 45000}));
}

TEST_P(TotalStationLinkTest, TheWindowsTimersFallDueInTurnAndPollOnlyWhenIdle) {
    Start();
    RuvavTotalStationWindowsMessenger* window = driver->Messenger();
    ASSERT_EQ(TimerPeriods(window), (QList<int>{1000, 5000, 10000, 20000}));
    // These are the angles the first jog pass reads, in radians. Right with Shift and Control adds
    // 10 degrees, or 0.174532925, so the first turn goes to 0.5 + 0.174532925 = 0.674532925 with
    // the vertical angle left at 0.25.
    station->Script(2107, {Station::Reply(0, "0.5,0.25")});
    station->Script(17022, {Station::Reply(0, "0")});

    // In the order they fall due: the jog (keys held), the battery, the
    // weather from the instrument and the active prism.
    Key(QEvent::KeyPress, Qt::Key_Shift);
    Key(QEvent::KeyPress, Qt::Key_Control);
    Key(QEvent::KeyPress, Qt::Key_Right);
    // The first pass finds the jog timer at 1000 and leaves it at 120, so the second has to be
    // fired by the new period. That second pass sends no 2107: it starts from stored angles of
    // zero, which gives 0.174532925 and 0.
    ASSERT_TRUE(FireTimerWithPeriod(window, 1000));
    // A turn leaves the stored angles as they were measured: the hold's
    // second pass aims at them plus one step.
    ASSERT_TRUE(FireTimerWithPeriod(window, 120));
    // The keys are released before the other timers fire, so that no later jog pass turns the
    // station and no key stays held for the next test.
    Key(QEvent::KeyRelease, Qt::Key_Right);
    Key(QEvent::KeyRelease, Qt::Key_Control);
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    ASSERT_TRUE(FireTimerWithPeriod(window, 5000));
    ASSERT_TRUE(FireTimerWithPeriod(window, 10000));
    ASSERT_TRUE(FireTimerWithPeriod(window, 20000));
    // The instrument's weather, then its active prism.
    EXPECT_EQ(station->Requests(),
              Lines({"%R1Q,2107:1\r\n", "%R1Q,9027:0.674532925,0.250000000,0,0,0\r\n",
                     "%R1Q,9027:0.174532925,0.000000000,0,0,0\r\n", "%R1Q,5039:\r\n",
                     "%R1Q,2029:\r\n", "%R1Q,17022:\r\n", "%R1Q,17031:\r\n"}));
    EXPECT_EQ(TimerPeriods(window), (QList<int>{120, 10000, 20000, 45000}));

    // While busy nothing is asked, and each timer comes back.
    driver->measuringState = RuvavTotalStationLowLevel::stateBusy;
    station->ClearRequests();
    // Timers are picked by their current period, so the list holds those of the line above. A busy
    // jog pass falls back from 120 to 1000, while the other three return with the period they had.
    for (int period : {120, 45000, 10000, 20000})
        ASSERT_TRUE(FireTimerWithPeriod(window, period)) << period;
    EXPECT_TRUE(station->Requests().isEmpty());
    EXPECT_EQ(TimerPeriods(window), (QList<int>{1000, 10000, 20000, 45000}));

    // With a manual weather source the weather timer stops for good.
    driver->measuringState = RuvavTotalStationLowLevel::stateIdle;
    driver->weatherSource = TrackerLowLevel::weatherManual;
    // This pass both skips the request and removes the timer; the log has been empty since the
    // busy round and must still be.
    ASSERT_TRUE(FireTimerWithPeriod(window, 10000));
    EXPECT_EQ(TimerPeriods(window), (QList<int>{1000, 20000, 45000}));
    EXPECT_TRUE(station->Requests().isEmpty());
}

TEST(TotalStationTimersTest, StopTimersActsOnlyOnceStarted) {
    RecordingCallBack callback;
    RuvavTotalStationLowLevel driver(&callback, 17);
    // Simulation is chosen before the start, so the driver runs and sets its timers with no
    // station or link at all.
    driver.SetRunInSimulation();
    ASSERT_TRUE(driver.StartTracker());
    RuvavTotalStationWindowsMessenger* window = driver.Messenger();
    EXPECT_EQ(TimerPeriods(window), (QList<int>{1000, 5000, 10000, 20000}));
    // Only the flag is changed and the timers go on running. StopTimers relies on that flag alone,
    // so calling it after the flag is cleared leaves all four timers behind.
    driver.status.started = false;
    window->StopTimers();
    EXPECT_EQ(TimerPeriods(window).size(), 4);
    driver.status.started = true;
    window->StopTimers();
    EXPECT_TRUE(TimerPeriods(window).isEmpty());
}

TEST(TotalStationJogTest, HeldKeysTurnBySpeedAndModifier) {
    const struct {
        QList<int> keys;
        // The simulated station begins at 45 and 90 degrees, and at the default speed the steps
        // are 10, 1 and 0.1. Two passes with Shift, Control and Right give 45 + 2 x 10 = 65;
        // Control and Up give 90 - 2 x 0.1 = 89.8. Without a modifier, or without an arrow, the
        // angles are not even read and stay at zero.
        double horizontal; // after two passes
        double vertical;
    } cases[] = {
        {{Qt::Key_Shift, Qt::Key_Control, Qt::Key_Right}, 65.0, 90.0},
        {{Qt::Key_Control, Qt::Key_Up}, 45.0, 89.8},
        {{Qt::Key_Shift, Qt::Key_Left, Qt::Key_Down}, 43.0, 92.0},
        {{Qt::Key_Right}, 0.0, 0.0},
        {{Qt::Key_Shift}, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        RecordingCallBack callback;
        RuvavTotalStationLowLevel driver(&callback, 17);
        driver.SetRunInSimulation();
        ASSERT_TRUE(driver.StartTracker());
        for (int key : c.keys)
            Key(QEvent::KeyPress, key);
        driver.Messenger()->OnTimer(RuvavTotalStationLowLevel::kJogTimer);
        driver.Messenger()->OnTimer(RuvavTotalStationLowLevel::kJogTimer);
        // The held keys are shared by all drivers in the process, so each case has to let go of
        // its own before the next one begins.
        for (int key : c.keys)
            Key(QEvent::KeyRelease, key);
        EXPECT_NEAR(driver.storedHorizontal, c.horizontal, 1e-9);
        EXPECT_NEAR(driver.storedVertical, c.vertical, 1e-9);
        // The jog timer is fast after an idle pass whether or not the keys gave a turn, so the
        // cases at zero end with the same periods.
        EXPECT_EQ(TimerPeriods(driver.Messenger()), (QList<int>{120, 5000, 10000, 20000}));
    }
}

TEST(TotalStationJogTest, SpeedsGiveTheirSteps) {
    const struct {
        int speed;
        double largeStep;
    } cases[] = {{1, 0.1}, {2, 1.0}, {3, 10.0}, {4, 0.0}};
    for (const auto& c : cases) {
        RecordingCallBack callback;
        RuvavTotalStationLowLevel driver(&callback, 17);
        // JogPass needs no StartTracker here: in simulation it works on a driver that has only
        // been constructed.
        driver.SetRunInSimulation();
        driver.jogSpeed = c.speed;
        Key(QEvent::KeyPress, Qt::Key_Shift);
        Key(QEvent::KeyPress, Qt::Key_Control);
        Key(QEvent::KeyPress, Qt::Key_Right);
        // The return value says that a jog is being held, not that the station moved: speed 4 has
        // a step of zero and still gives true. After the releases the answer is false and the
        // stored angle stays put.
        EXPECT_TRUE(driver.JogPass());
        Key(QEvent::KeyRelease, Qt::Key_Right);
        Key(QEvent::KeyRelease, Qt::Key_Control);
        Key(QEvent::KeyRelease, Qt::Key_Shift);
        EXPECT_FALSE(driver.JogPass());
        EXPECT_NEAR(driver.storedHorizontal, 45.0 + c.largeStep, 1e-9);
    }
}

TEST(TotalStationJogTest, EverySpeedAndModifierGivesItsStep) {
    const struct {
        int speed;
        QList<int> modifiers;
        // With both modifiers the step grows tenfold with each speed: 0.1, 1 and 10 degrees. Shift
        // alone gives a tenth of that and Control alone a hundredth, so speed 3 with Control turns
        // 0.1. Speeds outside 1 to 3 give no step.
        double step;
    } cases[] = {
        {1, {Qt::Key_Shift, Qt::Key_Control}, 0.1},
        {1, {Qt::Key_Shift}, 0.01},
        {1, {Qt::Key_Control}, 0.001},
        {2, {Qt::Key_Shift, Qt::Key_Control}, 1.0},
        {2, {Qt::Key_Shift}, 0.1},
        {2, {Qt::Key_Control}, 0.01},
        {3, {Qt::Key_Shift, Qt::Key_Control}, 10.0},
        {3, {Qt::Key_Shift}, 1.0},
        {3, {Qt::Key_Control}, 0.1},
        {0, {Qt::Key_Shift}, 0.0},
        {4, {Qt::Key_Control}, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " with " << c.modifiers.size());
        RecordingCallBack callback;
        RuvavTotalStationLowLevel driver(&callback, 17);
        driver.SetRunInSimulation();
        driver.jogSpeed = c.speed;
        for (int key : c.modifiers)
            Key(QEvent::KeyPress, key);
        // Right and Down both count upwards, so one expected step serves for both axes: at speed 2
        // with Shift they end at 45.1 and 90.1.
        Key(QEvent::KeyPress, Qt::Key_Right);
        Key(QEvent::KeyPress, Qt::Key_Down);
        EXPECT_TRUE(driver.JogPass());
        Key(QEvent::KeyRelease, Qt::Key_Down);
        Key(QEvent::KeyRelease, Qt::Key_Right);
        for (int key : c.modifiers)
            Key(QEvent::KeyRelease, key);
        // The simulated station reads 45 and 90 degrees.
        EXPECT_NEAR(driver.storedHorizontal, 45.0 + c.step, 1e-9);
        EXPECT_NEAR(driver.storedVertical, 90.0 + c.step, 1e-9);
    }
}

// ---- The record ------------------------------------------------------------------

namespace {

// Builds the driver's own part of a record as a given version laid it out. The fields carry no
// tags and are told apart only by position, so the order here has to be that of Serialize, and a
// new field needs a new version number.
QByteArray DriverBlock(int version, bool tracking, bool atr, int swing) {
    using namespace RecordBytes;
    QByteArray block = Byte(version) + Int32(1) + Int32(0);
    // Versions before 4 hold one more number here and version 2 another after the flags. The
    // fillers 99 and 98 match no expected value, so a reader that took one for a field would be
    // caught.
    if (version < 4)
        block += Int32(99);
    block += Bool(tracking) + Bool(atr);
    if (version == 2)
        block += Int32(98);
    if (version >= 2)
        block += Int32(swing);
    // The values are those the tests look for after loading. They differ from the defaults, which
    // shows whether a field was read or left alone.
    if (version >= 4)
        block += Double(0.5) + Double(0.25) + Double(0.125) + Bool(true) + Double(2.0);
    if (version >= 5)
        block += Int32(1);
    if (version >= 6)
        block += Bool(false);
    return block;
}

} // namespace

TEST(TotalStationRecordTest, VersionSixIsWrittenByteForByte) {
    RecordingCallBack callback;
    RuvavTotalStationLowLevel driver(&callback, 17);
    driver.pointAtWithLaser = 1;
    driver.laserAfterTrackingLoss = 0;
    driver.tracking = true;
    driver.atr = false;
    driver.swing = 5;
    driver.SetScanParameters(0.5, 0.25, 0.125, true, 2.0);
    driver.anglesOnly = 1;
    driver.pauseDuringTwoFace = false;
    // The qualified call writes only the base class's part; a plain call would run the driver's
    // own Serialize and give the whole record.
    const QByteArray base =
        StoreBytes([&](CArchive& ar) { driver.TrackerLowLevel::Serialize(ar); });
    const QByteArray params = StoreBytes([&](CArchive& ar) { driver.StartParams().Serialize(ar); });
    // The base part stands in the record twice, before the start parameters and again after the
    // driver's block. A reader has to take both, or its position is wrong for whatever follows.
    const QByteArray expected = base + params + DriverBlock(6, true, false, 5) + base;
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { driver.Serialize(ar); }), expected);
}

TEST(TotalStationRecordTest, EveryVersionLoadsWithTrackingOff) {
    for (int version = 2; version <= 6; ++version) {
        SCOPED_TRACE(version);
        RecordingCallBack writerCallback;
        RuvavTotalStationLowLevel writer(&writerCallback, 17);
        const QByteArray base =
            StoreBytes([&](CArchive& ar) { writer.TrackerLowLevel::Serialize(ar); });
        const QByteArray params =
            StoreBytes([&](CArchive& ar) { writer.StartParams().Serialize(ar); });
        // The base parts and start parameters come from a driver as it is now; only the block in
        // the middle changes with the version.
        const QByteArray bytes = base + params + DriverBlock(version, true, false, 5) + base;

        RecordingCallBack callback;
        RuvavTotalStationLowLevel driver(&callback, 17);
        // Construction may already have called the host, so the list is emptied to leave only the
        // calls made by loading.
        callback.calls.clear();
        EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { driver.Serialize(ar); }), 0);
        EXPECT_EQ(driver.pointAtWithLaser, 1);
        EXPECT_EQ(driver.laserAfterTrackingLoss, 0);
        // The record was written with tracking on, yet it loads as off: a freshly loaded driver
        // does not claim to track.
        EXPECT_FALSE(driver.tracking);
        EXPECT_FALSE(driver.atr);
        EXPECT_EQ(driver.swing, version >= 2 ? 5 : 1);
        // A field that the version lacks ends at its default: a version 3 record gives 0.0254
        // here, and one before version 6 leaves the pause during two-face on.
        EXPECT_EQ(driver.scanParam1, version >= 4 ? 0.5 : 0.0254);
        EXPECT_EQ(driver.scanFlag, version >= 4);
        EXPECT_EQ(driver.anglesOnly, version >= 5 ? 1 : 0);
        EXPECT_EQ(driver.pauseDuringTwoFace, version < 6);
        QStringList flags;
        for (const auto& call : callback.CallsOf(QStringLiteral("UpdateVXIRCStatusFlag")))
            flags.append(call.args.join(QLatin1Char(' ')));
        // Loading tells the host the state of its flags, in this order. From version 5 on, the
        // stored angles-only value of 1 adds flag 3 as true; older records report only the first
        // two.
        QStringList expected{QStringLiteral("false 2"), QStringLiteral("false 1")};
        if (version >= 5)
            expected.append(QStringLiteral("true 3"));
        EXPECT_EQ(flags, expected);
    }
}

TEST_P(TotalStationLinkTest, TheRecordOfAStartedStationReadsBackWithItsPrisms) {
    Start();
    // Without this check two empty prism lists would compare as equal and prove nothing.
    ASSERT_GT(driver->GetCurrentReflectors()->GetCount(), 0);
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { driver->Serialize(ar); });

    // The driver a restart makes reads the record its predecessor left.
    ThreadRecordingCallBack nextCallback;
    // This driver is never started, so the prisms it holds after loading can only come from the
    // record.
    RuvavTotalStationLowLevel next(&nextCallback, 17);
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { next.Serialize(ar); }), 0);
    const auto names = [](RuvavTotalStationLowLevel& station) {
        QStringList names;
        for (int i = 0; i < station.GetCurrentReflectors()->GetCount(); ++i)
            names << station.GetCurrentReflectors()->GetAt(i)->name;
        return names;
    };
    EXPECT_EQ(names(next), names(*driver));
    EXPECT_EQ(next.StartParams().port, driver->StartParams().port);
    // Writing the loaded driver again must give the same bytes. As loading turns tracking off,
    // this holds only for a record that was stored with tracking off.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { next.Serialize(ar); }), bytes);
}

TEST_P(TotalStationLinkTest, SystemInformationNamesTheSerialSettings) {
    Start();
    QStringList lines;
    ASSERT_TRUE(driver->GetSysInfo(lines));
    // Over TCP the port number stays the link's default.
    const QString expected = GetParam() == Station::Link::Pty
                                 ? QStringLiteral("COM: 3 [ 19200/N/8/1 ]")
                                 : QStringLiteral("COM: 1 [ 19200/N/8/1 ]");
    EXPECT_EQ(driver->tsSystemInfo.extraText, expected);
    // Only the last part of the start is asked again: release, firmware and battery. Fields such
    // as the camera flag are filled without a request of their own.
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,110:\r\n", "%R1Q,5034:\r\n", "%R1Q,5039:\r\n"}));
    EXPECT_FALSE(lines.isEmpty());
    EXPECT_EQ(driver->systemInfo.model, driver->trackerName);
    EXPECT_FALSE(driver->tsSystemInfo.ifmCapable);
    EXPECT_TRUE(driver->tsSystemInfo.overviewCamera);
}

TEST(TotalStationScanRegionTest, RegionUpdatesAreTakenAndTheScanParametersHaveDefaults) {
    RecordingCallBack callback;
    RuvavTotalStationLowLevel driver(&callback, 17);
    driver.SetRunInSimulation();
    // An empty list on a driver that was never started is accepted by both calls.
    ScanRegions regions;
    EXPECT_TRUE(driver.UpdateAreaScanRegionsInOVC(regions));
    EXPECT_TRUE(driver.LoadCurrentScanRegions(regions));
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    // The flag starts as true and the numbers as zero, the opposite of what is expected, so an
    // output that was not written would show.
    bool flag = true;
    double e = 0.0;
    ASSERT_TRUE(driver.GetScanParameters(a, b, c, flag, e));
    EXPECT_EQ(a, 0.0254);
    EXPECT_EQ(b, 0.000762);
    EXPECT_EQ(c, 0.127);
    EXPECT_FALSE(flag);
    EXPECT_EQ(e, 0.5);
}

TEST(TotalStationRecordTest, ACutRecordLeavesTheDriverAsItWas) {
    RecordingCallBack sampleCallback;
    RuvavTotalStationLowLevel sample(&sampleCallback, 17);
    // The sample differs from the live driver in several fields, so even a partial load would
    // change the live driver's record.
    sample.swing = 7;
    sample.SetScanParameters(0.5, 0.25, 0.125, true, 2.0);
    sample.pauseDuringTwoFace = false;
    const QByteArray full = StoreRecord(sample);
    // The base record is long; the driver's own block and its edges matter.
    const qsizetype base =
        StoreBytes([&](CArchive& ar) { sample.TrackerLowLevel::Serialize(ar); }).size();
    RecordingCallBack callback;
    RuvavTotalStationLowLevel live(&callback, 17);
    const QByteArray liveBytes = StoreRecord(live);
    // The record is base, start parameters, driver block, base. The lengths cut it at nothing, one
    // byte short of the first base, just inside the start parameters, one byte short of the driver
    // block's end, five bytes into the second base and one byte short of the whole.
    for (qsizetype length : {qsizetype(0), base - 1, base + 3, full.size() - base - 1,
                             full.size() - base + 5, full.size() - 1}) {
        SCOPED_TRACE(length);
        EXPECT_THROW(LoadRecord(full.left(length), live), CArchiveException);
        // The exception alone is not enough: storing the live driver again must give the bytes
        // from before, so nothing read ahead of the cut may remain in it.
        EXPECT_EQ(StoreRecord(live), liveBytes);
    }
    // The failed attempts do not spoil the driver for a later load of the full record.
    EXPECT_EQ(LoadRecord(full, live), 0);
    EXPECT_EQ(live.swing, 7);
}
