// Start measurement as the host's instrument action runs it: iterations
// that go on past a refused one, a start the process itself refuses that
// ends them, an abort in the first, a negative count, and the names the
// measured points go out under.
#include "hostrequesttestkit.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "ulvo/ulvolang.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/profiles/profilemaking.h"

#include <QTimer>

using namespace apptest;

namespace {

class StartMeasurementTest : public HostRequestTest {
protected:
    // Picks the single-point profile by name and sets the count on the stored profile that became
    // current. A failed ASSERT leaves only this helper, not the test that called it.
    static void SetIterations(int count) {
        MeasProfileWrapper& store = Store();
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply));
        ASSERT_GE(store.currentProfileIndex, 0);
        store.profiles.GetAt(store.currentProfileIndex)->SetIterations(count);
    }
    // Starts whatever profile is current, so the profile and its count have to be set before the
    // call.
    Outcome Measure() { return Request(QStringLiteral("VXIPInstrumentAction actionCode=0"), true); }
    // Reads every measurement packet the host has received so far, not just those of the last
    // request. A test that measures twice therefore looks at the last name only.
    QStringList PointNames() const {
        QStringList names;
        for (const QJsonObject& point : host->Sent(QStringLiteral("VXIPMeasurement")))
            names << point.value(QStringLiteral("group")).toString() + QStringLiteral("::") +
                         point.value(QStringLiteral("pointName")).toString();
        return names;
    }
};

const QString kDiscrete = QStringLiteral("MeasureDiscretePt");

} // namespace

TEST_F(StartMeasurementTest, IterationsGoOnPastARefusedOne) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        SetIterations(3);
        int calls = 0;
        // The hook runs before the simulator looks up the refusal, so it can decide the fate of
        // the very command it is told about: call 1 passes, call 2 is refused, call 3 passes
        // again.
        logging.onCommand = [&](const QString& name) {
            if (name != kDiscrete)
                return;
            if (++calls == 2)
                logging.refused.insert(kDiscrete);
            else
                logging.refused.remove(kDiscrete);
        };
        const Outcome outcome = Measure();
        EXPECT_EQ(outcome.commands, QStringList({kDiscrete, kDiscrete, kDiscrete}));
        // Each of the three iterations announces itself, but the refused one sends no point, hence
        // 3 starts and 2 measurements. The request still completes with 2.
        EXPECT_EQ(outcome.packets.count(QStringLiteral("VXIPMeasurementInitiated")), 3);
        EXPECT_EQ(outcome.packets.count(QStringLiteral("VXIPMeasurement")), 2);
        EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 2"));
    });
}

TEST_F(StartMeasurementTest, AStartTheProcessRefusesIsShownOnceAndEndsTheIterations) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        MeasProfileWrapper& store = Store();
        // A geometry trigger without triggers: every iteration would be refused.
        MGeomTrigger trigger;
        trigger.name = QStringLiteral("No Triggers");
        MSendPoints send;
        store.AddAcquisition(trigger);
        store.AddOperation(send, false);
        // The acquisition and the operation are in the store before the profile made from them.
        // AddProfile's result serves as the current index, which ApplyCurrentProfile needs set
        // first.
        store.currentProfileIndex =
            store.AddProfile(MakeProfile(QStringLiteral("Refused"), trigger, send));
        store.ApplyCurrentProfile();
        store.profiles.GetAt(store.currentProfileIndex)->SetIterations(3);
        // Earlier boxes, if there were some, are skipped by taking only those after this count.
        const qsizetype shown = boxes.Boxes().size();
        const Outcome outcome = Measure();
        QStringList refusals;
        for (const MessageBoxRecord& box : boxes.Boxes().mid(shown))
            refusals << box.caption;
        // One box for a count of 3: the second iteration is not begun. The start packet goes out
        // before the refusal, so there is one of those as well.
        EXPECT_EQ(refusals, QStringList{QStringLiteral("No Triggers Defined")});
        EXPECT_EQ(outcome.packets.count(QStringLiteral("VXIPMeasurementInitiated")), 1);
        EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 3"));
    });
}

TEST_F(StartMeasurementTest, AnAbortInTheFirstIterationEndsWithoutGeometry) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        SetIterations(3);
        // Cancels through the progress dialog, as an operator would.
        OnProcessDialog([](DProg& progress) { progress.ClickButton(IDCANCEL); });
        const Outcome outcome = Measure();
        // The whole packet list is compared: one start for a count of 3, then the failure, and no
        // measurement packet between them.
        EXPECT_EQ(outcome.packets, QStringList({QStringLiteral("VXIPMeasurementInitiated"),
                                                QStringLiteral("VXIPAutoMeasFailed")}));
        EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 3"));
    });
}

TEST_F(StartMeasurementTest, ANegativeCountEndsAtOnce) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        SetIterations(-1);
        const Outcome outcome = Measure();
        EXPECT_TRUE(outcome.commands.isEmpty());
        // No iteration begins, so even the start packet is missing; the host gets the failure and
        // a completion of 3.
        EXPECT_EQ(outcome.packets, QStringList{QStringLiteral("VXIPAutoMeasFailed")});
        EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 3"));
    });
}

TEST_F(StartMeasurementTest, TheNamesStepWithTheAutoIncrementTicks) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        UseRequestSim();
        dialog.SetGroupName(QStringLiteral("G1"));
        dialog.SetTargetName(QStringLiteral("p1"));
        dialog.CheckDlgButton(CVantorelDlg::IDC_INC_GROUP, 0);
        dialog.CheckDlgButton(CVantorelDlg::IDC_INC_TARGET, 1);
        SetIterations(2);
        Measure();
        // The name steps after each point: the first goes out as p1, the second as p2, and the
        // window is left showing p3, the name of the next one.
        EXPECT_EQ(PointNames(), QStringList({QStringLiteral("G1::p1"), QStringLiteral("G1::p2")}));
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("p3"));

        // With the group ticked each point starts a group of its own.
        dialog.CheckDlgButton(CVantorelDlg::IDC_INC_GROUP, 1);
        SetIterations(1);
        Measure();
        // The point still goes out under the names shown before it, G1 and p3. Only then does the
        // group step to G2 and the target start over at 1.
        EXPECT_EQ(PointNames().last(), QStringLiteral("G1::p3"));
        EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("G2"));
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("1"));
    });
}

TEST_F(StartMeasurementTest, OnAFreshDataRootTheFirstProfileIsCurrent) {
    RunProgram({}, [&](CVantorelDlg& window) {
        MeasProfileWrapper& store = Store();
        // Nobody chose a profile: the first is current and listed so.
        ASSERT_EQ(store.currentProfileIndex, 0);
        EXPECT_EQ(store.GetCurrentProfileName(), store.profiles[0]->name);
        const int item = window.ComboGetCurSel(CVantorelDlg::IDC_PROFILE_LIST);
        ASSERT_GE(item, 0);
        // The item's data, not its row, carries the profile's index in the store.
        EXPECT_EQ(window.ComboGetItemData(CVantorelDlg::IDC_PROFILE_LIST, item), 0u);
    });
}

TEST_F(StartMeasurementTest, OnAFreshDataRootTheHostsFirstMeasurementMeasures) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        // Nobody chose a profile: the first is current, a watch that streams
        // until the host stops it once its first update is in.
        ASSERT_EQ(Store().GetCurrentProfileName(), Store().profiles[0]->name);
        // An update of the idle stream may still be on its way; only one that reaches the
        // host after the measurement's start comes from the watch.
        const qsizetype initiated = host->Sent(QStringLiteral("VXIPMeasurementInitiated")).size();
        // -1 means that the start has not been seen yet; afterwards this holds the number of
        // updates at that moment.
        qsizetype updates = -1;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            // If 4 updates are in when the start is seen, the stop waits for the fifth.
            const qsizetype arrived = host->Sent(QStringLiteral("VXIPUpdate")).size();
            if (updates < 0) {
                if (host->Sent(QStringLiteral("VXIPMeasurementInitiated")).size() > initiated)
                    updates = arrived;
                return;
            }
            if (arrived == updates)
                return;
            // Stopped before sending, so that a later tick cannot send the trigger twice.
            watcher.stop();
            QString error;
            EXPECT_TRUE(
                host->sim->Send(QStringLiteral("VXIPTriggerProbeMeasurement #900 kind=0"), &error))
                << error.toStdString();
        });
        // Must run before Measure(), which does not return until the request has completed, and
        // the stop sent from the timer is what completes it.
        watcher.start(1);
        const Outcome outcome = Measure();
        // value(0) gives an empty string for an empty list, so a missing command fails the
        // comparison instead of ending the program.
        EXPECT_EQ(outcome.commands.value(0), QStringLiteral("MeasureTemporalScan"))
            << logging.Names().join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(outcome.packets.value(0), QStringLiteral("VXIPMeasurementInitiated"));
        EXPECT_TRUE(outcome.packets.contains(QStringLiteral("VXIPUpdate")));
        // Stopped by the host before its end: the request ends once, as stopped.
        EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 3"));
        // The trigger has a completion of its own under number 900, and it may arrive after that
        // of the measurement.
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(900).isEmpty(); }));
        EXPECT_EQ(CompletionOf(900), QStringLiteral("ProcessCompleted 2"));
    });
}

TEST_F(StartMeasurementTest, TheStoredProfileIsCurrentAfterARestart) {
    QString chosen;
    RunProgram({}, [&](CVantorelDlg&) {
        MeasProfileWrapper& store = Store();
        // Index 2 is chosen because a fresh data root makes index 0 current anyway; finding 0
        // after the restart would prove nothing about storing.
        ASSERT_GE(store.profiles.GetSize(), 3);
        chosen = store.profiles[2]->name;
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(chosen, reply)) << reply.toStdString();
    });
    RunProgram({}, [&](CVantorelDlg&) {
        EXPECT_EQ(Store().currentProfileIndex, 2);
        EXPECT_EQ(Store().GetCurrentProfileName(), chosen);
    });
}
