// The scan-region tree the total station shows for its scan regions, and
// what the caller and the driver keep after OK and after Cancel.
#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/totalstation/deditperimeters.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "support/kestrane/recordingcallback.h"

#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using Dlg = DEditPerimeters;

// The tree as indented lines, "+" before an expanded item with children.
QStringList TreeLines(const QTreeWidget* tree) {
    QStringList lines;
    // A std::function is used because the lambda calls itself by name, which one held in an auto
    // variable could not do.
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item,
                                                                int depth) {
        // Only the mark depends on the expansion. The children of a collapsed item are listed too,
        // so a branch left closed shows as a missing "+" and not as missing lines.
        const QString mark =
            item->childCount() > 0 && item->isExpanded() ? QStringLiteral("+") : QString();
        lines.append(QString(depth * 2, QLatin1Char(' ')) + mark + item->text(0));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return lines;
}

// A first region without perimeters and a second with one perimeter of two points.
ScanRegions TwoRegions() {
    ScanRegions regions;
    regions.AddRegion();
    // The reference points into the region just added, so the points are filled in before anything
    // else is added to the list.
    ScanPerimeter& perimeter = regions.AddRegion().AddPerimeter();
    perimeter.points.Add(Vector(1.5, -2.0, 3.25));
    perimeter.points.Add(Vector(10.0, 20.0, 30.0));
    return regions;
}

class EditPerimetersTest : public ::testing::Test {
protected:
    // The driver is started in simulation, so the dialog can be opened with no station behind it.
    void SetUp() override {
        driver.SetRunInSimulation();
        ASSERT_TRUE(driver.StartTracker());
    }

    // Runs the driver's operation; the script acts on the dialog.
    void Run(ScanRegions& regions, const std::function<void(Dlg&)>& act) {
        // The script has to exist before the driver opens its dialog, since the call below returns
        // only when that is closed; act must therefore end with a button. The cast rests on the
        // script being tied to this dialog's IDD.
        DialogScript script(Dlg::IDD, [&](Dialog& shown) { act(static_cast<Dlg&>(shown)); });
        EXPECT_TRUE(driver.SetScanRegionsWithOVC(regions));
        EXPECT_EQ(script.Runs(), 1);
    }

    RecordingCallBack callback;
    // Declared after the callback it points to, so it is destroyed first.
    RuvavTotalStationLowLevel driver{&callback, 17};
};

TEST_F(EditPerimetersTest, NoRegionsShowOnlyTheirNote) {
    ScanRegions none;
    Run(none, [](Dlg& d) {
        EXPECT_EQ(d.GetWindowText(), QStringLiteral("Edit Perimeters"));
        EXPECT_EQ(TreeLines(d.Tree()), QStringList{QStringLiteral("No Regions Defined")});
        d.ClickButton(IDCANCEL);
    });
}

TEST_F(EditPerimetersTest, RegionsShowTheirPerimetersAndPointsAllExpanded) {
    ScanRegions regions = TwoRegions();
    Run(regions, [](Dlg& d) {
        // The region without perimeters gets no line, but the other keeps its number, so the tree
        // begins with Region 2. OK still returns both regions.
        EXPECT_EQ(TreeLines(d.Tree()), QStringList({
                                           "+Regions",
                                           "  +Region 2",
                                           "    +Perimeter 1",
                                           "      1.500000, -2.000000, 3.250000",
                                           "      10.000000, 20.000000, 30.000000",
                                       }));
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(regions.GetRegionCount(), 2);
    EXPECT_EQ(driver.scanRegions.GetRegionCount(), 2);
}

TEST_F(EditPerimetersTest, ClearingKeepsTheRegionsOnCancelAndEmptiesThemOnOK) {
    const struct {
        int button;
        int regionsAfter;
    } cases[] = {{IDCANCEL, 2}, {IDOK, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        ScanRegions regions = TwoRegions();
        Run(regions, [&](Dlg& d) {
            ASSERT_TRUE(d.ClickButton(Dlg::IDC_CLEAR_ALL));
            // Clearing empties the driver's regions while the dialog is open, but the caller's
            // list is settled only by the button: Cancel brings back 2 in both places, OK leaves
            // 0.
            EXPECT_EQ(driver.scanRegions.GetRegionCount(), 0) << "cleared at once";
            EXPECT_EQ(TreeLines(d.Tree()), QStringList{QStringLiteral("No Regions Defined")});
            d.ClickButton(c.button);
        });
        EXPECT_EQ(regions.GetRegionCount(), c.regionsAfter);
        EXPECT_EQ(driver.scanRegions.GetRegionCount(), c.regionsAfter);
        if (c.regionsAfter > 0) {
            // After Cancel the contents must be back too, not just the number of regions.
            EXPECT_EQ(regions.GetRegion(1).GetPerimeter(0).points.GetSize(), 2);
        }
    }
}

} // namespace
