// The area and patch scans on the controller: the settings they arm, the
// profile's checks, the values they write, the estimate they show and the
// answers to a start that fails.
#include "kestrane/base/units.h"
#include "lmfatsscanfixture.h"
#include "vendor/lmf/simtracker.h"

#include <cmath>
#include <utility>

using namespace lmf;

namespace {

// The defaults describe a scan that starts, so a test names only the field it varies. Designated
// initialisers must follow the order of declaration, so moving a field breaks the callers that
// name several.
struct ScanArgs {
    int accuracy = 1;
    int signalFilter = 0;
    double aoi = 45.0;
    double minDistance = 0.0;
    double maxDistance = 60.0;
    bool sendCloud = false;
    bool separateClouds = false;
};

} // namespace

class LmfAtsAreaScanTest : public LmfAtsScanTest {
public:
    void SetUp() override {
        LmfAtsScanTest::SetUp();
        // One usable perimeter on the controller.
        AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
        // Must come after the region is added: NothingRunsWithoutAnIdleTracker expects the
        // simulator's log and the host's calls to be empty from here on.
        Settle();
    }
    bool Area(const ScanArgs& a = {}) {
        return driver->MeasureAreaScan(a.accuracy, a.signalFilter, a.aoi, a.minDistance,
                                       a.maxDistance, a.sendCloud, a.separateClouds);
    }
    bool Patch(const ScanArgs& a = {}) {
        return driver->MeasurePatchScan(a.accuracy, a.signalFilter, a.aoi, a.minDistance,
                                        a.maxDistance, a.sendCloud, a.separateClouds);
    }
    // Looks the profile up by name on every call, so it is not a stale object after a test has
    // renewed the controller. The patch scan uses this same profile.
    LmfPtr<LmfAreaScanProfile> Profile() const {
        return ProfileNamed(tracker, QStringLiteral("Area Scan")).Query<LmfAreaScanProfile>();
    }
    bool Measuring() const { return IsVariantTrue(tracker->Measurement()->IsMeasuring()); }
};

TEST_P(LmfAtsAreaScanTest, AStartedScanArmsItsSettingsAndTheController) {
    // Everything up to the start is given a value the start must change, so that each check below
    // proves a reset and not an untouched default.
    driver->m_pointTarget = 4;
    driver->m_pointCount = 4;
    driver->m_bLineScanActive = driver->m_bRingScanActive = driver->m_bDeliverDirectly = true;
    driver->m_scanStripeIndex = 7;
    driver->m_scanRegionIndex = 3;
    driver->dataReady.AddPt(Vector(1, 2, 3), 0.0);
    ASSERT_TRUE(Area({.sendCloud = true, .separateClouds = false}));
    EXPECT_TRUE(driver->m_bAreaScanActive);
    EXPECT_FALSE(driver->m_bLineScanActive || driver->m_bRingScanActive ||
                 driver->m_bDeliverDirectly);
    EXPECT_TRUE(driver->m_bScanSendsCloud);
    EXPECT_FALSE(driver->m_bScanSeparateClouds);
    // The two counters restart differently: the stripe index at 0, the region index at 1.
    EXPECT_EQ(driver->m_scanStripeIndex, 0);
    EXPECT_EQ(driver->m_scanRegionIndex, 1);
    EXPECT_EQ(driver->m_pointTarget, 0);
    EXPECT_EQ(driver->m_pointCount, 0);
    EXPECT_TRUE(driver->dataReady.IsEmpty());
    EXPECT_TRUE(Measuring());
    // The profile must also be the selected one on the controller, since setting its values alone
    // does not choose it.
    EXPECT_EQ(ProfileNamed(tracker, QStringLiteral("Area Scan"))->Name(),
              tracker->Measurement()->Profiles()->Selected()->Name());
    EXPECT_TRUE(driver->IsAreaScanRunning());
}

// A host region across the tracker's zero direction, from 300 to 60 degrees
// of the tracker's horizontal angle, is written as one piece, each edge less
// than half a turn long as written: its scan starts.
TEST_P(LmfAtsAreaScanTest, ARegionAcrossTheZeroDirectionIsWrittenInOnePieceAndScanned) {
    ScanRegions regions;
    VectorArray corners;
    for (const auto& [hz, v] :
         {std::pair{300.0, 80.0}, {60.0, 80.0}, {60.0, 100.0}, {300.0, 100.0}})
        corners.Add(World(hz, v, 5.0));
    AddPerimeter(regions.AddRegion(), corners);
    ASSERT_TRUE(driver->SetRuvavScanRegions(regions, true, false));
    const auto points =
        ControllerRegions()->Item(0)->Perimeters()->Item(0).Query<LmfPerimeterPolygon>()->Points();
    // The region added in SetUp has three points, so a count of four shows that item 0 is the
    // region just written. It also guards the indexing below.
    ASSERT_EQ(points->Count(), 4);
    for (int k = 0; k < 4; ++k) {
        // The index wraps, so the edge from the last corner back to the first is checked too.
        // Whole turns are taken out when the direction is compared, so 420 counts as 60.
        const double from = points->Item(k)->Hz()->Value();
        const double to = points->Item((k + 1) % 4)->Hz()->Value();
        // Written as 300 and 60 the edge would span 240 degrees, the long way round. Written as
        // 300 and 420, or as -60 and 60, it spans 120 and crosses zero.
        EXPECT_LT(std::abs(to - from), 180.0) << k;
        // The same directions as the corners.
        EXPECT_NEAR(std::remainder(from - (k == 0 || k == 3 ? 300.0 : 60.0), 360.0), 0.0, 1e-9);
    }
    EXPECT_TRUE(Area());
    EXPECT_TRUE(Measuring());
}

TEST_P(LmfAtsAreaScanTest, TheDistanceWindowIsLimited) {
    struct Case {
        double min, max;
        double storedMin, storedMax;
    };
    // A minimum below 0 is raised to 0 and a maximum above 60 is lowered to 60, without refusing
    // the scan. Values inside the window, and 60 itself, are stored unchanged.
    for (const Case& c :
         {Case{-0.5, 75.0, 0.0, 60.0}, Case{0.5, 60.0, 0.5, 60.0}, Case{2.0, 59.5, 2.0, 59.5}}) {
        SCOPED_TRACE(c.min);
        Fresh();
        ASSERT_TRUE(Area({.minDistance = c.min, .maxDistance = c.max}));
        EXPECT_DOUBLE_EQ(driver->m_scanMinDistance, c.storedMin);
        EXPECT_DOUBLE_EQ(driver->m_scanMaxDistance, c.storedMax);
    }
}

TEST_P(LmfAtsAreaScanTest, TheAccuracyAndTheSignalFilterAreMapped) {
    // Index 0, 1 and 2 write 2, 1 and 0. The fourth entry is not compared, because index 3 leaves
    // the profile's accuracy as it was.
    const qint32 accuracies[] = {2, 1, 0, -1};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        Fresh();
        Profile()->Accuracy()->SetValue(1);
        // For index 3 the profile starts at 2 instead of 1, so finding 2 afterwards shows that the
        // controller's own setting was kept.
        if (index == 3)
            Profile()->Accuracy()->SetValue(2);
        ASSERT_TRUE(Area({.accuracy = index}));
        EXPECT_EQ(Profile()->Accuracy()->Value(), index == 3 ? 2 : accuracies[index]);
    }
    struct Filter {
        bool enabled;
        double level;
    };
    // Index 0 switches the filter off and leaves its level alone. Index 1 to 3 switch it on with
    // level 0, 1 and 2. Index 4 switches it on and keeps the level already on the controller, here
    // the preset 9.
    const Filter filters[] = {{false, 9.0}, {true, 0.0}, {true, 1.0}, {true, 2.0}, {true, 9.0}};
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE(index);
        Fresh();
        LmfPtr<LmfSignalFilter> signal;
        // The filter is found by its type, since a query for another kind gives null, so its place
        // in the list does not matter.
        const auto list = Profile()->Filters();
        for (int i = 0; i < list->Count(); ++i)
            if (const auto found = list->Item(i).Query<LmfSignalFilter>())
                signal = found;
        ASSERT_TRUE(signal);
        signal->Level()->SetValue(9.0);
        // Enabled starts as the opposite of what is expected, so a start that does not write it
        // fails the check.
        signal->Enabled()->SetValue(index == 0 ? VARIANT_TRUE : VARIANT_FALSE);
        ASSERT_TRUE(Area({.signalFilter = index}));
        EXPECT_EQ(IsVariantTrue(signal->Enabled()->Value()), filters[index].enabled);
        EXPECT_DOUBLE_EQ(signal->Level()->Value(), filters[index].level);
    }
}

TEST_P(LmfAtsAreaScanTest, TheIncidenceFilterTakesItsLimitsAndRefusesBeyond) {
    struct Case {
        double aoi;
        bool started;
    };
    // Both ends of the range are allowed: 0 and 90 start a scan, while 90.5 and -0.1 are refused
    // and not clamped, unlike the distances.
    for (const Case& c :
         {Case{0.0, true}, Case{90.0, true}, Case{90.5, false}, Case{-0.1, false}}) {
        SCOPED_TRACE(c.aoi);
        // Needed between rows: a scan started by the row before would still be measuring, and its
        // limit would still be in the profile.
        Fresh();
        const quint32 before = Now();
        EXPECT_EQ(Area({.aoi = c.aoi}), c.started);
        EXPECT_EQ(Measuring(), c.started);
        const auto incidence = Profile()->Filters()->Item(0).Query<LmfAngleOfIncidenceFilter>();
        if (c.started) {
            EXPECT_DOUBLE_EQ(incidence->Limit()->Value(), c.aoi);
            continue;
        }
        // The profile's own limit is still there, so the range check comes before the write. The
        // row before wrote 90, which would show here if the profile had not been renewed.
        EXPECT_DOUBLE_EQ(incidence->Limit()->Value(), 80.0);
        EXPECT_GE(Now() - before, 3500u);
        EXPECT_EQ(Args("SetPromptText"), QStringList({"Range Error"}));
        const QString text = QStringLiteral("AOI Filter Min,Max = 0.00,90.00 Degrees");
        EXPECT_EQ(Args("SetStatusText"), QStringList({text}));
        EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"), QStringList({text}));
        // A refused scan must not leave the driver believing that an area scan is running.
        EXPECT_FALSE(driver->m_bAreaScanActive);
    }
}

TEST_P(LmfAtsAreaScanTest, TheProfileNeedsRegionsAndAPerimeterOfThreePoints) {
    struct Case {
        const char* name;
        QList<QList<Vector>> regions;
        bool patch;
        // An empty status means that the scan has to start.
        QString status;
        QString box;
        quint32 pause;
    };
    const QString none =
        QStringLiteral("Not Enough Scan Points Defined! You must add a valid Perimeter.");
    // One perimeter of three points anywhere is enough: in the second row the first region has a
    // single point and the scan still starts. In the first row no region gets beyond two points.
    // With no regions at all the text names the kind of scan asked for, and a box appears as well.
    const Case cases[] = {
        // Its pause handles nothing, so the virtual clock stands still.
        {"two points", {{{0, 90, 5}, {1, 90, 5}}, {{0, 90, 5}}}, false, none, {}, 0},
        {"three points", {{{0, 90, 5}}, {{0, 90, 5}, {1, 90, 5}, {1, 91, 5}}}, false, {}, {}, 0},
        {"no regions",
         {},
         false,
         QStringLiteral("Area Scan Profile on the controller has no Regions defined."),
         QStringLiteral("Area Scan Profile on the controller has no Regions defined."),
         0},
        {"no patches",
         {},
         true,
         QStringLiteral("Patch Scan Profile on the controller has no Regions defined."),
         QStringLiteral("Patch Scan Profile on the controller has no Regions defined."),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Removes the usable region, which would otherwise let every row start.
        ControllerRegions()->Clear();
        for (const auto& region : c.regions)
            AddControllerRegion(region);
        Settle();
        // The recorder keeps boxes from earlier rows, so only the increase is checked.
        const int boxesBefore = int(boxes.Boxes().size());
        const quint32 before = Now();
        const bool started = c.patch ? Patch() : Area();
        EXPECT_EQ(started, c.status.isEmpty());
        EXPECT_EQ(Measuring(), started);
        EXPECT_GE(Now() - before, c.pause);
        // For a row that starts, this also demands that no empty status text was written.
        EXPECT_EQ(Args("SetStatusText").contains(c.status), !c.status.isEmpty());
        if (!c.box.isEmpty()) {
            EXPECT_TRUE(Args("SetPromptText").contains(QStringLiteral("Measurement Error")));
            ASSERT_EQ(int(boxes.Boxes().size()), boxesBefore + 1);
            EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Measurement Error"));
            EXPECT_EQ(boxes.Boxes().last().text, c.box);
        }
    }
}

TEST_P(LmfAtsAreaScanTest, AMissingProfileOrOneOfAnotherKindEndsTheScan) {
    // With no profile of that name the scan ends after a pause and without a box.
    sim->RemoveProfile(QStringLiteral("Area Scan"));
    quint32 before = Now();
    EXPECT_FALSE(Area());
    EXPECT_GE(Now() - before, 3500u);
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    // The name is now found, but the object is not an area scan profile, so the query for that
    // kind fails and a box says so. The patch scan gives the same text because it looks for the
    // same profile.
    sim->AddPlainProfile(QStringLiteral("Area Scan"));
    EXPECT_FALSE(Patch());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Measurement Error"));
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Could not locate an Area Scan mode on the controller."));
    // In tool-bar mode the host is told and the scan waits instead.
    Units::toolBarModeOn = true;
    // Separates the calls of the next scan from those already recorded, as the host must get
    // exactly one message.
    Settle();
    before = Now();
    EXPECT_FALSE(Area());
    EXPECT_GE(Now() - before, 3500u);
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"),
              QStringList({"Could not locate an Area Scan mode on the controller."}));
    // Still the one box from the patch scan; tool-bar mode added none.
    EXPECT_EQ(boxes.Boxes().size(), 1);
}

TEST_P(LmfAtsAreaScanTest, TheEstimateIsShownAndWaitedForOnlyWhenOffered) {
    // In milliseconds: 3600000 for one hour, 120000 for two minutes and 3456 for the rest, which
    // gives 1::2::3.456. The status and the progress take whole seconds, so 3723.456 becomes 3723.
    sim->SetDuration(QStringLiteral("AreaScanRegion"), 3723456);
    quint32 before = Now();
    ASSERT_TRUE(Area());
    EXPECT_GE(Now() - before, 750u);
    EXPECT_EQ(Args("SetPromptText"),
              QStringList({"Estimated Scan Time: Hrs::Min::Sec =\n   1::2::3.456"}));
    EXPECT_EQ(Args("SetStatusText"), QStringList({"Estimated Seconds = 3723"}));
    ASSERT_EQ(host.CallsOf(QStringLiteral("SetProgress")).size(), 1);
    EXPECT_EQ(host.CallsOf(QStringLiteral("SetProgress"))[0].args, QStringList({"0", "3723"}));

    Fresh();
    // The controller gives no estimate. That is no error: zeros are shown, the wait of 750 ms is
    // left out and the scan starts.
    sim->AnswerNothingNext(QStringLiteral("LmfAreaScanProfile.EstimatedDuration"));
    before = Now();
    ASSERT_TRUE(Area());
    EXPECT_LT(Now() - before, 750u);
    EXPECT_EQ(Args("SetPromptText"),
              QStringList({"Estimated Scan Time: Hrs::Min::Sec =\n   0::0::0.000"}));
    EXPECT_EQ(Args("SetStatusText"), QStringList({"Estimated Seconds = 0"}));
    EXPECT_EQ(host.CallsOf(QStringLiteral("SetProgress"))[0].args, QStringList({"0", "0"}));
}

TEST_P(LmfAtsAreaScanTest, UnmetPreconditionsAreReportedAndTheScanStarts) {
    sim->BreakBeam();
    Deliver();
    Settle();
    // Makes sure the broken beam really left a condition unmet, without which the checks below
    // would prove nothing.
    ASSERT_GT(tracker->Measurement()->Status()->Conditions()->Count(), 0);
    EXPECT_TRUE(Area());
    EXPECT_FALSE(host.calls.isEmpty());
    // The driver reads the conditions one at a time to report them. They are information only and
    // do not hold the start back.
    EXPECT_TRUE(LmfCalls("LmfMeasurementConditions.Item").size() > 0);
    EXPECT_TRUE(Measuring());
}

TEST_P(LmfAtsAreaScanTest, AFailedStartClearsTheFlagBeforeItsAnswer) {
    struct Case {
        const char* name;
        SimFailure failure;
        QStringList prompts;
        int reportCalls;
        quint32 pause;
    };
    // Only the LMF exception and the other exception pause, for 3000 and 3500 ms. The report
    // callback runs once for a COM error and for the other exception, but not for an LMF
    // exception. An empty LMF exception ends the scan with no answer.
    const Case cases[] = {
        {"COM error", SimFailure::ComError, {"described"}, 1, 0},
        {"LMF exception", SimFailure::LmfException, {"described"}, 0, 3000},
        {"empty LMF exception", SimFailure::NullException, {}, 0, 0},
        {"other", SimFailure::Other, {"Measurement Failed"}, 1, 3500},
    };
    for (const Case& c : cases) {
        for (const bool patch : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (patch ? " patch" : " area"));
            Fresh();
            // Set beforehand so that false at the end can only come from the failed start clearing
            // it.
            driver->m_bAreaScanActive = true;
            QList<bool> flagAtPrompt;
            // Notes the flag at the moment each prompt is shown, because a check after the call
            // could not tell whether it was cleared before or after the answer. The estimate is
            // skipped, as it is shown before the start is tried.
            host.onPrompt = [&](const QString& text) {
                if (!text.startsWith(QStringLiteral("Estimated")))
                    flagAtPrompt.append(driver->m_bAreaScanActive);
            };
            // Only the final call fails, so the checks and the estimate have already gone through
            // when the answer is given.
            sim->FailNext(QStringLiteral("LmfMeasurement.StartMeasurement"), c.failure, E_FAIL,
                          1841402);
            const quint32 before = Now();
            EXPECT_FALSE(patch ? Patch() : Area());
            EXPECT_FALSE(driver->m_bAreaScanActive);
            EXPECT_GE(Now() - before, c.pause);
            // The first prompt is the estimate; what follows belongs to the answer.
            QStringList prompts = Args("SetPromptText").mid(1);
            // The word is a marker for a text supplied by the tracker, so only the number of
            // prompts is compared.
            if (c.prompts == QStringList({"described"})) {
                EXPECT_EQ(prompts.size(), 1);
            } else {
                EXPECT_EQ(prompts, c.prompts);
            }
            // One false for each answering prompt: the lengths must match as well, so a prompt
            // that was not observed fails too.
            EXPECT_EQ(flagAtPrompt, QList<bool>(prompts.size(), false));
            EXPECT_EQ(host.Count(QStringLiteral("OnReportDataAvailable")), c.reportCalls);
            if (c.failure == SimFailure::Other) {
                EXPECT_EQ(ReportLines(),
                          QStringList({"Measurement Failed|Exception when trying to measure"}));
            }
        }
    }
}

TEST_P(LmfAtsAreaScanTest, NothingRunsWithoutAnIdleTracker) {
    // Both scans must return before they make a single call to the tracker or the host; the empty
    // log and call list show that.
    const auto check = [&](const char* name) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Area());
        EXPECT_FALSE(Patch());
        EXPECT_TRUE(sim->Log().isEmpty());
        EXPECT_TRUE(host.calls.isEmpty());
        EXPECT_DOUBLE_EQ(driver->m_scanMaxDistance, 60.0);
    };
    driver->m_bScannerActive = true;
    check("scanner active");
    driver->m_bScannerActive = false;
    // The flag is static and shared by all drivers, so it has to be set back below or it would
    // block scans in later tests.
    LmfAtsDriverBase::s_bSwitchingLmfLas = true;
    check("switching to the scanner");
    LmfAtsDriverBase::s_bSwitchingLmfLas = false;
    // Comes last because the tracker is not attached again in this test.
    driver->m_pLmfTracker = nullptr;
    check("no tracker");
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsAreaScanTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
