/*
 * Tests the closure check dialog by running it through box.ClosureOpCheck against a simulated
 * tracker. A DialogScript hooked on the dialog's IDD gets the shown dialog, presses its buttons
 * and reads back its lines and its report. What Log hands on lands in processor.reports and
 * processor.ops. The Units globals are set before a run because the dialog formats its figures
 * with them, and sim->failMeasurements is set before or during a run to make the next measurement
 * fail.
 */
#include "kestrane/checks/dclosure.h"

#include "framework/ui/dialogscript.h"
#include "framework/ui/windowrect.h"
#include "kestrane/base/reflector.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "support/kestrane/checkdialogsupport.h"
#include "support/paintedtexts.h"

#include <QWidget>
#include <functional>

namespace {

using Dlg = DClosure;

class DClosureTest : public CheckDialogTest {
protected:
    // The hook must be in place before ClosureOpCheck shows the dialog. OK is pressed after the
    // script returns, so a failed ASSERT in a script, which leaves only the lambda, still reaches
    // the closing click.
    bool Run(const std::function<void(Dlg&)>& script) {
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) {
            auto& dlg = static_cast<Dlg&>(shown);
            script(dlg);
            dlg.ClickButton(IDOK);
        });
        return box.ClosureOpCheck(&processor);
    }
};

TEST_F(DClosureTest, BeforeAnyHomeTheDeltasAreRelativeToNoBaseline) {
    Units::distunit = 1;
    Units::angunit = 0;
    EXPECT_TRUE(Run([](Dlg& dlg) {
        ASSERT_EQ(dlg.GetLines().size(), 4);
        EXPECT_EQ(dlg.GetLines()[0], "Deltas relative to No Closure Baseline Set:");
    }));
}

TEST_F(DClosureTest, TheFourLinesInEachUnitAreTheReportAfterItsTitle) {
    struct Case {
        int distunit;
        QStringList lines;
    };
    // Both cases are the same position, 1 m away: 1 / 0.0254 = 39.370079 in and 1 * 1000 = 1000
    // mm. The angles do not change with the distance unit.
    const QList<Case> cases = {
        {1,
         {"Deltas relative to No Closure Baseline Set:", "Distance 39.370079 in",
          "Azimuth 180.000000 deg", "Elevation 125.000000 deg"}},
        {4,
         {"Deltas relative to No Closure Baseline Set:", "Distance 1000.000000 mm",
          "Azimuth 180.000000 deg", "Elevation 125.000000 deg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distunit);
        Units::distunit = c.distunit;
        Units::angunit = 0;
        QStringList report;
        Run([&](Dlg& dlg) {
            EXPECT_TRUE(SameFigures(dlg.GetLines(), c.lines, 0.05))
                << dlg.GetLines().join('|').toStdString();
            report = dlg.GetReport();
        });
        EXPECT_TRUE(SameFigures(report, QStringList{"Closure Op Check"} + c.lines, 0.05));
    }
}

TEST_F(DClosureTest, AFailedRecheckKeepsTheFiguresAndTheReport) {
    Units::distunit = 2;
    Run([&](Dlg& dlg) {
        const QStringList lines = dlg.GetLines();
        const QStringList report = dlg.GetReport();
        ASSERT_EQ(report.size(), 5);
        // Set only now, so that the measurement made on opening succeeds and there are figures to
        // keep.
        sim->failMeasurements = 1;
        dlg.ClickButton(Dlg::IDC_RECHECK);
        EXPECT_EQ(dlg.GetWatch()->windowTitle(), "Unable to get current position from tracker.");
        EXPECT_EQ(dlg.GetLines(), lines);
        EXPECT_EQ(dlg.GetReport(), report);
        dlg.ClickButton(Dlg::IDC_LOG);
    });
    // One press of Log gives one report, the title and four lines; the OK that ends the run adds
    // none.
    ASSERT_EQ(processor.reports.size(), 1);
    EXPECT_EQ(processor.reports[0].size(), 5);
}

TEST_F(DClosureTest, LogHandsNothingBeforeASuccessAndEachPressAfterOne) {
    // Fails the single measurement made on opening, so there is no report until the recheck below
    // succeeds.
    sim->failMeasurements = 1;
    Run([&](Dlg& dlg) {
        EXPECT_TRUE(dlg.GetReport().isEmpty());
        dlg.ClickButton(Dlg::IDC_LOG);
        EXPECT_TRUE(processor.reports.isEmpty());
        EXPECT_TRUE(processor.ops.isEmpty());
        dlg.ClickButton(Dlg::IDC_RECHECK);
        dlg.ClickButton(Dlg::IDC_LOG);
        dlg.ClickButton(Dlg::IDC_LOG);
    });
    ASSERT_EQ(processor.reports.size(), 2);
    ASSERT_EQ(processor.ops.size(), 2);
    EXPECT_EQ(processor.reports[1], processor.ops[1]);
    EXPECT_EQ(processor.reports[0].first(), "Closure Op Check");
}

TEST_F(DClosureTest, OkHandsNothingAndTheRectangleIsKept) {
    Run([](Dlg& dlg) { dlg.resize(500, 300); });
    EXPECT_TRUE(processor.reports.isEmpty());
    QWidget window;
    EXPECT_TRUE(RestoreWindowRect(window, "kestrane_closuredlg"));
}

TEST_F(DClosureTest, CancelledTheCheckAnswersFalse) {
    DialogScript hook(Dlg::IDD, [](Dialog& shown) { shown.ClickButton(IDCANCEL); });
    EXPECT_FALSE(box.ClosureOpCheck(&processor));
}

// The four lines show whole at the size the dialog opens with, and stay
// whole and clear of the buttons as the operator widens or heightens it.
TEST_F(DClosureTest, TheFourLinesShowWholeAtEverySize) {
    Units::distunit = 1;
    Units::angunit = 0;
    Run([](Dlg& dlg) {
        const QSize opened = dlg.size();
        for (const QSize& size : {opened, QSize(opened.width() * 2, opened.height()),
                                  QSize(opened.width(), opened.height() * 2),
                                  QSize(opened.width() * 3, opened.height() * 2)}) {
            SCOPED_TRACE(
                QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
            dlg.resize(size);
            // Delivers the layout requests posted by the resize, so the positions below are the
            // laid-out ones.
            QCoreApplication::sendPostedEvents();
            const QStringList cut = CutTexts(dlg);
            EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
            // mapTo gives both rectangles in dialog coordinates. A child's own position is
            // relative to its parent, so the two could not be compared if the parents differ.
            const QRect watch(dlg.GetWatch()->mapTo(&dlg, QPoint()), dlg.GetWatch()->size());
            for (const int id : {Dlg::IDC_RECHECK, Dlg::IDC_LOG, Dlg::IDC_EDIT_ACQUISITION, IDOK}) {
                QWidget* button = dlg.GetDlgItem(id);
                const QRect placed(button->mapTo(&dlg, QPoint()), button->size());
                EXPECT_FALSE(placed.intersects(watch)) << id;
            }
        }
    });
}

} // namespace
