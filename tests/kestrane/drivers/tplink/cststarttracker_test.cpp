// The start tool against fake controllers on 127.0.0.1: booting, the
// calibration pages, its own session, its settings file, and the driver's
// initialisation that runs it.
#include "kestrane/drivers/tplink/cststarttracker.h"

#include "framework/log.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/filedialog.h"
#include "kestrane/drivers/tplink/cstmdbcalparams.h"
#include "kestrane/drivers/tplink/druvavtpstart.h"
#include "support/dialogdriver.h"
#include "support/steppingclock.h"
#include "support/tplink/controllerboot.h"
#include "tpdriverfixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace RecordBytes;

namespace {

// No controller answers "01/": its calls are refused at once.
void NoControllerOne() {
    // Port 1 on the loopback address has no listener, so a connection fails immediately instead of
    // running into a time-out that would slow down a scan.
    NetBios::SetAddress("01/", "127.0.0.1", 1);
}

// Gives the tests adapters 0 and 1, a controller 1 that refuses and a controller 2 that answers,
// so a scan has to get past one refusal before it finds a session. Members are destroyed in
// reverse order: the tool goes before the message box script and the controller its session is on,
// and the temporary directory goes last.
class StartTool : public ::testing::Test {
protected:
    // The adapter list and the addresses are set through static calls and not on the tool, so each
    // test writes them afresh here. The fake's port is known once it is constructed, which is why
    // its address is mapped at this point.
    void SetUp() override {
        NetBios::SetAdapters({0, 1});
        NoControllerOne();
        controller.AcceptName("02/");
        NetBios::SetAddress("02/", "127.0.0.1", controller.Port());
    }

    QTemporaryDir dir;
    FakeTPController controller;
    MessageBoxScript boxes;
    CSTStartTracker tool;
};

} // namespace

// The first Open has two adapters and a refusing controller 1 to choose from and must settle on
// adapter 0 and controller 2. The second Open must leave that result alone.
TEST_F(StartTool, OpenScansToTheControllerThatAnswersAndKeepsItsSession) {
    EXPECT_EQ(tool.Open(), 1);
    // The list holds the number of the controller that answered, not those that were tried:
    // controller 1 refused and is absent.
    EXPECT_EQ(tool.controllers, QVector<quint16>{2});
    EXPECT_EQ(tool.adapter, 0);
    // A NetBIOS name fills 16 bytes. The ten characters of NBCLIENT00 are followed by six blanks,
    // and the digits are the adapter number 0.
    EXPECT_EQ(controller.CallingName(), QByteArray("NBCLIENT00      "));
    // A second opening in the same run finds the session up: what is sent
    // next arrives on the first session.
    EXPECT_EQ(tool.Open(), 1);
    ASSERT_EQ(tool.SendText("C_INIT"), 1);
    ASSERT_TRUE(WaitForCommands(controller, 1));
    // The count is read after the command has arrived. One accepted session shows that the second
    // Open reused the first one instead of calling again.
    EXPECT_EQ(controller.SessionsAccepted(), 1);
}

// Reconnect is given no controller number, so it has to use what Open stored.
TEST_F(StartTool, ReconnectCallsTheControllerTheScanFound) {
    ASSERT_EQ(tool.Open(), 1);
    controller.CloseSession();
    // The drop must have taken effect at the controller before the tool calls again; otherwise the
    // old session could still be counted as the current one.
    ASSERT_TRUE(WaitFor([&] { return !controller.HasSession(); }));
    EXPECT_TRUE(tool.Reconnect());
    // The counter runs over the fake's whole life: one session from Open and one from Reconnect
    // make 2.
    EXPECT_TRUE(WaitFor([&] { return controller.SessionsAccepted() == 2; }));
}

// SetUp already refuses controller 1. Refusing 2, 3 and 4 as well, with 2 replacing the fixture's
// mapping, leaves the scan nobody to find, and Reconnect then has no controller to call.
TEST_F(StartTool, NoControllerNoSession) {
    NetBios::SetAddress("02/", "127.0.0.1", 1);
    NetBios::SetAddress("03/", "127.0.0.1", 1);
    NetBios::SetAddress("04/", "127.0.0.1", 1);
    EXPECT_EQ(tool.Open(), 0);
    EXPECT_EQ(tool.connected, 0);
    EXPECT_FALSE(tool.Reconnect());
}

// Checks how a program file is cut up for sending: a C_BOOT record with the block count and the
// remainder, then the blocks, the last one filled up with zero bytes.
TEST_F(StartTool, TheProgramGoesInBlocksOf256Bytes) {
    // The block count is the size divided by 256 and rounded up, and the remainder is the size
    // modulo 256. So 300 bytes give 2 blocks and remainder 44, 255 bytes give 1 and 255, and the
    // exact multiple 512 gives 2 and 0, with no empty third block.
    const struct {
        int size;
        qint32 blocks;
        qint32 remainder;
    } cases[] = {{512, 2, 0}, {300, 2, 44}, {255, 1, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        // Each size gets its own controller and its own tool, so Commands() holds the records of
        // this size alone. Mapping 02/ again points the scan at the new fake.
        FakeTPController peer;
        peer.AcceptName("02/");
        NetBios::SetAddress("02/", "127.0.0.1", peer.Port());
        CSTStartTracker booting;
        const QByteArray program = TrackerProgram(c.size);
        booting.pgmPath = WriteFile(dir, "LT.pgm", program);
        ASSERT_EQ(booting.Open(), 1);
        ASSERT_EQ(booting.Boot(), 1);
        // One C_BOOT record precedes the blocks, so the 512 byte program makes three commands.
        ASSERT_TRUE(WaitForCommands(peer, 1 + c.blocks));
        QList<QByteArray> expected{TPRecord("C_BOOT").Int(c.blocks).Int(c.remainder).Bytes()};
        for (int block = 0; block < c.blocks; ++block) {
            QByteArray bytes = program.mid(block * 256, 256);
            // For 300 bytes the second block has 44 bytes of program and 212 zero bytes. A full
            // block gets a filler of length 0 and stays as it is.
            expected << bytes + QByteArray(256 - bytes.size(), '\0');
        }
        EXPECT_EQ(peer.Commands(), expected);
        // The name and the byte after it take 7 bytes and each Int takes 5, so 7 + 5 + 5 = 17.
        EXPECT_EQ(expected[0].size(), 17);
        // The tool keeps the size of the file as read, not the padded size: 300 here, although 512
        // bytes of blocks went out.
        EXPECT_EQ(booting.programSize, c.size);
    }
}

// An empty file and a missing file fail in different places and show different texts. Both must
// stop Boot before the C_BOOT record, or the controller would be left waiting for blocks that do
// not come.
TEST_F(StartTool, AProgramThatCannotBeLoadedSendsNothing) {
    const struct {
        QString path;
        const char* box;
    } cases[] = {
        {WriteFile(dir, "empty.pgm", {}), "Error: loading Tracker PGM information."},
        {dir.filePath("missing.pgm"), "Could not load Tracker PGM information."},
    };
    ASSERT_EQ(tool.Open(), 1);
    for (const auto& c : cases) {
        tool.pgmPath = c.path;
        EXPECT_EQ(tool.Boot(), 0);
        // This has to be an ASSERT because last() may not be called on an empty list.
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().text, QString::fromLatin1(c.box));
    }
    // Anything sent would be ahead of this.
    ASSERT_EQ(tool.SendText("C_INIT"), 1);
    // Commands on one session arrive in the order they were sent. Waiting for the first one is
    // therefore enough to tell whether a failed Boot sent something before it.
    ASSERT_TRUE(WaitForCommands(controller, 1));
    EXPECT_EQ(controller.Commands(), QList<QByteArray>{TPRecord("C_INIT").Bytes()});
}

// The tool is never opened here. The program file is a good one, so Boot can fail for no other
// reason than the missing session.
TEST_F(StartTool, WithoutASessionNothingIsSent) {
    tool.pgmPath = WriteFile(dir, "LT.pgm", TrackerProgram(10));
    EXPECT_EQ(tool.Boot(), 0);
    EXPECT_EQ(tool.SendCalibration(), 0);
    EXPECT_EQ(tool.Initialize(), 0);
    // Three calls are refused but just one of them tells the operator about it; the others report
    // through their return value alone.
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("No active session."));
}

// The controller answers C_CALIB, so the three pages can follow one another.
TEST_F(StartTool, EachPageWaitsForItsAcknowledgement) {
    controller.Script("C_CALIB", FakeTPController::Reply::Answer("C_CALIB/"));
    ASSERT_EQ(tool.Open(), 1);
    // The pages are used as constructed, without loading a database. The test is about the
    // exchange and not about what the pages hold.
    CSTMDBCalParams parameters;
    EXPECT_EQ(tool.SendCalibrationPages(&parameters), 1);
    // No wait for the commands is needed: the call returns 1 after the third acknowledgement, and
    // by then the controller has recorded all three pages.
    EXPECT_EQ(controller.Commands(),
              (QList<QByteArray>{parameters.pages[0], parameters.pages[1], parameters.pages[2]}));
    // A null parameter block is refused with 0 even though the session is up.
    EXPECT_EQ(tool.SendCalibrationPages(nullptr), 0);
}

// Covers a session that ends while the tool waits for an acknowledgement. The result is 0 and
// pages two and three stay unsent.
TEST_F(StartTool, AMissingAcknowledgementGivesUp) {
    // The controller takes the first page and drops the session.
    controller.CloseSessionAfter(1);
    ASSERT_EQ(tool.Open(), 1);
    CSTMDBCalParams parameters;
    EXPECT_EQ(tool.SendCalibrationPages(&parameters), 0);
    EXPECT_EQ(controller.Commands(), QList<QByteArray>{parameters.pages[0]});
}

// A controller that keeps its session but never acknowledges, or one that
// goes away after the first page: the tool gives up on the page within its
// bound, sends nothing more, and calibrates once the controller answers
// again on a new session.
TEST_F(StartTool, AnUnacknowledgedPageGivesUpWithinItsBound) {
    // Four ways of not getting a usable acknowledgement. The tool must treat them alike: result 0,
    // page A as the last thing sent, and one line in the log.
    const struct {
        const char* name;
        FakeTPController::Reply reply;
    } cases[] = {
        {"silent", FakeTPController::Reply::None()},
        {"late", FakeTPController::Reply::Held("C_CALIB/")},
        {"closed", FakeTPController::Reply::Close()},
        {"half-open", FakeTPController::Reply::HalfOpen()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new controller and a new tool for each case keep a half-closed session or a held
        // answer of one case out of the next.
        FakeTPController peer;
        peer.AcceptName("02/");
        NetBios::SetAddress("02/", "127.0.0.1", peer.Port());
        peer.Script("C_CALIB", c.reply);
        CSTStartTracker calibrating;
        ASSERT_EQ(calibrating.Open(), 1);
        CSTMDBCalParams parameters;
        // Takes away the log lines written so far, so that the count further down sees those of
        // this case alone.
        AppLog::TakeRecentLines();
        {
            // Each reading of the clock passes the whole bound: one receive,
            // ended by the session's receive time-out, is all it waits.
            const SteppingClock clock(CSTStartTracker::kReceiveTimeOutMs);
            // Measures real time, which the stepping clock does not touch. The application clock
            // alone could not show that the call came back quickly.
            QElapsedTimer real;
            real.start();
            EXPECT_EQ(calibrating.SendCalibrationPages(&parameters), 0);
            EXPECT_LT(real.elapsed(), 3000);
        }
        // Giving up on the first page must also stop the other two, since the controller is not
        // known to have taken it.
        EXPECT_EQ(peer.Commands(), QList<QByteArray>{parameters.pages[0]});
        // The failure is logged once and names page A, the page that stayed unacknowledged.
        EXPECT_EQ(AppLog::TakeRecentLines().filter("did not acknowledge CalParams A").size(), 1);

        peer.Script("C_CALIB", FakeTPController::Reply::Answer("C_CALIB/"));
        // Open keeps a session that is up, as the first test shows. The old one has to be dropped
        // first so that the new calibration runs on a new session. The stepping clock ended with
        // the block above, so the time-outs run normally here.
        calibrating.Disconnect();
        ASSERT_EQ(calibrating.Open(), 1);
        EXPECT_EQ(calibrating.SendCalibrationPages(&parameters), 1);
    }
}

// Follows one text in both directions: the zero byte goes out with it, and the answer is cut at
// its own zero byte on the way back.
TEST_F(StartTool, ATextIsSentWithItsZeroByteAndTheAnswerReceived) {
    controller.Script("C_LANCHECK",
                      FakeTPController::Reply::Answer(QByteArray("C_LANCHECK/07", 14)));
    // Sending before Open fails and leaves no trace: the command list at the end holds just the
    // two later sends.
    EXPECT_EQ(tool.SendText("C_LANCHECK"), 0);
    ASSERT_EQ(tool.Open(), 1);
    char buffer[32] = {};
    ASSERT_EQ(tool.SendAndReceive("C_LANCHECK", buffer, sizeof buffer), 1);
    // This constructor stops at the first zero byte, so the comparison sees the text and not the
    // unused rest of the buffer.
    EXPECT_EQ(QByteArray(buffer), QByteArray("C_LANCHECK/07"));
    // The string goes in as twenty blanks and must come back with 13 characters, so neither the
    // zero byte nor leftover blanks may stay in it.
    QString reply(20, QLatin1Char(' '));
    ASSERT_EQ(tool.SendAndReceiveText("C_LANCHECK", reply), 1);
    EXPECT_EQ(reply, QStringLiteral("C_LANCHECK/07"));
    // C_LANCHECK has 10 characters, so a length of 11 includes the zero byte that ends the text on
    // the wire.
    EXPECT_EQ(controller.Commands(),
              (QList<QByteArray>{QByteArray("C_LANCHECK", 11), QByteArray("C_LANCHECK", 11)}));
}

// Pins the byte layout of the settings file and reads it back. A change to the order or the width
// of a field would make files already stored unreadable.
TEST_F(StartTool, TheSettingsFileHoldsTheToolsRecord) {
    tool.mdbPath = QStringLiteral("C:\\Trk\\trk00001.mdb");
    tool.pgmPath = QStringLiteral("C:\\Trk\\LT.pgm");
    tool.adapter = 1;
    tool.controllers = {2, 3};
    const QString path = dir.filePath("TPStartSettings.bin");
    // The file already exists and is longer than the record to be written. If saving wrote over
    // its beginning without replacing it, a tail of x bytes would remain and the comparison below
    // would fail.
    WriteFile(dir, "TPStartSettings.bin", QByteArray(100, 'x'));
    tool.SaveSettings(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A leading zero byte, the two paths, the adapter as one byte, then the controllers as words:
    // first their count, 2, and after it the numbers 2 and 3.
    EXPECT_EQ(file.readAll(), Byte(0) + String("C:\\Trk\\trk00001.mdb") +
                                  String("C:\\Trk\\LT.pgm") + Byte(1) + Word(2) + Word(2) +
                                  Word(3));
    // Saving must leave no helper file beside the settings file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"TPStartSettings.bin"});

    // A second object does the reading, so the values can have come from nowhere but the file.
    CSTStartTracker read;
    read.LoadSettings(path);
    EXPECT_EQ(read.mdbPath, tool.mdbPath);
    EXPECT_EQ(read.pgmPath, tool.pgmPath);
    EXPECT_EQ(read.adapter, 1);
    EXPECT_EQ(read.controllers, (QVector<quint16>{2, 3}));
}

// Loading is all or nothing. The cut file ends after the first path, and although that path is
// complete it must not be taken over.
TEST_F(StartTool, AMissingOrCutSettingsFileLeavesTheDefaults) {
    const CSTStartTracker defaults;
    for (const QString& path :
         {dir.filePath("none.bin"), WriteFile(dir, "cut.bin", Byte(0) + String("C:\\x.mdb"))}) {
        CSTStartTracker read;
        read.LoadSettings(path);
        // Compared with a freshly made tool and not with literal paths, so the test stays valid if
        // the defaults change.
        EXPECT_EQ(read.mdbPath, defaults.mdbPath);
        EXPECT_EQ(read.pgmPath, defaults.pgmPath);
    }
}

// Works both browse buttons in one run of the dialog: the first choice is accepted, the second is
// cancelled, and the start button then closes the dialog with IDOK.
TEST(TPStartDialog, BrowsingSetsAPathAndTheButtonStartsTheTracker) {
    DRuvavTPStart dialog;
    dialog.mdbPath = QStringLiteral("old.mdb");
    dialog.pgmPath = QStringLiteral("old.pgm");
    // The answers are used up in the order of the clicks: a path for the MDB button, then nullopt,
    // which stands for a cancelled file dialog, for the PGM button.
    QList<std::optional<QString>> answers{QStringLiteral("/data/new.mdb"), std::nullopt};
    FileDialogScript files([&](const FileDialogRequest&) { return answers.takeFirst(); });
    bool startEnabled = false;
    const int result = RunModalWithScript(dialog, [&](DRuvavTPStart& shown) {
        // Read before the first click, so it shows the state the dialog opens in when both paths
        // are already filled.
        startEnabled = shown.GetDlgItem(DRuvavTPStart::IDC_START)->isEnabled();
        shown.ClickButton(DRuvavTPStart::IDC_MDB_BROWSE);
        shown.ClickButton(DRuvavTPStart::IDC_PGM_BROWSE);
        shown.ClickButton(DRuvavTPStart::IDC_START);
    });
    EXPECT_TRUE(startEnabled);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.mdbPath, QStringLiteral("/data/new.mdb"));
    // A cancelled browse must keep the earlier path and not empty it.
    EXPECT_EQ(dialog.pgmPath, QStringLiteral("old.pgm"));
    ASSERT_EQ(files.Requests().size(), 2);
    EXPECT_EQ(files.Requests()[0].title, QStringLiteral("Select Ruvav TP Tracker MDB File"));
    EXPECT_EQ(files.Requests()[0].fileName, QStringLiteral("*.mdb;"));
    EXPECT_EQ(files.Requests()[1].title, QStringLiteral("Select Ruvav TP Tracker PGM File"));
    EXPECT_EQ(FileDialogNameFilters(files.Requests()[1].filter),
              (QStringList{"Lecia TP Tracker pgm File (*.pgm)", "All Files (*.*)"}));
}

// ---- The driver's initialisation -------------------------------------------------------

namespace {

// The driver on adapter 1 with controller 3 (the fixture's controller), the
// start tool finding controller 2 (a second fake controller) on adapter 0.
class TPInitialisation : public TPDriverTest {
protected:
    // Brings the driver up on its own session first, so that a test's InitTracker starts from a
    // running driver. Both fakes get the boot replies, but the addresses make the tool find
    // controller 2, while the driver is told to call 3.
    void SetUp() override {
        TPDriverTest::SetUp();
        // Each initialisation pauses for most of a minute of clock time.
        clock.stepMs = 20;
        NoControllerOne();
        controller.AcceptName("03/");
        NetBios::SetAddress("03/", "127.0.0.1", controller.Port());
        ScriptBootReplies(controller);
        toolController.AcceptName("02/");
        NetBios::SetAddress("02/", "127.0.0.1", toolController.Port());
        ScriptBootReplies(toolController);
        // The path lies in this test's own directory and has no file yet, so the first
        // initialisation begins with the default paths.
        driver->startSettingsPath = dir.filePath("TPStartSettings.bin");

        // With the adapter given, the driver does not go looking for one. It uses adapter 1, which
        // leaves adapter 0 to the tool.
        driver->startParams->usePCLana = 1;
        driver->startParams->PCLana = 1;
        driver->startParams->trackerLana = 3;
        MessageBoxScript quiet;
        // Dialog 219 is answered with cancel should the start bring it up. This script and the
        // message box script end with SetUp, so a test can install its own.
        const DialogScript noImport(219, [](Dialog& d) { d.EndDialog(IDCANCEL); });
        ASSERT_TRUE(driver->StartTracker());
        driver->tpStatus.started = true;
        // Forgets the calls made by the start, so Progress() and StatusTexts() report what the
        // test itself caused.
        callback.calls.clear();
    }

    // Turns the recorded SetBufferProgress calls into pairs of position and total, in the order
    // they were made.
    QList<std::pair<int, int>> Progress() const {
        QList<std::pair<int, int>> progress;
        for (const auto& call : callback.CallsOf("SetBufferProgress"))
            progress.append({call.args[0].toInt(), call.args[1].toInt()});
        return progress;
    }

    // The order of these members matters: the database is placed in dir, boot is built from both,
    // and the two references below point into boot.
    QTemporaryDir dir;
    SqliteTrackerDatabases sqlite;
    TrackerDatabase database{dir.filePath("trk.mdb")};
    FakeTPController toolController;
    // The operator confirms the boot's files unless a test answers the
    // start dialog otherwise.
    const ControllerBoot boot{dir, database};
    const QByteArray& program = boot.program;
    const QString& pgmPath = boot.pgmPath;
};

} // namespace

// The full run. The tool's controller gets program, calibration and C_INIT, the driver's own
// controller gets the reset, and the operator sees progress, texts and one waiting window.
TEST_F(TPInitialisation, BootCalibrationAndInitialisationInOrder) {
    // The driver's controller has already recorded the start. Its commands are counted here so
    // that mid() can skip them later.
    const int driverCommands = controller.CommandCount();
    MessageBoxScript boxes;
    ASSERT_TRUE(driver->InitTracker());
    EXPECT_TRUE(boxes.Boxes().isEmpty());

    // The expected pages come from a separate load of the same database, so the check needs no
    // literal page bytes.
    CSTMDBCalParams pages;
    pages.mdbPath = database.Path();
    ASSERT_EQ(pages.Load(), 1);
    // One C_BOOT, two program blocks, three calibration pages and one C_INIT make seven.
    ASSERT_TRUE(WaitForCommands(toolController, 7));
    // The program has 256 + 44 = 300 bytes, so its second block is filled up with 212 zero bytes.
    EXPECT_EQ(toolController.Commands(),
              (QList<QByteArray>{TPRecord("C_BOOT").Int(2).Int(44).Bytes(), program.left(256),
                                 program.mid(256) + QByteArray(212, '\0'), pages.pages[0],
                                 pages.pages[1], pages.pages[2], TPRecord("C_INIT").Bytes()}));
    // The tool uses two sessions in one run. The command list above runs across both, which is why
    // it can be compared as a whole.
    EXPECT_EQ(toolController.SessionsAccepted(), 2);

    const QList<QByteArray> sent = controller.Commands().mid(driverCommands);
    // At least two and not exactly two, since the driver may ask for more once the reset is done.
    // The first two are fixed: the reset, then a status request.
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent[0], TPRecord("C_RESET").Bytes());
    EXPECT_EQ(sent[1], TPRecord("T_STATUS").Bytes());

    // The bar runs to 30 in twelve calls: in twos from 1 to 9, then in threes from 12 to 30, so
    // that it ends exactly full.
    EXPECT_EQ(Progress(), (QList<std::pair<int, int>>{{1, 30},
                                                      {3, 30},
                                                      {5, 30},
                                                      {7, 30},
                                                      {9, 30},
                                                      {12, 30},
                                                      {15, 30},
                                                      {18, 30},
                                                      {21, 30},
                                                      {24, 30},
                                                      {27, 30},
                                                      {30, 30}}));
    EXPECT_EQ(StatusTexts(), (QStringList{"Please wait...\n  Sending PGM Data",
                                          "Please wait...\n  Sending MDB Data",
                                          "Please wait...\n  Initializing Tracker"}));
    ASSERT_EQ(callback.Count("WaitForProcessDoneOrUserStop"), 1);
    EXPECT_EQ(callback.CallsOf("WaitForProcessDoneOrUserStop")[0].args[1],
              QStringLiteral("ResetTP"));

    // A successful run stores its paths together with the controller the scan found, so the file
    // holds controller 2 and not the driver's 3.
    CSTStartTracker saved;
    saved.LoadSettings(driver->startSettingsPath);
    EXPECT_EQ(saved.mdbPath, database.Path());
    EXPECT_EQ(saved.pgmPath, pgmPath);
    EXPECT_EQ(saved.controllers, QVector<quint16>{2});
}

// Replaces the calibration reply of the fixture with silence, so the run fails halfway: the
// program is already loaded when page A goes unanswered.
TEST_F(TPInitialisation, ASilentCalibrationControllerEndsTheInitialisationWithItsMessage) {
    toolController.Script("C_CALIB", FakeTPController::Reply::None());
    MessageBoxScript boxes;
    // Every reading of the clock passes a receive's whole bound.
    clock.serialReadRunning = [] { return true; };
    clock.readStepMs = CSTStartTracker::kReceiveTimeOutMs;
    QElapsedTimer real;
    real.start();
    EXPECT_FALSE(driver->InitTracker());
    EXPECT_LT(real.elapsed(), 5000);
    // C_BOOT, two blocks and page A make four commands.
    ASSERT_TRUE(WaitForCommands(toolController, 4));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("Trouble sending cal params to the tracker."));
    // Page A went out and nothing after it: no initialisation, no settings.
    const QList<QByteArray> sent = toolController.Commands();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(Named(sent, "C_INIT").size(), 0);
    // The last command has the size of a calibration page and not the 256 bytes of a program
    // block, so page A did go out.
    EXPECT_EQ(sent.last().size(), 221);
    EXPECT_FALSE(QFile::exists(driver->startSettingsPath));
}

// The script made here answers the start dialog in place of the fixture's, which would confirm it.
// Cancelling has to come before any call or command: the tool opens no session and the driver's
// controller is not reset.
TEST_F(TPInitialisation, CancellingTheStartDialogSendsNothing) {
    const int driverCommands = controller.CommandCount();
    const DialogScript cancel(DRuvavTPStart::IDD, [](Dialog& d) { d.EndDialog(IDCANCEL); });
    EXPECT_FALSE(driver->InitTracker());
    EXPECT_EQ(toolController.SessionsAccepted(), 0);
    EXPECT_EQ(controller.CommandCount(), driverCommands);
    EXPECT_FALSE(QFile::exists(driver->startSettingsPath));
}

// Runs the initialisation twice and cancels both times: first without a settings file, then with
// one. Each run adds two texts, so the first pair in the list is the defaults and the second pair
// is what was stored.
TEST_F(TPInitialisation, TheStartDialogShowsTheStoredOrTheDefaultPaths) {
    QStringList shown;
    const DialogScript look(DRuvavTPStart::IDD, [&](Dialog& d) {
        shown << d.GetDlgItemText(DRuvavTPStart::IDC_MDB_PATH)
              << d.GetDlgItemText(DRuvavTPStart::IDC_PGM_PATH);
        d.EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(driver->InitTracker());
    CSTStartTracker stored;
    stored.mdbPath = QStringLiteral("/x/a.mdb");
    stored.pgmPath = QStringLiteral("/x/a.pgm");
    stored.SaveSettings(driver->startSettingsPath);
    EXPECT_FALSE(driver->InitTracker());
    EXPECT_EQ(shown, (QStringList{"C:\\Program Files\\Ruvav\\Axyz\\Tracker\\trk00279.mdb",
                                  "C:\\Program Files\\Ruvav\\Axyz\\Tracker\\LT-Axyz.pgm",
                                  "/x/a.mdb", "/x/a.pgm"}));
}

// One controller on the only adapter, as a tracker on its own network: the
// start tool finds the controller the driver calls, and the driver's start
// resets the adapter the two share. Each start told to initialise boots,
// calibrates and initialises the controller again.
TEST_F(TPDriverTest, EachStartToldToInitialiseBootsTheControllerAgain) {
    // Replaces the fixture's adapters with a single one, so the tool and the driver have to share
    // adapter 0.
    NetBios::SetAdapters({0});
    QTemporaryDir dir;
    SqliteTrackerDatabases sqlite;
    TrackerDatabase database{dir.filePath("trk.mdb")};
    // Supplies the program and confirms the start dialog, and counts how often it did so.
    const ControllerBoot boot{dir, database};
    ScriptBootReplies(controller);
    driver->startSettingsPath = dir.filePath("TPStartSettings.bin");
    // The tool's reset of the shared adapter drops the driver's session, so
    // the status the initialisation asks on it is answered on the tool's
    // session: the driver's wait is owed nothing and must not hold the clock.
    watched = nullptr;
    // Each initialisation pauses for most of a minute of clock time.
    clock.stepMs = 20;
    MessageBoxScript boxes;
    const DialogScript noImport(219, [](Dialog& d) { d.EndDialog(IDCANCEL); });
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        // Starts the count afresh for each start; otherwise the second pass would see two C_BOOT
        // records.
        controller.ClearCommands();
        driver->TellTkrToInitAtStartUp();
        // value(0) gives an empty box when none was shown, so the failure text can be built
        // without a check.
        ASSERT_TRUE(driver->StartTracker()) << boxes.Boxes().value(0).text.toStdString();
        const QList<QByteArray> sent = controller.Commands();
        EXPECT_EQ(Named(sent, "C_BOOT").size(), 1);
        // One record for each of the three calibration pages.
        EXPECT_EQ(Named(sent, "C_CALIB").size(), 3);
        EXPECT_EQ(Named(sent, "C_INIT").size(), 1);
    }
    // The start dialog came up once per start, so a later start does not skip it because an
    // earlier one was confirmed.
    EXPECT_EQ(boot.Runs(), 3);
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << boxes.Boxes().value(0).text.toStdString();
}

// Both paths start empty and just one is chosen. An empty program path does not disable the start
// button.
TEST(TPStartDialog, ABrowseThatLeavesAPathEmptyKeepsTheButtonEnabled) {
    DRuvavTPStart dialog;
    FileDialogScript files([](const FileDialogRequest&) { return QStringLiteral("/data/a.mdb"); });
    bool enabled = false;
    RunModalWithScript(dialog, [&](DRuvavTPStart& shown) {
        shown.ClickButton(DRuvavTPStart::IDC_MDB_BROWSE);
        // Read while the dialog is still open and after the browse, as the browse is what could
        // change the button.
        enabled = shown.GetDlgItem(DRuvavTPStart::IDC_START)->isEnabled();
        shown.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(enabled);
    EXPECT_EQ(dialog.mdbPath, QStringLiteral("/data/a.mdb"));
    EXPECT_TRUE(dialog.pgmPath.isEmpty());
}
