// The AT960/930's Tracker Pilot: a script stands in for the program, a URL
// handler for the browser, settings for the registry.
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/drivers/lmf9x0/tkropchecksdlg_ruvav_lmf_9xx.h"
#include "lmf9x0fixture.h"
#include "support/dialogdriver.h"
#include "support/kestrane/checkmenusupport.h"
#include "support/kestrane/scriptedtrackerpilot.h"
#include "support/trackererrortable.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

namespace {

constexpr const char* kKey = "SOFTWARE\\TrackerPilotAT960";
constexpr const char* kPathValue = "ApplicationPathAndFilename";

// Records every address the desktop was asked to open.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    // The handler is global for the http scheme, so the constructor sets it and the destructor
    // takes it back; in between, http addresses end up in opened and no browser starts. Open is
    // found by name and has to stay a slot.
    OpenedAddresses() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open"); }
    ~OpenedAddresses() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened.append(url.toString()); }
};

} // namespace

class Lmf9x0TrackerPilotTest : public Lmf9x0Test {
public:
    void SetUp() override {
        Lmf9x0Test::SetUp();
        // A path stored by an earlier test would let the driver find a program this test did not
        // provide. TearDown removes the key again for the same reason.
        AppSettings::Store().remove(QString::fromLatin1(kKey));
        driver->SetTrackerIP("10.0.0.9");
        // Set directly, so the wizard tests need no lookup in the settings; the check run test
        // clears it to force the lookup.
        driver->trackerPilotPath = trackerPilot.Path();
    }
    void TearDown() override {
        AppSettings::Store().remove(QString::fromLatin1(kKey));
        Lmf9x0Test::TearDown();
    }
    QStringList Reports() const { return Texts(QStringLiteral("OnReportDataAvailable")); }

    ScriptedTrackerPilot trackerPilot;
    OpenedAddresses browser;
};

// The command line is made of the kind, the wizard's number and the tracker's address. Numbers
// repeat between the kinds, as in check 200 and compensation 200, so only both together name a
// wizard.
TEST_F(Lmf9x0TrackerPilotTest, EachLauncherRunsItsWizardByKindAndNumber) {
    struct Case {
        const LmfWizard* wizard;
        const char* label;
        const char* arguments;
    };
    const Case cases[] = {
        {&kLmfTwoFaceCheck, "AT_TwoFaceCheck", "check 200 10.0.0.9"},
        {&kLmfScaleBarCheck, "AT_ScaleBarCheck", "check 201 10.0.0.9"},
        {&kLmfAngleCheck, "AT_AngleCheck", "check 202 10.0.0.9"},
        {&kLmfADMCheck, "AT_ADMCheck", "check 203 10.0.0.9"},
        {&kLmfTipCheck, "AT_TipCheck", "check 204 10.0.0.9"},
        {&kLmfProbeCheck, "AT_ProbeCheck", "check 205 10.0.0.9"},
        {&kLmfMeasurementCheck3D, "AT9xx_MeasurementCheck3D", "check 100 10.0.0.9"},
        {&kLmfAdmCompensation, "AT_AdmCompensation", "compensation 200 10.0.0.9"},
        {&kLmfAngleCompensation, "AT_AngleCompensation", "compensation 201 10.0.0.9"},
        {&kLmfTipCompensation, "AT_TipCompensation", "compensation 202 10.0.0.9"},
        {&kLmfStylusCompensation, "AT9xx_StylusCompensation", "compensation 100 10.0.0.9"},
        {&kLmfShankCompensation, "AT9xx_ShankCompensation", "compensation 101 10.0.0.9"},
        {&kLmfCreateVirtualStylus, "AT9xx_CreateVirtualStylus", "compensation 102 10.0.0.9"},
        {&kLmfEditVirtualStylus, "AT9xx_EditVirtualStylus", "compensation 103 10.0.0.9"},
    };
    // Grows with the loop, because Calls lists the starts of the program since the fixture was
    // made, not just the last one.
    QStringList arguments;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        callback.calls.clear();
        MessageBoxScript boxes;
        driver->RunWizard(*c.wizard, false);
        arguments.append(c.arguments);
        EXPECT_EQ(trackerPilot.Calls(), arguments);
        EXPECT_EQ(Reports(), QStringList{QString(c.label) + "|Wizard passed."});
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.label);
        EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONINFORMATION));
    }
}

TEST_F(Lmf9x0TrackerPilotTest, TheProgramsExitCodeIsReportedWithItsTextAndIcon) {
    // 8 is left out because it takes its text from the error table and has a test of its own. 9
    // has no text of its own and gets the one for an unhandled reason.
    const QList<QPair<int, const char*>> results = {
        {0, "Wizard passed."},
        {1, "Path to Tracker Pilot Wrong. Ensure proper installation, and run once."},
        {2, "An error occurred while passing parameters to the TP Wizard dll."},
        {3, "The specified wizard type is not supported."},
        {4, "Could not connect to the specified address."},
        {5, "The measurements taken in the process are out of tolerance."},
        {6, "The wizard process was canceled by the user."},
        {7, "An unexpected exception occurred."},
        {9, "TP Wizard failed for an unhandled reason."},
    };
    for (const auto& [code, text] : results) {
        SCOPED_TRACE(code);
        trackerPilot.EndWith(code);
        // Quiet, without an operator, and with one.
        for (const auto& [quiet, mode, box] :
             {std::tuple{true, 0, false}, std::tuple{false, 2, false},
              std::tuple{false, 0, true}}) {
            callback.calls.clear();
            callback.userInteractionMode = mode;
            MessageBoxScript boxes;
            driver->RunWizard(kLmfShankCompensation, quiet);
            EXPECT_EQ(Reports(), QStringList{QString("AT9xx_ShankCompensation|") + text});
            // A box needs both an operator, mode 0, and a run that is not quiet; the report goes
            // out in each of the three combinations.
            ASSERT_EQ(boxes.Boxes().size(), box ? 1 : 0);
            if (!box)
                continue;
            // The report carries the bare text, while the box adds a line end to it.
            EXPECT_EQ(boxes.Boxes()[0].text, QString(text) + "\r\n");
            EXPECT_EQ(boxes.Boxes()[0].icon, UINT(code == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
        }
    }
}

TEST_F(Lmf9x0TrackerPilotTest, AnImpedimentShowsItsDescriptionOrNothingAtAll) {
    // The fields are separated by tabs: the code, a number and three texts. The texts come back in
    // the report joined by bars, and the first of them becomes the box's caption.
    TrackerErrorTable table{"731\t1\tDistance error\tThe distance was lost.\tResetting ADM.\n"};
    // Exit code 8 comes with the error's own code, here 731, and the table supplies the text for
    // it. The line end after the number must not spoil the lookup.
    trackerPilot.EndWith(8, "731\n");
    MessageBoxScript boxes;
    driver->RunWizard(kLmfTipCheck, false);
    EXPECT_EQ(Reports(),
              QStringList{"AT_TipCheck|Distance error|The distance was lost.|Resetting ADM."});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Distance error");
    EXPECT_FALSE(Reports().join('|').contains("An impediment is blocking"));

    // Quiet, or without an operator: reported, never shown.
    for (const auto& [quiet, mode] : {std::pair{true, 0}, std::pair{false, 2}}) {
        callback.calls.clear();
        callback.userInteractionMode = mode;
        MessageBoxScript silent;
        driver->RunWizard(kLmfTipCheck, quiet);
        EXPECT_EQ(Reports().size(), 1);
        EXPECT_TRUE(silent.Boxes().isEmpty());
    }
    // Back to an operator being there, so that the silence below comes from the unknown code and
    // not from the mode.
    callback.userInteractionMode = 0;

    // A code the table does not know: no report, no box.
    callback.calls.clear();
    trackerPilot.EndWith(8, "999\n");
    MessageBoxScript none;
    driver->RunWizard(kLmfTipCheck, false);
    EXPECT_TRUE(callback.calls.isEmpty());
    EXPECT_TRUE(none.Boxes().isEmpty());
}

TEST_F(Lmf9x0TrackerPilotTest, AMissingProgramGivesResultOne) {
    // There is no program at this path, so there is no exit code to read; the driver has to report
    // the same text as for exit code 1.
    driver->trackerPilotPath = trackerPilot.Path() + ".missing";
    driver->RunWizard(kLmfAdmCompensation, true);
    EXPECT_EQ(Reports(),
              QStringList{"AT_AdmCompensation|Path to Tracker Pilot Wrong. Ensure proper "
                          "installation, and run once."});
}

TEST_F(Lmf9x0TrackerPilotTest, TheCheckRunFindsTheProgramOrOffersTheTrackersPage) {
    StartOnSimulator();
    driver->SetTrackerIP("10.0.0.9");
    // Without a path in the driver and with the key removed in SetUp, the program cannot be found.
    // The run then offers the tracker's page and returns false.
    driver->trackerPilotPath.clear();
    {
        MessageBoxScript boxes(QList<int>{IDYES});
        EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_TRUE(boxes.Boxes()[0].text.endsWith("http://10.0.0.9"));
        EXPECT_EQ(browser.opened, QStringList{"http://10.0.0.9"}) << "opened as an address only";
    }
    // From here the lookup succeeds, and the path found is kept in the driver, as the check after
    // the run shows.
    AppSettings::SetValue(QString::fromLatin1(kKey), QString::fromLatin1(kPathValue),
                          trackerPilot.Path());
    // The host does the restart after the menu. It is bound to the driver's own start, so
    // m_Status.started is true again at the end.
    callback.restartTracker = [this] { return driver->StartTracker(); };
    bool released = false;
    DialogScript menu(TkrOpChecksDlg_Ruvav_LMF_9xx::IDD, [&](Dialog& shown) {
        // Recorded while the menu is open, because by the time the run returns the tracker has
        // been restarted and the state is gone.
        released = !driver->m_Status.started && !sim->IsConnected();
        EXPECT_EQ(shown.GetWindowText(), "Ruvav 9xx");
        shown.ClickButton(TkrOpChecksDlg_Ruvav_LMF_9xx::IDC_SHANK);
        shown.ClickButton(IDOK);
    });
    MessageBoxScript boxes;
    EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
    EXPECT_EQ(driver->trackerPilotPath, trackerPilot.Path());
    EXPECT_TRUE(released) << "the menu runs on the released tracker";
    EXPECT_EQ(trackerPilot.Calls(), QStringList{"compensation 101 10.0.0.9"});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, "AT9xx_ShankCompensation");
    EXPECT_EQ(callback.Count("RestartTracker"), 1);
    EXPECT_TRUE(driver->m_Status.started);
    EXPECT_TRUE(sim->IsConnected());
    EXPECT_FALSE(QuitMessagePosted());

    // A restart that fails tells the operator and ends the program.
    callback.restartTracker = nullptr;
    MessageBoxScript failed;
    EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
    ASSERT_EQ(failed.Boxes().size(), 2);
    EXPECT_EQ(failed.Boxes()[1].text,
              "Could not re-start the tracker after running Tracker Pilot.");
    EXPECT_TRUE(QuitMessagePosted());
    ResetQuitMessage();
}

// Every button of the menu with the wizard it starts; the template hides
// and disables some, which start theirs once enabled, and two start nothing.
struct Lmf9x0MenuRow {
    int button;
    const char* caption;
    bool hidden;
    // Null, like name, for the two buttons that start no wizard.
    const char* arguments;
    const char* name;
};

class Lmf9x0CheckMenuTable : public Lmf9x0TrackerPilotTest,
                             public ::testing::WithParamInterface<Lmf9x0MenuRow> {};

TEST_P(Lmf9x0CheckMenuTable, TheButtonStartsItsWizardOrNothing) {
    const Lmf9x0MenuRow& row = GetParam();
    MessageBoxScript boxes;
    TkrOpChecksDlg_Ruvav_LMF_9xx menu(driver.get());
    // The script clicks while the modal menu is open and has to end with IDOK, or the menu would
    // not return.
    RunModalWithScript(menu, [&](TkrOpChecksDlg_Ruvav_LMF_9xx& shown) {
        EXPECT_EQ(shown.GetDlgItemText(row.button), row.caption);
        EXPECT_EQ(shown.GetDlgItem(row.button)->isHidden(), row.hidden);
        // A button the template hides cannot be clicked, so the click returns false and no program
        // may have run. After EnableItem the same click has to work.
        EXPECT_EQ(shown.ClickButton(row.button), !row.hidden);
        if (row.hidden) {
            EXPECT_TRUE(trackerPilot.Calls().isEmpty());
            shown.EnableItem(row.button, true);
            EXPECT_TRUE(shown.ClickButton(row.button));
        }
        shown.ClickButton(IDOK);
    });
    // Runs after the menu has closed; the null arguments of the last two rows stand for a button
    // after which no wizard may have run.
    ExpectWizardRan(trackerPilot, Reports(), boxes, row.arguments, row.name);
}

using Menu9xx = TkrOpChecksDlg_Ruvav_LMF_9xx;
// The captions alone do not tell the buttons apart: Angle, ADM and Stylus each appear twice with
// different results, so the rows go by control id.
INSTANTIATE_TEST_SUITE_P(
    Lmf9x0Menu, Lmf9x0CheckMenuTable,
    ::testing::Values(
        Lmf9x0MenuRow{Menu9xx::IDC_TWO_FACE, "Two Face", false, "check 200 10.0.0.9",
                      "AT_TwoFaceCheck"},
        Lmf9x0MenuRow{Menu9xx::IDC_SCALE_BAR, "Scale Bar", false, "check 201 10.0.0.9",
                      "AT_ScaleBarCheck"},
        Lmf9x0MenuRow{Menu9xx::IDC_TIP_CHECK, "Tip Check", false, "check 204 10.0.0.9",
                      "AT_TipCheck"},
        Lmf9x0MenuRow{Menu9xx::IDC_ANGLE, "Angle", false, "check 202 10.0.0.9", "AT_AngleCheck"},
        Lmf9x0MenuRow{Menu9xx::IDC_ADM, "ADM", false, "check 203 10.0.0.9", "AT_ADMCheck"},
        Lmf9x0MenuRow{Menu9xx::IDC_PROBE, "Probe", false, "check 205 10.0.0.9", "AT_ProbeCheck"},
        Lmf9x0MenuRow{Menu9xx::IDC_MEASUREMENT_3D, "Measurement 3D", true, "check 100 10.0.0.9",
                      "AT9xx_MeasurementCheck3D"},
        Lmf9x0MenuRow{Menu9xx::IDC_TIP, "Tip", false, "compensation 202 10.0.0.9",
                      "AT_TipCompensation"},
        Lmf9x0MenuRow{Menu9xx::IDC_ANGLE_COMPENSATION, "Angle", false, "compensation 201 10.0.0.9",
                      "AT_AngleCompensation"},
        Lmf9x0MenuRow{Menu9xx::IDC_ADM_COMPENSATION, "ADM", false, "compensation 200 10.0.0.9",
                      "AT_AdmCompensation"},
        Lmf9x0MenuRow{Menu9xx::IDC_STYLUS, "Stylus", false, "compensation 100 10.0.0.9",
                      "AT9xx_StylusCompensation"},
        Lmf9x0MenuRow{Menu9xx::IDC_SHANK, "Shank", false, "compensation 101 10.0.0.9",
                      "AT9xx_ShankCompensation"},
        Lmf9x0MenuRow{Menu9xx::IDC_CREATE_VIRTUAL_STYLUS, "Create Virt. Stylus", true,
                      "compensation 102 10.0.0.9", "AT9xx_CreateVirtualStylus"},
        Lmf9x0MenuRow{Menu9xx::IDC_EDIT_VIRTUAL_STYLUS, "Edit Virt. Stylus", true,
                      "compensation 103 10.0.0.9", "AT9xx_EditVirtualStylus"},
        Lmf9x0MenuRow{Menu9xx::IDC_MEASUREMENT_6D, "Measurement 6D", true, nullptr, nullptr},
        Lmf9x0MenuRow{Menu9xx::IDC_STYLUS_CHECK, "Stylus", true, nullptr, nullptr}));

#include "lmf9x0trackerpilot_test.moc"
