/*
 * Checks that a dialog stays above other windows only when tool bar mode is on and the caller asks
 * for it.
 */
#include "kestrane/dialogs/trackerdialoglook.h"

#include "framework/ui/dialog.h"
#include "kestrane/base/units.h"

#include <gtest/gtest.h>

namespace {

// Sets the global mode for one scope and restores the earlier value on leaving it, even after a
// failed assertion.
class ToolBarMode {
public:
    explicit ToolBarMode(bool on) : m_was(Units::toolBarModeOn) { Units::toolBarModeOn = on; }
    ~ToolBarMode() { Units::toolBarModeOn = m_was; }

private:
    bool m_was;
};

struct TopmostCase {
    bool toolBarMode;
    bool topmost;
    bool staysOnTop;
};

class TrackerDialogLookTopmost : public ::testing::TestWithParam<TopmostCase> {};

TEST_P(TrackerDialogLookTopmost, StaysOnTopOnlyInToolBarModeAndWhenAsked) {
    const TopmostCase& c = GetParam();
    // Must come before the look is applied, which depends on the mode.
    ToolBarMode mode(c.toolBarMode);
    Dialog dialog(1);
    ApplyTrackerDialogLook(dialog, {.topmost = c.topmost});
    EXPECT_EQ(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint), c.staysOnTop);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrackerDialogLookTopmost,
                         ::testing::Values(TopmostCase{true, true, true},
                                           TopmostCase{false, true, false},
                                           TopmostCase{true, false, false}));

} // namespace
