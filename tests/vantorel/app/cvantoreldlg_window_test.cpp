// The operator's window on the simulators, by control id: the layout of
// each tracker family, the profile list's pictures, the probe's refusal of
// continuous profiles, the end of start-up with its quick selects, the
// buttons' and the menu's commands as driver calls, and the window's
// picture for a tracker and a total station.
#include "framework/log.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "mainwindowtestkit.h"
#include "support/kestrane/parameterwindows.h"
#include "ulvo/hostlink/dudpblastproperties.h"
#include "ulvo/hostlink/udpmessagecodec.h"
#include "ulvo/vector.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QNetworkDatagram>
#include <QPixmap>
#include <QToolBar>

using namespace apptest;

namespace {

// Asks whether the control would be seen if the dialog were, so the answer does not depend on the
// window being on the screen. The id must belong to a control that exists, since the pointer is
// used untested.
bool Shown(CVantorelDlg& dialog, int id) {
    return dialog.GetDlgItem(id)->isVisibleTo(&dialog);
}

// The texts of the entries of a top-level menu.
QStringList MenuEntries(CVantorelDlg& dialog, const QString& title) {
    // An unknown title gives an empty list. Whatever the menu holds as an action is counted, a
    // separator included, which matters to callers that compare the size.
    QStringList entries;
    for (QAction* top : dialog.GetMenuBar()->actions())
        if (top->text() == title)
            for (QAction* entry : top->menu()->actions())
                entries << entry->text();
    return entries;
}

// The titles of the host's instrument reports.
QStringList ReportTitles(const Host& host) {
    // Keeps the order in which the host got the reports; a report without a title gives an empty
    // text.
    QStringList titles;
    for (const QJsonObject& report : host.Sent(QStringLiteral("VXIPInstReportItem")))
        titles << report.value(QStringLiteral("title")).toString();
    return titles;
}

// Compares beginnings, so a title may go on after the part that matters. An empty list gives
// false.
bool AnyStartsWith(const QStringList& texts, const QString& start) {
    for (const QString& text : texts)
        if (text.startsWith(start))
            return true;
    return false;
}

} // namespace

TEST_F(MainWindowTest, EachFamilyShowsItsControlsAndMenuItems) {
    // The values in the table follow the order of these fields. Home and homeEnabled are apart
    // because the AT500 shows its home button but has it disabled, while the total station's is
    // enabled but hidden.
    struct Layout {
        bool levelComp, home, homeEnabled, remote, set, powerSearch, lock, bubble, partTemperature,
            checks, restart, laserOff;
    };
    const struct {
        const char* what;
        ProgramOptions options;
        // Asks for the level compensation to be removed from the running simulator, since the
        // program options of both tracker cases are the same.
        bool takeLevelCompAway;
        Layout layout;
    } cases[] = {
        {"tracker with level compensation",
         {.hostCode = 43},
         false,
         {true, true, true, true, true, false, true, false, true, true, true, false}},
        {"tracker without level compensation",
         {.hostCode = 43},
         true,
         {false, true, true, true, true, false, true, false, true, true, true, false}},
        {"total station",
         {.hostCode = 141},
         false,
         {true, false, true, false, false, true, true, false, false, false, false, true}},
        {"AT500 with its bubble level",
         {.hostCode = 207},
         false,
         {true, true, false, true, true, false, true, true, true, true, true, false}},
        {"run without hardware",
         {.hostCode = 43, .simulate = false, .runWithoutHardware = true},
         false,
         {false, true, true, true, true, false, false, false, true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings file has to exist before the program starts, and only the run without
        // hardware needs one made here.
        if (c.options.runWithoutHardware)
            MakeSettingsFile(QStringLiteral("Ruvav emScon"));
        RunProgram(c.options, [&](CVantorelDlg& dialog) {
            // The window was laid out at start-up for a tracker that has the compensation.
            // Changing the simulator alone would leave that layout, so the arranging is run again.
            if (c.takeLevelCompAway) {
                LogDriverCalls().levelComp = false;
                dialog.ArrangeForTracker();
            }
            const Layout& want = c.layout;
            EXPECT_EQ(Shown(dialog, CVantorelDlg::IDC_LEVEL_COMP), want.levelComp);
            EXPECT_EQ(Shown(dialog, CVantorelDlg::IDC_HOME), want.home);
            EXPECT_EQ(dialog.GetDlgItem(CVantorelDlg::IDC_HOME)->isEnabled(), want.homeEnabled);
            EXPECT_EQ(Shown(dialog, CVantorelDlg::IDC_REMOTE), want.remote);
            EXPECT_EQ(Shown(dialog, CVantorelDlg::IDC_SET_REMOTE), want.set);
            for (const int id : {CVantorelDlg::IDC_POWER_SEARCH, CVantorelDlg::IDC_SEARCH_BACK,
                                 CVantorelDlg::IDC_SEARCH_NEXT})
                EXPECT_EQ(Shown(dialog, id), want.powerSearch) << id;
            EXPECT_EQ(Shown(dialog, CVantorelDlg::IDC_LOCK), want.lock);
            // Menu items and toolbar buttons that do not apply are absent, not hidden, so these
            // checks look for a null pointer where the controls are asked for their visibility.
            EXPECT_EQ(dialog.FindMenuItem(CVantorelDlg::ID_LEVEL_BUBBLE) != nullptr, want.bubble);
            EXPECT_EQ(dialog.FindMenuItem(32834) != nullptr, want.partTemperature);
            // Part temperature is one of the Devices entries: three with it, two without. The
            // count would also show an entry left behind or added by mistake.
            EXPECT_EQ(MenuEntries(dialog, QStringLiteral("Devices")).size(),
                      want.partTemperature ? 3 : 2);
            for (const int id : {32778, 32779, 32780, 32781, 32820, 32783})
                EXPECT_EQ(dialog.FindMenuItem(id) != nullptr, want.checks) << id;
            for (const int id : {32800, 32836})
                EXPECT_EQ(dialog.FindMenuItem(id) != nullptr, want.restart) << id;
            EXPECT_EQ(dialog.FindToolbarButton(CVantorelDlg::ID_TB_LASER_OFF) != nullptr,
                      want.laserOff);
            // What every family keeps.
            for (const int id :
                 {32777, 32795, 32809, 32806, 32786, int(CVantorelDlg::ID_APP_ABOUT)})
                EXPECT_NE(dialog.FindMenuItem(id), nullptr) << id;
            // The buttons are walked by number, so an id placed between these two must belong to a
            // button that every family has.
            for (int id = CVantorelDlg::ID_TB_GENERAL_SETTINGS;
                 id <= CVantorelDlg::ID_TB_BEAM_BREAK; ++id)
                EXPECT_NE(dialog.FindToolbarButton(id), nullptr) << id;
            EXPECT_FALSE(dialog.GetDlgItem(CVantorelDlg::IDC_DOCKING)->isEnabled());
            EXPECT_FALSE(Shown(dialog, CVantorelDlg::IDC_UB_SAMPLES));
            EXPECT_FALSE(Shown(dialog, CVantorelDlg::IDC_DEFAULT));
        });
        // Each case is a whole run of the program; the host must have finished with one before the
        // next begins.
        ASSERT_TRUE(host->Finished());
    }
}

TEST_F(MainWindowTest, ATrackerWithLevelCompensationTellsTheHostItsStateAtStartUp) {
    bool on = false;
    RunProgram({.hostCode = 43}, [&](CVantorelDlg& dialog) {
        // Copied out of the body, because the state can be read only while the program runs and
        // the host's reports are compared after it has ended.
        on = Box().LevelCompFlagIsOn();
        EXPECT_EQ(dialog.GetControlIcon(CVantorelDlg::IDC_LEVEL_COMP), on ? 255 : 254);
        EXPECT_TRUE(dialog.GetToolTip(CVantorelDlg::IDC_LEVEL_COMP)
                        .endsWith(on ? QStringLiteral(" is ON") : QStringLiteral(" is OFF")));
        EXPECT_EQ(dialog.GetControlIcon(CVantorelDlg::IDC_LOCK), Box().IsPowerLockOn() ? 257 : 256);
        // "Is O" is what ON and OFF have in common, so the check holds whichever state the lock
        // starts in.
        EXPECT_TRUE(dialog.GetToolTip(CVantorelDlg::IDC_LOCK).startsWith("PowerLock Is O"));
        EXPECT_TRUE(dialog.GetDlgItemText(CVantorelDlg::IDC_HOME).startsWith("Home: "));
        EXPECT_TRUE(dialog.GetDlgItemText(CVantorelDlg::IDC_REMOTE).startsWith("Remote: "));
    });
    ASSERT_TRUE(host->Finished());
    // Looked at after the host has finished, when the start-up report is sure to be in. The
    // expected title follows the state that was read, so neither state is taken for granted.
    EXPECT_TRUE(AnyStartsWith(ReportTitles(*host), on ? "OTG ON at instrument startup."
                                                      : "OTG OFF at instrument startup."));
}

TEST_F(MainWindowTest, TheProfileListKeepsOneProfilePerQuickSelectPicture) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.profiles.GetSize(), 4);
        // Start-up may have given out pictures already; clearing them leaves only the conflict set
        // up below.
        for (int i = 0; i < store.profiles.GetSize(); ++i)
            store.profiles.GetAt(i)->SetImageIndex(0);
        // Two listed profiles and a hidden one hold picture 2; a third holds 3.
        store.profiles.GetAt(1)->SetImageIndex(2);
        store.profiles.GetAt(2)->SetImageIndex(2);
        store.profiles.GetAt(3)->SetImageIndex(3);
        store.profiles.GetAt(0)->SetImageIndex(2);
        store.profiles.GetAt(0)->show = false;
        // The hidden profile is not the current one.
        store.currentProfileIndex = 1;
        // Filling the list also settles who keeps a picture. Before it the first four hold 2, 2,
        // 2, 3; profile 0 is hidden and profile 2 comes after profile 1, so both fall to 0.
        dialog.FillProfileCombo();
        QList<int> images;
        for (int i = 0; i < 4; ++i)
            images << store.profiles.GetAt(i)->GetImageIndex();
        // The hidden profile is not listed: the first listed holder wins.
        EXPECT_EQ(images, (QList<int>{0, 2, 0, 3}));
        for (int item = 0; item < dialog.ComboGetCount(CVantorelDlg::IDC_PROFILE_LIST); ++item) {
            // Hidden profiles have no entry, so an entry's position differs from the profile's
            // index; the index is kept as the entry's item data.
            const int index = int(dialog.ComboGetItemData(CVantorelDlg::IDC_PROFILE_LIST, item));
            EXPECT_NE(index, 0);
            EXPECT_EQ(dialog.GetProfileImageOfItem(item),
                      store.profiles.GetAt(index)->GetImageIndex());
        }
        // Slot 2's button and labels follow its profile.
        dialog.UpdateProfileQuickSelectIcons();
        EXPECT_EQ(dialog.GetToolTip(CVantorelDlg::ProfileQuickSelectId(2)),
                  store.profiles.GetAt(1)->name);
        // The ids of the slot pictures run on from the first, so slot 2 is the first id plus 1.
        EXPECT_EQ(dialog.GetControlIcon(CVantorelDlg::IDC_PROFILE_QS_ACQUISITION1 + 1),
                  store.profiles.GetAt(1)->GetAc()->GetImageIndex());
        // Slot 1 has no holder: its button invites the operator to set one and its picture is -1,
        // for none.
        EXPECT_EQ(dialog.GetToolTip(CVantorelDlg::ProfileQuickSelectId(1)),
                  QStringLiteral("Right Click to Set a Quick Select"));
        EXPECT_EQ(dialog.GetControlIcon(CVantorelDlg::IDC_PROFILE_QS_ACQUISITION1), -1);
        // Choosing slot 3 pushes its button.
        ASSERT_TRUE(dialog.ClickButton(CVantorelDlg::ProfileQuickSelectId(3)));
        EXPECT_EQ(store.currentProfileIndex, 3);
        EXPECT_TRUE(
            static_cast<QAbstractButton*>(dialog.GetDlgItem(CVantorelDlg::ProfileQuickSelectId(3)))
                ->isChecked());
        EXPECT_FALSE(
            static_cast<QAbstractButton*>(dialog.GetDlgItem(CVantorelDlg::ProfileQuickSelectId(2)))
                ->isChecked());
    });
}

TEST_F(MainWindowTest, ADriverSetsAProfileQuickSelectByName) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.profiles.GetSize(), 3);
        for (int i = 0; i < store.profiles.GetSize(); ++i) {
            store.profiles.GetAt(i)->SetImageIndex(0);
            // All profiles are made visible, so that none is passed over for a picture because it
            // is hidden.
            store.profiles.GetAt(i)->show = true;
        }
        store.profiles.GetAt(1)->SetImageIndex(4);
        dialog.UpdateProfileQuickSelectIcons();
        const QString name = store.profiles.GetAt(2)->name;
        // The call is made on the wrapper, the way a driver's request arrives, and not on the
        // dialog, whose button has to follow by itself.
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        struct Case {
            const char* what;
            QString profile;
            int slot;
            bool answer;
        };
        // What the tracker service relays from a driver: the slot moves to
        // the named profile, the button names it; a name or slot that is
        // none changes nothing.
        const QList<Case> cases = {
            {"unknown profile", QStringLiteral("No Such Profile"), 4, false},
            {"slot outside 0 to 4", name, 7, false},
            {"slot 4", name, 4, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            EXPECT_EQ(wrapper.SetMeasProfileQuickSelectFromName(c.profile, c.slot), c.answer);
            // Only profiles 1 and 2 are in play, so 3 - holder is the other one: 1 when the slot
            // has moved to 2, and 2 when it has stayed with 1.
            const int holder = c.answer ? 2 : 1;
            EXPECT_EQ(store.profiles.GetAt(holder)->GetImageIndex(), 4);
            EXPECT_EQ(store.profiles.GetAt(3 - holder)->GetImageIndex(), 0);
            EXPECT_EQ(dialog.GetToolTip(CVantorelDlg::ProfileQuickSelectId(4)),
                      store.profiles.GetAt(holder)->name);
        }
    });
}

TEST_F(MainWindowTest, AnAT500ProbeRefusesAContinuousProfileAndTheEarlierOneComesBack) {
    RunProgram({.hostCode = 207}, [&](CVantorelDlg& dialog) {
        MeasProfileWrapper& store = Store();
        WindowSim& sim = LogDriverCalls();
        // A probe target becomes the active one.
        auto* probe = new MTarget;
        probe->name = QStringLiteral("B-Probe");
        probe->reflector->is6D = true;
        // One target at most is to be active, so the others are switched off before the probe is
        // added.
        for (int i = 0; i < store.targets.GetSize(); ++i)
            store.targets.GetAt(i)->active = false;
        probe->active = true;
        store.targets.Add(probe);

        // A point profile first, then a continuous one.
        int before = -1;
        int continuous = -1;
        int item = -1;
        for (int i = 0; i < dialog.ComboGetCount(CVantorelDlg::IDC_PROFILE_LIST); ++i) {
            const int index = int(dialog.ComboGetItemData(CVantorelDlg::IDC_PROFILE_LIST, i));
            const MProfile* profile = store.profiles.GetAt(index);
            // A profile with fewer than three parts is not complete and is passed over before its
            // acquisition is used.
            if (profile->GetPartCount() < 3)
                continue;
            const int mode = profile->GetAc()->GetAcmode();
            // These four modes count as measuring a standing point; whatever has another mode is
            // taken as continuous here.
            const bool standing = mode == 0 || mode == 1 || mode == 9 || mode == 11;
            if (standing && before < 0) {
                ASSERT_TRUE(dialog.SelectComboItem(CVantorelDlg::IDC_PROFILE_LIST, i));
                before = index;
            } else if (!standing && continuous < 0) {
                // Only noted, not selected: if the continuous profile stands earlier in the list,
                // selecting it here would happen before there is a profile to come back to.
                continuous = index;
                item = i;
            }
        }
        ASSERT_GE(before, 0);
        ASSERT_EQ(store.currentProfileIndex, before);
        // Selecting the point profile has sent its own mode to the driver. Without clearing the
        // list, that command would satisfy the check at the end.
        sim.commands.clear();
        ASSERT_GE(continuous, 0);
        const QString name = store.profiles.GetAt(continuous)->name;
        // The selection itself succeeds as an operator's action; the refusal shows in the index
        // and the list going back to the earlier profile.
        ASSERT_TRUE(dialog.SelectComboItem(CVantorelDlg::IDC_PROFILE_LIST, item));

        EXPECT_EQ(store.currentProfileIndex, before);
        const int shown = dialog.ComboGetCurSel(CVantorelDlg::IDC_PROFILE_LIST);
        EXPECT_EQ(int(dialog.ComboGetItemData(CVantorelDlg::IDC_PROFILE_LIST, shown)), before);
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Error Setting Measure Profile"));
        EXPECT_EQ(boxes.Boxes().last().text,
                  QStringLiteral("The BProbe cannot perform continuous measurements. Cannot set "
                                 "mode to '%1'.")
                      .arg(name));
        EXPECT_EQ(boxes.Boxes().last().icon, UINT(MB_ICONINFORMATION));
        const MAcquisition& kept = *store.profiles.GetAt(before)->GetAc();
        // Expected time is samples divided by rate, but never under half a second: 100 samples at
        // 1000 a second would take 0.1 and give 0.5, while 2000 samples give 2. Finding the
        // command shows that the driver, too, was put back to the earlier profile.
        const double seconds =
            std::max(0.5, kept.samplesPerPt.GetValue() / kept.sampleRate.GetValue());
        EXPECT_TRUE(sim.commands.contains(QStringLiteral("SetStationaryMeasMode(%1)").arg(seconds)))
            << sim.commands.join(' ').toStdString();
    });
    ASSERT_TRUE(host->Finished());
    // The checks in the loop run only for a matching report, so without this flag a host that got
    // no such report would pass.
    bool reported = false;
    for (const QJsonObject& report : host->Sent(QStringLiteral("VXIPInstReportItem"))) {
        if (!report.value(QStringLiteral("title"))
                 .toString()
                 .startsWith(QStringLiteral("Error Setting Measure Profile")))
            continue;
        const QJsonArray lines = report.value(QStringLiteral("lines")).toArray();
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0].toString(),
                  QStringLiteral("Attempt to set Continuous Measure Mode when BProbe active."));
        reported = true;
    }
    EXPECT_TRUE(reported);
}

TEST_F(MainWindowTest, StartUpEndsWithNamesQuickSelectsAndTheirPictures) {
    // The last column tells whether the start gives the names afresh. A plain start may keep
    // others, so its names are not checked.
    const struct {
        const char* what;
        ProgramOptions options;
        bool namesReset;
    } cases[] = {
        {"plain start", {}, false},
        {"new station", {.newStation = true}, true},
        {"new job", {.newJob = true}, true},
        {"new job, defaults restored", {.newJob = true, .restoreAllDefaults = true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunProgram(c.options, [&](CVantorelDlg& dialog) {
            if (c.namesReset) {
                EXPECT_TRUE(dialog.GetCollectionName().isEmpty());
                EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("Main"));
                EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("1"));
            }
            const MeasProfileWrapper& store = Store();
            // The simulator's rule: the first non-probe targets, in order.
            int slot = 0;
            // Targets are numbered as they come, probes are passed over and numbering stops at 4.
            // Plain, plain, probe, plain, plain, plain would get 1, 2, 0, 3, 4, 0.
            for (int i = 0; i < store.targets.GetSize(); ++i) {
                const MTarget& target = *store.targets.GetAt(i);
                const int want = !target.reflector->is6D && slot < 4 ? ++slot : 0;
                EXPECT_EQ(target.GetQSIndex(), want) << target.name.toStdString();
            }
            // With no slot given, the loop below would check nothing.
            ASSERT_GT(slot, 0);
            for (int s = 1; s <= slot; ++s) {
                EXPECT_NE(dialog.GetControlIcon(CVantorelDlg::TargetQuickSelectId(s)), 0);
                EXPECT_FALSE(
                    dialog.GetDlgItemText(CVantorelDlg::IDC_TARGET_QS_LABEL1 + s - 1).isEmpty());
            }
            const int active = store.GetActiveTargetIndex();
            // 0 stands for no active target or one without a slot. It matches none of the buttons
            // 1 to 4, so all four are then expected to be released.
            const int activeSlot = active >= 0 ? store.targets.GetAt(active)->GetQSIndex() : 0;
            for (int s = 1; s <= 4; ++s)
                EXPECT_EQ(static_cast<QAbstractButton*>(
                              dialog.GetDlgItem(CVantorelDlg::TargetQuickSelectId(s)))
                              ->isChecked(),
                          s == activeSlot);
        });
        ASSERT_TRUE(host->Finished());
    }
}

TEST_F(MainWindowTest, ButtonsToolbarAndMenuReachTheDriver) {
    // An empty list of commands stands for an id that this tracker does not have and that must
    // lead to no driver call.
    const struct {
        const char* what;
        int id;
        QStringList commands;
    } cases[] = {
        {"HOME", CVantorelDlg::IDC_HOME, {"Home"}},
        {"lock", CVantorelDlg::IDC_LOCK, {"TogglePowerLock"}},
        {"level compensation", CVantorelDlg::IDC_LEVEL_COMP, {"SetLevelCompOn"}},
        {"Level: Measure", 32809, {"MeasureLevel"}},
        {"Level: Bubble is not on this tracker", CVantorelDlg::ID_LEVEL_BUBBLE, {}},
        {"ReInitialize Tracker", 32836, {"ReInitTracker"}},
        {"Point Only", 32838, {"ToggleHoldPositionNoBeamLock"}},
        {"Point and Attempt Reset", 32839, {"ToggleHoldPositionNoBeamLock"}},
        {"laser off is the total stations'", CVantorelDlg::ID_TB_LASER_OFF, {}},
    };
    RunProgram({}, [&](CVantorelDlg& dialog) {
        WindowSim& sim = LogDriverCalls();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            sim.commands.clear();
            // One table serves three places, searched in the order menu, toolbar, dialog. An id
            // found in none of them does nothing, which is what the cases with an empty list rely
            // on.
            if (QAction* item = dialog.FindMenuItem(c.id)) {
                item->trigger();
            } else if (QAction* button = dialog.FindToolbarButton(c.id)) {
                button->trigger();
            } else if (dialog.GetDlgItem(c.id)) {
                EXPECT_TRUE(dialog.ClickButton(c.id));
            }
            QStringList names = sim.CommandNames();
            // A command may be sent more than once for one click, so repeats are dropped. The
            // expected names must be among those sent; others beside them are allowed.
            names.removeDuplicates();
            for (const QString& command : c.commands) {
                EXPECT_TRUE(names.contains(command)) << names.join(' ').toStdString();
            }
            if (c.commands.isEmpty()) {
                EXPECT_TRUE(names.isEmpty()) << names.join(' ').toStdString();
            }
        }
        // The last hold-position item chosen holds.
        EXPECT_TRUE(Tracker().GetHoldPositionOff());
    });
}

TEST_F(MainWindowTest, TheBeamBreakButtonStepsTheBehaviourAndItsPicture) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        QAction* button = dialog.FindToolbarButton(CVantorelDlg::ID_TB_BEAM_BREAK);
        ASSERT_NE(button, nullptr);
        // A fixed start makes the three steps known: 2 goes to 1, then to 0, then round to 2, with
        // the pictures 201, 202 and 200.
        Box().SetBeamBreakBehavior(2);
        const int pictures[] = {201, 202, 200};
        const int behaviours[] = {1, 0, 2};
        for (int step = 0; step < 3; ++step) {
            button->trigger();
            EXPECT_EQ(Box().GetBeamBreakBehavior(), behaviours[step]);
            EXPECT_EQ(button->property("picture").toInt(), pictures[step]);
        }
        // The menu's items set it and tick the one in force.
        dialog.FindMenuItem(32789)->trigger();
        EXPECT_EQ(Box().GetBeamBreakBehavior(), 1);
        EXPECT_EQ(button->property("picture").toInt(), 201);
        // The ticks are set when a menu is about to open. The signal is sent by hand, so that the
        // state can be read without opening the menus.
        for (QAction* top : dialog.GetMenuBar()->actions())
            emit top->menu()->aboutToShow();
        EXPECT_TRUE(dialog.FindMenuItem(32789)->isChecked());
        EXPECT_FALSE(dialog.FindMenuItem(32790)->isChecked());
    });
}

TEST_F(MainWindowTest, ATotalStationsButtonsToggleTrackingTheLaserAndSearch) {
    const struct {
        const char* what;
        int id;
        QStringList commands;
    } cases[] = {
        {"lock toggles tracking", CVantorelDlg::IDC_LOCK, {"ToggleTracking"}},
        {"beam-break button turns the laser on", CVantorelDlg::ID_TB_BEAM_BREAK, {"ToggleLaser"}},
        {"Turn Laser Off", CVantorelDlg::ID_TB_LASER_OFF, {"ToggleLaser"}},
        {"Power Search", CVantorelDlg::IDC_POWER_SEARCH, {"PowerSearch"}},
        {"<", CVantorelDlg::IDC_SEARCH_BACK, {"PowerSearch"}},
        {">", CVantorelDlg::IDC_SEARCH_NEXT, {"PowerSearch"}},
    };
    RunProgram({.hostCode = 141}, [&](CVantorelDlg& dialog) {
        // The measure button sizes the prism in millimetres.
        const std::unique_ptr<MTarget> active(Store().GetActiveTargetCopy());
        ASSERT_NE(active, nullptr);
        VantorelApp::Link()->UpdateMeasureButton();
        const QString text = dialog.GetDlgItemText(CVantorelDlg::IDC_MEASURE);
        EXPECT_TRUE(text.startsWith(QStringLiteral("Measure: ") + active->name))
            << text.toStdString();
        EXPECT_TRUE(
            text.endsWith(QString::asprintf(" (%0.1f mm)", active->reflector->radius * 2000.0)))
            << text.toStdString();
        WindowSim& sim = LogDriverCalls(true);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            sim.commands.clear();
            // An id that is not on the toolbar is clicked as a control of the dialog. The menu is
            // left out here, unlike in the tracker's table.
            if (QAction* button = dialog.FindToolbarButton(c.id)) {
                button->trigger();
            } else {
                EXPECT_TRUE(dialog.ClickButton(c.id));
            }
            // The lists must be equal, which is stricter than for the tracker: one click gives one
            // command and nothing beside it.
            EXPECT_EQ(sim.CommandNames(), c.commands);
        }
        // Read after the loop, so the picture is the one left once the laser has been toggled by
        // both of its buttons.
        EXPECT_EQ(
            dialog.FindToolbarButton(CVantorelDlg::ID_TB_BEAM_BREAK)->property("picture").toInt(),
            3023);
        EXPECT_TRUE(dialog.GetToolTip(CVantorelDlg::IDC_LOCK).startsWith("Tracking Is O"));

        // In the host's toolbar mode the text and the prism size go out with
        // the status.
        Units::toolBarModeOn = true;
        // The size goes in as metres and comes out as millimetres: 0.0625 becomes 62.5 in the
        // status.
        dialog.ShowMeasureButtonText(QStringLiteral("Round Prism"), 0.0625);
        ASSERT_TRUE(PumpUntil([&] { return !host->Sent("VXIRCStatusTracker").isEmpty(); }));
        const QJsonObject status = host->Sent("VXIRCStatusTracker").last();
        EXPECT_EQ(status["measureText"].toString(), QStringLiteral("Round Prism"));
        EXPECT_NEAR(status["probeDiameter"].toDouble(), 62.5, 1e-9);
        // The flag is static and not tied to this run of the program, so it is put back for what
        // comes after.
        Units::toolBarModeOn = false;
    });
}

TEST_F(MainWindowTest, WithoutHardwareTheInstrumentToolbarButtonOnlyExplains) {
    // Needed before the start, as in the layout test's run without hardware.
    MakeSettingsFile(QStringLiteral("Ruvav emScon"));
    RunProgram({.simulate = false, .runWithoutHardware = true}, [&](CVantorelDlg& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(CVantorelDlg::IDC_HOME), QStringLiteral("HOME"));
        EXPECT_EQ(dialog.GetDlgItemText(CVantorelDlg::IDC_REMOTE),
                  QStringLiteral("Remote: None Set"));
        ASSERT_TRUE(dialog.ClickButton(CVantorelDlg::IDC_INST_TB));
        // The box shown last is looked at, after making sure that there is one: last() on an empty
        // list is not allowed.
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Running Without Hardware"));
        EXPECT_EQ(boxes.Boxes().last().text,
                  QStringLiteral("Toolbar is disabled with 'Run Without Hardware' option on."));
    });
}

TEST_F(MainWindowTest, TheInstrumentToolbarButtonAsksTheHostForItsToolbar) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        ASSERT_TRUE(dialog.ClickButton(CVantorelDlg::IDC_INST_TB));
        // The request travels to the host by message, so it is waited for and not expected at once
        // after the click.
        ASSERT_TRUE(PumpUntil([&] { return !host->Sent("VXIPToolbarVisible").isEmpty(); }));
        EXPECT_TRUE(host->Sent("VXIPToolbarVisible")[0]["visible"].toBool());
        // FindProfile gives a negative index for an unknown name, so 0 or more means the store has
        // the profile these toolbar names stand for.
        for (const char* name : {"Single Pt. To VX", "Stable Pt. To VX", "Spatial Scan To VX"})
            EXPECT_GE(Store().FindProfile(QString::fromUtf8(name)), 0) << name;
        EXPECT_TRUE(boxes.Boxes().isEmpty());
    });
}

TEST_F(MainWindowTest, TheHostHearsOfTheHardwareBeforeTheInterfaceIsReady) {
    RunProgram({}, [&](CVantorelDlg&) {
        const QList<QJsonObject> sent = host->Sent("VXIPHardwareConnected");
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0]["serialNumber"].toString(), Box().GetTrackerSN());
        const QJsonArray lines = sent[0]["lines"].toArray();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines[0].toString().startsWith(QStringLiteral("VX Laser Tracker Driver v. ")));
        // The ready notice is waited for before the order is compared: indexOf gives -1 for a
        // class that has not come yet, and a comparison with it would say nothing about the order.
        ASSERT_TRUE(PumpUntil(
            [&] { return host->Classes().contains(QStringLiteral("VXIPInterfaceReady")); }));
        // One copy of the list serves both comparisons, so a message that comes in between cannot
        // shift the places.
        const QStringList classes = host->Classes();
        EXPECT_LT(classes.indexOf(QStringLiteral("VXIPInstReportItem")),
                  classes.indexOf(QStringLiteral("VXIPHardwareConnected")));
        EXPECT_LT(classes.indexOf(QStringLiteral("VXIPHardwareConnected")),
                  classes.indexOf(QStringLiteral("VXIPInterfaceReady")));
    });
}

TEST_F(MainWindowTest, TheHiddenJumpButtonAsksTheHostToMoveTheLink) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        const QString name = Tracker().m_instrumentName;
        // Unscripted, the host answers the jump as invalid.
        ASSERT_TRUE(dialog.ClickButton(CVantorelDlg::IDC_UB_SAMPLES));
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().text,
                  QStringLiteral("ERROR: Invalid request for Jump to Instrument A::1"));
        // A refused jump leaves the link with the instrument it had.
        EXPECT_EQ(Tracker().m_instrumentName, name);
        const QList<QJsonObject> asked = host->Sent("VXIPJumpVXInstrument");
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0]["instrumentName"].toString(), QStringLiteral("A"));
        EXPECT_EQ(asked[0]["index"].toInt(), 1);

        QString error;
        // The host now accepts, but names another instrument than the one asked for. The program
        // has to take over what the answer says, B and 2, and not its own request for A and 1.
        ASSERT_TRUE(host->sim->SetAnswer(
            QStringLiteral("VXIPJumpVXInstrument"),
            QStringLiteral("VXIPJumpVXInstrument instrumentName=\"B\" index=2 valid=true"), &error))
            << error.toStdString();
        // The first jump has left its box in the list, so the check is that no further one is
        // added.
        const int boxesBefore = int(boxes.Boxes().size());
        EXPECT_TRUE(Tracker().OnJumpToInstrument(QStringLiteral("A"), 1));
        EXPECT_EQ(Tracker().m_instrumentName, QStringLiteral("B"));
        EXPECT_EQ(Tracker().m_instrumentIndex, 2);
        EXPECT_EQ(int(boxes.Boxes().size()), boxesBefore);
    });
}

TEST_F(MainWindowTest, ResettingTheTargetNumberRestartsItAtOne) {
    const struct {
        const char* name;
        bool reset;
        const char* after;
    } cases[] = {
        {"Pt17", true, "Pt1"}, {"Edge 007", true, "Edge 1"}, {"42", true, "1"},
        {"A1", true, "A1"},    {"Hole", false, "Hole"},
    };
    RunProgram({}, [&](CVantorelDlg& dialog) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            dialog.SetTargetName(QString::fromUtf8(c.name));
            // The host hears the name set here before the reset's.
            ASSERT_TRUE(PumpUntil([&] {
                // The notice of the name set above may still be on its way. If it came in after
                // the count below, it would be taken for the reset's own.
                const QList<QJsonObject> sent = host->Sent("VXIPCGTargetNameChanged");
                return !sent.isEmpty() &&
                       sent.last()["target"].toString() == QString::fromUtf8(c.name);
            }));
            const int told = int(host->Sent("VXIPCGTargetNameChanged").size());
            // The result says whether the name ends in a number, not whether it changed: "A1"
            // gives true and stays "A1", "Hole" gives false. Leading zeros go with the old number,
            // so "Edge 007" becomes "Edge 1".
            EXPECT_EQ(dialog.ResetTargetNumber(), c.reset);
            EXPECT_EQ(dialog.GetTargetName(), QString::fromUtf8(c.after));
            if (c.reset) {
                // A notice is expected even for "A1", whose text stays the same. For "Hole"
                // nothing is waited for.
                ASSERT_TRUE(PumpUntil(
                    [&] { return int(host->Sent("VXIPCGTargetNameChanged").size()) > told; }));
                EXPECT_EQ(host->Sent("VXIPCGTargetNameChanged").last()["target"].toString(),
                          QString::fromUtf8(c.after));
            }
        }
    });
}

TEST_F(MainWindowTest, DrivingTheHeadPutsTheOperatorsProfileBack) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        MeasProfileWrapper& store = Store();
        const int single = store.FindProfile(QStringLiteral("Single Pt. To VX"));
        ASSERT_GE(single, 0);
        // Another visible profile is current.
        int other = -1;
        // The loop ends with the first profile that passes all the conditions.
        for (int i = 0; i < dialog.ComboGetCount(CVantorelDlg::IDC_PROFILE_LIST) && other < 0;
             ++i) {
            const int index = int(dialog.ComboGetItemData(CVantorelDlg::IDC_PROFILE_LIST, i));
            // The order counts: SelectComboItem really selects, so it is reached only for a
            // complete profile other than the single point one. The last condition makes sure that
            // the selection was accepted and the profile is now current.
            if (index != single && store.profiles.GetAt(index)->GetPartCount() == 3 &&
                dialog.SelectComboItem(CVantorelDlg::IDC_PROFILE_LIST, i) &&
                store.currentProfileIndex == index)
                other = index;
        }
        ASSERT_GE(other, 0);
        ASSERT_TRUE(dialog.ClickButton(CVantorelDlg::IDC_DRIVE));
        EXPECT_EQ(store.currentProfileIndex, other);
        // The list is checked as well as the store, since the two are set separately and the
        // operator sees only the list.
        const int shown = dialog.ComboGetCurSel(CVantorelDlg::IDC_PROFILE_LIST);
        EXPECT_EQ(int(dialog.ComboGetItemData(CVantorelDlg::IDC_PROFILE_LIST, shown)), other);
        // The home button names a probe's tips instead of a home.
        dialog.ShowHomeButtonText(QStringLiteral("6Probe A"));
        EXPECT_EQ(dialog.GetDlgItemText(CVantorelDlg::IDC_HOME), QStringLiteral("Manage Tips"));
        dialog.ShowHomeButtonText(QStringLiteral("1.5\" Tkr Nest"));
        EXPECT_EQ(dialog.GetDlgItemText(CVantorelDlg::IDC_HOME),
                  QStringLiteral("Home: 1.5\" Tkr Nest"));
    });
}

TEST_F(MainWindowTest, SinglePointParametersOpensTheRequestsParameterWindow) {
    constexpr int kPointsRow = 1;
    RunProgram({}, [&](CVantorelDlg& dialog) {
        MSinglePt& point = Tracker().GetAutoMeasAcquisition();
        // A value the command is bound to put back, so that the 1 read afterwards cannot be one
        // that was there from the start.
        point.points.SetValue(3);
        EXPECT_TRUE(dialog.RunCommand(32815));
        EXPECT_EQ(point.points.GetValue(), 1);
        EXPECT_EQ(point.name, QStringLiteral("VX Point Request"));
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().text,
                  QStringLiteral("Points must always be set to '1' for VX Point Requests."));
        // The window is not modal: RunCommand has returned while it is still open, so it is found
        // through the acquisition it belongs to.
        QList<DEntParams*> windows = ParameterWindowsOf(point);
        ASSERT_EQ(windows.size(), 1);
        DEntParams& window = *windows.first();
        EXPECT_EQ(window.GetWindowText(), QStringLiteral("VX Point Request"));
        EXPECT_EQ(window.GetGrid().GetItemText(kPointsRow, 1), QStringLiteral("1"));

        // The operator's edit reaches the request through Save; the next
        // command opens no second window and puts the points back to 1.
        ASSERT_TRUE(window.GetGrid().ValidateAndModifyCellContents(kPointsRow, 1, "4"));
        // Save takes the 4 as it is; the rule that a request has one point is applied by the
        // command and not by the window.
        ASSERT_TRUE(window.ClickButton(DEntParams::IDC_SAVE));
        EXPECT_EQ(point.points.GetValue(), 4);
        EXPECT_TRUE(dialog.RunCommand(32815));
        windows = ParameterWindowsOf(point);
        // Still one window after the second command: the open one is used again, and its grid is
        // brought up to date with the value put back.
        ASSERT_EQ(windows.size(), 1);
        EXPECT_EQ(point.points.GetValue(), 1);
        EXPECT_EQ(windows.first()->GetGrid().GetItemText(kPointsRow, 1), QStringLiteral("1"));
        // The window would otherwise stay open, as it does not close with the command that opened
        // it.
        point.CloseParamsDlg();
        // An id that belongs to no command gives false, which shows that the true results above
        // mean something.
        EXPECT_FALSE(dialog.RunCommand(99999));
    });
}

TEST_F(MainWindowTest, TheUDPDataStreamWindowSwitchesTheStreamOn) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        QUdpSocket listenerOfStream;
        ASSERT_TRUE(listenerOfStream.bind(QHostAddress::LocalHost, 0));
        const QString port = QString::number(listenerOfStream.localPort());
        UDPDataBlaster& stream = Tracker().GetUDPDataBlaster();
        ASSERT_FALSE(stream.IsBlasting());
        struct Step {
            const char* name;
            QString address;
            QString port;
            bool on;
            int button;
            QString box; // the refusal shown, empty for none
        };
        // The steps that must leave the stream off come first. It is switched on only by the last,
        // so the state after each step can be told from the step's name.
        const QList<Step> steps = {
            {"no address", "here", port, true, IDOK,
             "Enter the destination's IP address, as 192.168.0.20."},
            {"no port", "127.0.0.1", "0", true, IDOK, "The port must be a number from 1 to 65535."},
            {"cancelled", "127.0.0.1", port, true, IDCANCEL, QString()},
            {"switched on", "127.0.0.1", port, true, IDOK, QString()},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            const qsizetype shown = boxes.Boxes().size();
            // The command opens this window modally and returns only when it is closed, so the
            // script that fills it in has to exist before the command is run.
            DialogScript script(DUDPBlastProperties::IDD, [&](Dialog& window) {
                window.CheckDlgButton(DUDPBlastProperties::IDC_ON, step.on);
                window.SetDlgItemText(DUDPBlastProperties::IDC_ADDRESS, step.address);
                window.SetDlgItemText(DUDPBlastProperties::IDC_PORT, step.port);
                window.ClickButton(step.button);
                if (!step.box.isEmpty()) {
                    // Refused: the window stays open until cancelled.
                    EXPECT_TRUE(window.isVisible());
                    window.ClickButton(IDCANCEL);
                }
            });
            EXPECT_TRUE(dialog.RunCommand(32831));
            EXPECT_EQ(script.Runs(), 1);
            const QStringList texts = [&] {
                QStringList all;
                // Boxes from earlier steps stay in the list; starting at the number counted before
                // the command leaves those of this step.
                for (const MessageBoxRecord& box : boxes.Boxes().mid(shown))
                    all << box.text;
                return all;
            }();
            EXPECT_EQ(texts, step.box.isEmpty() ? QStringList{} : QStringList{step.box});
            EXPECT_EQ(stream.IsBlasting(), QString(step.name) == "switched on");
        }
        // A measured point now reaches the stream's listener.
        ASSERT_TRUE(Tracker().Blast3dUDPData(Vector(1.0, 2.0, 3.0), 1.0, -1.0));
        ASSERT_TRUE(PumpUntil([&] { return listenerOfStream.hasPendingDatagrams(); }));
        EXPECT_EQ(listenerOfStream.receiveDatagram().data(),
                  QByteArray("3D,1.000000,2.000000,3.000000,-1.000000"));

        // The window shows the destination; removing it and switching off
        // stops the stream.
        DialogScript off(DUDPBlastProperties::IDD, [&](Dialog& window) {
            auto& shownWindow = static_cast<DUDPBlastProperties&>(window);
            ASSERT_EQ(shownWindow.GetList()->count(), 1);
            EXPECT_EQ(shownWindow.GetList()->item(0)->text(), "127.0.0.1 : " + port);
            EXPECT_EQ(window.IsDlgButtonChecked(DUDPBlastProperties::IDC_ON), 1);
            // Removing works on the current row, so the row is chosen first.
            shownWindow.GetList()->setCurrentRow(0);
            window.ClickButton(DUDPBlastProperties::IDC_REMOVE);
            window.CheckDlgButton(DUDPBlastProperties::IDC_ON, 0);
            window.ClickButton(IDOK);
        });
        EXPECT_TRUE(dialog.RunCommand(32831));
        EXPECT_EQ(off.Runs(), 1);
        EXPECT_FALSE(stream.IsBlasting());
        // Shows that the removal was kept on OK; the stream being off could also come from the
        // switch alone.
        EXPECT_TRUE(stream.GetBlastUDPProperties().destinations.isEmpty());
    });
}

TEST_F(MainWindowTest, TheSelectionsMessageSendsTheSelectionsToTheClients) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        QUdpSocket client;
        ASSERT_TRUE(client.bind(QHostAddress::LocalHost, 0));
        QStringList kinds;
        // Collects the kinds as they come until the wanted one is among them. The list is shared
        // by both waits, so it has to be cleared between them, or kinds of the first answer would
        // end the second wait or spoil the comparison.
        const auto heard = [&](const QString& kind) {
            return PumpUntil([&] {
                while (client.hasPendingDatagrams())
                    kinds << DecodeUDPMessage(client.receiveDatagram().data()).fields.value(0);
                return kinds.contains(kind);
            });
        };
        // A message makes the client known; its answer ends with the status.
        QByteArray datagram;
        ASSERT_TRUE(EncodeUDPMessage({QStringLiteral("NO-SUCH-KIND")}, datagram));
        client.writeDatagram(datagram, QHostAddress::LocalHost, dialog.GetServerPort());
        ASSERT_TRUE(heard(QStringLiteral("IS-MEASURING")));
        kinds.clear();
        dialog.PostMessage(CVantorelDlg::kSelectionsMessage);
        // PostMessage only queues the message; this delivers it at once, before the wait begins.
        QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(heard(QStringLiteral("CUR-OBS-NAMES")));
        // The list ends with the names: the three status messages that close an answer do not
        // belong to this message.
        EXPECT_EQ(
            kinds,
            (QStringList{QStringLiteral("CUR-MEAS-PROFILE"), QStringLiteral("CUR-TARGET-QS"),
                         QStringLiteral("CUR-TRAFFIC-LIGHT"), QStringLiteral("CUR-OBS-NAMES")}));
    });
}

TEST_F(MainWindowTest, TheWindowIsGrabbedForATrackerAndATotalStation) {
    // Beside the test program, so the place does not depend on the directory the tests are started
    // from.
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const struct {
        const char* file;
        int hostCode;
    } cases[] = {{"mainwindow-tracker.png", 43}, {"mainwindow-totalstation.png", 141}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        RunProgram({.hostCode = c.hostCode}, [&](CVantorelDlg& dialog) {
            // Brings the window to the size its contents ask for, so the picture shows the layout
            // of the family and not a size kept from elsewhere.
            dialog.adjustSize();
            const QPixmap picture = dialog.grab();
            ASSERT_FALSE(picture.isNull());
            // Low bounds only: they catch a window that was grabbed without its contents but leave
            // room for other fonts and styles.
            EXPECT_GT(picture.width(), 100);
            EXPECT_GT(picture.height(), 300);
            EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + QString::fromUtf8(c.file)));
        });
    }
}
