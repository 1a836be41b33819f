// The scan regions and lines on the controller: the writers and readers
// with the host's world, the controller's limits and items, their texts and
// failures; the camera dialog's slots, its closing, the loading before a
// scan, the read-back after editing and the estimate of a host profile.
#include "framework/log.h"
#include "kestrane/base/units.h"
#include "lmfatsscanfixture.h"
#include "vendor/lmf/simtracker.h"

using namespace lmf;

namespace {

// The controller's point at index k of perimeter j of region i: Hz, V, distance.
Vector ControllerPoint(const LmfPtr<LmfScanRegions>& regions, int i, int j, int k) {
    const auto point =
        regions->Item(i)->Perimeters()->Item(j).Query<LmfPerimeterPolygon>()->Points()->Item(k);
    return Vector(point->Hz()->Value(), point->V()->Value(), point->Distance()->Value());
}

Vector ControllerLinePoint(const LmfPtr<LmfScanLines>& lines, int i, int j, int k) {
    const auto point = lines->Item(i)->Polylines()->Item(j)->Points()->Item(k);
    return Vector(point->Hz()->Value(), point->V()->Value(), point->Distance()->Value());
}

void ExpectSamePoints(const VectorArray& a, const VectorArray& b) {
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int i = 0; i < a.GetSize(); ++i)
        EXPECT_TRUE(a[i].IsEqual(b[i], 1e-9)) << i;
}

} // namespace

using LmfAtsScanRegionsTest = LmfAtsScanTest;
using LmfAtsScanEstimateTest = LmfAtsScanTest;

// ---- The writers and readers ---------------------------------------------------------------

TEST_P(LmfAtsScanRegionsTest, RegionsGoToTheControllerAndComeBackInTheHostsWorld) {
    ScanRegions regions;
    ScanRegion& region = regions.AddRegion();
    region.regionFlag = false;
    AddPerimeter(region, Square(20.0, 80.0, 5.0));
    // One corner 0.8 m from the tracker.
    VectorArray near = Square(40.0, 95.0, 3.0);
    near.SetAt(2, World(41.0, 96.0, 0.8));
    AddPerimeter(region, near).perimeterFlag = false;

    ASSERT_TRUE(driver->SetRuvavScanRegions(regions, true, false));
    EXPECT_EQ(LmfCalls("LmfScanRegions.Commit").size(), 1);
    const auto controller = ControllerRegions();
    ASSERT_EQ(ControllerPerimeters(), QList<QList<int>>({{4, 4}}));
    EXPECT_FALSE(IsVariantTrue(controller->Item(0)->Flag()));
    EXPECT_TRUE(IsVariantTrue(controller->Item(0)->Perimeters()->Item(0)->Flag()));
    EXPECT_FALSE(IsVariantTrue(controller->Item(0)->Perimeters()->Item(1)->Flag()));
    EXPECT_TRUE(ControllerPoint(controller, 0, 0, 0).IsEqual(Vector(19.0, 79.0, 5.0), 1e-9));
    EXPECT_TRUE(ControllerPoint(controller, 0, 1, 2).IsEqual(Vector(41.0, 96.0, 1.01), 1e-9));
    EXPECT_FALSE(region.GetPerimeter(0).newPerimeter || region.GetPerimeter(1).newPerimeter);
    double metres = 0.0;
    ASSERT_TRUE(region.GetRefDistFromCentroid(host.tkrToWorld, metres));
    EXPECT_NEAR(region.refDistance, metres * 100.0 / 2.54, 1e-9);

    ScanRegions read;
    ASSERT_TRUE(driver->GetScanRegionsFromController(&read, false));
    ASSERT_EQ(read.GetRegionCount(), 1);
    const ScanRegion& back = read.GetRegion(0);
    EXPECT_FALSE(back.regionFlag);
    EXPECT_DOUBLE_EQ(back.pointSpacing, region.pointSpacing);
    EXPECT_DOUBLE_EQ(back.lineSpacing, region.lineSpacing);
    EXPECT_DOUBLE_EQ(back.growShrinkWidth, region.growShrinkWidth);
    ASSERT_EQ(back.GetPerimeterCount(), 2);
    EXPECT_TRUE(back.GetPerimeter(0).perimeterFlag);
    EXPECT_FALSE(back.GetPerimeter(1).perimeterFlag);
    ExpectSamePoints(back.GetPerimeter(0).points, region.GetPerimeter(0).points);
    // The near corner comes back where the controller holds it: 1.01 m out.
    near.SetAt(2, World(41.0, 96.0, 1.01));
    ExpectSamePoints(back.GetPerimeter(1).points, near);
}

TEST_P(LmfAtsScanRegionsTest, LinesGoToTheControllerAndComeBackInTheHostsWorld) {
    ScanPolyLines lines;
    PolyLines& group = lines.AddPolyLines();
    group.lineToLineMode = 7;
    group.groupFlag = false;
    group.lineToLineDistance = 0.02;
    VectorArray points = Square(10.0, 85.0, 4.0, 3);
    points.SetAt(1, World(12.0, 86.0, 0.8));
    AddLine(group, points);

    ASSERT_TRUE(driver->SetRuvavScanLines(lines, true, false));
    const auto controller = ControllerLines();
    ASSERT_EQ(controller->Count(), 1);
    EXPECT_EQ(controller->Item(0)->LineToLineMode()->Value(), 1);
    EXPECT_FALSE(IsVariantTrue(controller->Item(0)->Flag()));
    // A polyline's near point keeps its distance.
    EXPECT_TRUE(ControllerLinePoint(controller, 0, 0, 1).IsEqual(Vector(12.0, 86.0, 0.8), 1e-9));
    EXPECT_FALSE(group.GetLine(0).newLine);
    EXPECT_GT(group.refDistance, 0.0);

    ScanPolyLines read;
    ASSERT_TRUE(driver->GetScanLinesFromController(&read, false));
    ASSERT_EQ(read.GetPolyLinesCount(), 1);
    const PolyLines& back = read.GetPolyLines(0);
    EXPECT_EQ(back.lineToLineMode, 1);
    EXPECT_FALSE(back.groupFlag);
    EXPECT_DOUBLE_EQ(back.lineToLineDistance, 0.02);
    ASSERT_EQ(back.GetLineCount(), 1);
    ExpectSamePoints(back.GetLine(0).points, points);
}

TEST_P(LmfAtsScanRegionsTest, SettingsAreLimitedToTheControllersRangesAndKeptByTheHost) {
    sim->SetLimits(QStringLiteral("RegionPointSpacing"), 0.002, 0.05);
    sim->SetLimits(QStringLiteral("GrowShrinkWidth"), -0.1, 0.1);
    sim->SetLimits(QStringLiteral("LinePointSpacing"), 0.002, 0.05);
    sim->SetLimits(QStringLiteral("LineToLineDistance"), 0.01, 0.2);
    sim->SetLimits(QStringLiteral("LineWidth"), 0.0, 0.1);
    ScanRegions regions;
    ScanRegion& region = regions.AddRegion();
    region.pointSpacing = 0.0005;
    region.growShrinkWidth = 0.3;
    region.lineSpacing = 0.0042;
    AddPerimeter(region, Square(0.0, 90.0, 5.0));
    ScanPolyLines lines;
    PolyLines& group = lines.AddPolyLines();
    group.pointSpacing = 0.9;
    group.lineToLineDistance = 0.001;
    group.lineWidth = 0.05;
    AddLine(group, Square(0.0, 90.0, 5.0, 2));

    ASSERT_TRUE(driver->SetRuvavScanRegions(regions, true, false));
    ASSERT_TRUE(driver->SetRuvavScanLines(lines, true, false));
    EXPECT_DOUBLE_EQ(region.pointSpacing, 0.002);
    EXPECT_DOUBLE_EQ(region.growShrinkWidth, 0.1);
    EXPECT_DOUBLE_EQ(region.lineSpacing, 0.0042);
    const auto item = ControllerRegions()->Item(0);
    EXPECT_DOUBLE_EQ(item->PointSpacing()->Value(), 0.002);
    EXPECT_DOUBLE_EQ(item->GrowShrinkWidth()->Value(), 0.1);
    EXPECT_DOUBLE_EQ(item->LineSpacing()->Value(), 0.0042);
    EXPECT_DOUBLE_EQ(group.pointSpacing, 0.05);
    EXPECT_DOUBLE_EQ(group.lineToLineDistance, 0.01);
    EXPECT_DOUBLE_EQ(group.lineWidth, 0.05);
    const auto line = ControllerLines()->Item(0);
    EXPECT_DOUBLE_EQ(line->PointSpacing()->Value(), 0.05);
    EXPECT_DOUBLE_EQ(line->LineToLineDistance()->Value(), 0.01);
    EXPECT_DOUBLE_EQ(line->LineWidth()->Value(), 0.05);

    // The line spacing goes unchecked: the controller's refusal fails the
    // writer before anything is committed.
    Settle();
    region.lineSpacing = 0.5;
    EXPECT_FALSE(driver->SetRuvavScanRegions(regions, true, false));
    EXPECT_TRUE(LmfCalls("LmfScanRegions.Commit").isEmpty());
}

TEST_P(LmfAtsScanRegionsTest, ClearingAndNewOnlyTouchTheControllersItemsAsATable) {
    // A region without perimeters before two with: the second's second
    // perimeter is new again when the written regions are written once more.
    struct Case {
        const char* name;
        bool clearFirst;
        bool onlyNew;
        QList<QList<int>> controller;
    };
    const Case cases[] = {
        {"cleared, all", true, false, {{3}, {4, 3}}},
        {"cleared, new only", true, true, {{3}, {4, 3}}},
        // The host's second region is written into the controller's second,
        // its third into a new one.
        {"kept, all", false, false, {{3}, {4, 3, 3}, {4, 3}}},
        {"kept, new only", false, true, {{3}, {4, 3}, {4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ScanRegions regions;
        regions.AddRegion();
        AddPerimeter(regions.AddRegion(), Square(0.0, 90.0, 5.0, 3));
        ScanRegion& second = regions.AddRegion();
        AddPerimeter(second, Square(10.0, 90.0, 5.0));
        AddPerimeter(second, Square(20.0, 90.0, 5.0, 3));
        ASSERT_TRUE(driver->SetRuvavScanRegions(regions, true, false));
        ASSERT_EQ(ControllerPerimeters(), QList<QList<int>>({{3}, {4, 3}}));
        second.GetPerimeter(1).newPerimeter = true;

        ASSERT_TRUE(driver->SetRuvavScanRegions(regions, c.clearFirst, c.onlyNew));
        EXPECT_EQ(ControllerPerimeters(), c.controller);
        EXPECT_FALSE(second.GetPerimeter(1).newPerimeter);
    }
}

TEST_P(LmfAtsScanRegionsTest, HostShapesWithoutPointsLeaveTheControllerEmptyAndCommitted) {
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    ScanRegions regions;
    regions.AddRegion().AddPerimeter();
    EXPECT_TRUE(driver->SetRuvavScanRegions(regions, true, false));
    EXPECT_EQ(ControllerRegions()->Count(), 0);
    EXPECT_EQ(LmfCalls("LmfScanRegions.Commit").size(), 1);
    EXPECT_EQ(Args("SetStatusText"),
              QStringList({"Trying to set with Regions that have no points defined."}));

    // Lines in tool-bar mode also tell the host and wait.
    Settle();
    Units::toolBarModeOn = true;
    ScanPolyLines lines;
    AddLine(lines.AddPolyLines(), Square(0.0, 90.0, 5.0, 1));
    const quint32 before = Now();
    EXPECT_TRUE(driver->SetRuvavScanLines(lines, true, false));
    EXPECT_GE(Now() - before, 3500u);
    const QString text = QStringLiteral("Trying to set with a scan that has no PolyLines defined.");
    EXPECT_EQ(Args("SetStatusText"), QStringList({text}));
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"), QStringList({text}));
    EXPECT_EQ(LmfCalls("LmfScanLines.Commit").size(), 1);
}

TEST_P(LmfAtsScanRegionsTest, ARefusedPointFailsTheWriterUncommittedInEachForm) {
    struct Case {
        const char* name;
        SimFailure failure;
        QStringList reportLines;
        int boxes;
        quint32 pause;
    };
    const Case cases[] = {
        {"COM error", SimFailure::ComError, {"3 lines"}, 1, 0},
        {"LMF exception", SimFailure::LmfException, {"3 lines"}, 1, 3000},
        // Skipping the point would commit another area.
        {"empty LMF exception",
         SimFailure::NullException,
         {"A scan point was not taken by the controller."},
         0,
         0},
        {"other", SimFailure::Other, {}, 0, 0},
    };
    for (const Case& c : cases) {
        for (const bool perimeter : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (perimeter ? " perimeter" : " polyline"));
            Fresh();
            sim->FailNext(QStringLiteral("LmfShapePoints.Add"), c.failure, E_FAIL, 1841402);
            const int boxesBefore = int(boxes.Boxes().size());
            const quint32 before = Now();
            if (perimeter) {
                ScanRegions regions;
                AddPerimeter(regions.AddRegion(), Square(0.0, 90.0, 5.0));
                EXPECT_FALSE(driver->SetRuvavScanRegions(regions, true, false));
                EXPECT_TRUE(LmfCalls("LmfScanRegions.Commit").isEmpty());
                EXPECT_EQ(ControllerPerimeters(), QList<QList<int>>({{0}}));
            } else {
                ScanPolyLines lines;
                AddLine(lines.AddPolyLines(), Square(0.0, 90.0, 5.0));
                EXPECT_FALSE(driver->SetRuvavScanLines(lines, true, false));
                EXPECT_TRUE(LmfCalls("LmfScanLines.Commit").isEmpty());
            }
            const QStringList lines = ReportLines();
            if (c.reportLines == QStringList({"3 lines"})) {
                ASSERT_EQ(lines.size(), 1);
                EXPECT_EQ(lines[0].count('|'), 2) << lines[0].toStdString();
            } else {
                EXPECT_EQ(lines, c.reportLines);
            }
            EXPECT_EQ(int(boxes.Boxes().size()) - boxesBefore, c.boxes);
            EXPECT_GE(Now() - before, c.pause);
        }
    }
}

TEST_P(LmfAtsScanRegionsTest, TheReadersRulesAndTexts) {
    // Perimeters of at most 2 points: nothing usable, the host's cleared.
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}});
    AddControllerRegion({{0, 90, 5}});
    ScanRegions regions;
    AddPerimeter(regions.AddRegion(), Square(0.0, 90.0, 5.0));
    EXPECT_TRUE(driver->GetScanRegionsFromController(&regions, false));
    EXPECT_EQ(regions.GetRegionCount(), 0);
    EXPECT_EQ(Args("SetStatusText"),
              QStringList({"No Scan Points Defined! Clearing defined regions."}));
    // One of 3 points is enough.
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    EXPECT_TRUE(driver->GetScanRegionsFromController(&regions, false));
    EXPECT_EQ(regions.GetRegionCount(), 3);

    // A single point over all lines: false, the host's lines cleared, both texts.
    Settle();
    const auto line = ControllerLines()->Add();
    line->Polylines()->Add()->Points()->Add(0, 90, 5);
    ScanPolyLines lines;
    AddLine(lines.AddPolyLines(), Square(0.0, 90.0, 5.0));
    EXPECT_FALSE(driver->GetScanLinesFromController(&lines, false));
    EXPECT_EQ(lines.GetPolyLinesCount(), 0);
    EXPECT_EQ(Args("SetStatusText"),
              QStringList({"No Line Points Defined! Clearing defined regions."}));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Set Profile Error"));
    EXPECT_EQ(
        boxes.Boxes()[0].text,
        QStringLiteral("Must have 2 or more points defined in Line Scan mode on the controller."));
    line->Polylines()->Item(0)->Points()->Add(1, 90, 5);
    EXPECT_TRUE(driver->GetScanLinesFromController(&lines, false));
    EXPECT_EQ(lines.GetPolyLinesCount(), 1);

    // Empty controller profiles clear the host's shapes: true.
    ControllerRegions()->Clear();
    ControllerLines()->Clear();
    EXPECT_TRUE(driver->GetScanRegionsFromController(&regions, false));
    EXPECT_TRUE(driver->GetScanLinesFromController(&lines, false));
    EXPECT_EQ(regions.GetRegionCount(), 0);
    EXPECT_EQ(lines.GetPolyLinesCount(), 0);
    ASSERT_EQ(boxes.Boxes().size(), 3);
    EXPECT_EQ(boxes.Boxes()[1].text,
              QStringLiteral("No Regions defined in Area Scan mode on the controller."));
    EXPECT_EQ(boxes.Boxes()[2].text,
              QStringLiteral("No Lines defined in Line Scan mode on the controller."));
}

TEST_P(LmfAtsScanRegionsTest, TheReadersMeasureEachPointWhenAsked) {
    sim->AddScanTarget(QStringLiteral("Reflectorless"), SimTargetKind::Surface);
    sim->SetSelectedTarget(QStringLiteral("Reflectorless"));
    sim->SetNoise(0.0, 0.0);
    // The surface the measurement finds lies 6 m out.
    sim->PlaceTarget(10.0, 90.0, 6.0);
    sim->SetSearchRange(30.0);
    AddControllerRegion({{9, 89, 5}, {11, 89, 5}, {11, 91, 5}});
    ScanRegions regions;
    ASSERT_TRUE(driver->GetScanRegionsFromController(&regions, true));
    ASSERT_EQ(regions.GetRegionCount(), 1);
    const VectorArray& points = regions.GetRegion(0).GetPerimeter(0).points;
    ASSERT_EQ(points.GetSize(), 3);
    EXPECT_EQ(LmfCalls("LmfMeasurement.GoAndMeasureStationary").size(), 3);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR((host.tkrToWorld.Inverse() * points[k]).Length(), 6.0 / 0.0254, 1e-6) << k;
}

TEST_P(LmfAtsScanRegionsTest, AFailingReaderLeavesTheHostsShapesAsTheyWere) {
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    ControllerLines()->Add()->Polylines()->Add()->Points()->Add(0, 90, 5);
    ControllerLines()->Item(0)->Polylines()->Item(0)->Points()->Add(1, 90, 5);
    ScanRegions regions;
    AddPerimeter(regions.AddRegion(), Square(0.0, 90.0, 5.0));
    ScanPolyLines lines;
    AddLine(lines.AddPolyLines(), Square(0.0, 90.0, 5.0, 2));
    const VectorArray kept = regions.GetRegion(0).GetPerimeter(0).points;
    sim->FailNext(QStringLiteral("LmfShapePoints.Item"), SimFailure::ComError);
    EXPECT_FALSE(driver->GetScanRegionsFromController(&regions, false));
    sim->FailNext(QStringLiteral("LmfShapePoints.Item"), SimFailure::LmfException, E_FAIL, 1841402);
    EXPECT_FALSE(driver->GetScanLinesFromController(&lines, false));
    ASSERT_EQ(regions.GetRegionCount(), 1);
    ExpectSamePoints(regions.GetRegion(0).GetPerimeter(0).points, kept);
    ASSERT_EQ(lines.GetPolyLinesCount(), 1);
    EXPECT_EQ(lines.GetPolyLines(0).GetLine(0).points.GetSize(), 2);
}

TEST_P(LmfAtsScanRegionsTest, AMissingProfileOrOneOfAnotherKindFailsEachOperation) {
    ScanRegions regions;
    AddPerimeter(regions.AddRegion(), Square(0.0, 90.0, 5.0));
    ScanPolyLines lines;
    AddLine(lines.AddPolyLines(), Square(0.0, 90.0, 5.0));
    const std::pair<const char*, std::function<bool()>> operations[] = {
        {"SetRuvavScanRegions", [&] { return driver->SetRuvavScanRegions(regions, true, false); }},
        {"SetRuvavScanLines", [&] { return driver->SetRuvavScanLines(lines, true, false); }},
        {"GetScanRegionsFromController",
         [&] { return driver->GetScanRegionsFromController(&regions, false); }},
        {"GetScanLinesFromController",
         [&] { return driver->GetScanLinesFromController(&lines, false); }},
    };
    for (const auto& [name, call] : operations) {
        SCOPED_TRACE(name);
        Fresh();
        sim->RemoveProfile(QStringLiteral("Area Scan"));
        sim->RemoveProfile(QStringLiteral("Line Scan"));
        const quint32 before = Now();
        EXPECT_FALSE(call());
        EXPECT_GE(Now() - before, 3500u);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    }
    // Of another kind: the writers fail silently, the readers say so.
    const QStringList texts[] = {{},
                                 {},
                                 {"Could not locate an Area Scan mode on the controller."},
                                 {"Could not locate a Line Scan mode on the controller."}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(operations[i].first);
        Fresh();
        for (const char* name : {"Area Scan", "Line Scan"}) {
            sim->RemoveProfile(QString::fromLatin1(name));
            sim->AddPlainProfile(QString::fromLatin1(name));
        }
        const qsizetype before = boxes.Boxes().size();
        EXPECT_FALSE(operations[i].second());
        QStringList shown;
        for (const auto& box : boxes.Boxes().mid(before))
            shown.append(box.text);
        EXPECT_EQ(shown, texts[i]) << shown.join(QStringLiteral("; ")).toStdString();
    }
    // Without a tracker each answers false without a call.
    for (const auto& [name, call] : operations) {
        SCOPED_TRACE(name);
        Fresh();
        host.withoutHardware = true;
        driver->m_pLmfTracker = nullptr;
        EXPECT_FALSE(call());
        EXPECT_TRUE(sim->Log().isEmpty());
    }
}

// ---- The camera dialog, loading and applying ------------------------------------------------

TEST_P(LmfAtsScanRegionsTest, TheCameraDialogsSlotsWriteAsTheirFlagsSay) {
    ScanRegions regions;
    AddPerimeter(regions.AddRegion(), Square(0.0, 90.0, 5.0));
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    EXPECT_TRUE(driver->SetScanRegionsWithOVC(regions));
    EXPECT_TRUE(driver->m_bRegionsSentToDialog);
    EXPECT_TRUE(driver->m_bCameraViewOpen);
    EXPECT_EQ(LmfCalls("LmfCameraDialog.Show").size(), 1);
    EXPECT_EQ(ControllerPerimeters(), QList<QList<int>>({{4}}));
    // While the dialog has them only a new perimeter is appended.
    AddPerimeter(regions.GetRegion(0), Square(20.0, 90.0, 5.0, 3));
    EXPECT_TRUE(driver->UpdateAreaScanRegionsInOVC(regions));
    EXPECT_EQ(ControllerPerimeters(), QList<QList<int>>({{4, 3}}));
    // The patches clear and rewrite everything new.
    AddPerimeter(regions.AddRegion(), Square(30.0, 90.0, 5.0));
    EXPECT_TRUE(driver->UpdatePatchScanRegionsInOVC(regions));
    EXPECT_EQ(ControllerPerimeters(), QList<QList<int>>({{4, 3}, {4}}));
    // Without the flag nothing is skipped and nothing cleared.
    driver->m_bRegionsSentToDialog = false;
    EXPECT_TRUE(driver->UpdateAreaScanRegionsInOVC(regions));
    EXPECT_EQ(ControllerPerimeters(), QList<QList<int>>({{4, 3, 4, 3}, {4, 4}}));

    ScanPolyLines lines;
    AddLine(lines.AddPolyLines(), Square(0.0, 90.0, 5.0, 2));
    EXPECT_TRUE(driver->SetScanLinesWithOVC(lines));
    EXPECT_TRUE(driver->m_bLinesSentToDialog);
    AddLine(lines.GetPolyLines(0), Square(10.0, 90.0, 5.0, 3));
    EXPECT_TRUE(driver->UpdateLinesInOVC(lines));
    EXPECT_EQ(ControllerLines()->Item(0)->Polylines()->Count(), 2);
}

TEST_P(LmfAtsScanRegionsTest, TheDialogsClosingHandsBackWhatWasSentToIt) {
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    const auto line = ControllerLines()->Add()->Polylines()->Add();
    line->Points()->Add(0, 90, 5);
    line->Points()->Add(1, 90, 5);
    struct Case {
        const char* name;
        bool regions;
        bool lines;
        bool hostAnswer;
        bool result;
        int regionsTaken;
        int linesTaken;
        bool linesFlagAfter;
    };
    const Case cases[] = {
        {"nothing", false, false, false, true, 0, 0, false},
        {"regions", true, false, false, false, 1, 0, false},
        {"lines", false, true, true, true, 0, 1, false},
        // The regions' answer ends it; the lines wait for the next closing.
        {"both", true, true, true, true, 1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settle();
        host.takenRegions.clear();
        host.takenLines.clear();
        host.takeAnswer = c.hostAnswer;
        driver->cameraViewOpen = driver->m_bCameraViewOpen = true;
        driver->m_bRegionsSentToDialog = c.regions;
        driver->m_bLinesSentToDialog = c.lines;
        EXPECT_EQ(driver->SyncScanAreasFromController(), c.result);
        EXPECT_FALSE(driver->cameraViewOpen || driver->m_bCameraViewOpen);
        EXPECT_FALSE(driver->m_bRegionsSentToDialog);
        EXPECT_EQ(driver->m_bLinesSentToDialog, c.linesFlagAfter);
        EXPECT_EQ(host.takenRegions.size(), c.regionsTaken);
        EXPECT_EQ(host.takenLines.size(), c.linesTaken);
        if (c.regionsTaken) {
            EXPECT_EQ(host.takenRegions[0].GetRegionCount(), 1);
        }
        EXPECT_TRUE(LmfCalls("LmfMeasurement.GoAndMeasureStationary").isEmpty());
    }
    // The dialog's own "Closed" runs it.
    Settle();
    driver->m_bLinesSentToDialog = true;
    driver->OnCameraDialogClosed();
    EXPECT_EQ(host.takenLines.size(), 1);
    EXPECT_FALSE(driver->m_bLinesSentToDialog);
}

TEST_P(LmfAtsScanRegionsTest, LoadingWritesOrReadsAndIsRefusedWhileItsKindScans) {
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    ScanRegions regions;
    AddPerimeter(regions.AddRegion(), Square(0.0, 90.0, 5.0));
    EXPECT_TRUE(driver->LoadCurrentScanRegions(regions));
    EXPECT_EQ(ControllerPerimeters(), QList<QList<int>>({{4}}));
    // The camera dialog shown: the controller's are read.
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    driver->m_bCameraViewOpen = true;
    EXPECT_TRUE(driver->LoadCurrentScanRegions(regions));
    EXPECT_EQ(regions.GetRegionCount(), 2);
    EXPECT_EQ(ControllerRegions()->Count(), 2);
    driver->m_bCameraViewOpen = false;

    // An area scan that still measures refuses the regions, not the lines.
    ASSERT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral("Custom Trigger")));
    tracker->Measurement()->StartMeasurement();
    driver->m_bAreaScanActive = true;
    Settle();
    const quint32 before = Now();
    EXPECT_FALSE(driver->LoadCurrentScanRegions(regions));
    EXPECT_GE(Now() - before, 2000u);
    const QString text =
        QStringLiteral("Cannot start a measurement when another measurement is in progress.");
    EXPECT_EQ(Args("SetPromptText"), QStringList({text}));
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"), QStringList({text}));
    EXPECT_TRUE(LmfCalls("LmfScanRegions").isEmpty());
    ScanPolyLines lines;
    AddLine(lines.AddPolyLines(), Square(0.0, 90.0, 5.0, 2));
    EXPECT_TRUE(driver->LoadCurrentScanLines(lines));
    driver->m_bLineScanActive = true;
    EXPECT_FALSE(driver->LoadCurrentScanLines(lines));
    // A scan whose controller finished refuses nothing.
    tracker->Measurement()->StopMeasurement();
    EXPECT_TRUE(driver->LoadCurrentScanRegions(regions));
}

TEST_P(LmfAtsScanRegionsTest, ApplyingClosesTheDialogAndReadsBackUnlessItsKindScans) {
    const auto line = ControllerLines()->Add()->Polylines()->Add();
    line->Points()->Add(0, 90, 5);
    line->Points()->Add(1, 90, 5);
    ASSERT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral("Custom Trigger")));
    tracker->Measurement()->StartMeasurement();
    driver->m_bLineScanActive = true;
    Settle();
    ScanPolyLines lines;
    const quint32 before = Now();
    EXPECT_FALSE(driver->ApplyScanLineChanges(lines, false));
    EXPECT_GE(Now() - before, 3500u);
    const QString text = QStringLiteral("Let the previous scan finish sending data or Abort.");
    EXPECT_EQ(Args("SetStatusText"), QStringList({text}));
    EXPECT_EQ(Args("UpdateVXIRCStatusErrorMsg"), QStringList({text}));
    EXPECT_TRUE(sim->Log().filter(QStringLiteral("LmfCameraDialog")).isEmpty());
    EXPECT_TRUE(LmfCalls("LmfScanLines").isEmpty());

    tracker->Measurement()->StopMeasurement();
    Settle();
    EXPECT_TRUE(driver->ApplyScanLineChanges(lines, false));
    EXPECT_EQ(LmfCalls("LmfCameraDialog.Close").size(), 1);
    EXPECT_EQ(lines.GetPolyLinesCount(), 1);
    ScanRegions regions;
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    EXPECT_TRUE(driver->ApplyScanRegionChanges(regions, false));
    EXPECT_EQ(regions.GetRegionCount(), 1);
    // Without a tracker nothing is asked.
    driver->m_pLmfTracker = nullptr;
    EXPECT_FALSE(driver->ApplyScanRegionChanges(regions, false));
}

TEST_P(LmfAtsScanRegionsTest, TheBusyQueriesAskTheControllerOnlyWithTheirFlag) {
    EXPECT_FALSE(driver->IsAreaScanRunning());
    EXPECT_FALSE(driver->IsLineScanRunning());
    EXPECT_FALSE(driver->IsRingScanRunning());
    EXPECT_TRUE(sim->Log().isEmpty());
    driver->m_bAreaScanActive = driver->m_bLineScanActive = driver->m_bRingScanActive = true;
    EXPECT_FALSE(driver->IsAreaScanRunning());
    EXPECT_FALSE(driver->IsRingScanRunning());
    ASSERT_TRUE(driver->FindLmfMeasurementProfile(QStringLiteral("Custom Trigger")));
    tracker->Measurement()->StartMeasurement();
    EXPECT_TRUE(driver->IsAreaScanRunning());
    EXPECT_TRUE(driver->IsLineScanRunning());
    EXPECT_TRUE(driver->IsRingScanRunning());
    // Each answers for its own flag only.
    driver->m_bRingScanActive = false;
    EXPECT_FALSE(driver->IsRingScanRunning());
    EXPECT_TRUE(driver->IsAreaScanRunning());
    // The ATS-L's feature scan asks the same way; the ATS has none.
    if (auto* atsl = dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get())) {
        EXPECT_FALSE(atsl->IsFeatureScanRunning());
        atsl->m_bFeatureScanActive = true;
        EXPECT_TRUE(atsl->IsFeatureScanRunning());
    } else {
        EXPECT_FALSE(driver->IsFeatureScanRunning());
    }
    // With the flags set but no tracker they answer false.
    driver->m_pLmfTracker = nullptr;
    driver->m_bRingScanActive = true;
    EXPECT_FALSE(driver->IsAreaScanRunning());
    EXPECT_FALSE(driver->IsLineScanRunning());
    EXPECT_FALSE(driver->IsRingScanRunning());
}

TEST_P(LmfAtsScanEstimateTest, TheEstimateOfAHostProfileWritesItsShapesFirst) {
    sim->SetDuration(QStringLiteral("AreaScanRegion"), 2000);
    sim->SetDuration(QStringLiteral("LineScanLine"), 5000);
    sim->SetDuration(QStringLiteral("RingScan"), 7250);
    // The controller already holds a region and a line of its own.
    AddControllerRegion({{0, 90, 5}, {1, 90, 5}, {1, 91, 5}});
    const auto own = ControllerLines()->Add()->Polylines()->Add()->Points();
    own->Add(0, 90, 5);
    own->Add(1, 90, 5);
    AddPerimeter(host.currentRegions.AddRegion(), Square(0.0, 90.0, 5.0));
    AddPerimeter(host.currentRegions.AddRegion(), Square(10.0, 90.0, 5.0));
    AddLine(host.currentLines.AddPolyLines(), Square(0.0, 90.0, 5.0, 2));
    // The ATS replaces the controller's shapes with the host's; the ATS-L
    // adds the host's perimeters and lines to the items it holds.
    const bool replaces = dynamic_cast<RuvavLMFATSLowLevel*>(driver.get()) != nullptr;
    struct Case {
        const char* profile;
        bool result;
        double seconds;
        quint32 pause;
    };
    const Case cases[] = {
        {"Area Scan", true, 4.0, 750},
        {"Line Scan", true, 5.0, 750},
        {"Ring Scan", true, 7.25, 0},
        {"Stationary", false, -1.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        ASSERT_TRUE(driver->FindLmfMeasurementProfile(QString::fromLatin1(c.profile)));
        Settle();
        sim->ClearLog();
        double seconds = -1.0;
        const quint32 before = Now();
        EXPECT_EQ(driver->GetExtraScanData(QStringLiteral("Host profile"), seconds), c.result);
        EXPECT_DOUBLE_EQ(seconds, c.seconds);
        EXPECT_GE(Now() - before, c.pause);
        if (c.pause == 0) {
            EXPECT_LT(Now() - before, 100u);
        }
        EXPECT_EQ(Args("SelectMeasureProfileByName"), QStringList({"Host profile"}));
        // Only the area and line profiles are written.
        EXPECT_EQ(!LmfCalls("LmfScanRegions").isEmpty() || !LmfCalls("LmfScanLines").isEmpty(),
                  c.pause > 0);
    }
    EXPECT_EQ(ControllerPerimeters(),
              replaces ? QList<QList<int>>({{4}, {4}}) : QList<QList<int>>({{3, 4}, {4}}));
    ASSERT_EQ(ControllerLines()->Count(), 1);
    EXPECT_EQ(ControllerLines()->Item(0)->Polylines()->Count(), replaces ? 1 : 2);
    host.selectAnswer = false;
    double seconds = -1.0;
    EXPECT_FALSE(driver->GetExtraScanData(QStringLiteral("Host profile"), seconds));
    EXPECT_DOUBLE_EQ(seconds, -1.0);

    // While the scanner holds the tracker nothing is asked of anyone.
    host.selectAnswer = true;
    host.calls.clear();
    sim->ClearLog();
    driver->m_bScannerActive = true;
    EXPECT_FALSE(driver->GetExtraScanData(QStringLiteral("Host profile"), seconds));
    EXPECT_DOUBLE_EQ(seconds, -1.0);
    EXPECT_TRUE(sim->Log().isEmpty());
    EXPECT_TRUE(Args("SelectMeasureProfileByName").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsScanRegionsTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsScanEstimateTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
