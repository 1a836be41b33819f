// The AT960/930's continuous scans on the simulated AT960: when they refuse,
// the profile asked for even without hardware, the limits of the period and
// the increment, the point limit, the failed starts' reports, and the touch
// probe's trigger.
#include "lmf9x0measurefixture.h"

using namespace lmf;

class Lmf9x0ScansTest : public Lmf9x0MeasureTest {
public:
    // The switching flag is a static member, so it outlives the driver of a single test. Clearing
    // it here keeps a test that left early from making the scans of later tests refuse.
    void TearDown() override {
        RuvavLMFLowLevel::lmfRdsSwitching = false;
        Lmf9x0MeasureTest::TearDown();
    }
    // Reads the selection back from the tracker's measurement profiles, not from a driver field,
    // so it needs driver->lmfTracker to be set. The no-tracker refusal case must therefore not
    // call it.
    QString SelectedProfile() {
        return driver->lmfTracker->Measurement()->Profiles()->Selected()->Name();
    }
    // The period in milliseconds as the controller's profile holds it, which shows what the driver
    // really wrote.
    double Period() {
        return Profile(QStringLiteral("Continuous Time"))
            .Query<LmfContinuousTimeProfile>()
            ->TemporalPeriod()
            ->Value();
    }
    QStringList Reports() const { return Texts("OnReportDataAvailable"); }
};

using ScanCall = std::function<bool(RuvavLMFLowLevel&)>;

// The first argument is the increment in metres and the fourth is the point limit, where 0 means
// no limit.
const ScanCall kSpatial = [](RuvavLMFLowLevel& d) {
    return d.MeasureSpatialScan(0.01, 10.0, 5, 0, false);
};
// The first argument is a rate in hertz, which the driver turns into a period; the third is the
// point limit.
const ScanCall kTemporal = [](RuvavLMFLowLevel& d) {
    return d.MeasureTemporalScan(2.0, 1, 0, false);
};

TEST_F(Lmf9x0ScansTest, ScansRefuseWhileTheScannerLinkHoldsTheTrackerOrASwitchRuns) {
    struct Case {
        const char* name;
        std::function<void(RuvavLMFLowLevel&)> hold;
        ScanCall scan;
    };
    const auto scanner = [](RuvavLMFLowLevel& d) { d.scannerActive = true; };
    const auto switching = [](RuvavLMFLowLevel&) { RuvavLMFLowLevel::lmfRdsSwitching = true; };
    const auto noTracker = [](RuvavLMFLowLevel& d) { d.lmfTracker = nullptr; };
    const Case cases[] = {
        {"spatial, scanner link active", scanner, kSpatial},
        {"temporal, scanner link active", scanner, kTemporal},
        {"spatial, during a switch", switching, kSpatial},
        {"temporal, during a switch", switching, kTemporal},
        {"temporal, no tracker", noTracker, kTemporal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        sim->SetInitialized(false);
        Deliver();
        // Setting up the case leaves entries of its own, so both records are emptied after the
        // events are delivered and before the hold. What is found afterwards can only come from
        // the refused scan.
        sim->ClearLog();
        callback.calls.clear();
        c.hold(*driver);
        EXPECT_FALSE(c.scan(*driver));
        // No preconditions read, no profile selected, nothing said.
        EXPECT_TRUE(sim->Log().isEmpty());
        EXPECT_TRUE(callback.calls.empty());
        // The flag does not belong to the driver under test, so without this reset the cases after
        // a switching one would refuse for the wrong reason.
        RuvavLMFLowLevel::lmfRdsSwitching = false;
    }
}

TEST_F(Lmf9x0ScansTest, EachScanOutcomeAsTheCaseSays) {
    // The profile is checked in the failing cases too, because it is selected before the range
    // check and the start. Boxes are written as "caption: text", and pauseMs is the time the call
    // itself must take.
    struct Case {
        const char* name;
        std::function<void(Lmf9x0ScansTest&)> prepare;
        ScanCall scan;
        bool answer;
        QString profile;
        QStringList boxes;
        QStringList reports;
        quint32 pauseMs;
    };
    // The text expected for 0 Hz, a rate that has no finite period. "%f" prints six decimals, so
    // the limits read 10.000000,1000.000000 and must match those set in the loop below.
    const QString period = QStringLiteral("Temporal Period Min,Max = %1,%2 ms")
                               .arg(QString::asprintf("%f", 10.0), QString::asprintf("%f", 1000.0));
    const Case cases[] = {
        {"temporal without hardware still asks the controller",
         [](Lmf9x0ScansTest& t) { t.callback.withoutHardware = true; },
         kTemporal,
         true,
         "Continuous Time",
         {},
         {},
         0},
        {"spatial without hardware still asks the controller",
         [](Lmf9x0ScansTest& t) { t.callback.withoutHardware = true; },
         kSpatial,
         true,
         "Continuous Distance",
         {},
         {},
         0},
        {"temporal at 0 Hz",
         [](Lmf9x0ScansTest&) {},
         [](RuvavLMFLowLevel& d) { return d.MeasureTemporalScan(0.0, 1, 0, false); },
         false,
         "Continuous Time",
         {"Range Error: " + period},
         {},
         0},
        {"increment outside its limits, in inches",
         [](Lmf9x0ScansTest& t) {
             // The limits are held in metres but shown in the chosen unit: 0.0254 m becomes
             // 1.000000 in and 0.254 m becomes 10.000000 in. The 0.3 m asked for is about 11.8 in,
             // above the maximum.
             Units::distunit = 1;
             t.sim->SetLimits(QStringLiteral("SpatialIncrement"), 0.0254, 0.254);
         },
         [](RuvavLMFLowLevel& d) { return d.MeasureSpatialScan(0.3, 10.0, 5, 0, false); },
         false,
         "Continuous Distance",
         {"Range Error: Spatial Increment Min,Max = 1.000000,10.000000 in"},
         {},
         0},
        {"temporal start fails unexpectedly",
         [](Lmf9x0ScansTest& t) {
             // A failure of kind Other gives a fixed text and a 3500 ms pause, unlike the
             // LmfException of the last test, which pauses 3000 ms.
             t.sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), SimFailure::Other);
         },
         kTemporal,
         false,
         "Continuous Time",
         {},
         {"Ruvav StartMeasurement Failed|Exception calling Ruvav StartMeasurement() in Temporal "
          "Scan"},
         3500},
        {"spatial start fails unexpectedly",
         [](Lmf9x0ScansTest& t) {
             t.sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), SimFailure::Other);
         },
         kSpatial,
         false,
         "Continuous Distance",
         {},
         {"Measurement Failed|Exception when trying to measure"},
         3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Set before prepare so that a case can still change the simulator. The 2 Hz of kTemporal
        // needs 500 ms, which lies inside these limits.
        sim->SetLimits(QStringLiteral("TemporalPeriod"), 10.0, 1000.0);
        const MessageBoxScript script;
        c.prepare(*this);
        const quint32 start = Now();
        EXPECT_EQ(c.scan(*driver), c.answer);
        EXPECT_NEAR(double(Now() - start), double(c.pauseMs), 20.0);
        EXPECT_EQ(SelectedProfile(), c.profile);
        QStringList boxes;
        for (const auto& box : script.Boxes())
            boxes.append(box.caption + ": " + box.text);
        EXPECT_EQ(boxes, c.boxes);
        EXPECT_EQ(Reports(), c.reports);
        // A value out of range is never written.
        if (!c.boxes.isEmpty()) {
            // Only the two range errors expect a box, so a non-empty list serves as the mark of an
            // out-of-range case.
            EXPECT_TRUE(LmfCalls(QStringLiteral("LmfRangedDouble.SetValue")).isEmpty());
        }
    }
}

// The period is 1000 ms divided by the rate, so 2 Hz gives 500 ms. The start is looked up in the
// log as well, since a true answer alone would not show that the controller was asked.
TEST_F(Lmf9x0ScansTest, TwoHertzWritesFiveHundredMilliseconds) {
    EXPECT_TRUE(driver->MeasureTemporalScan(2.0, 1, 0, false));
    EXPECT_DOUBLE_EQ(Period(), 500.0);
    EXPECT_FALSE(LmfCalls(QStringLiteral("LmfMeasurement.StartMeasurement")).isEmpty());
}

TEST_F(Lmf9x0ScansTest, APointLimitStopsTheScanAndLimitZeroRunsOn) {
    UseReflector(Maker3D(0.0));
    // Five results against a limit of three, so two arrive after the scan should have ended.
    QList<SimResult> five;
    for (int i = 0; i < 5; ++i)
        five.append({.kind = SimResult::Stream3D, .horizontalAngle = double(i), .distance = 3.0});
    EXPECT_TRUE(driver->MeasureTemporalScan(2.0, 1, 3, false));
    EXPECT_EQ(driver->expectedPointCount, 3);
    EXPECT_EQ(driver->receivedPointCount, 0);
    // Set by hand so that the later KillTimer can tell: it returns false only if reaching the
    // limit has already removed the timer.
    driver->Messenger().SetTimer(LMFWindowsMessenger::kPointTimer, 100);
    sim->ClearLog();
    sim->DeliverResults(five);
    Deliver();
    // The fourth and fifth results are not counted, and the stop is sent once, not again for each
    // surplus point.
    EXPECT_EQ(driver->receivedPointCount, 3);
    EXPECT_FALSE(driver->Messenger().KillTimer(LMFWindowsMessenger::kPointTimer));
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfMeasurement.StopMeasurement")).size(), 1);

    EXPECT_TRUE(driver->MeasureSpatialScan(0.01, 10.0, 5, 0, false));
    sim->ClearLog();
    sim->DeliverResults(five);
    Deliver();
    // Five and not eight: starting a scan sets the count left by the previous one back to zero.
    EXPECT_EQ(driver->receivedPointCount, 5);
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfMeasurement.StopMeasurement")).isEmpty());
    // Only the process's stop ends it.
    EXPECT_TRUE(driver->continuousMeasuring);
    EXPECT_TRUE(driver->Stop(0));
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfMeasurement.StopMeasurement")).size(), 1);
}

TEST_F(Lmf9x0ScansTest, TheTouchProbeTriggerIsTheTouchTriggerWithoutLimit) {
    // A leftover limit of 9 makes the reset to 0 visible; with 0 here the check below would prove
    // nothing.
    driver->expectedPointCount = 9;
    EXPECT_TRUE(driver->SetExternalTriggerForTMACTouchProbe(true));
    EXPECT_EQ(SelectedProfile(), QStringLiteral("Touch Trigger"));
    EXPECT_EQ(driver->expectedPointCount, 0);
    // The acquisition mode keeps the base answer and leaves the controller be.
    sim->ClearLog();
    EXPECT_FALSE(driver->SetHardwareAcquisitionMode(1));
    EXPECT_TRUE(sim->Log().isEmpty());
}

TEST_F(Lmf9x0ScansTest, AnLmfExceptionAtTheStartIsReportedWholeOnlyByTheTemporalScan) {
    // Must be the same code as the one given to FailNext below, since the expected prompt and
    // report are built from its texts.
    const SimErrorText texts = SimErrorTexts(200004);
    const QString whole = texts.title + "|" + texts.description + "|" + texts.hint;
    struct Case {
        const char* name;
        ScanCall scan;
        QStringList reports;
    };
    const Case cases[] = {
        {"temporal", kTemporal, {whole}},
        {"spatial", kSpatial, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), SimFailure::LmfException,
                      E_FAIL, 200004);
        const quint32 start = Now();
        EXPECT_FALSE(c.scan(*driver));
        EXPECT_NEAR(double(Now() - start), 3000.0, 20.0);
        // Both scans show the description as a prompt, so the operator sees the cause even where
        // the spatial scan reports nothing.
        EXPECT_EQ(Texts("SetPromptText"), QStringList{texts.description});
        EXPECT_EQ(Reports(), c.reports);
    }
}
