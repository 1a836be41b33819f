// The scanner service's client kit and its simulated service: every answer
// comes later from the event loop, never inside the request, and none
// reaches a client that is gone; requests without a service or before the
// client is initialised answer their codes.
#include "vendor/rds/rdsservice.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace Ruvav::Rds::Api;
using Ruvav::Rds::Sim::Service;

namespace {

// Client and observer in one object: both interfaces append to the same list, so a test can
// compare the order of answers across them.
class ListeningClient : public Client, public Wrtl::IObserver {
public:
    QStringList heard;
    void OnServiceStatus(int state, int scanner) override {
        heard << QStringLiteral("status %1 %2").arg(state).arg(scanner);
    }
    void OnPositionToTargetAnswer(int code) override {
        heard << QStringLiteral("position %1").arg(code);
    }
    // Notes the size of the raw records in bytes, not a second count of points.
    void OnPointChunk(int count, const QByteArray& records) override {
        heard << QStringLiteral("points %1 %2").arg(count).arg(records.size());
    }
    void OnWrtlBoxes(const QList<Wrtl::Box>& boxes) override {
        heard << QStringLiteral("boxes %1").arg(boxes.size());
    }
    void OnWrtlSetChannelAnswer(int code) override {
        heard << QStringLiteral("channel %1").arg(code);
    }
    void OnWrtlGetBoxAnswer(int code, const Wrtl::Box& box) override {
        heard << QStringLiteral("box %1 %2").arg(code).arg(box.channel);
    }
};

class RdsClientTest : public ::testing::Test {
protected:
    // Each test gets a freshly started service. TearDown stops it again even where the test has
    // already done so, and the shared pointer keeps the object reachable after a stop.
    void SetUp() override { service = Service::Start(); }
    void TearDown() override { Service::Stop(); }
    std::shared_ptr<Service> service;
};

} // namespace

TEST_F(RdsClientTest, AnswersComeFromTheEventLoopInTheOrderSent) {
    ListeningClient client;
    // Registering is accepted before Initialize, unlike StartMeasurement, which answers
    // RDSRC_NOT_INITIALIZED at that point.
    EXPECT_EQ(client.RegisterWrtlObserver(&client), RDSRC_OK);
    EXPECT_EQ(client.Initialize(0, nullptr, 0, true), RDSRC_OK);
    EXPECT_EQ(client.Connect(4, 0, 3, QStringLiteral("10.0.0.5")), RDSRC_OK);
    EXPECT_EQ(client.PositionToTarget(1, 2, 3, QString()), RDSRC_OK);
    service->ReportPointChunk(2, Service::PointRecords({{1, 2, 3}, {4, 5, 6}}));
    EXPECT_TRUE(client.heard.isEmpty()) << "nothing inside the requests";
    // Delivers what is queued at this moment and returns, so the test needs no running loop and no
    // waiting.
    QCoreApplication::sendPostedEvents();
    // The two points arrive as 72 bytes, 36 for each record.
    EXPECT_EQ(client.heard,
              (QStringList{"status 20 0", "boxes 0", "status 20 1", "position 0", "points 2 72"}));
    // The log holds the client's requests only; the point chunk was reported by the service itself
    // and leaves no entry.
    EXPECT_EQ(service->Log(), (QStringList{"RegisterWrtlObserver", "Initialize 0 0 1",
                                           "Connect 4 0 3 10.0.0.5", "PositionToTarget 1 2 3 ''"}));
}

TEST_F(RdsClientTest, RequestsWithoutAServiceOrBeforeInitialisingAnswerTheirCodes) {
    ListeningClient client;
    // The service is running here, so the code is about the client's own state; after Stop the
    // missing service decides the answer instead.
    EXPECT_EQ(client.StartMeasurement(), RDSRC_NOT_INITIALIZED);
    Service::Stop();
    EXPECT_EQ(client.Initialize(0, nullptr, 0, true), RDSRC_SERVER_NOT_AVAILABLE);
    EXPECT_EQ(client.RegisterWrtlObserver(&client), RDSRC_SERVER_NOT_AVAILABLE);
}

TEST_F(RdsClientTest, ARefusedRequestAnswersItsCodeAndNothingFollows) {
    ListeningClient client;
    client.RegisterWrtlObserver(&client);
    client.Initialize(0, nullptr, 0, true);
    // Takes the messages of the initialisation out of the way, so the final comparison holds only
    // what the requests below bring.
    QCoreApplication::sendPostedEvents();
    client.heard.clear();
    // A refusal makes the request itself return 8 and queues no answer. wrtlSetChannelCode further
    // down works the other way: the request returns RDSRC_OK and the 5 comes later in the answer.
    service->refusals.insert(QStringLiteral("SetWrtlChannel"), 8);
    EXPECT_EQ(client.SetWrtlChannel(3, 2), 8);
    service->refusals.clear();
    service->wrtlSetChannelCode = 5;
    EXPECT_EQ(client.SetWrtlChannel(3, 2), RDSRC_OK);
    EXPECT_EQ(client.RequestWrtlBox(), RDSRC_OK);
    QCoreApplication::sendPostedEvents();
    // Two channel requests but one channel entry, as the refused one left nothing behind. No box
    // was set up, so the box answer carries code 15 and channel -1.
    EXPECT_EQ(client.heard, (QStringList{"channel 5", "box 15 -1"}));
}

TEST_F(RdsClientTest, AClientGoneBeforeDeliveryHearsNothing) {
    auto client = std::make_unique<ListeningClient>();
    client->Initialize(0, nullptr, 0, true);
    // Reported while the client still exists and delivered only after it is destroyed, which is
    // the case under test.
    service->ReportServiceStatus(21, 0);
    client.reset();
    QCoreApplication::sendPostedEvents();
    // The service still reaches the clients that stay.
    ListeningClient other;
    other.Initialize(0, nullptr, 0, true);
    service->ReportServiceStatus(20, 2);
    QCoreApplication::sendPostedEvents();
    // State 21 was reported before this client existed, yet it hears it first: the service keeps
    // the last state and tells it to a client that initialises.
    EXPECT_EQ(other.heard, (QStringList{"status 21 0", "status 20 2"}));
}
