// Single points of the emScon drivers: the observation each result makes,
// the commands of the discrete point, the AT40x profiles, the retries, a
// stopped result, a refused sample rate and the go-and-measure.
#include "esmeasurefixture.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/common/orientation.h"
#include "support/kestrane/unitsguard.h"

#include <QtEndian>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace EsCodec;
using namespace EsResults;

namespace {

using MakeDriver = std::function<std::unique_ptr<RuvavESBase>(TrackerLLCallBack*)>;

// Turns a driver class into a factory behind the common base pointer, so that one table can mix
// driver types and each case starts with a newly built driver that shares no state with the case
// before.
template <typename Driver> MakeDriver Maker() {
    return [](TrackerLLCallBack* callback) { return std::make_unique<Driver>(callback); };
}

// Feeds a packet straight into the driver's decoder, with no server and no event loop. The result
// says whether the packet was handled, not whether it gave a point: a failed or dropped result
// still returns true in the tests below.
bool Dispatch(RuvavESBase& driver, const QByteArray& packet) {
    return driver.DispatchEsPacket(packet.constData(), int(packet.size()));
}

// The tolerance is absolute and the same for metres, degrees and radians. A mismatch is reported
// at the lines in here, so callers that loop over cases need a SCOPED_TRACE to show which case
// failed.
void ExpectVector(const Vector& got, const Vector& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

} // namespace

// ---- The observation of each result ---------------------------------------------------------

TEST(EsObservationTest, EachDriverAndPacketTypeByFaceAndDefinition) {
    // An empty shot stands for horizontal 30, vertical 80 and distance 5; explicit shots are given
    // in that same order, while the expected vector puts the distance first.
    struct Case {
        const char* name;
        MakeDriver make;
        int type;
        bool face2;
        bool mfcr;
        Shot shot;
        Vector expected; // distance (m), horizontal, vertical (degrees)
    };
    // Shows in the distance alone: where the driver has to take it off, 5 becomes 5 - 0.0125 =
    // 4.9875, otherwise 5 stays.
    const double offset = 0.0125;
    // On face 1 the horizontal angle is mirrored: 30 gives 360 - 30 = 330, and 0 gives 360, not 0.
    // On face 2, types 2 and 9 give 180 - h and 360 - v, so 300/100 becomes -120/260 with no wrap
    // to a positive angle. Type 4 keeps the face 1 form on both faces: 90/80 becomes 270/80. The
    // AT9xx takes the offset off for user definitions only; the AT40x cases take it off for the
    // tracker's own definition too, except in type 9.
    const Case cases[] = {
        {"AT9xx 2 face 1 user", Maker<RuvavESLowLevel>(), 2, false, false, {}, {4.9875, 330, 80}},
        {"AT9xx 2 face 2 user",
         Maker<RuvavESLowLevel>(),
         2,
         true,
         false,
         {90, 80, 5},
         {4.9875, 90, 280}},
        {"AT9xx 2 face 1 tracker's", Maker<RuvavESLowLevel>(), 2, false, true, {}, {5, 330, 80}},
        {"AT9xx 2 angle 0 gives 360",
         Maker<RuvavESLowLevel>(),
         2,
         false,
         true,
         {0, 80, 5},
         {5, 360, 80}},
        {"AT9xx 2 face 2 angle 300",
         Maker<RuvavESLowLevel>(),
         2,
         true,
         true,
         {300, 100, 5},
         {5, -120, 260}},
        {"AT9xx 9 face 2 tracker's",
         Maker<RuvavESLowLevel>(),
         9,
         true,
         true,
         {90, 80, 5},
         {5, 90, 280}},
        {"AT9xx 9 face 1 user", Maker<RuvavESLowLevel>(), 9, false, false, {}, {4.9875, 330, 80}},
        {"AT9xx 4 face 2 user",
         Maker<RuvavESLowLevel>(),
         4,
         true,
         false,
         {90, 80, 5},
         {4.9875, 270, 80}},
        {"AT9xx 4 face 1 tracker's", Maker<RuvavESLowLevel>(), 4, false, true, {}, {5, 330, 80}},
        {"AT403 2 face 1 tracker's",
         Maker<Ruvav403ESLowLevel>(),
         2,
         false,
         true,
         {},
         {4.9875, 330, 80}},
        {"AT403 2 face 2 user",
         Maker<Ruvav403ESLowLevel>(),
         2,
         true,
         false,
         {90, 80, 5},
         {4.9875, 90, 280}},
        {"AT403 9 face 1 tracker's", Maker<Ruvav403ESLowLevel>(), 9, false, true, {}, {5, 330, 80}},
        {"AT403 9 face 2 user",
         Maker<Ruvav403ESLowLevel>(),
         9,
         true,
         false,
         {90, 80, 5},
         {4.9875, 90, 280}},
        {"AT403 4 face 2 tracker's",
         Maker<Ruvav403ESLowLevel>(),
         4,
         true,
         true,
         {90, 80, 5},
         {4.9875, 270, 80}},
        {"AT401 2 face 2 tracker's",
         Maker<RuvavLittleESLowLevel>(),
         2,
         true,
         true,
         {90, 80, 5},
         {4.9875, 90, 280}},
        {"AT401 4 face 1 tracker's",
         Maker<RuvavLittleESLowLevel>(),
         4,
         false,
         true,
         {},
         {4.9875, 330, 80}},
        {"AT402 2 face 1 user",
         Maker<RuvavPathfinderESLowLevel>(),
         2,
         false,
         false,
         {0, 80, 5},
         {4.9875, 360, 80}},
        {"AT402 4 face 2 tracker's",
         Maker<RuvavPathfinderESLowLevel>(),
         4,
         true,
         true,
         {90, 80, 5},
         {4.9875, 270, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCallBack callback;
        std::unique_ptr<RuvavESBase> d = c.make(&callback);
        Reflector reflector;
        reflector.isMfcr = c.mfcr;
        reflector.distanceOffset = offset;
        UseReflector(*d, reflector);
        d->face1 = !c.face2;
        // Type 4 is the probe packet and needs rotations as well as a shot, so it has its own
        // builder.
        const QByteArray packet = c.type == 4 ? ProbeSingle(c.shot, {}) : Single(c.type, c.shot);
        ASSERT_TRUE(Dispatch(*d, packet));
        // Has to be an ASSERT, because the next line reads element 0 and would go past the end of
        // an empty list.
        ASSERT_EQ(d->dataReady.GetSize(), 1);
        ExpectVector(d->dataReady.GetAt(0)->dhv, c.expected);
        ExpectVector(d->lastGoodPosition, c.expected);
        EXPECT_EQ(d->receivedResults, 1);
        EXPECT_EQ(callback.Count("OnDataReady"), 1);
        EXPECT_EQ(d->dataReady.GetAt(0)->hasRotation, c.type == 4);
    }
}

TEST(EsObservationTest, TheWeatherAndTheTextsOfAResult) {
    UnitsGuard units;
    // The deviation text is written in the current distance unit, which is global state. The guard
    // is therefore created before the unit is changed.
    Units::distunit = 4; // mm
    struct Case {
        const char* name;
        MakeDriver make;
        const char* input;
        const char* output;
        int beeps;
    };
    // Warm laser and level compensation are switched on for all three drivers, yet the AT9xx
    // neither adds them to its texts nor beeps. The AT403 and AT401 append to the input text that
    // is already there, so "given" must survive at the front.
    const Case cases[] = {
        {"AT9xx", Maker<RuvavESLowLevel>(), "given",
         "std components: 1 = 0.100000, 2 = 0.200000, 3 = 0.300000 mm", 0},
        {"AT403", Maker<Ruvav403ESLowLevel>(), "given Laser Status: Ready ",
         "std components: 1 = 0.100000, 2 = 0.200000, 3 = 0.300000 mm Level Compensation ON", 1},
        {"AT401", Maker<RuvavLittleESLowLevel>(), "given Laser Status: Ready ",
         "std components: 1 = 0.100000, 2 = 0.200000, 3 = 0.300000 mm Level Compensation ON", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingCallBack callback;
        std::unique_ptr<RuvavESBase> d = c.make(&callback);
        d->controllerSamplingInputParams = QStringLiteral("given");
        d->GetTkrStatus().laserWarmedUp = true;
        d->levelCompOn = true;
        // The third argument is the result status, 0 for success; the weather follows as
        // temperature, pressure and humidity. The three values are exact in single precision, so
        // storing them as float loses nothing.
        ASSERT_TRUE(Dispatch(*d, Single(2, {}, 0, {19.25, 748.5, 55.0})));
        EXPECT_EQ(d->controllerSamplingInputParams, QString::fromUtf8(c.input));
        EXPECT_EQ(d->controllerSamplingOutputParams, QString::fromUtf8(c.output));
        EXPECT_DOUBLE_EQ(d->ControllerSamplingRMSErr, 0.0004);
        EXPECT_FLOAT_EQ(float(d->internalWeather.GetTemperature()), 19.25f);
        EXPECT_FLOAT_EQ(float(d->internalWeather.GetPressure()), 748.5f);
        EXPECT_FLOAT_EQ(float(d->internalWeather.GetHumidity()), 55.0f);
        EXPECT_EQ(callback.Count("BeepUser"), c.beeps);
    }
}

// A probe point holds its rotations converted to the host frame, while the driver keeps the raw
// angles beside it. The target code selects the conversion: 999 takes the plain one, 2 the probe
// one.
TEST(EsObservationTest, AProbeResultCarriesItsRotationsAndFace) {
    UnitsGuard units;
    Units::angunit = 0;
    RecordingCallBack callback;
    RuvavESLowLevel d(&callback);
    Reflector probe;
    probe.is6D = true;
    probe.targetCode = 999;
    UseReflector(d, probe);
    ASSERT_TRUE(Dispatch(d, ProbeSingle({}, {10, 20, 30}, 2)));
    ASSERT_EQ(d.dataReady.GetSize(), 1);
    const TkrData& point = *d.dataReady.GetAt(0);
    Vector expected;
    OrientationToHostFrame(expected, 10.0, 20.0, 30.0);
    ExpectVector(Vector(point.r1, point.r2, point.r3), expected);
    ExpectVector(d.lastProbeOrientation, Vector(10, 20, 30));
    // The raw observation is kept as distance, horizontal, vertical before any mirroring: the
    // horizontal angle is still 30 here, where a point's dhv would hold 330.
    ExpectVector(d.lastRawProbeObservation, Vector(5, 30, 80));
    EXPECT_EQ(d.controllerSamplingOutputParams,
              QStringLiteral("Face 2. Angular std dev: X=0.500000, Y=0.250000, Z=0.125000 ") +
                  Units::AngUnitNames[0]);
    EXPECT_EQ(callback.CallsOf("SendUnsolicitedMeasurementNotificationToVXIRC").size(), 1);

    // Any other probe model takes the probe's quarter turn.
    probe.targetCode = 2;
    UseReflector(d, probe);
    // Without this the first point would stay at index 0 and the check below would read the old
    // rotations.
    d.dataReady.Clear();
    ASSERT_TRUE(Dispatch(d, ProbeSingle({}, {10, 20, 30})));
    ProbeOrientationToHostFrame(expected, 10.0, 20.0, 30.0);
    const TkrData& probed = *d.dataReady.GetAt(0);
    ExpectVector(Vector(probed.r1, probed.r2, probed.r3), expected);
}

// The same kind of packet is sent three times, and just the last one may reach the host: first the
// setting is off, then the status is 3, then both conditions hold.
TEST(EsObservationTest, AStreamed6DResultIsAPositionUpdateOnly) {
    RecordingCallBack callback;
    RuvavESLowLevel d(&callback);
    Reflector probe;
    probe.is6D = true;
    probe.targetCode = 999;
    UseReflector(d, probe);
    d.settings.updateHostWhenNotMeasuring = false;
    ASSERT_TRUE(Dispatch(d, SixD({}, {10, 20, 30})));
    EXPECT_EQ(callback.Count("OnPosUpdate"), 0);
    d.settings.updateHostWhenNotMeasuring = true;
    ASSERT_TRUE(Dispatch(d, SixD({}, {10, 20, 30}, 3)));
    EXPECT_EQ(callback.Count("OnPosUpdate"), 0) << "a failed result";
    ASSERT_TRUE(Dispatch(d, SixD({}, {10, 20, 30})));
    ASSERT_EQ(callback.Count("OnPosUpdate"), 1);
    // The first argument is skipped and the two flags after it are compared.
    EXPECT_EQ(callback.CallsOf("OnPosUpdate")[0].args.mid(1), QStringList({"true", "false"}));
    ExpectVector(d.lastGoodPosition, Vector(5, 330, 80));
    ExpectVector(d.lastProbeOrientation, Vector(10, 20, 30));
    // A streamed result moves the last known position but must not count as a measured point, or a
    // running measurement would take it for one of the results it expects.
    EXPECT_EQ(d.dataReady.GetSize(), 0);
    EXPECT_EQ(d.receivedResults, 0);
}

// Status 7 marks both packets as failed. They are still accepted as handled, but leave no point
// and do not raise the result count, so a waiting measurement is not ended by them.
TEST(EsObservationTest, AFailedResultIsIgnored) {
    RecordingCallBack callback;
    Ruvav403ESLowLevel d(&callback);
    ASSERT_TRUE(Dispatch(d, Single(2, {}, 7)));
    ASSERT_TRUE(Dispatch(d, ProbeSingle({}, {}, 1, 7)));
    EXPECT_EQ(d.dataReady.GetSize(), 0);
    EXPECT_EQ(d.receivedResults, 0);
    EXPECT_EQ(callback.CallsOf("BeepUser").size(), 1)
        << "the AT403 beeps for a failed probe result";
}

// After a stop, one result may still be on its way. The flag swallows that one type-2 result and
// is cleared by it, so the next measurement's point gets through.
TEST(EsObservationTest, AStopDropsTheNextResultOfTypeTwoAndKeepsTheOneAfter) {
    RecordingCallBack callback;
    RuvavESLowLevel d(&callback);
    d.stopFlag = true;
    ASSERT_TRUE(Dispatch(d, Single(2, {})));
    EXPECT_EQ(d.dataReady.GetSize(), 0);
    EXPECT_FALSE(d.stopFlag);
    ASSERT_TRUE(Dispatch(d, Single(2, {})));
    EXPECT_EQ(d.dataReady.GetSize(), 1);

    // A type-9 result leaves the flag for the processes to reset.
    d.stopFlag = true;
    ASSERT_TRUE(Dispatch(d, Single(9, {})));
    ASSERT_TRUE(Dispatch(d, Single(9, {})));
    // The one point is the type-2 result kept above; both type-9 results were dropped, since the
    // flag stays set.
    EXPECT_EQ(d.dataReady.GetSize(), 1);
    EXPECT_TRUE(d.stopFlag);
}

// ---- The AT9xx discrete point ------------------------------------------------------------------

using EsMeasureAT9xxTest = EsMeasureTest<RuvavESLowLevel>;

// Runs whole measurements against the scripted server and compares the exact bytes of the
// commands. A stationary point sends a measuring time and expects one result; a continuous one
// sends a time step, expects as many results as samples, and then stops the tracker.
TEST_F(EsMeasureAT9xxTest, TheCommandsByReflectorAndStationaryFlag) {
    struct Case {
        const char* name;
        bool sixD;
        bool stationary;
        bool useAdm;
        double rate;
        int count;
        // 0 and 1 are sent for a reflector, stationary and continuous; 6 and 7 are the same pair
        // for a 6D target.
        qint32 mode;
        // The first value is the time in milliseconds, count / rate: 2000 samples at 1000 give 2
        // s, sent as 2000. The second is 1 when useAdmForFrontBack is set.
        QList<QByteArray> stationaryParameters;
        // The first value is the time between samples in milliseconds: a rate of 50 gives 1000 /
        // 50 = 20, a rate of 25 gives 40.
        QList<QByteArray> temporalParameters;
        // Continuous cases expect "before", the text set ahead of the call, which proves that they
        // leave it untouched.
        const char* input;
        // An empty text means that the buffer text is not checked for this case.
        const char* buffer;
        // The samples may come in one packet or several: the 3D case packs three into one, the 6D
        // case sends two packets of one.
        QList<QByteArray> results;
        int points;
    };
    const Case cases[] = {
        {"3D stationary",
         false,
         true,
         false,
         1000.0,
         2000,
         0,
         {CommandBytes(28, EsWire().Int(2000).Int(0))},
         {},
         "Controller sample time=2.000000 sec, samples~2000",
         "emScon stationary, meas time = 2.000000 sec",
         {Single(2, {})},
         1},
        {"3D stationary, ADM for front and back",
         false,
         true,
         true,
         100.0,
         50,
         0,
         {CommandBytes(28, EsWire().Int(500).Int(1))},
         {},
         "Controller sample time=0.500000 sec, samples~500",
         "emScon stationary, meas time = 0.500000 sec",
         {Single(2, {})},
         1},
        {"6D stationary",
         true,
         true,
         false,
         500.0,
         300,
         6,
         {CommandBytes(28, EsWire().Int(3000).Int(0))},
         {},
         "Controller sample time=3.000000 sec, samples~300",
         "emScon 6Dstationary, meas time = 3.000000 sec",
         {ProbeSingle({}, {})},
         1},
        {"3D continuous",
         false,
         false,
         false,
         50.0,
         3,
         1,
         {},
         {CommandBytes(30, EsWire().Int(20).Int(0).Int(0).Int(1))},
         "before",
         "",
         {Multi(3, {{}, {}, {}})},
         3},
        {"6D continuous",
         true,
         false,
         false,
         25.0,
         2,
         7,
         {},
         {CommandBytes(30, EsWire().Int(40).Int(0).Int(0).Int(1))},
         "before",
         "",
         {ProbeMulti({{}}), ProbeMulti({{}})},
         2},
    };
    // The start number runs on through the cases, because AfterStart counts the starts of the
    // whole test even though the list of received commands is cleared for each case.
    int start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reflector reflector;
        reflector.is6D = c.sixD;
        UseReflector(*driver, reflector);
        driver->useAdmForFrontBack = c.useAdm;
        driver->controllerSamplingInputParams = QStringLiteral("before");
        server.received.clear();
        callback.calls.clear();
        // The results must be queued before the call, because the start command goes out inside
        // it.
        AfterStart(++start, c.results);
        EXPECT_TRUE(driver->MeasureDiscretePt(c.rate, c.count, c.stationary));
        // The stationary parameters go out unwaited, the last results may be
        // on their way: the server has them all once the stop is in.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Sent(cmdSetMeasurementMode),
                  QList<QByteArray>{CommandBytes(24, EsWire().Int(c.mode))});
        EXPECT_EQ(Sent(cmdSetStationaryParameters), c.stationaryParameters);
        EXPECT_EQ(Sent(cmdSetContinuousTimeParameters), c.temporalParameters);
        EXPECT_EQ(Sent(cmdStartMeasurement), QList<QByteArray>{CommandBytes(49)});
        EXPECT_EQ(driver->controllerSamplingInputParams, QString::fromUtf8(c.input));
        if (*c.buffer) {
            EXPECT_TRUE(ArgsOf("SetBufferText").contains(QString::fromUtf8(c.buffer)));
        }
        // The sample count sets the length of a stationary measurement, not its number of results:
        // 2000 samples still come back as one averaged point.
        EXPECT_EQ(driver->expectedResults, c.stationary ? 1 : c.count);
        EXPECT_EQ(driver->receivedResults, driver->expectedResults);
        if (!c.stationary) {
            EXPECT_TRUE(ServerGot(cmdStopMeasurement, 1)) << "the counted results stop it";
            // The host may be told about the points only after the call has returned, so the event
            // loop has to run before the points are counted.
            EXPECT_TRUE(PumpUntil([&] { return callback.Count("OnDataReady") > 0; }));
        }
        EXPECT_EQ(driver->dataReady.GetSize(), c.points);
        if (c.stationary) {
            // A 6D target is measured at no more than 100 samples a second. At a requested 500,
            // 300 samples take 300 / 100 = 3 s, not 0.6 s.
            const double rate = c.sixD ? std::min(c.rate, 100.0) : c.rate;
            EXPECT_NEAR(driver->stationaryMeasTime, c.count / rate, 1e-12);
        }
    }
}

// Two refusals followed by a result give three starts and two retry messages. The AT403 tests
// below show a smaller limit: one retry, and none with a 6D probe.
TEST_F(EsMeasureAT9xxTest, AFailedStartIsRepeatedUntilAResultComes) {
    const QByteArray refused = EsWire::Answer(cmdStartMeasurement, 5000);
    AfterStart(1, {refused});
    AfterStart(2, {refused});
    AfterStart(3, {Single(2, {})});
    EXPECT_TRUE(driver->MeasureDiscretePt(1000.0, 500, true));
    EXPECT_EQ(Starts(), 3);
    EXPECT_EQ(ArgsOf("SetStatusText").count(QStringLiteral("Retrying Measurement...")), 2);
    EXPECT_EQ(driver->dataReady.GetSize(), 1);
}

// The check comes before any command is sent, so the tracker is left undisturbed and the host's
// process is aborted once.
TEST_F(EsMeasureAT9xxTest, WithoutAValidDistanceTheProcessIsAborted) {
    driver->GetTkrStatus().validDistance = false;
    EXPECT_FALSE(driver->MeasureDiscretePt(1000.0, 500, true));
    EXPECT_EQ(callback.Count("AbortProcess"), 1);
    EXPECT_TRUE(server.received.isEmpty());
}

TEST_F(EsMeasureAT9xxTest, AResultAfterStopIsDroppedAndTheNextKept) {
    EXPECT_TRUE(driver->Stop(0));
    server.Send(Single(2, {}));
    // This shot differs from the first so that the check can tell which one was kept: horizontal
    // 10 becomes 350 and the distance is 4.
    server.Send(Single(2, Shot{10, 80, 4}));
    ASSERT_TRUE(PumpUntil([&] { return driver->dataReady.GetSize() == 1; }));
    ExpectVector(driver->dataReady.GetAt(0)->dhv, Vector(4, 350, 80));
    EXPECT_FALSE(driver->stopFlag);
}

TEST_F(EsMeasureAT9xxTest, GoAndMeasureKeepsTheBaseForm) {
    EXPECT_FALSE(driver->CanDoRuvavGoAndMeasure());
    // Compared with the base class's own answer rather than a fixed value, so the test holds
    // whatever the base returns.
    EXPECT_EQ(driver->RuvavGoAndMeasure(Vector(1, 1, 1), 1.0, 20.0),
              driver->TrackerLowLevel::RuvavGoAndMeasure(Vector(1, 1, 1), 1.0, 20.0));
    EXPECT_TRUE(server.received.isEmpty());
    EXPECT_FALSE(driver->SetStationaryMeasMode(1.0, false));
    // Both start values differ from the expected ones, so a call that returns true without filling
    // them in would fail.
    double seconds = 0.0;
    bool outdoor = true;
    driver->stationaryMeasTime = 2.5;
    EXPECT_TRUE(driver->GetStationaryMeasMode(seconds, outdoor));
    EXPECT_EQ(seconds, 2.5);
    EXPECT_FALSE(outdoor);
}

// ---- A sample rate that gives no measuring time
// -----------------------------------------------------

template <typename Driver> using EsRefusedRateTest = EsMeasureTest<Driver>;
TYPED_TEST_SUITE(EsRefusedRateTest, EsDrivers);

TYPED_TEST(EsRefusedRateTest, ARateNotAboveZeroIsRefusedBeforeAnythingIsSent) {
    // NaN needs its own case: it is neither above nor below zero, so a test for "rate <= 0" would
    // let it through to the division that gives the measuring time.
    for (double rate : {0.0, -10.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(rate);
        this->callback.calls.clear();
        EXPECT_FALSE(this->driver->MeasureDiscretePt(rate, 100, true));
        // The list is never cleared in this loop, so it also proves that none of the earlier rates
        // sent anything.
        EXPECT_TRUE(this->server.received.isEmpty());
        EXPECT_EQ(this->ArgsOf("SetStatusText"),
                  QStringList{QStringLiteral("Could not start measurement in ES")});
    }
}

// ---- The AT40x profiles ------------------------------------------------------------------------

using EsMeasureAT403Test = EsMeasureTest<Ruvav403ESLowLevel>;

// The measuring time is count / rate, and it picks a profile whose own time is stored: 100 / 1000
// = 0.1 s becomes FAST with 0.5, 3 s becomes STANDARD with 2.0, 5 s becomes PRECISE with 5.0. The
// order of the cases matters, since the second relies on the state the first leaves.
TEST_F(EsMeasureAT403Test, TheProfileFollowsTheMeasuringTime) {
    // The tracker answers 21 throughout, yet the repeated FAST case sends no mode and the 3 s case
    // does send 21. The mode command therefore does not depend on comparing the wanted mode with
    // this answer.
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(21).Data(), {}});
    struct Case {
        const char* name;
        int count;
        QList<QByteArray> modes;
        double stored;
        const char* buffer;
        const char* input;
    };
    const Case cases[] = {
        {"0.1 s is raised to FAST",
         100,
         {CommandBytes(24, EsWire().Int(20))},
         0.5,
         "emScon FAST Mode",
         "emScon FAST Measurement Mode Used Laser Status: Ready "},
        {"the same again",
         100,
         {},
         0.5,
         "emScon FAST Mode",
         "emScon FAST Measurement Mode Used Laser Status: Ready "},
        {"3 s STANDARD",
         3000,
         {CommandBytes(24, EsWire().Int(21))},
         2.0,
         "emScon STANDARD Mode",
         "emScon STANDARD Measurement Mode Used Laser Status: Ready "},
        {"5 s PRECISE",
         5000,
         {CommandBytes(24, EsWire().Int(22))},
         5.0,
         "emScon PRECISE Mode",
         "emScon PRECISE Measurement Mode Used Laser Status: Ready "},
    };
    driver->GetTkrStatus().laserWarmedUp = true;
    // Matches none of the profile times, so the first case has to send its mode.
    driver->stationaryMeasTime = 0.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.received.clear();
        callback.calls.clear();
        SetStartReply(Reply{true, 0, {}, {Single(2, {})}});
        EXPECT_TRUE(driver->MeasureDiscretePt(1000.0, c.count, true));
        EXPECT_EQ(Sent(cmdSetMeasurementMode), c.modes);
        EXPECT_EQ(server.CountOf(cmdSetStationaryParameters), 0);
        EXPECT_EQ(server.CountOf(cmdStartMeasurement), 1);
        EXPECT_EQ(driver->stationaryMeasTime, c.stored);
        EXPECT_TRUE(ArgsOf("SetBufferText").contains(QString::fromUtf8(c.buffer)));
        EXPECT_EQ(driver->controllerSamplingInputParams, QString::fromUtf8(c.input));
        EXPECT_EQ(driver->dataReady.GetSize(), 1);
        EXPECT_EQ(ArgsOf("BeepUser"), QStringList{"64"});
    }
}

// A tracker that reports mode 23 stays in it, although 3 s would otherwise select STANDARD. The
// mirror, reflector type 10, adds its own note to the input text.
TEST_F(EsMeasureAT403Test, AnOutdoorTrackerIsLeftInItsMode) {
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(23).Data(), {}});
    SetStartReply(Reply{true, 0, {}, {Single(2, {})}});
    Reflector mirror;
    mirror.reflectorType = 10;
    UseReflector(*driver, mirror);
    EXPECT_TRUE(driver->MeasureDiscretePt(1000.0, 3000, true));
    EXPECT_EQ(server.CountOf(cmdSetMeasurementMode), 0);
    EXPECT_TRUE(ArgsOf("SetBufferText").contains("emScon OUTDOOR Mode"));
    EXPECT_TRUE(driver->controllerSamplingInputParams.startsWith(
        "emScon OUTDOOR Measurement Mode Used -Auto-Collimation Mirror Target"));
    double seconds = 0.0;
    bool outdoor = false;
    EXPECT_TRUE(driver->GetStationaryMeasMode(seconds, outdoor));
    EXPECT_TRUE(outdoor);
    // Outdoor mode has no fixed measuring time; -1 is reported in its place.
    EXPECT_EQ(seconds, -1.0);
}

// Both starts are refused, so the call gives up after the second and returns false.
TEST_F(EsMeasureAT403Test, ARefusedStartIsRetriedOnceWithAReflector) {
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    const QByteArray refused = EsWire::Answer(cmdStartMeasurement, 5000);
    SetStartReply(Reply{false, 0, {}, {}});
    AfterStart(1, {refused});
    AfterStart(2, {refused});
    EXPECT_FALSE(driver->MeasureDiscretePt(1000.0, 100, true));
    EXPECT_EQ(server.CountOf(cmdStartMeasurement), 2);
    EXPECT_EQ(ArgsOf("SetStatusText").count(QStringLiteral("Retrying Measurement...")), 1);
}

// The same refusal with a 6D target ends after one start. The return value is left unchecked; what
// counts is the single start and the absence of a point.
TEST_F(EsMeasureAT403Test, ARefusedStartIsNotRetriedWithA6DProbe) {
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    SetStartReply(Reply{false, 0, {}, {}});
    Reflector probe;
    probe.is6D = true;
    UseReflector(*driver, probe);
    AfterStart(1, {EsWire::Answer(cmdStartMeasurement, 5000)});
    driver->MeasureDiscretePt(1000.0, 100, true);
    EXPECT_EQ(server.CountOf(cmdStartMeasurement), 1);
    EXPECT_FALSE(ArgsOf("SetStatusText").contains(QStringLiteral("Retrying Measurement...")));
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
}

// The target (2, -2, 1) lies sqrt(4 + 4 + 1) = 3 m away, 45 degrees from the x axis towards
// negative y, and acos(1/3), about 70.5 degrees, down from the z axis. The call must return with
// the point stored and no command left pending.
TEST_F(EsMeasureAT403Test, GoAndMeasurePointsAtTheTargetAndWaitsForItsPoint) {
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    server.Script(cmdGoAndMeasure, Reply{true, 0, {}, {Single(2, Shot{45, 70, 3})}});
    EXPECT_TRUE(driver->CanDoRuvavGoAndMeasure());
    EXPECT_TRUE(driver->RuvavGoAndMeasure(Vector(2, -2, 1), 0.5, 20.0));
    const QList<QByteArray> sent = Sent(cmdGoAndMeasure);
    ASSERT_EQ(sent.size(), 1);
    // A 12-byte head and three 8-byte doubles make 36. It has to be an ASSERT because the reads
    // below go up to that last byte.
    ASSERT_EQ(sent[0].size(), 36);
    const char* fields = sent[0].constData();
    // The command carries horizontal, vertical, distance, in radians and metres, little-endian.
    // The driver's own vectors put the distance first.
    EXPECT_NEAR(qFromLittleEndian<double>(fields + 12), 45.0 * std::numbers::pi / 180.0, 1e-12);
    EXPECT_NEAR(qFromLittleEndian<double>(fields + 20), std::acos(1.0 / 3.0), 1e-12);
    EXPECT_NEAR(qFromLittleEndian<double>(fields + 28), 3.0, 1e-12);
    EXPECT_EQ(driver->dataReady.GetSize(), 1);
    EXPECT_FALSE(driver->PendingFlag(cmdGoAndMeasure));
}

TEST_F(EsMeasureAT403Test, GoAndMeasureWithoutAPointFails) {
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    EXPECT_FALSE(driver->RuvavGoAndMeasure(Vector(2, -2, 1), 0.5, 2.0));
    EXPECT_EQ(driver->WaitState(cmdReleaseMotors), 2);
    // The origin has no direction to point at; ConvertXYZToTrackerAngles refuses it as well.
    EXPECT_FALSE(driver->RuvavGoAndMeasure(Vector(0, 0, 0), 0.5, 2.0)) << "the origin";
}

TEST(EsTrackerAnglesTest, TheTargetsDirectionInRadians) {
    RecordingCallBack callback;
    Ruvav403ESLowLevel d(&callback);
    Vector angles;
    EXPECT_FALSE(d.ConvertXYZToTrackerAngles(Vector(0, 0, 0), angles));
    const double degree = std::numbers::pi / 180.0;
    struct Case {
        Vector target;
        // Distance, horizontal, vertical. The horizontal angle grows from the x axis towards
        // negative y, so -y is 90 degrees and +y is 270, never -90. The vertical angle is counted
        // down from +z, and a target on the z axis gets horizontal 0.
        Vector expected;
    };
    const Case cases[] = {
        {Vector(0, -1, 0), Vector(1, 90 * degree, 90 * degree)},
        {Vector(0, 1, 0), Vector(1, 270 * degree, 90 * degree)},
        {Vector(1, 0, 0), Vector(1, 0, 90 * degree)},
        {Vector(0, 0, -2), Vector(2, 0, 180 * degree)},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(d.ConvertXYZToTrackerAngles(c.target, angles));
        ExpectVector(angles, c.expected);
    }
}

// Version 2.9.500 is too old to know the outdoor parameter, so the query fails instead of
// reporting an indoor mode.
TEST(EsStationaryModeTest, AnOlderSmallTrackerHasNoOutdoorParameter) {
    RecordingCallBack callback;
    RuvavLittleESLowLevel d(&callback);
    d.emsconVersionMajor = 2;
    d.emsconVersionMinor = 9;
    d.emsconVersionBuild = 500;
    double seconds = 1.0;
    bool outdoor = true;
    EXPECT_FALSE(d.GetStationaryMeasMode(seconds, outdoor));
}

// The decision rests on reflectorType: is6D is not set for either probe.
TEST(EsProbeModelTest, OnlyAProbeOfKindTwoSendsItsModel) {
    RecordingCallBack callback;
    RuvavPathfinderESLowLevel d(&callback);
    Reflector probe;
    probe.reflectorType = 2;
    UseReflector(d, probe);
    EXPECT_TRUE(d.IsOKToSend6DProbeModel());
    probe.reflectorType = 1;
    UseReflector(d, probe);
    EXPECT_FALSE(d.IsOKToSend6DProbeModel());
}

using EsMeasureAT401Test = EsMeasureTest<RuvavLittleESLowLevel>;

// Older firmware gets a time instead of a profile: 1500 / 1000 = 1.5 s goes out as 1500 ms in the
// stationary parameters, and no measurement mode is sent.
TEST_F(EsMeasureAT401Test, OlderFirmwareSetsTheStationaryTimeItself) {
    driver->newerFirmware = false;
    driver->stationaryMeasTime = 0.0;
    SetStartReply(Reply{true, 0, {}, {Single(2, {})}});
    EXPECT_TRUE(driver->MeasureDiscretePt(1000.0, 1500, true));
    EXPECT_EQ(Sent(cmdSetStationaryParameters),
              QList<QByteArray>{CommandBytes(28, EsWire().Int(1500).Int(1))});
    EXPECT_EQ(server.CountOf(cmdSetMeasurementMode), 0);
    EXPECT_TRUE(driver->controllerSamplingInputParams.startsWith(
        "Controller sample time=1.500000 sec, samples~1500 Laser "))
        << driver->controllerSamplingInputParams.toStdString();
    EXPECT_TRUE(ArgsOf("SetBufferText").contains("emScon stationary, meas time = 1.500000 sec"));
    server.received.clear();
    // Status 3 refuses the parameters. The new count asks for 2.5 s, a different time from the 1.5
    // s just set, and the refusal must keep the start from being sent.
    server.Script(cmdSetStationaryParameters, Reply{true, 3, {}, {}});
    EXPECT_FALSE(driver->MeasureDiscretePt(1000.0, 2500, true));
    EXPECT_TRUE(ArgsOf("SetStatusText").contains("Could not set stationary parameters in ES"));
    EXPECT_EQ(server.CountOf(cmdStartMeasurement), 0);
}

// Newer firmware needs the mode command 24 alone. Older firmware also gets the time through 28,
// and version 3.7, which knows the outdoor parameter, gets 120 ahead of both; 3.5 does not. The
// order of the commands is part of the check.
TEST_F(EsMeasureAT401Test, TheStationaryModeByFirmware) {
    struct Case {
        const char* name;
        bool newer;
        int minor;
        double seconds;
        bool outdoor;
        QStringList sent;
    };
    const Case cases[] = {
        {"newer, fast", true, 8, 1.5, false, {"24"}},
        {"newer, outdoor", true, 8, 1.5, true, {"24"}},
        {"older, knows outdoor", false, 7, 3.0, true, {"120", "24", "28"}},
        {"older still", false, 5, 3.0, false, {"24", "28"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.received.clear();
        driver->newerFirmware = c.newer;
        driver->emsconVersionMajor = 3;
        driver->emsconVersionMinor = c.minor;
        driver->emsconVersionBuild = 0;
        EXPECT_TRUE(driver->SetStationaryMeasMode(c.seconds, c.outdoor));
        EXPECT_EQ(SentFrom(), c.sent);
    }
    // The list still holds the commands of the last case, whose 3 s go out as 3000 ms.
    EXPECT_EQ(Sent(cmdSetStationaryParameters).last(), CommandBytes(28, EsWire().Int(3000).Int(1)));
    server.received.clear();
    driver->newerFirmware = true;
    EXPECT_TRUE(driver->SetStationaryMeasMode(5.0, true));
    // Outdoor overrides the time: 5 s would be PRECISE, mode 22, on an indoor tracker, but mode 23
    // is sent.
    EXPECT_EQ(Sent(cmdSetMeasurementMode).last(), CommandBytes(24, EsWire().Int(23)));
}
