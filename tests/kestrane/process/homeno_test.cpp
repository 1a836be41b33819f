// The home and remote processes: the move, the closure baseline sampled
// after it on the trackers that need one, and what is stored.
#include "support/kestrane/trackerprocesssupport.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/homeno.h"
#include "kestrane/process/remoteno.h"
#include "support/trackertypeset.h"

namespace {

const QString kNest = QStringLiteral("1.5\" Tkr Nest");
const QString kProbe = QStringLiteral("Auto-Probe");
// The values are far from what the simulator measures at the nest, about (0.15, 180.2, 134.0), so
// an unwanted write cannot go unnoticed.
const Vector kOldBaseline(9.0, 8.0, 7.0);

// Each test starts with an old baseline already stored in the wrapper, so it can tell a baseline
// that was replaced from one that was kept. Home and Remote run the two processes on the same
// acquisition.
class HomeTest : public TrackerProcessTest {
protected:
    void SetUp() override {
        TrackerProcessTest::SetUp();
        wrapper.SetClosureBaseline(QStringLiteral("Old"), kOldBaseline);
    }

    // The reflector is a local copy from the library. It is passed on by reference and stays alive
    // until the run has returned its outcome.
    Outcome Home(const QString& reflectorName, double value = 0.0) {
        Reflector reflector = LibraryReflector(reflectorName);
        return HomeWith(reflector, value);
    }
    // Takes a reflector the test may have changed first. The value becomes the second argument of
    // the driver's command, so 0.25 gives "Home(...,0.25)".
    Outcome HomeWith(Reflector& reflector, double value = 0.0) {
        HomeNO prototype;
        prototype.SetHomeArgument(value);
        return Run(prototype, acquisition, reflector);
    }
    Outcome Remote() {
        RemoteNO prototype;
        return Run(prototype, acquisition, remote);
    }
    // The baseline keeps the value stored before the run.
    void ExpectOldBaseline() {
        // Name and value are both checked, and the distance must be exactly zero, because a kept
        // baseline is not recalculated.
        EXPECT_EQ(wrapper.GetClosureBaselineName(), QStringLiteral("Old"));
        EXPECT_EQ(wrapper.GetClosureBaseline().Distance(kOldBaseline), 0.0);
    }
    // The run's samples go to a processor that refuses the point.
    void RefuseThePoint() {
        // The hook runs on the process before its dialog opens, so it has to be set before the
        // run. The processor already there is deleted by hand before the new one takes its place;
        // the new one then belongs to the process.
        beforeDialog = [](NotificationObject& process) {
            delete process.GetProcessor();
            process.SetProcessor(new RefusingProcessor);
        };
    }
    // The averaged samples, read before the process is deleted.
    void KeepBaselineSamples() {
        // The cast is unchecked, so this hook is only for runs whose process is a HomeNO. The
        // value is copied into the fixture because the process is gone when the test looks at it.
        afterDialog = [this](NotificationObject& process) {
            sampledBaseline = static_cast<HomeNO&>(process).GetBaseline();
        };
    }

    MSinglePt acquisition;
    // The position has length 1, since 0.36 + 0.64 = 1. The distance of the measured baseline is
    // checked against that.
    RemoteIFMReset remote{QStringLiteral("R1"), kNest, Vector(0.6, 0.8, 0.0),
                          QStringLiteral("Column 4"), 1};
    Vector sampledBaseline;
};

TEST_F(HomeTest, ATrackerHomeSamplesTheClosureBaselineAtTheNest) {
    KeepBaselineSamples();

    const Outcome outcome = Home(kNest, 0.25);

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    // The baseline follows the home as a discrete point. Its second argument, 50, is the number of
    // samples the label counts up to.
    EXPECT_EQ(sim->commands, (QStringList{QStringLiteral("ResetMeasurementState()"),
                                          QStringLiteral("Home(%1,0.25)").arg(kNest),
                                          QStringLiteral("MeasureDiscretePt(100,50,0)")}));
    EXPECT_EQ(wrapper.GetClosureBaselineName(), kNest);
    const Vector baseline = wrapper.GetClosureBaseline();
    // The stored baseline is a distance and two angles, with the distance in metres. The process's
    // own average is in inches, so its length is 0.15 * 39.37, about 5.91.
    EXPECT_NEAR(baseline.x, 0.15, 1e-5);
    EXPECT_NEAR(baseline.y, 180.2, 1e-3);
    EXPECT_NEAR(baseline.z, 134.0, 1e-3);
    // A good baseline also becomes the last good tracker position, with exactly the same values.
    EXPECT_EQ(wrapper.GetLastGoodTkrPosDHV().Distance(baseline), 0.0);
    // The samples' average, in inches.
    EXPECT_NEAR(sampledBaseline.Length(), 0.15 * 39.37007874015748, 1e-3);
    EXPECT_EQ(outcome.last.buffer, QStringLiteral("Baseline sample  50"));
    EXPECT_EQ(outcome.last.status, QStringLiteral("Measuring Closure Baseline"));
    EXPECT_EQ(outcome.last.colourStatus, QStringLiteral("     Measuring"));

    // These texts were taken when the Home command ran, before the baseline step replaced the
    // status with its own.
    const DialogTexts& atHome = seen.value(QStringLiteral("Home"));
    EXPECT_EQ(atHome.caption, QStringLiteral("Tracker Home"));
    EXPECT_EQ(atHome.prompt, kNest);
    EXPECT_EQ(atHome.status, QStringLiteral("Setting Home..."));
    EXPECT_FALSE(atHome.doneShown);
    EXPECT_TRUE(stops.isEmpty());
}

TEST_F(HomeTest, TheBaselineLabelCountsEverySampleUpToTheCount) {
    QStringList labels;
    // Reads the label after each sample the simulator sends. The process has to update the label
    // while it handles the sample, or the list would lag behind.
    sim->afterSample = [&] {
        // The process and its dialog are both checked, because a sample may arrive when one of
        // them is not there.
        if (held() && held()->GetDialog())
            labels << held()->GetDialog()->GetDlgItemText(DProg::IDC_BUFFER_TEXT);
    };

    EXPECT_EQ(Home(kNest).code, TkrProcessEndState::EndStateOk);

    QStringList expected;
    // Comparing the full list from 1 to 50 catches a skipped, repeated or extra sample, which the
    // final label alone would not show.
    for (int n = 1; n <= 50; ++n)
        expected << QStringLiteral("Baseline sample  %1").arg(n);
    EXPECT_EQ(labels, expected);
}

TEST_F(HomeTest, TrackersWithoutABaselineFinishRightAfterTheHome) {
    // The Home command is still sent on these types; only the measurement after it is left out.
    // The old baseline set in SetUp outlives each change of simulator, so it can be checked for
    // every type.
    for (const int type : TypesWhere(&TrackerTypeTraits::hasHome, false)) {
        SCOPED_TRACE(type);
        UseSim(type);

        const Outcome outcome = Home(kNest);

        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
        EXPECT_EQ(sim->CommandNames(),
                  (QStringList{QStringLiteral("ResetMeasurementState"), QStringLiteral("Home")}));
        ExpectOldBaseline();
    }
}

// The tracker is the one that takes a baseline with the nest, so the reflector alone makes the
// difference here.
TEST_F(HomeTest, ASixDofReflectorTakesNoBaseline) {
    const Outcome outcome = Home(kProbe);

    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(sim->CommandNames(),
              (QStringList{QStringLiteral("ResetMeasurementState"), QStringLiteral("Home")}));
    ExpectOldBaseline();
}

TEST_F(HomeTest, ASixDofTargetTheDriverMadeActiveTakesNoBaselineEither) {
    // The probe is made active in the driver while the home is asked for the nest. The process
    // therefore has to look at the driver's active reflector as well as at the one it was given.
    ASSERT_TRUE(sim->GetCurrentReflectors()->SetActiveReflectorByName(kProbe));

    const Outcome outcome = Home(kNest);

    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_FALSE(sim->CommandNames().contains(QStringLiteral("MeasureDiscretePt")));
    ExpectOldBaseline();
}

// The driver still gets the ordinary Home command; only the caption and the status speak of a
// power search.
TEST_F(HomeTest, ATotalStationPowerSearchesWithoutABaseline) {
    UseSim(24, true, true);
    Reflector prism = LibraryReflector(QStringLiteral("Ruvav RRR 1.5"));

    const Outcome outcome = HomeWith(prism);

    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(sim->CommandNames(),
              (QStringList{QStringLiteral("ResetMeasurementState"), QStringLiteral("Home")}));
    const DialogTexts& atHome = seen.value(QStringLiteral("Home"));
    EXPECT_EQ(atHome.caption, QStringLiteral("Power Search"));
    EXPECT_EQ(atHome.prompt, QStringLiteral("Ruvav RRR 1.5"));
    EXPECT_EQ(atHome.status, QStringLiteral("Performing Power Search"));
    ExpectOldBaseline();
}

TEST_F(HomeTest, AProbeReflectorCallsProbeManagement) {
    UseSim(14);
    Reflector probe = LibraryReflector(kNest);
    // Only the name differs from the library's nest reflector, so on this tracker type the name
    // decides the status text.
    probe.name = QStringLiteral("6Probe T1");

    EXPECT_EQ(HomeWith(probe).code, TkrProcessEndState::EndStateOk);

    EXPECT_EQ(seen.value(QStringLiteral("Home")).status,
              QStringLiteral("Calling Faro Probe Management..."));
}

TEST_F(HomeTest, FailuresOfTheDriverEndWithCodeOneAndKeepTheBaseline) {
    for (const QString& command : {QStringLiteral("Home"), QStringLiteral("MeasureDiscretePt")}) {
        SCOPED_TRACE(command.toStdString());
        // UseSim hands back the simulator, so the refusal applies to this row's simulator and is
        // set before the run.
        UseSim(1).refused << command;

        const Outcome outcome = Home(kNest);

        EXPECT_EQ(outcome.result, IDCANCEL);
        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
        // The refused command is the last one: a failed home starts no baseline, and a failed
        // baseline is not tried again.
        EXPECT_EQ(sim->CommandNames().last(), command);
        ExpectOldBaseline();
    }
}

// A point the processor rejects is no closure baseline: the one stored
// before stays, and the home reports the failure.
TEST_F(HomeTest, ARejectedBaselineKeepsTheOldOneAndFails) {
    const Vector lastGood(1.0, 2.0, 3.0);
    // A known position is stored first, so the check at the end shows that a rejected point
    // changes neither the baseline nor the last good position.
    wrapper.SetLastGoodTkrPos(lastGood);
    RefuseThePoint();

    const Outcome outcome = Home(kNest);

    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_EQ(outcome.last.status, QStringLiteral("Could not set Closure Baseline"));
    ExpectOldBaseline();
    EXPECT_EQ(wrapper.GetLastGoodTkrPosDHV().Distance(lastGood), 0.0);
}

// The operator's end while the home settles or samples stays as the dialog
// set it, and the process gives the driver no command after it.
TEST_F(HomeTest, TheOperatorsEndDuringTheBaselineStepsStays) {
    const struct {
        const char* during;
        int button;
        int code;
    } cases[] = {{"Home", IDOK, TkrProcessEndState::EndStateUserDone},
                 {"MeasureDiscretePt", IDOK, TkrProcessEndState::EndStateUserDone},
                 {"MeasureDiscretePt", IDCANCEL, TkrProcessEndState::EndStateUserAbort}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.during);
        SCOPED_TRACE(c.button);
        // The list belongs to the fixture and would otherwise carry the stops of the earlier rows
        // into this one.
        stops.clear();
        // Ten samples are fewer than the 50 the baseline needs, so the point cannot complete by
        // itself and the click is what ends the run.
        UseSim(1).sampleLimit = 10;
        // No list has this size, so the comparison below fails if the timer never fires.
        qsizetype commandsAtEnd = -1;
        onCommand = [&](const QString& name) {
            if (name != QString::fromLatin1(c.during))
                return;
            ClickSoon(c.button);
            // The zero timer fires once control is back in the event loop, not inside the hook.
            // The number of commands noted there must still be the number at the end, so a later
            // command to the driver would show.
            QTimer::singleShot(0, &timers, [&] { commandsAtEnd = sim->commands.size(); });
        };

        const Outcome outcome = Home(kNest);

        EXPECT_EQ(outcome.result, c.button);
        EXPECT_EQ(outcome.code, c.code);
        // Exactly one stop, with the operator's code, shows that the process did not end itself a
        // second time.
        EXPECT_EQ(stops, QList<int>{c.code});
        EXPECT_EQ(sim->commands.size(), commandsAtEnd);
        EXPECT_EQ(sim->CommandNames().last(), QString::fromLatin1(c.during));
        ExpectOldBaseline();
    }
}

TEST_F(HomeTest, TheHomeProcessDeletesTheProcessorItWasGiven) {
    bool deleted = false;
    // The destructor writes through the pointer, so the flag is declared before the run and
    // outlives the process and its processor.
    struct Watched : UBProcessor {
        explicit Watched(bool* flag) : UBProcessor(true, false, 0.0), flag(flag) {}
        ~Watched() override { *flag = true; }
        bool* flag;
    };
    UseSim(14);
    beforeDialog = [&](NotificationObject& process) {
        delete process.GetProcessor();
        process.SetProcessor(new Watched(&deleted));
    };

    Home(kNest);

    // By the time Run returns, the process has ended and taken its processor with it.
    EXPECT_TRUE(deleted);
}

TEST_F(HomeTest, ARemoteResetLocksOnTheRemoteAndStoresItsBaseline) {
    BeepRecorder beeps;

    const Outcome outcome = Remote();

    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(sim->commands, (QStringList{QStringLiteral("ResetMeasurementState()"),
                                          QStringLiteral("IFMGoToWaitLock(0.6 0.8 0)"),
                                          QStringLiteral("MeasureDiscretePt(100,50,0)")}));
    // The baseline is stored under the name of the remote, not under that of the reflector it
    // holds.
    EXPECT_EQ(wrapper.GetClosureBaselineName(), QStringLiteral("R1"));
    EXPECT_NEAR(wrapper.GetClosureBaseline().x, 1.0, 1e-4);
    ASSERT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(beeps.Calls()[0].kind, 64u);
    const DialogTexts& atLock = seen.value(QStringLiteral("IFMGoToWaitLock"));
    EXPECT_EQ(atLock.caption, QStringLiteral("Tracker IFM Remote"));
    // The prompt joins the remote's name and its location, with a line break between them.
    EXPECT_EQ(atLock.prompt, QStringLiteral("Setting Remote  R1\nColumn 4"));
    EXPECT_FALSE(atLock.doneShown);
}

TEST_F(HomeTest, RemotesOfTrackersWithoutABaselineFinishAtTheLock) {
    // The types are picked by a trait of their own, separate from the one that decides the
    // baseline after a home.
    for (const int type : TypesWhere(&TrackerTypeTraits::remoteNeedsNoBaseline, true)) {
        SCOPED_TRACE(type);
        UseSim(type);

        EXPECT_EQ(Remote().code, TkrProcessEndState::EndStateOk);

        EXPECT_EQ(sim->CommandNames(), (QStringList{QStringLiteral("ResetMeasurementState"),
                                                    QStringLiteral("IFMGoToWaitLock")}));
        ExpectOldBaseline();
    }
}

// These trackers send one sample for the whole point; the home on them
// takes no baseline at all.
TEST_F(HomeTest, RemotesOfSingleSampleTrackersCompleteAtTheFirstSample) {
    for (const int type : TypesWhere(&TrackerTypeTraits::samplesBaselineOnce, true)) {
        SCOPED_TRACE(type);
        UseSim(type);

        const Outcome outcome = Remote();

        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
        // The label stops at 1 instead of 50, and the baseline is stored all the same.
        EXPECT_EQ(outcome.last.buffer, QStringLiteral("Baseline sample  1"));
        EXPECT_EQ(wrapper.GetClosureBaselineName(), QStringLiteral("R1"));
    }
}

// A refused lock fails silently, while a refused measurement gives the error beep. The baseline
// stays as it was in both cases.
TEST_F(HomeTest, RemoteFailuresBeepAndEndWithCodeOne) {
    const struct {
        const char* command;
        bool beeps;
    } cases[] = {{"IFMGoToWaitLock", false}, {"MeasureDiscretePt", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        UseSim(1).refused << QString::fromLatin1(c.command);
        // Declared inside the loop, so each row counts only its own beeps.
        BeepRecorder beeps;

        const Outcome outcome = Remote();

        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
        ASSERT_EQ(beeps.Calls().size(), c.beeps ? 1 : 0);
        if (c.beeps) {
            EXPECT_EQ(beeps.Calls()[0].kind, 48u);
        }
        ExpectOldBaseline();
    }
}

TEST_F(HomeTest, ARejectedRemoteBaselineKeepsTheOldOneAndBeepsTheError) {
    // The driver delivers its samples here and only the processor refuses the point. The remote
    // beeps the error for that, unlike the level measurement, which stays silent when its frame is
    // refused.
    RefuseThePoint();
    BeepRecorder beeps;

    const Outcome outcome = Remote();

    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    ASSERT_EQ(beeps.Calls().size(), 1);
    EXPECT_EQ(beeps.Calls()[0].kind, 48u);
    ExpectOldBaseline();
}

} // namespace
