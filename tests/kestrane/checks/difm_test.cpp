/*
 * Tests the IFM home distance check: the main dialog opened by box.IFMOpCheck, its two-station and
 * scale bar dialogs, and the IFMSystem residual on its own. IFMOpCheck homes the tracker, which
 * sets the closure baseline, then shows the dialog; on OK the distance goes into result, the lines
 * into report and a titled copy to processor. The two-station dialog passes its computed distance
 * back to the main one, while the scale bar dialog sends a report of its own. Tests load
 * sim->exactPoints before the click that measures. Reflector distances are in metres, scale bar
 * lengths in inches.
 */
#include "kestrane/checks/difm.h"

#include "framework/ui/dialogscript.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/difm_scalebarcheck.h"
#include "kestrane/checks/difmtwostation.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "support/kestrane/checkdialogsupport.h"

#include <array>
#include <functional>

namespace {

using Dlg = DIFM;
using TwoStation = DIFMTwoStation;
using ScaleBar = DIFM_ScalebarCheck;

class DIFMTest : public CheckDialogTest {
protected:
    // The base set-up runs first, as sim is used right after it. Beam break behaviour 2 differs
    // from the 0 that holds while the dialog exists, so its return can be seen. The nest position
    // is a range in metres and two angles in degrees, which makes 0.2 the starting home distance.
    void SetUp() override {
        CheckDialogTest::SetUp();
        sim->GetTkrSystemInfo().ifmCapable = true;
        sim->settings.beamBreakBehavior = 2;
        initial.name = "SMR";
        initial.isMfcr = true;
        initial.isActive = true;
        initial.nestPosition = Vector(0.2, 180.0, 90.0);
    }
    // initial goes in, result and report are filled, and the answer tells whether a distance was
    // applied. The script has to close the dialog itself.
    bool Run(const std::function<void(Dlg&)>& script) {
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) { script(static_cast<Dlg&>(shown)); });
        return box.IFMOpCheck(&processor, initial, result, report);
    }

    Reflector initial;
    Reflector result;
    QStringList report;
};

TEST_F(DIFMTest, TheCurrentValueIsShownInTheDisplayUnit) {
    Units::distunit = 4;
    // Homing measures the baseline.
    sim->exactPoints = {Vector(0.2, 180.0, 90.0)};
    Run([&](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_CURRENT), "Current Value = 200.00000000 mm");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_DISTANCE), "200.00000000");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_REFLECTOR_NAME), "SMR");
        EXPECT_EQ(dlg.GetWindowText(), "IFM (BirdBath) Check/Cal");
        dlg.ClickButton(IDCANCEL);
    });
}

TEST_F(DIFMTest, TheBeamBreakBehaviourIsZeroExactlyWhileTheDialogExists) {
    // Neither 0 nor 2, so the check for 0 fails if the script never ran.
    int during = -1;
    Run([&](Dlg& dlg) {
        during = Wrapper()->GetBeamBreakBehavior();
        dlg.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(during, 0);
    EXPECT_EQ(Wrapper()->GetBeamBreakBehavior(), 2);
}

TEST_F(DIFMTest, CancelKeepsTheReferenceWithTheBaselineForAMissingHome) {
    // A default nest position counts as a missing home, and the baseline is put in its place.
    // Cancel answers false and logs nothing, yet result is still filled.
    initial.nestPosition = Vector();
    sim->exactPoints = {Vector(0.2, 180.0, 90.0)};
    EXPECT_FALSE(Run([](Dlg& dlg) { dlg.ClickButton(IDCANCEL); }));
    EXPECT_EQ(result.name, "SMR");
    EXPECT_TRUE(result.IsMfcrDef());
    // Homing set the baseline.
    EXPECT_GT(Wrapper()->GetClosureBaseline().x, 0.0);
    EXPECT_TRUE(result.nestPosition.IsEqual(Wrapper()->GetClosureBaseline(), 1e-12));
    EXPECT_TRUE(report.isEmpty());
    EXPECT_TRUE(processor.reports.isEmpty());
    EXPECT_EQ(result.log.GetCount(), 0);
}

TEST_F(DIFMTest, AFailedHomeOpensNoDialog) {
    sim->refused.insert("Home");
    DialogScript hook(Dlg::IDD, [](Dialog&) { ADD_FAILURE() << "no dialog expected"; });
    EXPECT_FALSE(box.IFMOpCheck(&processor, initial, result, report));
    EXPECT_TRUE(processor.reports.isEmpty());
    EXPECT_EQ(result.name, "SMR");
}

TEST_F(DIFMTest, ApplyingFromAManufacturerReflectorMakesANewDefinition) {
    Units::distunit = 4;
    report = QStringList{"earlier"};
    EXPECT_TRUE(Run([](Dlg& dlg) {
        dlg.SetDlgItemText(Dlg::IDC_DISTANCE, "200.5");
        dlg.ClickButton(IDOK);
    }));
    // A manufacturer's definition is not changed in place: the result is a renamed, inactive user
    // definition. The 200.5 typed in millimetres becomes 0.2005 m.
    EXPECT_EQ(result.name, "IFM chk: SMR");
    EXPECT_FALSE(result.IsMfcrDef());
    EXPECT_FALSE(result.isActive);
    EXPECT_NEAR(result.nestPosition.x, 0.2005, 1e-12);
    const QStringList lines{"Applied IFM Home distance: 200.50000000 mm"};
    EXPECT_EQ(report, lines);
    ASSERT_EQ(processor.reports.size(), 1);
    EXPECT_EQ(processor.reports[0], QStringList{"IFM Ops Check Results"} + lines);
    EXPECT_EQ(processor.ops, processor.reports);
    ASSERT_EQ(result.log.GetCount(), 1);
    EXPECT_EQ(result.log.GetEntry(0).text, "Created from SMR, after IFM Home Distance Calibration");
    EXPECT_EQ(result.log.GetEntry(0).lines, lines);
    EXPECT_EQ(result.log.GetEntry(0).significance, 150);
}

TEST_F(DIFMTest, ApplyingFromAUserReflectorKeepsItsNameAndHistory) {
    Units::distunit = 2;
    initial.isMfcr = false;
    initial.log.AddEntry("Created by Measuring.", 150);
    EXPECT_TRUE(Run([](Dlg& dlg) {
        dlg.SetDlgItemText(Dlg::IDC_DISTANCE, "0.25");
        dlg.ClickButton(IDOK);
    }));
    EXPECT_EQ(result.name, "SMR");
    EXPECT_NEAR(result.nestPosition.x, 0.25, 1e-12);
    ASSERT_EQ(result.log.GetCount(), 2);
    EXPECT_EQ(result.log.GetEntry(0).text, "Created by Measuring.");
    EXPECT_EQ(result.log.GetEntry(1).text, "IFM Home Distance modified");
}

TEST_F(DIFMTest, ADistanceThatIsNotANumberOrNotAboveZeroIsRefused) {
    for (const QString& typed :
         {QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("")}) {
        SCOPED_TRACE(typed.toStdString());
        bool open = false;
        EXPECT_FALSE(Run([&](Dlg& dlg) {
            dlg.SetDlgItemText(Dlg::IDC_DISTANCE, typed);
            dlg.ClickButton(IDOK);
            // Read between the two clicks: OK must leave the dialog open, and Cancel then ends it
            // with false.
            open = dlg.isVisible();
            dlg.ClickButton(IDCANCEL);
        }));
        EXPECT_TRUE(open);
        EXPECT_EQ(BoxTexts().last(), "The home distance must be a number above 0.");
        EXPECT_TRUE(result.nestPosition.IsEqual(initial.nestPosition, 1e-12));
        EXPECT_TRUE(processor.reports.isEmpty());
    }
}

TEST_F(DIFMTest, EveryRunStartsWithAnEmptyReport) {
    // report is a member and is not reset between the runs, so a second run that appended to it
    // would give 2 lines.
    for (int run = 0; run < 2; ++run) {
        Run([](Dlg& dlg) {
            dlg.SetDlgItemText(Dlg::IDC_DISTANCE, "0.3");
            dlg.ClickButton(IDOK);
        });
        EXPECT_EQ(report.size(), 1);
    }
    processor.reports.clear();
    // Cancelled after an earlier run: nothing left to send.
    Run([](Dlg& dlg) { dlg.ClickButton(IDCANCEL); });
    EXPECT_TRUE(processor.reports.isEmpty());
}

// ---- Two stations -----------------------------------------------------------

// Observation of point from a tracker standing at station, every distance
// short by the given amount.
Vector Observe(const Vector& point, const Vector& station, double shortBy) {
    // XYZtoRTP turns the offset into a range and two angles, with the range in x. Shortening x
    // alone models a home distance set too small: every range is off by the same amount while the
    // directions stay right.
    Vector observation = (point - station).XYZtoRTP();
    observation.x -= shortBy;
    return observation;
}

class DIFMTwoStationTest : public DIFMTest {
protected:
    void SetUp() override {
        DIFMTest::SetUp();
        // Homing measures a baseline of 0.2 m.
        sim->exactPoints = {Vector(0.2, 180.0, 90.0)};
    }
    // Measures the four points from the stations given.
    void MeasureAll(TwoStation& dlg, const Vector& second, double shortBy, int points = 4) {
        // Cartesian metres, with the first station at the origin. A range error can be found
        // because the two stations see the pair a and b under different angles; if both saw it
        // alike, the error would change both distances equally and cancel out.
        const Vector a(2.0, 1.0, 0.3);
        const Vector b(2.1, -0.95, 0.5);
        const Vector first(0.0, 0.0, 0.0);
        const std::array<Vector, 4> observations = {
            Observe(a, first, shortBy), Observe(b, first, shortBy), Observe(a, second, shortBy),
            Observe(b, second, shortBy)};
        for (int i = 0; i < points; ++i) {
            // Loaded just before each click so that the button measures its own observation. The
            // four ids are consecutive, so IDC_POINT1 + i is the button of point i + 1.
            sim->exactPoints = {observations[std::size_t(i)]};
            dlg.ClickButton(TwoStation::IDC_POINT1 + i);
        }
    }
    // Runs the IFM dialog, opens the two-station one and runs script in it.
    bool RunTwoStation(const std::function<void(TwoStation&)>& script, int ifmButton = IDOK) {
        // The two-station script runs inside the click on IDC_TWO_STATION. The main dialog's
        // distance is then read before ifmButton closes it; IDCANCEL there keeps a test from
        // applying a distance.
        return Run([&](Dlg& dlg) {
            DialogScript two(TwoStation::IDD,
                             [&](Dialog& shown) { script(static_cast<TwoStation&>(shown)); });
            dlg.ClickButton(Dlg::IDC_TWO_STATION);
            distanceShown = dlg.GetDlgItemText(Dlg::IDC_DISTANCE);
            dlg.ClickButton(ifmButton);
        });
    }

    QString distanceShown;
};

TEST_F(DIFMTwoStationTest, DistancesAllShortGiveTheirShortfall) {
    RunTwoStation(
        [&](TwoStation& dlg) {
            // Every range is 0.0001 m short, so the correction is 0.0001 and the new distance is
            // the 0.2 baseline plus that, 0.2001.
            MeasureAll(dlg, Vector(-1.5, 2.0, 0.4), 0.0001);
            // The star marks a measured point. OK stays disabled until Compute has succeeded, even
            // with all four points measured.
            EXPECT_EQ(dlg.GetDlgItemText(TwoStation::IDC_POINT1 + 3), "Point 4 *");
            EXPECT_FALSE(dlg.GetDlgItem(IDOK)->isEnabled());
            dlg.ClickButton(TwoStation::IDC_COMPUTE);
            EXPECT_TRUE(dlg.IsComputed());
            EXPECT_NEAR(dlg.GetDelta(), 0.0001, 1e-8);
            EXPECT_NEAR(dlg.GetNewDistance(), 0.2001, 1e-8);
            EXPECT_TRUE(dlg.GetDlgItem(IDOK)->isEnabled());
            dlg.ClickButton(IDCANCEL);
        },
        IDCANCEL);
}

TEST_F(DIFMTwoStationTest, StationsThatAgreeGiveNoCorrection) {
    RunTwoStation(
        [&](TwoStation& dlg) {
            MeasureAll(dlg, Vector(-1.5, 2.0, 0.4), 0.0);
            dlg.ClickButton(TwoStation::IDC_COMPUTE);
            EXPECT_NEAR(dlg.GetDelta(), 0.0, 1e-8);
            EXPECT_NEAR(dlg.GetNewDistance(), 0.2, 1e-8);
            dlg.ClickButton(IDCANCEL);
        },
        IDCANCEL);
}

TEST_F(DIFMTwoStationTest, ThreePointsAreNotEnough) {
    RunTwoStation(
        [&](TwoStation& dlg) {
            // The second point from the second station is missing, so there is no second distance
            // to compare with the first.
            MeasureAll(dlg, Vector(-1.5, 2.0, 0.4), 0.0001, 3);
            dlg.ClickButton(TwoStation::IDC_COMPUTE);
            EXPECT_EQ(BoxTexts().last(), "Measure both points in both positions!");
            EXPECT_FALSE(dlg.IsComputed());
            EXPECT_FALSE(dlg.GetDlgItem(IDOK)->isEnabled());
            EXPECT_FALSE(dlg.ClickButton(IDOK));
            dlg.ClickButton(IDCANCEL);
        },
        IDCANCEL);
    EXPECT_TRUE(processor.reports.isEmpty());
}

TEST_F(DIFMTwoStationTest, OKLogReplacesTheReportAndTheIFMDialogShowsTheNewDistance) {
    Units::distunit = 2;
    EXPECT_TRUE(RunTwoStation([&](TwoStation& dlg) {
        MeasureAll(dlg, Vector(-1.5, 2.0, 0.4), 0.0001);
        dlg.ClickButton(TwoStation::IDC_COMPUTE);
        dlg.ClickButton(IDOK);
    }));
    EXPECT_EQ(distanceShown, "0.20010000");
    const QStringList twoStation{
        "Home IFM Distance Two-Station Check", "Initial Reflector definition 'SMR'",
        "Old distance = 0.20000000, Delta = 0.00010000, New calculated distane = 0.20010000 m"};
    // The two-station OK sends its own report at once. The main OK then sends a second one with
    // its title, the same three lines and the applied distance, which is why report starts with
    // those three lines.
    ASSERT_EQ(processor.reports.size(), 2);
    EXPECT_EQ(processor.reports[0], twoStation);
    EXPECT_EQ(processor.reports[1], QStringList{"IFM Ops Check Results"} + twoStation +
                                        QStringList{"Applied IFM Home distance: 0.20010000 m"});
    EXPECT_EQ(report.mid(0, 3), twoStation);
    EXPECT_NEAR(result.nestPosition.x, 0.2001, 1e-8);
}

TEST_F(DIFMTwoStationTest, PointsOnOneLineOfSightGiveNoDistance) {
    // Every point along +X: no correction can make 1 m equal 2 m.
    const QList<Vector> observations = {Vector(1.0, 0.0, 90.0), Vector(2.0, 0.0, 90.0),
                                        Vector(1.0, 0.0, 90.0), Vector(3.0, 0.0, 90.0)};
    RunTwoStation(
        [&](TwoStation& dlg) {
            for (int i = 0; i < 4; ++i) {
                sim->exactPoints = {observations[i]};
                dlg.ClickButton(TwoStation::IDC_POINT1 + i);
            }
            dlg.ClickButton(TwoStation::IDC_COMPUTE);
            EXPECT_EQ(BoxTexts().last(), "Unable to compute a home distance from these points.");
            EXPECT_FALSE(dlg.IsComputed());
            EXPECT_FALSE(dlg.GetDlgItem(IDOK)->isEnabled());
            dlg.ClickButton(IDCANCEL);
        },
        IDCANCEL);
}

TEST_F(DIFMTwoStationTest, PointsNeedAnIFMWithAValidDistance) {
    RunTwoStation(
        [&](TwoStation& dlg) {
            // Switched only after the dialog is open, so the refusal comes from the point button
            // and not from the start of the check.
            sim->GetTkrSystemInfo().ifmCapable = false;
            dlg.ClickButton(TwoStation::IDC_POINT1);
            EXPECT_EQ(BoxTexts().last(), "This tracker has no IFM.");
            sim->GetTkrSystemInfo().ifmCapable = true;
            sim->failMeasurements = 1;
            dlg.ClickButton(TwoStation::IDC_POINT1);
            EXPECT_EQ(BoxTexts().last(), "Unable to get current position from tracker.");
            EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONERROR);
            EXPECT_EQ(dlg.GetDlgItemText(TwoStation::IDC_POINT1), "Point 1");
            dlg.ClickButton(IDCANCEL);
        },
        IDCANCEL);
}

TEST(IFMSystemTest, TheResidualIsTheDifferenceOfTheCorrectedPointToPointDistances) {
    // Station 1 sees both points at 2 m, station 2 the first at 1 m and the
    // second at 3 m, all along +X: only station 1's line is not radial.
    const std::array<Vector, 4> observations = {Vector(2.0, 0.0, 90.0), Vector(2.0, 90.0, 90.0),
                                                Vector(1.0, 0.0, 90.0), Vector(3.0, 0.0, 90.0)};
    const IFMSystem system(observations);
    // Station 1's points are 2 m away at a right angle to each other, so sqrt(4 + 4) = sqrt(8)
    // apart; station 2's lie 3 - 1 = 2 m apart.
    EXPECT_NEAR(system.Residual(0.0), std::sqrt(8.0) - 2.0, 1e-12);
    // A correction of 1 m makes station 1's ranges 3 and 3, sqrt(18) apart, and station 2's 2 and
    // 4, still 2 m apart.
    EXPECT_NEAR(system.Residual(1.0), std::sqrt(18.0) - 2.0, 1e-12);
}

// ---- Scale bar ----------------------------------------------------------------

class DIFMScaleBarTest : public DIFMTest {
protected:
    // Both ends of a bar of the length given (inches) along +X.
    static void MeasureEnds(ScaleBar& dlg, CheckDialogSim* sim, double inches) {
        // Both ends lie in the same direction, so the length is the plain difference of the
        // ranges: 60.00786 in * 0.0254 = 1.524200 m puts the second end at 2.524200 m.
        sim->exactPoints = {Vector(1.0, 0.0, 90.0)};
        dlg.ClickButton(ScaleBar::IDC_POINT1);
        sim->exactPoints = {Vector(1.0 + inches * 0.0254, 0.0, 90.0)};
        dlg.ClickButton(ScaleBar::IDC_POINT2);
    }
    void RunScaleBar(const std::function<void(ScaleBar&)>& script) {
        Run([&](Dlg& dlg) {
            DialogScript bar(ScaleBar::IDD, [&](Dialog& shown) {
                // Taken before the script, which may close the dialog. Tests read it through
                // Check() after the run to see what was stored.
                check = static_cast<ScaleBar&>(shown).GetCheck();
                script(static_cast<ScaleBar&>(shown));
            });
            dlg.ClickButton(Dlg::IDC_SCALE_BAR);
            dlg.ClickButton(IDCANCEL);
        });
    }
    IFMcheck_cal* Check() const { return check; }

    IFMcheck_cal* check = nullptr;
};

TEST_F(DIFMScaleBarTest, TheComparisonCorrectsForTheBarsExpansion) {
    struct Case {
        const char* name;
        int tempunit;
        QString materialTemperature;
        int mode;
        double measured;
        double adjusted;
        double delta;
    };
    // The bar is 60 in long at 68 F and grows 60 * 13.1e-6 * 10 = 0.00786 in over 10 F. Mode 0
    // brings the nominal length to the bar's temperature, mode 1 brings the measured length to the
    // nominal temperature. At 58 F in mode 0 the nominal becomes 59.99214, so a measured 60.00786
    // is 0.01572 too long; in mode 1 a measured 59.99214 becomes 60.
    const QList<Case> cases = {
        {"at nominal, 78 F", 1, "78", 1, 60.00786, 60.0, 0.0},
        {"at measured, 78 F", 1, "78", 0, 60.00786, 60.00786, 0.0},
        {"at measured, 58 F", 1, "58", 0, 60.00786, 59.99214, 0.01572},
        {"at nominal, 58 F", 1, "58", 1, 59.99214, 60.0, 0.0},
        {"Celsius", 0, "25.5555555556", 1, 60.00786, 60.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 25.5555555556 C is 78 F. The nominal temperature is typed as 68 in the Celsius case too,
        // so it is taken in Fahrenheit whatever the display unit.
        Units::tempunit = c.tempunit;
        RunScaleBar([&](ScaleBar& dlg) {
            dlg.SelectComboItem(ScaleBar::IDC_MATERIAL, 0);
            EXPECT_EQ(dlg.GetDlgItemText(ScaleBar::IDC_COEFFICIENT).toDouble(), 13.1);
            dlg.SetDlgItemText(ScaleBar::IDC_NOMINAL_LENGTH, "60");
            dlg.SetDlgItemText(ScaleBar::IDC_NOMINAL_TEMPERATURE, "68");
            dlg.SetDlgItemText(ScaleBar::IDC_MATERIAL_TEMPERATURE, c.materialTemperature);
            dlg.ClickButton(c.mode == 0 ? ScaleBar::IDC_AT_MEASURED : ScaleBar::IDC_AT_NOMINAL);
            MeasureEnds(dlg, sim, c.measured);
            EXPECT_NEAR(dlg.GetMeasuredLength(), c.measured, 1e-9);
            EXPECT_NEAR(dlg.GetAdjustedLength(), c.adjusted, 1e-5);
            EXPECT_NEAR(dlg.GetDelta(), c.delta, 1e-5);
            dlg.ClickButton(IDCANCEL);
        });
    }
}

TEST_F(DIFMScaleBarTest, TheResultTextsAreGolden) {
    Units::tempunit = 1;
    RunScaleBar([&](ScaleBar& dlg) {
        dlg.SelectComboItem(ScaleBar::IDC_MATERIAL, 0);
        // Length and nominal temperature are left at their defaults; the expected texts hold only
        // for 60 in at 68 F.
        dlg.SetDlgItemText(ScaleBar::IDC_MATERIAL_TEMPERATURE, "58");
        dlg.ClickButton(ScaleBar::IDC_AT_MEASURED);
        MeasureEnds(dlg, sim, 60.00786);
        // The factor is 1 + 13.1e-6 * 10 = 1.000131 and the nominal length is divided by it: 60 /
        // 1.000131 = 59.992141. Multiplying by 1 - 0.000131 would give 59.992140, and the exact
        // text tells the two apart.
        EXPECT_EQ(dlg.GetDlgItemText(ScaleBar::IDC_RESULTS).toStdString(),
                  "Measured Length = 60.007860 inches\n   Adjusted Nominal Length = 59.992141 "
                  "inches at 58.000000 deg.F");
        EXPECT_EQ(dlg.GetDlgItemText(ScaleBar::IDC_DELTA).toStdString(), "Delta = 0.015719 inches");
        // No new measurement is needed: the same 60.007860 is now multiplied by 1.000131, giving
        // 60.015721.
        dlg.ClickButton(ScaleBar::IDC_AT_NOMINAL);
        dlg.ClickButton(ScaleBar::IDC_APPLY);
        EXPECT_EQ(dlg.GetDlgItemText(ScaleBar::IDC_RESULTS).toStdString(),
                  "Actual Measured Length = 60.007860 inches at 58.000000 deg.F\n   Adjusted "
                  "Measured Length = 60.015721 inches");
        dlg.ClickButton(IDCANCEL);
    });
}

TEST_F(DIFMScaleBarTest, AMaterialChangeWaitsForApply) {
    Units::tempunit = 1;
    RunScaleBar([&](ScaleBar& dlg) {
        dlg.SelectComboItem(ScaleBar::IDC_MATERIAL, 0);
        dlg.SetDlgItemText(ScaleBar::IDC_MATERIAL_TEMPERATURE, "78");
        MeasureEnds(dlg, sim, 60.00786);
        const double delta = dlg.GetDelta();
        const QString text = dlg.GetDlgItemText(ScaleBar::IDC_DELTA);
        // The coefficient field follows the selection at once, but the results stay until Apply.
        // For 10 F above nominal, 13.1 accounts for 0.00786 in of growth and 6.5 for only 0.0039,
        // so Apply must change delta.
        dlg.SelectComboItem(ScaleBar::IDC_MATERIAL, 1);
        EXPECT_EQ(dlg.GetDlgItemText(ScaleBar::IDC_COEFFICIENT).toDouble(), 6.5);
        EXPECT_EQ(dlg.GetDelta(), delta);
        EXPECT_EQ(dlg.GetDlgItemText(ScaleBar::IDC_DELTA), text);
        dlg.ClickButton(ScaleBar::IDC_APPLY);
        EXPECT_NE(dlg.GetDelta(), delta);
        dlg.ClickButton(IDCANCEL);
    });
}

TEST_F(DIFMScaleBarTest, OKLogStoresTheSettingsAndReportsCancelLeavesThem) {
    Units::tempunit = 1;
    RunScaleBar([&](ScaleBar& dlg) {
        EXPECT_EQ(dlg.ComboGetCurSel(ScaleBar::IDC_MATERIAL), 2);
        EXPECT_EQ(dlg.GetDlgItemText(ScaleBar::IDC_LENGTH_UNIT), "inches");
        EXPECT_EQ(dlg.GetDlgItemText(ScaleBar::IDC_TEMPERATURE_UNIT), "degrees F");
        dlg.SelectComboItem(ScaleBar::IDC_MATERIAL, 1);
        dlg.SetDlgItemText(ScaleBar::IDC_NOMINAL_LENGTH, "40");
        // Nothing to log before both ends are measured.
        dlg.ClickButton(IDOK);
        EXPECT_TRUE(dlg.isVisible());
        dlg.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(Check()->scaleBarMaterial, 2);
    EXPECT_EQ(Check()->scaleBarNominalLength, 60.0);
    EXPECT_TRUE(processor.reports.isEmpty());

    struct Case {
        int material;
        QString line;
    };
    // Material 3 has no text to show, but its empty line still keeps its place in the report.
    const QList<Case> cases = {
        {1, "Scalebar Material: Steel. CTE: (6.5 x 10^(-6) x delta in.)/(in. x deg. F)"},
        {3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        processor.reports.clear();
        RunScaleBar([&](ScaleBar& dlg) {
            dlg.SelectComboItem(ScaleBar::IDC_MATERIAL, c.material);
            dlg.SetDlgItemText(ScaleBar::IDC_NOMINAL_LENGTH, "40");
            dlg.SetDlgItemText(ScaleBar::IDC_NOMINAL_TEMPERATURE, "70");
            // Equal to the nominal temperature, so there is no expansion to correct: 40 in
            // measured against 40 in gives a delta of 0.
            dlg.SetDlgItemText(ScaleBar::IDC_MATERIAL_TEMPERATURE, "70");
            dlg.ClickButton(ScaleBar::IDC_AT_MEASURED);
            MeasureEnds(dlg, sim, 40.0);
            dlg.ClickButton(IDOK);
        });
        EXPECT_EQ(Check()->scaleBarMaterial, c.material);
        // The stored expansion is the kExpansion entry at the material's combo index, so the combo
        // and the table must keep the same order.
        EXPECT_EQ(Check()->scaleBarExpansion, ScaleBar::kExpansion[std::size_t(c.material)]);
        EXPECT_EQ(Check()->scaleBarNominalLength, 40.0);
        EXPECT_EQ(Check()->scaleBarNominalTemperature, 70.0);
        EXPECT_EQ(Check()->scaleBarComparisonMode, 0);
        ASSERT_EQ(processor.reports.size(), 1);
        EXPECT_EQ(processor.reports[0],
                  (QStringList{"IFM Scalebar Check results", "Reflector definition 'SMR'", c.line,
                               "Nominal Length = 40.000000 inches at 70.000000 degrees Farenheit",
                               "Measured Length = 40.000000 inches\n   Adjusted Nominal Length "
                               "= 40.000000 inches at 70.000000 deg.F",
                               "Delta = 0.000000 inches"}));
        // Its own report: the IFM check's lines stay empty.
        EXPECT_TRUE(Check()->reportLines.isEmpty());
        EXPECT_EQ(Check()->reflector.log.GetCount(), 1);
    }
}

} // namespace
