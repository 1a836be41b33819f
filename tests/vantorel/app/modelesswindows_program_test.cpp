// The program's modeless windows (the simulated AT500's, the big group and
// target window and the profile editor): opened while the main dialog runs its
// modal loop, each takes the operator's click and close box, and is gone
// afterwards; so too while a second modal dialog (a measurement's progress
// dialog, General Settings) runs its loop.
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/drmsmonitor.h"
#include "kestrane/core/tkrsettingsdlg_general.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/process/dprog.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_singlebattery.h"
#include "mainwindowtestkit.h"
#include "support/modelesswindowcheck.h"
#include "vantorel/profiles/dmeasentities.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/dbiggroupandtarget.h"
#include "vantorel/results/htmlhelpdlg.h"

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

// The second modal dialogs: a measurement started with the main window's
// Measure button, whose progress dialog the operator aborts, and General
// Settings, cancelled.
SecondModalDialog Measuring(CVantorelDlg& main) {
    return [&main](const std::function<void()>& inside) {
        DialogScript progress(DProg::IDD, [&](Dialog& shown) {
            inside();
            EXPECT_TRUE(shown.ClickButton(IDCANCEL));
        });
        OperatorClick(main.GetDlgItem(CVantorelDlg::IDC_MEASURE));
        EXPECT_EQ(progress.Runs(), 1);
    };
}

void InGeneralSettings(const std::function<void()>& inside) {
    DialogScript settings(TkrSettingsDlg_General::IDD, [&](Dialog& shown) {
        inside();
        EXPECT_TRUE(shown.ClickButton(IDCANCEL));
    });
    VantorelApp::TrackerService()->EditTrackerSettings();
    EXPECT_EQ(settings.Runs(), 1);
}

TEST_F(ProgramModelessWindowsTest, TheWindowsTakeTheOperatorsInputWhileASecondModalDialogRuns) {
    RunProgram({.hostCode = kAT500HostCode}, [&](CVantorelDlg& dialog) {
        const struct {
            const char* name;
            std::function<Dialog*()> open;
            int clickId;
            CloseWay way;
        } windows[] = {
            {"status window",
             [] {
                 Box().DisplayTkrStatus();
                 return ShownWindow<TkrStatusDlg_SingleBattery>();
             },
             0, CloseWay::CancelButton},
            {"level monitor",
             [] {
                 Box().MonitorLevel();
                 return ShownWindow<DLevelMonitor>();
             },
             DLevelMonitor::IDC_ALARM, CloseWay::CloseBox},
            {"RMS monitor",
             [] {
                 Box().GetTrackerWrapper()->PopRMSMonitor();
                 return ShownWindow<DRMSMonitor>();
             },
             DRMSMonitor::IDC_DONT_USE, CloseWay::CloseBox},
            {"profile editor",
             []() -> Dialog* {
                 EXPECT_TRUE(Store().PopProfileEditor());
                 return Store().Editor();
             },
             DMeasEntities::IDC_ITERATIONS, CloseWay::CloseBox},
        };
        const struct {
            const char* name;
            SecondModalDialog run;
        } seconds[] = {{"measuring", Measuring(dialog)}, {"General Settings", InGeneralSettings}};
        for (const auto& second : seconds) {
            for (const auto& window : windows) {
                SCOPED_TRACE(std::string(window.name) + " while " + second.name);
                WorkModelessWindowBesideASecondModalDialog(dialog, window.open, window.clickId,
                                                           window.way, second.run);
            }
        }
    });
    ASSERT_TRUE(host->Finished());
}

// "MP Command String Listing" only lists what a host may send: it opens
// beside the main window, one at a time, and its Back and Print take the
// operator's clicks while a measurement's progress dialog runs.
TEST_F(ProgramModelessWindowsTest,
       TheCommandStringListingTakesTheOperatorsInputBesideAMeasurement) {
    constexpr int kListingMenuItem = 32817;
    RunProgram({.hostCode = kAT500HostCode}, [&](CVantorelDlg& dialog) {
        const auto open = [&dialog]() -> Dialog* {
            dialog.FindMenuItem(kListingMenuItem)->trigger();
            return ShownWindow<HTMLHelpDlg>();
        };
        WorkModelessWindow(dialog, open, HTMLHelpDlg::IDC_BACK);
        for (const int control : {HTMLHelpDlg::IDC_BACK, HTMLHelpDlg::IDC_PRINT}) {
            SCOPED_TRACE(control);
            WorkModelessWindowBesideASecondModalDialog(dialog, open, control, CloseWay::CloseBox,
                                                       Measuring(dialog));
        }
        // Chosen again while it is open behind the main window, or
        // minimised, the listing comes forward in front of the main window:
        // still one.
        Dialog* listing = open();
        ASSERT_NE(listing, nullptr);
        for (const bool minimised : {false, true}) {
            SCOPED_TRACE(minimised ? "minimised" : "behind the main window");
            if (minimised)
                listing->showMinimized();
            dialog.activateWindow();
            ASSERT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == &dialog; }));
            dialog.FindMenuItem(kListingMenuItem)->trigger();
            EXPECT_TRUE(PumpUntil([&] { return QApplication::activeWindow() == listing; }));
            EXPECT_FALSE(listing->isMinimized());
            int listings = 0;
            for (QWidget* widget : QApplication::topLevelWidgets())
                listings += qobject_cast<HTMLHelpDlg*>(widget) && widget->isVisible() ? 1 : 0;
            EXPECT_EQ(listings, 1);
        }
        WorkShownModelessWindow(listing, 0, CloseWay::CloseBox);
    });
    ASSERT_TRUE(host->Finished());
}

} // namespace
