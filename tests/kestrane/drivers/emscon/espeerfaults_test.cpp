// Each emScon driver against a server that misbehaves during a point
// measurement: answers late or never, closes or half-closes the connection,
// sends truncated, oversized or garbled frames, a result with a number that
// is not finite (which fails the measurement where it makes the point, and
// is dropped alone in the weather or a deviation) or a burst of events.
// Whatever the fault, nothing crashes, no wait lasts longer than its
// time-out, the operator is told what failed, nothing wrong reaches the
// tracker service as a point, and a measurement works again afterwards: on
// the same link where it stays up, after a new start where it does not.
#include "esmeasurefixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

using namespace EsCodec;
using namespace EsResults;

namespace {

using Fault = FakeEmsconServer::Fault;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What the good result of a measurement gives.
constexpr double kHorizontal = 30.0;
constexpr double kVertical = 80.0;

// How one fault shows.
struct FaultRow {
    const char* name;
    // Sets the fault up before the measurement starts.
    std::function<void()> arrange;
    // Whether the measurement still succeeds.
    bool measures;
    // The start of a status text the operator is shown; empty when the
    // measurement succeeds.
    const char* told;
    // The longest the measurement may take on the clock, in milliseconds.
    quint32 limitMs;
    // Whether the link is down afterwards.
    bool linkDown;
    // Whether the tracker is started again before the next measurement: a
    // link that stays up with its stream out of step needs it too.
    bool restart;
    // The stop commands the fault brings about; -1 where it does not matter.
    int stops = -1;
    // A line the log holds once for the measurement, which keeps the last
    // good weather; none where the fault drops no value alone.
    const char* loggedOnce = nullptr;
    // Whether the point's RMS is unknown afterwards (its total deviation
    // was dropped); otherwise it is the result's own.
    bool rmsUnknown = false;
};

bool SameWeather(const WeatherMan& a, const WeatherMan& b) {
    return a.GetTemperature() == b.GetTemperature() && a.GetPressure() == b.GetPressure() &&
           a.GetHumidity() == b.GetHumidity();
}

} // namespace

template <typename Driver> class EsPeerFaultTest : public EsMeasureTest<Driver> {
protected:
    void SetUp() override {
        EsMeasureTest<Driver>::SetUp();
        // The AT40x keep their FAST profile: no mode change per measurement.
        this->server.Script(cmdGetMeasurementMode,
                            FakeEmsconServer::Reply{true, 0, EsWire().Int(20).Data(), {}});
    }

    // One point of 500 samples at 1000 Hz, as the tracker service asks for
    // it: the state reset first.
    bool Measure() {
        this->driver->ResetMeasurementState();
        return this->driver->MeasureDiscretePt(1000.0, 500, true);
    }

    // The next start's packets, sent once the driver has taken its answer.
    void AfterNextStart(QList<QByteArray> packets) {
        this->AfterStart(this->Starts() + 1, std::move(packets));
    }

    // Runs `act` on the server once the next start has been answered and
    // the clock moved on 20 ms: the measurement is then waiting for its result.
    void DuringNextMeasurement(std::function<void()> act) {
        const int start = this->Starts() + 1;
        const auto previous = this->clock.onTick;
        this->clock.onTick = [this, start, previous, act,
                              seen = std::optional<quint32>()](quint32 now) mutable {
            previous(now);
            if (this->Starts() != start || !act)
                return;
            if (!seen)
                seen = now;
            if (now - *seen >= 20) {
                act();
                act = nullptr;
            }
        };
    }

    // The clock's time passes, with the events it brings.
    void LetPass(quint32 ms) {
        const quint32 until = this->clock.Now() + ms;
        ASSERT_TRUE(PumpUntil([&] { return this->clock.Now() >= until; }));
    }

    bool Told(const char* text) const {
        const QStringList texts = this->callback.FirstArgsOf(QStringLiteral("SetStatusText"));
        return std::any_of(texts.cbegin(), texts.cend(), [text](const QString& shown) {
            return shown.startsWith(QString::fromUtf8(text));
        });
    }

    // A good point measured on the link as it is.
    void ExpectAGoodMeasurement() {
        this->callback.calls.clear();
        AfterNextStart({Single(2, Shot{kHorizontal, kVertical, 5.0})});
        EXPECT_TRUE(Measure());
        ASSERT_EQ(this->driver->dataReady.GetSize(), 1);
        EXPECT_NEAR(this->driver->dataReady.GetAt(0)->dhv.y, 360.0 - kHorizontal, 1e-9);
        EXPECT_NEAR(this->driver->dataReady.GetAt(0)->dhv.z, kVertical, 1e-9);
        EXPECT_EQ(this->callback.Count(QStringLiteral("OnDataReady")), 1);
    }
};

TYPED_TEST_SUITE(EsPeerFaultTest, EsDrivers);

TYPED_TEST(EsPeerFaultTest, EveryFaultDuringAMeasurement) {
    FakeEmsconServer& server = this->server;
    const QByteArray goodResult = Single(2, Shot{kHorizontal, kVertical, 5.0});
    // Every driver waits 3 s for the start's answer.
    const quint32 startLimit = 3300;
    const QByteArray sizeBelowHeader =
        EsWire::PacketDeclaring(-1, typeSingleMeasurement, QByteArray(40, 0));
    const QByteArray sizeFarAbove =
        EsWire::PacketDeclaring(0x7FFFFFF0, typeSingleMeasurement, QByteArray(40, 0));
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<FaultRow> rows = {
        {"a size below the header while the server answers every stop",
         [&] { this->AfterNextStart({sizeBelowHeader}); }, false,
         "Invalid Packet from emScon.\nreported PacketSize=-1\nCLOSING SOCKET", 1000, true, true,
         1},
        {"a size far above the largest packet", [&] { this->AfterNextStart({sizeFarAbove}); },
         false, "Packet Overrun.\n", 1000, true, true},
        {"the start answered 5 s late",
         [&] { server.Misbehave(cmdStartMeasurement, Fault::late, 5000); }, false,
         "Could not start measurement in ES", startLimit, false, false},
        {"the start never answered", [&] { server.Misbehave(cmdStartMeasurement, Fault::silent); },
         false, "Could not start measurement in ES", startLimit, false, false},
        {"the start's answer truncated",
         [&] { server.Misbehave(cmdStartMeasurement, Fault::truncated); }, false,
         "Could not start measurement in ES", startLimit, false, true},
        {"the start's answer oversized",
         [&] { server.Misbehave(cmdStartMeasurement, Fault::oversized); }, false,
         "Packet Overrun.\n", 1000, true, true},
        {"the start's answer garbled",
         [&] { server.Misbehave(cmdStartMeasurement, Fault::garbled); }, false,
         "Invalid Packet from emScon.\nreported PacketSize=-1515870811", 1000, true, true},
        {"the connection closed in place of the start's answer",
         [&] { server.Misbehave(cmdStartMeasurement, Fault::closed); }, false,
         "Tracker Connection Lost", 1000, true, true},
        {"the connection half-open in place of the start's answer",
         [&] { server.Misbehave(cmdStartMeasurement, Fault::halfOpen); }, false,
         "Tracker Connection Lost", 1000, true, true},
        {"the connection closed while the result is awaited",
         [&] { this->DuringNextMeasurement([&] { server.CloseClient(); }); }, false,
         "Tracker Connection Lost", 1000, true, true},
        {"the connection half-open while the result is awaited",
         [&] { this->DuringNextMeasurement([&] { server.ShutDownSending(); }); }, false,
         "Tracker Connection Lost", 1000, true, true},
        {"a result whose distance is not a number",
         [&] {
             this->AfterNextStart({Single(2, Shot{kHorizontal, kVertical, kNaN})});
         },
         false, "Measurement failed: the tracker sent a value that is not a number", 1000, false,
         false},
        {"a result whose vertical angle is infinite",
         [&] {
             this->AfterNextStart({Single(2, Shot{kHorizontal, infinity, 5.0})});
         },
         false, "Measurement failed: the tracker sent a value that is not a number", 1000, false,
         false},
        {"a result whose humidity is not a number",
         [&] {
             this->AfterNextStart(
                 {Single(2, Shot{kHorizontal, kVertical, 5.0}, 0, Weather{25.0, 700.0, kNaN})});
         },
         true, "", 1000, false, false, -1, "its weather holds a number that is not finite"},
        {"a result with one standard deviation not a number",
         [&] {
             this->AfterNextStart({Single(2, Shot{kHorizontal, kVertical, 5.0}, 0, Weather{},
                                          {0.0001, kNaN, 0.0003, 0.0004})});
         },
         true, "", 1000, false, false, -1, "1 of its standard deviations not finite"},
        // The point stands; its quality is not known, never 0.
        {"a result whose total deviation is not a number",
         [&] {
             this->AfterNextStart({Single(2, Shot{kHorizontal, kVertical, 5.0}, 0, Weather{},
                                          {0.0001, 0.0002, 0.0003, kNaN})});
         },
         true, "", 1000, false, false, -1, "1 of its standard deviations not finite", true},
        {"a burst of events before the result",
         [&] {
             this->DuringNextMeasurement([&] {
                 server.SendEventBurst(9999, 2000);
                 server.Send(goodResult);
             });
         },
         true, "", 3000, false, false},
    };
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        this->callback.calls.clear();
        this->driver->dataReady.Clear();
        const int stopsBefore = server.CountOf(cmdStopMeasurement);
        const WeatherMan weatherBefore = this->driver->internalWeather;
        row.arrange();
        AppLog::TakeRecentLines();
        const quint32 start = this->clock.Now();
        EXPECT_EQ(this->Measure(), row.measures);
        EXPECT_LE(this->clock.Now() - start, row.limitMs);
        if (row.loggedOnce) {
            EXPECT_EQ(AppLog::TakeRecentLines().filter(QString::fromUtf8(row.loggedOnce)).size(),
                      1);
            EXPECT_TRUE(SameWeather(this->driver->internalWeather, weatherBefore));
        }
        if (row.measures) {
            EXPECT_EQ(std::isnan(this->driver->ControllerSamplingRMSErr), row.rmsUnknown);
            ASSERT_EQ(this->driver->dataReady.GetSize(), 1);
            EXPECT_NEAR(this->driver->dataReady.GetAt(0)->dhv.z, kVertical, 1e-9);
            EXPECT_EQ(this->callback.Count(QStringLiteral("OnDataReady")), 1);
        } else {
            EXPECT_TRUE(this->Told(row.told))
                << this->callback.FirstArgsOf(QStringLiteral("SetStatusText"))
                       .join(QStringLiteral(" | "))
                       .toStdString();
            EXPECT_EQ(this->callback.Count(QStringLiteral("OnDataReady")), 0);
        }
        // Whatever the server still sends of the fault comes in now: the
        // late answer 5 s after the start.
        this->LetPass(row.measures ? 100 : 2500);
        EXPECT_EQ(this->callback.Count(QStringLiteral("OnDataReady")), row.measures ? 1 : 0);
        if (row.stops >= 0) {
            EXPECT_EQ(server.CountOf(cmdStopMeasurement) - stopsBefore, row.stops);
        }
        server.Behave(cmdStartMeasurement);
        EXPECT_EQ(this->driver->LinkUp(), !row.linkDown);
        if (row.restart) {
            ASSERT_TRUE(this->driver->StartTracker());
        }
        this->ExpectAGoodMeasurement();
    }
}

TYPED_TEST(EsPeerFaultTest, AStartNotAnsweredInTimeIsStopped) {
    this->server.Misbehave(cmdStartMeasurement, Fault::silent);
    EXPECT_FALSE(this->Measure());
    // The measurement the server may still run is stopped: the stop is the
    // last command after the start.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(this->ServerGot(cmdStopMeasurement, 1));
    const QList<qint32> ids = this->server.ReceivedIds();
    EXPECT_EQ(ids.last(), cmdStopMeasurement);
    EXPECT_EQ(ids.count(cmdStartMeasurement), 1);
}

TYPED_TEST(EsPeerFaultTest, TheLostLinkIsReportedToTheHost) {
    this->DuringNextMeasurement([this] { this->server.CloseClient(); });
    EXPECT_FALSE(this->Measure());
    EXPECT_TRUE(this->callback.ReportLines().contains(
        QStringLiteral("Tracker Connection Lost|Cable or WiFi connection should be checked.")));
    EXPECT_FALSE(this->driver->GetTkrStatus().started);
    // Nothing more is sent to a lost link, and the waits end at once.
    const quint32 start = this->clock.Now();
    EXPECT_FALSE(this->driver->EsGetSystemStatus());
    EXPECT_LT(this->clock.Now() - start, 100u);
}

TYPED_TEST(EsPeerFaultTest, AnAnswerWithANumberThatIsNotFiniteFailsItsRequest) {
    auto& d = *this->driver;
    d.lastGoodPosition = Vector(4.0, 10.0, 20.0);
    this->server.Script(
        cmdGetDirection,
        FakeEmsconServer::Reply{true, 0, EsWire().Double(kNaN).Double(1.0).Data(), {}});
    AppLog::TakeRecentLines();
    const quint32 start = this->clock.Now();
    EXPECT_FALSE(d.EsGetDirection());
    // As for a malformed answer: the request's own time-out, nothing kept.
    EXPECT_LE(this->clock.Now() - start, 5100u);
    EXPECT_EQ(d.lastGoodPosition.y, 10.0);
    EXPECT_EQ(d.lastGoodPosition.z, 20.0);
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("dropped"));
    // The link goes on: the next sound answer is taken.
    this->server.Script(cmdGetDirection, FakeEmsconServer::Reply{
                                             true, 0, EsWire().Double(0.5).Double(1.0).Data(), {}});
    EXPECT_TRUE(d.EsGetDirection());
    EXPECT_NEAR(d.lastGoodPosition.z, 1.0 / kDegree, 1e-9);
}

using EsPeerFaultAT9xxTest = EsPeerFaultTest<RuvavESLowLevel>;

// Continuous points come in multi results: one whose weather holds a number
// that is not finite keeps every record and the last good weather, and the
// log says so once a measurement however many packets bring it.
TEST_F(EsPeerFaultAT9xxTest, AMultiResultWhoseHumidityIsNotANumberKeepsEveryRecord) {
    QList<Record> records;
    for (int k = 0; k < 50; ++k)
        records.append(Record{Shot{10.0 + 0.1 * k, kVertical, 5.0}, k, 0, 0, {}});
    const Weather notANumber{25.0, 700.0, kNaN};
    const Weather good{19.0, 750.0, 45.0};
    struct Run {
        const char* name;
        QList<QByteArray> packets;
        // The weather the measurement leaves: the last good one.
        Weather kept;
    };
    const WeatherMan& weather = this->driver->internalWeather;
    const Run runs[] = {
        {"both packets without a weather",
         {Multi(3, records, 0, notANumber), Multi(3, records, 0, notANumber)},
         Weather{weather.GetTemperature(), weather.GetPressure(), weather.GetHumidity()}},
        {"the second packet with a good weather",
         {Multi(3, records, 0, notANumber), Multi(3, records, 0, good)},
         good},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        this->callback.calls.clear();
        this->driver->dataReady.Clear();
        this->AfterNextStart(run.packets);
        AppLog::TakeRecentLines();
        this->driver->ResetMeasurementState();
        EXPECT_TRUE(this->driver->MeasureDiscretePt(1000.0, 100, false));
        EXPECT_TRUE(PumpUntil([&] { return this->callback.Count("OnDataReady") > 0; }));
        EXPECT_EQ(this->driver->dataReady.GetSize(), 100);
        EXPECT_FLOAT_EQ(weather.GetTemperature(), float(run.kept.temperature));
        EXPECT_FLOAT_EQ(weather.GetPressure(), float(run.kept.pressure));
        EXPECT_FLOAT_EQ(weather.GetHumidity(), float(run.kept.humidity));
        EXPECT_EQ(AppLog::TakeRecentLines()
                      .filter(QStringLiteral("its weather holds a number that is not finite"))
                      .size(),
                  1);
    }
}
