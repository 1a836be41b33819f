// The total stations started through the facade, as a host starts them: the
// driver of each model connects to a fake station over TCP or a
// pseudo-terminal, and the station sees exactly the requests of the start.
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "tslinkfixture.h"

#include <cmath>

using Station = FakeGeoComStation;

namespace {

// The requests of a healthy station's start: the driver's configuration,
// then the system information the facade asks for once the driver runs.
const QList<QByteArray> kConfiguration =
    Lines({"%R1Q,5035:\r\n", "%R1Q,5100:\r\n", "%R1Q,5003:\r\n", "%R1Q,5004:\r\n", "%R1Q,2007:\r\n",
           "%R1Q,110:\r\n", "%R1Q,5034:\r\n", "%R1Q,5039:\r\n"});
// Kept apart from the configuration because a reset of the coordinates, when the operator agrees
// to it, goes between this request and the prism library.
const QList<QByteArray> kCoordinates = Lines({"%R1Q,2009:\r\n"});
const QList<QByteArray> kCoordinatesReset =
    Lines({"%R1Q,2010:0.000000000,0.000000000,0.000000000,0.000000000\r\n"});
// The same three requests also end the configuration, so a full start asks them twice.
const QList<QByteArray> kSystemInformation =
    Lines({"%R1Q,110:\r\n", "%R1Q,5034:\r\n", "%R1Q,5039:\r\n"});
const QList<QByteArray> kDeviceConfiguration = Lines({"%R1Q,5035:\r\n"});
const QList<QByteArray> kPrismLibrary = PrismLibraryRequests();
// The status the facade asks for once started: the active prism (unnamed
// here), the prism aimed at and one distance.
const QList<QByteArray> kStatusUpdate =
    Lines({"%R1Q,17022:\r\n", "%R1Q,9040:\r\n", "%R1Q,9037:0.080000,0.080000,0\r\n",
           "%R1Q,2008:1,1\r\n", "%R1Q,2108:15000,1\r\n"});

// Joins the list to itself the given number of times, and gives an empty list for zero.
QList<QByteArray> Repeated(const QList<QByteArray>& lines, int times) {
    QList<QByteArray> all;
    for (int i = 0; i < times; ++i)
        all += lines;
    return all;
}

} // namespace

class TotalStationFacadeTest : public ::testing::TestWithParam<Station::Link> {
protected:
    // The facade goes first, so that whatever its driver still sends while closing finds a station
    // at the other end. The reverse order would leave it talking to a dead link.
    void TearDown() override {
        box.reset();
        station.reset();
    }

    // A facade of the type whose driver is pointed at a fresh healthy
    // station, never at the driver's own default address.
    void Make(int type) {
        // Make runs several times in one test, so the old facade is dropped before its station is
        // replaced. The driver pointer is stale from here until it is fetched again below.
        box.reset();
        station = std::make_unique<Station>(GetParam(), &clock);
        ScriptHealthyStation(*station);
        ports.Map(kStationPort, station->DevicePath());
        box = std::make_unique<TkrUserBox>();
        // A failed assertion in a helper leaves only the helper: the calling test would carry on
        // with whatever Make had set up so far.
        ASSERT_TRUE(box->SetTrackerType(type));
        driver = dynamic_cast<RuvavTotalStationLowLevel*>(box->GetTrackerWrapper()->GetDriver());
        ASSERT_NE(driver, nullptr);
        // The address and port must be in place before StartTracker, which connects at once. The
        // station listens on a port of its own, so over TCP both are replaced; over the
        // pseudo-terminal the mapped serial port number is enough.
        if (GetParam() == Station::Link::Tcp) {
            ASSERT_TRUE(box->SetTrackerIP(QStringLiteral("127.0.0.1")));
            driver->SetNetworkPort(station->Port());
            ASSERT_EQ(box->GetTrackerIP(), QStringLiteral("127.0.0.1"));
        } else {
            driver->StartParams().port = kStationPort;
        }
    }

    // Whether the driver's end of the link is closed, as the station sees it.
    bool LinkClosed() {
        // Over the pseudo-terminal only the driver's own flag is looked at.
        if (GetParam() == Station::Link::Pty)
            return driver->link.connected == 0;
        // A TCP close reaches the station a little after the driver has made it, so the station is
        // polled for up to five seconds. The loop ends early once the peer is gone, and on
        // time-out the result is false.
        const QDeadlineTimer deadline(5000);
        while (station->PeerConnected() && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        return driver->link.connected == 0 && !station->PeerConnected();
    }

    // Declared before the station that is given its address, so it is destroyed after it.
    SharedSteppingClock clock{10};
    SerialPortMap ports;
    std::unique_ptr<Station> station;
    std::unique_ptr<TkrUserBox> box;
    // Belongs to the facade and is only borrowed here: a reset of the box or a new tracker type
    // makes it invalid.
    RuvavTotalStationLowLevel* driver = nullptr;
    // No answers are planned, so a test that expects no question can check that this list stayed
    // empty.
    MessageBoxScript boxes{QList<int>{}};
};

TEST_P(TotalStationFacadeTest, EveryModelStartsWithTheRequestsOfItsStart) {
    for (int type = 17; type <= 22; ++type) {
        SCOPED_TRACE(type);
        Make(type);
        ASSERT_TRUE(box->StartTracker());
        // The whole log is compared, so the order between the parts counts as well: the status
        // update comes before the system information.
        EXPECT_EQ(station->Requests(), kConfiguration + kCoordinates + kPrismLibrary +
                                           kStatusUpdate + kSystemInformation);
        EXPECT_TRUE(box->IsStarted());
        EXPECT_TRUE(driver->status.started);
        EXPECT_FALSE(driver->RunInSimulation());
        EXPECT_EQ(driver->tsSystemInfo.batteryCapacity, 87);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    }
}

TEST_P(TotalStationFacadeTest, StartsAnsweredOrNotByTheStationAndTheOperator) {
    // Each row changes the answer to one request and lists all that follows from it. In the first,
    // three lone 5035 requests come ahead of the normal configuration, whose own 5035 is the
    // fourth try. In simulation the start succeeds with just the four failed tries in the log.
    const struct {
        const char* name;
        int rpc;
        QList<Station::Answer> answers;
        QList<int> operatorAnswers;
        bool started;
        bool simulated;
        QList<QByteArray> requests;
        QStringList questions;
    } cases[] = {
        {"device configuration on the fourth try",
         5035,
         {Station::Raw("garbage\r\n"), Station::Raw("garbage\r\n"), Station::Raw("garbage\r\n"),
          Station::Reply(0, "910,2718")},
         {},
         true,
         false,
         Repeated(kDeviceConfiguration, 3) + kConfiguration + kCoordinates + kPrismLibrary +
             kStatusUpdate + kSystemInformation,
         {}},
        {"no device configuration, simulated",
         5035,
         {Station::NoReply()},
         {IDYES},
         true,
         true,
         Repeated(kDeviceConfiguration, 4),
         {QStringLiteral("Communication problems with station.  Run Simulation?")}},
        {"no device configuration, not simulated",
         5035,
         {Station::NoReply()},
         {IDNO},
         false,
         false,
         Repeated(kDeviceConfiguration, 4),
         {QStringLiteral("Communication problems with station.  Run Simulation?")}},
        {"station coordinates at zero",
         2009,
         {Station::Reply(0, "0,0,0,0")},
         {},
         true,
         false,
         kConfiguration + kCoordinates + kPrismLibrary + kStatusUpdate + kSystemInformation,
         {}},
        {"station coordinates off zero, reset",
         2009,
         {Station::Reply(0, "10,0,0,0")},
         {IDYES},
         true,
         false,
         kConfiguration + kCoordinates + kCoordinatesReset + kPrismLibrary + kStatusUpdate +
             kSystemInformation,
         {QStringLiteral("Instrument coordinate system is NOT (0,0,0). Reset?")}},
        {"station coordinates off zero, kept",
         2009,
         {Station::Reply(0, "10,0,0,0")},
         {IDNO},
         true,
         false,
         kConfiguration + kCoordinates + kPrismLibrary + kStatusUpdate + kSystemInformation,
         {QStringLiteral("Instrument coordinate system is NOT (0,0,0). Reset?")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(17);
        // Scripted after Make, so it takes the place of the healthy answer to this one request and
        // leaves the rest as they were.
        station->Script(c.rpc, c.answers);
        // This script has to be in place before the start, which asks its questions while it runs.
        MessageBoxScript answers(c.operatorAnswers);
        EXPECT_EQ(box->StartTracker(), c.started);
        EXPECT_EQ(station->Requests(), c.requests);
        EXPECT_EQ(driver->status.started, c.started);
        EXPECT_EQ(driver->RunInSimulation(), c.simulated);
        QStringList questions;
        for (const MessageBoxRecord& asked : answers.Boxes())
            questions.append(asked.text);
        EXPECT_EQ(questions, c.questions);
        // No planned answer may be left over; a question that was never asked would otherwise go
        // unnoticed.
        EXPECT_EQ(answers.Planned(), 0);
        if (c.simulated) {
            EXPECT_EQ(driver->deviceClass, 910);
            EXPECT_EQ(driver->deviceTypeBits, 2718);
            EXPECT_EQ(driver->tsSystemInfo.extraText, QStringLiteral("Simulation"));
        }
        // A start that failed must also give up the link, or the station would remain occupied by
        // a driver that is not running.
        if (!c.started) {
            EXPECT_TRUE(LinkClosed());
        }
    }
}

TEST_P(TotalStationFacadeTest, SystemInformationBatteryAndPowerOffAfterAStart) {
    Make(17);
    ASSERT_TRUE(box->StartTracker());
    station->ClearRequests();
    // The start read 87, so a 42 in the system information shows that the battery was asked again.
    station->Script(5039, {Station::Reply(0, "42")});

    QStringList lines;
    ASSERT_TRUE(box->GetSysInfo(lines));
    EXPECT_EQ(station->Requests(), kSystemInformation);
    // Over TCP the serial port number stays the link's default.
    EXPECT_EQ(driver->tsSystemInfo.extraText, GetParam() == Station::Link::Pty
                                                  ? QStringLiteral("COM: 3 [ 19200/N/8/1 ]")
                                                  : QStringLiteral("COM: 1 [ 19200/N/8/1 ]"));
    EXPECT_EQ(driver->tsSystemInfo.batteryCapacity, 42);
    EXPECT_TRUE(lines.contains(QStringLiteral("GeoCom Release: 1.50.0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Battery Capacity: 42%")));

    station->ClearRequests();
    {
        // The script lives in its own block, so that the answer and record of this refusal are
        // gone before the next question.
        MessageBoxScript answers({IDNO});
        EXPECT_FALSE(box->ShutDownTracker());
        ASSERT_EQ(answers.Boxes().size(), 1);
        EXPECT_EQ(answers.Boxes()[0].text, QStringLiteral("Power Off Device?"));
        // The type also carries the buttons, so the icon bits are masked out and compared alone.
        EXPECT_EQ(answers.Boxes()[0].type & MB_ICONMASK, MB_ICONSTOP);
    }
    EXPECT_TRUE(station->Requests().isEmpty());
    // Declining leaves the link as it was, which the second attempt needs to send its request.
    EXPECT_EQ(driver->link.connected, 1);
    {
        MessageBoxScript answers({IDYES});
        EXPECT_TRUE(box->ShutDownTracker());
    }
    // Nothing has been sent since the log was cleared, so this is the only request of the
    // power-off.
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,112:0\r\n"}));
    EXPECT_TRUE(LinkClosed());
}

TEST_P(TotalStationFacadeTest, PowerOffRefusedByTheStationKeepsTheLink) {
    Make(17);
    ASSERT_TRUE(box->StartTracker());
    // The first value of a reply is its return code: 0 stands for success elsewhere in these
    // tests, and 1 makes the station refuse.
    station->Script(112, {Station::Reply(1)});
    MessageBoxScript answers({IDYES});
    // The operator's Yes is not enough. The link is closed only after the station has accepted, so
    // a refused power-off can be tried again.
    EXPECT_FALSE(box->ShutDownTracker());
    EXPECT_EQ(driver->link.connected, 1);
}

TEST_P(TotalStationFacadeTest, ResettingTheSerialPortReconnectsTheRunningStation) {
    Make(17);
    ASSERT_TRUE(box->StartTracker());
    station->ClearRequests();
    EXPECT_TRUE(driver->ResetSerialComPort());
    // The link comes back without a new start: no configuration or prism library is asked for
    // again.
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,2008:3,1\r\n"}));
    EXPECT_EQ(driver->link.connected, 1);
    station->ClearRequests();
    int capacity = 0;
    int second = 0;
    // A reading of 87 over the reopened link shows that requests and answers still match up.
    EXPECT_TRUE(driver->FetchControllerData(capacity, second));
    EXPECT_EQ(capacity, 87);
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,5039:\r\n"}));
}

// A discrete point and a go-and-measure through the facade: the station
// measures 10 degrees horizontal, 90 vertical and 2 m; the host gets inches
// and the horizontal angle negated.
TEST_P(TotalStationFacadeTest, APointReachesTheHostInInchesWithAndWithoutAtr) {
    // The target in the station's own terms: 10 degrees is 0.174532925 radians and 90 degrees is
    // 1.570796327.
    const QByteArray turn("%R1Q,9027:0.174532925,1.570796327,0,0,0\r\n");
    const QList<QByteArray> discreteStart =
        Lines({"%R1Q,17022:\r\n", "%R1Q,2008:3,1\r\n", "%R1Q,17019:1\r\n"});
    const QList<QByteArray> adjust =
        Lines({"%R1Q,18005:1\r\n", "%R1Q,9040:\r\n", "%R1Q,9037:0.080000,0.080000,0\r\n"});
    const QList<QByteArray> measure = Lines({"%R1Q,2008:1,1\r\n", "%R1Q,2108:15000,1\r\n"});
    // With ATR on, 18005 is set to 1 before the measurement and back to 0 after it, so the station
    // is not left in that state.
    const QList<QByteArray> release = Lines({"%R1Q,18005:0\r\n"});
    // The two operations differ only at the front: a discrete point has its own preparation, while
    // go-and-measure turns to the target first. ATR adds the same requests around the measurement
    // in both.
    const struct {
        const char* name;
        bool goAndMeasure;
        bool atr;
        QList<QByteArray> requests;
    } cases[] = {
        {"discrete point without ATR", false, false, discreteStart + measure},
        {"discrete point with ATR", false, true, discreteStart + adjust + measure + release},
        {"go-and-measure without ATR", true, false, QList<QByteArray>{turn} + measure},
        {"go-and-measure with ATR", true, true,
         QList<QByteArray>{turn} + adjust + measure + release},
    };
    // Converts the station's metres to the host's inches: 2 m is 2 / 0.0254, about 78.74.
    constexpr double kInchesPerMetre = 1.0 / 0.0254;
    constexpr double kDegrees = M_PI / 180.0;
    // 2 m out at 350 degrees counter-clockwise, in inches: the station
    // turns to 10 degrees.
    const Vector target(2.0 * kInchesPerMetre * std::cos(-10.0 * kDegrees),
                        2.0 * kInchesPerMetre * std::sin(-10.0 * kDegrees), 0.0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Make(17);
        ASSERT_TRUE(box->StartTracker());
        // The point is the station's own: a process waits for no samples.
        EXPECT_TRUE(box->HasDiscreteMeasurementOnController());
        EXPECT_TRUE(box->CanOnlyDoDiscreteMeasurementOnController());
        driver->atr = c.atr;
        // As the station's last measurement left it; the process's status
        // update then only polls the active prism.
        driver->status.validDistance = true;
        // The station answers in radians and metres. It is scripted after the start, which has
        // already asked for one distance with the healthy answer.
        station->Script(2108, {Station::Reply(0, "0.174532925,1.570796327,2.000000")});
        station->ClearRequests();
        TkrProcessEndState endState;
        Vector xyz, dhv, backXyz, backDhv;
        // Both start at -1, a value that a real root mean square cannot have.
        double rms = -1.0, backRms = -1.0;
        int count = 0, backCount = 0;
        if (c.goAndMeasure) {
            EXPECT_TRUE(box->RuvavGoAndMeasure(endState, xyz, dhv, rms, count, backXyz, backDhv,
                                               backRms, backCount, target, 2.0, false, 0, 0));
        } else {
            EXPECT_TRUE(box->MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv,
                                               backRms, backCount, 1, 1.0, false, false, 0, 1.0e6,
                                               false, 3.0, false, false, 0.0, true));
        }
        EXPECT_EQ(station->Requests(), c.requests);
        EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
        EXPECT_NEAR(dhv.x, 2.0 * kInchesPerMetre, 1e-6);
        // The measured 10 degrees is negated to -10 and reported within one full turn, so the host
        // sees 350. The vertical angle keeps its 90.
        EXPECT_NEAR(dhv.y, 350.0, 1e-6);
        EXPECT_NEAR(dhv.z, 90.0, 1e-6);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    }
}

// Runs the fixture's tests once per link, including the one defined below, since the test
// framework pairs them up only when the program starts.
INSTANTIATE_TEST_SUITE_P(Links, TotalStationFacadeTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             // Gives the tests readable names ending in Tcp or Pty in place of an
                             // index; such names may hold only letters, digits and underscores.
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });

TEST_P(TotalStationFacadeTest, ARestartReplacesTheStartedDriverAfterItsLaserIsTurnedOff) {
    Make(17);
    ASSERT_TRUE(box->StartTracker());
    station->ClearRequests();
    const quint32 before = clock.Peek();
    // Setting the same type again still makes a new driver, so the fixture's pointer must not be
    // used after this line.
    ASSERT_TRUE(box->SetTrackerType(17));
    const quint32 spent = clock.Peek() - before;
    // Both requests come from the old driver as it is replaced. The new one is not started and
    // sends nothing.
    EXPECT_EQ(station->Requests(), Lines({"%R1Q,1004:0\r\n", "%R1Q,2008:3,1\r\n"}));
    // The laser's answer comes at once and the distance clear waits its one
    // second: no reply is waited out to its time-out.
    EXPECT_LT(spent, 2000u);
}
