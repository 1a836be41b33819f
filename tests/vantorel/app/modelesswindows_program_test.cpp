// The program's modeless windows (the simulated AT500's, the big group and
// target window and the profile editor): opened while the main dialog runs its
// modal loop, each takes the operator's click and close box, and is gone
// afterwards.
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/drmsmonitor.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_singlebattery.h"
#include "mainwindowtestkit.h"
#include "support/modelesswindowcheck.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/dbiggroupandtarget.h"

using namespace apptest;

namespace {

constexpr int kAT500HostCode = 207;

class ProgramModelessWindowsTest : public MainWindowTest {};

TEST_F(ProgramModelessWindowsTest, TheAT500sWindowsTakeTheOperatorsInputUnderTheMainDialog) {
    RunProgram({.hostCode = kAT500HostCode}, [&](CVantorelDlg& dialog) {
        {
            SCOPED_TRACE("status window");
            WorkModelessWindow(
                dialog,
                [] {
                    Box().DisplayTkrStatus();
                    return ShownWindow<TkrStatusDlg_SingleBattery>();
                },
                0, CloseWay::CancelButton);
        }
        {
            SCOPED_TRACE("level monitor");
            WorkModelessWindow(
                dialog,
                [] {
                    Box().MonitorLevel();
                    return ShownWindow<DLevelMonitor>();
                },
                DLevelMonitor::IDC_ALARM);
        }
        {
            SCOPED_TRACE("RMS monitor");
            WorkModelessWindow(
                dialog,
                [] {
                    Box().GetTrackerWrapper()->PopRMSMonitor();
                    return ShownWindow<DRMSMonitor>();
                },
                DRMSMonitor::IDC_DONT_USE);
        }
    });
    ASSERT_TRUE(host->Finished());
}

// The program's own windows. Neither has a Cancel button; Escape stops the
// running process in every window of the program and closes none.
TEST_F(ProgramModelessWindowsTest,
       TheGroupAndTargetWindowAndTheProfileEditorTakeTheOperatorsInput) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        {
            SCOPED_TRACE("group and target");
            WorkModelessWindow(
                dialog,
                [&] {
                    dialog.OpenBigWindow();
                    return ShownWindow<DBigGroupAndTarget>();
                },
                kClickWindowBody);
            EXPECT_FALSE(dialog.IsBigWindowOpen());
        }
        {
            SCOPED_TRACE("profile editor");
            WorkModelessWindow(
                dialog,
                []() -> Dialog* {
                    EXPECT_TRUE(Store().PopProfileEditor());
                    return Store().Editor();
                },
                DMeasEntities::IDC_ITERATIONS);
            EXPECT_EQ(Store().Editor(), nullptr);
        }
    });
    ASSERT_TRUE(host->Finished());
}

} // namespace
