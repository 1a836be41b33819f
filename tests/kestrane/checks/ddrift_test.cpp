/*
 * Tests the drift point dialog, run through box.DriftOpCheck against the simulated tracker. Points
 * go in through a nested add dialog, are measured on the selected row from distances queued in the
 * simulator, and then feed both the list and the text report. The reference points outlast the
 * dialog, so a test that runs it twice finds them again or has to clear them first. OK hands the
 * report to processor while the list holds points, measured or not, and hands over nothing once it
 * is cleared.
 */
#include "kestrane/checks/ddrift.h"

#include "framework/ui/dialogscript.h"
#include "kestrane/checks/drift.h"
#include "support/kestrane/checkdialogsupport.h"

#include <functional>

namespace {

using Dlg = DDrift;

class DDriftTest : public CheckDialogTest {
protected:
    // The script has to end the dialog itself, since nothing is clicked after it returns.
    bool Run(const std::function<void(Dlg&)>& script) {
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) { script(static_cast<Dlg&>(shown)); });
        return box.DriftOpCheck(&processor);
    }
    // Adds a point through the add dialog with the name given.
    static void Add(Dlg& dlg, const QString& name) {
        // Hooked before the click on Add, because the name dialog opens during that click.
        DialogScript add(DDriftAddRef::IDD, [&](Dialog& shown) {
            shown.SetDlgItemText(DDriftAddRef::IDC_NAME, name);
            shown.ClickButton(IDOK);
        });
        dlg.ClickButton(Dlg::IDC_ADD);
    }
    static void Select(Dlg& dlg, int row) { dlg.GetList()->selectRow(row); }
};

TEST_F(DDriftTest, MeasuringRefusesWithoutPointsOrSelection) {
    // The three buttons share the same two refusals. With an empty list there is no selection
    // either, so the first loop also shows that missing points are reported first.
    const int buttons[] = {Dlg::IDC_MEASURE, Dlg::IDC_ADM_MEASURE, Dlg::IDC_POINT_AT};
    Run([&](Dlg& dlg) {
        for (int button : buttons) {
            dlg.ClickButton(button);
            EXPECT_EQ(BoxTexts().last(), "Must add some drift pts. first.");
        }
        Add(dlg, "P1");
        dlg.GetList()->clearSelection();
        for (int button : buttons) {
            dlg.ClickButton(button);
            EXPECT_EQ(BoxTexts().last(), "Must make valid selection first.");
        }
        dlg.ClickButton(IDOK);
    });
}

TEST_F(DDriftTest, AnUnmeasuredPointShowsItsNameOnlyAndIsNotCounted) {
    Units::distunit = 4;
    Run([&](Dlg& dlg) {
        Add(dlg, "P1");
        EXPECT_EQ(dlg.GetList()->GetItemText(0, 0), "P1");
        EXPECT_EQ(dlg.GetList()->GetItemText(0, 1), "");
        // Four heading lines, then one line per point. With 0 stations the maximum and the average
        // are both given as 0, so the average must not divide by the count here.
        EXPECT_EQ(dlg.GetReport(),
                  (QStringList{"Drift Point Check   0 Stations", "Maximum Mag. = 0.000000 mm",
                               "Average Mag. = 0.000000 mm",
                               "         Name         Dx               Dy               Dz      "
                               "         Mag.             Ref Dist Set   Meas Dist Set",
                               "             P1 -- No recent valid Measurement."}));
        dlg.ClickButton(IDOK);
    });
    ASSERT_EQ(processor.reports.size(), 1);
}

TEST_F(DDriftTest, AddRefusesWithoutAValidDistanceAndADuplicateName) {
    Run([&](Dlg& dlg) {
        sim->GetTkrStatus().validDistance = false;
        Add(dlg, "P1");
        EXPECT_EQ(BoxTexts().last(), "Must have valid distance set to add Drift reference.");
        EXPECT_EQ(dlg.GetDrift()->refPts.GetSize(), 0);
        sim->GetTkrStatus().validDistance = true;
        Add(dlg, "P1");
        ASSERT_EQ(dlg.GetDrift()->refPts.GetSize(), 1);
        // Names are compared without regard to case and outer blanks, so " p1 " clashes with "P1"
        // and the count stays at 1.
        Add(dlg, " p1 ");
        EXPECT_EQ(BoxTexts().last(), "Point name is already used.  Rename point.");
        EXPECT_EQ(dlg.GetDrift()->refPts.GetSize(), 1);
        dlg.ClickButton(IDOK);
    });
    // Stored in metres: the simulator stands 1 m away.
    const DriftData* point = nullptr;
    // Opens the dialog a second time without adding anything: the point from the first run is
    // still there.
    DialogScript check(Dlg::IDD, [&](Dialog& shown) {
        point = static_cast<Dlg&>(shown).GetDrift()->refPts.GetAt(0);
        EXPECT_NEAR(point->referencePosition.Length(), 1.0, 1e-4);
        EXPECT_NEAR(point->referenceObservation.x, 1.0, 1e-4);
        shown.ClickButton(IDOK);
    });
    box.DriftOpCheck(&processor);
}

TEST_F(DDriftTest, MeasuredPointsGiveTheFiguresAndUntickingRemovesOne) {
    struct Case {
        int distunit;
        double tolerance;
        QStringList lines;
    };
    // P1 is measured at 1.001 m against a 1 m reference, a shift of 1 mm or 0.001 / 0.0254 =
    // 0.039370 in.
    const QList<Case> cases = {
        {4,
         0.05,
         {"Drift Point Check   1 Stations", "Maximum Mag. = 1.000000 mm",
          "Average Mag. = 1.000000 mm",
          "         Name         Dx               Dy               Dz               Mag.       "
          "      Ref Dist Set   Meas Dist Set"}},
        {1,
         0.002,
         {"Drift Point Check   1 Stations", "Maximum Mag. = 0.039370 in",
          "Average Mag. = 0.039370 in",
          "         Name         Dx               Dy               Dz               Mag.       "
          "      Ref Dist Set   Meas Dist Set"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distunit);
        Units::distunit = c.distunit;
        // Points are kept between runs, so without this the second case would be refused P1 and P2
        // as duplicates.
        box.ClearDriftRefPts();
        // The previous case ended on an ADM distance.
        sim->GetTkrStatus().distanceLastSetWithADM = false;
        Run([&](Dlg& dlg) {
            Add(dlg, "P1");
            Add(dlg, "P2");
            // Taken in order, one per measurement: 1.001 for P1 by IFM, 1.002 for P2 by ADM.
            sim->distances = {1.001, 1.002};
            Select(dlg, 0);
            dlg.ClickButton(Dlg::IDC_MEASURE);
            Select(dlg, 1);
            dlg.ClickButton(Dlg::IDC_ADM_MEASURE);
            EXPECT_EQ(dlg.GetList()->GetItemText(1, 6), "ADM");
            EXPECT_EQ(dlg.GetList()->GetItemText(0, 6), "IFM");
            // Unticking P2 takes its 2 mm out of the figures. That leaves 1 station with a maximum
            // and average of 1 mm, where both points would give 2 and 1.5.
            dlg.GetList()->OnCheckChange(1, false);
            const QStringList report = dlg.GetReport();
            ASSERT_EQ(report.size(), 6);
            EXPECT_TRUE(SameFigures(report.mid(0, 4), c.lines, c.tolerance))
                << report.join('|').toStdString();
            EXPECT_TRUE(report[5].endsWith("  NOT USED"));
            EXPECT_TRUE(report[5].contains("ADM"));
            dlg.ClickButton(Dlg::IDC_CLEAR);
            EXPECT_EQ(dlg.GetList()->GetItemCount(), 0);
            EXPECT_TRUE(dlg.GetReport().isEmpty());
            processor.reports.clear();
            dlg.ClickButton(IDOK);
            EXPECT_TRUE(processor.reports.isEmpty());
        });
    }
}

TEST_F(DDriftTest, PointAtDrivesToTheSelectedPoint) {
    Run([&](Dlg& dlg) {
        Add(dlg, "P1");
        // Forgets the commands sent while opening and adding, so that only those of the button are
        // compared.
        sim->commands.clear();
        Select(dlg, 0);
        dlg.ClickButton(Dlg::IDC_POINT_AT);
        EXPECT_EQ(sim->CommandNames(), QStringList{"PointAt"});
        dlg.ClickButton(IDOK);
    });
}

} // namespace
