// The drive process: one driver command chosen by the drive instructions,
// its texts, and the host's pause for a stable position while it runs.
#include "support/kestrane/trackerprocesssupport.h"

#include "kestrane/process/driveno.h"

namespace {

using DriveTest = TrackerProcessTest;

// Builds the instructions from six positional switches, in the order search, search here, service,
// lock, wait, camera. The numbers are fixed so that the tests can recognise them in the driver's
// command: the target prints as "1 2 0.5", the radius as 0.05, the seed distance as 3 and the
// time-out as 7.
DriveInstructions Instructions(bool search, bool searchHere, bool service, bool lock, bool wait,
                               bool camera) {
    DriveInstructions drive;
    drive.target = VectorNamed(1.0, 2.0, 0.5);
    drive.admSearch = search;
    drive.searchAroundCurrentDirection = searchHere;
    drive.serviceRunningProcess = service;
    drive.ifmLock = lock;
    drive.waitForTarget = wait;
    drive.pointAtOption = camera;
    drive.searchRadius = 0.05;
    drive.seedDistance = 3.0;
    drive.timeOut = 7;
    return drive;
}

// One row of the table: the switches, the full command text with its arguments, and the prompt
// expected while that command runs.
struct DriveCase {
    const char* name;
    DriveInstructions drive;
    const char* command;
    const char* prompt;
};

// Several rows set more switches than they need, which fixes the precedence. With all six set, the
// search around the current direction still wins. A search also beats service, lock and wait, and
// waiting without a lock is still a plain PointAt. The camera switch only changes the last
// argument of PointAt from 0 to 1.
TEST_F(DriveTest, EachInstructionRunsItsOneDriverCommand) {
    const DriveCase cases[] = {
        {"search here", Instructions(true, true, true, true, true, true), "ADMSearchLock(0.05,3,7)",
         "Performing ADM Search"},
        {"drive and search", Instructions(true, false, true, true, true, false),
         "ADMGoToSearchLock(1 2 0.5,0.05,7,1)", "Performing ADM Drive/Search"},
        {"service", Instructions(false, false, true, false, false, false), "ServiceActiveProcess()",
         "Performing Point - No Lock"},
        {"point", Instructions(false, false, false, false, true, false), "PointAt(1 2 0.5,0)",
         "Performing Point - No Lock"},
        {"point for the camera", Instructions(false, false, false, false, false, true),
         "PointAt(1 2 0.5,1)", "Performing Point - No Lock - Camera View"},
        {"lock after waiting", Instructions(false, false, false, true, true, false),
         "IFMGoToWaitLock(1 2 0.5)", "Performing Point and Lock - Wait for Target"},
        {"lock", Instructions(false, false, false, true, false, false), "IFMGoToLock(1 2 0.5)",
         "Performing Point and Lock - No Wait"},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The command list is compared as a whole below, so each row sets up its simulator again
        // and must find only its own reset and drive command.
        UseSim(5);
        DriveInstructions drive = c.drive;
        DriveNO prototype;

        const Outcome outcome = Run(prototype, drive);

        EXPECT_EQ(outcome.result, IDOK);
        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
        EXPECT_EQ(sim->commands, (QStringList{QStringLiteral("ResetMeasurementState()"),
                                              QString::fromLatin1(c.command)}));
        // The texts are stored under the bare command name, so "PointAt(1 2 0.5,0)" is cut at the
        // bracket to "PointAt".
        const QString command = QString::fromLatin1(c.command).section(QLatin1Char('('), 0, 0);
        // A name that was not recorded gives default texts, so the caption check fails if the
        // command never ran.
        const DialogTexts& atCommand = seen.value(command);
        EXPECT_EQ(atCommand.caption, QStringLiteral("Tracker Drive"));
        EXPECT_EQ(atCommand.prompt, QString::fromLatin1(c.prompt));
        EXPECT_FALSE(atCommand.doneShown);
    }
}

TEST_F(DriveTest, ANamedTargetIsAppendedToTheModeAndAFailedDriveEndsWithCodeOne) {
    // A refusal is keyed by the command name without arguments and has to be in place before the
    // run.
    UseSim(5).refused << QStringLiteral("IFMGoToLock");
    DriveInstructions drive = Instructions(false, false, false, true, false, false);
    drive.target.SetName(QStringLiteral("Nest 3"));
    DriveNO prototype;

    const Outcome outcome = Run(prototype, drive);

    EXPECT_EQ(outcome.result, IDCANCEL);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_EQ(seen.value(QStringLiteral("IFMGoToLock")).prompt,
              QStringLiteral("Performing Point and Lock - No Wait - Nest 3"));
}

TEST_F(DriveTest, ASearchShowsItsRadiusAndSeedInTheDistanceUnit) {
    UnitsGuard units;
    Units::distunit = 4; // mm
    // The radius 0.05 is shown as 50 mm and the seed distance 3.0 as 3000 mm, a factor of 1000
    // with six decimals.
    DriveInstructions drive = Instructions(true, true, false, true, false, false);
    DriveNO prototype;

    Run(prototype, drive);

    EXPECT_EQ(seen.value(QStringLiteral("ADMSearchLock")).status,
              QStringLiteral("Search Radius = 50.000000 mm\nSeed Distance = 3000.000000 mm"));
}

TEST_F(DriveTest, ATotalStationSearchShowsItsWindowsInDegrees) {
    UnitsGuard units;
    Units::angunit = 3;
    UseSim(24, true, true);
    DriveInstructions drive = Instructions(true, true, false, true, false, false);
    // On this tracker type the same two fields are shown as angles and are not scaled: the seed
    // distance 2.5 becomes the Hz window and the radius 1.5 the V window.
    drive.seedDistance = 2.5;
    drive.searchRadius = 1.5;
    DriveNO prototype;

    Run(prototype, drive);

    EXPECT_EQ(seen.value(QStringLiteral("ADMSearchLock")).status,
              QStringLiteral("Hz Search = 2.500000 deg\nV Search = 1.500000 deg"));
}

// The host asks for a stable position while the tracker points: the
// dialog shows the wait, and the drive goes on once the driver says stable.
TEST_F(DriveTest, ThePauseForAStablePositionWaitsUntilTheDriverSaysStable) {
    // One answer is used up per question. The wait has to stop at the first true, because
    // takeFirst must not be called on an empty list.
    QList<bool> answers{false, false, true};
    sim->stable = [&] { return answers.takeFirst(); };
    bool paused = false;
    QString colourDuringWait;
    // The hook is entered again while it runs: the pause started inside PointAt sends
    // IsPositionStable commands, which arrive here too. The name check returns for those, so they
    // do not start another pause.
    onCommand = [&](const QString& name) {
        // Only the first stability question records the text; the later ones find it filled.
        if (name == QStringLiteral("IsPositionStable") && colourDuringWait.isEmpty())
            colourDuringWait = held()->GetDialog()->GetColorText()->GetText();
        if (name != QStringLiteral("PointAt"))
            return;
        sim->stopFlag = true;
        paused = wrapper.PauseProcessAndWaitForStable();
    };
    DriveInstructions drive = Instructions(false, false, false, false, false, false);
    DriveNO prototype;
    // Both values are set on the prototype before the run and come back as the arguments of each
    // IsPositionStable(0.25,0.001).
    prototype.SetStableTime(0.25);
    prototype.SetStableDistance(0.001);

    const Outcome outcome = Run(prototype, drive);

    EXPECT_TRUE(paused);
    EXPECT_EQ(colourDuringWait, QStringLiteral("Wait for Stable"));
    // Two false answers and one true one make exactly three questions.
    EXPECT_EQ(sim->commands.filter(QStringLiteral("IsPositionStable")),
              QStringList(3, QStringLiteral("IsPositionStable(0.25,0.001)")));
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(outcome.last.status, QString());
}

// The operator's Done during the stability wait stays Done: the wait
// leaves without ending the process again and asks the driver nothing more.
TEST_F(DriveTest, DoneDuringTheStabilityWaitStaysDone) {
    int asked = 0;
    sim->stable = [&] {
        // The click comes with the second question, which still answers false, so only the
        // operator's end can finish the wait. A third question would raise the count checked
        // below.
        if (++asked == 2)
            ClickSoon(IDOK);
        return false;
    };
    // Starts as true, so the check for false also proves that the hook ran and got its answer.
    bool paused = true;
    onCommand = [&](const QString& name) {
        if (name == QStringLiteral("PointAt"))
            paused = held()->PauseProcessAndWaitForStable();
    };
    DriveInstructions drive = Instructions(false, false, false, false, false, false);
    DriveNO prototype;

    const Outcome outcome = Run(prototype, drive);

    EXPECT_FALSE(paused);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateUserDone);
    // A single entry shows that the end was reported once and not again by the wait.
    EXPECT_EQ(stops, QList<int>{TkrProcessEndState::EndStateUserDone});
}

TEST_F(DriveTest, NoPauseWithoutTheDialog) {
    DriveInstructions drive;
    DriveNO prototype;
    // The process is started directly instead of through Run, so it exists without a dialog. The
    // pause must then return false at once, and the driver gets no command, not even the reset.
    ASSERT_TRUE(manager()->StartProcess(&wrapper, prototype, drive));

    EXPECT_FALSE(held()->PauseProcessAndWaitForStable());
    EXPECT_TRUE(sim->commands.isEmpty());
}

} // namespace
