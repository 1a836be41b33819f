// The AT960/930's Tracker Pilot: a script stands in for the program, a URL
// handler for the browser, settings for the registry.
#include "framework/settings.h"
#include "lmf9x0fixture.h"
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
        AppSettings::Store().remove(QString::fromLatin1(kKey));
        driver->SetTrackerIP("10.0.0.9");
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

TEST_F(Lmf9x0TrackerPilotTest, EachLauncherRunsItsWizardByKindAndNumber) {
    struct Case {
        void (RuvavLMFLowLevel::*launcher)(bool);
        const char* label;
        const char* arguments;
    };
    const Case cases[] = {
        {&RuvavLMFLowLevel::RunTwoFaceCheckWizard, "AT_TwoFaceCheck", "check 200 10.0.0.9"},
        {&RuvavLMFLowLevel::RunScaleBarCheckWizard, "AT_ScaleBarCheck", "check 201 10.0.0.9"},
        {&RuvavLMFLowLevel::RunAngleCheckWizard, "AT_AngleCheck", "check 202 10.0.0.9"},
        {&RuvavLMFLowLevel::RunADMCheckWizard, "AT_ADMCheck", "check 203 10.0.0.9"},
        {&RuvavLMFLowLevel::RunTipCheckWizard, "AT_TipCheck", "check 204 10.0.0.9"},
        {&RuvavLMFLowLevel::RunProbeCheckWizard, "AT_ProbeCheck", "check 205 10.0.0.9"},
        {&RuvavLMFLowLevel::RunMeasurementCheck3DWizard, "AT9xx_MeasurementCheck3D",
         "check 100 10.0.0.9"},
        {&RuvavLMFLowLevel::RunAdmCompensationWizard, "AT_AdmCompensation",
         "compensation 200 10.0.0.9"},
        {&RuvavLMFLowLevel::RunAngleCompensationWizard, "AT_AngleCompensation",
         "compensation 201 10.0.0.9"},
        {&RuvavLMFLowLevel::RunTipCompensationWizard, "AT_TipCompensation",
         "compensation 202 10.0.0.9"},
        {&RuvavLMFLowLevel::RunStylusCompensationWizard, "AT9xx_StylusCompensation",
         "compensation 100 10.0.0.9"},
        {&RuvavLMFLowLevel::RunShankCompensationWizard, "AT9xx_ShankCompensation",
         "compensation 101 10.0.0.9"},
        {&RuvavLMFLowLevel::RunCreateVirtualStylusWizard, "AT9xx_CreateVirtualStylus",
         "compensation 102 10.0.0.9"},
        {&RuvavLMFLowLevel::RunEditVirtualStylusWizard, "AT9xx_EditVirtualStylus",
         "compensation 103 10.0.0.9"},
    };
    QStringList arguments;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        callback.calls.clear();
        MessageBoxScript boxes;
        ((*driver).*c.launcher)(false);
        arguments.append(c.arguments);
        EXPECT_EQ(trackerPilot.Calls(), arguments);
        EXPECT_EQ(Reports(), QStringList{QString(c.label) + "|Wizard passed."});
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.label);
        EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONINFORMATION));
    }
}

TEST_F(Lmf9x0TrackerPilotTest, TheProgramsExitCodeIsReportedWithItsTextAndIcon) {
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
            driver->RunShankCompensationWizard(quiet);
            EXPECT_EQ(Reports(), QStringList{QString("AT9xx_ShankCompensation|") + text});
            ASSERT_EQ(boxes.Boxes().size(), box ? 1 : 0);
            if (!box)
                continue;
            EXPECT_EQ(boxes.Boxes()[0].text, QString(text) + "\r\n");
            EXPECT_EQ(boxes.Boxes()[0].icon, UINT(code == 0 ? MB_ICONINFORMATION : MB_ICONERROR));
        }
    }
}

TEST_F(Lmf9x0TrackerPilotTest, AnImpedimentShowsItsDescriptionOrNothingAtAll) {
    TrackerErrorTable table{"731\t1\tDistance error\tThe distance was lost.\tResetting ADM.\n"};
    trackerPilot.EndWith(8, "731\n");
    MessageBoxScript boxes;
    driver->RunTipCheckWizard(false);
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
        driver->RunTipCheckWizard(quiet);
        EXPECT_EQ(Reports().size(), 1);
        EXPECT_TRUE(silent.Boxes().isEmpty());
    }
    callback.userInteractionMode = 0;

    // A code the table does not know: no report, no box.
    callback.calls.clear();
    trackerPilot.EndWith(8, "999\n");
    MessageBoxScript none;
    driver->RunTipCheckWizard(false);
    EXPECT_TRUE(callback.calls.isEmpty());
    EXPECT_TRUE(none.Boxes().isEmpty());
}

TEST_F(Lmf9x0TrackerPilotTest, AMissingProgramGivesResultOne) {
    driver->trackerPilotPath = trackerPilot.Path() + ".missing";
    driver->RunAdmCompensationWizard(true);
    EXPECT_EQ(Reports(),
              QStringList{"AT_AdmCompensation|Path to Tracker Pilot Wrong. Ensure proper "
                          "installation, and run once."});
}

TEST_F(Lmf9x0TrackerPilotTest, TheCheckRunFindsTheProgramOrOffersTheTrackersPage) {
    StartOnSimulator();
    driver->SetTrackerIP("10.0.0.9");
    driver->trackerPilotPath.clear();
    {
        MessageBoxScript boxes(QList<int>{IDYES});
        EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_TRUE(boxes.Boxes()[0].text.endsWith("http://10.0.0.9"));
        EXPECT_EQ(browser.opened, QStringList{"http://10.0.0.9"}) << "opened as an address only";
    }
    AppSettings::SetValue(QString::fromLatin1(kKey), QString::fromLatin1(kPathValue),
                          trackerPilot.Path());
    MessageBoxScript boxes;
    AppLog::TakeRecentLines();
    EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
    EXPECT_EQ(driver->trackerPilotPath, trackerPilot.Path());
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_TRUE(AppLog::TakeRecentLines().join("\n").contains(
        "the Tracker Pilot check dialog (TkrOpChecksDlg_Ruvav_LMF_9xx) is not part of this build"));
    EXPECT_TRUE(driver->lmfTracker) << "the tracker is kept";
    EXPECT_TRUE(trackerPilot.Calls().isEmpty());
}

#include "lmf9x0trackerpilot_test.moc"
