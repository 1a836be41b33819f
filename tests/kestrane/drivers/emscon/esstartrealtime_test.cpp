// A start of each emScon driver on the real clock, against the fake server
// scripted as a healthy tracker: every query of the start is answered, so
// no wait of the start runs out its time-out, and the start takes a small
// part of the shortest of them.
#include "esdriverfixture.h"

#include <QElapsedTimer>

namespace {

// About ten times what a start takes on an idle machine; a start whose
// query waited out its ten-second time-out on top of that takes longer.
constexpr qint64 kStartBoundMs = 12000;

} // namespace

template <typename Driver> class EsStartOnRealTimeTest : public ::testing::Test {};

TYPED_TEST_SUITE(EsStartOnRealTimeTest, EsDrivers);

TYPED_TEST(EsStartOnRealTimeTest, AStartOnRealTimeWaitsOutNoTimeOut) {
    ResetQuitMessage();
    FakeEmsconServer server;
    ASSERT_TRUE(server.Listen());
    HealthyTracker tracker;
    tracker.controllerType = TypeParam::kProfile.model == EsModel::at9xx ? 6 : 20;
    ScriptTracker(server, tracker);
    WaitingCallBack callback;
    MessageBoxScript boxes;
    auto driver = std::make_unique<TypeParam>(&callback);
    driver->SetLinkPort(server.Port());
    driver->SetTrackerIP(QStringLiteral("127.0.0.1"));
    driver->TellTkrToInitAtStartUp();

    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(driver->StartTracker());
    const qint64 spent = timer.elapsed();
    EXPECT_LT(spent, kStartBoundMs);
    EXPECT_TRUE(driver->GetTkrStatus().started);
    EXPECT_FALSE(QuitMessagePosted());
    driver.reset();
    ResetQuitMessage();
}
