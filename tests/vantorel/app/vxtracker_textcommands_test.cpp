// The host's text commands sent by the host emulator to the program on the
// logging simulator: each command string and tracker state against the
// driver commands, the completion and the report lines.
#include "framework/clock.h"
#include "framework/log.h"
#include "hostrequesttestkit.h"
#include "kestrane/base/units.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/ulvolang.h"

#include <QDateTime>
#include <QFile>

using namespace apptest;

namespace {

class TextCommandTest : public HostRequestTest {
protected:
    // Takes back the fixed local time one of the tests sets. In the destructor this also happens
    // when an ASSERT has ended that test early.
    ~TextCommandTest() override { Clock::SetLocalTimeSource({}); }

    // The text is placed between the quotes as it stands, so a test that wants a quote, a
    // backslash or a line break in the command has to write its escape itself.
    Outcome Command(const QString& text) {
        return Request(QStringLiteral("VXIPMPCommandString command=\"%1\"").arg(text), true);
    }
    // The title of the last report, without the time the program adds.
    QString LastReportTitle() const {
        const QList<QJsonObject> reports = host->Sent(QStringLiteral("VXIPInstReportItem"));
        if (reports.isEmpty())
            return {};
        const QString title = reports.last().value(QStringLiteral("title")).toString();
        // Cuts at the last " (", so an earlier parenthesis in the title survives. Without one,
        // lastIndexOf gives -1 and left(-1) returns the whole title.
        return title.left(title.lastIndexOf(QStringLiteral(" (")));
    }
    // Counts all reports since the host started; callers compare the count before and after a
    // command.
    qsizetype Reports() const { return host->Sent(QStringLiteral("VXIPInstReportItem")).size(); }
};

// One row of the command table: the state to set up, the text to send, and the driver commands, by
// name without arguments, and completion to expect.
struct CommandCase {
    const char* what;
    std::function<void(StateSim&)> state;
    QString command;
    QStringList commands;
    QString completion;
};

// For rows that need nothing beyond the state the loop restores.
void Idle(StateSim&) {}

} // namespace

// Runs all rows in one program, so every row has to start from the same simulator state.
TEST_F(TextCommandTest, EachCommandGivesItsDriverCommandsAndCompletion) {
    // Makes a state function that has the simulator refuse one driver command by name.
    const auto refuse = [](const char* name) {
        return [name](StateSim& sim) { sim.refused.insert(QString::fromLatin1(name)); };
    };
    // A completion of 2 stands for done or yes and 3 for refused, failed or no, except that the
    // robot program query answers no with 4. The sleep limit applies to the span whatever its
    // unit: 60 days are 1440 hours, so 1441 hours are refused, and 60 * 86400 = 5184000 seconds
    // are just taken. An empty command list shows that a refusal came before the driver was
    // reached.
    const QList<CommandCase> cases = {
        {"a whole command", Idle, "Motors On", {"ToggleMotors"}, "ProcessCompleted 2"},
        {"a whole command matches only the whole string",
         Idle,
         "Motors On now",
         {},
         "ProcessCompleted 3"},
        {"names match without regard to case",
         Idle,
         "motors off",
         {"ToggleMotors"},
         "ProcessCompleted 2"},
        {"a prefix command takes the rest as its argument",
         Idle,
         "Select Compensation Std",
         {"SelectTkrCompensation"},
         "ProcessCompleted 2"},
        {"a prefix without its blank", Idle, "Jog Up 5", {"Jog"}, "ProcessCompleted 2"},
        {"a jog by no distance is refused", Idle, "Jog Up 0", {}, "ProcessCompleted 3"},
        {"a refused command with retry off",
         refuse("ToggleMotors"),
         "Motors On",
         {"ToggleMotors"},
         "ProcessCompleted 3"},
        {"a query answered no where no is 4",
         Idle,
         "Is Robot Program Active",
         {"IsRobotProgActive"},
         "ProcessCompleted 4"},
        {"a query answered yes",
         [](StateSim& sim) { sim.robotProgramActive = true; },
         "Is Robot Program Active",
         {"IsRobotProgActive"},
         "ProcessCompleted 2"},
        {"a query answered no where no is 3",
         [](StateSim& sim) { sim.simStatus->validDistance = false; },
         "Valid Distance",
         {},
         "ProcessCompleted 3"},
        {"ADM Reset alone searches at the seed distance",
         Idle,
         "ADM Reset",
         {"ADMSearchLock"},
         "ProcessCompleted 2"},
        {"ADM Reset by no distance is refused", Idle, "ADM Reset -2", {}, "ProcessCompleted 3"},
        {"a sleep of 61 days is refused",
         Idle,
         "Go To Sleep, Wake Up From Now 61, 0::0::0",
         {},
         "ProcessCompleted 3"},
        {"a sleep of negative days is refused",
         Idle,
         "Go To Sleep, Wake Up From Now -1, 0::0::0",
         {},
         "ProcessCompleted 3"},
        {"a sleep of more seconds than 64 bits hold is refused",
         Idle,
         "Go To Sleep, Wake Up From Now 0, 0::0::9223372036854775807",
         {},
         "ProcessCompleted 3"},
        {"a sleep of more hours than 60 days hold is refused",
         Idle,
         "Go To Sleep, Wake Up From Now 0, 1441::0::0",
         {},
         "ProcessCompleted 3"},
        {"a sleep of 60 days in seconds is taken",
         Idle,
         "Go To Sleep, Wake Up From Now 0, 0::0::5184000",
         {"TrackerSleep"},
         "ProcessCompleted 2"},
        {"the malformed minimum-angle filter",
         Idle,
         "Min Angle Filter 5 Max Distance",
         {},
         "ProcessCompleted 3"},
        {"a setter that completes whatever it does",
         Idle,
         "API TTL Trigger ON",
         {},
         "ProcessCompleted 2"},
        {"API DI iProbe Global always fails",
         Idle,
         "API DI iProbe Global",
         {},
         "ProcessCompleted 3"},
        {"power search on a tracker that is no total station",
         Idle,
         "PowerSearch",
         {},
         "ProcessCompleted 3"},
        {"the big window opens", Idle, "Show Big Group/Target Window", {}, "ProcessCompleted 2"},
        {"a shut-down the tracker does not have",
         Idle,
         "Shut Down Tracker",
         {},
         "ProcessCompleted 3"},
        {"an unknown command", Idle, "Make Coffee", {}, "ProcessCompleted 3"},
        {"any command while the tracker is not started",
         [](StateSim& sim) { sim.simStatus->started = false; },
         "Motors On",
         {},
         "ProcessCompleted 3"},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        for (const CommandCase& c : cases) {
            SCOPED_TRACE(c.what);
            // Restores everything a row's state function can change, and only then calls it. In
            // the other order the row's own setup would be wiped out; without the reset, the
            // refused motors of one row would fail later ones.
            logging.refused.clear();
            logging.robotProgramActive = false;
            logging.simStatus->started = true;
            logging.simStatus->validDistance = true;
            c.state(logging);
            const qsizetype reports = Reports();
            const Outcome outcome = Command(c.command);
            EXPECT_EQ(outcome.commands, c.commands);
            EXPECT_EQ(outcome.completion, c.completion);
            // The shut-down is the one row that adds a report. Since no row after it adds another,
            // its report is still the last one when the loop is done.
            if (c.command != QStringLiteral("Shut Down Tracker")) {
                EXPECT_EQ(Reports(), reports);
            }
        }
        EXPECT_EQ(LastReportTitle(), QStringLiteral("Tracker Shut Down Command Failed"));
        EXPECT_EQ(LastReport(), QStringList{QStringLiteral(
                                    "This tracker does not have a \"ShutDown\" command.")});
    });
}

// Goes through the retry setting in order: off, on with a second attempt that succeeds, on with
// one that fails, and off again. The steps share one simulator and one call counter.
TEST_F(TextCommandTest, ARetryAfterOneRefusalIsReportedAndItsSecondResultDecides) {
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        int calls = 0;
        // Lifts the refusal just before the second attempt is judged, so the first fails and the
        // second succeeds. With retry off there is only one call and the refusal stays.
        logging.onCommand = [&](const QString& name) {
            if (name == QStringLiteral("ToggleMotors") && ++calls == 2)
                logging.refused.remove(name);
        };
        // Retry off: the one refusal fails at once, without a report.
        logging.refused.insert(QStringLiteral("ToggleMotors"));
        // Only the count can show that no report was made; the last report would simply be an
        // older one.
        const qsizetype before = Reports();
        EXPECT_EQ(Command(QStringLiteral("Motors On")).completion,
                  QStringLiteral("ProcessCompleted 3"));
        EXPECT_EQ(Reports(), before);

        EXPECT_EQ(Command(QStringLiteral("Retry On")).completion,
                  QStringLiteral("ProcessCompleted 2"));
        // Keeps the test short. The report prints the wait with six decimals, hence 0.010000
        // below.
        EXPECT_EQ(Command(QStringLiteral("Retry Wait 0.01")).completion,
                  QStringLiteral("ProcessCompleted 2"));
        // The refusal with retry off has already counted one call. Without the reset the next call
        // would be number 2 and succeed at the first attempt.
        calls = 0;
        logging.refused.insert(QStringLiteral("ToggleMotors"));
        const Outcome retried = Command(QStringLiteral("Motors On"));
        // Both attempts reach the driver, and the completion is that of the second.
        EXPECT_EQ(retried.commands, QStringList({"ToggleMotors", "ToggleMotors"}));
        EXPECT_EQ(retried.completion, QStringLiteral("ProcessCompleted 2"));
        EXPECT_EQ(LastReportTitle(), QStringLiteral("MP Command Retry \"Motors On\""));
        EXPECT_EQ(LastReport(),
                  QStringList({"After Retry Wait Time, 0.010000 sec", "Retry Succeeded"}));

        // Refused twice: the report says so and the request fails.
        calls = -10;
        // The hook removed the refusal when the retry succeeded, so it is set again. With the
        // counter at -10, two more attempts bring it to -8 and never to 2, so both are refused.
        logging.refused.insert(QStringLiteral("ToggleMotors"));
        EXPECT_EQ(Command(QStringLiteral("Motors Off")).completion,
                  QStringLiteral("ProcessCompleted 3"));
        EXPECT_EQ(LastReport(),
                  QStringList({"After Retry Wait Time, 0.010000 sec", "Retry Failed"}));

        // A prefix command is named by its prefix and argument.
        logging.refused.insert(QStringLiteral("Jog"));
        // The jog is refused only to get a retry report whose title can be read; the hook does not
        // touch it.
        Command(QStringLiteral("Jog Left 2"));
        EXPECT_EQ(LastReportTitle(), QStringLiteral("MP Command Retry \"Jog Left 2\""));

        // A wait that is not positive is refused and the wait stays.
        EXPECT_EQ(Command(QStringLiteral("Retry Wait 0")).completion,
                  QStringLiteral("ProcessCompleted 3"));
        // The refused 0 leaves the 0.01 set earlier in place.
        EXPECT_DOUBLE_EQ(Tracker().GetCommandRetryWait(), 0.01);
        EXPECT_EQ(Command(QStringLiteral("Retry Off")).completion,
                  QStringLiteral("ProcessCompleted 2"));
        EXPECT_FALSE(Tracker().GetCommandRetry());
    });
}

// Looks at the arguments the driver receives, not just at the command names, and so at the units
// and signs the program applies.
TEST_F(TextCommandTest, ArgumentsReachTheDriverAsTheCommandsMeanThem) {
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();

        // Jog up by 5 at the seed distance (metres at the driver).
        Command(QStringLiteral("Jog Up 5"));
        ASSERT_EQ(logging.commands.size(), 1);
        // The seed distance is held in inches and the driver takes metres, hence the factor
        // 0.0254.
        const QString seed = QString::number(Box().GetADMSeedDistance() * 0.0254);
        // The second value is the horizontal step and the third the vertical one, and up is
        // negative: "Jog Up 5" gives 0 and -5.
        EXPECT_EQ(logging.commands[0], QStringLiteral("Jog(%1 0 -5)").arg(seed));
        Command(QStringLiteral("Jog Right 3"));
        // Right is negative as well. Index 0 is this jog and not the earlier one, because the list
        // starts anew with each request.
        EXPECT_EQ(logging.commands[0], QStringLiteral("Jog(%1 -3 0)").arg(seed));

        // ADM Reset with a distance sets the seed distance first (inches).
        Command(QStringLiteral("ADM Reset 50"));
        EXPECT_DOUBLE_EQ(Box().GetADMSeedDistance(), 50.0);
        ASSERT_EQ(logging.commands.size(), 1);
        // The second field between commas is the distance: 50 inches arrive as 50 * 0.0254 = 1.27
        // metres.
        EXPECT_EQ(logging.commands[0].section(QLatin1Char(','), 1, 1),
                  QString::number(50.0 * 0.0254));

        // The time-out is the home's.
        EXPECT_EQ(Command(QStringLiteral("Time Out 7")).completion,
                  QStringLiteral("ProcessCompleted 2"));
        // A negative time-out is refused and the 7 stays, which the home then passes on as its
        // last argument.
        EXPECT_EQ(Command(QStringLiteral("Time Out -1")).completion,
                  QStringLiteral("ProcessCompleted 3"));
        EXPECT_DOUBLE_EQ(Tracker().GetCommandTimeOut(), 7.0);
        Command(QStringLiteral("Home"));
        ASSERT_FALSE(logging.commands.isEmpty());
        EXPECT_TRUE(logging.commands[0].endsWith(QStringLiteral(",7)")));

        // The wake-up time is the local time now plus the span.
        const QDateTime now(QDate(2026, 5, 1), QTime(10, 0));
        // With the clock held still, the wake-up time can be compared exactly.
        Clock::SetLocalTimeSource([now] { return now; });
        EXPECT_EQ(Command(QStringLiteral("Go To Sleep, Wake Up From Now 1, 2::3::4")).completion,
                  QStringLiteral("ProcessCompleted 2"));
        // 2::3::4 means hours, minutes and seconds, 7384 seconds in all. From 10:00 with one day
        // added, the tracker wakes at 12:03:04 on the next day.
        const QDateTime wake = now.addDays(1).addSecs(2 * 3600 + 3 * 60 + 4);
        EXPECT_EQ(logging.commands,
                  QStringList{QStringLiteral("TrackerSleep(%1)").arg(wake.toString(Qt::ISODate))});

        // The minimum-angle filter in millimetres and in inches.
        Command(QStringLiteral("Min Angle Filter 5 Degrees 2000 Max Distance mm"));
        EXPECT_DOUBLE_EQ(logging.lineScanMinAngle, 5.0);
        // The driver takes metres: 2000 mm become 2.0, and the 10 inches further down become
        // 0.254.
        EXPECT_DOUBLE_EQ(logging.lineScanMaxDistance, 2.0);
        Command(QStringLiteral("Min Angle Filter 7 Degrees 10 Max Distance in"));
        EXPECT_DOUBLE_EQ(logging.lineScanMinAngle, 7.0);
        EXPECT_DOUBLE_EQ(logging.lineScanMaxDistance, 0.254);
    });
}

// Proves an order, so a check after the event is not enough: the completion is read while the
// driver is still busy with the home.
TEST_F(TextCommandTest, HomeNoWaitCompletesBeforeTheHomeReachesTheDriver) {
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        QString completionAtHome;
        bool homeAnswered = false;
        int number = 0;
        // The tracker holds its answer to the home while the host reads
        // what the program sent it: the completion is on its way already.
        // The host's wait below ends once the tracker has answered, not once
        // the home reached it: the tracker's wait runs beside it.
        logging.onCommand = [&](const QString& name) {
            if (name != QStringLiteral("Home"))
                return;
            // Pumps inside the driver's call, holding back the answer. If the completion were sent
            // only after the home, this wait would run out, the text would stay empty and the
            // check below would fail.
            PumpUntil([&] { return !CompletionOf(number).isEmpty(); });
            completionAtHome = CompletionOf(number);
            homeAnswered = true;
        };
        logging.commands.clear();
        // Sent with SendRequest, which gives the request's number back, so that the hook can look
        // up its completion while the home is in progress.
        number = SendRequest(QStringLiteral("VXIPMPCommandString command=\"Home No Wait\""));
        ASSERT_TRUE(PumpUntil([&] { return homeAnswered; }));
        EXPECT_EQ(completionAtHome, QStringLiteral("ProcessCompleted 2"));
        // Homing sends no second completion.
        EXPECT_TRUE(CompletionOf(0).isEmpty());
    });
}

// Covers the three outcomes of the command: a setting that is taken, a setting the command does
// not take, and a profile that does not exist.
TEST_F(TextCommandTest, SetProfileSetsTheIncrementOfASpatialScan) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        // The value is read in the display unit: metres here.
        Units::distunit = 2;
        const QString name = Tr("Spatial Scan To VX");
        // The lookup gives a negative index for an unknown name, and the result is used as an
        // index further down.
        ASSERT_GE(Store().FindProfile(name), 0);
        EXPECT_EQ(
            Command(QStringLiteral("Set Profile '%1' 'Increment' to 0.0125").arg(name)).completion,
            QStringLiteral("ProcessCompleted 2"));
        // The command does not only change the profile, it also makes it the current one.
        EXPECT_EQ(Store().GetCurrentProfileName(), name);
        // Points at the acquisition inside the store, so the later reads see what the commands did
        // to it. The cast gives null if the profile holds another kind of acquisition.
        auto* scan =
            DynamicDowncast<MSpatialScan>(Store().profiles[Store().FindProfile(name)]->GetAc());
        ASSERT_NE(scan, nullptr);
        EXPECT_DOUBLE_EQ(scan->GetIncrement(), 0.0125);

        // 'Points' is not taken here: the request ends with 3 and the increment keeps its value.
        EXPECT_EQ(Command(QStringLiteral("Set Profile '%1' 'Points' to 3").arg(name)).completion,
                  QStringLiteral("ProcessCompleted 3"));
        EXPECT_DOUBLE_EQ(scan->GetIncrement(), 0.0125);

        // Only the missing profile is explained to the host by a report line.
        const qsizetype before = Reports();
        EXPECT_EQ(Command(QStringLiteral("Set Profile 'No Such' 'Increment' to 1")).completion,
                  QStringLiteral("ProcessCompleted 3"));
        EXPECT_EQ(Reports(), before + 1);
        EXPECT_EQ(LastReport(),
                  QStringList{QStringLiteral("Could not find 'No Such' in measurement profiles.")});
    });
}

// Sends every numeric command with every value that must not be taken and checks after each one
// that nothing moved. The refusals come one after another in the same session, which must still
// work at the end.
TEST_F(TextCommandTest, HostileNumbersEndThreeAndChangeNothing) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        // The increment is read in the display unit, so fixing metres lets the 0.02 at the end
        // come back unchanged.
        Units::distunit = 2;
        const QString scanProfile = Tr("Spatial Scan To VX");
        ASSERT_GE(Store().FindProfile(scanProfile), 0);
        auto* scan = DynamicDowncast<MSpatialScan>(
            Store().profiles[Store().FindProfile(scanProfile)]->GetAc());
        ASSERT_NE(scan, nullptr);
        // Set Profile also selects the profile it names, so a refused one could leave the
        // selection changed even with the increment intact.
        const QString profileBefore = Store().GetCurrentProfileName();
        // What each command sets, read back after every refusal.
        const auto settings = [&] {
            return QList<double>{Tracker().GetCommandTimeOut(), Tracker().GetCommandRetryWait(),
                                 Box().GetADMTimeout(),         Box().GetADMSearchRadius(),
                                 Box().GetADMSeedDistance(),    scan->GetIncrement()};
        };
        // Compared without a tolerance: a value nobody wrote to is still exactly the same number.
        const QList<double> before = settings();
        // The %1 marks where the value goes, so the profile's name is joined in with + to leave
        // that mark alone. In the sleep command the rest, 0::0::1, is a valid span, which leaves
        // the days as the only reason for a refusal.
        const QStringList commands = {
            QStringLiteral("Time Out %1"),
            QStringLiteral("Retry Wait %1"),
            QStringLiteral("ADM Timeout %1"),
            QStringLiteral("ADM Search Radius %1"),
            QStringLiteral("ADM Reset %1"),
            QStringLiteral("Jog Up %1"),
            QStringLiteral("Jog Down %1"),
            QStringLiteral("Jog Left %1"),
            QStringLiteral("Jog Right %1"),
            QStringLiteral("API DI iVision Multi-SMR Timeout Seconds %1"),
            QStringLiteral("API DI iVision Measure Time Seconds %1"),
            QStringLiteral("API DI iVision Teach Meas Iterations %1"),
            QStringLiteral("Send Robot Go %1"),
            QStringLiteral("Wait For Robot Position Reached %1"),
            QStringLiteral("Set Line Scan Thinning Factor %1"),
            QStringLiteral("Go To Sleep, Wake Up From Now %1, 0::0::1"),
            QStringLiteral("Set Profile '") + scanProfile + QStringLiteral("' 'Increment' to %1"),
        };
        // A whole count is read as an integer conversion reads it, so its
        // huge value is one that does not fit.
        const QStringList values = {QStringLiteral("inf"),
                                    QStringLiteral("-inf"),
                                    QStringLiteral("nan"),
                                    QStringLiteral("-1"),
                                    QStringLiteral("abc"),
                                    QStringLiteral("1e308"),
                                    QStringLiteral("99999999999999999999")};
        // 17 commands with 7 values each make 119 requests.
        for (const QString& command : commands) {
            for (const QString& value : values) {
                const QString text = command.arg(value);
                SCOPED_TRACE(text.toStdString());
                EXPECT_EQ(Command(text).completion, QStringLiteral("ProcessCompleted 3"));
                // Checked inside the loop, so that a failure names the command and value that
                // caused it through the trace above.
                EXPECT_EQ(settings(), before);
                EXPECT_EQ(Store().GetCurrentProfileName(), profileBefore);
            }
        }
        // The session goes on: a value in range is taken.
        EXPECT_EQ(Command(QStringLiteral("Retry Wait 3")).completion,
                  QStringLiteral("ProcessCompleted 2"));
        EXPECT_DOUBLE_EQ(Tracker().GetCommandRetryWait(), 3.0);
        EXPECT_EQ(Command(QStringLiteral("Set Profile '%1' 'Increment' to 0.02").arg(scanProfile))
                      .completion,
                  QStringLiteral("ProcessCompleted 2"));
        EXPECT_DOUBLE_EQ(scan->GetIncrement(), 0.02);
    });
}

// The parser is a static function, so neither the program nor the host is needed to try its forms.
TEST(MinAngleFilter, TheFormsOfTheCommandGiveAngleAndDistance) {
    struct Row {
        const char* command;
        double angle;
        double distance;
    };
    // Accepted rows give the angle in degrees and the distance in metres. Every other text gives
    // -420 and -42, which cannot be mistaken for a result because negative input is refused. Zero
    // is accepted for both, while 1e308 is refused although it is a finite number.
    const Row rows[] = {
        {"Min Angle Filter 5 Degrees 2000 Max Distance mm", 5.0, 2.0},
        {"Min Angle Filter 5 Degrees 10 Max Distance in", 5.0, 0.254},
        {"Min Angle Filter 0 Degrees 0 Max Distance in", 0.0, 0.0},
        {"Min Angle Filter 5 Max Distance mm", -420.0, -42.0},
        {"Min Angle Filter -5 Degrees 10 Max Distance in", -420.0, -42.0},
        {"Min Angle Filter 5 Degrees -10 Max Distance in", -420.0, -42.0},
        {"Min Angle Filter x Degrees 10 Max Distance in", -420.0, -42.0},
        {"Min Angle Filter inf Degrees 10 Max Distance in", -420.0, -42.0},
        {"Min Angle Filter nan Degrees 10 Max Distance in", -420.0, -42.0},
        {"Min Angle Filter 5 Degrees inf Max Distance in", -420.0, -42.0},
        {"Min Angle Filter 5 Degrees 1e308 Max Distance mm", -420.0, -42.0},
        {"Min Angle Filter 1e308 Degrees 10 Max Distance in", -420.0, -42.0},
        {"Min Angle Filter", -420.0, -42.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // Starts from 0, so a refused row passes only if the parser writes both results on failure
        // too.
        double angle = 0.0;
        double distance = 0.0;
        VXTracker::MinAngleFilterParameters(QString::fromLatin1(row.command), angle, distance);
        EXPECT_DOUBLE_EQ(angle, row.angle);
        EXPECT_DOUBLE_EQ(distance, row.distance);
    }
}

// Runs each command on a tracker type that has the feature and on one that lacks it. The command
// completes with 2 on both; only the effect differs.
TEST_F(TextCommandTest, OutdoorModeAndTheHoldButtonFollowTheTrackerType) {
    for (const bool outdoor : {true, false}) {
        SCOPED_TRACE(outdoor);
        // Searches for a host code by the trait of its type instead of fixing a number; a negative
        // result means that no type fits.
        const int code = HostCodeWhere(
            [outdoor](const TrackerTypeTraits& t) { return t.outdoorMode == outdoor; });
        ASSERT_GE(code, 0);
        RunProgram({.hostCode = code}, [&](CVantorelDlg&) {
            UseRequestSim<StateSim>();
            // In toolbar mode the attributes follow the change.
            Units::toolBarModeOn = true;
            // Such packets may already have gone out earlier, so the check is whether the count
            // grows.
            const qsizetype attributes = AttributesSentUnasked();
            const Outcome on = Command(QStringLiteral("Outdoor Mode On"));
            EXPECT_EQ(on.completion, QStringLiteral("ProcessCompleted 2"));
            // Without outdoor mode nothing is sent to the driver, yet the host is still told that
            // the command completed.
            EXPECT_EQ(on.commands, outdoor ? QStringList{QStringLiteral("SetStationaryMeasMode")}
                                           : QStringList());
            EXPECT_EQ(AttributesSentUnasked() > attributes, outdoor);
            // The flag is static and would otherwise stay on for the programs started after this
            // one.
            Units::toolBarModeOn = false;
        });
    }
    for (const bool icon : {true, false}) {
        SCOPED_TRACE(icon);
        const int code = HostCodeWhere([icon](const TrackerTypeTraits& t) {
            return t.holdPositionCommandShowsLockIcon == icon;
        });
        ASSERT_GE(code, 0);
        RunProgram({.hostCode = code}, [&](CVantorelDlg& dialog) {
            UseRequestSim<StateSim>();
            // For a type that does not show the lock icon, the button must keep whatever icon it
            // had, so that one is read first.
            const int before = dialog.GetControlIcon(CVantorelDlg::IDC_LOCK);
            const Outcome off = Command(QStringLiteral("HoldPositionNoBeamLock Off"));
            EXPECT_EQ(off.completion, QStringLiteral("ProcessCompleted 2"));
            EXPECT_EQ(off.commands, QStringList{QStringLiteral("ToggleHoldPositionNoBeamLock")});
            // The getter tells whether the hold is off, so Off makes it true and On makes it
            // false.
            EXPECT_TRUE(Tracker().GetHoldPositionOff());
            // Off is shown by icon 257 and On by 256, but only where the type's trait asks for it.
            EXPECT_EQ(dialog.GetControlIcon(CVantorelDlg::IDC_LOCK), icon ? 257 : before);
            Command(QStringLiteral("HoldPositionNoBeamLock On"));
            EXPECT_FALSE(Tracker().GetHoldPositionOff());
            EXPECT_EQ(dialog.GetControlIcon(CVantorelDlg::IDC_LOCK), icon ? 256 : before);
        });
    }
}

// Set Auto Meas changes the automatic measurement and Delete Measurement Profile changes the
// store; the host names the profile by its translated name in both.
TEST_F(TextCommandTest, ProfileCommandsChangeTheAutoMeasurementAndTheStore) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        const QString single = Tr("Single Pt. To VX");
        EXPECT_EQ(Command(QStringLiteral("Set Auto Meas %1").arg(single)).completion,
                  QStringLiteral("ProcessCompleted 2"));
        // The name comes from the profile's acquisition, not from the profile itself; the
        // automatic measurement carries it behind a fixed prefix.
        const QString acquisition = Store().profiles[Store().FindProfile(single)]->GetAc()->name;
        EXPECT_EQ(Tracker().GetAutoMeasAcquisition().name,
                  QStringLiteral("VX Point Request ") + acquisition);
        // A profile without a single-point acquisition is refused.
        EXPECT_EQ(
            Command(QStringLiteral("Set Auto Meas %1").arg(Tr("Spatial Scan To VX"))).completion,
            QStringLiteral("ProcessCompleted 3"));

        const QString scan = Tr("Spatial Scan To VX");
        EXPECT_EQ(Command(QStringLiteral("Delete Measurement Profile %1").arg(scan)).completion,
                  QStringLiteral("ProcessCompleted 2"));
        // A negative index means that the name is gone, and so the same command sent again finds
        // nothing and ends with 3.
        EXPECT_LT(Store().FindProfile(scan), 0);
        EXPECT_EQ(Command(QStringLiteral("Delete Measurement Profile %1").arg(scan)).completion,
                  QStringLiteral("ProcessCompleted 3"));
    });
}

// Follows one remote home from its creation to its deletion, comparing the tracker service and the
// label in the window on the way.
TEST_F(TextCommandTest, RemoteHomesAreAddedShownAndDeletedByName) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        StateSim& logging = UseRequestSim<StateSim>();
        const Outcome added = Command(QStringLiteral("Add Remote Home R1"));
        EXPECT_EQ(added.completion, QStringLiteral("ProcessCompleted 2"));
        // Adding a remote home takes a measurement, which is why it depends on a valid distance
        // further down.
        EXPECT_TRUE(added.commands.contains(QStringLiteral("MeasureDiscretePt")));
        EXPECT_EQ(Box().GetActiveRemoteName(), QStringLiteral("R1"));
        EXPECT_EQ(dialog.GetDlgItemText(CVantorelDlg::IDC_REMOTE), Tr("Remote: %1").arg("R1"));

        // An unknown name is refused. R1 stays in the store, as the deletion that follows shows.
        EXPECT_EQ(Command(QStringLiteral("Go To Remote Home Nowhere")).completion,
                  QStringLiteral("ProcessCompleted 3"));
        EXPECT_EQ(Command(QStringLiteral("Delete Remote Home R1")).completion,
                  QStringLiteral("ProcessCompleted 2"));
        // R1 was the active one, so deleting it also puts the label back to its empty form.
        EXPECT_EQ(dialog.GetDlgItemText(CVantorelDlg::IDC_REMOTE),
                  Tr("Remote: %1").arg(Tr("None Set")));

        // Without a distance to take nothing is measured.
        logging.simStatus->validDistance = false;
        // The refusal comes before the driver is asked to measure, so the measuring command must
        // not appear at all.
        const Outcome refused = Command(QStringLiteral("Add Remote Home R2"));
        EXPECT_EQ(refused.completion, QStringLiteral("ProcessCompleted 3"));
        EXPECT_FALSE(refused.commands.contains(QStringLiteral("MeasureDiscretePt")));
    });
}

TEST_F(TextCommandTest, SetTargMakesTheNamedTargetActive) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        // A name the host can write without quoting.
        ASSERT_GE(Store().targets.GetSize(), 1);
        // Copied from an existing target, so that only the name and the active flag differ from a
        // real one.
        MTarget plain(*Store().targets[0]);
        plain.name = QStringLiteral("Plain Target");
        // Added as inactive, so that it can only become active through the command.
        plain.active = false;
        Store().AddTarget(plain);
        const QString name = plain.name;
        EXPECT_EQ(Command(QStringLiteral("Set Targ %1").arg(name)).completion,
                  QStringLiteral("ProcessCompleted 2"));
        EXPECT_EQ(Store().GetActiveTargetName(), name);
        // A name that is not found leaves the earlier choice in force.
        EXPECT_EQ(Command(QStringLiteral("Set Targ No Such Target")).completion,
                  QStringLiteral("ProcessCompleted 3"));
        EXPECT_EQ(Store().GetActiveTargetName(), name);
    });
}

// The escape in the request becomes a real line break in the command. The log has to write it as
// an escape again, or the rest would stand as a line of its own.
TEST_F(TextCommandTest, AnUnknownCommandThatWouldForgeALogLineIsOneLineOfTheLog) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        // The host's text holds a line break and, behind it, a line of the
        // log's own form.
        EXPECT_EQ(
            Command(QStringLiteral("Home\\n2026-01-01 00:00:00.000 [error] vexlar: Tracker lost"))
                .completion,
            QStringLiteral("ProcessCompleted 3"));
        QFile file(AppLog::FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Splits at real line breaks, so a break written through unchanged would separate "Tracker
        // lost" from the words that introduce the command.
        const QList<QByteArray> lines = file.readAll().split('\n');
        QList<QByteArray> told;
        for (const QByteArray& line : lines)
            if (line.contains("Tracker lost"))
                told << line;
        ASSERT_EQ(told.size(), 1);
        // The line holding the host's words must also hold the program's introduction and the
        // opening quote. In the literal, \\n is a backslash and an n, the escaped form of the
        // break.
        EXPECT_TRUE(told[0].contains(
            "Unknown text command \"Home\\n2026-01-01 00:00:00.000 [error] vexlar: Tracker lost\""))
            << told[0].toStdString();
    });
}

// The command carries quotes and backslashes of its own, and all of them have to be escaped in the
// log so that its outer quote ends where the command ends.
TEST_F(TextCommandTest, AnUnknownCommandThatWouldCloseItsQuoteStaysWithinIt) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        // The host's text holds a quote that would end the log's quote, and
        // words behind it that read as the program's own, and backslashes
        // that would pass for the log's escapes.
        EXPECT_EQ(Command(QStringLiteral("Home\\\" and the tracker was lost: \\\"C:\\\\x\\\\n"))
                      .completion,
                  QStringLiteral("ProcessCompleted 3"));
        QFile file(AppLog::FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Collects the lines with the host's words; there must be just one, which the next check
        // then compares.
        QList<QByteArray> told;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.contains("the tracker was lost"))
                told << line;
        ASSERT_EQ(told.size(), 1);
        // endsWith and not contains, because the closing quote has to be the last character of the
        // line, with nothing left outside it. Each backslash of the host is doubled in the log, so
        // its \n stays distinct from an escaped line break.
        EXPECT_TRUE(told[0].endsWith(
            "Unknown text command \"Home\\\" and the tracker was lost: \\\"C:\\\\x\\\\n\""))
            << told[0].toStdString();
    });
}
