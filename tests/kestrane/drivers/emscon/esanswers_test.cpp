// What the server's answers leave in each driver, and what a failed answer
// tells and does: the stored values by command, the failure texts, beeps
// and ends of the program, and the refused initialise of the AT40x.
#include "esdriverfixture.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/reflectorwrapper.h"

#include <numbers>

using namespace EsCodec;

// Feeds answer packets to a started driver from the fake server and reads back what they leave in
// its fields, in the recorded callbacks and in the message boxes. Answer and Fail build a packet
// with a zero or a non-zero status, and both go through Deliver, which lets earlier traffic settle
// before it sends. SetUp has to start the driver first, as Deliver writes to its open connection,
// and it takes the count of beeps that NewBeeps subtracts. The refused initialise has a second
// suite, whose drivers accept every reflector, so that the retry can be reached without the
// server's consent.
template <typename Driver> class EsAnswerTest : public EsDriverTest<Driver> {
protected:
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a driver
        // that did not start.
        ASSERT_TRUE(this->Start());
        // The commands of the start are dropped, so what the server has received from here on was
        // set off by the test.
        this->server.received.clear();
        beepsBefore = this->callback.Count("BeepUser");
    }

    // Sends the packet and handles it before the test goes on; whatever an
    // earlier packet set off is handled first.
    void Deliver(const QByteArray& bytes) {
        QTcpSocket* link = this->driver->GetSocket()->Handle();
        // An earlier packet may have made the driver send commands of its own. Their answers would
        // satisfy the waitForReadyRead below in place of this packet, so both ends must be quiet
        // and nothing may be left unread.
        PumpUntil([&] {
            return SocketQuiet(this->server.Client()) && SocketQuiet(link) &&
                   link->bytesAvailable() == 0;
        });
        QCoreApplication::sendPostedEvents();
        this->server.Send(bytes);
        QTcpSocket* socket = this->driver->GetSocket()->Handle();
        // A fatal assertion in a helper returns from the helper alone; the calling test goes on
        // and fails at its own checks as well.
        ASSERT_TRUE(socket->waitForReadyRead(5000));
        // Work that the read handler has posted is done here, so the test can look at the driver
        // right after the call.
        QCoreApplication::sendPostedEvents();
    }

    void Answer(qint32 id, const QByteArray& payload) { Deliver(EsWire::Answer(id, 0, payload)); }
    void Fail(qint32 id, qint32 status) { Deliver(EsWire::Answer(id, status)); }

    QString LastStatusText() const {
        const auto calls = this->callback.CallsOf("SetStatusText");
        return calls.isEmpty() ? QString() : calls.last().args[0];
    }
    // Counts from the end of the start, so beeps made during the start do not matter.
    int NewBeeps() const { return this->callback.Count("BeepUser") - beepsBefore; }

    int beepsBefore = 0;
};

TYPED_TEST_SUITE(EsAnswerTest, EsDrivers);

// One driver takes all the answers in turn, and some checks rest on the value an earlier answer
// left, so the order of the blocks matters.
TYPED_TEST(EsAnswerTest, EachAnswerStoresItsValues) {
    auto& d = *this->driver;
    // The cast is unchecked: it needs every driver in the suite to keep its system information in
    // this class.
    auto& info = static_cast<RuvavEmsconSystemInfo&>(d.GetTkrSystemInfo());
    const bool es = this->IsAT9xx();

    this->Answer(4, EsWire().Int(2).Data());
    EXPECT_EQ(d.laserTemperatureRange, 2);

    // A temperature of exactly 0.0 is no reading.
    const float before = d.internalWeather.GetTemperature();
    this->Answer(21, EsWire().Double(0.0).Double(700.0).Double(10.0).Data());
    EXPECT_EQ(d.internalWeather.GetTemperature(), before);
    this->Answer(21, EsWire().Double(21.5).Double(755.0).Double(40.0).Data());
    EXPECT_FLOAT_EQ(d.internalWeather.GetTemperature(), 21.5f);
    EXPECT_FLOAT_EQ(d.internalWeather.GetPressure(), 755.0f);
    EXPECT_FLOAT_EQ(d.internalWeather.GetHumidity(), 40.0f);
    // The accepted reading is passed on to the alarms as well as being stored in the driver's own
    // weather.
    EXPECT_DOUBLE_EQ(d.alarms->GetAirTemperature(), 21.5);

    // The time arrives in milliseconds and is cut to whole seconds: 2999 becomes 2.0, not 2.999 or
    // 3.0.
    this->Answer(44, EsWire().Double(0.05).Int(2999).Data());
    EXPECT_DOUBLE_EQ(d.searchRadius, 0.05);
    EXPECT_DOUBLE_EQ(d.searchSeconds, 2.0);

    this->Answer(46, EsWire().Double(1e-4).Int(3000).Int(4).Data());
    EXPECT_DOUBLE_EQ(d.admStabilityToleranceOnServer, 1e-4);
    EXPECT_EQ(d.admRetryTimeFrameOnServer, 3000);
    EXPECT_EQ(d.admRetriesOnServer, 4);

    // Cleared beforehand, so a true value afterwards can only come from the answer.
    d.weatherStationInstalled = false;
    this->Answer(48, EsWire().Int(0).Zeros(8).Int(1).Zeros(12).Int(1).Int(1).Data());
    EXPECT_EQ(d.systemSettings.weatherMonitor, 0);
    EXPECT_EQ(d.systemSettings.holdPositionOnBeamBreak, 1);
    EXPECT_EQ(d.systemSettings.nivelEnabled, 1);
    EXPECT_EQ(d.systemSettings.cameraEnabled, 1);
    EXPECT_FALSE(info.weatherStationEnabled);
    EXPECT_EQ(d.weatherStationInstalled, this->IsAT403()) << "only the AT403 switches it on";

    this->Answer(84, EsWire().Int(7).Int(8).Int(9).Data());
    EXPECT_EQ(d.cameraValues, (std::array<qint32, 3>{7, 8, 9}));
    // The first two integers are joined with a dot to give the firmware version and the third is
    // the serial number, so 1, 2, 3 reads as "1.2" and "3". Answer 91 is taken apart in the same
    // way.
    this->Answer(89, EsWire().Int(1).Int(2).Int(3).Data());
    EXPECT_EQ(info.admFirmwareVersion, "1.2");
    EXPECT_EQ(info.admSerialNumber, "3");
    this->Answer(91, EsWire().Int(4).Int(5).Int(6).Data());
    EXPECT_EQ(info.nivelFirmwareVersion, "4.5");
    EXPECT_EQ(info.nivelSerialNumber, "6");

    this->Answer(90, SystemInformationPayload(4));
    EXPECT_EQ(d.trackerTypeCode, 4);
    EXPECT_EQ(info.systemSoftwareVersion, "1.2");
    EXPECT_EQ(info.tpBootVersion, "3.4");
    EXPECT_EQ(info.systemBuild, "5");
    EXPECT_EQ(info.trackerProcessorType, "Embedded Controller 600");
    EXPECT_EQ(info.microprocessorType, "686");
    EXPECT_EQ(info.microprocessorSpeed, "400");
    // Sensor 73 is known to the AT403 and AT402 only.
    EXPECT_EQ(info.trackerSensorType == "LTS AT403",
              this->IsAT403() || TypeParam::kProfile.model == EsModel::at402);

    // Set to true beforehand so that the AT9xx can be seen to clear it. That family stores the 20
    // it was sent, while the others hold 1 and have the flag on afterwards.
    d.ExternalTTLTrigger = true;
    this->Answer(97, EsWire().Int(20).Data());
    EXPECT_EQ(d.triggerSource, es ? 20 : 1);
    EXPECT_EQ(d.ExternalTTLTrigger, !es);
    this->Answer(98, EsWire().Int(2).Data());
    EXPECT_FALSE(d.face1);
    this->Answer(98, EsWire().Int(1).Data());
    EXPECT_TRUE(d.face1);

    // The check is a function rather than a value, since it has to read the driver after the
    // answer has been handled.
    struct Parameter {
        qint32 id;
        qint32 value;
        std::function<bool()> stored;
    };
    // The order of the rows matters. The second 5020 row sends 7 and expects the 1 from the row
    // before it, the rejected mode 3 expects the earlier 2, and the last 5002 row switches off
    // what the one above switched on. On the AT9xx the two battery levels and the retry parameter
    // stay at -1 whatever is sent.
    const QList<Parameter> parameters = {
        {410, 1, [&] { return d.powerLockAvailable; }},
        {411, 1, [&] { return d.powerLockOn; }},
        {5000, 44, [&] { return d.controllerBatteryLevel == (es ? -1 : 44); }},
        {5001, 55, [&] { return d.sensorBatteryLevel == (es ? -1 : 55); }},
        {5003, 1, [&] { return d.tiltDetection == !es; }},
        {5020, 1, [&] { return d.initRetryParameter == (es ? -1 : 1); }},
        {5020, 7, [&] { return d.initRetryParameter == (es ? -1 : 1); }},
        {450, 2, [&] { return d.powerLockMode == 2; }},
        // A mode outside 0 to 2 leaves the stored one.
        {450, 3, [&] { return d.powerLockMode == 2; }},
        {5002, 2, [&] { return d.levelCompOn; }},
        {5002, 0, [&] { return !d.levelCompOn; }},
    };
    for (const Parameter& p : parameters) {
        SCOPED_TRACE(p.id);
        this->Answer(121, EsWire().Int(p.id).Int(p.value).Data());
        EXPECT_TRUE(p.stored());
    }

    // The two angles arrive in radians ahead of the distance, but are stored in degrees behind it.
    // The first is also reversed and brought into a full circle: 0.5 rad is 28.65 degrees and is
    // kept as 331.35, while 1.0 rad is simply 57.30.
    this->Answer(124, EsWire().Double(0.5).Double(1.0).Double(3.0).Data());
    EXPECT_DOUBLE_EQ(d.lastGoodPosition.x, 3.0);
    EXPECT_NEAR(d.lastGoodPosition.y, 360.0 - 0.5 * 180.0 / std::numbers::pi, 1e-9);
    EXPECT_NEAR(d.lastGoodPosition.z, 180.0 / std::numbers::pi, 1e-9);
    this->Answer(127, EsWire().Double(19.25).Data());
    EXPECT_DOUBLE_EQ(d.partTemperature, 19.25);
    this->Answer(132, EsWire().Zeros(88).Double(1.75).Data());
    EXPECT_DOUBLE_EQ(d.referenceDistance, 1.75);

    this->Answer(138, EsWire()
                          .Int(1)
                          .Text("ATR-X", 32)
                          .Int(2)
                          .Int(5)
                          .Zeros(4)
                          .Int(9)
                          .Zeros(8)
                          .Double(180.0)
                          .Double(1.5)
                          .Double(0.7)
                          .Double(4.0)
                          .Data());
    EXPECT_TRUE(info.atrPresent);
    EXPECT_EQ(info.atrName, "ATR-X");
    EXPECT_EQ(info.atrFirmwareVersion, "2.5");
    EXPECT_EQ(info.atrHardwareVersion, "9");
    EXPECT_DOUBLE_EQ(info.atrMaxDistance, 180.0);
    EXPECT_DOUBLE_EQ(info.atrMaxTrackingSpeed, 4.0);

    // The station's own text "M" is not what gets stored: with the first integer at 1 a fixed name
    // is used, and 3 and 4 become firmware "3.4".
    this->Answer(139, EsWire().Int(1).Text("M", 32).Int(3).Int(4).Data());
    EXPECT_EQ(info.meteoStation, "Thommen");
    EXPECT_EQ(info.meteoStationFirmware, "3.4");
    EXPECT_TRUE(info.weatherStationEnabled);
    // Only the first integer differs from the packet before, so that flag alone takes back the
    // name, the firmware and the enabled mark.
    this->Answer(139, EsWire().Int(0).Text("M", 32).Int(3).Int(4).Data());
    EXPECT_EQ(info.meteoStation, "No");
    EXPECT_TRUE(info.meteoStationFirmware.isEmpty());
    EXPECT_FALSE(info.weatherStationEnabled);

    this->Answer(142, EsWire().Text("X9", 32).Data());
    EXPECT_EQ(info.firmware, "X9");
    EXPECT_EQ(d.firmwareGeneration, es ? -1 : 0);
    this->Answer(142, EsWire().Text("", 32).Data());
    EXPECT_EQ(d.firmwareGeneration, es ? -1 : 0) << "an empty text leaves it";
}

TYPED_TEST(EsAnswerTest, TheStatusAnswers) {
    auto& d = *this->driver;
    auto& status = d.GetTkrStatus();
    // A copy is changed, so the fixture's healthy tracker keeps its values.
    HealthyTracker t = this->tracker;
    t.laserState = 5;
    t.admState = 0;
    t.weatherMonitor = 0;
    // The source is put on the internal station first; otherwise the fall back to manual could not
    // be seen.
    d.weatherSource = TrackerLowLevel::weatherInternal;
    this->Answer(1, SystemStatusPayload(t));
    EXPECT_FALSE(status.laserWarmedUp);
    EXPECT_FALSE(status.admLaserOn);
    EXPECT_FALSE(d.admReady);
    if (!this->IsAT9xx()) {
        EXPECT_EQ(this->callback.CallsOf("OnReportDataAvailable").last().args[0],
                  "Laser Status|Laser is OFF!");
        EXPECT_EQ(d.weatherSource, TrackerLowLevel::weatherManual)
            << "no monitor: the meteo station cannot be the source";
    }

    // The tracker state: not ready, busy, ready.
    this->Answer(2, EsWire().Int(1).Data());
    EXPECT_TRUE(status.serverBusy);
    EXPECT_TRUE(d.IsTrackerBusy());
    this->Answer(2, EsWire().Int(2).Data());
    EXPECT_FALSE(status.serverBusy);
    EXPECT_TRUE(status.validDistance);
    EXPECT_TRUE(status.onRetro);
    // State 0 is sent after the ready state, when both marks are set, so this shows that they are
    // cleared.
    this->Answer(2, EsWire().Int(0).Data());
    EXPECT_FALSE(status.validDistance);
    EXPECT_FALSE(status.onRetro);

    // The measurement status of the AT40x: batteries, level, initialised.
    this->Answer(122, EsWire().Int(0).Int(0).Data());
    EXPECT_EQ(d.measurementStatusBits, 0);
    if (!this->IsAT9xx()) {
        EXPECT_FALSE(d.sensorBatteryPresent);
        EXPECT_FALSE(d.levelInRange);
        EXPECT_EQ(d.alarms->levelMonitorStatus, 2);
        EXPECT_FALSE(d.initializedOnServer);
        const QStringList told = this->ArgsOf("UpdateVXIRCStatusErrorMsg");
        EXPECT_TRUE(told.contains("No Sensor Battery|true"));
        EXPECT_TRUE(told.contains("Level Out of Range|true"));
        EXPECT_TRUE(told.contains("Tracker NOT Initialized|true"));
        // 0x1C000 sets bits 14, 15 and 16 together. With them the level monitor goes from 2 back
        // to 0 and the tracker counts as initialised, the reverse of the all-zero answer above.
        this->Answer(122, EsWire().Int(0).Int(0x1C000).Data());
        EXPECT_EQ(d.alarms->levelMonitorStatus, 0);
        EXPECT_TRUE(d.initializedOnServer);
    }
}

TYPED_TEST(EsAnswerTest, TheAT9xxReadsTheStatusBitsAsDigitsFromVersionOnePointFour) {
    if (!this->IsAT9xx())
        GTEST_SKIP() << "only the AT9xx reads the status bits";
    auto& status = this->driver->GetTkrStatus();
    HealthyTracker t = this->tracker;
    t.versionMajor = 1;
    t.versionMinor = 4;
    // Digits 2 and 5 set: distance bit without reflector, calibration set.
    t.statusBits = 10010;
    // The number 10010 would give another result if read as binary, because bit 3 is set in it and
    // the tracker would count as started. Read as decimal digits, the fourth from the right is 0,
    // so started stays false.
    this->Answer(1, SystemStatusPayload(t));
    EXPECT_FALSE(status.onRetro);
    EXPECT_FALSE(status.started);
    t.versionMinor = 5;
    // With version 1.5 the value is read as real bits. The sum is 11, whose bits 0, 1 and 3 stand
    // for reflector, distance and started, while bit 2, the motors, is clear. As decimal digits,
    // 11 would not set started.
    t.statusBits = 1 | 2 | 8;
    this->Answer(1, SystemStatusPayload(t));
    EXPECT_TRUE(status.onRetro);
    EXPECT_TRUE(status.validDistance);
    EXPECT_TRUE(status.started);
    EXPECT_FALSE(status.motorsOn);
}

// Sends each failure to the same driver and compares the status line, the beep, the quit message
// and the box. The plain text is built from command and status, as in "c 2, stat 4711"; some
// statuses replace it or add advice.
TYPED_TEST(EsAnswerTest, FailedAnswersAreToldAndMarked) {
    auto& d = *this->driver;
    struct Case {
        qint32 id;
        qint32 status;
        QString text; // the status line; empty: not shown
        bool beep;
        bool quits;
    };
    const QList<Case> cases = {
        {2, 4711, "c 2, stat 4711", true, false},
        {48, 1, "Server Busy...", true, false},
        {48, 706, "", true, false},
        {48, 650, "c 48, stat 650", false, true},
        {48, 950, "c 48, stat 950", false, true},
        {48, 3300, "c 48, stat 3300", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // The quit message and the abort flag outlast a case, so both are reset to let each row be
        // judged alone.
        ResetQuitMessage();
        d.abortFlag = false;
        const int beeps = this->NewBeeps();
        const qsizetype boxes = this->boxes.Boxes().size();
        this->Fail(c.id, c.status);
        // The row with status 706 follows the one that showed "Server Busy...", and LastStatusText
        // returns the latest call. An empty result therefore needs the driver to have set an empty
        // text.
        EXPECT_EQ(this->LastStatusText(), c.text);
        EXPECT_EQ(this->NewBeeps() > beeps, c.beep);
        EXPECT_EQ(QuitMessagePosted(), c.quits);
        if (c.quits) {
            ASSERT_EQ(this->boxes.Boxes().size(), boxes + 1);
            EXPECT_EQ(this->boxes.Boxes().last().text,
                      c.text + (c.status == 3300
                                    ? "\n\nTest by rebooting tracker without cable or T-Cam "
                                      "attached."
                                    : "\n\nRequires service personnel"));
            // The stop command travels over the socket, so events must be pumped until the server
            // has it.
            EXPECT_TRUE(
                PumpUntil([&] { return this->server.ReceivedIds().contains(cmdStopMeasurement); }));
        }
    }
    EXPECT_TRUE(d.GetTkrStatus().serverBusy);

    // A lost warm-up.
    this->Fail(4, 722);
    EXPECT_FALSE(d.GetTkrStatus().laserWarmedUp);

    // A prior connection ends the program.
    ResetQuitMessage();
    // The statuses that end the program in the list above have already posted a quit message,
    // which is why it is reset before this one is sent.
    this->Fail(2, 10011);
    EXPECT_TRUE(QuitMessagePosted());
    EXPECT_TRUE(this->ArgsOf("SetBufferText").contains("Identify prior connection."));
}

TYPED_TEST(EsAnswerTest, TheAT40xPartTemperatureFailure) {
    if (this->IsAT9xx())
        GTEST_SKIP() << "the AT9xx keeps its part temperature";
    auto& d = *this->driver;
    const int statusTexts = this->callback.Count("SetStatusText");
    // Status 35 marks the temperature with -42.0. The number of status calls is compared because
    // the last text alone could not show that the same text was set again.
    this->Fail(127, 35);
    EXPECT_DOUBLE_EQ(d.partTemperature, -42.0);
    EXPECT_EQ(this->callback.Count("SetStatusText"), statusTexts) << "status 35 shows nothing";
    this->Fail(127, 36);
    EXPECT_EQ(this->LastStatusText(), "c 127, stat 36");
}

TYPED_TEST(EsAnswerTest, TheAT9xxLosesTheBeamOnStatus37) {
    if (!this->IsAT9xx())
        GTEST_SKIP() << "only the AT9xx reads status 37";
    auto& status = this->driver->GetTkrStatus();
    // Both marks are switched on first, so that losing the beam has something to clear.
    status.validDistance = true;
    status.onRetro = true;
    const int broken = this->callback.Count("OnBeamBroken");
    this->Fail(56, 37);
    EXPECT_FALSE(status.validDistance);
    EXPECT_FALSE(status.onRetro);
    EXPECT_EQ(this->callback.Count("OnBeamBroken"), broken + 1);
}

TYPED_TEST(EsAnswerTest, ARefusedInitialise) {
    auto& d = *this->driver;
    auto& status = d.GetTkrStatus();
    if (!this->IsAT9xx()) {
        // A fallback reflector the tracker refuses is no way out.
        ReflectorWrapper* library = d.GetCurrentReflectors();
        library->Clear();
        Reflector reflector;
        reflector.name = QStringLiteral("CCR 1.5");
        library->AddReflector(reflector);
        // The server answers the fallback reflector with status 5, so although the library holds
        // one, the initialise ends in state 2. The same refusal ends in state 1 when the reflector
        // is accepted, as in TheRefusedInitialiseByStatus.
        this->server.Script(cmdSetReflector, FakeEmsconServer::Reply{true, 5, {}, {}});
        d.WaitState(cmdInitialize) = 0;
        this->Fail(7, 23);
        EXPECT_EQ(d.WaitState(cmdInitialize), 2);
        EXPECT_EQ(this->boxes.Boxes().last().text,
                  "Could not Start Tracker...\nc 7, stat 23\nYou must set a valid reflector in "
                  "TrackerPilot and try again.");
        return;
    }
    // On the AT9xx the refusal is final: one box, the tracker no longer started, and the program
    // told to quit.
    this->Fail(7, 4711);
    EXPECT_FALSE(status.started);
    EXPECT_EQ(this->boxes.Boxes().last().text, "Could not Start Tracker...\nc 7, stat 4711");
    EXPECT_EQ(this->boxes.Boxes().last().caption, "Startup Error");
    EXPECT_TRUE(QuitMessagePosted());
}

// An AT40x driver whose tracker takes every reflector it is given.
template <typename Driver> class AcceptingReflectors : public Driver {
public:
    using Driver::Driver;
    // Answers without sending anything, so the fallback reflector counts as set whatever the
    // server would say.
    bool SetActiveReflector(const Reflector&) override { return true; }
};

// Adds nothing to its base; a suite name of its own lets it run with the accepting drivers,
// without repeating the tests of EsAnswerTest on them.
template <typename Driver> class EsInitFailureTest : public EsAnswerTest<Driver> {};

using AT40xDrivers = ::testing::Types<AcceptingReflectors<Ruvav403ESLowLevel>,
                                      AcceptingReflectors<RuvavLittleESLowLevel>,
                                      AcceptingReflectors<RuvavPathfinderESLowLevel>>;
TYPED_TEST_SUITE(EsInitFailureTest, AT40xDrivers);

TYPED_TEST(EsInitFailureTest, TheRefusedInitialiseByStatus) {
    auto& d = *this->driver;
    auto& status = d.GetTkrStatus();
    // One refusal with the conditions that shape it: parameter 5020 on the tracker, the
    // interaction mode and the library's content. State 1 appears where the box promises another
    // try, 2 where no usable reflector is found.
    struct Case {
        qint32 status;
        qint32 parameter5020;
        int mode;
        QString library; // a reflector in the library; empty: none
        int state;       // the init state afterwards
        QString caption; // of the box; empty: none
        bool beep;
        bool initialized;
    };
    // Status 113318 shows the role of parameter 5020: at 0 it brings a box and state 2, at 1 only
    // a beep, and the tracker stays initialised. Status 23 needs a reflector: each of the three
    // names leads to state 1, an empty library to state 2. Interaction mode 2 keeps the box away,
    // as the two rows with 4711 show.
    const QList<Case> cases = {
        {113318, 0, 0, "", 2, "Initialization Error", false, false},
        {10013, 0, 2, "", 2, "", false, false},
        {113318, 1, 0, "", 0, "", true, true},
        {23, 0, 0, "CCR 1.5", 1, "Startup Error", true, false},
        {23, 0, 0, "RRR 1.5", 1, "Startup Error", true, false},
        {23, 0, 0, "TBR 1.5", 1, "Startup Error", true, false},
        {23, 0, 0, "", 2, "Startup Error", true, false},
        {10016, 0, 0, "", 2, "Startup Error", true, false},
        {4711, 0, 0, "", 1, "Startup Error", true, true},
        {4711, 0, 2, "", 1, "", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.status)
                         .arg(c.parameter5020)
                         .arg(c.mode)
                         .arg(c.library)
                         .toStdString());
        HealthyTracker t = this->tracker;
        t.parameters[5020] = c.parameter5020;
        // The server is scripted anew for each row, so a driver that asks for parameter 5020 while
        // handling the refusal gets this row's value.
        ScriptTracker(this->server, t);
        this->callback.userInteractionMode = c.mode;
        ReflectorWrapper* library = d.GetCurrentReflectors();
        library->Clear();
        if (!c.library.isEmpty()) {
            Reflector reflector;
            reflector.name = c.library;
            library->AddReflector(reflector);
        }
        // All three marks start as true and the wait state as 0, so what is found afterwards is
        // the work of this refusal and not of the row before.
        status.started = true;
        status.initialized = true;
        status.validDistance = true;
        d.WaitState(cmdInitialize) = 0;
        const int beeps = this->NewBeeps();
        const qsizetype boxes = this->boxes.Boxes().size();
        this->Fail(7, c.status);
        EXPECT_EQ(d.WaitState(cmdInitialize), c.state);
        EXPECT_EQ(this->NewBeeps() > beeps, c.beep);
        EXPECT_EQ(status.initialized, c.initialized);
        if (c.caption.isEmpty()) {
            EXPECT_EQ(this->boxes.Boxes().size(), boxes);
        } else {
            ASSERT_EQ(this->boxes.Boxes().size(), boxes + 1);
            EXPECT_EQ(this->boxes.Boxes().last().caption, c.caption);
        }
        if (!c.library.isEmpty()) {
            EXPECT_EQ(library->GetActiveReflectorName(), c.library);
            EXPECT_EQ(this->boxes.Boxes().last().text,
                      QStringLiteral("Could not Start Tracker...\nc 7, stat 23\nReflector has now "
                                     "been set to %1.\n\nWill try again.")
                          .arg(c.library));
        }
    }
    // Mode 2 leaves the tracker started, and the refusal reported.
    EXPECT_TRUE(status.started);
    // This reads the last report, so it depends on the row with status 4711 and mode 2 staying at
    // the end of the list.
    EXPECT_EQ(this->callback.CallsOf("OnReportDataAvailable").last().args[0],
              "Startup Failed|Could not Start Tracker...\nc 7, stat 4711");
}
