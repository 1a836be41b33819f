// The AT960/930's link to a line scanner on the simulated scanner service:
// the connection and its boxes, the requests that wait for their answers,
// the return-code texts, and the switches between the tracker and the
// scanner with the simulated AT960.
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "lmf9x0rdsfixture.h"
#include "vendor/lmf/simtracker.h"

using namespace Ruvav::Rds::Api;

// The texts begin with a blank because they are appended to a request's context. Code 12 shares
// the text of code 1, and 1000 has one although it lies far above the rest; codes without a text,
// such as 26 and -1, give an empty string, as success does.
TEST(RdsReturnCodeTest, EachCodeHasItsTextAndOthersNone) {
    struct Case {
        int code;
        const char* text;
    };
    for (const Case& c :
         {Case{0, ""}, Case{1, " Received RDSRC_UNKNOWN_ERROR"},
          Case{2, " Received RDSRC_NOT_CONNECTED"},
          Case{11, " Received RDSRC_NOT_SUPPORTED_BY_ARM"},
          Case{12, " Received RDSRC_UNKNOWN_ERROR"},
          Case{16, " Received OBSOLETE_RDSRC_INFINTESPECS_UPDATED"},
          Case{24, " Received RDSRC_SERVER_NOT_AVAILABLE"},
          Case{25, " Received RDSRC_ALREADY_STARTED"}, Case{1000, " Received RDSRC_IN_PROGRESS"},
          Case{26, ""}, Case{999, ""}, Case{-1, ""}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(RDSWindowsMessenger::ReturnCodeText(c.code), QString::fromLatin1(c.text));
    }
}

TEST_F(Lmf9x0RdsTest, TheConnectionShowsTheBoxesItsServiceCallsFor) {
    const QString versionBox =
        QStringLiteral("RDS version 5.1 is installed.\n\nRDS requires v6 or greater for the v6 sdk "
                       "version\nthis interface is now built with to run properly.");
    struct Case {
        const char* name;
        std::function<void(Ruvav::Rds::Sim::Service&)> arrange;
        bool linked;
        QStringList boxes;
    };
    // The first two failures bring a box, while a missing scanner fails silently. An old version
    // brings a box but the link is still made, and a version that could not be read brings none.
    // Version 10.0 guards against comparing as text, where "10" would sort before "6".
    const Case cases[] = {
        {"the window cannot be made",
         [](auto& s) { s.refusals.insert(QStringLiteral("RegisterWrtlObserver"), 6); },
         false,
         {QStringLiteral(
             "Critical Error.\nCould not start RDS Message Window.\n\nPlease try again.")}},
        {"the service not set up for the tracker",
         [](auto& s) { s.configuredForTracker = false; },
         false,
         {QStringLiteral("RDS is not configured to run the tracker.\n\nGo to RDS Control Panel and "
                         "set the Connection to Laser Tracker, and then press OK.")}},
        {"version 5.1", [](auto& s) { s.versionText = QStringLiteral("5.1"); }, true, {versionBox}},
        {"version 6.2", [](auto& s) { s.versionText = QStringLiteral("6.2"); }, true, {}},
        {"version 10.0", [](auto& s) { s.versionText = QStringLiteral("10.0"); }, true, {}},
        {"no version answer", [](auto& s) { s.versionText.clear(); }, true, {}},
        {"no scanner", [](auto& s) { s.scannerStateOnConnect = kScannerDisconnected; }, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // The service has to be arranged before the connection is tried, since the refusal, the
        // version and the scanner state are met while connecting.
        c.arrange(*service);
        MessageBoxScript boxes;
        EXPECT_EQ(driver->ConnectToRds(), c.linked);
        QStringList texts;
        for (const auto& box : boxes.Boxes())
            texts.append(box.text);
        // Comparing the whole list checks number, order and wording together; an empty list means
        // that no box may appear.
        EXPECT_EQ(texts, c.boxes);
        for (const auto& box : boxes.Boxes())
            EXPECT_EQ(box.icon, MB_ICONERROR);
        // Just the version 5.1 row gets past this, being the one that shows a box and still links,
        // so it proves that the connection request goes out in spite of the box.
        if (c.boxes.isEmpty() || !c.linked)
            continue;
        EXPECT_TRUE(service->Log().contains(QStringLiteral("Connect 4 0 3 192.168.0.1")));
    }
}

TEST_F(Lmf9x0RdsTest, TheMajorVersionIsTheNumberBeforeTheFirstPoint) {
    Link();
    struct Case {
        QString text;
        ValueType type;
        int major;
    };
    // The answer may come as text, an integer, a double or four doubles, and the part before the
    // first point counts in each: "5.1.3" gives 5 and "10.0" gives 10. A log-only value and an
    // empty text give -1.
    for (const Case& c :
         {Case{"6.2", ValueType::WideText, 6}, Case{"10.0", ValueType::WideText, 10},
          Case{"5.1.3", ValueType::WideText, 5}, Case{"7", ValueType::Integer, 7},
          Case{"6.2", ValueType::Double, 6}, Case{"6.1.0.3", ValueType::FourDoubles, 6},
          Case{"6.2", ValueType::LogOnly, -1}, Case{"", ValueType::WideText, -1}}) {
        SCOPED_TRACE(c.text.toStdString());
        service->versionText = c.text;
        service->versionType = c.type;
        quint32 took = 0;
        // 0 is not among the expected results, so a call that failed to assign anything would be
        // noticed.
        int major = 0;
        took = Timed([&] { major = Rds().GetRdsMajorVersion(); });
        EXPECT_EQ(major, c.major);
        // The query takes its half second even when the answer is there, unlike the requests of
        // the next test, which return as soon as they are answered.
        EXPECT_NEAR(double(took), 500.0, 20.0);
    }
    // A version whose text runs past its chunk is dropped, not read on.
    service->versionText.clear();
    AppLog::TakeRecentLines();
    // With its version text cleared the service gives no answer of its own, so this handmade chunk
    // is the sole candidate. It is reported before the query starts.
    service->ReportResult(
        kVersionResultId, RDSRC_OK,
        Ruvav::Rds::Sim::Service::ResultChunk(ValueType::WideText, QByteArrayLiteral("6.")));
    // A dropped answer ends like a missing one, in -1. The 6 that can be seen in the short chunk
    // must not be taken for the version.
    EXPECT_EQ(Rds().GetRdsMajorVersion(), -1);
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(QStringLiteral("dropped")));
}

TEST_F(Lmf9x0RdsTest, WaitingRequestsTakeTheirAnswerOrGiveUp) {
    using Service = Ruvav::Rds::Sim::Service;
    struct Case {
        const char* name;
        std::function<void(Service&)> arrange;
        std::function<bool(RDSWindowsMessenger&)> request;
        bool result;
        // 0 stands for an answer that ends the wait at once; the other values are the time after
        // which the request gives up.
        double ms; // how long it waited, about
    };
    const auto position = [](RDSWindowsMessenger& m) {
        return m.PositionToTarget(Vector(1.0, 2.0, 3.0));
    };
    const auto status = [](RDSWindowsMessenger& m) { return m.GetMeasurementStatus(); };
    const auto profile = [](RDSWindowsMessenger& m) {
        return m.SetScanningProfile(QStringLiteral("Fine"));
    };
    // An answer is not yet a success: a position is accepted with code 0 or 1 but not 3, and the
    // status is good in states 2 and 3 but not 1. The limits differ as well, six seconds for
    // position and status and three for the profile.
    const Case cases[] = {
        {"position answered 0", [](Service&) {}, position, true, 0},
        {"position answered 1", [](Service& s) { s.positionToTargetCode = 1; }, position, true, 0},
        {"position answered 3", [](Service& s) { s.positionToTargetCode = 3; }, position, false, 0},
        {"position unanswered", [](Service& s) { s.answersPositionToTarget = false; }, position,
         false, 6000},
        {"status state 1", [](Service& s) { s.measurementStatusState = 1; }, status, false, 0},
        {"status state 2", [](Service& s) { s.measurementStatusState = 2; }, status, true, 0},
        {"status state 3", [](Service& s) { s.measurementStatusState = 3; }, status, true, 0},
        {"status unanswered", [](Service& s) { s.answersMeasurementStatus = false; }, status, false,
         6000},
        {"profile set", [](Service& s) { s.profiles = {QStringLiteral("Fine")}; }, profile, true,
         0},
        {"profile unknown", [](Service&) {}, profile, false, 0},
        {"profile unanswered", [](Service& s) { s.answersSetProfile = false; }, profile, false,
         3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Arranged before the link is made, so that the service behaves this way from its first
        // exchange with the driver.
        c.arrange(*service);
        Link();
        // Starts as the opposite of what is expected, so the check cannot pass unless the request
        // really assigned its result.
        bool result = !c.result;
        const quint32 took = Timed([&] { result = c.request(Rds()); });
        EXPECT_EQ(result, c.result);
        EXPECT_NEAR(double(took), c.ms, 150.0);
    }
}

TEST_F(Lmf9x0RdsTest, APositionGoesToTheServiceInItsFrameAndMillimetres) {
    Link();
    // x of 1 m becomes the second value, 1000, and y of 2 m the first with its sign turned, -2000;
    // z keeps its place. Incoming points are turned the other way, so a change to one direction
    // needs the same change to the other.
    EXPECT_TRUE(Rds().PositionToTarget(Vector(1.0, 2.0, 3.0)));
    EXPECT_EQ(service->Log(), QStringList{QStringLiteral("PositionToTarget -2000 1000 3000 ''")});
}

TEST_F(Lmf9x0RdsTest, ARefusedRequestIsReportedUnderItsContext) {
    Link();
    struct Case {
        const char* request;
        std::function<bool(RDSWindowsMessenger&)> call;
        int code;
        const char* text;
    };
    // Each text is the request's context followed by the text of the code. Code 77 has none, so
    // its context stands alone without a trailing blank.
    const Case cases[] = {
        {"PositionToTarget", [](auto& m) { return m.PositionToTarget(Vector(1, 0, 0)); }, 2,
         "Position To Target Received RDSRC_NOT_CONNECTED"},
        {"RequestMeasurementStatus", [](auto& m) { return m.GetMeasurementStatus(); }, 3,
         "Get Measurement Status Received RDSRC_EXECUTION_FAILED"},
        {"RequestScanningProfiles", [](auto& m) { return m.GetScanningProfiles(); }, 12,
         "Get Scanning Profiles Received RDSRC_UNKNOWN_ERROR"},
        {"SetScanningProfile", [](auto& m) { return m.SetScanningProfile(QStringLiteral("x")); }, 5,
         "Set Scanning Profile Received RDSRC_INVALID_PARAMETER"},
        {"RequestPrismPosition", [](auto& m) { return m.GetPrismPosition(); }, 77,
         "Get Prism Position"},
        {"StartMeasurement", [](auto& m) { return m.StartMeasurement(); }, 1000,
         "Start Measurement Received RDSRC_IN_PROGRESS"},
        {"StopMeasurement", [](auto& m) { return m.StopMeasurement(); }, 25,
         "Stop Measurement Received RDSRC_ALREADY_STARTED"},
        {"SetWrtlChannel", [](auto& m) { return m.SetWrtlChannel(4); }, 8,
         "Set WRTL Channel Received RDSRC_INSTRUMENT_NOT_CONNECTED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        callback.calls.clear();
        // The assignment replaces the refusals of the previous row, so exactly one request is
        // refused at a time.
        service->refusals = {{QString::fromLatin1(c.request), c.code}};
        EXPECT_FALSE(c.call(Rds()));
        // The same text goes to the status line and to the report, once each. Comparing whole
        // lists would show a second message, which is why the calls are cleared before each row.
        EXPECT_EQ(Texts("SetStatusText"), QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(ReportLines(), QStringList{QString::fromLatin1(c.text)});
    }
    // A failing answer of the status query is reported as well.
    callback.calls.clear();
    // With no refusal left the request is accepted, and the failure now sits in the code of the
    // answer, 19. It is reported under the same context as a refusal would be.
    service->refusals.clear();
    service->measurementStatusCode = 19;
    EXPECT_FALSE(Rds().GetMeasurementStatus());
    EXPECT_EQ(ReportLines(), QStringList{"Get Measurement Status Received RDSRC_NO_ANSWER"});
}

// ---- Switching -----------------------------------------------------------------------------

class Lmf9x0SwitchTest : public Lmf9x0RdsTest {
public:
    // The driver started on an AT960 at its own address, as on site, locked
    // on a target.
    void StartAtAddress() {
        // The simulated tracker has to be registered at its address before the driver starts and
        // connects there. A failed ASSERT in a helper ends the helper and not the calling test.
        PlaceAtAddress();
        ASSERT_TRUE(driver->StartTracker());
        Deliver();
        // Calls and log lines of the start-up are cleared away, so that the tests count just what
        // their own steps cause.
        callback.calls.clear();
        AppLog::TakeRecentLines();
    }
    void PlaceAtAddress() {
        site = lmf::SimTracker::Register(kAddress, lmf::SimModel::AT9x0);
        site->SetIdentity(QStringLiteral("AT960"), QStringLiteral("S-77"), QStringLiteral("AT"));
        // The target stands straight ahead and level at 5 m. The test of the failed switch relies
        // on it: its first poll expects the distance 5 and the vertical angle 90.
        site->PlaceTarget(0.0, 90.0, 5.0);
        driver->StartParams().connectToTracker = true;
        ASSERT_TRUE(driver->SetTrackerIP(kAddress));
    }
    // A probe with two tips selected on the tracker at the address, as its
    // operator leaves it before the start; an empty tip name: no tip.
    void SelectProbe(const QString& probe, const QString& tip) {
        // Both tips are added whatever is selected, so a test can make the other tip's definition
        // active and see whether the start-up changes it.
        site->AddProbe(probe, {{QStringLiteral("Tip 1"), 1}, {QStringLiteral("Tip 2"), 1}}, 2);
        site->SetSelectedTarget(probe);
        // The tip is set after its probe has been selected. This has to be done before
        // StartTracker, as the start-up is what looks at the selection.
        ASSERT_TRUE(site->SetSelectedTip(probe, tip));
    }
    QString ActiveName() const {
        Reflector active;
        driver->GetActiveReflector(active);
        return active.name;
    }
    inline static const QString kAddress = QStringLiteral("10.1.2.3");
    // The test's hold on the tracker at the address. Through it a test plays the operator and the
    // hardware while the driver talks to the same tracker; PlaceAtAddress replaces it for each
    // fresh driver.
    std::shared_ptr<lmf::SimTracker> site;
};

TEST_F(Lmf9x0SwitchTest, ExplicitSwitchesHandTheTrackerToTheScannerAndBack) {
    StartAtAddress();
    driver->rdsAutoSwitching = false;
    // The automatic way obeys rdsAutoSwitching and refuses here, while SwitchToRDS below works
    // with the same setting and leaves it false afterwards.
    EXPECT_FALSE(driver->SwitchLmfToRds()) << "automatic switching off";
    EXPECT_FALSE(driver->scannerActive);

    EXPECT_TRUE(driver->SwitchToRDS());
    EXPECT_TRUE(driver->scannerActive);
    EXPECT_FALSE(driver->rdsAutoSwitching) << "only for the switch";
    // The tracker counts as not started while the scanner holds it; started and scannerActive
    // change places with each switch.
    EXPECT_FALSE(driver->m_Status.started);
    EXPECT_TRUE(driver->m_Status.validDistance) << "the scanner measures (state 2)";
    EXPECT_TRUE(service->Log().contains(QStringLiteral("Connect 4 0 3 10.1.2.3")));
    // The flag is static and so outlives this driver. Left set, it would keep a later start-up
    // from taking over the target selected on the tracker.
    EXPECT_FALSE(RuvavLMFLowLevel::lmfRdsSwitching);

    // Meanwhile the tracker's side refuses.
    const std::vector<std::pair<const char*, std::function<bool(RuvavLMFLowLevel&)>>> refused = {
        {"Home", [](RuvavLMFLowLevel& d) { return d.Home(Reflector(), 5.0); }},
        {"Jog",
         [](RuvavLMFLowLevel& d) { return d.Jog(Vector(0, 1, 0), true, false, false, false); }},
        {"ChangeFace", [](RuvavLMFLowLevel& d) { return d.ChangeFace(); }},
        {"PollPosition",
         [](RuvavLMFLowLevel& d) {
             Vector dhv;
             return d.PollPosition(dhv, false);
         }},
        {"TerminateTracker", [](RuvavLMFLowLevel& d) { return d.TerminateTracker(); }},
        {"ShutDownTracker", [](RuvavLMFLowLevel& d) { return d.ShutDownTracker(); }},
        {"InitTracker", [](RuvavLMFLowLevel& d) { return d.InitTracker(); }},
    };
    // Every operation in the table must return false while the scanner is active, the two that
    // shut the tracker down included.
    for (const auto& [name, operation] : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(operation(*driver));
    }
    // Asking for the side that is already active succeeds, so callers need not check first.
    EXPECT_TRUE(driver->SwitchToRDS()) << "already there";

    // Cleared so that the single cloud counted below can only come from the switch back.
    callback.clouds.clear();
    service->ClearLog();
    EXPECT_TRUE(driver->SwitchToLMF());
    EXPECT_FALSE(driver->scannerActive);
    EXPECT_TRUE(driver->m_Status.started);
    EXPECT_FALSE(driver->rdsAutoSwitching);
    EXPECT_TRUE(service->Log().contains(QStringLiteral("Disconnect")));
    ASSERT_EQ(callback.clouds.size(), 1u) << "the empty cloud that closes the scan";
    EXPECT_TRUE(callback.clouds.front().empty());
    EXPECT_FALSE(RuvavLMFLowLevel::lmfRdsSwitching);
    EXPECT_FALSE(RuvavLMFLowLevel::returningToLmf);
    EXPECT_TRUE(driver->SwitchToLMF()) << "already there";
}

TEST_F(Lmf9x0SwitchTest, AFailedSwitchToTheScannerTakesTheTrackerBackAndSaysWhy) {
    using Service = Ruvav::Rds::Sim::Service;
    struct Case {
        const char* name;
        std::function<void(Lmf9x0SwitchTest&)> arrange;
        int boxes;
    };
    // The failures strike at different depths: with the service stopped not even the window
    // registers, while the other two get as far as the service. The missing scanner is the one
    // that shows no box.
    const Case cases[] = {
        // Its window cannot register with a service that is not there.
        {"no service running", [](Lmf9x0SwitchTest&) { Service::Stop(); }, 1},
        {"no scanner on the service",
         [](Lmf9x0SwitchTest& t) { t.service->scannerStateOnConnect = kScannerDisconnected; }, 0},
        {"the service not set up for the tracker",
         [](Lmf9x0SwitchTest& t) { t.service->configuredForTracker = false; }, 1},
    };
    const QString reason = QStringLiteral(
        "The scanner could not be connected through RDS; the tracker is used through LMF again.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Started anew for each row because the first row stops it.
        service = Service::Start();
        StartAtAddress();
        // The fault is arranged after the start on the tracker, so that the switch fails and not
        // the start.
        c.arrange(*this);
        // The tracker reports where its target is, 5 m straight ahead.
        site->DeliverPosition(0);
        Deliver();
        MessageBoxScript boxes;
        EXPECT_FALSE(driver->SwitchToRDS());
        // The box, where there is one, comes from the connection attempt. The reason checked below
        // is given in all three rows, also where no box appeared.
        EXPECT_EQ(int(boxes.Boxes().size()), c.boxes);
        EXPECT_FALSE(driver->scannerActive);
        EXPECT_TRUE(driver->m_Status.started) << "back on the tracker";
        EXPECT_FALSE(RuvavLMFLowLevel::lmfRdsSwitching);
        EXPECT_FALSE(RuvavLMFLowLevel::returningToLmf);
        QStringList statusTexts;
        for (const auto& call : callback.CallsOf(QStringLiteral("SetStatusText")))
            statusTexts.append(call.args.join(QString()));
        EXPECT_TRUE(statusTexts.contains(reason));
        QStringList reports;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            reports.append(call.args.join(QLatin1Char('|')));
        // The arguments are joined with a bar, so this checks the heading and the reason as parts
        // of one report, and not as two reports that happen to hold them.
        EXPECT_TRUE(reports.contains(QStringLiteral("Connecting to RDS Failed|") + reason));

        // The tracker answers again: the first poll answers where its target
        // stood, as nothing moved it; its next point is heard once, at every
        // event point, and the poll answers that.
        Deliver();
        Vector first;
        ASSERT_TRUE(driver->PollPosition(first, false));
        EXPECT_NEAR(first.x, 5.0, 1e-3);
        EXPECT_NEAR(first.z, 90.0, 1e-3);
        // Hand-offs made so far are counted and not cleared, since the return to the tracker may
        // have produced some; the check below looks for exactly one more.
        const auto handOffsBefore = callback.CallsOf(QStringLiteral("OnDataReady")).size();
        callback.dataReadyCount = 0;
        site->DeliverResults(
            {{.kind = lmf::SimResult::Point3D, .horizontalAngle = 30.0, .distance = 4.0}});
        Deliver();
        Vector dhv;
        ASSERT_TRUE(driver->PollPosition(dhv, false));
        EXPECT_NEAR(dhv.x, 4.0, 1e-6);
        // The tracker counts the horizontal angle the other way round: its 30 degrees are the
        // driver's 330.
        EXPECT_NEAR(dhv.y, 330.0, 1e-6);
        // Coming back must not leave the driver connected twice to the tracker's events. One point
        // would then be handed over twice, and a source would show two sinks instead of one in the
        // last check.
        EXPECT_EQ(callback.CallsOf(QStringLiteral("OnDataReady")).size(), handOffsBefore + 1);
        EXPECT_EQ(callback.dataReadyCount, 1);
        EXPECT_EQ(SinksAtSources(driver->SinkConnections()),
                  QList<int>(int(driver->SinkConnections().size()), 1));
    }
}

TEST_F(Lmf9x0SwitchTest, TheScannerLeavingItsProbeTakesTheTrackerBackWhenSwitchingIsAutomatic) {
    struct Case {
        int state;
        bool automatic;
        bool back;
    };
    // With automatic switching on, states 20, 21, 23, 28 and 31 give the tracker back, while 12,
    // 22, 24 and 32 keep the scanner. The last two rows repeat 21 and 23 with it off: the same
    // reports then change nothing.
    for (const Case& c :
         {Case{20, true, true}, Case{21, true, true}, Case{23, true, true}, Case{28, true, true},
          Case{31, true, true}, Case{12, true, false}, Case{22, true, false}, Case{24, true, false},
          Case{32, true, false}, Case{21, false, false}, Case{23, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.state << (c.automatic ? " automatic" : ""));
        Fresh();
        StartAtAddress();
        // The setting of the row is applied after this call, because SwitchLmfToRds refuses when
        // automatic switching is off and the scanner would not be reached.
        ASSERT_TRUE(driver->SwitchLmfToRds());
        driver->rdsAutoSwitching = c.automatic;
        service->ReportMeasurementState(c.state, {});
        Deliver();
        EXPECT_EQ(driver->scannerActive, !c.back);
        // Both flags are checked, so that a driver which left the scanner without starting the
        // tracker again would fail.
        EXPECT_EQ(driver->m_Status.started, c.back);
    }
}

TEST_F(Lmf9x0SwitchTest, AnUnconfirmedDisconnectionLeavesTheScannerAfterTenSeconds) {
    StartAtAddress();
    ASSERT_TRUE(driver->SwitchToRDS());
    // The service still accepts the disconnection but does not confirm it. The switch waits ten
    // seconds for the confirmation, then goes on and counts as a success.
    service->confirmsDisconnect = false;
    const quint32 took = Timed([&] { EXPECT_TRUE(driver->SwitchToLMF()); });
    EXPECT_GE(took, 10000u);
    EXPECT_LT(took, 11000u);
    EXPECT_FALSE(driver->scannerActive);
}

TEST_F(Lmf9x0SwitchTest, AToolBarHostIsToldOfBothSwitches) {
    StartAtAddress();
    // The mode is static and shared with other tests, so it is saved here and put back. Between
    // the two stand EXPECTs, which do not leave the function when they fail and so let the
    // restoring line be reached.
    const bool toolBar = Units::toolBarModeOn;
    Units::toolBarModeOn = true;
    EXPECT_TRUE(driver->SwitchToRDS());
    EXPECT_TRUE(driver->SwitchToLMF());
    Units::toolBarModeOn = toolBar;
    QStringList hostErrors;
    for (const auto& call : callback.CallsOf(QStringLiteral("UpdateVXIRCStatusErrorMsg")))
        hostErrors.append(call.args.value(0));
    // Each switch sends one message, in the order of the switches. value(0) gives an empty string
    // for a call without arguments, which would then show up as a difference.
    EXPECT_EQ(hostErrors, (QStringList{"Connecting to RDS", "Disconnecting from RDS"}));
    EXPECT_EQ(Count("OnSetVXIRCBeamStateWaiting"), 2);
    // The poll count starts again after each switch: the tracker, reconnected
    // on its target on the way back, reads ready.
    EXPECT_EQ(Count("ResetStatusPollCount"), 2);
}

TEST_F(Lmf9x0SwitchTest, TheDisconnectionEndsTheScannerLinkFirst) {
    StartAtAddress();
    // ConnectToRds links to the scanner without the switch, so the tracker's side has not been
    // handed over when the disconnection begins.
    ASSERT_TRUE(driver->ConnectToRds());
    ASSERT_TRUE(driver->scannerActive);
    service->ClearLog();
    // Disconnecting the tracker has to take the scanner link down with it; otherwise the driver
    // would still count the scanner as active with no tracker behind it.
    EXPECT_TRUE(driver->DisconnectTracker());
    EXPECT_TRUE(service->Log().contains(QStringLiteral("Disconnect")));
    EXPECT_FALSE(driver->scannerActive);
}

// The start-up's look at the selected probe runs outside the switch to the
// scanner, on the way back too; its reading of the measurement status only
// outside any switch.
TEST_F(Lmf9x0SwitchTest, TheStartUpTakesTheTargetOverOutsideTheSwitchToTheScanner) {
    struct Case {
        const char* name;
        bool switching;
        bool returning;
        bool takesOver;
        bool readsStatus;
    };
    const QString probe = QStringLiteral("T-Probe 12345");
    const QString other = probe + QStringLiteral("~Tip 1");
    // The second flag marks the direction and is set together with the first on the way back. The
    // target is taken over unless the switch leads to the scanner, and the status is read just
    // when neither flag is set.
    for (const Case& c : {Case{"no switch", false, false, true, true},
                          Case{"the switch to the scanner", true, false, false, false},
                          Case{"the switch back", true, true, true, false}}) {
        SCOPED_TRACE(c.name);
        Fresh();
        PlaceAtAddress();
        SelectProbe(probe, QStringLiteral("Tip 2"));
        // The first start loads the definitions of both tips; without it the other tip could not
        // be made active below.
        ASSERT_TRUE(driver->StartTracker()) << "the definitions loaded";
        // Another definition made active, as the host may have.
        ASSERT_TRUE(driver->reflectors->SetActiveReflectorByName(other));
        // The flags are set by hand around the second start, so its behaviour during a switch is
        // seen without a scanner taking part.
        RuvavLMFLowLevel::lmfRdsSwitching = c.switching;
        RuvavLMFLowLevel::returningToLmf = c.returning;
        // 0 serves as a mark: the start-up's reading of the measurement status turns it into 1, so
        // a 0 afterwards means that nothing was read.
        driver->targetSearchState = 0;
        const bool started = driver->StartTracker();
        // The static flags are put back before the result is asserted, because a failing ASSERT
        // leaves the function and would pass them on to the next test.
        RuvavLMFLowLevel::lmfRdsSwitching = false;
        RuvavLMFLowLevel::returningToLmf = false;
        ASSERT_TRUE(started);
        EXPECT_EQ(ActiveName(), c.takesOver ? probe + QStringLiteral("~Tip 2 M2") : other);
        EXPECT_EQ(driver->targetSearchState, c.readsStatus ? 1 : 0);
    }
}

TEST_F(Lmf9x0SwitchTest, TheStartUpTakesOverTheProbeSelectedOnTheTracker) {
    struct Case {
        const char* name;
        QString probe;
        QString tip;
        QString active;
        int faceId;
        bool scanner;
    };
    // The tip decides as much as the probe. A scanner with a selected tip leads straight to the
    // scanner, one without stays on the tracker; a probe without a tip is still taken over, under
    // its plain name.
    const Case cases[] = {
        {"a probe's selected tip, with the probe's face", QStringLiteral("T-Probe 12345"),
         QStringLiteral("Tip 2"), QStringLiteral("T-Probe 12345~Tip 2 M2"), 1, false},
        {"a scanner's selected tip: the switch to the scanner", QStringLiteral("LAS 20 7788"),
         QStringLiteral("Tip 1"), QStringLiteral("LAS 20 7788~Tip 1"), -1, true},
        {"a scanner without a selected tip stays on the tracker", QStringLiteral("LAS 20 7788"),
         QString(), QString(), -1, false},
        {"a probe without a selected tip: the probe measured without one",
         QStringLiteral("T-Probe 12345"), QString(), QStringLiteral("T-Probe 12345"), -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        service = Ruvav::Rds::Sim::Service::Start();
        PlaceAtAddress();
        SelectProbe(c.probe, c.tip);
        MessageBoxScript boxes;
        ASSERT_TRUE(driver->StartTracker());
        Deliver();
        EXPECT_EQ(driver->scannerActive, c.scanner);
        // The service must have been asked to connect in exactly the row that ends on the scanner;
        // in the others not even an attempt may be logged.
        EXPECT_EQ(service->Log().contains(QStringLiteral("Connect 4 0 3 10.1.2.3")), c.scanner);
        // The row of the scanner without a tip names no definition, so just the side the driver
        // ended on is checked there.
        if (c.active.isEmpty())
            continue;
        Reflector active;
        driver->GetActiveReflector(active);
        EXPECT_EQ(active.name, c.active);
        // -1 marks a row that makes no claim about the face; only the probe with a selected tip
        // expects one.
        if (c.faceId >= 0) {
            EXPECT_EQ(active.currentFaceId, c.faceId);
        }
    }
}

TEST_F(Lmf9x0SwitchTest, TheWayBackFromTheScannerTakesOverTheProbeSelectedOnTheTracker) {
    // The library knows the T-Probe from the start; the way back reloads
    // nothing while it switches.
    PlaceAtAddress();
    // The probe is known but not yet selected. Added after the start, it would have no definition
    // to make active on the way back.
    site->AddProbe(QStringLiteral("T-Probe 12345"),
                   {{QStringLiteral("Tip 1"), 1}, {QStringLiteral("Tip 2"), 1}}, 2);
    ASSERT_TRUE(driver->StartTracker());
    Deliver();
    // With automatic switching off the two explicit calls alone move the driver between tracker
    // and scanner.
    driver->rdsAutoSwitching = false;
    ASSERT_TRUE(driver->SwitchToRDS());
    // While the scanner holds the tracker, its operator picks up the T-Probe.
    site->SetSelectedTarget(QStringLiteral("T-Probe 12345"));
    ASSERT_TRUE(site->SetSelectedTip(QStringLiteral("T-Probe 12345"), QStringLiteral("Tip 2")));
    // The tracker is started again on the way back, and that start-up finds the tip selected in
    // the meantime, although no selection was reported to the driver while the scanner was active.
    ASSERT_TRUE(driver->SwitchToLMF());
    Deliver();
    EXPECT_FALSE(driver->scannerActive);
    EXPECT_EQ(ActiveName(), QStringLiteral("T-Probe 12345~Tip 2 M2"));
    Reflector active;
    driver->GetActiveReflector(active);
    // The face has to come along with the tip, giving the same result as a plain start with this
    // tip selected.
    EXPECT_EQ(active.currentFaceId, 1);
}
