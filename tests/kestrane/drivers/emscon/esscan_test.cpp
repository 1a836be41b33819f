// Measurements of more than one point and without a process: the scans, the
// multi results and their count, streamed positions and their rate, the
// polls and the 6D pose query.
#include "esmeasurefixture.h"
#include "framework/log.h"
#include "kestrane/drivers/common/orientation.h"

#include <limits>

using namespace EsCodec;
using namespace EsResults;

namespace {

// Hands the packet straight to the driver's dispatcher and returns its verdict. No socket or event
// loop is involved, so the packet's direct effects can be checked as soon as this returns; what
// the driver posts still needs sendPostedEvents.
bool Dispatch(RuvavESBase& driver, const QByteArray& packet) {
    return driver.DispatchEsPacket(packet.constData(), int(packet.size()));
}

// The tolerance of 1e-9 per component is there because angles and offsets go through floating
// point arithmetic; an exact comparison would fail on rounding.
void ExpectVector(const Vector& got, const Vector& want) {
    EXPECT_NEAR(got.x, want.x, 1e-9);
    EXPECT_NEAR(got.y, want.y, 1e-9);
    EXPECT_NEAR(got.z, want.z, 1e-9);
}

// Five records whose horizontal angles tell them apart: 10, 20, ... 50.
QList<Record> FiveRecords() {
    // The host frame turns the horizontal angle round, so these records show up in the driver as
    // 350, 340, 330, 320 and 310. The loop number is also the seconds of each record, which keeps
    // the times rising.
    QList<Record> records;
    for (int k = 1; k <= 5; ++k)
        records.append(Record{Shot{10.0 * k, 80.0, 5.0}, k, 0, 0, {}});
    return records;
}

// A clock that stands where the test puts it.
class HeldClock {
public:
    HeldClock() {
        // The lambda reads the member through this, so a later change of now is seen at once, and
        // the object has to stay at its address while it is installed.
        Clock::SetTickSource([this] { return now; });
    }
    // The source must be taken out before the object goes, or Clock would keep a lambda that
    // points to a dead object and disturb the tests that follow.
    ~HeldClock() { Clock::SetTickSource({}); }
    // A copy would leave the lambda tied to the first object, and the destructor of either one
    // would remove the source for both.
    HeldClock(const HeldClock&) = delete;
    HeldClock& operator=(const HeldClock&) = delete;
    quint32 now = 0;
};

} // namespace

// ---- Multi results
// -------------------------------------------------------------------------------

using EsMultiAT9xxTest = EsMeasureTest<RuvavESLowLevel>;

// Each case sets the two counters by hand and dispatches the same five records. With 3 expected
// and 1 received there is room for two, so the records at 10 and 20 degrees are taken and the
// other three are left. An expected count of 0 means no limit, and all five are taken.
TEST_F(EsMultiAT9xxTest, TheExpectedCountDecidesWhatIsAddedStoppedAndPosted) {
    struct Case {
        const char* name;
        int type;
        int expected;
        int received;
        qint32 status;
        bool pollOnly;
        int points;
        bool stopped;
        bool posted;
        double position; // horizontal angle of the current position; 0 untouched
    };
    // In the polling case the second record reaches the count, so its angle becomes the current
    // position, 360 - 20 = 340, while dataReady stays empty and no notification is posted. The
    // other cases leave the position at the 0 set before the dispatch.
    const Case cases[] = {
        {"3 expected, 1 received", 3, 3, 1, 0, false, 2, true, true, 0},
        {"the same as a second form", 10, 3, 1, 0, false, 2, true, true, 0},
        {"the same while polling", 3, 3, 1, 0, true, 0, true, false, 340},
        {"a scan", 3, 0, 0, 0, false, 5, false, true, 0},
        {"the count was reached", 3, 3, 3, 0, false, 0, false, false, 0},
        {"a failed result", 3, 0, 0, 4, false, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one driver and server, so whatever the last case left is cleared first;
        // otherwise an old stop command or callback would be counted again.
        server.received.clear();
        callback.calls.clear();
        driver->dataReady.Clear();
        driver->expectedResults = c.expected;
        driver->receivedResults = c.received;
        driver->pollOnly = c.pollOnly;
        driver->lastGoodPosition.Set(0, 0, 0);
        ASSERT_TRUE(Dispatch(*driver, Multi(c.type, FiveRecords(), c.status)));
        EXPECT_EQ(driver->dataReady.GetSize(), c.points);
        // A poll that reached its count has to clear the flag itself, or the points of the next
        // measurement would be swallowed as well.
        EXPECT_FALSE(driver->pollOnly);
        EXPECT_EQ(driver->lastGoodPosition.y, c.position);
        // OnDataReady is posted and not called directly, so it has to be delivered before it can
        // be counted.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(callback.Count("OnDataReady"), c.posted ? 1 : 0);
        if (c.stopped) {
            EXPECT_TRUE(ServerGot(cmdStopMeasurement, 1));
        } else {
            EXPECT_EQ(server.CountOf(cmdStopMeasurement), 0);
        }
    }
}

// The bad value sits in the third record, the one at 30 degrees. For point records it is the
// distance, for probe records a rotation, so both kinds of field have to be checked before a
// record is taken.
TEST_F(EsMultiAT9xxTest, ARecordThatIsNotFiniteIsDroppedAndTheOthersKept) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        QByteArray packet;
    };
    QList<Record> records = FiveRecords();
    records[2].shot.distance = kNaN;
    QList<Record> probeRecords = FiveRecords();
    probeRecords[2].rotations.y = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"point records", Multi(3, records)},
        {"point records, second form", Multi(10, records)},
        {"probe records", ProbeMulti(probeRecords)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->dataReady.Clear();
        driver->expectedResults = 0;
        driver->receivedResults = 0;
        // Empties the log, so that the lines read after the dispatch belong to this case alone.
        AppLog::TakeRecentLines();
        ASSERT_TRUE(Dispatch(*driver, c.packet));
        ASSERT_EQ(driver->dataReady.GetSize(), 4);
        // What is left keeps its order: 10, 20, 40 and 50 arrive as 350, 340, 320 and 310. The
        // size is asserted before, since the loop reads four entries by index.
        const double kept[] = {10.0, 20.0, 40.0, 50.0};
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(driver->dataReady.GetAt(k)->dhv.y, 360.0 - kept[k], 1e-9);
        const QStringList logged = AppLog::TakeRecentLines();
        EXPECT_EQ(logged
                      .filter(QStringLiteral("1 of 5 records hold a number that is not finite; "
                                             "dropped."))
                      .size(),
                  1)
            << logged.join('\n').toStdString();
        // Losing single records of an unlimited scan is logged but does not fail the measurement.
        // Compare the counted measurement below, which loses every record.
        EXPECT_FALSE(driver->resultRefused);
    }
}

// The first weather value is finite, yet the stored weather must stay equal as a whole. The three
// values are therefore taken together or not at all, and a bad weather costs none of the five
// records.
TEST_F(EsMultiAT9xxTest, AWeatherThatIsNotFiniteKeepsTheRecordsAndTheLastGoodWeather) {
    const Weather notFinite{25.0, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    struct Case {
        const char* name;
        QByteArray packet;
    };
    const Case cases[] = {
        {"point records", Multi(3, FiveRecords(), 0, notFinite)},
        {"point records, second form", Multi(10, FiveRecords(), 0, notFinite)},
        {"probe records", ProbeMulti(FiveRecords(), 0, notFinite)},
    };
    driver->internalWeather.SetTemperature(19.0f);
    driver->internalWeather.SetPressure(750.0f);
    driver->internalWeather.SetHumidity(45.0f);
    // Taken once ahead of the loop, so a change made by any of the three packets would also show
    // in the cases after it.
    const WeatherMan before = driver->internalWeather;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->dataReady.Clear();
        driver->expectedResults = 0;
        driver->receivedResults = 0;
        ASSERT_TRUE(Dispatch(*driver, c.packet));
        EXPECT_EQ(driver->dataReady.GetSize(), 5);
        EXPECT_EQ(driver->internalWeather, before);
        EXPECT_FALSE(driver->resultRefused);
    }
}

// The packet holds exactly the two records that were expected, and both have an angle that is not
// a number. Nothing is left to deliver, so the driver must mark the result as refused and tell the
// user; otherwise the measurement would end without a point and without a reason.
TEST_F(EsMultiAT9xxTest, ACountedMeasurementWhoseEveryRecordIsDroppedFails) {
    QList<Record> records = FiveRecords().mid(0, 2);
    for (Record& r : records)
        r.shot.horizontal = std::numeric_limits<double>::quiet_NaN();
    driver->dataReady.Clear();
    driver->expectedResults = 2;
    driver->receivedResults = 0;
    ASSERT_TRUE(Dispatch(*driver, Multi(3, records)));
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
    EXPECT_TRUE(driver->resultRefused);
    EXPECT_EQ(ArgsOf("SetStatusText").last(),
              QStringLiteral("Measurement failed: the tracker sent a value that is not a number"));
}

// 1234 seconds and 500000 microseconds give 1234 + 500000 / 1000000 = 1234.5, a value that a
// double holds exactly.
TEST_F(EsMultiAT9xxTest, ARecordsTimeIsItsSecondsAndMicroseconds) {
    driver->expectedResults = 0;
    ASSERT_TRUE(Dispatch(*driver, Multi(3, {Record{Shot{}, 1234, 500000, 0, {}}})));
    ASSERT_EQ(driver->dataReady.GetSize(), 1);
    EXPECT_DOUBLE_EQ(driver->dataReady.GetAt(0)->timeStamp, 1234.5);
}

TEST_F(EsMultiAT9xxTest, AnAbortEndsThePacketAndAStopDeliversNothing) {
    driver->expectedResults = 0;
    driver->abortFlag = true;
    ASSERT_TRUE(Dispatch(*driver, Multi(3, FiveRecords())));
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
    // The abort has to be lifted before the second half, or the packet would be dropped for that
    // reason and the stop flag would not be tested.
    driver->abortFlag = false;
    driver->GetTkrStatus().validDistance = false;
    driver->stopFlag = true;
    ASSERT_TRUE(Dispatch(*driver, Multi(3, FiveRecords())));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(callback.Count("OnDataReady"), 0);
}

// The records come at 10, 11 and 12 degrees and only the second carries the trigger mark. The
// first is collected, then leaves dataReady when the second goes to the client; the third arrives
// afterwards and stays. So the one point left is at 360 - 12 = 348.
TEST_F(EsMultiAT9xxTest, OnlyTheTriggeredProbePointGoesToTheAutomationClient) {
    Reflector probe;
    probe.is6D = true;
    probe.targetCode = 999;
    UseReflector(*driver, probe);
    driver->automationMode = true;
    driver->expectedResults = 0;
    QList<Record> records;
    // The list size is read before the append, which gives the angles 10, 11 and 12 and tells the
    // three otherwise similar records apart.
    for (int mark : {0, 1, 0})
        records.append(Record{Shot{10.0 + records.size(), 80, 5}, 7, 0, mark, {10, 20, 30}});
    ASSERT_TRUE(Dispatch(*driver, ProbeMulti(records)));
    ASSERT_EQ(callback.Count("OnAutomationData"), 1);
    ASSERT_EQ(driver->dataReady.GetSize(), 1) << "the first point went with the second";
    ExpectVector(driver->dataReady.GetAt(0)->dhv, Vector(5, 348, 80));
    Vector rotation;
    // The stored point holds the rotation turned into the host frame, while lastProbeOrientation
    // keeps the 10, 20, 30 as the tracker sent them. The two must not be mixed up.
    OrientationToHostFrame(rotation, 10, 20, 30);
    const TkrData& kept = *driver->dataReady.GetAt(0);
    ExpectVector(Vector(kept.r1, kept.r2, kept.r3), rotation);
    ExpectVector(driver->lastProbeOrientation, Vector(10, 20, 30));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(callback.Count("OnDataReady"), 1);
}

// ---- Scans -----------------------------------------------------------------------------------

TEST_F(EsMultiAT9xxTest, AScanRunsWithoutALimitUntilStopped) {
    // The rate goes out as an interval, 1000 / 20 = 50, followed by the point count. A count of 0
    // is sent on as 0 and leaves expectedResults at 0, so the handler of the results sets no limit
    // either.
    EXPECT_TRUE(driver->MeasureTemporalScan(20.0, 0, 0, false));
    EXPECT_EQ(Sent(cmdSetMeasurementMode), QList<QByteArray>{CommandBytes(24, EsWire().Int(1))});
    EXPECT_EQ(Sent(cmdSetContinuousTimeParameters),
              QList<QByteArray>{CommandBytes(30, EsWire().Int(50).Int(0).Int(0).Int(1))});
    EXPECT_EQ(driver->expectedResults, 0);
    server.received.clear();
    // The spatial scan uses mode 2 and command 32, which takes the distance as a double and then
    // the count, here 7.
    EXPECT_TRUE(driver->MeasureSpatialScan(0.005, 0.0, 0, 7, false));
    EXPECT_EQ(Sent(cmdSetMeasurementMode), QList<QByteArray>{CommandBytes(24, EsWire().Int(2))});
    EXPECT_EQ(Sent(cmdSetContinuousDistanceParameters),
              QList<QByteArray>{CommandBytes(32, EsWire().Double(0.005).Int(7).Int(0).Int(1))});
    EXPECT_EQ(server.CountOf(cmdStartMeasurement), 1);
    // Without a valid distance a scan is refused before any command goes out, and the process is
    // told to abort. The calls were not cleared since the start of the test, so the count of 1
    // also shows that the two scans before did not abort.
    driver->GetTkrStatus().validDistance = false;
    server.received.clear();
    EXPECT_FALSE(driver->MeasureTemporalScan(20.0, 0, 0, false));
    EXPECT_EQ(callback.Count("AbortProcess"), 1);
    EXPECT_TRUE(server.received.isEmpty());
}

// The server ends a counted scan itself, after the points it was given with
// command 30, however it packs their records; the driver stops nothing, and
// tells whoever started the scan of its end once the last records were
// handed on. Scans follow one another on the same link.
TEST_F(EsMultiAT9xxTest, AServerThatEndsACountedScanEndsItForTheProcessAfterItsLastBatch) {
    struct Case {
        const char* name;
        int pointCount;
        QList<int> packets; // records in each multi-result packet the server sends
        int taken;
        bool ended;
    };
    // In the third case 5 + 9 = 14 records go past the count of 12, so seven of the nine are taken
    // and the last packet adds nothing.
    const Case cases[] = {
        {"the whole count in one packet", 12, {12}, 12, true},
        {"the count in three packets", 12, {5, 5, 2}, 12, true},
        {"a packet beyond the count", 12, {5, 9, 3}, 12, true},
        {"a one-point scan", 1, {1}, 1, true},
        {"no count: the scan runs until stopped", 0, {5, 5}, 10, false},
    };
    // Counts the starts over all cases, because they run on one link and each script has to be
    // tied to its own start.
    int start = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.received.clear();
        callback.calls.clear();
        QList<QByteArray> packets;
        for (const int records : c.packets)
            packets.append(Multi(3, QList<Record>(records)));
        // The packets are set up ahead of the scan, since the server sends them in response to the
        // start command.
        AfterStart(++start, packets);
        ASSERT_TRUE(driver->MeasureTemporalScan(50.0, 0, c.pointCount, false));
        EXPECT_EQ(
            Sent(cmdSetContinuousTimeParameters),
            QList<QByteArray>{CommandBytes(30, EsWire().Int(20).Int(c.pointCount).Int(0).Int(1))});
        // The test does not empty dataReady between cases. The one-point case expects exactly 1
        // after a case that left 12, so starting a scan has to clear the old points.
        ASSERT_TRUE(PumpUntil([&] { return driver->dataReady.GetSize() >= c.taken; }));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(driver->dataReady.GetSize(), c.taken);
        EXPECT_EQ(callback.Count("OnScanEnded"), c.ended ? 1 : 0);
        if (c.ended) {
            // The end must be the last call of all: a process that heard of it earlier could
            // finish before it had the final points.
            EXPECT_EQ(callback.Names().last(), "OnScanEnded");
            EXPECT_EQ(callback.dataReadyCount, c.taken) << "the end comes after the last batch";
        }
        // This differs from a counted measurement, where the driver sends the stop as soon as it
        // has its count.
        EXPECT_EQ(server.CountOf(cmdStopMeasurement), 0);
    }
}

using EsScanAT403Test = EsMeasureTest<Ruvav403ESLowLevel>;

TEST_F(EsScanAT403Test, NoScanWithAProbe) {
    Reflector probe;
    probe.is6D = true;
    UseReflector(*driver, probe);
    // Boxes may have been shown before this point, so the test compares with the number at this
    // moment and not with zero.
    const qsizetype shown = boxes.Boxes().size();
    EXPECT_FALSE(driver->MeasureSpatialScan(0.005, 0.0, 0, 0, false));
    EXPECT_TRUE(server.received.isEmpty());
    ASSERT_EQ(boxes.Boxes().size(), shown + 1);
    EXPECT_EQ(boxes.Boxes().last().text, "Cannot perform scan mode with BProbe active");
    EXPECT_EQ(boxes.Boxes().last().caption, "BProbe Cannot Stream");
    EXPECT_EQ(ArgsOf("SetStatusText"),
              QStringList{QStringLiteral("Cannot perform scan mode with BProbe active.")});
}

// The same packet is sent twice. That it yields five points once the flag is cleared shows that
// the abort alone held them back, and that it leaves nothing behind that blocks later packets.
TEST_F(EsScanAT403Test, AnAbortEndsAProbeScanAsItEndsEveryOther) {
    driver->expectedResults = 0;
    driver->abortFlag = true;
    ASSERT_TRUE(Dispatch(*driver, ProbeMulti(FiveRecords())));
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
    driver->abortFlag = false;
    ASSERT_TRUE(Dispatch(*driver, ProbeMulti(FiveRecords())));
    EXPECT_EQ(driver->dataReady.GetSize(), 5);
}

TEST_F(EsScanAT403Test, AScanMarksItsStart) {
    driver->measurementStarted = false;
    EXPECT_TRUE(driver->MeasureTemporalScan(10.0, 0, 100, false));
    // The two values of 100 are different things: the first is the interval, 1000 / 10, the second
    // the number of points asked for.
    EXPECT_EQ(Sent(cmdSetContinuousTimeParameters),
              QList<QByteArray>{CommandBytes(30, EsWire().Int(100).Int(100).Int(0).Int(1))});
    EXPECT_TRUE(driver->measurementStarted);
}

// ---- Streamed positions
// --------------------------------------------------------------------------

TEST(EsStreamTest, BelowTenHertzThePositionsAreThinnedOut) {
    struct Case {
        double rate;
        int passed;
    };
    // Ten positions arrive 100 ms apart. At a rate of 2 one may pass every 500 ms, which makes
    // two; at 10 the interval equals the spacing and all ten pass; at 20 there are still no more
    // than ten to pass on.
    for (const Case& c : {Case{2.0, 2}, Case{10.0, 10}, Case{20.0, 10}}) {
        SCOPED_TRACE(c.rate);
        // The clock and the callback are declared before the driver so that they outlive it; the
        // driver keeps a pointer to the callback and takes its ticks from the clock.
        HeldClock clock;
        RecordingCallBack callback;
        Ruvav403ESLowLevel d(&callback);
        d.settings.updateHostWhenNotMeasuring = true;
        d.settings.updateRateWhenNotMeasuring = c.rate;
        for (int k = 1; k <= 10; ++k) {
            clock.now = quint32(100 * k);
            ASSERT_TRUE(Dispatch(d, Position(Shot{10.0 * k, 80, 5})));
        }
        EXPECT_EQ(callback.Count("OnPosUpdate"), c.passed);
        // At every rate the tenth position, at 360 - 100 = 260 degrees and tick 1000, is the one
        // that stands at the end.
        ExpectVector(d.lastGoodPosition, Vector(5, 260, 80));
        EXPECT_EQ(d.lastPositionTick, 1000u);
    }
}

TEST(EsStreamTest, APositionIsTakenOnlyWhileTheHostWantsThem) {
    RecordingCallBack callback;
    RuvavESLowLevel d(&callback);
    Reflector reflector;
    reflector.distanceOffset = 0.01;
    UseReflector(d, reflector);
    d.settings.updateRateWhenNotMeasuring = 10.0;
    // The same packet is sent with the setting off and then on, so the one update counted at the
    // end can only come from the second.
    d.settings.updateHostWhenNotMeasuring = false;
    ASSERT_TRUE(Dispatch(d, Position(Shot{0, 80, 5})));
    EXPECT_EQ(callback.Count("OnPosUpdate"), 0);
    d.settings.updateHostWhenNotMeasuring = true;
    ASSERT_TRUE(Dispatch(d, Position(Shot{0, 80, 5})));
    EXPECT_EQ(callback.Count("OnPosUpdate"), 1);
    // The tracker's own definition loses its offset too, and 0 stays 360.
    ExpectVector(d.lastGoodPosition, Vector(4.99, 360, 80));
    // The raw observation keeps the distance of 5 and the tracker's own angle of 0. The position
    // for the host has the offset taken off, 5 - 0.01 = 4.99, and its angle turned.
    ExpectVector(d.lastRawProbeObservation, Vector(5, 0, 80));
}

using EsStreamAT9xxTest = EsMeasureTest<RuvavESLowLevel>;

TEST_F(EsStreamAT9xxTest, StreamingIsASystemParameter) {
    server.Script(cmdSetSystemParameter, Reply{true, 0, {}, {}});
    EXPECT_TRUE(driver->ToggleSendReflectorPositions(true));
    EXPECT_EQ(Sent(cmdSetSystemParameter),
              QList<QByteArray>{CommandBytes(120, EsWire().Int(10).Int(1))});
    EXPECT_TRUE(driver->streamingPositions);
    // Now the server answers with an error status. The switch must report failure and keep the
    // flag as it was, because the tracker is still streaming.
    server.Script(cmdSetSystemParameter, Reply{true, 5, {}, {}});
    EXPECT_FALSE(driver->ToggleSendReflectorPositions(false));
    EXPECT_TRUE(driver->streamingPositions);
}

using EsStreamAT401Test = EsMeasureTest<RuvavLittleESLowLevel>;

TEST_F(EsStreamAT401Test, StreamingIsASystemSetting) {
    // The settings go out as one block, so switching the positions also sends every other setting
    // in it. A monitor value other than 0 would show if the block were built afresh instead of
    // from the stored settings.
    driver->systemSettings.weatherMonitor = 2;
    driver->systemSettings.sendReflectorPositions = 0;
    EXPECT_TRUE(driver->ToggleSendReflectorPositions(true));
    const QList<QByteArray> sent = Sent(cmdSetSystemSettings);
    // Guards the reads below, which go into the first packet at fixed byte offsets.
    ASSERT_EQ(sent.size(), 1);
    // The weather monitor as stored, the positions switched on.
    EXPECT_EQ(qFromLittleEndian<qint32>(sent[0].constData() + 12), 2);
    EXPECT_EQ(qFromLittleEndian<qint32>(sent[0].constData() + 32), 1);
    EXPECT_EQ(driver->systemSettings.sendReflectorPositions, 1);
    EXPECT_EQ(driver->systemSettings.weatherMonitor, 2);
}

// ---- Polls and the pose query -------------------------------------------------------------------

using EsPollAT403Test = EsMeasureTest<Ruvav403ESLowLevel>;

// Three polls without a valid distance: an unforced one answers from the last good position and
// sends nothing, a forced one asks for the direction, and a forced one without an answer fails.
TEST_F(EsPollAT403Test, WithoutADistanceOnlyAForcedPollAsksForTheDirection) {
    const double degree = std::numbers::pi / 180.0;
    driver->lastGoodPosition.Set(4.0, 100.0, 85.0);
    driver->GetTkrStatus().validDistance = false;
    Vector position;
    EXPECT_TRUE(driver->PollPosition(position, false));
    ExpectVector(position, Vector(4, 100, 85));
    EXPECT_TRUE(server.received.isEmpty());

    // The reply carries radians. 30 degrees becomes 360 - 30 = 330 for the host, 75 stays, and the
    // distance is 0 because a direction has none.
    server.Script(cmdGetDirection,
                  Reply{true, 0, EsWire().Double(30 * degree).Double(75 * degree).Data(), {}});
    EXPECT_TRUE(driver->PollPosition(position, true));
    ExpectVector(position, Vector(0, 330, 75));
    EXPECT_EQ(server.CountOf(cmdGetDirection), 1);

    server.Silence(cmdGetDirection);
    // Values that no earlier step produced, to show that a failed poll leaves the caller's vector
    // untouched.
    position.Set(1, 2, 3);
    EXPECT_FALSE(driver->PollPosition(position, true));
    ExpectVector(position, Vector(1, 2, 3));
}

using EsPollAT9xxTest = EsMeasureTest<RuvavESLowLevel>;

TEST_F(EsPollAT9xxTest, APollMeasuresOnePointThatIsNotCollected) {
    // With streaming off there is no current position to answer from, so the poll has to run a
    // measurement with a count of one. Its record at 20 degrees comes back as 340.
    driver->settings.updateHostWhenNotMeasuring = false;
    AfterStart(1, {Multi(3, {Record{Shot{20, 70, 6}, 1, 0, 0, {}}})});
    Vector position;
    EXPECT_TRUE(driver->PollPosition(position, false));
    ExpectVector(position, Vector(6, 340, 70));
    EXPECT_EQ(Sent(cmdSetMeasurementMode), QList<QByteArray>{CommandBytes(24, EsWire().Int(1))});
    EXPECT_EQ(Sent(cmdSetContinuousTimeParameters),
              QList<QByteArray>{CommandBytes(30, EsWire().Int(10).Int(1).Int(0).Int(1))});
    EXPECT_EQ(driver->dataReady.GetSize(), 0);
    // The point went to the caller and not to dataReady; the flag is down again, so the next
    // measurement collects its points as usual.
    EXPECT_FALSE(driver->pollOnly);
    EXPECT_TRUE(ServerGot(cmdStopMeasurement, 2)) << "by the count, then by the poll";
}

TEST_F(EsPollAT9xxTest, AStreamingTrackerAnswersFromItsLastPosition) {
    driver->settings.updateHostWhenNotMeasuring = true;
    driver->lastGoodPosition.Set(3, 4, 5);
    Vector position;
    EXPECT_TRUE(driver->PollPosition(position, false));
    ExpectVector(position, Vector(3, 4, 5));
    EXPECT_TRUE(server.received.isEmpty());
}

// No probe has been selected, so there is no orientation to measure. The call fails before any
// command is sent and leaves valid false.
TEST_F(EsPollAT9xxTest, ThePoseOfAReflectorIsRefusedUnasked) {
    driver->settings.updateHostWhenNotMeasuring = false;
    Vector orientation, raw;
    bool valid = false;
    EXPECT_FALSE(driver->MeasureContinuous(orientation, raw, valid));
    EXPECT_FALSE(valid);
    EXPECT_TRUE(server.received.isEmpty());
}

TEST_F(EsPollAT9xxTest, ThePoseOfAProbeIsMeasured) {
    Reflector probe;
    probe.is6D = true;
    UseReflector(*driver, probe);
    driver->settings.updateHostWhenNotMeasuring = false;
    AfterStart(1, {ProbeMulti({Record{Shot{20, 70, 6}, 1, 0, 0, {5, 6, 7}}})});
    Vector orientation, raw;
    bool valid = false;
    EXPECT_TRUE(driver->MeasureContinuous(orientation, raw, valid));
    EXPECT_TRUE(valid);
    // Both results are in the tracker's own terms: the orientation is not turned into the host
    // frame, and the raw angle is 20 where the position for the host would have 340.
    ExpectVector(orientation, Vector(5, 6, 7));
    ExpectVector(raw, Vector(6, 20, 70));
    EXPECT_EQ(Sent(cmdSetMeasurementMode), QList<QByteArray>{CommandBytes(24, EsWire().Int(7))});
    EXPECT_EQ(driver->dataReady.GetSize(), 0);

    // While positions stream, the last ones answer without a measurement.
    driver->settings.updateHostWhenNotMeasuring = true;
    server.received.clear();
    driver->lastProbeOrientation.Set(1, 2, 3);
    // Reset so that the true checked below has to come from the second call.
    valid = false;
    EXPECT_TRUE(driver->MeasureContinuous(orientation, raw, valid));
    EXPECT_TRUE(valid);
    ExpectVector(orientation, Vector(1, 2, 3));
    EXPECT_TRUE(server.received.isEmpty());
}

using EsMultiAT402Test = EsMeasureTest<RuvavPathfinderESLowLevel>;

TEST_F(EsMultiAT402Test, TheCountStopsWithAnAnsweredStopAndEveryOffsetIsTaken) {
    Reflector reflector;
    reflector.distanceOffset = 0.5;
    UseReflector(*driver, reflector);
    driver->face1 = false;
    driver->expectedResults = 3;
    driver->receivedResults = 1;
    // Set by hand because the test dispatches the packet without starting a measurement. Reaching
    // the count has to clear it.
    driver->measurementRunning = true;
    ASSERT_TRUE(Dispatch(*driver, Multi(3, FiveRecords())));
    // The stop was answered before the handler went on.
    EXPECT_EQ(server.CountOf(cmdStopMeasurement), 1);
    EXPECT_FALSE(driver->PendingFlag(cmdStopMeasurement));
    ASSERT_EQ(driver->dataReady.GetSize(), 2);
    // No face step for these trackers, and the tracker's own definition
    // loses its offset too.
    ExpectVector(driver->dataReady.GetAt(1)->dhv, Vector(4.5, 340, 80));
    // Two of the five records fill the count from 1 to 3. The second is the one at 20 degrees, so
    // it is stored at 340 with a distance of 5 - 0.5 = 4.5.
    EXPECT_FALSE(driver->measurementRunning);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(callback.Count("OnDataReady"), 1);
    // A later packet of the ended measurement is ignored.
    ASSERT_TRUE(Dispatch(*driver, Multi(3, FiveRecords())));
    EXPECT_EQ(driver->dataReady.GetSize(), 2);
}
