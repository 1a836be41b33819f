/*
 * Opens the alarms dialog through Alarms::PopDlg and checks how settings travel between the owner,
 * the dialog and the tracker. Readings enter by the owner's Check methods, or from the simulator
 * while the dialog works. Opening copies the limits into display units and switches level
 * monitoring to match the level alarm; OK writes limits and switches back and passes changed
 * levels on to the tracker, while Cancel stores nothing. The fixture's AlarmsSim supplies preset
 * answers and counts calls, so a test can tell what reached the tracker. Display units are global,
 * so the fixture sets them before each test and restores them afterwards.
 */
#include "kestrane/checks/dalarms.h"

#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "support/steppingclock.h"

#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Dlg = DAlarms;

// The simulator with the level monitoring and part-temperature answers the
// test sets; every call is counted.
class AlarmsSim : public SimLowLevel {
public:
    explicit AlarmsSim(TrackerLLCallBack* callback) : SimLowLevel(callback, false) {}

    // The two answers are separate: the call can succeed while measured stays false, which is the
    // default here and means that no new level measurement came with the switch.
    bool ToggleLevelMonitor(bool on, bool& measured) override {
        toggles.append(on);
        measured = measuredAnswer;
        return toggleAnswer;
    }
    bool ResetLevelMonitor() override {
        ++resets;
        return resetAnswer;
    }
    bool SetLevelMonitorThreshold(double first, double degrees) override {
        thresholds.append({first, degrees});
        return thresholdAnswer;
    }
    bool ReadPartTemperature(double& value) override {
        ++partReads;
        value = partTemperature;
        return partAnswer;
    }
    bool ReadNivel(double& x, double& y, bool& accurate, bool& outOfRange) override {
        ++levelReads;
        x = levelX;
        y = 0.0;
        accurate = true;
        outOfRange = false;
        // The reading reaches the alarms before this call returns, so a caller can use it straight
        // away. With deliversLevel off the call still answers true, which lets a test separate a
        // successful read from a reading that arrived.
        if (deliversLevel)
            alarms->CheckLevelX(levelX);
        return true;
    }

    QList<bool> toggles;
    bool toggleAnswer = true;
    bool measuredAnswer = false;
    int resets = 0;
    bool resetAnswer = true;
    QList<std::pair<double, double>> thresholds;
    bool thresholdAnswer = true;
    int partReads = 0;
    bool partAnswer = true;
    double partTemperature = 20.0;
    int levelReads = 0;
    double levelX = 0.0;
    bool deliversLevel = true;
};

class DAlarmsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The order of these four must match the indexes used in TearDown.
        saved = {Units::distunit, Units::tempunit, Units::pressunit, Units::levelangunit};
        Units::distunit = 1;
        Units::tempunit = 0;
        Units::pressunit = 0;
        // In this unit level angles appear with their stored figure, so 1.25 is shown as 1.2500;
        // distance unit 1 turns a stored 0.0254 into 1.
        Units::levelangunit = 5;
    }
    void TearDown() override {
        Units::distunit = saved[0];
        Units::tempunit = saved[1];
        Units::pressunit = saved[2];
        Units::levelangunit = saved[3];
    }
    Alarms& Owner() { return *sim.alarms; }
    // Runs PopDlg with the script acting on the dialog.
    int PopWith(const std::function<void(Dlg&)>& script) {
        int runs = 0;
        // The hook has to stay alive until PopDlg returns. PopDlg comes back only after the dialog
        // has closed, so each script ends it, and tests can look at the stored values right
        // afterwards.
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) {
            ++runs;
            script(static_cast<Dlg&>(shown));
        });
        Owner().PopDlg();
        return runs;
    }

    std::array<int, 4> saved{};
    SteppingClock clock{100};
    RecordingCallBack callback;
    // Declared after the callback whose address it takes, so it is built later and destroyed
    // earlier than the callback.
    AlarmsSim sim{&callback};
    MessageBoxScript boxes;
};

TEST_F(DAlarmsTest, RowsAndLabelsFollowTheTrackerType) {
    struct Row {
        int type;
        bool levelX, levelY, controller, sensor, state;
        const char* levelLabel;
        const char* sensorLabel;
        const char* stateLabel;
    };
    const Row rows[] = {
        {kTypeTPLink, true, false, false, false, false, "Level", "", ""},
        {kTypeEmScon, true, true, false, false, true, "Level X", "", "Level Range"},
        {kTypeEmSconAT402, false, false, true, true, true, "", "Sensor Battery", "Tilt Sensor"},
        {kTypeLmfAT9x0, true, false, false, true, true, "Level", "Power Source", "Level Range"},
        {kTypeATSLFacade, true, false, false, true, true, "Level", "Power Source", "Level Range"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // The type is set before the dialog opens, because the dialog picks its rows and labels
        // while opening.
        callback.trackerType = row.type;
        PopWith([&](Dlg& dlg) {
            EXPECT_EQ(dlg.trackerType, row.type);
            // isHidden tells whether the control itself was hidden. isVisible would also depend on
            // the parent window being on screen.
            const auto shown = [&dlg](int id) { return !dlg.GetDlgItem(id)->isHidden(); };
            for (const int id : {Dlg::IDC_AIR_TEMP, Dlg::IDC_PRESSURE, Dlg::IDC_HUMIDITY,
                                 Dlg::IDC_PART_TEMP, Dlg::IDC_RMS_WARNING})
                EXPECT_TRUE(shown(id)) << id;
            EXPECT_EQ(shown(Dlg::IDC_LEVEL_X), row.levelX);
            EXPECT_EQ(shown(Dlg::IDC_LEVEL_X_HIGH), row.levelX);
            EXPECT_EQ(shown(Dlg::IDC_LEVEL_Y), row.levelY);
            EXPECT_EQ(shown(Dlg::IDC_LEVEL_Y_ON), row.levelY);
            EXPECT_EQ(shown(Dlg::IDC_CONTROLLER_BATTERY), row.controller);
            EXPECT_EQ(shown(Dlg::IDC_SENSOR_BATTERY_LOW), row.sensor);
            EXPECT_EQ(shown(Dlg::IDC_LEVEL_STATE), row.state);
            // Labels are compared only for rows that are shown; the empty texts in the table stand
            // for rows without one.
            if (row.levelX) {
                EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_X_LABEL), row.levelLabel);
            }
            if (row.sensor) {
                EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_SENSOR_BATTERY_LABEL), row.sensorLabel);
            }
            if (row.state) {
                EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_STATE_LABEL), row.stateLabel);
            }
            dlg.EndDialog(IDCANCEL);
        });
    }
}

TEST_F(DAlarmsTest, ReadingsShowDashesOnlyForTheNoneValue) {
    // -100 is the value for no temperature and -1 the one for no battery reading. The humidity is
    // only close to -100: it rounds to -100.0000 with four decimals but counts as a real reading,
    // so the dashes must depend on the stored value and not on the rounded text.
    Owner().CheckAirTemperature(-100.0);
    Owner().CheckHumidity(-99.99999);
    Owner().CheckSensorBattery(-1.0);
    Owner().CheckControllerBattery(55.5);
    Owner().CheckLevelX(1.25);
    Owner().levelMonitorStatus = 4;
    PopWith([](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_AIR_TEMP), "-----");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PRESSURE), "-----");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_HUMIDITY), "-100.0000");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_SENSOR_BATTERY), "-----");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_CONTROLLER_BATTERY), "55.5000");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_X), "1.2500");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_Y), "-----");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_STATE), "");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_RMS_UNIT), Units::DistUnitNames[1]);
        EXPECT_TRUE(dlg.RefreshTimerRunning());
        dlg.owner->CheckAirTemperature(21.5);
        dlg.owner->levelMonitorStatus = 2;
        // New readings and a new status appear at the next refresh, so the timer handler is called
        // directly instead of waiting for it.
        dlg.OnTimer(Dlg::kRefreshTimer);
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_AIR_TEMP), "21.5000");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_STATE), "Out of Range!");
        dlg.EndDialog(IDCANCEL);
    });
}

TEST_F(DAlarmsTest, OpeningWithTheLevelAlarmOnThatTheTrackerRefusesLeavesItOff) {
    Owner().alarmOn[Alarms::levelX] = true;
    // The owner says the alarm is on while the tracker refuses to monitor. The dialog then
    // unchecks the switch, disables its limits and says so once, and OK stores the alarm as off.
    sim.toggleAnswer = false;
    PopWith([](Dlg& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_LEVEL_X_ON), 0);
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_LEVEL_X_LOW)->isEnabled());
        dlg.ClickButton(IDOK);
    });
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith("Level alarm was set on, but cannot set"));
    EXPECT_EQ(boxes.Boxes()[0].caption, "Level Error");
    EXPECT_FALSE(Owner().alarmOn[Alarms::levelX]);
    EXPECT_FALSE(Owner().dialogOpen);
}

TEST_F(DAlarmsTest, OpeningWithTheLevelAlarmOffSwitchesMonitoringOffEvenWhenCancelled) {
    Owner().levelMonitorStatus = 2;
    PopWith([](Dlg& dlg) {
        EXPECT_TRUE(dlg.owner->dialogOpen);
        dlg.EndDialog(IDCANCEL);
    });
    // Monitoring is switched off as the dialog opens, not on OK, so Cancel does not undo it and
    // the status stays at 0.
    EXPECT_EQ(sim.toggles, QList<bool>({false}));
    EXPECT_EQ(Owner().GetLevelMonitorStatus(), 0);
    EXPECT_FALSE(Owner().dialogOpen);
}

TEST_F(DAlarmsTest, SwitchingTheLevelAlarmOnRecentresTheLimits) {
    sim.levelX = 2.5;
    Owner().levelMonitorStatus = 1;
    PopWith([this](Dlg& dlg) {
        // Opening has already sent a switch-off, which would otherwise stand first in the list.
        sim.toggles.clear();
        dlg.ClickButton(Dlg::IDC_LEVEL_X_ON);
        EXPECT_EQ(sim.toggles, QList<bool>({true}));
        EXPECT_EQ(sim.levelReads, 1);
        // The limits are set 3 either side of the reading: 2.5 - 3 = -0.5 and 2.5 + 3 = 5.5.
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_X_LOW), "-0.5000");
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_X_HIGH), "5.5000");
        EXPECT_EQ(dlg.owner->GetLevelMonitorStatus(), 0);
        dlg.ClickButton(IDOK);
    });
    EXPECT_TRUE(Owner().alarmOn[Alarms::levelX]);
    EXPECT_DOUBLE_EQ(Owner().limits[Alarms::levelXLow], -0.5);
    EXPECT_DOUBLE_EQ(Owner().limits[Alarms::levelXHigh], 5.5);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(DAlarmsTest, SwitchingTheLevelAlarmOnRecentresOnlyOnARealReading) {
    struct Case {
        bool delivers;
        QString low;
        QString high;
        double storedLow;
        double storedHigh;
    };
    // Without a reading (the first case: none ever arrived) the limits stay
    // as they were.
    const QList<Case> cases = {
        {false, "-360.0000", "360.0000", -360.0, 360.0},
        {true, "-1.0000", "5.0000", -1.0, 5.0},
    };
    // The order matters: CheckLevelX at the end of a round supplies a reading, so only the first
    // round starts with none.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delivers);
        // OK stored the switch and the limits in the round before, so they are put back. The click
        // has to turn the alarm on, not off.
        Owner().alarmOn[Alarms::levelX] = false;
        Owner().limits[Alarms::levelXLow] = -360.0;
        Owner().limits[Alarms::levelXHigh] = 360.0;
        sim.levelX = 2.0;
        sim.deliversLevel = c.delivers;
        PopWith([&](Dlg& dlg) {
            dlg.ClickButton(Dlg::IDC_LEVEL_X_ON);
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_X_LOW), c.low);
            EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_X_HIGH), c.high);
            dlg.ClickButton(IDOK);
        });
        EXPECT_TRUE(Owner().alarmOn[Alarms::levelX]);
        EXPECT_DOUBLE_EQ(Owner().limits[Alarms::levelXLow], c.storedLow);
        EXPECT_DOUBLE_EQ(Owner().limits[Alarms::levelXHigh], c.storedHigh);
        // The next real reading, inside the limits, raises nothing.
        EXPECT_TRUE(Owner().CheckLevelX(2.0));
    }
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(DAlarmsTest, LevelLimitsAreShownAndTakenInTheLevelAngleUnit) {
    Units::levelangunit = 0; // degrees
    PopWith([](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_X_UNIT), Units::LevelAngUnitNames[0]);
        // The stored limit is 3 arcseconds, and 3 / 3600 = 0.00083 degrees, shown as 0.0008. The
        // way back is 0.01 x 3600 = 36.
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_LEVEL_X_HIGH), "0.0008");
        dlg.SetDlgItemText(Dlg::IDC_LEVEL_X_HIGH, "0.01");
        dlg.ClickButton(IDOK);
    });
    EXPECT_NEAR(Owner().limits[Alarms::levelXHigh], 36.0, 1e-9);
}

TEST_F(DAlarmsTest, PartTemperatureSwitchReadsTheSensorAndAFailureSwitchesItOffSilently) {
    PopWith([this](Dlg& dlg) {
        dlg.ClickButton(Dlg::IDC_PART_TEMP_ON);
        EXPECT_EQ(sim.partReads, 1);
        EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_PART_TEMP_ON), 1);
        EXPECT_TRUE(dlg.GetDlgItem(Dlg::IDC_PART_TEMP_LOW)->isEnabled());
        // Each click flips the switch: this one turns it off and reads nothing, and the next turns
        // it on again, which brings the second read. That read fails, so the switch goes back to
        // off and the limits are disabled.
        dlg.ClickButton(Dlg::IDC_PART_TEMP_ON);
        sim.partAnswer = false;
        dlg.ClickButton(Dlg::IDC_PART_TEMP_ON);
        EXPECT_EQ(sim.partReads, 2);
        EXPECT_EQ(dlg.IsDlgButtonChecked(Dlg::IDC_PART_TEMP_ON), 0);
        EXPECT_FALSE(dlg.GetDlgItem(Dlg::IDC_PART_TEMP_HIGH)->isEnabled());
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(DAlarmsTest, LimitsRoundTripInDisplayUnits) {
    Units::tempunit = 1;  // F
    Units::pressunit = 2; // inHg
    Units::distunit = 4;  // mm
    callback.rmsWarning = 0.001;
    callback.rmsOut = 0.002;
    std::array<double, Alarms::kLimits> before = Owner().limits;
    PopWith([](Dlg& dlg) {
        // The dialog holds limits converted but unrounded: 27 C x 1.8 + 32 = 80.6 F, and 686 mmHg
        // / 25.4 = 27.00787 inHg, which only the edit field rounds to 27.0079. The RMS levels go
        // from 0.001 and 0.002 m to 1 and 2 mm.
        EXPECT_NEAR(dlg.limits[Dlg::airTemperatureHigh], 80.6, 1e-9);
        EXPECT_NEAR(dlg.limits[Dlg::airPressureLow], 686.0 / 25.4, 1e-9);
        EXPECT_NEAR(dlg.warningLevel, 1.0, 1e-9);
        EXPECT_NEAR(dlg.outLevel, 2.0, 1e-9);
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_PRESSURE_LOW), "27.0079");
        dlg.SetDlgItemText(Dlg::IDC_PRESSURE_HIGH, "30");
        dlg.ClickButton(IDOK);
    });
    // An edit left as shown keeps its limit unrounded; an edited one is taken.
    before[Alarms::airPressureHigh] = 30.0 * 25.4;
    for (int i = 0; i < Alarms::kLimits; ++i)
        EXPECT_NEAR(Owner().limits[static_cast<std::size_t>(i)],
                    before[static_cast<std::size_t>(i)], 1e-9)
            << i;
    // Neither RMS level was edited, so OK sends none, and without that there is no reset of the
    // level monitor either.
    EXPECT_EQ(callback.Count("SetRMSMonitorReading"), 0);
    EXPECT_EQ(sim.resets, 0);
}

TEST_F(DAlarmsTest, LevelReadingSetsTheMonitorThreshold) {
    // Both the alarm and a real reading are needed for OK to send a threshold; the next test
    // leaves out the reading.
    Owner().alarmOn[Alarms::levelX] = true;
    Owner().CheckLevelX(1.0);
    sim.levelX = 1.0;
    Owner().levelMonitorStatus = 2;
    PopWith([this](Dlg& dlg) {
        // Opening switched monitoring on without a new measurement: the
        // limits stay.
        sim.resets = 0;
        // Set again after opening, so that the 0 found at the end must come from OK.
        dlg.owner->levelMonitorStatus = 2;
        dlg.ClickButton(IDOK);
    });
    ASSERT_EQ(sim.thresholds.size(), 1);
    EXPECT_EQ(sim.thresholds[0].first, 4500.0);
    // The tracker takes the threshold in degrees, so the 3 arcseconds are divided by 3600.
    EXPECT_DOUBLE_EQ(sim.thresholds[0].second, 3.0 / 3600.0);
    EXPECT_EQ(sim.resets, 1);
    EXPECT_EQ(Owner().GetLevelMonitorStatus(), 0);
}

TEST_F(DAlarmsTest, NoLevelReadingSendsNoThreshold) {
    Owner().alarmOn[Alarms::levelX] = true;
    sim.deliversLevel = false;
    // Starts at a value the counter cannot have, so the comparison at the end fails if the script
    // did not run.
    int resetsAtOpening = -1;
    PopWith([&](Dlg& dlg) {
        resetsAtOpening = sim.resets;
        dlg.ClickButton(IDOK);
    });
    EXPECT_FALSE(Owner().HasReading(Alarms::levelX));
    EXPECT_TRUE(Owner().alarmOn[Alarms::levelX]);
    EXPECT_TRUE(sim.thresholds.isEmpty());
    // Compared with the count taken after opening, so only resets made by OK would show up.
    EXPECT_EQ(sim.resets, resetsAtOpening);
}

TEST_F(DAlarmsTest, ChangedRmsLevelsReachTheTrackerUnchangedOnesDoNot) {
    callback.rmsWarning = 0.0254;
    callback.rmsOut = 0.0508;
    PopWith([](Dlg& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_RMS_WARNING), "1");
        // Only the warning level is edited, from 1 to 1.5 in, yet one call carries the change; the
        // untouched out level does not cause a second.
        dlg.SetDlgItemText(Dlg::IDC_RMS_WARNING, "1.5");
        dlg.ClickButton(IDOK);
    });
    const QList<RecordingCallBack::Call> sets = callback.CallsOf("SetRMSMonitorReading");
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].args[2], "false");
    // The level monitor is reset after the RMS monitor was set, and only then.
    EXPECT_EQ(sim.resets, 1);
}

// Levels and limits whose fifteen shown digits read back as another double:
// left as shown, OK keeps every one to the bit and sends no RMS level.
TEST_F(DAlarmsTest, LevelsAndLimitsLeftAsShownKeepTheirValuesToTheBit) {
    callback.rmsWarning = 0.0005;
    callback.rmsOut = 0.0011;
    Owner().limits[Alarms::humidityHigh] = 200.0 / 3.0;
    // A float 0.1 widened to double is about 0.10000000149, and its exact value needs more than
    // fifteen digits.
    Owner().limits[Alarms::controllerBatteryLow] = 0.1F;
    const std::array<double, Alarms::kLimits> before = Owner().limits;
    PopWith([](Dlg& dlg) {
        // Guards the premise: if the shown text read back as the same double, storing the parsed
        // text would pass as well and the test would prove nothing.
        ASSERT_NE(dlg.GetDlgItemText(Dlg::IDC_RMS_WARNING).toDouble(), 0.0005 / 0.0254);
        dlg.ClickButton(IDOK);
    });
    EXPECT_EQ(callback.Count("SetRMSMonitorReading"), 0);
    // Compared exactly, not within a tolerance, since a limit that went through its text would be
    // off only in the last bits.
    for (int i = 0; i < Alarms::kLimits; ++i)
        EXPECT_EQ(Owner().limits[static_cast<std::size_t>(i)], before[static_cast<std::size_t>(i)])
            << i;
}

TEST_F(DAlarmsTest, CancelStoresNothing) {
    const std::array<double, Alarms::kLimits> before = Owner().limits;
    PopWith([](Dlg& dlg) {
        // One limit and one switch are changed, so both kinds of setting are shown to be dropped
        // on Cancel.
        dlg.SetDlgItemText(Dlg::IDC_HUMIDITY_HIGH, "99");
        dlg.CheckDlgButton(Dlg::IDC_HUMIDITY_ON, 1);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(Owner().limits, before);
    EXPECT_FALSE(Owner().alarmOn[Alarms::humidity]);
    EXPECT_EQ(callback.Count("SetRMSMonitorReading"), 0);
}

} // namespace
