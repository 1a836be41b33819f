// The program on a total station measuring at the host's request: the host
// signs it on as a total station, the total-station driver takes the
// simulated start's place and reaches a fake station on a pseudo-terminal.
// The station answers a measurement only after the driver gave up on it:
// held until just before its answer to the next measurement (answering the
// requests between at once), with that next measurement answered or not, or
// sent in order ahead of the next answer, by a station that echoes the
// requests' ids or by one that answers id 0 to all. The host's next
// measurement ends with its own point and completion 2, or with completion 3
// and a report: never with the late point.
#include "hostrequesttestkit.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "support/geocom/fakegeocomstation.h"
#include "support/geocom/healthystation.h"
#include "support/serialportmap.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/vxinstbase.h"

using namespace apptest;

namespace {

// The host's sign-on code of a total station of type 17.
constexpr int kTotalStationCode = 158;
// The serial port number the pseudo-terminal stands for.
constexpr int kStationPort = 3;
// How many times faster than real time the clock may run: the station
// answers from a thread of its own.
constexpr quint32 kClockRatio = 4;

constexpr double kMetresPerInch = 0.0254;
// The point the station measured for the request it answered late, and the
// one of the host's next request.
constexpr double kLateDistance = 77.777;
constexpr double kNextDistance = 5.5;

const QString kProfile = QStringLiteral("Station Point");
const QString kMeasure =
    QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" target=\"p1\" "
                   "profileName=\"Station Point\" measure=true wait=true");

class TotalStationHostMeasurementTest : public HostRequestTest {
protected:
    TotalStationHostMeasurementTest() {
        ScriptHealthyStation(station);
        ports.Map(kStationPort, station.DevicePath());
    }

    // The program signed on as a total station; the body runs once the
    // driver has started on the station's line.
    void RunOnStation(const std::function<void(RuvavTotalStationLowLevel&)>& body) {
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(kClockRatio);
        // The program watches the host's heartbeat on the clock.
        clock.onTick = [this](quint32 now) {
            if (host && now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        RunProgram({kTotalStationCode}, [&](CVantorelDlg&) {
            TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
            RuvavTotalStationLowLevel* driver = nullptr;
            ASSERT_TRUE(wrapper.ReplaceDriver(
                [&driver](TrackerLLCallBack* callback) {
                    driver = new RuvavTotalStationLowLevel(callback, kTypeTotalStation17);
                    return driver;
                },
                kTypeTotalStation17));
            driver->weatherSource = TrackerLowLevel::weatherManual;
            driver->StartParams().port = kStationPort;
            ASSERT_TRUE(driver->StartTracker());
            auto single = std::make_unique<MSinglePt>();
            single->samplesPerPt.SetValue(1);
            AddProfile(kProfile, std::move(single), std::make_unique<MSendPoints>());
            body(*driver);
        });
    }

    // Sends the request and waits for its completion.
    QString Measure() {
        const int number = SendRequest(kMeasure);
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }, 30.0));
        return CompletionOf(number);
    }

    // The distances of the points the host holds, in metres.
    QList<double> DistancesAtTheHost() const {
        QList<double> distances;
        for (const QJsonObject& point : host->Sent(QStringLiteral("VXIPMeasurement")))
            for (const QJsonValue& data : point.value(QStringLiteral("data")).toArray())
                distances << data.toObject().value(QStringLiteral("distance")).toDouble() *
                                 kMetresPerInch;
        return distances;
    }

    void MeasureTwiceAfterALateAnswer(const QList<FakeGeoComStation::Answer>& script,
                                      bool answersInOrder = false, bool reportsFailures = true);

    FakeGeoComStation station{FakeGeoComStation::Link::Pty};
    SerialPortMap ports;
};

} // namespace

// The host measures twice while the station answers the first measurement
// it is asked late, by `script`: each measurement ends with its own point and
// completion 2, or with completion 3 after a report; never with the late
// point.
void TotalStationHostMeasurementTest::MeasureTwiceAfterALateAnswer(
    const QList<FakeGeoComStation::Answer>& script, bool answersInOrder, bool reportsFailures) {
    station.EchoNoIds(answersInOrder);
    station.Script(2108, script);
    RunOnStation([&](RuvavTotalStationLowLevel& driver) {
        // The first measurement the station answers late, whether the
        // driver asked it while serving the process or for the point.
        for (int request = 0; request < 2; ++request) {
            SCOPED_TRACE(request);
            const qsizetype points = DistancesAtTheHost().size();
            const qsizetype reports = host->Sent(QStringLiteral("VXIPInstReportItem")).size();
            const QString completion = Measure();
            CatchUpWithProgram();
            const QList<double> distances = DistancesAtTheHost();
            if (completion == QStringLiteral("MeasurementDone 2")) {
                // Its own point, never the one the station measured before.
                ASSERT_EQ(distances.size(), points + 1);
                EXPECT_NEAR(distances.last(), kNextDistance, 0.01);
            } else {
                EXPECT_EQ(completion, QStringLiteral("MeasurementDone 3"));
                EXPECT_EQ(distances.size(), points);
                if (reportsFailures) {
                    EXPECT_GT(host->Sent(QStringLiteral("VXIPInstReportItem")).size(), reports);
                }
            }
            // A request that returns only a return code, answered at once;
            // on a station that answers in order it may meet the late
            // answer first, and the link come back in step at the next.
            EXPECT_TRUE(driver.SetAtr(false) || answersInOrder);
        }
        for (const double distance : DistancesAtTheHost())
            EXPECT_GT(std::abs(distance - kLateDistance), 1.0) << distance;
        // The late answer came, just before a later answer.
        EXPECT_GE(station.RequestCount(2108), 2);
        EXPECT_TRUE(OpenRequests().isEmpty()) << OpenRequests().join(' ').toStdString();
    });
}

TEST_F(TotalStationHostMeasurementTest, ALateMeasurementNeverReachesTheHostAsTheNextPoint) {
    MeasureTwiceAfterALateAnswer({Measured(10.0, 95.0, kLateDistance).AtNextRequestOf(2108),
                                  Measured(20.0, 80.0, kNextDistance)});
}

TEST_F(TotalStationHostMeasurementTest, ALateMeasurementBeforeOneNeverAnsweredReachesNoHost) {
    // The measurement that is never answered ends with completion 3; the
    // program sends no report for it (a report is the host side's concern).
    MeasureTwiceAfterALateAnswer(
        {Measured(10.0, 95.0, kLateDistance).AtNextRequestOf(2108), FakeGeoComStation::NoReply()},
        false, false);
}

TEST_F(TotalStationHostMeasurementTest, AMeasurementAnsweredLateInOrderNeverReachesTheHost) {
    MeasureTwiceAfterALateAnswer(
        {Measured(10.0, 95.0, kLateDistance).AtNextRequest(), Measured(20.0, 80.0, kNextDistance)});
}

TEST_F(TotalStationHostMeasurementTest,
       AMeasurementAnsweredLateByAStationThatEchoesNoIdsNeverReachesTheHost) {
    MeasureTwiceAfterALateAnswer(
        {Measured(10.0, 95.0, kLateDistance).AtNextRequest(), Measured(20.0, 80.0, kNextDistance)},
        true);
}
