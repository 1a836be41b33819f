/*
 * Drives the reflector center dialog against a simulated tracker that is told beforehand which
 * points to measure. Run opens the dialog through the check's own entry point and hands it to the
 * test's script. A script sets the baseline first, since Start is disabled without one, then
 * queues a point per expected sample: Start takes the first sample itself, and timer ticks, called
 * by hand, take the others. Results are read from the watch boxes, the kept maxima and the saved
 * text.
 */
#include "kestrane/checks/dreflectorcenter.h"

#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/dialogs/textbox.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "support/kestrane/checkdialogsupport.h"
#include "ulvo/askuser.h"
#include "ulvo/logwrapper.h"

#include <functional>

namespace {

using Dlg = DReflectorCenter;

// The nest, Cartesian inches.
const Vector kNest(40.0, 10.0, 5.0);

// The observation of a point given in inches.
Vector Observation(const Vector& inches) {
    // Converts inches to metres before going polar: 40 inches become 1.016.
    return (inches * 0.0254).XYZtoRTP();
}

class DReflectorCenterTest : public CheckDialogTest {
protected:
    bool Run(const std::function<void(Dlg&)>& script) {
        // The hook must exist before the check opens its dialog, because the check returns only
        // after the script has closed it. The cast relies on IDD belonging to Dlg.
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) {
            auto& dlg = static_cast<Dlg&>(shown);
            script(dlg);
            // A failed ASSERT inside a script leaves only the script, so this click still closes
            // the dialog.
            dlg.ClickButton(IDCANCEL);
        });
        return box.ReflectorCenterOpCheck(&processor);
    }
    void SetBaseline(Dlg& dlg) {
        sim->exactPoints = {Observation(kNest)};
        dlg.ClickButton(Dlg::IDC_SET_BASELINE);
    }
    // The next samples find the nest less each delta (inches).
    void Deltas(const QList<Vector>& deltas) {
        // The dialog shows baseline minus sample, so a wanted delta of 0.001 in x needs a point at
        // 39.999. Points left in the queue are dropped first.
        sim->exactPoints.clear();
        for (const Vector& delta : deltas)
            sim->exactPoints << Observation(kNest - delta);
    }
    static QStringList Left(Dlg& dlg) { return dlg.GetWatch()->boxes.GetAt(0)->lines; }
    static QStringList Right(Dlg& dlg) { return dlg.GetWatch()->boxes.GetAt(1)->lines; }
};

TEST_F(DReflectorCenterTest, StartNeedsABaselineAndTheIntervalIsAtLeastTwoSeconds) {
    struct Case {
        QString typed;
        QString shown;
        int period;
    };
    // 0.5 is raised to the minimum of 2 and written back to the edit; 2.7 stays as typed and gives
    // a period of 2700 ms.
    const QList<Case> cases = {{"0.5", "2", 2000}, {"2.7", "2.7", 2700}, {"5", "5", 5000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_FALSE(Run([&](Dlg& dlg) {
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_INTERVAL), "5");
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_DECIMALS), "6");
            EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_START)->isEnabled());
            EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_SAVE)->isEnabled());
            EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_DEFAULT)->isVisible());
            SetBaseline(dlg);
            EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_START)->isEnabled());
            dlg.SetDlgItemText(Dlg::IDC_INTERVAL, c.typed);
            Deltas({Vector(0.001, 0.0, 0.0)});
            dlg.ClickButton(Dlg::IDC_START);
            EXPECT_TRUE(dlg.IsRunning());
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_INTERVAL), c.shown);
            EXPECT_EQ(dlg.TimerPeriod(), c.period);
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_START), "Stop");
            for (const int id : {Dlg::IDC_SET_BASELINE, Dlg::IDC_EDIT_BASELINE, Dlg::IDC_SAVE,
                                 Dlg::IDC_VIEW, Dlg::IDC_CLEAR})
                EXPECT_FALSE(dlg.GetDlgItem(id)->isEnabled()) << id;
            EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_EDIT_MAIN)->isEnabled());
            // The same button stops the run while it reads Stop; a period of 0 shows that the
            // timer is off.
            dlg.ClickButton(Dlg::IDC_START);
            EXPECT_FALSE(dlg.IsRunning());
            EXPECT_EQ(dlg.TimerPeriod(), 0);
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_START), "Start");
            EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_SET_BASELINE)->isEnabled());
        }));
    }
}

TEST_F(DReflectorCenterTest, TheLargestDeltaOfEachComponentIsKeptWithItsSign) {
    Units::distunit = 1;
    Run([&](Dlg& dlg) {
        SetBaseline(dlg);
        // The second sample sets both maxima: -0.003 beats 0.002 by size and keeps its sign. Its
        // magnitude is sqrt(0.000009 + 0.000001) = 0.003162. The upper rows show the last sample,
        // 0.001, which changes no maximum.
        Deltas({Vector(0.002, 0.0, 0.0), Vector(-0.003, 0.001, 0.0), Vector(0.001, 0.0, 0.0)});
        dlg.ClickButton(Dlg::IDC_START);
        dlg.OnTimer(Dlg::kSampleTimer);
        dlg.OnTimer(Dlg::kSampleTimer);
        EXPECT_NEAR(dlg.LargestCartesian().x, -0.003, 1e-9);
        EXPECT_NEAR(dlg.LargestCartesian().y, 0.001, 1e-9);
        EXPECT_NEAR(dlg.LargestMagnitude(), std::sqrt(0.00001), 1e-9);
        EXPECT_EQ(Left(dlg).join('|').toStdString(),
                  "Deltas in| X 0.001000 | Y 0.000000 | Z 0.000000 |Biggest Deltas"
                  "| X -0.003000 | Y 0.001000 | Z 0.000000 ");
        EXPECT_EQ(Right(dlg)[0], "Magnitude in");
        EXPECT_EQ(Right(dlg)[1], "0.001000 ");
        EXPECT_EQ(Right(dlg)[4], "Magnitude");
        EXPECT_EQ(Right(dlg)[5], "0.003162 ");
        EXPECT_EQ(sim->CommandNames().count("BeepUser"), 0);
    });
}

TEST_F(DReflectorCenterTest, SwitchingToPolarFreezesTheCartesianMaxima) {
    Run([&](Dlg& dlg) {
        SetBaseline(dlg);
        Deltas({Vector(0.002, 0.0, 0.0), Vector(0.0, 0.004, 0.0), Vector(0.0, 0.0, 0.005)});
        dlg.ClickButton(Dlg::IDC_START);
        // Maxima are collected only for the components of the chosen mode, so the polar ones are
        // still zero here.
        const Vector cartesian = dlg.LargestCartesian();
        EXPECT_NEAR(cartesian.x, 0.002, 1e-9);
        EXPECT_TRUE(dlg.LargestPolar().IsEqual(Vector(), 0.0));
        dlg.ClickButton(Dlg::IDC_POLAR);
        // The 0.004 in y would beat the Cartesian maximum of 0, but after the switch it must not
        // count, hence the tolerance of 0 below. The magnitude goes on in either mode and ends at
        // 0.005.
        dlg.OnTimer(Dlg::kSampleTimer);
        dlg.OnTimer(Dlg::kSampleTimer);
        EXPECT_TRUE(dlg.LargestCartesian().IsEqual(cartesian, 0.0));
        EXPECT_GT(std::fabs(dlg.LargestPolar().y), 0.0);
        EXPECT_GT(std::fabs(dlg.LargestPolar().z), 0.0);
        EXPECT_NEAR(dlg.LargestMagnitude(), 0.005, 1e-9);
        EXPECT_EQ(Left(dlg)[0], "Deltas");
        EXPECT_TRUE(Left(dlg)[1].startsWith(" Dist ")) << Left(dlg)[1].toStdString();
        EXPECT_TRUE(Left(dlg)[2].startsWith(" Az ")) << Left(dlg)[2].toStdString();
        EXPECT_TRUE(Left(dlg)[7].endsWith(" deg ")) << Left(dlg)[7].toStdString();
    });
}

TEST_F(DReflectorCenterTest, AFailedSampleStopsAndAFailedFirstSampleNeverStarts) {
    Run([&](Dlg& dlg) {
        SetBaseline(dlg);
        // Fails just the next measurement, which is Start's own first sample. The dialog must then
        // be back in its stopped state, ready for the second Start below.
        sim->failMeasurements = 1;
        dlg.ClickButton(Dlg::IDC_START);
        EXPECT_FALSE(dlg.IsRunning());
        EXPECT_EQ(dlg.TimerPeriod(), 0);
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_START), "Start");
        Deltas({Vector(0.001, 0.0, 0.0)});
        dlg.ClickButton(Dlg::IDC_START);
        ASSERT_TRUE(dlg.IsRunning());
        sim->failMeasurements = 1;
        dlg.OnTimer(Dlg::kSampleTimer);
        EXPECT_FALSE(dlg.IsRunning());
        EXPECT_EQ(dlg.TimerPeriod(), 0);
    });
}

TEST_F(DReflectorCenterTest, ATickWhileBusyOrSamplingIsSkipped) {
    Run([&](Dlg& dlg) {
        SetBaseline(dlg);
        Deltas({Vector(0.001, 0.0, 0.0), Vector(0.002, 0.0, 0.0)});
        dlg.ClickButton(Dlg::IDC_START);
        // A skipped tick must not use up a point: Start took one of the two, so one has to remain.
        // Unlike a failed sample, a skip leaves the run going.
        sim->busyFlag = true;
        dlg.OnTimer(Dlg::kSampleTimer);
        sim->busyFlag = false;
        EXPECT_EQ(sim->exactPoints.size(), 1);
        EXPECT_TRUE(dlg.IsRunning());
        // The flag is static, so it is shared by all dialogs of this class. Set by hand it acts as
        // a sample in progress, and it has to be cleared again or later samples would be refused
        // too.
        Dlg::sampling = true;
        EXPECT_FALSE(dlg.TakeSample());
        Dlg::sampling = false;
        EXPECT_EQ(sim->exactPoints.size(), 1);
        EXPECT_TRUE(dlg.IsRunning());
        dlg.OnTimer(Dlg::kSampleTimer);
        EXPECT_TRUE(sim->exactPoints.isEmpty());
        EXPECT_NEAR(dlg.LargestCartesian().x, 0.002, 1e-9);
    });
}

TEST_F(DReflectorCenterTest, ABaselineThatFailsIsAnError) {
    Run([&](Dlg& dlg) {
        sim->failMeasurements = 1;
        dlg.ClickButton(Dlg::IDC_SET_BASELINE);
        EXPECT_EQ(BoxTexts().last(), "Unable to get current position from tracker.");
        EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONERROR);
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_START)->isEnabled());
    });
}

TEST_F(DReflectorCenterTest, SaveWritesTheNominalAndTheLargestDeltasAndViewShowsThem) {
    Units::distunit = 1;
    QString proposed;
    // Cancelling discards the typed text and the record carries the proposed name, as the count of
    // 2 below shows for both saves.
    DialogScript ask(kAskUserDialogId, [&](Dialog& d) {
        proposed = d.GetDlgItemText(kAskUserAnswerId);
        d.SetDlgItemText(kAskUserAnswerId, "ignored");
        d.ClickButton(IDCANCEL);
    });
    QString viewed;
    QString title;
    DialogScript view(LogWrapper::kViewerDialogId, [&](Dialog& d) {
        title = d.GetWindowText();
        viewed = d.GetDlgItemText(LogWrapper::kViewerTextId);
        d.ClickButton(IDOK);
    });
    Run([&](Dlg& dlg) {
        // Empties the results first, so that the 10 lines expected below come from this test's two
        // saves.
        dlg.ClickButton(Dlg::IDC_CLEAR);
        SetBaseline(dlg);
        Deltas({Vector(0.002, -0.001, 0.0), Vector(0.0, 0.0, 0.0)});
        dlg.ClickButton(Dlg::IDC_START);
        dlg.ClickButton(Dlg::IDC_START);
        dlg.SetDlgItemText(Dlg::IDC_DECIMALS, "4");
        dlg.ClickButton(Dlg::IDC_SAVE);
        dlg.ClickButton(Dlg::IDC_POLAR);
        // This run samples a zero delta, so the polar maxima stay zero, while the first run's
        // largest magnitude, sqrt(0.000004 + 0.000001) or 0.0022, is kept across the restart.
        dlg.ClickButton(Dlg::IDC_START);
        dlg.ClickButton(Dlg::IDC_START);
        dlg.ClickButton(Dlg::IDC_SAVE);
        dlg.ClickButton(Dlg::IDC_VIEW);
    });
    EXPECT_EQ(proposed, Wrapper()->GetActiveReflectorName());
    EXPECT_EQ(title, "Reflector Center Results");
    const QString name = QStringLiteral("Reflector definition '%1'").arg(proposed);
    EXPECT_TRUE(viewed.contains(
        "    Nominal Position: x=40.0000, y=10.0000, z=5.0000, in\n"
        "    Greatest Absolute Delta Components: x=0.0020, y=-0.0010, z=0.0000, in\n"
        "    Greatest Absolute Delta Magnitude: 0.0022 in\n"))
        << viewed.toStdString();
    EXPECT_EQ(viewed.count(name), 2) << viewed.toStdString();
    const QStringList lines = viewed.split('\n');
    ASSERT_EQ(lines.size(), 10) << viewed.toStdString();
    EXPECT_EQ(lines[6], "    " + name);
    // From (40, 10, 5): the distance is sqrt(1725) = 41.5331, az is atan(10 / 40) = 14.0362, and
    // el is counted from the z axis, acos(5 / 41.5331) = 83.0856.
    EXPECT_EQ(lines[7].toStdString(),
              "    Nominal Position: d=41.5331 in, az=14.0362, el=83.0856 deg");
    EXPECT_EQ(lines[8].toStdString(),
              "    Greatest Absolute Delta Components: d=0.0000 in, az=0.0000, el=0.0000 deg");
    EXPECT_EQ(lines[9].toStdString(), "    Greatest Absolute Delta Magnitude: 0.0022 in");
}

TEST_F(DReflectorCenterTest, TheHelpBoxListsTheSteps) {
    Run([&](Dlg& dlg) { dlg.ClickButton(Dlg::IDC_HELP); });
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONINFORMATION);
    // Only the start, one passage in the middle and the end are compared, so a change to the steps
    // between them does not fail here.
    const QString text = BoxTexts().last();
    EXPECT_TRUE(text.startsWith("- Be sure the tracker has a valid distance lock on the "
                                "reflector to test.\n- Track the reflector"));
    EXPECT_TRUE(text.contains("\n  E.g. smr about beam axis, or 6D probe about center of probe "
                              "tip.\n- 'Save Results'"));
    EXPECT_TRUE(text.endsWith("- Drag corner of dialog to size.\n\n* Data shown in Tracker Base "
                              "coordinates. (In VX, 'Construct>>Frame>>On Instrument>>Base' to "
                              "view.)\n\n"));
}

} // namespace
