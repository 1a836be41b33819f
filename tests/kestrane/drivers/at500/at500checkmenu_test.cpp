// The AT500's check menu on the simulated tracker: a script stands in for
// Tracker Pilot, settings for the registry.
#include "at500startfixture.h"
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/drivers/at500/tkropchecksdlg_ruvav_lmf.h"
#include "support/dialogdriver.h"
#include "support/kestrane/checkmenusupport.h"
#include "support/kestrane/scriptedtrackerpilot.h"

#include <QSettings>

namespace {

// Settings group holding the program's path; SetUp and TearDown both clear it, so a path stored by
// one test cannot reach the next.
constexpr const char* kKey = "SOFTWARE\\TrackerPilotAT5xx";
using Menu = TkrOpChecksDlg_Ruvav_LMF;

// A button with the wizard it starts; without arguments it starts nothing.
struct MenuRow {
    int button;
    const char* caption;
    const char* arguments;
    // Name expected in the data report, null along with the arguments when no wizard starts.
    const char* name;
};

class At500CheckMenuTest : public At500StartTest {
public:
    void SetUp() override {
        At500StartTest::SetUp();
        AppSettings::Store().remove(QString::fromLatin1(kKey));
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        // Drops what the start itself logged, so the tests see only the calls made after it.
        callback.calls.clear();
    }
    void TearDown() override {
        AppSettings::Store().remove(QString::fromLatin1(kKey));
        // The base goes last, in the reverse order of SetUp.
        At500StartTest::TearDown();
    }
    // Joins each report's arguments into one string, so a and b become "a|b" and whole reports can
    // be compared at once.
    QStringList Reports() const {
        QStringList found;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            found.append(call.args.join(QLatin1Char('|')));
        return found;
    }

    ScriptedTrackerPilot trackerPilot;
};

// The base fixture takes no parameter, so the table's rows come in through the separate interface
// class.
class At500CheckMenuTable : public At500CheckMenuTest,
                            public ::testing::WithParamInterface<MenuRow> {};

} // namespace

TEST_P(At500CheckMenuTable, TheButtonStartsItsWizardOrNothing) {
    const MenuRow& row = GetParam();
    // Sets the path directly on the driver; the test of the whole procedure below stores it in the
    // settings instead.
    driver->m_strTrackerPilotPath = trackerPilot.Path();
    MessageBoxScript boxes;
    Menu menu(driver.get());
    RunModalWithScript(menu, [&](Menu& shown) { PressMenuButton(shown, row.button, row.caption); });
    // The expected command is the row's arguments followed by the tracker's address. A row without
    // arguments passes an empty string, meaning no program ran.
    ExpectWizardRan(trackerPilot, Reports(), boxes,
                    row.arguments
                        ? QString::fromLatin1(row.arguments) + " " + driver->GetTrackerIP()
                        : QString(),
                    QString::fromLatin1(row.name));
}

INSTANTIATE_TEST_SUITE_P(
    At500Menu, At500CheckMenuTable,
    ::testing::Values(MenuRow{Menu::IDC_TWO_FACE, "Two Face", "check 200", "AT_TwoFaceCheck"},
                      MenuRow{Menu::IDC_SCALE_BAR, "Scale Bar", "check 201", "AT_ScaleBarCheck"},
                      MenuRow{Menu::IDC_ANGLE, "Angle", "check 202", "AT_AngleCheck"},
                      MenuRow{Menu::IDC_ADM, "ADM", "check 203", "AT_ADMCheck"},
                      MenuRow{Menu::IDC_PROBE, "Probe", nullptr, nullptr},
                      MenuRow{Menu::IDC_TIP_CHECK, "Tip Check", nullptr, nullptr}));

TEST_F(At500CheckMenuTest, TheMenuRunsOnTheReleasedTrackerWhichIsStartedAgain) {
    AppSettings::SetValue(QString::fromLatin1(kKey), QStringLiteral("ApplicationPathAndFilename"),
                          trackerPilot.Path());
    // The driver asks its callback for the restart, which here starts the same driver again.
    callback.restartTracker = [this] { return driver->StartTracker(); };
    bool released = false;
    DialogScript menu(Menu::IDD, [&](Dialog& shown) {
        // Noted while the menu is open, because by the time the call returns the tracker is
        // started again and the release can no longer be seen.
        released = !driver->m_Status.started && !sim->IsConnected();
        EXPECT_EQ(shown.GetWindowText(), "Ruvav AT500");
        EXPECT_EQ(shown.GetDlgItemText(Menu::kFirstGroup), "Field Checks");
        EXPECT_EQ(shown.GetDlgItemText(Menu::kFirstGroup + 1), "Sensor Checks");
        EXPECT_EQ(shown.GetDlgItemText(Menu::kFirstGroup + 2), "Compensations");
        shown.ClickButton(Menu::IDC_ADM);
        shown.ClickButton(IDOK);
    });
    MessageBoxScript boxes;
    EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
    EXPECT_TRUE(released);
    EXPECT_EQ(trackerPilot.Calls(), QStringList{"check 203 " + driver->GetTrackerIP()});
    EXPECT_EQ(callback.Count("RestartTracker"), 1);
    EXPECT_TRUE(driver->m_Status.started);
    EXPECT_TRUE(sim->IsConnected());
    // Releasing the tracker must leave neither flag set once it has been restarted.
    EXPECT_FALSE(driver->stopFlag);
    EXPECT_FALSE(driver->abortFlag);
    // Checked before the failing run, so the quit message seen at the end can only come from that
    // run.
    EXPECT_FALSE(QuitMessagePosted());

    // A restart that fails tells the operator and ends the program.
    callback.restartTracker = nullptr;
    MessageBoxScript failed;
    // The result is true even when the restart fails, so the error box and the quit message are
    // what reveal the failure.
    EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
    ASSERT_EQ(failed.Boxes().size(), 2);
    EXPECT_EQ(failed.Boxes()[1].text,
              "Could not re-start the tracker after running Tracker Pilot.");
    EXPECT_EQ(failed.Boxes()[1].icon, UINT(MB_ICONERROR));
    EXPECT_TRUE(QuitMessagePosted());
}
