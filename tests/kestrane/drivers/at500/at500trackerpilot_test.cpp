// The AT500's Tracker Pilot: a script stands in for the program, a URL
// handler for the browser, settings for the registry.
#include "at500connectedfixture.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"
#include "support/kestrane/scriptedtrackerpilot.h"
#include "support/trackererrortable.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>

namespace {

constexpr const char* kKey = "SOFTWARE\\TrackerPilotAT5xx";
constexpr const char* kPathValue = "ApplicationPathAndFilename";
// Expected on the wizard result boxes and on the question about a missing path. The box for a
// missing key is compared without these flags.
constexpr UINT kForeground = MB_SETFOREGROUND | MB_TOPMOST;

} // namespace

// Records every address the desktop was asked to open.
class OpenedAddresses : public QObject {
    Q_OBJECT
public:
    // Qt calls the handler by its name, so Open has to be a slot of a Q_OBJECT class. While it is
    // registered, http addresses opened through QDesktopServices land in the list and no browser
    // starts.
    OpenedAddresses() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open"); }
    // Unregistered with the object's end, or Qt would go on calling an object that is gone.
    ~OpenedAddresses() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened.append(url.toString()); }
};

class At500TrackerPilotTest : public At500ConnectedTest {
public:
    // The base set-up comes first because it provides the driver used here. The key is removed so
    // that each test starts as if Tracker Pilot had never been installed, and the address set here
    // is the one that returns in the wizard arguments and in the download page.
    void SetUp() override {
        At500ConnectedTest::SetUp();
        AppSettings::Store().remove(QString::fromLatin1(kKey));
        driver->SetTrackerIP("10.0.0.7");
    }
    // The settings outlive the test object, so the key is removed again for whatever runs next.
    void TearDown() override {
        AppSettings::Store().remove(QString::fromLatin1(kKey));
        At500ConnectedTest::TearDown();
    }
    // Writes the value the driver looks up. The path is not checked against the disk, so a test
    // can install a string of any length.
    static void Install(const QString& path) {
        AppSettings::SetValue(QString::fromLatin1(kKey), QString::fromLatin1(kPathValue), path);
    }
    // The key is there, the path is not.
    static void InstallWithoutPath() {
        // Writing some other value is enough to make the key exist, which separates a missing path
        // from a missing key: the two lead to different boxes and only the former is reported.
        AppSettings::SetValue(QString::fromLatin1(kKey), QStringLiteral("Version"), 3);
    }
    // Joins caption and text to one string per box, so that a single comparison covers number,
    // order and wording.
    static QStringList Shown(const MessageBoxScript& boxes) {
        QStringList shown;
        for (const auto& box : boxes.Boxes())
            shown.append(box.caption + ": " + box.text);
        return shown;
    }

    ScriptedTrackerPilot trackerPilot;
    OpenedAddresses browser;
};

// ---- The launchers -----------------------------------------------------------------------

TEST_F(At500TrackerPilotTest, EachLauncherRunsItsCheckWizard) {
    // With the path set directly, the launchers need no settings entry.
    driver->m_strTrackerPilotPath = trackerPilot.Path();
    struct Case {
        const LmfWizard* wizard;
        const char* name;
        const char* arguments;
    };
    // The wizards differ in the number after "check", 200 to 203; the address is the one from
    // SetUp.
    const Case cases[] = {
        {&kLmfTwoFaceCheck, "AT_TwoFaceCheck", "check 200 10.0.0.7"},
        {&kLmfScaleBarCheck, "AT_ScaleBarCheck", "check 201 10.0.0.7"},
        {&kLmfAngleCheck, "AT_AngleCheck", "check 202 10.0.0.7"},
        {&kLmfADMCheck, "AT_ADMCheck", "check 203 10.0.0.7"},
    };
    // Grows by one entry per case because Calls() keeps the runs of the earlier cases too.
    // Comparing the whole list also shows that each launcher started the program exactly once.
    QStringList arguments;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        callback.calls.clear();
        // A new script per case, so that the box count begins at zero.
        MessageBoxScript boxes;
        driver->RunWizard(*c.wizard, false);
        arguments.append(c.arguments);
        EXPECT_EQ(trackerPilot.Calls(), arguments);
        EXPECT_EQ(Reports(), QStringList{QString(c.name) + "|Wizard passed."});
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].caption, c.name);
        EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONINFORMATION | kForeground);
    }
}

TEST_F(At500TrackerPilotTest, EachResultCodeHasItsText) {
    struct Case {
        int code;
        const char* text;
    };
    // Codes 0 to 8 have a text each; 9 and -1 stand for the codes beyond them, above and below,
    // and share the fallback text.
    const Case cases[] = {
        {0, "Wizard passed."},
        {1, "Path to Tracker Pilot Wrong. Ensure proper installation, and run once."},
        {2, "An error occurred while passing parameters to the TP Wizard dll."},
        {3, "The specified wizard type is not supported."},
        {4, "Could not connect to the specified address."},
        {5, "The measurements taken in the process are out of tolerance."},
        {6, "The wizard process was canceled by the user."},
        {7, "An unexpected exception occurred."},
        {8, "An impediment is blocking the start of the wizard."},
        {9, "TP Wizard failed for an unhandled reason."},
        {-1, "TP Wizard failed for an unhandled reason."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Each triple is quiet, interaction mode, box expected. Either the quiet flag or mode 2 is
        // enough to hold back the box, while the report to the host is sent in all three
        // combinations.
        for (const auto& [quiet, mode, box] :
             {std::tuple{false, 0, true}, std::tuple{true, 0, false},
              std::tuple{false, 2, false}}) {
            callback.calls.clear();
            callback.userInteractionMode = mode;
            MessageBoxScript boxes;
            ReportWizardResult(*driver, c.code, "AT_AngleCheck", quiet);
            EXPECT_EQ(Reports(), QStringList{QString("AT_AngleCheck|") + c.text});
            ASSERT_EQ(boxes.Boxes().size(), box ? 1 : 0);
            if (!box)
                continue;
            // The box text ends with a line break that the reported text does not have.
            EXPECT_EQ(boxes.Boxes()[0].text, QString(c.text) + "\r\n");
            EXPECT_EQ(boxes.Boxes()[0].caption, "AT_AngleCheck");
            EXPECT_EQ(boxes.Boxes()[0].icon, c.code == 0 ? MB_ICONINFORMATION : MB_ICONERROR);
        }
    }
}

TEST_F(At500TrackerPilotTest, AProgramsExitCodeIsTheResult) {
    driver->m_strTrackerPilotPath = trackerPilot.Path();
    // 9 is the exit code of the script itself, so the text below shows that the code travels from
    // the ended process through RunWizard into the report.
    trackerPilot.EndWith(9);
    MessageBoxScript boxes;
    driver->RunWizard(kLmfAngleCheck, true);
    EXPECT_EQ(Reports(), QStringList{"AT_AngleCheck|TP Wizard failed for an unhandled reason."});
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << "quiet";
}

TEST_F(At500TrackerPilotTest, AnImpedimentShowsItsErrorTexts) {
    // The fields of a table row are separated by tabs. The row's number, 731, is what the script
    // gives back below.
    TrackerErrorTable table{"731\t1\tDistance error\tThe distance was lost.\tResetting ADM.\n"};
    driver->m_strTrackerPilotPath = trackerPilot.Path();
    // Code 8 comes with a text whose first line is the error number. The report then carries the
    // three texts of row 731 in place of the fixed sentence for code 8, and the second line does
    // not disturb the lookup.
    trackerPilot.EndWith(8, "731\nmore lines\n");
    MessageBoxScript boxes;
    driver->RunWizard(kLmfADMCheck, false);
    EXPECT_EQ(Reports(),
              QStringList{"AT_ADMCheck|Distance error|The distance was lost.|Resetting ADM."});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Distance error");
}

// ---- The check run ----------------------------------------------------------------------

TEST_F(At500TrackerPilotTest, WithoutTheKeyTheTrackersPageIsOffered) {
    // SetUp removed the key and nothing installs it here. Both answers make the check fail; they
    // differ only in whether the page is opened.
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        browser.opened.clear();
        MessageBoxScript boxes(QList<int>{answer});
        EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  "Unable to query registry entry for Tracker Pilot path.\nPlease insure proper "
                  "installation of current Tracker Pilot, and run it once.\n\nPress yes to "
                  "download it now from\nhttp://10.0.0.7");
        EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONERROR);
        EXPECT_EQ(browser.opened, answer == IDYES ? QStringList{"http://10.0.0.7"} : QStringList{});
        EXPECT_TRUE(Reports().isEmpty());
    }
}

TEST_F(At500TrackerPilotTest, AMissingOrOverlongPathIsReportedAndOffersThePage) {
    const QString report = "Tracker Pilot Wizard Error|No registry entry found for Tracker Pilot "
                           "path. Can download from http://10.0.0.7";
    const QString question = "Tracker Pilot Wizard Error: No registry entry found for Tracker "
                             "Pilot path.\nPlease insure proper installation of Tracker Pilot, "
                             "and run it once.\n\nPress yes to download it now from\nhttp://"
                             "10.0.0.7";
    struct Case {
        const char* name;
        std::function<void()> install;
        int mode;
        QStringList boxes;
        QStringList opened;
    };
    // A path of 512 characters is one more than the longest accepted, 511, and is treated like a
    // missing one. In mode 2 the report is still sent, but nobody is asked and therefore no page
    // opens.
    const Case cases[] = {
        {"no value", [] { InstallWithoutPath(); }, 0, {question}, {"http://10.0.0.7"}},
        {"no value, without an operator", [] { InstallWithoutPath(); }, 2, {}, {}},
        {"512 characters do not fit",
         [] { Install(QString(512, QLatin1Char('p'))); },
         0,
         {question},
         {"http://10.0.0.7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case installed, so that a case sees its own entry and no
        // other.
        AppSettings::Store().remove(QString::fromLatin1(kKey));
        c.install();
        callback.calls.clear();
        callback.userInteractionMode = c.mode;
        browser.opened.clear();
        driver->m_strTrackerPilotPath.clear();
        // Yes is ready in every case; in the case without an operator no box takes it, and the
        // empty list of opened addresses confirms that.
        MessageBoxScript boxes(QList<int>{IDYES});
        EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
        EXPECT_EQ(Reports(), QStringList{report});
        EXPECT_EQ(Shown(boxes), c.boxes);
        // The first box may be read only where one is expected.
        if (!c.boxes.isEmpty()) {
            EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONQUESTION | kForeground);
        }
        EXPECT_EQ(browser.opened, c.opened);
        // The overlong path must not be kept, not even cut to fit, or a later run would take it
        // for a valid one.
        EXPECT_TRUE(driver->m_strTrackerPilotPath.isEmpty());
    }
}

TEST_F(At500TrackerPilotTest, A511CharacterPathIsTakenAndTheTrackerLetGoForTheMenu) {
    // The longest path that is accepted; the 512 characters of the previous test are the first
    // length refused.
    const QString path = QString(511, QLatin1Char('p'));
    Install(path);
    // The host's answer to the restart request that follows the menu; the count below shows it is
    // asked once.
    callback.restartTracker = [] { return true; };
    MessageBoxScript boxes;
    EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
    EXPECT_EQ(driver->m_strTrackerPilotPath, path);
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << "the unattended menu is cancelled";
    EXPECT_TRUE(Reports().isEmpty());
    // The tracker is disconnected for the menu, and the restart below is what brings it back.
    EXPECT_TRUE(sim->Log().contains("LmfTracker.Disconnect"));
    EXPECT_EQ(callback.Count("RestartTracker"), 1);

    // The path is already stored from the run above, so the missing tracker alone makes this call
    // fail.
    driver->m_pTracker = nullptr;
    EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
}

#include "at500trackerpilot_test.moc"
