// The first emScon points end to end: the facade starts a tracker on the
// fake server and measures a discrete point whose observation reaches the
// host's processor in inches.
#include "esdriverfixture.h"
#include "framework/log.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/drmsmonitor.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/msteadypt.h"
#include "support/emscon/esresultpackets.h"
#include "support/kestrane/unitsguard.h"

#include <QApplication>
#include <cmath>
#include <limits>
#include <utility>

using namespace EsCodec;
using namespace EsResults;

namespace {

// The fake server's shots are in metres and the host's points in inches, so a shot at 5 m must
// come out at 196.85 in.
constexpr double kInchesPerMetre = 39.37007874015748;

using Reply = FakeEmsconServer::Reply;

// One row of the parameterised test: the tracker to link, how the acquisition asks for its
// samples, and the packets the server sends after it has answered the start.
struct Case {
    const char* name;
    int trackerType;
    // What the fake server reports as the controller of that tracker.
    qint32 controllerType;
    // Only what the acquisition asks for. The AT403 row sets it false and is still served a single
    // result, because that tracker samples on the controller whatever the request says.
    bool onController;
    int samples;
    QList<QByteArray> results;
};

class EsFacadeMeasureTest : public ::testing::TestWithParam<Case> {};

} // namespace

// Runs the whole path for each row: the acquisition goes through the user box to the driver, the
// driver's commands meet the scripted replies, and the observation comes back through the
// processor's stored data set.
TEST_P(EsFacadeMeasureTest, ADiscretePointReachesTheProcessorInInches) {
    const Case& c = GetParam();
    // Clears what QuitMessagePosted reads, so the check at the end speaks for this test alone.
    ResetQuitMessage();
    UnitsGuard units;
    EsFacadeOnFakeServer linked;
    // An ASSERT that fails inside Link leaves only Link; this wrapper ends the test as well, so
    // that nothing runs on a half-made link.
    ASSERT_NO_FATAL_FAILURE(linked.Link(c.trackerType, c.controllerType));
    FakeEmsconServer& server = linked.server;
    TkrUserBox& box = linked.box;
    MessageBoxScript boxes;
    ASSERT_TRUE(box.StartTracker());
    // The answer alone does not end the AT9xx's wait for a mode; the status event sent after it
    // does. The replies are scripted once the tracker has started, so the start itself does not
    // use them.
    server.Script(cmdSetMeasurementMode, Reply{true, 0, {}, {EsWire::StatusChange(17)}});
    // With this answer to the mode query an AT40x keeps its profile and sends no mode change for
    // the measurement.
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    server.Script(cmdStartMeasurement, Reply{true, 0, {}, c.results});

    MSinglePt acquisition;
    acquisition.sampleOnController.SetValue(c.onController);
    acquisition.samplesPerPt.SetValue(c.samples);
    acquisition.sampleRate.SetValue(100.0);
    acquisition.points.SetValue(1);
    acquisition.frontBack.SetValue(false);
    UBProcessor processor(true, false, 0.0);
    TkrProcessEndState endState;
    // Set by hand so that the end code checked below does not rest on what the constructor leaves.
    endState.ProcessEndCode = -1;
    // Returns when the request has ended, so the checks follow without pumping events.
    box.DoMeasurement(&acquisition, &processor, endState, 0);

    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    // Fatal, because GetAt(0) below needs an element.
    ASSERT_EQ(processor.GetStoredDataSet().GetSize(), 1);
    // The observation as the driver made it; its point in the host's inches.
    const TkrData& point = *processor.GetStoredDataSet().GetAt(0);
    // The raw observation keeps the tracker's units: metres here, degrees in the two angles below.
    EXPECT_NEAR(point.dhv.x, 5.0, 1e-9);
    // The driver turns the horizontal angle round: a shot at 30 degrees is kept as 360 - 30 = 330.
    EXPECT_NEAR(point.dhv.y, 330.0, 1e-9);
    EXPECT_NEAR(point.dhv.z, 80.0, 1e-9);
    // The length does not depend on the angles, so this checks the conversion to inches by itself.
    EXPECT_NEAR(point.Getxyz().Length(), 5.0 * kInchesPerMetre, 1e-6);
    // The vertical angle counts from the z axis, hence the cosine: 196.85 in * cos(80 degrees) is
    // about 34.18 in.
    EXPECT_NEAR(point.Getxyz().z, 5.0 * kInchesPerMetre * std::cos(80.0 * kDegree), 1e-6);
    EXPECT_EQ(server.CountOf(cmdStartMeasurement), 1);
    EXPECT_FALSE(QuitMessagePosted());
}

// More samples than any point asks for: the count of the point stops them.
QList<Record> ManyRecords() {
    // All 200 records are equal, so the point comes out the same however many of them are used.
    return QList<Record>(200, Record{});
}

// The sampled-by-process row asks for 3 samples out of 200 records. GoogleTest builds test names
// from the row names, so these must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    EmsconTrackers, EsFacadeMeasureTest,
    ::testing::Values(Case{"AT9xxSampledOnTheController", 1, 6, true, 50, {Single(2, {})}},
                      Case{"AT9xxSampledByTheProcess", 1, 6, false, 3, {Multi(3, ManyRecords())}},
                      Case{"AT403AlwaysOnTheController", 15, 20, false, 50, {Single(2, {})}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(EsFacadeGoAndMeasureTest, TheAT403MeasuresWhereItIsSent) {
    ResetQuitMessage();
    EsFacadeOnFakeServer linked;
    ASSERT_NO_FATAL_FAILURE(linked.Link(15, 20));
    FakeEmsconServer& server = linked.server;
    TkrUserBox& box = linked.box;
    RuvavESBase* driver = linked.driver;
    MessageBoxScript boxes;
    ASSERT_TRUE(box.StartTracker());
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    // The shot lies close to the target sent below: (2, -2, 1) is 3 long, acos(1/3) = 70.5 degrees
    // from the z axis and at -45 degrees horizontally, which is 45 in the shot's sense.
    server.Script(cmdGoAndMeasure, Reply{true, 0, {}, {Single(2, Shot{45, 70, 3})}});
    EXPECT_TRUE(box.CanDoRuvavGoAndMeasure());
    driver->dataReady.Clear();
    EXPECT_TRUE(driver->RuvavGoAndMeasure(Vector(2, -2, 1), 0.5, 20.0));
    EXPECT_EQ(server.CountOf(cmdGoAndMeasure), 1);
    // 360 - 45 = 315, the same turn of the horizontal angle as for a discrete point.
    EXPECT_EQ(driver->lastGoodPosition.y, 315.0);
}

TEST(EsFacadePeerFaultTest, AFailedLinkEndsTheRequestAndTheNextOneRuns) {
    ResetQuitMessage();
    UnitsGuard units;
    EsFacadeOnFakeServer linked;
    ASSERT_NO_FATAL_FAILURE(linked.Link(9, 20));
    FakeEmsconServer& server = linked.server;
    TkrUserBox& box = linked.box;
    RuvavESBase* driver = linked.driver;
    MessageBoxScript boxes;
    ASSERT_TRUE(box.StartTracker());
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    // Scripted once for the whole test: a fault overrides this reply until Behave, after which it
    // serves the next start again.
    server.Script(cmdStartMeasurement, Reply{true, 0, {}, {Single(2, {})}});
    // The host's request for one point: how it ended and the points it got.
    const auto measure = [&box] {
        MSinglePt acquisition;
        acquisition.sampleOnController.SetValue(true);
        acquisition.samplesPerPt.SetValue(50);
        acquisition.sampleRate.SetValue(100.0);
        acquisition.points.SetValue(1);
        acquisition.frontBack.SetValue(false);
        // A new processor for each call, so the count returned belongs to that request alone.
        UBProcessor processor(true, false, 0.0);
        TkrProcessEndState endState;
        endState.ProcessEndCode = -1;
        box.DoMeasurement(&acquisition, &processor, endState, 0);
        return std::pair(endState.ProcessEndCode, int(processor.GetStoredDataSet().GetSize()));
    };
    using Fault = FakeEmsconServer::Fault;
    // The silent fault leaves the link up, so the next request must run on it without a new start;
    // the closed one takes the link down.
    for (const Fault fault : {Fault::silent, Fault::closed}) {
        SCOPED_TRACE(int(fault));
        server.Misbehave(cmdStartMeasurement, fault);
        // Both halves matter: the request ends as failed and no point is stored.
        EXPECT_EQ(measure(), std::pair(int(TkrProcessEndState::EndStateFailed), 0));
        server.Behave(cmdStartMeasurement);
        // The link that closed is opened again by a new start.
        if (!driver->LinkUp()) {
            ASSERT_TRUE(box.StartTracker());
        }
        EXPECT_EQ(measure(), std::pair(int(TkrProcessEndState::EndStateOk), 1));
    }
    EXPECT_FALSE(QuitMessagePosted());
}

TEST(EsFacadePeerFaultTest, AResultThatIsNotFiniteEndsTheRequestAsFailedAndTheNextOneRuns) {
    ResetQuitMessage();
    UnitsGuard units;
    EsFacadeOnFakeServer linked;
    ASSERT_NO_FATAL_FAILURE(linked.Link(9, 20));
    FakeEmsconServer& server = linked.server;
    TkrUserBox& box = linked.box;
    MessageBoxScript boxes;
    ASSERT_TRUE(box.StartTracker());
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    const auto measure = [&box] {
        MSinglePt acquisition;
        acquisition.sampleOnController.SetValue(true);
        acquisition.samplesPerPt.SetValue(50);
        acquisition.sampleRate.SetValue(100.0);
        acquisition.points.SetValue(1);
        acquisition.frontBack.SetValue(false);
        UBProcessor processor(true, false, 0.0);
        TkrProcessEndState endState;
        endState.ProcessEndCode = -1;
        box.DoMeasurement(&acquisition, &processor, endState, 0);
        return std::pair(endState.ProcessEndCode, int(processor.GetStoredDataSet().GetSize()));
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the distance is not a number; both angles are sound.
    server.Script(cmdStartMeasurement, Reply{true, 0, {}, {Single(2, Shot{30.0, 80.0, nan})}});
    // Empties the recent lines, so the count below covers this measurement only.
    AppLog::TakeRecentLines();
    EXPECT_EQ(measure(), std::pair(int(TkrProcessEndState::EndStateFailed), 0));
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("holds a number that is not finite; dropped."))
                  .size(),
              1);
    // Replaces the bad result. The tracker is not started again, so the next success shows that
    // the link survived.
    server.Script(cmdStartMeasurement, Reply{true, 0, {}, {Single(2, {})}});
    EXPECT_EQ(measure(), std::pair(int(TkrProcessEndState::EndStateOk), 1));
    EXPECT_FALSE(QuitMessagePosted());
}

// A result whose total deviation is not a number leaves the point's RMS
// unknown: a steady point's "RMS Requirement" is not met by it, and a point
// sampled on the controller shows in the RMS monitor as unknown and out of
// tolerance, so with "Don't Use Out of Tol. Pt." it is not used. A result
// with its deviation meets the requirement.
TEST(EsFacadePeerFaultTest, AnUnknownRmsFailsTheSteadyPointsRequirementAndShowsUnknown) {
    ResetQuitMessage();
    UnitsGuard units;
    // The monitor's text checked below ends in "in", so the distance unit is fixed here.
    Units::distunit = 1;
    Units::toolBarModeOn = false;
    EsFacadeOnFakeServer linked;
    ASSERT_NO_FATAL_FAILURE(linked.Link(9, 20));
    FakeEmsconServer& server = linked.server;
    TkrUserBox& box = linked.box;
    MessageBoxScript boxes;
    ASSERT_TRUE(box.StartTracker());
    server.Script(cmdGetMeasurementMode, Reply{true, 0, EsWire().Int(20).Data(), {}});
    // Takes the base class, so steady and single points go through the same request.
    const auto run = [&box](MAcquisition& acquisition) {
        UBProcessor processor(true, false, 0.0);
        TkrProcessEndState endState;
        endState.ProcessEndCode = -1;
        box.DoMeasurement(&acquisition, &processor, endState, 0);
        return std::pair(endState.ProcessEndCode, int(processor.GetStoredDataSet().GetSize()));
    };
    const auto steady = [&run] {
        MSteadyPt acquisition;
        acquisition.sampleOnController.SetValue(true);
        acquisition.samplesPerPt.SetValue(50);
        // Without retries, the first result that misses the requirement ends the request.
        acquisition.retries.SetValue(0);
        return run(acquisition);
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The last of the four deviations is the total. The other three are finite, so only the RMS is
    // unknown.
    const QByteArray unknown = Single(2, {}, 0, {}, {0.00001, 0.00001, 0.00001, nan});
    server.Script(cmdStartMeasurement, Reply{true, 0, {}, {unknown}});
    EXPECT_EQ(steady(), std::pair(int(TkrProcessEndState::EndStateFailed), 0));
    double rms = 0.0;
    // An unknown RMS is told by the return value, not by a number in rms.
    EXPECT_FALSE(box.GetControllerSamplingRMSErr(rms));

    // The requirement is 0.002 in; a known RMS of 0.0004 mm meets it.
    server.Script(cmdStartMeasurement,
                  Reply{true, 0, {}, {Single(2, {}, 0, {}, {0.00001, 0.00001, 0.00001, 4e-7})}});
    // 4e-7 m is about 0.000016 in, far below the requirement.
    EXPECT_EQ(steady(), std::pair(int(TkrProcessEndState::EndStateOk), 1));

    // The monitor open with "Don't Use Out of Tol. Pt." checked: the point
    // of unknown RMS shows as unknown and is not used.
    box.GetTrackerWrapper()->PopRMSMonitor();
    // The wrapper's call hands back no window, so the monitor is looked for among the
    // application's top-level widgets.
    DRMSMonitor* monitor = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<DRMSMonitor*>(window))
            monitor = found;
    }
    ASSERT_NE(monitor, nullptr);
    monitor->CheckDlgButton(DRMSMonitor::IDC_DONT_USE, 1);
    server.Script(cmdStartMeasurement, Reply{true, 0, {}, {unknown}});
    MSinglePt single;
    single.sampleOnController.SetValue(true);
    single.samplesPerPt.SetValue(50);
    single.points.SetValue(1);
    // Here the monitor's check box keeps the point out, where the steady point failed by its own
    // requirement.
    EXPECT_EQ(run(single).second, 0);
    EXPECT_EQ(monitor->GetWatch()->boxes[0]->lines.value(0), QStringLiteral("--- in "));
    EXPECT_EQ(monitor->GetWatch()->backColour, RGB(255, 0, 0));
    box.GetTrackerWrapper()->ToggleRMSMonitor();
    // Deletions asked for with deleteLater wait for an event loop; sending them here destroys a
    // closed window before the box and the link go out of scope.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QuitMessagePosted());
}
