/*
 * Drives the ADM check dialog against a simulated tracker and compares the stations, the report
 * and the resulting reflector. A test hands Run a script, which acts on the dialog once ADMOpCheck
 * opens it and ends it with OK or Cancel; Measure adds stations by presetting the two distances
 * and pressing the button. What the check leaves behind is then read from the result, the report,
 * the processor and the simulator's command and mode lists. Distances are in metres, while
 * thresholds and report figures follow the global distance unit. ADMOpCheckHere, the variant
 * without stations, is tested on the same check object and shares its threshold.
 */
#include "kestrane/checks/dadm.h"

#include "framework/ui/dialogscript.h"
#include "kestrane/base/reflector.h"
#include "kestrane/checks/admcheck_cal.h"
#include "support/kestrane/checkdialogsupport.h"

#include <functional>

namespace {

using Dlg = DADM;

class DADMTest : public CheckDialogTest {
protected:
    void SetUp() override {
        CheckDialogTest::SetUp();
        initial.name = "SMR";
        // The starting reflector is an active manufacturer definition. Tests that apply an offset
        // depend on this, as it decides whether a new definition is made.
        initial.isMfcr = true;
        initial.isActive = true;
    }
    bool Run(const std::function<void(Dlg&)>& script) {
        // The hook must outlive the ADMOpCheck call, since the script runs inside it. The cast
        // holds because the hook is registered for this dialog's own id.
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) { script(static_cast<Dlg&>(shown)); });
        return box.ADMOpCheck(&processor, initial, result, report);
    }
    // Stations whose ADM finds the IFM distance plus each difference.
    static void Measure(Dlg& dlg, CheckDialogSim* sim, const QList<double>& differences) {
        for (double difference : differences) {
            // The IFM distance comes first and the ADM distance second: a difference of 0.0001
            // gives 2.0 and 2.0001, a station that is 0.1 mm apart.
            sim->distances = {2.0, 2.0 + difference};
            dlg.ClickButton(Dlg::IDC_MEASURE);
        }
    }

    Reflector initial;
    Reflector result;
    QStringList report;
};

TEST_F(DADMTest, WithoutAnADMOrAnIFMTheCheckIsRefused) {
    for (const bool adm : {false, true}) {
        SCOPED_TRACE(adm);
        // Exactly one of the two abilities is absent in each round, so the message has to name the
        // right one.
        sim->GetTkrSystemInfo().admCapable = adm;
        sim->GetTkrSystemInfo().ifmCapable = !adm;
        DialogScript hook(Dlg::IDD, [](Dialog&) { ADD_FAILURE() << "no dialog expected"; });
        EXPECT_FALSE(box.ADMOpCheck(&processor, initial, result, report));
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().text,
                  adm ? "This tracker has no IFM." : "This tracker has no ADM.");
        EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONINFORMATION);
    }
}

TEST_F(DADMTest, AFailedHomeRestoresTheModeAndOpensNoDialog) {
    sim->GetTkrSystemInfo().admCapable = true;
    sim->GetTkrSystemInfo().ifmCapable = true;
    sim->refused.insert("Home");
    DialogScript hook(Dlg::IDD, [](Dialog&) { ADD_FAILURE() << "no dialog expected"; });
    EXPECT_FALSE(box.ADMOpCheck(&processor, initial, result, report));
    // The check switches to mode 1 before homing, so the failure path has to put the wrapper's
    // mode back. The list holds these two changes and no other.
    EXPECT_EQ(sim->modes, (QList<int>{1, Wrapper()->GetDistanceMode_Faro()}));
    EXPECT_TRUE(processor.reports.isEmpty());
}

// Gives the tracker both distance meters, which gets ADMOpCheck past its refusals and lets the
// dialog open.
class DADMStations : public DADMTest {
protected:
    void SetUp() override {
        DADMTest::SetUp();
        sim->GetTkrSystemInfo().admCapable = true;
        sim->GetTkrSystemInfo().ifmCapable = true;
    }
};

TEST_F(DADMStations, MoreThanFourStationsInUseEnableApply) {
    Run([&](Dlg& dlg) {
        Measure(dlg, sim, {0.0001, 0.0001, 0.0001, 0.0001});
        ASSERT_EQ(dlg.Stations().GetSize(), 4);
        EXPECT_FALSE(dlg.GetDlgItem(IDOK)->isEnabled());
        Measure(dlg, sim, {0.0001});
        EXPECT_TRUE(dlg.GetDlgItem(IDOK)->isEnabled());
        // Five stations stay listed but only four are in use after this, so the button follows the
        // checked rows and not the length of the list.
        dlg.GetList()->OnCheckChange(2, false);
        EXPECT_FALSE(dlg.GetDlgItem(IDOK)->isEnabled());
        dlg.ClickButton(IDCANCEL);
    });
}

TEST_F(DADMStations, TheThresholdItselfIsInsideAndUnusedStationsAreGreyAndNotUsed) {
    Units::distunit = 2;
    Run([&](Dlg& dlg) {
        // In this unit the typed 0.001 is also the stored figure, so it compares directly with the
        // differences set below.
        dlg.SetDlgItemText(Dlg::IDC_THRESHOLD, "0.001");
        dlg.ClickButton(Dlg::IDC_APPLY_THRESHOLD);
        Measure(dlg, sim, {0.001, 0.001});
        ASSERT_EQ(dlg.Stations().GetSize(), 2);
        // The differences are written by hand because the simulator's noise, a few parts per
        // million of 2 m, is far larger than the 0.0000001 that separates the two stations.
        // RefreshList is needed afterwards, as the rows do not come from a measurement this time.
        dlg.Stations().GetAt(0)->difference = 0.001;
        dlg.Stations().GetAt(1)->difference = 0.0010001;
        dlg.RefreshList();
        QColor text;
        QColor background;
        QFont font;
        ASSERT_TRUE(dlg.GetList()->GetItemCustomDrawSpecs(0, 1, text, background, font));
        EXPECT_EQ(background, QColor(Qt::white));
        EXPECT_EQ(text, QColor(Qt::black));
        ASSERT_TRUE(dlg.GetList()->GetItemCustomDrawSpecs(1, 1, text, background, font));
        EXPECT_EQ(background, QColor(255, 0, 0));
        dlg.GetList()->OnCheckChange(1, false);
        dlg.GetList()->GetItemCustomDrawSpecs(1, 1, text, background, font);
        EXPECT_EQ(text, QColor(190, 190, 190));
        EXPECT_TRUE(dlg.GetReport().last().endsWith("  NOT USED"));
        // The heading still counts the station that was unchecked.
        EXPECT_EQ(dlg.GetReport().first(), "ADM Op Check   2 Stations");
        dlg.ClickButton(IDCANCEL);
    });
}

TEST_F(DADMStations, TheReportInEachUnitIsGolden) {
    struct Case {
        int distunit;
        QStringList lines;
    };
    // The mean takes in the unchecked station too: (0.1 + 0.2) / 2 = 0.15 mm, where the first
    // station alone would give 0.1. In inches the same figure is 0.15 / 25.4 = 0.005906, and the
    // default threshold of 0.000254 m reads 0.254 mm or 0.01 in.
    const QList<Case> cases = {
        {4,
         {"ADM Op Check   2 Stations", "Initial Reflector definition 'SMR'",
          "Threshold set to 0.254000 mm", "Mean Variance of Absolute Differences = 0.150000 mm",
          "Average Variance = 0.050000 mm",
          "         Name        IFM            ADM            Diff",
          "            pt1  2000.000000  2000.100000     0.100000 mm",
          "            pt2  2000.000000  1999.800000    -0.200000 mm  NOT USED"}},
        {1,
         {"ADM Op Check   2 Stations", "Initial Reflector definition 'SMR'",
          "Threshold set to 0.010000 in", "Mean Variance of Absolute Differences = 0.005906 in",
          "Average Variance = 0.001969 in",
          "         Name        IFM            ADM            Diff",
          "            pt1    78.740157    78.744094     0.003937 in",
          "            pt2    78.740157    78.732283    -0.007874 in  NOT USED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distunit);
        Units::distunit = c.distunit;
        // The processor is shared by both rounds, so its list is emptied for the count of one
        // below to hold.
        processor.reports.clear();
        EXPECT_FALSE(Run([&](Dlg& dlg) {
            Measure(dlg, sim, {0.0001, -0.0002});
            dlg.GetList()->OnCheckChange(1, false);
            dlg.ClickButton(IDCANCEL);
        }));
        // Cancelled: the report is still handed on and logged.
        ASSERT_EQ(processor.reports.size(), 1);
        // The processor receives the lines under an extra heading, while the caller's report has
        // them without it.
        EXPECT_TRUE(
            SameFigures(processor.reports[0], QStringList{"ADM Ops Check Results"} + c.lines, 0.1))
            << processor.reports[0].join('|').toStdString();
        EXPECT_TRUE(SameFigures(report, c.lines, 0.1));
        // The same result object serves both rounds and still holds one entry after the second, so
        // a run does not add to the log of the run before.
        ASSERT_EQ(result.log.GetCount(), 1);
        EXPECT_EQ(result.log.GetEntry(0).text, "");
    }
}

TEST_F(DADMStations, ApplyingFromAManufacturerReflectorMakesANewDefinition) {
    EXPECT_TRUE(Run([&](Dlg& dlg) {
        // Five stations are the fewest that enable OK.
        Measure(dlg, sim, {0.001, 0.001, 0.001, 0.001, 0.001});
        dlg.ClickButton(IDOK);
    }));
    EXPECT_EQ(result.name, "ADM chk: SMR");
    EXPECT_FALSE(result.IsMfcrDef());
    // The starting reflector was active; the new definition is not, so applying does not put it
    // into use.
    EXPECT_FALSE(result.isActive);
    // Five equal differences of 0.001 average to 0.001, which becomes the offset. The tolerance
    // leaves room for the simulator's noise.
    EXPECT_NEAR(result.distanceOffset, 0.001, 1e-4);
    ASSERT_EQ(result.log.GetCount(), 1);
    EXPECT_EQ(result.log.GetEntry(0).text, "Created from SMR, after ADM Offset Calibration");
}

TEST_F(DADMStations, ApplyingFromAUserReflectorKeepsItsName) {
    // With a user definition the check changes the reflector under its own name, and the log entry
    // speaks of a modification instead of a creation.
    initial.isMfcr = false;
    EXPECT_TRUE(Run([&](Dlg& dlg) {
        Measure(dlg, sim, {0.0001, 0.0001, 0.0001, 0.0001, 0.0001});
        dlg.ClickButton(IDOK);
    }));
    EXPECT_EQ(result.name, "SMR");
    ASSERT_EQ(result.log.GetCount(), 1);
    EXPECT_EQ(result.log.GetEntry(0).text, "ADM Extra Offset modified");
}

TEST_F(DADMStations, CancelledBeforeAnyStationNothingIsReportedOrLogged) {
    struct Case {
        const char* name;
        QString threshold; // applied before Cancel; empty for none
        QString shownNext;
    };
    Units::distunit = 1;
    // The order of the cases matters: the check object keeps its threshold between runs, so the
    // default 0.01 in can only be seen before the second case applies 0.02.
    const QList<Case> cases = {
        {"nothing pressed", QString(), "0.01"},
        {"threshold applied", "0.02", "0.02"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        processor.reports.clear();
        EXPECT_FALSE(Run([&](Dlg& dlg) {
            if (!c.threshold.isEmpty()) {
                dlg.SetDlgItemText(Dlg::IDC_THRESHOLD, c.threshold);
                dlg.ClickButton(Dlg::IDC_APPLY_THRESHOLD);
                // Applying a threshold recalculates nothing visible while there are no stations.
                EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_SUMMARY), "");
            }
            dlg.ClickButton(IDCANCEL);
        }));
        EXPECT_TRUE(processor.reports.isEmpty());
        EXPECT_TRUE(processor.ops.isEmpty());
        EXPECT_TRUE(report.isEmpty());
        EXPECT_EQ(result.log.GetCount(), 0);
        // The threshold is kept whichever way the dialog closed.
        Run([&](Dlg& dlg) {
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_THRESHOLD), c.shownNext);
            dlg.ClickButton(IDCANCEL);
        });
    }
}

TEST_F(DADMStations, AThresholdThatIsNotANumberIsRefusedAndTheOldOneKept) {
    Units::distunit = 1;
    // The first text has a decimal comma, the second no digits, and the last is empty; each must
    // be refused as a whole and not read as zero or as a leading part.
    for (const QString& typed : {QStringLiteral("0,01"), QStringLiteral("abc"), QString()}) {
        SCOPED_TRACE(typed.toStdString());
        // Boxes pile up over the rounds, so only the texts after this position belong to the
        // current one.
        const qsizetype shown = boxes.Boxes().size();
        processor.reports.clear();
        Run([&](Dlg& dlg) {
            dlg.SetDlgItemText(Dlg::IDC_THRESHOLD, typed);
            dlg.ClickButton(Dlg::IDC_APPLY_THRESHOLD);
            ASSERT_EQ(BoxTexts().mid(shown), QStringList{"Please enter a number."});
            // The old threshold in metres: 0.01 in x 0.0254 = 0.000254.
            EXPECT_DOUBLE_EQ(dlg.GetThreshold(), 0.000254);
            // Inside the old threshold, so not shown on red.
            Measure(dlg, sim, {0.0001});
            QColor text;
            QColor background;
            QFont font;
            ASSERT_TRUE(dlg.GetList()->GetItemCustomDrawSpecs(0, 1, text, background, font));
            EXPECT_EQ(background, QColor(Qt::white));
            dlg.ClickButton(IDCANCEL);
        });
        ASSERT_EQ(processor.reports.size(), 1);
        // Index 3, as the processor's copy begins with the heading, followed by the title, the
        // reflector and the threshold.
        EXPECT_EQ(processor.reports[0][3], "Threshold set to 0.010000 in");
        // Neither stored in the check nor shown at the next run.
        sim->distances = {2.0, 2.0002};
        // A difference of 0.2 mm passes under the old 0.254 mm. Had the refused text been stored
        // as zero, this would answer false.
        EXPECT_TRUE(box.ADMOpCheckHere());
        Run([](Dlg& dlg) {
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_THRESHOLD), "0.01");
            dlg.ClickButton(IDCANCEL);
        });
    }
}

TEST_F(DADMStations, AStationJogsAwayBeforeItsSearch) {
    Run([&](Dlg& dlg) {
        Measure(dlg, sim, {0.0001});
        const QStringList names = sim->CommandNames();
        const qsizetype jog = names.indexOf("Jog");
        const qsizetype search = names.indexOf("ADMGoToSearchLock");
        const qsizetype lock = names.indexOf("IFMGoToLock");
        // indexOf answers -1 for a command that was not sent. Requiring the jog at 0 or later, and
        // the others after it in turn, therefore also proves that all three were sent.
        EXPECT_GE(jog, 0);
        EXPECT_LT(jog, search);
        EXPECT_LT(search, lock);
        // The jog keeps the IFM distance, which carries the simulator's few
        // parts per million of noise, and turns 5 degrees each way.
        const QStringList args = sim->commands[jog].mid(4).chopped(1).split(QLatin1Char(','));
        ASSERT_EQ(args.size(), 4) << sim->commands[jog].toStdString();
        EXPECT_NEAR(args[0].toDouble(), 2.0, 1e-4);
        EXPECT_EQ(args.mid(1), QStringList({"5", "5", "1"}));
        dlg.ClickButton(IDCANCEL);
    });
}

class DADMOnTPLink : public DADMStations {
protected:
    void SetUp() override {
        // The type is set ahead of the inherited SetUp, so that the whole set-up already runs with
        // it.
        trackerType = 0;
        DADMStations::SetUp();
    }
};

TEST_F(DADMOnTPLink, AStationDoesNotJogButTheCheckHereDoes) {
    Run([&](Dlg& dlg) {
        Measure(dlg, sim, {0.0001});
        EXPECT_EQ(dlg.Stations().GetSize(), 1);
        EXPECT_EQ(sim->CommandNames().count("Jog"), 0);
        dlg.ClickButton(IDCANCEL);
    });
    // Emptied so that the jog counted below can only come from ADMOpCheckHere.
    sim->commands.clear();
    sim->distances = {2.0, 2.0001};
    EXPECT_TRUE(box.ADMOpCheckHere());
    EXPECT_EQ(sim->CommandNames().count("Jog"), 1);
}

TEST_F(DADMStations, TheCheckHereRestoresTheModeAndAnswersTheTolerance) {
    // The default tolerance is 0.254 mm.
    sim->distances = {2.0, 2.0001};
    // 0.1 mm lies inside the default tolerance; the 0.3 mm tried next lies outside it.
    EXPECT_TRUE(box.ADMOpCheckHere());
    sim->distances = {2.0, 2.0003};
    EXPECT_FALSE(box.ADMOpCheckHere());
    // The two checks before this one changed modes as well, so the list is cleared to show the
    // failing run alone.
    sim->modes.clear();
    sim->failMeasurements = 1;
    EXPECT_FALSE(box.ADMOpCheckHere());
    EXPECT_EQ(sim->modes, (QList<int>{1, Wrapper()->GetDistanceMode_Faro()}));
    EXPECT_EQ(BoxTexts().last(), "Unable to get current position from tracker.");
}

} // namespace
