// The ATS's Tracker Pilot wizards: a script stands in for the program.
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "kestrane/drivers/ats/tkropchecksdlg_ruvav_lmf_ats.h"
#include "kestrane/drivers/lmfats/lmfatsstartfixture.h"
#include "support/dialogdriver.h"
#include "support/kestrane/checkmenusupport.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/scriptedtrackerpilot.h"
#include "support/trackererrortable.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

constexpr UINT kForeground = MB_SETFOREGROUND | MB_TOPMOST;

class AtsTrackerPilotTest : public ::testing::Test {
public:
    void SetUp() override {
        driver.SetTrackerIP(QStringLiteral("10.0.0.7"));
        driver.m_trackerPilotPath = trackerPilot.Path();
    }
    QStringList Reports() const {
        QStringList found;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            found.append(call.args.join(QLatin1Char('|')));
        return found;
    }

    ScriptedTrackerPilot trackerPilot;
    RecordingCallBack callback;
    RuvavLMFATSLowLevel driver{&callback};
};

} // namespace

TEST_F(AtsTrackerPilotTest, EachLauncherRunsItsWizard) {
    struct Case {
        const LmfWizard* wizard;
        const char* name;
        const char* arguments;
    };
    const Case cases[] = {
        {&kLmfTwoFaceCheck, "AT_TwoFaceCheck", "check 200 10.0.0.7"},
        {&kLmfScaleBarCheck, "AT_ScaleBarCheck", "check 201 10.0.0.7"},
        {&kLmfAngleCheck, "AT_AngleCheck", "check 202 10.0.0.7"},
        {&kLmfADMCheck, "AT_ADMCheck", "check 203 10.0.0.7"},
        {&kLmfAdmCompensation, "AT_AdmCompensation", "compensation 200 10.0.0.7"},
        {&kLmfAngleCompensation, "AT_AngleCompensation", "compensation 201 10.0.0.7"},
        {&kLmfScanAxesCompensation, "AT_ScanAxesCompensation", "compensation 270 10.0.0.7"},
    };
    QStringList arguments;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        MessageBoxScript boxes;
        driver.RunWizard(*c.wizard, false);
        arguments.append(c.arguments);
        EXPECT_EQ(trackerPilot.Calls(), arguments);
        EXPECT_EQ(Reports(), QStringList{QString(c.name) + "|Wizard passed."});
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.name);
        EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONINFORMATION | kForeground);
    }
}

TEST_F(AtsTrackerPilotTest, OtherResultsAreReportedAndAnImpedimentShowsItsErrorTexts) {
    for (const int code : {9, 10}) {
        SCOPED_TRACE(code);
        callback.calls.clear();
        trackerPilot.EndWith(code);
        MessageBoxScript boxes;
        driver.RunWizard(kLmfAngleCompensation, true);
        EXPECT_EQ(Reports(), QStringList{"AT_AngleCompensation|TP Wizard failed for an "
                                         "unhandled reason."});
        EXPECT_TRUE(boxes.Boxes().isEmpty()) << "quiet";
    }

    TrackerErrorTable table{"731\t1\tDistance error\tThe distance was lost.\tResetting ADM.\n"};
    callback.calls.clear();
    trackerPilot.EndWith(8, "731\nmore lines\n");
    MessageBoxScript boxes;
    driver.RunWizard(kLmfScanAxesCompensation, false);
    EXPECT_EQ(Reports(), QStringList{"AT_ScanAxesCompensation|Distance error|The distance was "
                                     "lost.|Resetting ADM."});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Distance error");
}

// ---- The check menu ---------------------------------------------------------------------------

namespace {

using Menu = TkrOpChecksDlg_Ruvav_LMF_ATS;

struct AtsMenuRow {
    int button;
    const char* caption;
    const char* arguments;
    const char* name;
};

class AtsCheckMenuTable : public AtsTrackerPilotTest,
                          public ::testing::WithParamInterface<AtsMenuRow> {};

} // namespace

TEST_P(AtsCheckMenuTable, TheButtonStartsItsWizardAndShowsItsResult) {
    const AtsMenuRow& row = GetParam();
    MessageBoxScript boxes;
    Menu menu(&driver);
    RunModalWithScript(menu, [&](Menu& shown) { PressMenuButton(shown, row.button, row.caption); });
    ExpectWizardRan(trackerPilot, Reports(), boxes, row.arguments, row.name);
}

INSTANTIATE_TEST_SUITE_P(
    AtsMenu, AtsCheckMenuTable,
    ::testing::Values(
        AtsMenuRow{Menu::IDC_TWO_FACE, "Two Face", "check 200 10.0.0.7", "AT_TwoFaceCheck"},
        AtsMenuRow{Menu::IDC_SCALE_BAR, "Scale Bar", "check 201 10.0.0.7", "AT_ScaleBarCheck"},
        AtsMenuRow{Menu::IDC_ANGLE, "Angle", "check 202 10.0.0.7", "AT_AngleCheck"},
        AtsMenuRow{Menu::IDC_ADM, "ADM", "check 203 10.0.0.7", "AT_ADMCheck"},
        AtsMenuRow{Menu::IDC_SCAN_AXES, "Scan Axes", "compensation 270 10.0.0.7",
                   "AT_ScanAxesCompensation"},
        AtsMenuRow{Menu::IDC_ANGLE_COMPENSATION, "Angle", "compensation 201 10.0.0.7",
                   "AT_AngleCompensation"},
        AtsMenuRow{Menu::IDC_ADM_COMPENSATION, "ADM", "compensation 200 10.0.0.7",
                   "AT_AdmCompensation"}));

class AtsCheckMenuRunTest : public LmfAtsStartTest {
public:
    inline static const QString kPilotKey = QString::fromLatin1(LmfAtsDriverBase::kTrackerPilotKey);

    void TearDown() override {
        AppSettings::Store().remove(kPilotKey);
        LmfAtsStartTest::TearDown();
    }
    ScriptedTrackerPilot trackerPilot;
};

TEST_P(AtsCheckMenuRunTest, TheMenuRunsOnTheReleasedTrackerWhichIsStartedAgain) {
    ASSERT_TRUE(StartOnSimulator());
    AppSettings::Store().setValue(kPilotKey + QStringLiteral("/ApplicationPathAndFilename"),
                                  trackerPilot.Path());
    callback.restartTracker = [this] { return driver->StartTracker(); };
    bool released = false;
    DialogScript menu(Menu::IDD, [&](Dialog& shown) {
        released = !driver->m_status.started && !sim->IsConnected();
        EXPECT_EQ(shown.GetWindowText(), "Ruvav ATS");
        EXPECT_EQ(shown.GetDlgItemText(Menu::kFirstGroup + 2), "Compensations");
        shown.ClickButton(Menu::IDC_SCAN_AXES);
        shown.ClickButton(IDOK);
    });
    MessageBoxScript boxes;
    EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
    EXPECT_TRUE(released);
    EXPECT_EQ(trackerPilot.Calls(), QStringList{"compensation 270 " + driver->GetTrackerIP()});
    EXPECT_EQ(callback.Count("RestartTracker"), 1);
    EXPECT_TRUE(driver->m_status.started);
    EXPECT_TRUE(sim->IsConnected());
    EXPECT_FALSE(QuitMessagePosted());
}

INSTANTIATE_TEST_SUITE_P(Ats, AtsCheckMenuRunTest, ::testing::Values(kLmfAtsDriverRows[1]),
                         LmfAtsRowName);
