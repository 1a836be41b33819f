#include "framework/fiber.h"
#include "framework/settings.h"
#include "framework/waits.h"
#include "support/pumpuntil.h"
#include "support/virtualclock.h"
#include "ulvo/applauncher.h"
#include "ulvo/dotnet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(Ping, OnlyAddressesAreAccepted) {
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"127.0.0.1", true},
        {"192.168.0.40", true},
        {"at402-1234.local", true},
        {"fe80::1%eth0", true},
        {"::1", true},
        {"", false},
        {"-f", false},
        {"--help", false},
        {"-c1000 127.0.0.1", false},
        {"127.0.0.1 -f", false},
        {"127.0.0.1;reboot", false},
        {"$(reboot)", false},
        {"a|b", false},
        {"host\nname", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(PingCommand::IsValidAddress(QString::fromLatin1(c.address)), c.valid);
        EXPECT_EQ(PingCommand::Arguments(QString::fromLatin1(c.address), 2, 2000).isEmpty(),
                  !c.valid);
    }
    EXPECT_FALSE(PingCommand::IsValidAddress(QString(254, QLatin1Char('a'))));
}

TEST(Ping, ArgumentsEndOptionsBeforeTheAddress) {
    EXPECT_EQ(PingCommand::Arguments(QStringLiteral("10.0.0.5"), 2, 2000),
              (QStringList{"-c", "2", "-W", "2", "--", "10.0.0.5"}));
    EXPECT_EQ(PingCommand::Arguments(QStringLiteral("10.0.0.5"), 0, 1500),
              (QStringList{"-c", "1", "-W", "2", "--", "10.0.0.5"}));
    EXPECT_EQ(PingCommand::Arguments(QStringLiteral("10.0.0.5"), 3, 0),
              (QStringList{"-c", "3", "-W", "1", "--", "10.0.0.5"}));
}

TEST(Ping, RefusedAddressesRunNothing) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(DoPingCommand(QStringLiteral("-f"), 1, 1000));
    EXPECT_FALSE(DoPingCommand(QStringLiteral("127.0.0.1; reboot"), 1, 1000));
    EXPECT_LT(clock.elapsed(), 500);
}

TEST(Ping, LoopbackAnswers) {
    if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty()) {
        // Without the program the ping fails; it never reports success.
        EXPECT_FALSE(DoPingCommand(QStringLiteral("127.0.0.1"), 1, 1000));
        GTEST_SKIP() << "no ping program on this computer";
    }
    EXPECT_TRUE(DoPingCommand(QStringLiteral("127.0.0.1"), 1, 1000));
}

TEST(Launcher, RunsProgramsWithTheirArgumentsAsGiven) {
    QTemporaryDir dir;
    CAppLauncher launcher(nullptr);
    // One argument with blanks and shell characters: no shell splits it.
    const QString name = dir.filePath(QStringLiteral("a b;c $(x).txt"));
    ASSERT_TRUE(launcher.Launch(QStringLiteral("touch"), {name}));
    EXPECT_EQ(launcher.GetExitCode(), 0);
    EXPECT_TRUE(QFile::exists(name));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    // A Windows program name finds its counterpart here.
    ASSERT_TRUE(launcher.Launch(QStringLiteral("C:\\Tools\\false.exe")));
    EXPECT_NE(launcher.GetExitCode(), 0);

    // A relative file in the working folder.
    ASSERT_TRUE(launcher.Launch(QStringLiteral("touch"), {QStringLiteral("here.txt")}, dir.path()));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("here.txt"))));
}

TEST(Launcher, FailuresAreReportedAsFailures) {
    CAppLauncher launcher;
    EXPECT_FALSE(launcher.Launch(QStringLiteral("Discover402IPs.exe")));
    EXPECT_FALSE(launcher.Launch(QString()));

    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(launcher.Launch(QStringLiteral("sleep"), {QStringLiteral("5")}, {}, 5,
                                 CAppLauncher::kLaunchAndWait, 200));
    EXPECT_LT(clock.elapsed(), 3000);

    EXPECT_TRUE(launcher.Launch(QStringLiteral("true"), {}, {}, 5, CAppLauncher::kLaunchDetached));
}

// A program a step on a fiber waits for holds only that step: the code
// beneath goes on and its own waits end at their events while the program
// runs; the program's end resumes the step with its answer.
TEST(Launcher, AProgramAStepWaitsForHoldsOnlyTheStep) {
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    const int owner = 0;
    std::optional<bool> launched;
    int exitCode = -1;
    // The program ends once the test lets it, or by itself after a while.
    const QString script = QStringLiteral(
        "i=0; while [ ! -e \"$1\" ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done; "
        "[ -e \"$1\" ]");
    Fiber::Start(
        [&] {
            CAppLauncher launcher;
            launched = launcher.Launch(QStringLiteral("sh"),
                                       {QStringLiteral("-c"), script, QStringLiteral("sh"), go});
            exitCode = launcher.GetExitCode();
        },
        &owner, nullptr);
    EXPECT_FALSE(launched.has_value()) << "the program held the code beneath the step";
    EXPECT_EQ(Fiber::SuspendedCount(), 1);

    // A handler's wait in place ends at its own event while the program runs.
    bool replied = false;
    QTimer::singleShot(0, [&] { replied = true; });
    EXPECT_TRUE(WaitUntil(
        30.0, [&] { return replied; }, nullptr));
    EXPECT_FALSE(launched.has_value());

    QFile(go).open(QIODevice::WriteOnly);
    ASSERT_TRUE(PumpUntil([&] { return launched.has_value(); }, 60.0));
    EXPECT_TRUE(*launched);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(Fiber::SuspendedCount(), 0);
}

// An outside program runs in the computer's own time: on a clock that runs
// a thousand times faster its limit is still the real one, so a program
// that ends within it is not stopped, on a step's fiber or in place.
TEST(Launcher, AProgramsLimitIsRealTimeWhateverTheClock) {
    VirtualClock clock(1000);
    for (const bool onAFiber : {false, true}) {
        SCOPED_TRACE(onAFiber ? "on a fiber" : "in place");
        const int owner = 0;
        std::optional<bool> launched;
        const auto launch = [&] {
            CAppLauncher launcher;
            launched = launcher.Launch(QStringLiteral("sleep"), {QStringLiteral("0.3")}, {}, 5,
                                       CAppLauncher::kLaunchAndWait, 20000);
        };
        if (onAFiber)
            Fiber::Start(launch, &owner, nullptr);
        else
            launch();
        ASSERT_TRUE(PumpUntil([&] { return launched.has_value(); }, 1e6));
        EXPECT_TRUE(*launched);
    }
}

TEST(HostFolders, FoundInSettingStartFolderOrDataRoot) {
    const QString root = DataPaths::DataRoot();
    QDir(root).mkpath(QStringLiteral("Data Files"));
    EXPECT_EQ(FindVXDir(QStringLiteral("Data Files")), root + QStringLiteral("/Data Files/"));
    EXPECT_EQ(FindVXDir(QStringLiteral("Persistence")), QString());

    QTemporaryDir program;
    QDir(program.path()).mkpath(QStringLiteral("Persistence"));
    EXPECT_EQ(FindVXDir(QStringLiteral("Persistence"), program.path()),
              program.path() + QStringLiteral("/Persistence/"));

    QTemporaryDir elsewhere;
    AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("Persistence"),
                                    elsewhere.path());
    EXPECT_EQ(FindVXDir(QStringLiteral("Persistence"), program.path()),
              elsewhere.path() + QStringLiteral("/"));
    AppSettings::Store().remove(QStringLiteral("paths"));

    EXPECT_EQ(FindVXExe(), QString());
    const QString exe = program.filePath(QStringLiteral("VX.exe"));
    QFile(exe).open(QIODevice::WriteOnly);
    AppSettings::WriteProfileString(QStringLiteral("paths"), QStringLiteral("VXExe"), exe);
    EXPECT_EQ(FindVXExe(), exe);
    AppSettings::Store().remove(QStringLiteral("paths"));
}

TEST(DotNet, TheAutomationLayersNeedsAreMet) {
    const QStringList versions = GetInstalledDotNetVersions();
    ASSERT_FALSE(versions.isEmpty());
    // Read as the tracker facade reads them: the leading number.
    EXPECT_GE(versions.last().toDouble(), 4.5);
}

} // namespace
