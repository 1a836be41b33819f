// The remotes' and the function keys' actions against the recording
// application, main dialog and instrument and a tracker service on the
// simulated tracker, whose driver logs the commands that reach it.
#include "framework/ui/dialogscript.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/dclosure.h"
#include "kestrane/checks/dlivedata.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/model/cgridctrl.h"
#include "kestrane/model/msendops.h"
#include "resultstestkit.h"
#include "support/kestrane/commandloggingsim.h"
#include "support/kestrane/unitsguard.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "vantorel/results/d4buttonremote.h"
#include "vantorel/results/programmable4buttonremote.h"
#include "vantorel/results/programmablekeys.h"
#include "vantorel/results/tkrubmessenger.h"

#include <QCoreApplication>
#include <QRegularExpression>

using namespace resultstest;

namespace {

// The simulator, logging the motor switch as well.
class KeySim : public CommandLoggingSim {
public:
    using CommandLoggingSim::CommandLoggingSim;
    bool ToggleMotors(unsigned char on) override {
        return Run(QStringLiteral("ToggleMotors(%1)").arg(on),
                   [&] { return SimLowLevel::ToggleMotors(on); });
    }
};

// What one action did: the instrument's and the main dialog's calls and the
// driver's commands, each as "name" or "name argument".
struct Effect {
    QStringList instrument;
    QStringList dialog;
    QStringList driver;
    bool operator==(const Effect&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Effect& effect) {
    return out << "instrument [" << effect.instrument.join(", ").toStdString() << "] dialog ["
               << effect.dialog.join(", ").toStdString() << "] driver ["
               << effect.driver.join(", ").toStdString() << "]";
}

struct ActionCase {
    int code;
    bool result;
    Effect effect;
};

const QString kUnsolicited = QStringLiteral("SendUnsolicitedMeasurementNotification");
const QStringList kStartAnnounced = {kUnsolicited + " 1", "StartMeasurement", kUnsolicited + " 0"};

} // namespace

class ProgrammableRunners : public ResultsTest {
protected:
    void SetUp() override {
        app.box = &box;
        app.functionKeys = &keys;
        ASSERT_TRUE(box.SetTrackerType(5));
        TrackerWrapper& wrapper = *box.GetTrackerWrapper();
        ASSERT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                sim = new KeySim(callback, false);
                return sim;
            },
            wrapper.GetTrackerType()));
        ASSERT_TRUE(box.StartTracker());
        QCoreApplication::processEvents();
        Clear();
    }

    void Clear() {
        tracker.calls.clear();
        dialog.calls.clear();
        sim->commands.clear();
    }

    // The actions' calls; the reports a process makes as it runs are left out.
    Effect Taken() {
        static const QStringList kActions = {kUnsolicited,
                                             "StartMeasurement",
                                             "MeasureWithProfile",
                                             "ActivateNextProfileQuickSelect",
                                             "ActivateNextTargetQuickSelect",
                                             "RequestNextToolbarQuickSelect",
                                             "InspectionNavigation"};
        Effect effect;
        for (const TrackerCall& call : tracker.calls) {
            if (!kActions.contains(call.op))
                continue;
            if (call.op == kUnsolicited)
                effect.instrument << QStringLiteral("%1 %2").arg(call.op).arg(call.site);
            else if (call.op == QStringLiteral("InspectionNavigation"))
                effect.instrument << QStringLiteral("%1 %2").arg(call.op).arg(call.kind);
            else if (call.op == QStringLiteral("MeasureWithProfile"))
                effect.instrument << QStringLiteral("%1 %2").arg(call.op, call.note);
            else
                effect.instrument << call.op;
        }
        effect.dialog = dialog.calls.filter(QRegularExpression(QStringLiteral("^Increment")));
        effect.driver = sim->CommandNames();
        Clear();
        return effect;
    }

    // A remote whose buttons hold each code of its kind's list in turn.
    static void AssignEveryCode(Programmable4ButtonRemote& remote) {
        for (int code = 0; code < remote.GetActionNames().size(); ++code)
            AddProgrammableCombo(remote.GetButtons(), remote.GetActionNames(),
                                 MParamCombo(QStringLiteral("B%1").arg(code), code, 0));
    }
    void AssignEveryKeyCode() {
        for (int code = 0; code < keys.GetActionNames().size(); ++code)
            AddProgrammableCombo(keys.GetKeys(), keys.GetActionNames(),
                                 MParamCombo(QStringLiteral("K%1").arg(code), code, 0));
    }

    // Runs press once while two points are measured on the simulator.
    void WhileMeasuring(const std::function<void()>& press) {
        sim->simStatus->validDistance = true;
        sim->simStatus->tracking = true;
        sim->simStatus->onRetro = true;
        MSendPoints operation;
        TkrProcessEndState endState;
        ASSERT_TRUE(MeasureTwoPointsAndPress(box, operation, endState, press));
    }

    UnitsGuard units;
    TkrUserBox box{new TkrUBMessenger};
    KeySim* sim = nullptr;
    ProgrammableKeys keys;
};

// ---------------------------------------------------------------- remotes

TEST_F(ProgrammableRunners, EachTriggerAndScannerCodeRunsItsAction) {
    const ActionCase cases[] = {
        {0, true, {}},
        {1, true, {kStartAnnounced, {}, {}}},
        {2, true, {{"MeasureWithProfile Watch Update"}, {}, {}}},
        {3, true, {}},
        {4, true, {{}, {"IncrementGroupName"}, {}}},
        {5, true, {{}, {"IncrementGroupName -1"}, {}}},
        {6, true, {{}, {"IncrementTargetName 1"}, {}}},
        {7, true, {{}, {"IncrementTargetName -1"}, {}}},
        {8, true, {{"ActivateNextProfileQuickSelect"}, {}, {}}},
        {9, true, {{"InspectionNavigation 2"}, {}, {}}},
        {10, true, {{"InspectionNavigation 1"}, {}, {}}},
        {11, true, {{"InspectionNavigation 0"}, {}, {}}},
        // The host is not connected: nothing can be removed.
        {12, false, {}},
    };
    for (const int kind : {0, 1}) {
        Programmable4ButtonRemote remote(kind);
        AssignEveryCode(remote);
        for (const ActionCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " code " << c.code);
            EXPECT_EQ(remote.RunButton(c.code), c.result);
            EXPECT_EQ(Taken(), c.effect);
        }
    }
}

TEST_F(ProgrammableRunners, EachProbeCodeRunsTheActionOfTheSameName) {
    const ActionCase cases[] = {
        {0, true, {}},
        {1, true, {kStartAnnounced, {}, {}}},
        {2, true, {{}, {"IncrementGroupName"}, {}}},
        {3, true, {{}, {"IncrementGroupName -1"}, {}}},
        {4, true, {{}, {"IncrementTargetName 1"}, {}}},
        {5, true, {{}, {"IncrementTargetName -1"}, {}}},
        {6, true, {{"ActivateNextProfileQuickSelect"}, {}, {}}},
        {7, true, {{"InspectionNavigation 2"}, {}, {}}},
        {8, true, {{"InspectionNavigation 1"}, {}, {}}},
        {9, true, {{"InspectionNavigation 0"}, {}, {}}},
        {10, false, {}},
    };
    Programmable4ButtonRemote remote(2);
    AssignEveryCode(remote);
    ASSERT_EQ(remote.GetButtons().GetSize(), 11);
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(remote.RunAPIButton(c.code), c.result);
        EXPECT_EQ(Taken(), c.effect);
    }
}

TEST_F(ProgrammableRunners, ButtonsAndCodesOutsideTheListAnswerFalse) {
    Programmable4ButtonRemote trigger(0);
    trigger.SetDefaultButtons();
    Programmable4ButtonRemote probe(2);
    probe.SetDefaultButtons();
    EXPECT_FALSE(trigger.RunButton(-1));
    EXPECT_FALSE(trigger.RunButton(4));
    EXPECT_FALSE(probe.RunAPIButton(3));

    Programmable4ButtonRemote outside(0);
    AddProgrammableCombo(outside.GetButtons(), {}, MParamCombo(QStringLiteral("A"), 13, 0));
    AddProgrammableCombo(outside.GetButtons(), {}, MParamCombo(QStringLiteral("B"), -1, 0));
    EXPECT_FALSE(outside.RunButton(0));
    EXPECT_FALSE(outside.RunButton(1));
    Programmable4ButtonRemote outsideProbe(2);
    AddProgrammableCombo(outsideProbe.GetButtons(), {}, MParamCombo(QStringLiteral("A"), 11, 0));
    EXPECT_FALSE(outsideProbe.RunAPIButton(0));
    EXPECT_EQ(Taken(), Effect{});
}

TEST_F(ProgrammableRunners, NameStepsAnswerFalseWithoutTheMainDialog) {
    app.dialog = nullptr;
    Programmable4ButtonRemote remote(0);
    AssignEveryCode(remote);
    for (const int code : {4, 5, 6, 7})
        EXPECT_FALSE(remote.RunButton(code)) << code;
    AssignEveryKeyCode();
    for (const int code : {3, 11, 12, 13}) {
        int handled = -1;
        EXPECT_FALSE(keys.RunKey(code, handled)) << code;
        EXPECT_EQ(handled, 1) << code;
    }
}

TEST_F(ProgrammableRunners, QuickSelectInToolbarModeAsksTheHostsToolbar) {
    struct ToolbarMode {
        ToolbarMode() { Units::toolBarModeOn = true; }
        ~ToolbarMode() { Units::toolBarModeOn = false; }
    } toolbarMode;
    Programmable4ButtonRemote remote(1);
    AssignEveryCode(remote);
    EXPECT_TRUE(remote.RunButton(8));
    EXPECT_EQ(Taken().instrument, QStringList{"RequestNextToolbarQuickSelect"});
    // The key's quick select ignores toolbar mode.
    AssignEveryKeyCode();
    int handled = 0;
    EXPECT_TRUE(keys.RunKey(15, handled));
    EXPECT_EQ(Taken().instrument, QStringList{"ActivateNextProfileQuickSelect"});
}

TEST_F(ProgrammableRunners, RemoveLastPointAsksTheHostWithConfirmation) {
    ConnectHost();
    QString error;
    ASSERT_TRUE(host->SetAnswer(QStringLiteral("VXIPRemoveLastMeasurement"),
                                QStringLiteral("VXIPRemoveLastMeasurement removed=true"), &error))
        << error.toStdString();
    Programmable4ButtonRemote trigger(0);
    AssignEveryCode(trigger);
    Programmable4ButtonRemote probe(2);
    AssignEveryCode(probe);
    AssignEveryKeyCode();
    int handled = 0;
    EXPECT_TRUE(trigger.RunButton(12));
    EXPECT_TRUE(probe.RunAPIButton(10));
    EXPECT_TRUE(keys.RunKey(19, handled));
    const QList<QJsonObject> asked = Received(QStringLiteral("VXIPRemoveLastMeasurement"), 3);
    ASSERT_EQ(asked.size(), 3);
    for (const QJsonObject& ask : asked)
        EXPECT_TRUE(ask.value(QStringLiteral("confirm")).toBool());
}

TEST_F(ProgrammableRunners, StartStopWhileMeasuring) {
    struct Case {
        const char* name;
        bool sendUpdates;
        bool batch;
        bool validDistance;
        bool flagSet;
    };
    const Case cases[] = {
        {"send updates in a batch with a distance", true, true, true, true},
        {"send updates without a batch", true, false, true, false},
        {"send updates in a batch without a distance", true, true, false, false},
        {"send points in a batch with a distance", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.profiles.DeleteAll();
        if (c.sendUpdates)
            UseProfileWith<MSendUpdates>();
        else
            UseProfileWith<MSendPoints>();
        tracker.sendMeasWithUpdate = false;
        tracker.measuringBatch = c.batch;
        tracker.calls.clear();
        Programmable4ButtonRemote remote(0);
        AssignEveryCode(remote);
        bool result = false;
        bool measuringAfter = false;
        WhileMeasuring([&] {
            sim->simStatus->validDistance = c.validDistance;
            result = remote.RunButton(1);
            measuringAfter = box.IsMeasuring();
        });
        EXPECT_TRUE(result);
        EXPECT_TRUE(measuringAfter);
        EXPECT_EQ(tracker.sendMeasWithUpdate, c.flagSet);
        // A stopped measurement ends before its second point.
        const qsizetype points = tracker.CallsOf(QStringLiteral("SendMeasurement")).size();
        if (c.flagSet)
            EXPECT_EQ(points, 2);
        else
            EXPECT_LT(points, 2);
        EXPECT_TRUE(tracker.CallsOf(QStringLiteral("StartMeasurement")).isEmpty());
    }
}

TEST_F(ProgrammableRunners, WatchUpdateWhileMeasuringNeverStops) {
    UseProfileWith<MSendFrameUpdates>();
    Programmable4ButtonRemote remote(1);
    AssignEveryCode(remote);
    bool result = false;
    bool measuringAfter = false;
    WhileMeasuring([&] {
        result = remote.RunButton(2);
        measuringAfter = box.IsMeasuring();
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(measuringAfter);
    EXPECT_TRUE(tracker.sendMeasWithUpdate);
    EXPECT_TRUE(tracker.CallsOf(QStringLiteral("MeasureWithProfile")).isEmpty());
}

TEST_F(ProgrammableRunners, PauseResumeWhileMeasuringPauses) {
    Programmable4ButtonRemote remote(0);
    AssignEveryCode(remote);
    bool paused = false;
    WhileMeasuring([&] {
        EXPECT_TRUE(remote.RunButton(3));
        paused = box.ActiveProcessIsPaused();
    });
    EXPECT_TRUE(paused);
}

// ---------------------------------------------------------------- function keys

TEST_F(ProgrammableRunners, EachKeyCodeRunsItsAction) {
    struct KeyCase {
        int code;
        bool result;
        int handled;
        Effect effect;
    };
    const KeyCase cases[] = {
        {0, true, 1, {}},
        {1, true, 1, {{"StartMeasurement"}, {}, {}}},
        {3, true, 1, {{}, {"IncrementGroupName"}, {}}},
        {4, true, 1, {{}, {}, {"ChangeFace"}}},
        {7, true, 1, {{}, {}, {"Home"}}},
        {9, true, 1, {{}, {}, {"ToggleMotors"}}},
        {10, true, 1, {{}, {}, {"ToggleMotors"}}},
        {11, true, 1, {{}, {"IncrementGroupName -1"}, {}}},
        {12, true, 1, {{}, {"IncrementTargetName 1"}, {}}},
        {13, true, 1, {{}, {"IncrementTargetName -1"}, {}}},
        {14, false, 0, {}},
        {15, true, 1, {{"ActivateNextProfileQuickSelect"}, {}, {}}},
        {16, true, 1, {{"InspectionNavigation 2"}, {}, {}}},
        {17, true, 1, {{"InspectionNavigation 1"}, {}, {}}},
        {18, true, 1, {{"InspectionNavigation 0"}, {}, {}}},
        // The host is not connected.
        {19, false, 1, {}},
        {20, true, 1, {{"ActivateNextTargetQuickSelect"}, {}, {}}},
    };
    AssignEveryKeyCode();
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.code);
        int handled = -1;
        EXPECT_EQ(keys.RunKey(c.code, handled), c.result);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(Taken(), c.effect);
    }
}

TEST_F(ProgrammableRunners, MotorKeysSwitchTheMotorsOffAndOn) {
    AssignEveryKeyCode();
    int handled = 0;
    keys.RunKey(9, handled);
    keys.RunKey(10, handled);
    EXPECT_EQ(sim->commands, QStringList({"ToggleMotors(0)", "ToggleMotors(1)"}));
}

TEST_F(ProgrammableRunners, WatchDataShowsTheLiveDataWindow) {
    AssignEveryKeyCode();
    DialogScript liveData(DLiveData::IDD, [](Dialog& shown) { shown.EndDialog(IDCANCEL); });
    int handled = 0;
    EXPECT_TRUE(keys.RunKey(2, handled));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(liveData.Runs(), 1);
}

TEST_F(ProgrammableRunners, FindTargetAndRemoteHomeAskTheTrackerService) {
    AssignEveryKeyCode();
    int handled = 0;
    // No remote position is set: the service refuses without moving.
    ASSERT_FALSE(box.IsARemoteHomeSet());
    EXPECT_FALSE(keys.RunKey(6, handled));
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(sim->commands.isEmpty());
    // Find Target searches around where the tracker points.
    keys.RunKey(5, handled);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(sim->CommandNames(), QStringList{"ADMSearchLock"});
}

TEST_F(ProgrammableRunners, CheckClosureRunsTheClosureCheck) {
    AssignEveryKeyCode();
    // On the reflector, so the check's first measurement finds it.
    sim->simStatus->validDistance = true;
    sim->simStatus->tracking = true;
    sim->simStatus->onRetro = true;
    QStringList shown;
    DialogScript closure(DClosure::IDD, [&shown](Dialog& dlg) {
        shown = static_cast<DClosure&>(dlg).GetLines();
        dlg.ClickButton(IDOK);
    });
    int handled = 0;
    EXPECT_TRUE(keys.RunKey(8, handled));
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(app.calls.count(QStringLiteral("ClosureOpCheck")), 1);
    EXPECT_EQ(closure.Runs(), 1);
    // The check measured on the tracker and shows the deltas to the home.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Deltas relative to")))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("Distance"))) << shown[1].toStdString();
}

TEST_F(ProgrammableRunners, KeysOutsideTheListAndCodesBeyondItAreNotHandled) {
    keys.SetDefaultKeys();
    for (const int key : {-1, 12}) {
        int handled = -1;
        EXPECT_FALSE(keys.RunKey(key, handled)) << key;
        EXPECT_EQ(handled, 0) << key;
    }
    ProgrammableKeys beyond;
    AddProgrammableCombo(beyond.GetKeys(), {}, MParamCombo(QStringLiteral("F1"), 21, 0));
    int handled = -1;
    EXPECT_FALSE(beyond.RunKey(0, handled));
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(Taken(), Effect{});
}

TEST_F(ProgrammableRunners, VirtualKeysFromF1ToF12AreTheKeys) {
    keys.SetDefaultKeys();
    struct Case {
        unsigned virtualKey;
        bool result;
        int handled;
        Effect effect;
    };
    const Case cases[] = {
        // F1: Increment Target; F3: Measure/Resume; F12: Decrement Group.
        {0x70, true, 1, {{}, {"IncrementTargetName 1"}, {}}},
        {0x72, true, 1, {{"StartMeasurement"}, {}, {}}},
        {0x7B, true, 1, {{}, {"IncrementGroupName -1"}, {}}},
        // F5: End Acquisition OK goes on to the window.
        {0x74, false, 0, {}},
        // F13 and a letter are no function keys of the list.
        {0x7C, false, 0, {}},
        {'A', false, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        int handled = -1;
        EXPECT_EQ(keys.OnFunctionKey(c.virtualKey, handled), c.result);
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(Taken(), c.effect);
    }
}

TEST_F(ProgrammableRunners, WhileMeasuringEveryKeyIsTakenAndDoesNothing) {
    keys.SetDefaultKeys();
    QList<std::pair<bool, int>> answers;
    Effect during;
    WhileMeasuring([&] {
        Clear();
        for (unsigned virtualKey = 0x70; virtualKey <= 0x7B; ++virtualKey) {
            int handled = -1;
            const bool result = keys.OnFunctionKey(virtualKey, handled);
            answers.append({result, handled});
        }
        during = Taken();
    });
    ASSERT_EQ(answers.size(), 12);
    for (const auto& [result, handled] : answers) {
        EXPECT_TRUE(result);
        EXPECT_EQ(handled, 1);
    }
    EXPECT_EQ(during, Effect{});
}

TEST_F(ProgrammableRunners, MessengerButtonEventsRunTheirRemotesButtons) {
    Programmable4ButtonRemote trigger(0);
    Programmable4ButtonRemote scanner(1);
    Programmable4ButtonRemote probe(2);
    AddProgrammableCombo(trigger.GetButtons(), trigger.GetActionNames(),
                         MParamCombo(QStringLiteral("A"), 4, 0));
    AddProgrammableCombo(scanner.GetButtons(), scanner.GetActionNames(),
                         MParamCombo(QStringLiteral("A"), 6, 0));
    AddProgrammableCombo(probe.GetButtons(), probe.GetActionNames(),
                         MParamCombo(QStringLiteral("Click"), 5, 0));
    app.remotes[0] = &trigger;
    app.remotes[1] = &scanner;
    app.remotes[2] = &probe;
    UBMessenger& messenger = *box.GetMessenger();
    messenger.OnTriggerButton1Pressed();
    messenger.OnRuvavScannerButton1Pressed();
    messenger.OnAPIButtonEvent1();
    // Buttons the remotes do not have are ignored.
    messenger.OnTriggerButton2Pressed();
    messenger.OnAPIButtonEvent3();
    EXPECT_EQ(dialog.calls, QStringList({"IncrementGroupName", "IncrementTargetName 1",
                                         "IncrementTargetName -1"}));
}

TEST_F(ProgrammableRunners, ProgrammingARemoteOpensItsDialogUnderTheServicesTitle) {
    Programmable4ButtonRemote remotes[] = {
        Programmable4ButtonRemote(0), Programmable4ButtonRemote(1), Programmable4ButtonRemote(2)};
    for (int kind = 0; kind < 3; ++kind) {
        remotes[kind].SetDefaultButtons();
        app.remotes[kind] = &remotes[kind];
    }
    QStringList shown;
    DialogScript script(D4ButtonRemote::IDD, [&](Dialog& dialog) {
        const CGridCtrl& grid = *static_cast<D4ButtonRemote&>(dialog).GetGrid();
        shown << dialog.GetWindowText() + ": " + grid.GetItemText(1, 0) + "=" +
                     grid.GetItemText(1, 1);
        dialog.reject();
    });
    UBMessenger& messenger = *box.GetMessenger();
    messenger.Program4ButtonRemote(QStringLiteral("Tracker Remote"));
    messenger.ProgramRuvavScannerButtons(QStringLiteral("Scanner Buttons"));
    messenger.ProgramAPIButton(QStringLiteral("Probe Buttons"));
    EXPECT_EQ(shown, QStringList({"Tracker Remote: A=Start/Stop Meas",
                                  "Scanner Buttons: A=Increment Group",
                                  "Probe Buttons: Click=Start/Stop Meas"}));
}
