// The maker's tools on the fake server: a script stands in for Tracker
// Pilot, a URL handler for the browser, settings for the registry.
#include "esdriverfixture.h"
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/emscon/tkropchecksdlg_ruvav_es_9xx.h"
#include "kestrane/trackerdialogs/tkropchecks_emscon_buiortp.h"
#include "kestrane/trackerdialogs/tkropchecksdlg_ruvav_es_4xx.h"
#include "support/dialogdriver.h"
#include "support/kestrane/checkmenusupport.h"
#include "support/kestrane/scriptedtrackerpilot.h"
#include "support/trackererrortable.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrl>

namespace {

constexpr const char* kTrackerPilotKey = "Software\\TrackerPilot";
constexpr const char* kTMacKey = "SOFTWARE\\TrackerPilotTMac";
// The same value name is read under both keys, so the key alone decides whether the ordinary or
// the T-Mac installation is found.
constexpr const char* kPathValue = "ApplicationPathAndFilename";
constexpr const char* kDownloadPage = "https://downloads.example/trackerpilot";
// Combined with the icon and button flags in the expected box types, so a box that lost its
// foreground or topmost flag fails the comparison.
constexpr UINT kForeground = MB_SETFOREGROUND | MB_TOPMOST;

} // namespace

// Records every address the desktop was asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Both schemes are taken over because the web application is opened over http and the download
    // page over https. Qt calls the handler by its name, so Open has to remain a slot with this
    // exact spelling.
    UrlRecorder() {
        QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "Open");
    }
    // The handlers are global to the process and must not go on pointing at a recorder that has
    // gone.
    ~UrlRecorder() override {
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened.append(url.toString()); }
};

template <typename Driver> class EsToolsTest : public EsDriverTest<Driver> {
protected:
    // Every test starts as if nothing were installed, whatever an earlier one left in the
    // settings. The download page is fixed here because the boxes quote it and the browser is sent
    // to it.
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        ForgetInstallation();
        AppSettings::WriteProfileString(QStringLiteral("TrackerPilot"),
                                        QStringLiteral("DownloadPage"),
                                        QString::fromLatin1(kDownloadPage));
    }
    void TearDown() override {
        ForgetInstallation();
        AppSettings::Store().remove(QStringLiteral("TrackerPilot"));
        EsDriverTest<Driver>::TearDown();
    }
    // Removing a key takes the values below it along, so this undoes Install as well as
    // InstallWithoutPath. Tests that loop over several installations call it between the cases.
    static void ForgetInstallation() {
        AppSettings::Store().remove(QString::fromLatin1(kTrackerPilotKey));
        AppSettings::Store().remove(QString::fromLatin1(kTMacKey));
    }
    static void Install(const char* key, const QString& path) {
        AppSettings::SetValue(QString::fromLatin1(key), QString::fromLatin1(kPathValue), path);
    }
    // The key is there, the path is not.
    static void InstallWithoutPath(const char* key) {
        // Writing a value of another name is enough to create the key, which separates "no key"
        // from "key without a path" in the tests below.
        AppSettings::SetValue(QString::fromLatin1(key), QStringLiteral("Version"), 3);
    }
    // Each report is one string with its parts joined by a bar, such as "AT_AngleCheck|" followed
    // by the result text. The explicit this is needed because the base class depends on the
    // template parameter.
    QStringList Reports() const { return this->ArgsOf("OnReportDataAvailable"); }

    ScriptedTrackerPilot trackerPilot;
    UrlRecorder browser;
};

// ---- Wizard slots and runners -------------------------------------------------------------

template <typename Driver> using EsWizardSlotTest = EsToolsTest<Driver>;
TYPED_TEST_SUITE(EsWizardSlotTest, EsDrivers);

// All eight slots are called on every driver. A driver without a given wizard must ignore the
// call, so the list of started programs shows exactly which wizards it has.
TYPED_TEST(EsWizardSlotTest, EachSlotRunsItsWizardWithTheTrackersAddress) {
    auto& d = *this->driver;
    d.trackerPilotPath = this->trackerPilot.Path();
    d.TPWizardTwoFaceCheck();
    d.TPWizardScaleBarCheck();
    d.TPWizardAngleCheck();
    d.TPWizardADMCheck();
    d.TPWizardTipCheck();
    d.TPWizardAdmCompensation();
    d.TPWizardAngleCompensation();
    d.TPWizardTipCompensation();
    QStringList expected;
    if (!this->IsAT9xx()) {
        expected = {"check 200 127.0.0.1",        "check 201 127.0.0.1",
                    "check 202 127.0.0.1",        "check 203 127.0.0.1",
                    "check 204 127.0.0.1",        "compensation 200 127.0.0.1",
                    "compensation 201 127.0.0.1", "compensation 202 127.0.0.1"};
        // Indexes 4 and 7, the tip check "check 204" and the tip compensation "compensation 202",
        // are left out for the AT401, so six of the eight calls remain. The AT9xx expects an empty
        // list.
        if (this->IsAT401())
            expected = {expected[0], expected[1], expected[2],
                        expected[3], expected[5], expected[6]};
    }
    EXPECT_EQ(this->trackerPilot.Calls(), expected);
    // The count ties boxes to programs: a slot the driver ignores must not show a result box
    // either.
    EXPECT_EQ(this->boxes.Boxes().size(), expected.size()) << "one result box per wizard";
}

TYPED_TEST(EsWizardSlotTest, TheTMacRunnersBelongToTheAT9xx) {
    auto& d = *this->driver;
    d.tmacTrackerPilotPath = this->trackerPilot.Path();
    // The range goes one step beyond both ends. 0 to 2 become checks 100 to 102 and 3 to 6 become
    // compensations 100 to 103, while -1 and 7 start nothing. That leaves seven calls on the
    // AT9xx.
    for (int which = -1; which <= 7; ++which)
        d.RunTMacWizard(which, true);
    const QStringList expected =
        this->IsAT9xx() ? QStringList{"check 100 127.0.0.1",        "check 101 127.0.0.1",
                                      "check 102 127.0.0.1",        "compensation 100 127.0.0.1",
                                      "compensation 101 127.0.0.1", "compensation 102 127.0.0.1",
                                      "compensation 103 127.0.0.1"}
                        : QStringList{};
    EXPECT_EQ(this->trackerPilot.Calls(), expected);
    EXPECT_TRUE(this->boxes.Boxes().isEmpty()) << "quiet runs show nothing";
}

class EsWizardResultTest : public EsToolsTest<Ruvav403ESLowLevel> {};

TEST_F(EsWizardResultTest, EachCodeIsReportedWithItsTextAndBox) {
    // Code 8 is missing on purpose, as it takes its text from the error table and has a test of
    // its own. Code 9 has no meaning assigned and falls to the general text.
    const struct {
        int code;
        const char* text;
        UINT icon;
    } cases[] = {
        {0, "Wizard passed.", MB_ICONINFORMATION},
        {1, "Path to Tracker Pilot Wrong. Ensure proper installation, and run once.", MB_ICONERROR},
        {2, "An error occurred while passing parameters to the TP Wizard dll.", MB_ICONERROR},
        {3, "The specified wizard type is not supported.", MB_ICONERROR},
        {4, "Could not connect to the specified address.", MB_ICONERROR},
        {5, "The measurements taken in the process are out of tolerance.", MB_ICONERROR},
        {6, "The wizard process was canceled by the user.", MB_ICONERROR},
        {7, "An unexpected exception occurred.", MB_ICONERROR},
        {9, "TP Wizard failed for an unhandled reason.", MB_ICONERROR},
    };
    driver->trackerPilotPath = trackerPilot.Path();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The recorded calls are cleared and the box script is made anew for each code, so the
        // exact comparisons below see one run at a time.
        callback.calls.clear();
        MessageBoxScript script;
        trackerPilot.EndWith(c.code);
        driver->TPWizardTwoFaceCheck();
        EXPECT_EQ(Reports(), QStringList{QStringLiteral("AT_TwoFaceCheck|") + c.text});
        ASSERT_EQ(script.Boxes().size(), 1);
        EXPECT_EQ(script.Boxes()[0].caption, QStringLiteral("AT_TwoFaceCheck"));
        // The box shows the same text as the report but with a line break at its end, so the two
        // strings cannot be compared with each other directly.
        EXPECT_EQ(script.Boxes()[0].text, QString::fromUtf8(c.text) + QStringLiteral("\r\n"));
        EXPECT_EQ(script.Boxes()[0].type, c.icon | kForeground);
    }
}

TEST_F(EsWizardResultTest, AnImpedimentShowsItsErrorTextsInstead) {
    // One tab-separated row for error 731, holding the three texts that the report must repeat in
    // the same order.
    TrackerErrorTable table{"731\t1\tDistance error\tThe distance was lost.\tResetting ADM.\n"};
    driver->trackerPilotPath = trackerPilot.Path();
    // The first line of the text names the error to look up, and the line after it must not
    // disturb the lookup. The report then carries the table's texts in place of a wizard result,
    // and the box takes the error's title as its caption.
    trackerPilot.EndWith(8, "731\nmore lines\n");
    driver->TPWizardAdmCompensation();
    EXPECT_EQ(Reports(), QStringList{QStringLiteral(
                             "AT_AdmCompensation|Distance error|The distance was lost.|Resetting "
                             "ADM.")});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Distance error"));
}

TEST_F(EsWizardResultTest, AProgramThatCannotStartReportsAWrongPath) {
    // Nothing exists at this path, so no exit code can come back. The failure to start is reported
    // with the same text as exit code 1.
    driver->trackerPilotPath = trackerPilot.Path() + QStringLiteral("-missing");
    driver->TPWizardAngleCheck();
    EXPECT_EQ(Reports(),
              QStringList{QStringLiteral("AT_AngleCheck|Path to Tracker Pilot Wrong. Ensure proper "
                                         "installation, and run once.")});
}

class EsTMacResultTest : public EsToolsTest<RuvavESLowLevel> {};

TEST_F(EsTMacResultTest, TheResultBoxOnlyWhenLoudAndBoxesMayBeShown) {
    driver->tmacTrackerPilotPath = trackerPilot.Path();
    trackerPilot.EndWith(5);
    const QString lines = QStringLiteral(
        "AT9xx_ShankCompensation|The measurements taken in the process are out of tolerance.");
    // The three runs differ in one condition at a time: loud, then quiet, then loud with
    // interaction mode 2. All three send the report, but the single box expected below belongs to
    // the first run.
    driver->RunTMacWizard(4, false);
    driver->RunTMacWizard(4, true);
    callback.userInteractionMode = 2;
    driver->RunTMacWizard(4, false);
    EXPECT_EQ(Reports(), QStringList({lines, lines, lines}));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("AT9xx_ShankCompensation"));
    EXPECT_EQ(boxes.Boxes()[0].type, MB_ICONERROR | kForeground);
}

// ---- Automated T-Mac checks ---------------------------------------------------------------

class EsAutomatedChecksTest : public EsToolsTest<RuvavESLowLevel> {
protected:
    void SetUp() override {
        EsToolsTest<RuvavESLowLevel>::SetUp();
        ASSERT_TRUE(Start());
        // The start leaves calls of its own in the record. Without this, counts such as the one
        // for RestartTracker would not describe the run alone.
        callback.calls.clear();
        // The tracker service starts the tracker again on a new connection.
        callback.restartTracker = [this] {
            // The answers are scripted again before the start, so the new connection finds the
            // tracker in the same condition as the first one did.
            ScriptTracker(server, tracker);
            return driver->StartTracker();
        };
    }
    // The server's connection counter runs on through the whole test, so the difference across the
    // call is what tells whether this run connected again: 1 after a release and restart, 0 if the
    // link was kept.
    bool Run(int which) {
        const int connections = server.connections;
        const bool result = driver->RunAutomatedMfcrChecks_Cals(which);
        newConnections = server.connections - connections;
        return result;
    }
    int newConnections = 0;
};

TEST_F(EsAutomatedChecksTest, WithoutTheKeyItOffersTheDownloadAndKeepsTheTracker) {
    // Yes in the planned answer must lead to the download page, which the recorder catches instead
    // of a real browser.
    boxes.Plan(IDYES);
    EXPECT_FALSE(Run(0));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_TRUE(boxes.Boxes()[0].text.startsWith(
        QStringLiteral("Unable to query registry entry for TMAC Tracker Pilot path.\n")));
    EXPECT_TRUE(boxes.Boxes()[0].text.endsWith(QStringLiteral("now from\n") + kDownloadPage));
    EXPECT_EQ(boxes.Boxes()[0].type, MB_YESNO | MB_ICONERROR | kForeground);
    EXPECT_EQ(browser.opened, QStringList{kDownloadPage});
    // The installation is checked before the tracker is released, so a missing key costs neither
    // the connection nor the started state.
    EXPECT_TRUE(driver->GetTkrStatus().started);
    EXPECT_TRUE(driver->GetSocket()->HasHandle());
    EXPECT_TRUE(trackerPilot.Calls().isEmpty());
}

TEST_F(EsAutomatedChecksTest, AMissingOrTooLongPathIsReportedAndAsked) {
    // A path of 512 characters is treated just like a missing value, with the same report and the
    // same question. The length is ignored in the row that writes no path.
    const struct {
        const char* label;
        bool writePath;
        qsizetype pathLength;
    } cases[] = {{"no value", false, 0}, {"512 characters", true, 512}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        callback.calls.clear();
        // Answering No must leave the browser untouched; the other answer is covered by the test
        // without the key.
        MessageBoxScript script({IDNO});
        if (c.writePath)
            Install(kTMacKey, QString(c.pathLength, QLatin1Char('p')));
        else
            InstallWithoutPath(kTMacKey);
        EXPECT_FALSE(Run(1));
        EXPECT_EQ(
            Reports(),
            QStringList{
                QStringLiteral("TMAC Tracker Pilot Wizard Error|No registry entry found for TMAC "
                               "Tracker Pilot path. Can download Tracker Pilot from ") +
                kDownloadPage});
        ASSERT_EQ(script.Boxes().size(), 1);
        EXPECT_TRUE(script.Boxes()[0].text.startsWith(
            QStringLiteral("No registry entry found for TMAC Tracker Pilot path.\n")));
        EXPECT_TRUE(browser.opened.isEmpty());
        EXPECT_TRUE(driver->GetTkrStatus().started);
        ForgetInstallation();
    }
    // In mode 2 the run still fails, but without a question, since a box would hold up a host that
    // nobody is watching.
    callback.userInteractionMode = 2;
    InstallWithoutPath(kTMacKey);
    MessageBoxScript remote;
    EXPECT_FALSE(Run(1));
    EXPECT_TRUE(remote.Boxes().isEmpty()) << "no box for the host's own run";
}

TEST_F(EsAutomatedChecksTest, ReleasesRunsTheWizardAndRestartsOnANewConnection) {
    Install(kTMacKey, trackerPilot.Path());
    trackerPilot.EndWith(0);
    // Number 4 lies past the three checks, so it is the second compensation, "compensation 101".
    // True together with one RestartTracker call and one new connection shows the full round of
    // release, wizard and restart.
    EXPECT_TRUE(Run(4));
    EXPECT_EQ(trackerPilot.Calls(), QStringList{"compensation 101 127.0.0.1"});
    EXPECT_EQ(Reports().value(0), QStringLiteral("AT9xx_ShankCompensation|Wizard passed."));
    EXPECT_EQ(callback.Count(QStringLiteral("RestartTracker")), 1);
    EXPECT_EQ(newConnections, 1);
    EXPECT_TRUE(driver->GetTkrStatus().started);
    // The path read from the settings is kept in the driver, where the wizard runner takes it
    // from.
    EXPECT_EQ(driver->tmacTrackerPilotPath, trackerPilot.Path());
    EXPECT_TRUE(boxes.Boxes().isEmpty()) << "the automated run shows no result box";
    EXPECT_FALSE(QuitMessagePosted());
}

TEST_F(EsAutomatedChecksTest, AnUnknownWizardOnlyRestarts) {
    Install(kTMacKey, trackerPilot.Path());
    // Seven is one past the last wizard. The number is not checked before the release, so the
    // tracker still goes through a full disconnect and reconnect, and the result is true although
    // no program ran.
    EXPECT_TRUE(Run(7));
    EXPECT_TRUE(trackerPilot.Calls().isEmpty());
    EXPECT_EQ(callback.Count(QStringLiteral("RestartTracker")), 1);
    EXPECT_EQ(newConnections, 1);
}

TEST_F(EsAutomatedChecksTest, AFailedRestartEndsTheProgram) {
    Install(kTMacKey, trackerPilot.Path());
    // The tracker service could not start it again.
    callback.restartTracker = nullptr;
    // The result stays true even though the restart fails. A caller learns of the failure from the
    // box and the posted quit message, not from the return value.
    EXPECT_TRUE(Run(0));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Could not re-start the tracker after running TMac Tracker Pilot."));
    EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONERROR));
    EXPECT_TRUE(QuitMessagePosted());
}

TEST_F(EsAutomatedChecksTest, ATrackerThatWasNotStartedCannotBeReleased) {
    Install(kTMacKey, trackerPilot.Path());
    // The tracker is shut down and its started flag cleared by hand, which leaves the driver
    // nothing to release. The run must stop there, before any wizard is started.
    ASSERT_TRUE(driver->TerminateTracker());
    driver->GetTkrStatus().started = false;
    EXPECT_FALSE(Run(0));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Could not terminate tracker in order to run Tracker Pilot checks."));
    EXPECT_TRUE(trackerPilot.Calls().isEmpty());
}

// The host asks the facade; the wizard's number reaches the driver and the
// tracker service itself starts the tracker again.
class EsAutomatedChecksFacadeTest : public EsToolsTest<RuvavESLowLevel> {
protected:
    // This fixture has two drivers: the one from the base class, and the one the facade creates
    // for its tracker type. The tests use the second, so port and address are set on it before the
    // facade starts it.
    void SetUp() override {
        EsToolsTest<RuvavESLowLevel>::SetUp();
        ScriptTracker(server, tracker);
        ASSERT_TRUE(box.SetTrackerType(kTypeEmScon));
        facadeDriver = dynamic_cast<RuvavESLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        // The cast gives null if the facade picked another driver class, and the lines below would
        // then dereference it.
        ASSERT_NE(facadeDriver, nullptr);
        linked = facadeDriver;
        facadeDriver->SetLinkPort(server.Port());
        facadeDriver->SetTrackerIP(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(box.StartTracker());
        Install(kTMacKey, trackerPilot.Path());
    }
    void TearDown() override {
        // Cleared before the base class tears down, while the facade and its driver still exist;
        // both go later, with the fixture's members.
        linked = nullptr;
        EsToolsTest<RuvavESLowLevel>::TearDown();
    }
    TkrUserBox box;
    RuvavESLowLevel* facadeDriver = nullptr;
};

TEST_F(EsAutomatedChecksFacadeTest, AnUnknownWizardOnlyRestarts) {
    const int connections = server.connections;
    const int which = 7;
    EXPECT_TRUE(box.RunAutomatedMfcrChecks_Cals(which));
    EXPECT_TRUE(trackerPilot.Calls().isEmpty());
    // No restart function is scripted in this fixture, so the new connection is the work of the
    // real tracker service behind the facade.
    EXPECT_EQ(server.connections - connections, 1) << "started again on a new connection";
    EXPECT_TRUE(facadeDriver->GetTkrStatus().started);
    EXPECT_FALSE(QuitMessagePosted());
}

TEST_F(EsAutomatedChecksFacadeTest, TheWizardsNumberReachesTheDriver) {
    const int which = 2;
    EXPECT_TRUE(box.RunAutomatedMfcrChecks_Cals(which));
    // Number 2 is the last of the checks, hence "check 102". Another number here would mean that
    // it was changed on its way from the facade to the driver.
    EXPECT_EQ(trackerPilot.Calls(), QStringList{"check 102 127.0.0.1"});
    EXPECT_TRUE(facadeDriver->GetTkrStatus().started);
}

TEST_F(EsAutomatedChecksFacadeTest, AStartThatFailsEndsTheProgram) {
    // The restart finds nothing listening at the tracker's port.
    QTcpServer closed;
    // Listening once makes the system hand out a free port. After the close nothing answers there,
    // so the restart is refused, while the link that is already open is not affected by the change
    // of port.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    facadeDriver->SetLinkPort(port);
    EXPECT_TRUE(box.RunAutomatedMfcrChecks_Cals(0));
    // A failed start may show boxes of its own, so the test looks for the restart message among
    // all of them and does not fix their number or order.
    QStringList texts;
    for (const MessageBoxRecord& shown : boxes.Boxes())
        texts.append(shown.text);
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Could not re-start the tracker after running TMac Tracker Pilot.")))
        << texts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QuitMessagePosted());
}

TEST(EsAutomatedChecksOnAT40x, NoAT40xDriverRunsThem) {
    Ruvav403ESLowLevel at403;
    RuvavLittleESLowLevel at401;
    RuvavPathfinderESLowLevel at402;
    // Number 0 starts a check on the AT9xx, so the refusal comes from the driver type and not from
    // the number. The drivers are neither started nor given a callback, and must refuse without
    // needing either.
    for (RuvavESBase* driver : std::initializer_list<RuvavESBase*>{&at403, &at401, &at402})
        EXPECT_FALSE(driver->RunAutomatedMfcrChecks_Cals(0));
}

// ---- Check runs -------------------------------------------------------------------------------

class EsCheckRunTest : public EsToolsTest<RuvavESLowLevel> {};

TEST_F(EsCheckRunTest, TheServerVersionChoosesTheTool) {
    // The rows lie around the limits: 1.4 gets an error box, 3.7 goes straight to the web
    // application, and 3.8 is the first version here that offers the chooser. The last row is
    // false because the chooser is cancelled.
    const struct {
        double version;
        bool result;
        QStringList opened;
        QList<UINT> icons;
    } cases[] = {
        {1.4, false, {}, {MB_ICONERROR}},
        {3.7, true, {"http://127.0.0.1:8099/emscon/default.aspx"}, {MB_ICONINFORMATION}},
        {3.8, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        MessageBoxScript script;
        browser.opened.clear();
        // The chooser is left open, so it is cancelled.
        DialogScript chooser(TkrOpChecks_emScon_BUIorTP::IDD, [](Dialog&) {});
        // The version is set directly, so each row can pretend to be another server without
        // connecting.
        driver->emsconVersion = c.version;
        EXPECT_EQ(driver->TrackerSpecificOpChecks_Cals(), c.result);
        EXPECT_EQ(browser.opened, c.opened);
        QList<UINT> icons;
        for (const MessageBoxRecord& box : script.Boxes())
            icons.append(box.icon);
        EXPECT_EQ(icons, c.icons);
        // Counting the runs proves that the older versions skip the chooser; its empty script
        // would otherwise hide an unexpected opening.
        EXPECT_EQ(chooser.Runs(), c.version >= 3.8 ? 1 : 0);
    }
    EXPECT_TRUE(trackerPilot.Calls().isEmpty());
}

TEST_F(EsCheckRunTest, TheTMacTrackerPilotIsFoundBeforeItsMenu) {
    ASSERT_TRUE(Start());
    // Needed by the last case alone, where the menu runs on a released tracker that must be
    // started again afterwards.
    callback.restartTracker = [this] { return driver->StartTracker(); };
    // An empty boxStart marks a case that shows no box. The installed case comes last, because the
    // earlier ones expect the driver to hold no path yet.
    const struct {
        const char* label;
        std::function<void()> install;
        QStringList reports;
        QString boxStart;
        bool found;
    } cases[] = {
        {"no key", [] {}, {}, QStringLiteral("Unable to query registry entry for TMAC"), false},
        {"no value",
         [] { InstallWithoutPath(kTMacKey); },
         {QStringLiteral("TMAC Tracker Pilot Wizard Error|No registry entry found for TMAC "
                         "Tracker Pilot path. Can download from ") +
          kDownloadPage},
         QStringLiteral("No registry entry found for TMAC"),
         false},
        {"installed", [this] { Install(kTMacKey, trackerPilot.Path()); }, {}, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ForgetInstallation();
        callback.calls.clear();
        c.install();
        MessageBoxScript script({IDNO});
        const int connections = server.connections;
        // The script presses nothing, so the menu is cancelled. This shows that release and
        // reconnection happen around the menu itself, whether or not a wizard is chosen in it.
        DialogScript menu(TkrOpChecksDlg_Ruvav_ES_9xx::IDD, [](Dialog&) {});
        EXPECT_EQ(driver->RunTMacTrackerPilot(), c.found);
        EXPECT_EQ(Reports(), c.reports);
        QStringList texts;
        for (const MessageBoxRecord& box : script.Boxes())
            texts.append(box.text);
        if (c.boxStart.isEmpty()) {
            EXPECT_TRUE(texts.isEmpty());
        } else {
            ASSERT_EQ(texts.size(), 1);
            EXPECT_TRUE(texts[0].startsWith(c.boxStart)) << texts[0].toStdString();
            EXPECT_EQ(script.Boxes()[0].type, MB_YESNO | MB_ICONERROR | kForeground);
        }
        EXPECT_EQ(menu.Runs(), c.found ? 1 : 0);
        // The missing installations must be noticed before the release, so they make no new
        // connection; the installed case makes exactly one.
        EXPECT_EQ(server.connections - connections, c.found ? 1 : 0) << "connected again";
        EXPECT_EQ(driver->tmacTrackerPilotPath, c.found ? trackerPilot.Path() : QString());
        EXPECT_TRUE(driver->GetTkrStatus().started);
        EXPECT_TRUE(driver->GetSocket()->HasHandle());
    }
    EXPECT_TRUE(trackerPilot.Calls().isEmpty());
    EXPECT_FALSE(QuitMessagePosted());
}

TEST_F(EsCheckRunTest, TheChooserStartsNothingTheWebApplicationOrTheMenu) {
    ASSERT_TRUE(Start());
    Install(kTMacKey, trackerPilot.Path());
    callback.restartTracker = [this] {
        ScriptTracker(server, tracker);
        return driver->StartTracker();
    };
    // Builds the script for one choice. Tracker Pilot has to be selected before OK is pressed,
    // whereas OK alone accepts the preselected web application, and Cancel is pressed without a
    // selection.
    const auto choose = [](int button) {
        return [button](Dialog& shown) {
            if (button == TkrOpChecks_emScon_BUIorTP::IDC_TRACKER_PILOT)
                shown.ClickButton(button);
            shown.ClickButton(button == IDCANCEL ? IDCANCEL : IDOK);
        };
    };
    {
        SCOPED_TRACE("Cancel");
        DialogScript chooser(TkrOpChecks_emScon_BUIorTP::IDD, choose(IDCANCEL));
        // A script is ready for the menu although it must not open, so that an unwanted menu is
        // counted and closed and does not block the test.
        DialogScript menu(TkrOpChecksDlg_Ruvav_ES_9xx::IDD, [](Dialog&) {});
        const int connections = server.connections;
        EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
        EXPECT_EQ(chooser.Runs(), 1);
        EXPECT_EQ(menu.Runs(), 0);
        EXPECT_TRUE(browser.opened.isEmpty());
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        EXPECT_EQ(server.connections, connections) << "the tracker is kept";
        EXPECT_TRUE(driver->GetSocket()->HasHandle());
    }
    {
        SCOPED_TRACE("the web application");
        DialogScript chooser(TkrOpChecks_emScon_BUIorTP::IDD, choose(IDOK));
        DialogScript menu(TkrOpChecksDlg_Ruvav_ES_9xx::IDD, [](Dialog&) {});
        EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
        EXPECT_EQ(browser.opened, QStringList{"http://127.0.0.1:8099/emscon/default.aspx"});
        EXPECT_EQ(menu.Runs(), 0);
        EXPECT_TRUE(driver->GetSocket()->HasHandle());
    }
    {
        SCOPED_TRACE("Tracker Pilot");
        // The recorder still holds the page opened in the block above, which would break the check
        // that Tracker Pilot opens none.
        browser.opened.clear();
        DialogScript chooser(TkrOpChecks_emScon_BUIorTP::IDD,
                             choose(TkrOpChecks_emScon_BUIorTP::IDC_TRACKER_PILOT));
        bool released = false;
        DialogScript menu(TkrOpChecksDlg_Ruvav_ES_9xx::IDD, [&](Dialog& shown) {
            // This is sampled while the menu is open, as the tracker is already connected again
            // once the call returns. A missing socket and a socket without a handle both count as
            // released.
            released = !driver->GetTkrStatus().started &&
                       (!driver->GetSocket() || !driver->GetSocket()->HasHandle());
            EXPECT_EQ(shown.GetWindowText(), "Ruvav 90x");
            // The Shank button stands for number 4, so the expected call is "compensation 101". OK
            // then closes the menu, which sets the restart going.
            shown.ClickButton(TkrOpChecksDlg_Ruvav_ES_9xx::IDC_SHANK);
            shown.ClickButton(IDOK);
        });
        const int connections = server.connections;
        EXPECT_TRUE(driver->TrackerSpecificOpChecks_Cals());
        EXPECT_TRUE(released) << "the menu runs on the released tracker";
        EXPECT_EQ(trackerPilot.Calls(), QStringList{"compensation 101 127.0.0.1"});
        EXPECT_EQ(callback.Count(QStringLiteral("RestartTracker")), 1);
        EXPECT_EQ(server.connections - connections, 1) << "connected again";
        EXPECT_TRUE(driver->GetTkrStatus().started);
        EXPECT_TRUE(browser.opened.isEmpty());
        EXPECT_FALSE(QuitMessagePosted());
    }
}

// Every button of the emScon menus with the wizard it starts and the name
// its result carries.
struct EsMenuRow {
    // Chooses the menu class for the row. The button ids and the expected names belong to that
    // menu and cannot be mixed between the two.
    bool at40x; // else the AT9xx's menu
    int button;
    const char* caption;
    const char* arguments;
    const char* name;
};

class EsCheckMenuTable : public EsToolsTest<RuvavESLowLevel>,
                         public ::testing::WithParamInterface<EsMenuRow> {};

TEST_P(EsCheckMenuTable, TheButtonStartsItsWizardAndShowsItsResult) {
    const EsMenuRow& row = GetParam();
    // It shares the fixture's callback, so results from either menu end up in the same reports.
    // The address is set by hand because this driver is never started, and the address is part of
    // the command line.
    Ruvav403ESLowLevel at403(&callback);
    at403.SetTrackerIP(QStringLiteral("127.0.0.1"));
    at403.trackerPilotPath = trackerPilot.Path();
    driver->tmacTrackerPilotPath = trackerPilot.Path();
    const auto press = [&](Dialog& shown) { PressMenuButton(shown, row.button, row.caption); };
    if (row.at40x) {
        // The menus are opened directly on the drivers, without the release and restart of a full
        // check run, so a failure here points to the button and its wizard.
        TkrOpChecksDlg_Ruvav_ES_4xx menu(&at403, true);
        RunModalWithScript(menu, press);
    } else {
        TkrOpChecksDlg_Ruvav_ES_9xx menu(driver.get());
        RunModalWithScript(menu, press);
    }
    ExpectWizardRan(trackerPilot, Reports(), boxes, row.arguments, row.name);
}

using Es4xx = TkrOpChecksDlg_Ruvav_ES_4xx;
using Es9xx = TkrOpChecksDlg_Ruvav_ES_9xx;
// Two AT9xx buttons carry the caption "Stylus", so a row needs the id as well. Numbers also repeat
// between the kinds: "check 100" is the 3D measurement and "compensation 100" the stylus, which is
// why the arguments are compared with their first word.
INSTANTIATE_TEST_SUITE_P(
    EsMenus, EsCheckMenuTable,
    ::testing::Values(
        EsMenuRow{true, Es4xx::IDC_TWO_FACE_CHECK, "Two Face Check", "check 200 127.0.0.1",
                  "AT_TwoFaceCheck"},
        EsMenuRow{true, Es4xx::IDC_SCALE_BAR_CHECK, "ScaleBar Check", "check 201 127.0.0.1",
                  "AT_ScaleBarCheck"},
        EsMenuRow{true, Es4xx::IDC_ANGLE_CHECK, "Angle Check", "check 202 127.0.0.1",
                  "AT_AngleCheck"},
        EsMenuRow{true, Es4xx::IDC_ADM_CHECK, "ADM Check", "check 203 127.0.0.1", "AT_ADMCheck"},
        EsMenuRow{true, Es4xx::IDC_TIP_CHECK, "Tip Check", "check 204 127.0.0.1", "AT_TipCheck"},
        EsMenuRow{true, Es4xx::IDC_ADM_COMPENSATION, "ADM Compensation",
                  "compensation 200 127.0.0.1", "AT_AdmCompensation"},
        EsMenuRow{true, Es4xx::IDC_ANGLE_COMPENSATION, "Angle Compensation",
                  "compensation 201 127.0.0.1", "AT_AngleCompensation"},
        EsMenuRow{true, Es4xx::IDC_TIP_COMPENSATION, "Tip Compensation",
                  "compensation 202 127.0.0.1", "AT_TipCompensation"},
        EsMenuRow{false, Es9xx::IDC_MEASUREMENT_3D, "Measurement 3D", "check 100 127.0.0.1",
                  "AT9xx_MeasurementCheck3D"},
        EsMenuRow{false, Es9xx::IDC_MEASUREMENT_6D, "Measurement 6D", "check 101 127.0.0.1",
                  "AT9xx_MeasurementCheck6D"},
        EsMenuRow{false, Es9xx::IDC_STYLUS_CHECK, "Stylus", "check 102 127.0.0.1",
                  "AT9xx_StylusCheck"},
        EsMenuRow{false, Es9xx::IDC_STYLUS_COMPENSATION, "Stylus", "compensation 100 127.0.0.1",
                  "AT9xx_StylusCompensation"},
        EsMenuRow{false, Es9xx::IDC_SHANK, "Shank", "compensation 101 127.0.0.1",
                  "AT9xx_ShankCompensation"},
        EsMenuRow{false, Es9xx::IDC_CREATE_VIRTUAL_STYLUS, "Create Virt. Stylus",
                  "compensation 102 127.0.0.1", "AT9xx_CreateVirtualStylus"},
        EsMenuRow{false, Es9xx::IDC_EDIT_VIRTUAL_STYLUS, "Edit Virt. Stylus",
                  "compensation 103 127.0.0.1", "AT9xx_EditVirtualStylus"}));

template <typename Driver> using EsAT40xCheckRunTest = EsToolsTest<Driver>;
using EsAT40xDrivers =
    ::testing::Types<Ruvav403ESLowLevel, RuvavLittleESLowLevel, RuvavPathfinderESLowLevel>;
TYPED_TEST_SUITE(EsAT40xCheckRunTest, EsAT40xDrivers);

TYPED_TEST(EsAT40xCheckRunTest, NothingRunsBeforeTheTrackerIsStarted) {
    // The installation is complete, so the missing start is the one reason left to refuse. The
    // empty path below shows that the settings were not even consulted.
    TestFixture::Install(kTrackerPilotKey, this->trackerPilot.Path());
    EXPECT_FALSE(this->driver->TrackerSpecificOpChecks_Cals());
    EXPECT_TRUE(this->boxes.Boxes().isEmpty());
    EXPECT_TRUE(this->driver->trackerPilotPath.isEmpty());
}

TYPED_TEST(EsAT40xCheckRunTest, TheInstallationChecksKeepTheTrackerConnected) {
    ASSERT_TRUE(this->Start());
    // An empty caption means that the caption is not checked. The missing key asks with a question
    // icon, the missing or too long path with an error icon. Here 260 characters are already too
    // many, while the T-Mac test above uses 512.
    const struct {
        const char* label;
        std::function<void()> install;
        int answer;
        QString caption;
        UINT type;
        bool opened;
    } cases[] = {
        {"no key, No", [] {}, IDNO, QStringLiteral("No Tracker Pilot"),
         MB_YESNO | MB_ICONQUESTION | kForeground, false},
        {"no key, Yes", [] {}, IDYES, QStringLiteral("No Tracker Pilot"),
         MB_YESNO | MB_ICONQUESTION | kForeground, true},
        {"no value", [] { TestFixture::InstallWithoutPath(kTrackerPilotKey); }, IDYES, QString(),
         MB_YESNO | MB_ICONERROR | kForeground, true},
        {"260 characters",
         [] { TestFixture::Install(kTrackerPilotKey, QString(260, QLatin1Char('p'))); }, IDNO,
         QString(), MB_YESNO | MB_ICONERROR | kForeground, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        this->ForgetInstallation();
        this->browser.opened.clear();
        c.install();
        MessageBoxScript script({c.answer});
        EXPECT_FALSE(this->driver->TrackerSpecificOpChecks_Cals());
        ASSERT_EQ(script.Boxes().size(), 1);
        EXPECT_TRUE(script.Boxes()[0].text.endsWith(QStringLiteral("now from\n") + kDownloadPage));
        if (!c.caption.isEmpty()) {
            EXPECT_EQ(script.Boxes()[0].caption, c.caption);
        }
        EXPECT_EQ(script.Boxes()[0].type, c.type);
        // Whether the browser opens depends on the answer and not on the reason: each Yes leads to
        // the download page and each No leaves it closed.
        EXPECT_EQ(this->browser.opened, c.opened ? QStringList{kDownloadPage} : QStringList{});
        EXPECT_TRUE(this->driver->GetTkrStatus().started);
        EXPECT_TRUE(this->driver->GetSocket()->HasHandle());
    }
}

TYPED_TEST(EsAT40xCheckRunTest, TheMenuRunsOnTheReleasedTrackerWhichThenReconnects) {
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    const QString path = this->trackerPilot.Path();
    TestFixture::Install(kTrackerPilotKey, path);
    this->callback.restartTracker = [this] {
        ScriptTracker(this->server, this->tracker);
        return this->driver->StartTracker();
    };
    // Tip wizards only with a 6D reflector, and never on the AT401.
    for (const bool sixD : {false, true}) {
        SCOPED_TRACE(sixD);
        Reflector reflector;
        reflector.name = sixD ? QStringLiteral("T-Probe") : QStringLiteral("RRR 1.5in");
        reflector.is6D = sixD;
        // The menu decides on its tip buttons from the active reflector, so the new one must be
        // added and made active before the menu opens. The second pass replaces the plain
        // reflector with the 6D one.
        d.reflectors->AddReflector(reflector);
        ASSERT_TRUE(d.reflectors->SetActiveReflectorInUI(reflector.name));
        this->callback.calls.clear();
        const int connections = this->server.connections;
        bool released = false;
        bool tipsShown = false;
        DialogScript menu(TkrOpChecksDlg_Ruvav_ES_4xx::IDD, [&](Dialog& shown) {
            // Taken inside the menu, because both the started flag and the socket are restored
            // before the call returns.
            released = !d.GetTkrStatus().started && (!d.GetSocket() || !d.GetSocket()->HasHandle());
            tipsShown = !shown.GetDlgItem(TkrOpChecksDlg_Ruvav_ES_4xx::IDC_TIP_CHECK)->isHidden();
            shown.ClickButton(TkrOpChecksDlg_Ruvav_ES_4xx::IDC_TWO_FACE_CHECK);
            shown.ClickButton(IDOK);
        });
        MessageBoxScript script;
        EXPECT_TRUE(d.TrackerSpecificOpChecks_Cals());
        EXPECT_EQ(d.trackerPilotPath, path);
        EXPECT_TRUE(released) << "the menu runs on the released tracker";
        // On the AT401 this is false in both passes; on the other two drivers it is false for the
        // plain reflector and true for the T-Probe.
        EXPECT_EQ(tipsShown, sixD && !this->IsAT401());
        // The recorded calls pile up over both passes, so only the last one belongs to this pass.
        // With no calls at all, value() gives an empty string and the comparison fails without a
        // crash.
        EXPECT_EQ(this->trackerPilot.Calls().value(this->trackerPilot.Calls().size() - 1),
                  QStringLiteral("check 200 127.0.0.1"));
        QStringList captions;
        for (const MessageBoxRecord& shown : script.Boxes())
            captions.append(shown.caption);
        // The order matters: the wizard's result is shown while the menu is still in use, and the
        // notice comes after it, before the long reconnection begins.
        EXPECT_EQ(captions, QStringList({"AT_TwoFaceCheck", "Tracker Must Reconnect"}));
        EXPECT_EQ(script.Boxes().value(1).text,
                  "Tracker will now re-connect. This may take several minutes.");
        EXPECT_EQ(script.Boxes().value(1).type, MB_ICONINFORMATION | kForeground);
        EXPECT_EQ(this->callback.Count(QStringLiteral("RestartTracker")), 1);
        EXPECT_EQ(this->server.connections - connections, 1) << "connected again";
        EXPECT_TRUE(d.GetTkrStatus().started);
        EXPECT_FALSE(QuitMessagePosted());
    }
}

TYPED_TEST(EsAT40xCheckRunTest, AFailedReconnectEndsTheProgram) {
    ASSERT_TRUE(this->Start());
    TestFixture::Install(kTrackerPilotKey, this->trackerPilot.Path());
    MessageBoxScript script;
    // No restart function is set, so the reconnection fails. Unlike the automated T-Mac run, which
    // returns true in this situation, the check run returns false.
    EXPECT_FALSE(this->driver->TrackerSpecificOpChecks_Cals());
    // With no wizard started there is no result box. The first box is the notice about
    // reconnecting and the second the error.
    ASSERT_EQ(script.Boxes().size(), 2);
    EXPECT_EQ(script.Boxes()[1].text,
              QStringLiteral("Could not re-start the tracker after running Tracker Pilot."));
    EXPECT_TRUE(QuitMessagePosted());
    EXPECT_TRUE(this->trackerPilot.Calls().isEmpty()) << "the unattended menu is cancelled";
}

#include "estools_test.moc"
