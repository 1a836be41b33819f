/*
 * Checks that a posted quit message stays in force, with its exit code, until it is reset, and
 * that a dialog started meanwhile returns IDCANCEL without running its script.
 */
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/quitmessage.h"

#include <gtest/gtest.h>

namespace {

constexpr int IDD_QUIT_SAMPLE = 4712;

// The quit state outlives a test, so it is cleared on both sides: one left posted would cancel
// later dialogs.
class QuitMessageTest : public ::testing::Test {
protected:
    void SetUp() override { ResetQuitMessage(); }
    void TearDown() override { ResetQuitMessage(); }
};

TEST_F(QuitMessageTest, IsObservedUntilReset) {
    EXPECT_FALSE(QuitMessagePosted());
    PostQuitMessage(3);
    EXPECT_TRUE(QuitMessagePosted());
    EXPECT_EQ(QuitMessageExitCode(), 3);
    ResetQuitMessage();
    EXPECT_FALSE(QuitMessagePosted());
    EXPECT_EQ(QuitMessageExitCode(), 0);
}

TEST_F(QuitMessageTest, ALaterDialogReturnsAtOnce) {
    PostQuitMessage(0);
    Dialog dialog(IDD_QUIT_SAMPLE);
    dialog.addButton(IDOK, QStringLiteral("OK"));
    DialogScript script(IDD_QUIT_SAMPLE, [](Dialog& shown) { shown.EndDialog(IDOK); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(script.Runs(), 0);
}

} // namespace
