// The line and ring scans on the controller and the two continuous scans:
// the settings they arm, the profile's checks, the ring values kept within
// their ranges, the refusal while a ring scan runs and the answers to a
// start that fails.
#include "kestrane/base/units.h"
#include "lmfatsscanfixture.h"
#include "vendor/lmf/simtracker.h"

using namespace lmf;

namespace {

struct RingArgs {
    double lineToLine = 0.01;
    double pointToPoint = 0.001;
    double refDistance = 5.0;
    double maxZenith = 150.0;
    double minZenith = 30.0;
};

// A failed start: its form, the report calls it makes and its pause (ms).
struct StartFailure {
    const char* name;
    SimFailure failure;
    int reportCalls;
    quint32 pause;
};

const char* const kRingSettings[] = {"MinimumZenith", "MaximumZenith", "RingSpacing",
                                     "RingPointSpacing", "ReferenceDistance"};

} // namespace

class LmfAtsFurtherScansTest : public LmfAtsScanTest {
public:
    void SetUp() override {
        LmfAtsScanTest::SetUp();
        AddControllerLine();
        Settle();
    }
    void AddControllerLine() {
        const auto points = ControllerLines()->Add()->Polylines()->Add()->Points();
        points->Add(0, 90, 5);
        points->Add(1, 90, 5);
    }
    bool Line(double min = 0.0, double max = 60.0, bool cloud = false) {
        return driver->MeasureLineScan(1, min, max, cloud, true);
    }
    bool Ring(const RingArgs& a = {}) {
        return driver->MeasureRingScan(1, 0.0, 60.0, true, a.lineToLine, a.pointToPoint,
                                       a.refDistance, a.maxZenith, a.minZenith);
    }
    LmfPtr<LmfRingScanProfile> RingProfile() const {
        return ProfileNamed(tracker, QStringLiteral("Ring Scan")).Query<LmfRingScanProfile>();
    }
    QList<double> RingValues() const {
        const auto p = RingProfile();
        return {p->MinimumZenith()->Value(), p->MaximumZenith()->Value(), p->RingSpacing()->Value(),
                p->PointSpacing()->Value(), p->ReferenceDistance()->Value()};
    }
    bool Measuring() const { return IsVariantTrue(tracker->Measurement()->IsMeasuring()); }
    QString Selected() const { return tracker->Measurement()->Profiles()->Selected()->Name(); }
};

TEST_P(LmfAtsFurtherScansTest, LineAndRingScansArmTheirOwnFlagAndSettings) {
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "line");
        Fresh();
        AddControllerLine();
        driver->m_bAreaScanActive = driver->m_bDeliverDirectly = true;
        driver->m_bScanSeparateClouds = false;
        driver->m_scanStripeIndex = 7;
        driver->m_scanRegionIndex = 3;
        // A counted measurement that reached its limit would drop every
        // point of the scan.
        driver->m_pointTarget = driver->m_pointCount = 5;
        driver->dataReady.AddPt(Vector(1, 2, 3), 0.0);
        ASSERT_TRUE(ring ? Ring() : Line(-1.0, 75.0, true));
        EXPECT_EQ(driver->m_bLineScanActive, !ring);
        EXPECT_EQ(driver->m_bRingScanActive, ring);
        EXPECT_FALSE(driver->m_bAreaScanActive || driver->m_bDeliverDirectly);
        EXPECT_TRUE(driver->m_bScanSendsCloud);
        EXPECT_FALSE(driver->m_bScanSeparateClouds) << "not touched";
        EXPECT_DOUBLE_EQ(driver->m_scanMinDistance, 0.0);
        EXPECT_DOUBLE_EQ(driver->m_scanMaxDistance, 60.0);
        EXPECT_EQ(driver->m_scanStripeIndex, 0);
        EXPECT_EQ(driver->m_scanRegionIndex, 1);
        EXPECT_EQ(driver->m_pointTarget, 0);
        EXPECT_EQ(driver->m_pointCount, 0);
        EXPECT_TRUE(driver->dataReady.IsEmpty());
        EXPECT_TRUE(Measuring());
        EXPECT_EQ(Selected(), ring ? QStringLiteral("Ring Scan") : QStringLiteral("Line Scan"));
        EXPECT_FALSE(driver->IsAreaScanRunning());
        EXPECT_EQ(driver->IsLineScanRunning(), !ring);
    }
}

TEST_P(LmfAtsFurtherScansTest, RingValuesAreKeptWithinTheirRangesAndWrittenInOrder) {
    struct Case {
        const char* name;
        double wanted;
        double written;
    };
    const Case cases[] = {{"below", 5.0, 10.0},
                          {"at the minimum", 10.0, 10.0},
                          {"inside", 15.0, 15.0},
                          {"at the maximum", 20.0, 20.0},
                          {"above", 25.0, 20.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        for (const char* setting : kRingSettings)
            sim->SetLimits(QString::fromLatin1(setting), 10.0, 20.0);
        Settle();
        ASSERT_TRUE(Ring({c.wanted, c.wanted, c.wanted, c.wanted, c.wanted}));
        // Every value is settled before the first is written.
        const QStringList calls = LmfCalls(QStringLiteral("LmfRangedDouble."));
        EXPECT_EQ(RingValues(), QList<double>(5, c.written));
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        const int firstWrite = int(calls.indexOf(QStringLiteral("LmfRangedDouble.SetValue")));
        ASSERT_GE(firstWrite, 0);
        EXPECT_EQ(calls.mid(firstWrite),
                  QStringList(5, QStringLiteral("LmfRangedDouble.SetValue")));
    }
    // Each argument reaches its own parameter.
    Fresh();
    ASSERT_TRUE(Ring({0.02, 0.002, 7.5, 120.0, 40.0}));
    EXPECT_EQ(RingValues(), QList<double>({40.0, 120.0, 0.02, 0.002, 7.5}));
}

TEST_P(LmfAtsFurtherScansTest, ARingScanStillMeasuringRefusesTheNext) {
    ASSERT_TRUE(Ring());
    Settle();
    driver->m_scanMaxDistance = 12.0;
    const QList<double> before = RingValues();
    const quint32 start = Now();
    EXPECT_FALSE(Ring({0.05, 0.005, 9.0, 100.0, 50.0}));
    EXPECT_GE(Now() - start, 2000u);
    const QString text =
        QStringLiteral("Cannot start a measurement when another measurement is in progress.");
    EXPECT_EQ(Args("SetPromptText"), QStringList({text}));
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"), QStringList({text}));
    EXPECT_TRUE(driver->m_bRingScanActive);
    EXPECT_DOUBLE_EQ(driver->m_scanMaxDistance, 12.0) << "no setting touched";
    EXPECT_EQ(RingValues(), before);
}

TEST_P(LmfAtsFurtherScansTest, ALineProfileWithoutLinesOrOfAnotherKindEndsTheScan) {
    ControllerLines()->Clear();
    Settle();
    EXPECT_FALSE(Line());
    EXPECT_FALSE(Measuring());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Measurement Error"));
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Line Scan Profile on the controller has no Lines defined."));
    EXPECT_TRUE(Args("SetPromptText").isEmpty());

    const QString noLineMode =
        QStringLiteral("Could not locate a Line Scan mode on the controller.");
    const QString noRingMode =
        QStringLiteral("Could not locate a Ring Scan mode on the controller.");
    for (const bool ring : {false, true}) {
        SCOPED_TRACE(ring ? "ring" : "line");
        Fresh();
        MessageBoxScript boxes;
        sim->RemoveProfile(ring ? QStringLiteral("Ring Scan") : QStringLiteral("Line Scan"));
        quint32 start = Now();
        EXPECT_FALSE(ring ? Ring() : Line());
        EXPECT_GE(Now() - start, 3500u);
        EXPECT_TRUE(boxes.Boxes().isEmpty());

        sim->AddPlainProfile(ring ? QStringLiteral("Ring Scan") : QStringLiteral("Line Scan"));
        Settle();
        EXPECT_FALSE(ring ? Ring() : Line());
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Measurement Error"));
        EXPECT_EQ(boxes.Boxes()[0].text, ring ? noRingMode : noLineMode);
        EXPECT_EQ(Args("SetPromptText"),
                  ring ? QStringList() : QStringList({QStringLiteral("Measurement Error")}));
        EXPECT_EQ(Args("SetStatusText"), ring ? QStringList() : QStringList({noLineMode}));
        EXPECT_FALSE(driver->m_bLineScanActive || driver->m_bRingScanActive);
    }
}

TEST_P(LmfAtsFurtherScansTest, TheEstimateComesFromTheScansProfile) {
    sim->SetDuration(QStringLiteral("LineScanLine"), 61500);
    ASSERT_TRUE(Line());
    EXPECT_EQ(Args("SetPromptText"),
              QStringList({"Estimated Scan Time: Hrs::Min::Sec =\n   0::1::1.500"}));
    Fresh();
    sim->SetDuration(QStringLiteral("RingScan"), 3723456);
    ASSERT_TRUE(Ring());
    EXPECT_EQ(Args("SetStatusText"), QStringList({"Estimated Seconds = 3723"}));
}

TEST_P(LmfAtsFurtherScansTest, AFailedStartClearsTheFlagAndSendsTheExceptionAsLines) {
    const StartFailure cases[] = {
        {"COM error", SimFailure::ComError, 1, 0},
        {"LMF exception", SimFailure::LmfException, 1, 3000},
        {"empty LMF exception", SimFailure::NullException, 0, 0},
        {"other", SimFailure::Other, 1, 3500},
    };
    for (const StartFailure& c : cases) {
        for (const bool ring : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (ring ? " ring" : " line"));
            Fresh();
            AddControllerLine();
            Settle();
            bool& flag = ring ? driver->m_bRingScanActive : driver->m_bLineScanActive;
            QList<bool> flagAtReport;
            host.onPrompt = [&](const QString& text) {
                if (!text.startsWith(QStringLiteral("Estimated")))
                    flagAtReport.append(flag);
            };
            sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), c.failure, E_FAIL,
                          1841402);
            const quint32 start = Now();
            EXPECT_FALSE(ring ? Ring() : Line());
            EXPECT_FALSE(flag);
            EXPECT_FALSE(Measuring());
            EXPECT_GE(Now() - start, c.pause);
            EXPECT_EQ(flagAtReport, QList<bool>(flagAtReport.size(), false));
            EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), c.reportCalls);
            if (c.failure == SimFailure::LmfException) {
                // The exception's title, description and hint, after its pause.
                EXPECT_EQ(ReportLines().size(), 1);
                EXPECT_EQ(ReportLines()[0].split(QLatin1Char('|')).size(), 3);
            }
        }
    }
}

TEST_P(LmfAtsFurtherScansTest, NothingRunsWithoutAnIdleTracker) {
    driver->m_bScannerActive = true;
    EXPECT_FALSE(Line());
    EXPECT_FALSE(Ring());
    // The continuous scans clear the scan flags first.
    driver->m_bLineScanActive = driver->m_bRingScanActive = true;
    EXPECT_FALSE(driver->MeasureSpatialScan(0.01, 0.0, 1, 0, false));
    EXPECT_FALSE(driver->m_bLineScanActive || driver->m_bRingScanActive);
    driver->m_bAreaScanActive = true;
    EXPECT_FALSE(driver->MeasureTemporalScan(10.0, 1, 0, false));
    EXPECT_FALSE(driver->m_bAreaScanActive);
    EXPECT_TRUE(sim->Log().isEmpty());
    EXPECT_TRUE(host.calls.isEmpty());
}

// ---- The continuous scans -------------------------------------------------------------

TEST_P(LmfAtsFurtherScansTest, TheSpatialIncrementIsCheckedInTheUsersUnit) {
    struct Case {
        double increment;
        bool started;
    };
    for (const Case& c : {Case{0.001, true}, Case{0.0009, false}, Case{1.0, true}}) {
        SCOPED_TRACE(c.increment);
        Fresh();
        MessageBoxScript boxes;
        Units::distunit = 4; // millimetres
        sim->SetLimits(QStringLiteral("SpatialIncrement"), 0.001, 1.0);
        driver->m_bLineScanActive = driver->m_bRingScanActive = true;
        EXPECT_EQ(driver->MeasureSpatialScan(c.increment, 0.0, 1, 0, false), c.started);
        EXPECT_FALSE(driver->m_bLineScanActive || driver->m_bRingScanActive);
        EXPECT_EQ(Selected(), QStringLiteral("Continuous Distance"));
        EXPECT_EQ(Measuring(), c.started);
        if (c.started)
            continue;
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Range Error"));
        EXPECT_EQ(boxes.Boxes()[0].text,
                  QStringLiteral("Spatial Increment Min,Max = 1.000000,1000.000000 mm"));
    }
}

TEST_P(LmfAtsFurtherScansTest, TheTemporalRateBecomesThePeriod) {
    const auto period = [&] {
        return ProfileNamed(tracker, QStringLiteral("Continuous Time"))
            .Query<LmfContinuousTimeProfile>()
            ->TemporalPeriod()
            ->Value();
    };
    ProfileNamed(tracker, QStringLiteral("Continuous Time"))
        .Query<LmfContinuousTimeProfile>()
        ->TemporalPeriod()
        ->SetValue(50.0);
    ASSERT_TRUE(driver->MeasureTemporalScan(10.0, 1, 0, false));
    EXPECT_DOUBLE_EQ(period(), 100.0);

    Fresh();
    EXPECT_FALSE(driver->MeasureTemporalScan(0.0, 1, 0, false));
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfRangedDouble.SetValue")).isEmpty());
    EXPECT_FALSE(Measuring());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Temporal Period Min,Max = 1.000000,100000.000000 ms"));

    // In tool-bar mode the host is told and the scan waits instead.
    Fresh();
    MessageBoxScript toolBarBoxes;
    Units::toolBarModeOn = true;
    const quint32 start = Now();
    EXPECT_FALSE(driver->MeasureTemporalScan(0.0, 1, 0, false));
    EXPECT_GE(Now() - start, 3500u);
    EXPECT_TRUE(toolBarBoxes.Boxes().isEmpty());
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"),
              QStringList({"Temporal Period Min,Max = 1.000000,100000.000000 ms"}));
}

TEST_P(LmfAtsFurtherScansTest, TheTemporalPeriodIsCheckedAgainstTheProfilesRange) {
    struct Case {
        double rateHz;
        bool started;
        double periodMs; // written, or left as it was
    };
    for (const Case& c : {Case{100.0, true, 10.0}, Case{1.0, true, 1000.0}, Case{1000.0, true, 1.0},
                          Case{0.5, false, 50.0}}) {
        SCOPED_TRACE(c.rateHz);
        Fresh();
        MessageBoxScript caseBoxes;
        sim->SetLimits(QStringLiteral("TemporalPeriod"), 1.0, 1000.0);
        const auto period = ProfileNamed(tracker, QStringLiteral("Continuous Time"))
                                .Query<LmfContinuousTimeProfile>()
                                ->TemporalPeriod();
        period->SetValue(50.0);
        EXPECT_EQ(driver->MeasureTemporalScan(c.rateHz, 1, 0, false), c.started);
        EXPECT_DOUBLE_EQ(period->Value(), c.periodMs);
        EXPECT_EQ(Measuring(), c.started);
        if (c.started) {
            EXPECT_TRUE(caseBoxes.Boxes().isEmpty());
            continue;
        }
        ASSERT_EQ(caseBoxes.Boxes().size(), 1);
        EXPECT_EQ(caseBoxes.Boxes()[0].text,
                  QStringLiteral("Temporal Period Min,Max = 1.000000,1000.000000 ms"));
    }
}

TEST_P(LmfAtsFurtherScansTest, AContinuousScanArmsItsLimitAndAnswersAFailedStart) {
    driver->m_pointCount = 9;
    driver->dataReady.AddPt(Vector(1, 2, 3), 0.0);
    ASSERT_TRUE(driver->MeasureSpatialScan(0.01, 0.0, 1, 3, false));
    EXPECT_EQ(driver->m_pointTarget, 3);
    EXPECT_EQ(driver->m_pointCount, 0);
    EXPECT_TRUE(driver->dataReady.IsEmpty());

    const StartFailure cases[] = {
        {"COM error", SimFailure::ComError, 1, 0},
        {"LMF exception", SimFailure::LmfException, 0, 3000},
        {"other", SimFailure::Other, 1, 3500},
    };
    for (const StartFailure& c : cases) {
        for (const bool spatial : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (spatial ? " spatial" : " temporal"));
            Fresh();
            sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), c.failure, E_FAIL,
                          1841402);
            const quint32 start = Now();
            EXPECT_FALSE(spatial ? driver->MeasureSpatialScan(0.01, 0.0, 1, 0, false)
                                 : driver->MeasureTemporalScan(10.0, 1, 0, false));
            EXPECT_GE(Now() - start, c.pause);
            EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), c.reportCalls);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsFurtherScansTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);

// ---- Counted scans on the started drivers --------------------------------------------

class LmfAtsCountedScansTest : public LmfAtsScanTest {
public:
    void SetUp() override {
        LmfAtsScanTest::SetUp();
        StartOnSimulator();
        const auto points = ControllerLines()->Add()->Polylines()->Add()->Points();
        points->Add(0, 90, 5);
        points->Add(1, 90, 5);
        Settle();
    }
    int Stops() const {
        return int(sim->Log().count(QStringLiteral("LmfMeasurement.StopMeasurement")));
    }
};

TEST_P(LmfAtsCountedScansTest, ASpatialScanWithAPointLimitStopsAtIt) {
    ASSERT_TRUE(driver->MeasureSpatialScan(0.01, 0.0, 1, 3, false));
    sim->DeliverMeasurements(5, 1);
    Deliver();
    EXPECT_EQ(driver->m_pointCount, 3);
    EXPECT_EQ(driver->dataReady.GetSize(), 3);
    EXPECT_EQ(Stops(), 1);
    EXPECT_FALSE(IsVariantTrue(tracker->Measurement()->IsMeasuring()));
}

TEST_P(LmfAtsCountedScansTest, ALineScanAfterACountedScanThatReachedItsLimitDeliversItsPoints) {
    ASSERT_TRUE(driver->MeasureTemporalScan(10.0, 1, 2, false));
    sim->DeliverMeasurements(3, 1);
    Deliver();
    ASSERT_EQ(driver->m_pointCount, 2);
    ASSERT_EQ(Stops(), 1);
    host.handOffs.clear();

    ASSERT_TRUE(driver->MeasureLineScan(1, 0.0, 60.0, false, true));
    SimScanPoint point;
    point.horizontalAngle = 10.0;
    point.verticalAngle = 80.0;
    point.distance = 5.0;
    point.region = 1;
    sim->DeliverScanPoints({point, point, point}, 3);
    Deliver();
    ASSERT_EQ(host.handOffs.size(), 1);
    EXPECT_EQ(host.handOffs[0].size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsCountedScansTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
