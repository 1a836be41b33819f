/*
 * Checks a two-button menu that writes a log file or shuts the tracker down, using a subclass that
 * supplies the button ids and counts log requests. A button click runs its operation and closes
 * the menu. The shut-down button also posts the program's quit message, whatever the driver
 * answers. That message outlives the dialog, so the fixture resets it around each case.
 */
#include "kestrane/trackerdialogs/logandshutdownutilities.h"

#include "framework/settings.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/base/units.h"
#include "support/dialogdriver.h"
#include "support/kestrane/recordingdriver.h"

#include <gtest/gtest.h>

namespace {

constexpr int kLogFile = 11;
constexpr int kShutDown = 12;

class LogMenu : public LogAndShutDownUtilities {
public:
    explicit LogMenu(TrackerLowLevel* driver)
        : LogAndShutDownUtilities(
              driver, {4711, "Log Menu", "kestrane_test_logmenu", kLogFile, kShutDown}, nullptr) {}
    int logFiles = 0;

protected:
    // Replaces the real operation with a count, so no log file is written.
    void GenerateLogFile() override { ++logFiles; }
};

struct ButtonCase {
    const char* name;
    int button;
    bool shutDownAnswer;
    int logFiles;
    int shutDowns;
    bool quits;
};

class LogAndShutDownButtons : public ::testing::TestWithParam<ButtonCase> {
protected:
    // Reset before as well as after, so that a quit posted by another test cannot decide this one,
    // nor this one the next.
    void SetUp() override { ResetQuitMessage(); }
    void TearDown() override { ResetQuitMessage(); }
};

TEST_P(LogAndShutDownButtons, EachButtonCallsItsOperationAndClosesTheMenu) {
    const ButtonCase& c = GetParam();
    RecordingDriver driver(nullptr);
    // The driver's reply to the shut-down call. The third case sets it to false and still expects
    // the quit.
    driver.answers.insert(QStringLiteral("ShutDownTracker"), c.shutDownAnswer);
    LogMenu menu(&driver);
    bool stillOpen = true;
    const int result = RunModalWithScript(menu, [&](LogMenu& shown) {
        EXPECT_TRUE(shown.ClickButton(c.button));
        // Read inside the script, straight after the click, so it is the button that closed the
        // menu and not the end of the run.
        stillOpen = shown.isVisible();
    });
    // The menu ends with the cancel result on either button, so a caller cannot tell from it which
    // one was used.
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_FALSE(stillOpen);
    EXPECT_EQ(menu.logFiles, c.logFiles);
    EXPECT_EQ(driver.Count(QStringLiteral("ShutDownTracker")), c.shutDowns);
    EXPECT_EQ(QuitMessagePosted(), c.quits);
    EXPECT_EQ(QuitMessageExitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, LogAndShutDownButtons,
    ::testing::Values(ButtonCase{"LogFile", kLogFile, true, 1, 0, false},
                      ButtonCase{"ShutDown", kShutDown, true, 0, 1, true},
                      ButtonCase{"RefusedShutDownQuitsAllTheSame", kShutDown, false, 0, 1, true}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST(LogAndShutDownUtilitiesTest, NeverStaysOnTopAndKeepsItsPlacement) {
    const bool toolBarMode = Units::toolBarModeOn;
    // Tool-bar mode is switched on to show that this menu stays off the top even then. The old
    // value is put back below because the setting is shared by all tests.
    Units::toolBarModeOn = true;
    RecordingDriver driver(nullptr);
    LogMenu menu(&driver);
    RunModalWithScript(menu, [](LogMenu& shown) {
        EXPECT_EQ(shown.GetWindowText(), QStringLiteral("Log Menu"));
        EXPECT_EQ(shown.GetDlgItemText(kLogFile), QStringLiteral("Generate Ruvav Log File"));
        EXPECT_EQ(shown.GetDlgItemText(kShutDown), QStringLiteral("Shut Down Tracker"));
        EXPECT_FALSE(shown.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    });
    Units::toolBarModeOn = toolBarMode;
    // The key is the one given to the constructor, and the entry is there once the menu has
    // closed.
    EXPECT_TRUE(AppSettings::GetValue("windows", "kestrane_test_logmenu").isValid());
    EXPECT_EQ(menu.logFiles, 0);
    EXPECT_EQ(driver.Count(QStringLiteral("ShutDownTracker")), 0);
}

} // namespace
