/*
 * Runs the two-face check dialog with a script in place of the operator and looks at its list,
 * summary and report. Each observation compares one target measured in both faces, giving an
 * azimuth, an elevation and a point-magnitude difference. The threshold and the warning band
 * colour the angle differences in the list, while the ticks decide which observations count in the
 * summary. OK hands the report to the processor and keeps the edited threshold and band for the
 * next run; cancelling does not keep them. Some tests add observations by hand to get exact
 * differences, others let the simulated tracker measure them.
 */
#include "kestrane/checks/dtwoface.h"

#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "support/kestrane/checkdialogsupport.h"

#include <functional>

namespace {

using Dlg = DTwoFace;

const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kWhite(Qt::white);

class DTwoFaceTest : public CheckDialogTest {
protected:
    bool Run(const std::function<void(Dlg&)>& script) {
        // The hook catches the dialog by its id and runs the script on it, so it has to exist
        // before the check starts and stay until it returns. Scripts end by clicking OK or
        // rejecting the dialog; the result is true for OK and false for a cancel.
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) { script(static_cast<Dlg&>(shown)); });
        return box.TwoFaceOpCheck(&processor);
    }
    // An observation with these differences (degrees) and a Cartesian
    // delta of the length given (metres) along x.
    static void Add(Dlg& dlg, const QString& name, double azimuth, double elevation,
                    double length = 0.0) {
        auto* observation = new TwoFaceData;
        observation->name = name;
        observation->face1Polar = Vector(100.0, 45.0, 80.0);
        observation->face2Polar = Vector(100.0, 45.0 + azimuth, 80.0 + elevation);
        observation->face1Point = Vector(1.0, 1.0, 1.0);
        observation->face2Point = Vector(1.0 + length, 1.0, 1.0);
        // Fills the Cartesian delta from the two points. The polar delta is then overwritten,
        // because 45.0 + 0.01 - 45.0 need not give 0.01 again, and the threshold cases sit exactly
        // on the limits.
        observation->ComputeDeltas();
        // Exactly, without the rounding of the subtraction.
        observation->polarDelta = Vector(0.0, azimuth, elevation);
        dlg.Observations().Add(observation);
    }
    static QColor Background(Dlg& dlg, int row, int column) {
        QColor text;
        QColor background;
        QFont font;
        // Fails the test when the row has no observation. Column 0 is the name, 1 the azimuth
        // difference and 2 the elevation difference.
        EXPECT_TRUE(dlg.GetList()->GetItemCustomDrawSpecs(row, column, text, background, font));
        return background;
    }
};

// A band of 10 percent below a threshold of 0.01 puts the warning level at 0.01 - 0.001 = 0.009.
// Differences above 0.009 are yellow and above 0.01 red; a value exactly on a limit stays in the
// lower band, so 0.009 is white and 0.01 yellow. The signs of the threshold and of the difference
// play no part.
TEST_F(DTwoFaceTest, TheThresholdAndItsBandColourTheDifferences) {
    struct Case {
        QString threshold;
        double difference;
        QColor colour;
    };
    const QList<Case> cases = {
        {"0.01", 0.0095, kYellow},  {"0.01", 0.0105, kRed},  {"0.01", 0.009, kWhite},
        {"-0.01", 0.0095, kYellow}, {"-0.01", 0.0105, kRed}, {"-0.01", -0.009, kWhite},
        {"0.01", -0.0105, kRed},    {"0.01", 0.01, kYellow},
    };
    Run([&](Dlg& dlg) {
        // Read before anything is typed: the dialog starts with a level that matches a threshold
        // of 0.01 and a band of 10.
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_WARNING_LEVEL), "(0.0090 deg)");
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.threshold.toStdString() << " " << c.difference);
            // Empties the list so that rows 0 and 1 are those of the current case.
            dlg.Observations().DeleteAll();
            // One point differs only in azimuth and the other only in elevation, so each colour
            // must appear in its own column and the neighbouring one must stay white.
            Add(dlg, "pt1", c.difference, 0.0);
            Add(dlg, "pt2", 0.0, c.difference);
            dlg.SetDlgItemText(Dlg::IDC_THRESHOLD, c.threshold);
            dlg.SetDlgItemText(Dlg::IDC_WARNING_BAND, "10");
            dlg.ClickButton(Dlg::IDC_APPLY_THRESHOLDS);
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_WARNING_LEVEL), "(0.0090 deg)");
            EXPECT_EQ(Background(dlg, 0, 1), c.colour);
            EXPECT_EQ(Background(dlg, 0, 2), kWhite);
            EXPECT_EQ(Background(dlg, 1, 2), c.colour);
            EXPECT_EQ(Background(dlg, 1, 1), kWhite);
            EXPECT_EQ(Background(dlg, 0, 3), kWhite);
        }
        QColor text;
        QColor background;
        QFont font;
        // Two observations fill rows 0 and 1; row 2 is past the end and gets no drawing colours.
        EXPECT_FALSE(dlg.GetList()->GetItemCustomDrawSpecs(2, 1, text, background, font));
        dlg.ClickButton(IDOK);
    });
}

// The maximum is chosen by size but printed with its sign. 0.004 and -0.004 are equally large, so
// the first observation's 0.004 stays, and likewise its -0.002 for elevation. The signed values
// cancel in the mean, which is why both angle means are zero.
TEST_F(DTwoFaceTest, OfEqualMagnitudesTheFirstStays) {
    Run([&](Dlg& dlg) {
        Add(dlg, "pt1", 0.004, -0.002, 0.001);
        Add(dlg, "pt2", -0.004, 0.002, 0.003);
        dlg.ClickButton(Dlg::IDC_APPLY_THRESHOLDS);
        const QStringList report = dlg.GetReport();
        // Two heading lines, one line for each of the two observations, the summary title and six
        // summary values. The comparison below skips the first four.
        ASSERT_EQ(report.size(), 11);
        // The lengths are 1 mm and 3 mm: their mean of 0.002 m is 0.078740 in, and the larger,
        // 0.003 m, is 0.118110 in.
        EXPECT_EQ(report.mid(4).join('|').toStdString(),
                  QStringList({"Summary:", "          Pt. Mag. Mean Variance = 0.078740 in",
                               "          Pt. Mag. Max Variance = 0.118110 in",
                               "          H Mean Variance = 0.000000 deg",
                               "          H Max Variance = 0.004000 deg",
                               "          V Mean Variance = 0.000000 deg",
                               "          V Max Variance = -0.002000 deg"})
                      .join('|')
                      .toStdString());
        // The summary field shows the same six numbers as the report, laid out as a table.
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_SUMMARY).toStdString(),
                  "                 Mean Variance  Max Variance\n     Azimuth   0.000000 "
                  "0.004000  deg\n   Elevation   0.000000 -0.002000  deg\nPt. Magnitude  "
                  "0.078740 0.118110 in");
        dlg.ClickButton(IDOK);
    });
}

TEST_F(DTwoFaceTest, UntickingEveryObservationZeroesTheSummaryAndMarksEachLine) {
    // Millimetres, so the added lengths of 0.001 m and 0.002 m print as 1 and 2.
    Units::distunit = 4;
    Run([&](Dlg& dlg) {
        Add(dlg, "pt1", 0.004, 0.001, 0.001);
        Add(dlg, "pt2", 0.002, 0.003, 0.002);
        dlg.RefreshList();
        // Calls the handler for a changed tick directly, as if the operator had unticked the line.
        dlg.GetList()->OnCheckChange(0, false);
        dlg.GetList()->OnCheckChange(1, false);
        QColor text;
        QColor background;
        QFont font;
        dlg.GetList()->GetItemCustomDrawSpecs(1, 0, text, background, font);
        // An unticked line is drawn in grey text.
        EXPECT_EQ(text, QColor(190, 190, 190));
        dlg.ClickButton(IDOK);
    });
    ASSERT_EQ(processor.reports.size(), 1);
    // Unticked observations stay in the count and keep their own lines with their differences;
    // they only gain the mark and drop out of the summary. With none left to average, the means
    // and maxima are zero.
    const QStringList expected{
        "Two Face Check with 2 Observations",
        "Threshold set to 0.010000 deg",
        "delta Pt. Mag. =  1.00000 mm     delta H =  0.00400   delta V =  0.00100  deg  NOT USED",
        "delta Pt. Mag. =  2.00000 mm     delta H =  0.00200   delta V =  0.00300  deg  NOT USED",
        "Summary:",
        "          Pt. Mag. Mean Variance = 0.000000 mm",
        "          Pt. Mag. Max Variance = 0.000000 mm",
        "          H Mean Variance = 0.000000 deg",
        "          H Max Variance = 0.000000 deg",
        "          V Mean Variance = 0.000000 deg",
        "          V Max Variance = 0.000000 deg",
    };
    EXPECT_EQ(processor.reports[0].join('|').toStdString(), expected.join('|').toStdString());
    EXPECT_EQ(processor.ops, processor.reports);
}

TEST_F(DTwoFaceTest, TheReportLinePrintsTheDifferencesInTheAngleUnitItNames) {
    // Arc seconds: 0.001 deg times 3600 is 3.6, and -0.002 deg becomes -7.2. The values have to be
    // converted together with the unit name at the end of the line.
    Units::angunit = 5;
    Run([&](Dlg& dlg) {
        Add(dlg, "pt1", 0.001, -0.002);
        dlg.ClickButton(Dlg::IDC_APPLY_THRESHOLDS);
        EXPECT_EQ(
            dlg.GetReport()[2].toStdString(),
            "delta Pt. Mag. =  0.00000 in     delta H =  3.60000   delta V = -7.20000  arcsec");
        dlg.ClickButton(IDOK);
    });
}

TEST_F(DTwoFaceTest, WithoutObservationsTheReportHasTwoLines) {
    EXPECT_TRUE(Run([](Dlg& dlg) { dlg.ClickButton(IDOK); }));
    ASSERT_EQ(processor.reports.size(), 1);
    // With nothing observed, the summary block is left out altogether, not printed with zeros as
    // it is when all lines are unticked.
    EXPECT_EQ(processor.reports[0].join('|').toStdString(),
              "Two Face Check with 0 Observations|Threshold set to 0.010000 deg");
}

TEST_F(DTwoFaceTest, OKLogKeepsTheEditedThresholdAndBandAndCancelDoesNot) {
    EXPECT_TRUE(Run([](Dlg& dlg) {
        dlg.SetDlgItemText(Dlg::IDC_THRESHOLD, "0.02");
        dlg.SetDlgItemText(Dlg::IDC_WARNING_BAND, "20");
        dlg.ClickButton(IDOK);
    }));
    // The second run opens with what the first one kept. A band of 20 percent below 0.02 gives a
    // warning level of 0.016.
    EXPECT_FALSE(Run([](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_THRESHOLD), "0.02");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_WARNING_BAND), "20");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_WARNING_LEVEL), "(0.0160 deg)");
        dlg.SetDlgItemText(Dlg::IDC_THRESHOLD, "0.05");
        dlg.reject();
    }));
    // A third run is needed to see the effect of the cancel: the 0.05 typed before it must not
    // have been kept.
    Run([](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_THRESHOLD), "0.02");
        dlg.ClickButton(IDOK);
    });
}

TEST_F(DTwoFaceTest, CheckCurrentLocationAddsANamedObservationFromBothFaces) {
    // Set before the dialog opens; with an IFM the home button is enabled.
    sim->GetTkrSystemInfo().ifmCapable = true;
    Run([&](Dlg& dlg) {
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_HOME)->isEnabled());
        dlg.ClickButton(Dlg::IDC_CHECK_HERE);
        dlg.ClickButton(Dlg::IDC_CHECK_HERE);
        ASSERT_EQ(dlg.Observations().GetSize(), 2);
        EXPECT_EQ(dlg.GetList()->GetItemText(0, 0), "pt1");
        EXPECT_EQ(dlg.GetList()->GetItemText(1, 0), "pt2");
        EXPECT_TRUE(dlg.GetList()->GetCheck(1));
        EXPECT_TRUE(dlg.Observations().GetAt(0)->deltasComputed);
        // Two checks make four face changes, two for each.
        EXPECT_EQ(sim->CommandNames().count("ChangeFace"), 4);
        // Makes the simulated tracker fail a measurement. The check then reports the failure and
        // adds nothing, so the list keeps its two observations.
        sim->failMeasurements = 1;
        dlg.ClickButton(Dlg::IDC_CHECK_HERE);
        EXPECT_EQ(dlg.Observations().GetSize(), 2);
        EXPECT_EQ(BoxTexts().last(), "Unable to get current position from tracker.");
        dlg.GetList()->OnLabelEdited(0, "front");
        EXPECT_EQ(dlg.GetList()->GetItemText(0, 0), "front");
        dlg.ClickButton(IDOK);
    });
    ASSERT_EQ(processor.reports.size(), 1);
    EXPECT_EQ(processor.reports[0][0], "Two Face Check with 2 Observations");
}

TEST_F(DTwoFaceTest, CheckCurrentLocationFillsTheSummary) {
    sim->GetTkrSystemInfo().ifmCapable = false;
    // Face 2 finds the target 0.004 deg further round and 0.002 deg lower.
    sim->exactPoints = {Vector(2.0, 30.0, 80.0), Vector(2.0, 30.004, 80.002)};
    Run([&](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_SUMMARY), "");
        dlg.ClickButton(Dlg::IDC_CHECK_HERE);
        ASSERT_EQ(dlg.Observations().GetSize(), 1);
        const TwoFaceData* taken = dlg.Observations().GetAt(0);
        // Only the size is checked here. The expected texts below are built from the differences
        // actually taken, so they hold for either sign.
        EXPECT_NEAR(std::fabs(taken->AzimuthDifference()), 0.004, 1e-6);
        EXPECT_NEAR(std::fabs(taken->ElevationDifference()), 0.002, 1e-6);
        const QString azimuth = QString::asprintf("%.6f", taken->AzimuthDifference());
        const QString elevation = QString::asprintf("%.6f", taken->ElevationDifference());
        const QString summary = dlg.GetDlgItemText(Dlg::IDC_SUMMARY);
        // With a single observation the mean and the maximum are the same number, hence the same
        // argument twice.
        EXPECT_TRUE(summary.contains(QStringLiteral("Azimuth   %1 %1  deg").arg(azimuth)))
            << summary.toStdString();
        EXPECT_TRUE(summary.contains(QStringLiteral("Elevation   %1 %1  deg").arg(elevation)))
            << summary.toStdString();
        EXPECT_EQ(dlg.GetReport().first(), "Two Face Check with 1 Observations");
        // One less than with two observations: two headings, one observation, the title and six
        // values.
        ASSERT_EQ(dlg.GetReport().size(), 10);
        // Unticked, then the thresholds applied: the summary follows the list.
        dlg.GetList()->OnCheckChange(0, false);
        dlg.SetDlgItemText(Dlg::IDC_THRESHOLD, "0.003");
        dlg.ClickButton(Dlg::IDC_APPLY_THRESHOLDS);
        // The only observation no longer counts, so mean and maximum fall to zero while the new
        // threshold shows in the report.
        EXPECT_TRUE(
            dlg.GetDlgItemText(Dlg::IDC_SUMMARY).contains("Azimuth   0.000000 0.000000  deg"));
        EXPECT_EQ(dlg.GetReport()[1], "Threshold set to 0.003000 deg");
        dlg.ClickButton(IDOK);
    });
}

TEST_F(DTwoFaceTest, HomeIsDisabledWithoutAnIFM) {
    sim->GetTkrSystemInfo().ifmCapable = false;
    Run([](Dlg& dlg) {
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_HOME)->isEnabled());
        dlg.ClickButton(IDOK);
    });
}

} // namespace
