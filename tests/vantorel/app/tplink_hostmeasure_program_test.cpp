// The program on a TP-Link tracker measuring at the host's request: the host
// signs it on as a TP-Link tracker, the TP-Link driver takes the simulated
// start's place and reaches the fake controller over TCP, and the controller
// fails a measurement in each of its ways. Whatever it does, the host's
// request ends with completion 3 within a bound of the clock, a report tells
// the host why, and no point of it reaches the host; where the session stays up the next point is
// measured, and a later request on a lost session ends 3 at once.
#include "framework/io/netbios.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "hostrequesttestkit.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/multiptno.h"
#include "progresspause.h"
#include "support/fakeweatherstation.h"
#include "support/operatorinput.h"
#include "support/serialportmap.h"
#include "support/tplink/faketpcontroller.h"
#include "support/tplink/tpdriverwaits.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/vxinstbase.h"

#include <QTimer>
#include <cmath>
#include <optional>

using namespace apptest;

namespace {

// The host's sign-on code of a TP-Link tracker.
constexpr int kTPLinkCode = 8;

// How many times faster than real time the clock may run: the controller and
// the driver's receive thread answer from threads of their own.
constexpr quint32 kTPClockRatio = 4;
// How long in real time the clock stands still while a reply of the
// controller is owed: a healthy controller answers long before.
constexpr qint64 kTPMostReplyHoldMs = 5000;

const QString kTPProfile = QStringLiteral("TP Point");
const QString kTPMeasure =
    QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" target=\"p1\" "
                   "profileName=\"TP Point\" measure=true wait=true");

// Two samples of the reflector 2 m ahead.
QByteArray GoodSamples() {
    return FakeTPController::MeasPacket({{'0', 0.5, M_PI / 2, 2.0}, {'0', 0.5, M_PI / 2, 2.0}});
}

struct MeasurementFailure {
    const char* name;
    // What the controller does with the measurement's start.
    FakeTPController::Reply start;
    bool sessionLost;
    // The report's line.
    QString told;
};

// The longest a failed request may take on the clock: the stream's time-out
// (two samples' time and a grace of three seconds) and the program's own
// pauses around a point. What ended it the report tells: a lost session or
// an error in place of the samples ends it before the stream's time-out.
constexpr quint32 kRequestBoundMs = 8000;
// A request on a lost session ends before any wait for a reply could have
// run out (a poll's or a stream's three seconds).
constexpr quint32 kAtOnceMs = 3000;

const MeasurementFailure kFailures[] = {
    {"SessionDroppedMidMeasurement", FakeTPController::Reply::Close(), true,
     QString::fromLatin1(RuvavTPLowLevel::kSessionLostText)},
    {"SilenceAfterTheStart", FakeTPController::Reply::None(), false,
     QStringLiteral("Measurement Timeout Error")},
    {"AdmTimeOutInPlaceOfTheSamples",
     FakeTPController::Reply::Answer(FakeTPController::ErrorPacket(733)), false,
     QStringLiteral("ADM timeout")},
};

class TPLinkHostMeasurementTest : public HostRequestTest,
                                  public ::testing::WithParamInterface<MeasurementFailure> {
protected:
    TPLinkHostMeasurementTest() {
        namesBefore = AppSettings::GetValue(QStringLiteral("NetBIOS"), QStringLiteral("Names"));
        controller.AcceptName("01/");
        NetBios::SetAddress(QStringLiteral("01/"), QStringLiteral("127.0.0.1"), controller.Port());
        controller.Script("T_STATUS", FakeTPController::Reply::Answer(
                                          FakeTPController::StatusPacket(true, true, true, 2)));
        controller.Script("D_HWCFG",
                          FakeTPController::Reply::Answer(FakeTPController::HardwareConfigPacket(
                              {1234, 0x01F40202, 3, 310, 420, 530, 150, 77, 1, 0, 0})));
        controller.Script("M_GET", FakeTPController::Reply::Answer(
                                       FakeTPController::PositionPacket(0.5, 1.0, 2.0)));
    }
    ~TPLinkHostMeasurementTest() override {
        AppSettings::SetValue(QStringLiteral("NetBIOS"), QStringLiteral("Names"), namesBefore);
    }

    // The program signed on as a TP-Link tracker on a clock that stands still
    // while the controller owes the driver a reply; the body runs once the
    // driver has started on the controller's session.
    void RunOnController(const std::function<void(RuvavTPLowLevel&, VirtualClock&)>& body) {
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(kTPClockRatio);
        clock.HoldWhile(
            [this] {
                return driver ? AwaitedControllerReplies(*driver, controller,
                                                         {{TPReply::classStatus, "T_STATUS"},
                                                          {TPReply::classHardwareConfig, "D_HWCFG"},
                                                          {TPReply::classPosition, "M_GET"},
                                                          kMeasuringWait})
                              : 0u;
            },
            kTPMostReplyHoldMs,
            [](quint32 awaited) {
                ADD_FAILURE() << "the controller's replies 0x" << std::hex << awaited
                              << " were owed for " << std::dec << kTPMostReplyHoldMs
                              << " ms of real time";
            });
        // The program watches the host's heartbeat on the clock.
        clock.onTick = [this](quint32 now) {
            if (host && now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        RunProgram({kTPLinkCode}, [&](CVantorelDlg&) {
            ASSERT_EQ(Tracker().GetSignedOnTrackerType(), kTypeTPLink);
            TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
            ASSERT_TRUE(wrapper.ReplaceDriver(
                [this](TrackerLLCallBack* callback) {
                    driver = new RuvavTPLowLevel(callback);
                    return driver;
                },
                kTypeTPLink));
            driver->weatherSource = TrackerLowLevel::weatherManual;
            driver->startParams->usePCLana = 1;
            driver->startParams->PCLana = 0;
            ASSERT_TRUE(driver->StartTracker());
            ASSERT_TRUE(driver->UpdateTkrStatus());
            auto single = std::make_unique<MSinglePt>();
            single->samplesPerPt.SetValue(2);
            AddProfile(kTPProfile, std::move(single), std::make_unique<MSendPoints>());
            body(*driver, clock);
            // The driver goes with the program, the clock's hold before it.
            driver = nullptr;
        });
    }

    // Sends the request and waits for its completion.
    QString Measure() {
        const int number = SendRequest(kTPMeasure);
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }));
        return CompletionOf(number);
    }

    qsizetype PointsAtTheHost() const {
        return host->Sent(QStringLiteral("VXIPMeasurement")).size();
    }

    // The fields of the last packet of the class the program sent.
    QJsonObject LastSent(const QString& className) const {
        const QList<QJsonObject> sent = host->Sent(className);
        return sent.isEmpty() ? QJsonObject() : sent.last();
    }

    // Sends the request and waits for its completion.
    QString Complete(const QString& line) {
        const int number = SendRequest(line);
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }));
        return CompletionOf(number);
    }

    FakeTPController controller;
    RuvavTPLowLevel* driver = nullptr;
    QVariant namesBefore;
};

} // namespace

TEST_P(TPLinkHostMeasurementTest, TheRequestEndsFailedInItsBoundAndNoPointOfItReachesTheHost) {
    const MeasurementFailure& failure = GetParam();
    RunOnController([&](RuvavTPLowLevel& tp, VirtualClock& clock) {
        controller.Script("M_START", FakeTPController::Reply::Answer(GoodSamples()));
        ASSERT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
        const qsizetype points = PointsAtTheHost();
        ASSERT_EQ(points, 1);

        controller.Script("M_START", failure.start);
        const quint32 start = clock.Now();
        EXPECT_EQ(Measure(), QStringLiteral("MeasurementDone 3"));
        EXPECT_LE(clock.Now() - start, kRequestBoundMs);
        CatchUpWithProgram();
        EXPECT_EQ(PointsAtTheHost(), points);
        EXPECT_EQ(tp.sessionLost, failure.sessionLost);
        EXPECT_EQ(LastReport(), QStringList{failure.told});

        controller.Script("M_START", FakeTPController::Reply::Answer(GoodSamples()));
        const int commands = controller.CommandCount();
        const quint32 later = clock.Now();
        if (failure.sessionLost) {
            // The controller is asked nothing more, and the request ends at
            // once.
            EXPECT_EQ(Measure(), QStringLiteral("MeasurementDone 3"));
            EXPECT_LT(clock.Now() - later, kAtOnceMs);
            EXPECT_EQ(controller.CommandCount(), commands);
            CatchUpWithProgram();
            EXPECT_EQ(PointsAtTheHost(), points);
        } else {
            EXPECT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
            CatchUpWithProgram();
            EXPECT_EQ(PointsAtTheHost(), points + 1);
        }
        EXPECT_TRUE(OpenRequests().isEmpty()) << OpenRequests().join(' ').toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Failures, TPLinkHostMeasurementTest, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<MeasurementFailure>& info) {
                             return std::string(info.param.name);
                         });

namespace {

// Readings the driver's Thommen station refuses.
const QByteArray kRefusedReadings[] = {
    "BARO 715.3 HUMI 48.0 TEMP1 -300.0 TEMP2 21.4 ALTI 550 DEW 9.8 ",
    "BARO nan HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 DEW 9.8 ",
};
const QByteArray kGoodReading = "BARO 715.3 HUMI 48.0 TEMP1 21.5 TEMP2 21.4 ALTI 550 DEW 9.8 ";

FakeWeatherStation::Answer StationAnswering(const QByteArray& reading) {
    return [reading](const QByteArray& command) -> QByteArray {
        return command == "readall" ? reading + "\r" : QByteArray("OK\r");
    };
}

class TPLinkProgramTest : public TPLinkHostMeasurementTest {
protected:
    // The weather of the last point at the host, against temperature,
    // pressure and humidity in degrees Celsius, mmHg and percent.
    void ExpectPointWeather(double celsius, double mmHg, double humidity) {
        CatchUpWithProgram();
        const QJsonObject weather =
            LastSent(QStringLiteral("VXIPMeasurement")).value(QStringLiteral("weather")).toObject();
        EXPECT_NEAR(weather.value(QStringLiteral("temperature")).toDouble(),
                    celsius * 9.0 / 5.0 + 32.0, 1e-3);
        EXPECT_NEAR(weather.value(QStringLiteral("pressure")).toDouble(), mmHg / 25.4, 1e-3);
        EXPECT_NEAR(weather.value(QStringLiteral("humidity")).toDouble(), humidity, 1e-3);
    }
};

} // namespace

// Until the station's first good reading, the host's requests for its
// weather end 3 (the one that sets the refraction from it with a report)
// and its points carry the standard atmosphere, never 32 F, 0 inHg, 0 %.
TEST_F(TPLinkProgramTest, ARefusedReadingLeavesTheHostTheStandardAtmosphereNotZeros) {
    FakeWeatherStation station(StationAnswering(kRefusedReadings[0]));
    SerialPortMap ports;
    ports.Map(3, station.DevicePath());
    RunOnController([&](RuvavTPLowLevel& tp, VirtualClock& clock) {
        // The station's line is read on this thread without handling events:
        // its answers get their clock time however slowly the station runs.
        clock.serialReadRunning = [&station] { return station.Owes(); };
        tp.weatherStation.portNumber = 3;
        ASSERT_EQ(tp.weatherStation.Activate(), 1);
        tp.weatherSource = TrackerLowLevel::weatherInternal;
        controller.Script("M_START", FakeTPController::Reply::Answer(GoodSamples()));
        for (const QByteArray& refused : kRefusedReadings) {
            SCOPED_TRACE(refused.toStdString());
            station.SetAnswer(StationAnswering(refused));
            EXPECT_EQ(Complete(QStringLiteral("VXIPSetWeather")),
                      QStringLiteral("ProcessCompleted 3"));
            EXPECT_EQ(Complete(QStringLiteral("VXIPSetWeather set=true source=true weather={"
                                              "\"humidity\":50,\"pressure\":30,"
                                              "\"temperature\":70,\"timeStamp\":0}")),
                      QStringLiteral("ProcessCompleted 3"));
            EXPECT_TRUE(LastSent(QStringLiteral("VXIPInstReportItem"))
                            .value(QStringLiteral("title"))
                            .toString()
                            .startsWith(QStringLiteral("Weather Set (via VX command) Error")));
            ASSERT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
            ExpectPointWeather(RuvavTPLowLevel::kStandardTemperature,
                               RuvavTPLowLevel::kStandardPressure,
                               RuvavTPLowLevel::kStandardHumidity);
        }
        // A good reading is what the host reads from then on.
        station.SetAnswer(StationAnswering(kGoodReading));
        EXPECT_EQ(Complete(QStringLiteral("VXIPSetWeather")), QStringLiteral("ProcessCompleted 2"));
        ASSERT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
        ExpectPointWeather(21.5, 715.3, 48.0);
        tp.weatherStation.Deactivate();
        tp.weatherSource = TrackerLowLevel::weatherManual;
        clock.serialReadRunning = nullptr;
    });
}

// A poll refused at the first poll after the start, then one the controller
// never answers: each ends its own request, and the host's next measurement
// is measured, not refused as busy.
TEST_F(TPLinkProgramTest, APollRefusedOrNeverAnsweredLeavesTheNextMeasurementFree) {
    RunOnController([&](RuvavTPLowLevel&, VirtualClock&) {
        controller.Script("M_START", FakeTPController::Reply::Answer(GoodSamples()));
        const QList<FakeTPController::Reply> polls = {
            FakeTPController::Reply::Answer(
                FakeTPController::PositionPacket(std::nan(""), 1.0, 2.0)),
            FakeTPController::Reply::None()};
        for (const FakeTPController::Reply& poll : polls) {
            controller.Script("M_GET", poll);
            Vector position;
            EXPECT_FALSE(Box().PollPosition(position, true));
            const qsizetype points = PointsAtTheHost();
            EXPECT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
            CatchUpWithProgram();
            EXPECT_EQ(PointsAtTheHost(), points + 1);
        }
    });
}

namespace {

// The distances (inches) of the host's updates from `from` on.
QList<double> UpdateDistances(const QList<QJsonObject>& updates, qsizetype from) {
    QList<double> distances;
    for (qsizetype i = from; i < updates.size(); ++i)
        distances << updates[i]
                         .value(QStringLiteral("data"))
                         .toObject()
                         .value(QStringLiteral("distance"))
                         .toDouble();
    return distances;
}

constexpr double kInchesPerMetre = 1.0 / 0.0254;

} // namespace

// The host asks one update while the idle updates run; the controller's
// reply to that update's poll is cut short. The update ends with its answer,
// the idle updates go on, and the next measurement is measured.
TEST_F(TPLinkProgramTest, ACutReplyToTheUpdatesPollEndsThatUpdate) {
    RunOnController([&](RuvavTPLowLevel& tp, VirtualClock&) {
        controller.Script("M_START", FakeTPController::Reply::Answer(GoodSamples()));
        Box().SetUpdateVXWhenNotMeasuring(true);
        const QByteArray whole = FakeTPController::PositionPacket(0.5, 1.0, 2.0);
        controller.Script("M_GET", FakeTPController::Reply::Answer(whole.left(20)));
        // Only the next poll's reply is cut.
        const int sent = controller.CommandCount();
        QTimer mend;
        QObject::connect(&mend, &QTimer::timeout, [&] {
            if (Named(controller.Commands().mid(sent), "M_GET").isEmpty())
                return;
            mend.stop();
            controller.Script("M_GET", FakeTPController::Reply::Answer(whole));
        });
        mend.start(0);
        const qsizetype updates = host->Sent(QStringLiteral("VXIPUpdate")).size();
        SendRequest(QStringLiteral("VXIPUpdateRequest requestCode=1"));
        EXPECT_TRUE(
            PumpUntil([&] { return host->Sent(QStringLiteral("VXIPUpdate")).size() > updates; }));
        EXPECT_FALSE(tp.IsTrackerBusy());
        EXPECT_FALSE(tp.awaited.Awaiting(TPReply::classPosition));
        const qsizetype points = PointsAtTheHost();
        EXPECT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
        CatchUpWithProgram();
        EXPECT_EQ(PointsAtTheHost(), points + 2);
        Box().SetUpdateVXWhenNotMeasuring(false);
    });
}

// As above, but the reply is cut inside its session message: its header
// promises the whole reply and 20 bytes of it come, then nothing. The poll's
// wait ends by its time-out and drops the half message, so the update ends,
// and what the controller sends next is read from its own header: the next
// two measurements are measured.
TEST_F(TPLinkProgramTest, AReplyCutInsideItsMessageToTheUpdatesPollEndsThatUpdate) {
    RunOnController([&](RuvavTPLowLevel& tp, VirtualClock& clock) {
        controller.Script("M_START", FakeTPController::Reply::Answer(GoodSamples()));
        Box().SetUpdateVXWhenNotMeasuring(true);
        const QByteArray whole = FakeTPController::PositionPacket(0.5, 1.0, 2.0);
        controller.Script("M_GET", FakeTPController::Reply::Cut(whole, 20));
        // Only the next poll's reply is cut.
        const int sent = controller.CommandCount();
        QTimer mend;
        QObject::connect(&mend, &QTimer::timeout, [&] {
            if (Named(controller.Commands().mid(sent), "M_GET").isEmpty())
                return;
            mend.stop();
            controller.Script("M_GET", FakeTPController::Reply::Answer(whole));
        });
        mend.start(0);
        AppLog::TakeRecentLines();
        const qsizetype updates = host->Sent(QStringLiteral("VXIPUpdate")).size();
        const quint32 start = clock.Now();
        SendRequest(QStringLiteral("VXIPUpdateRequest requestCode=1"));
        EXPECT_TRUE(
            PumpUntil([&] { return host->Sent(QStringLiteral("VXIPUpdate")).size() > updates; }));
        // The poll's time-out, the pause after its text and a last tick.
        EXPECT_LE(clock.Now() - start, 3000u + 1200u);
        EXPECT_EQ(
            AppLog::TakeRecentLines()
                .filter(QStringLiteral("NetBIOS: a message cut at 20 of 32 bytes was dropped"))
                .size(),
            1);
        EXPECT_FALSE(tp.IsTrackerBusy());
        EXPECT_FALSE(tp.awaited.Awaiting(TPReply::classPosition));
        const qsizetype points = PointsAtTheHost();
        EXPECT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(Measure(), QStringLiteral("MeasurementDone 2"));
        CatchUpWithProgram();
        EXPECT_EQ(PointsAtTheHost(), points + 2);
        Vector position;
        EXPECT_TRUE(tp.PollPosition(position, false));
        EXPECT_EQ(position.x, 2.0);
        Box().SetUpdateVXWhenNotMeasuring(false);
    });
}

// The first update's poll is answered late, after the reply to the second
// update's poll. The replies carry no number: the second update cannot tell
// which reply is its own and shows no position; the late one never reaches
// the host. The third update shows the head again.
TEST_F(TPLinkProgramTest, ALatePollReplyNeverReachesTheHostAsTheHeadsPosition) {
    RunOnController([&](RuvavTPLowLevel&, VirtualClock&) {
        const double lateRange = 7.777;
        controller.Script("M_GET", FakeTPController::Reply::Held(
                                       FakeTPController::PositionPacket(0.2, 1.2, lateRange)));
        const QString update = QStringLiteral("VXIPUpdateRequest requestCode=1");
        const qsizetype from = host->Sent(QStringLiteral("VXIPUpdate")).size();
        SendRequest(update);
        ASSERT_TRUE(
            PumpUntil([&] { return host->Sent(QStringLiteral("VXIPUpdate")).size() > from; }));

        controller.Script("M_GET", FakeTPController::Reply::Answer(
                                       FakeTPController::PositionPacket(0.5, 1.0, 2.0)));
        const int sent = controller.CommandCount();
        QTimer late;
        QObject::connect(&late, &QTimer::timeout, [&] {
            // Once the second poll's own reply was taken in.
            if (controller.CommandCount() <= sent || controller.Conversing())
                return;
            late.stop();
            controller.ReleaseHeld();
        });
        late.start(0);
        SendRequest(update);
        ASSERT_TRUE(
            PumpUntil([&] { return host->Sent(QStringLiteral("VXIPUpdate")).size() > from + 1; }));
        SendRequest(update);
        ASSERT_TRUE(
            PumpUntil([&] { return host->Sent(QStringLiteral("VXIPUpdate")).size() > from + 2; }));
        CatchUpWithProgram();
        const QList<double> distances =
            UpdateDistances(host->Sent(QStringLiteral("VXIPUpdate")), from);
        for (const double distance : distances)
            EXPECT_GT(std::abs(distance - lateRange * kInchesPerMetre), 1.0) << distance;
        ASSERT_EQ(distances.size(), 3);
        EXPECT_NEAR(distances.last(), 2.0 * kInchesPerMetre, 1e-6);
    });
}

// The host's search-lock finds the reflector, but the poll after it, and the
// forced poll before it, find the head's direction without a distance:
// neither becomes the last good position, and whatever the host is sent as
// a valid position has a distance.
TEST_F(TPLinkProgramTest, ASearchLockAfterAPollWithoutADistanceSendsNoValidPositionWithoutOne) {
    RunOnController([&](RuvavTPLowLevel& tp, VirtualClock&) {
        controller.Script("T_POSHZV", FakeTPController::Reply::Answer("T_POSHZV/"));
        controller.Script("M_GET", FakeTPController::Reply::Answer(
                                       FakeTPController::PositionPacket(0.5, 1.0, 0.0)));
        const Vector before = tp.lastGoodPosition;
        Vector position;
        EXPECT_TRUE(Box().PollPosition(position, true));
        EXPECT_EQ(tp.lastGoodPosition, before);
        const qsizetype updates = host->Sent(QStringLiteral("VXIPUpdate")).size();
        SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=6 position=[78.740157,0,90]"));
        EXPECT_TRUE(
            PumpUntil([&] { return host->Sent(QStringLiteral("VXIPUpdate")).size() > updates; }));
        CatchUpWithProgram();
        EXPECT_EQ(tp.lastGoodPosition, before);
        const QList<QJsonObject> sent = host->Sent(QStringLiteral("VXIPUpdate"));
        for (qsizetype i = updates; i < sent.size(); ++i) {
            const QJsonObject data = sent[i].value(QStringLiteral("data")).toObject();
            if (data.value(QStringLiteral("valid")).toBool()) {
                EXPECT_GT(data.value(QStringLiteral("distance")).toDouble(), 0.0) << i;
            }
        }
    });
}

// The controller answers every command 0.4 s late while the update stream
// polls the head's position, and each host measurement comes while the
// stream's poll waits for its answer. The poll is the program's own work: the
// measurement waits for it to end and is measured, 10 of 10; none is refused
// as busy.
TEST_F(TPLinkProgramTest, ALateControllerWithTheUpdateStreamOnTakesEveryMeasurement) {
    RunOnController([&](RuvavTPLowLevel& tp, VirtualClock& clock) {
        controller.Script("M_START", FakeTPController::Reply::Held(GoodSamples()));
        controller.Script("M_GET", FakeTPController::Reply::Held(
                                       FakeTPController::PositionPacket(0.5, 1.0, 2.0)));
        controller.Script("T_STATUS", FakeTPController::Reply::Held(
                                          FakeTPController::StatusPacket(true, true, true, 2)));
        constexpr int kMeasurements = 10;
        constexpr quint32 kLateMs = 400;
        const qsizetype points = PointsAtTheHost();
        QList<int> requests;
        const auto lastEnded = [&] {
            return requests.isEmpty() || !CompletionOf(requests.last()).isEmpty();
        };
        int seen = controller.CommandCount();
        std::optional<quint32> owedSince;
        // The stream's poll waits for its answer in a wait of its own, and
        // this timer fires inside it: the next measurement goes out while
        // the poll is in flight, and what the controller holds goes out 0.4 s
        // of the clock after the first command it came for, once the
        // program is handling the measurement sent meanwhile.
        QTimer late;
        QObject::connect(&late, &QTimer::timeout, [&] {
            if (requests.size() < kMeasurements && lastEnded() &&
                tp.awaited.Awaiting(TPReply::classPosition))
                requests << SendRequest(kTPMeasure);
            if (const int count = controller.CommandCount(); count > seen) {
                seen = count;
                if (!owedSince)
                    owedSince = clock.Now();
            }
            if (owedSince && clock.Now() - *owedSince >= kLateMs &&
                (lastEnded() || Tracker().RunningHandlers() > 0)) {
                owedSince.reset();
                controller.ReleaseHeld();
            }
        });
        late.start(0);
        Box().SetUpdateVXWhenNotMeasuring(true);
        EXPECT_TRUE(PumpUntil([&] { return requests.size() == kMeasurements && lastEnded(); },
                              kMeasurements * 30.0));
        Box().SetUpdateVXWhenNotMeasuring(false);
        late.stop();
        controller.ReleaseHeld();
        ASSERT_EQ(requests.size(), kMeasurements);
        for (const int number : requests)
            EXPECT_EQ(CompletionOf(number), QStringLiteral("MeasurementDone 2")) << number;
        CatchUpWithProgram();
        EXPECT_EQ(PointsAtTheHost(), points + kMeasurements);
        ExpectNoReportSaysBusy(*host);
    });
}

namespace {

// The controller's stream of a temporal scan: one sample every so many
// milliseconds of the clock while a start stands, as a controller streams
// one scan at a time; a stop ends the stream with its end record.
constexpr quint32 kStreamPeriodMs = 25;
// Clock time each side of the interruption over which the rate is taken.
constexpr quint32 kRateWindowMs = 2000;

enum class ScanInterruption { PauseAndResumeInOnePass, Apart20ms, Apart200ms };

class TPLinkScanResumeTest : public TPLinkHostMeasurementTest {
protected:
    void PauseAndResume(ScanInterruption interruption);

    // Follows the driver's starts and stops among the commands received:
    // each start opens a stream of its own, as a controller that measures
    // once per start would send them, and a stop ends them all.
    void FollowStream(quint32 now) {
        const QList<QByteArray> commands = controller.Commands();
        for (; seenCommands < commands.size(); ++seenCommands) {
            const QByteArray& command = commands.at(seenCommands);
            if (command.contains("M_START")) {
                ++starts;
                if (streams > 0)
                    ++startsWhileStreaming;
                ++streams;
            } else if (command.contains("M_STOP") && streams > 0) {
                streams = 0;
                controller.Send(FakeTPController::MeasPacket({{'4', 0.0, 0.0, 0.0}}));
            }
        }
        if (now % kStreamPeriodMs == 0) {
            for (int stream = 0; stream < streams; ++stream)
                controller.Send(FakeTPController::MeasPacket({{'0', 0.5, M_PI / 2, 2.0}}));
        }
    }
    // The starts the controller has received so far, followed or not.
    int StartsReceived() const {
        int received = 0;
        for (const QByteArray& command : controller.Commands())
            received += command.contains("M_START") ? 1 : 0;
        return received;
    }
    quint64 HostPoints() const { return host->sim->Delivered(HostSim::Delivery::points); }

    qsizetype seenCommands = 0;
    int starts = 0;
    int startsWhileStreaming = 0;
    int streams = 0;
};

} // namespace

// A temporal scan on the controller paused and resumed by the operator
// through the progress dialog's own button: the controller is started once
// after the resume and never while its stream runs, the host's points come
// at the rate they came before the pause (one stream, not two), and the
// host's stop ends the request with one completion.
void TPLinkScanResumeTest::PauseAndResume(ScanInterruption interruption) {
    RunOnController([&](RuvavTPLowLevel&, VirtualClock& clock) {
        auto scan = std::make_unique<MTemporalScan>();
        scan->sampleRate.SetValue(1000.0 / kStreamPeriodMs);
        scan->stopTrigger.SetValue(MultiPtNO::kStopOnBeamBreak);
        scan->pauseAtBeamBreak.SetValue(false);
        scan->stableRecovery.SetValue(false);
        scan->startTrigger.SetValue(0);
        scan->delayBeforeMeas.SetValue(0.0);
        const QString name = QStringLiteral("TP Scan");
        AddProfile(name, std::move(scan), std::make_unique<MSendPoints>());
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(name, reply)) << reply.toStdString();
        const auto heartbeat = clock.onTick;
        clock.onTick = [&, heartbeat](quint32 now) {
            heartbeat(now);
            FollowStream(now);
        };
        // The rate is taken on the clock while the points cross real sockets:
        // at real time, what is still under way when a window closes is a
        // small part of the window, however loaded the machine is.
        clock.LimitRate(1);
        const auto pumpFor = [&](quint32 ms) {
            const quint32 until = clock.Now() + ms;
            return PumpUntil([&] { return clock.Now() >= until; }, 60.0);
        };

        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return HostPoints() > 0; }, 60.0));
        const quint64 firstPoints = HostPoints();
        const quint32 firstAt = clock.Now();
        ASSERT_TRUE(pumpFor(kRateWindowMs));
        const double before = double(HostPoints() - firstPoints) / (clock.Now() - firstAt);

        EXPECT_EQ(StartsReceived(), 1);
        ASSERT_TRUE(PressProgressPause());
        if (interruption != ScanInterruption::PauseAndResumeInOnePass) {
            ASSERT_TRUE(PumpUntil([] { return RunningProcess() && RunningProcess()->IsPaused(); }));
            ASSERT_TRUE(pumpFor(interruption == ScanInterruption::Apart20ms ? 20 : 200));
        }
        const int startsAtResume = StartsReceived();
        ASSERT_TRUE(PressProgressPause());
        ASSERT_TRUE(PumpUntil([] { return RunningProcess() && !RunningProcess()->IsPaused(); }));
        // The rate is taken from the first point after the resume.
        const quint64 resumedFrom = HostPoints();
        ASSERT_TRUE(PumpUntil([&] { return HostPoints() > resumedFrom; }, 60.0));
        const quint64 resumedPoints = HostPoints();
        const quint32 resumedAt = clock.Now();
        ASSERT_TRUE(pumpFor(kRateWindowMs));
        const double after = double(HostPoints() - resumedPoints) / (clock.Now() - resumedAt);

        QString error;
        EXPECT_TRUE(host->sim->Send(QStringLiteral("VXIPMPMultiMeasure stop=true"), &error))
            << error.toStdString();
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        ASSERT_TRUE(PumpUntil([] { return !Box().IsMeasuring(); }));
        CatchUpWithProgram();
        EXPECT_GT(before, 0.0);
        EXPECT_NEAR(after, before, 0.2 * before) << "before " << before << " after " << after;
        FollowStream(clock.Now());
        EXPECT_EQ(StartsReceived() - startsAtResume, 1);
        EXPECT_EQ(starts, StartsReceived());
        EXPECT_EQ(startsWhileStreaming, 0);
        EXPECT_EQ(streams, 0) << "the controller's stream was left running";
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 2"));
        EXPECT_TRUE(OpenRequests().isEmpty()) << OpenRequests().join(' ').toStdString();
        clock.onTick = heartbeat;
        clock.LimitRate(kTPClockRatio);
    });
}

TEST_F(TPLinkScanResumeTest, OneStreamGoesOnAtItsRateAfterAResumeInTheSamePass) {
    PauseAndResume(ScanInterruption::PauseAndResumeInOnePass);
}

TEST_F(TPLinkScanResumeTest, OneStreamGoesOnAtItsRateAfterAResume20msLater) {
    PauseAndResume(ScanInterruption::Apart20ms);
}

TEST_F(TPLinkScanResumeTest, OneStreamGoesOnAtItsRateAfterAResume200msLater) {
    PauseAndResume(ScanInterruption::Apart200ms);
}
