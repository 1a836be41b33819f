// The program's small dialogs: the user-interface settings, the system
// information list, the big group-and-target window and the help pages.
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/dialogs/textbox.h"
#include "kestrane/dialogs/watchcontrol.h"
#include "support/dialogdriver.h"
#include "ulvo/fancylist.h"
#include "vantorel/app/mainwindowtestkit.h"
#include "vantorel/profiles/dmeasprofimportoptions.h"
#include "vantorel/profiles/dsetmpquickselect.h"
#include "vantorel/results/dbiggroupandtarget.h"
#include "vantorel/results/dsysinfo.h"
#include "vantorel/results/dtkrdataimportsettings.h"
#include "vantorel/results/duisettings.h"
#include "vantorel/results/htmlhelpdlg.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QSettings>
#include <QTextBrowser>

using namespace apptest;

namespace {

// Command numbers the tests pass to RunCommand: the first brings up DUISettings, the second
// DSysInfo and the third the HTMLHelpDlg listing. Each must equal the id the main window answers
// to, or the script waiting for that dialog does not run.
constexpr int kUICommand = 32774;
constexpr int kSysInfoCommand = 32784;
constexpr int kCommandListingCommand = 32817;

// One row gives the two settings before the dialog opens, the button clicked, and what must hold
// afterwards. Quiet mode and the threshold are never both on in a row, before or after, and
// editEnabled matches thresholdAfter.
struct TickCase {
    const char* what;
    bool quiet;
    bool threshold;
    int click;
    bool quietAfter;
    bool thresholdAfter;
    bool editEnabled;
};

// Three starting states (neither on, quiet mode on, threshold on) times two buttons give the six
// rows. A new exclusive option would need rows for its own starting state as well as its button.
const TickCase kTickCases[] = {
    {"threshold on", false, false, DUISettings::IDC_REPORT_THRESHOLD, false, true, true},
    {"threshold on clears quiet mode", true, false, DUISettings::IDC_REPORT_THRESHOLD, false, true,
     true},
    {"threshold off", false, true, DUISettings::IDC_REPORT_THRESHOLD, false, false, false},
    {"quiet mode clears the threshold", false, true, DUISettings::IDC_QUIET_MODE, true, false,
     false},
    {"quiet mode on", false, false, DUISettings::IDC_QUIET_MODE, true, false, false},
    {"quiet mode off", true, false, DUISettings::IDC_QUIET_MODE, false, false, false},
};

class UISettingsTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(UISettingsTicks, LeaveOnlyTheLastTicked) {
    const TickCase& c = GetParam();
    DUISettings settings;
    settings.quietMode = c.quiet;
    settings.reportThresholdOn = c.threshold;
    // The number has to come back as 1.5 in each row, also where the threshold ends switched off
    // and its edit is disabled, so switching off must not wipe the value.
    settings.threshold = 1.5;
    bool editEnabled = false;
    EXPECT_EQ(RunModalWithScript(
                  settings,
                  [&](DUISettings& shown) {
                      // Before any click the edit already has to follow the starting setting,
                      // which shows that opening the dialog sets the enabled state and not only
                      // the click handler.
                      EXPECT_EQ(shown.GetDlgItem(DUISettings::IDC_THRESHOLD)->isEnabled(),
                                c.threshold);
                      shown.ClickButton(c.click);
                      // Read while the dialog is still up and before OK, so it shows the direct
                      // effect of the click and not something done on closing.
                      editEnabled = shown.GetDlgItem(DUISettings::IDC_THRESHOLD)->isEnabled();
                      shown.ClickButton(IDOK);
                  }),
              IDOK)
        << c.what;
    // The members are compared only after the modal run has ended with IDOK, when the ticks have
    // been carried back into them.
    EXPECT_EQ(settings.quietMode, c.quietAfter) << c.what;
    EXPECT_EQ(settings.reportThresholdOn, c.thresholdAfter) << c.what;
    EXPECT_EQ(editEnabled, c.editEnabled) << c.what;
    EXPECT_DOUBLE_EQ(settings.threshold, 1.5) << c.what;
}

// Each row runs as a test of its own, so one failing row does not hide the others.
INSTANTIATE_TEST_SUITE_P(QuietModeAndThreshold, UISettingsTicks, ::testing::ValuesIn(kTickCases));

TEST(UISettings, TheUnitShowsTheDisplayLengthUnit) {
    DUISettings settings;
    RunModalWithScript(settings, [](DUISettings& shown) {
        // The expected name is looked up through the current display unit, so the test holds
        // whichever unit is active when it runs.
        EXPECT_EQ(shown.GetDlgItemText(DUISettings::IDC_UNIT),
                  Units::DistUnitNames[Units::distunit]);
        shown.reject();
    });
}

TEST(SysInfo, CopiesTheSelectedLines) {
    DSysInfo info;
    info.lines = {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")};
    RunModalWithScript(info, [](DSysInfo& shown) {
        FancyList& list = shown.List();
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetColumnCount(), 1);
        EXPECT_EQ(list.GetItemText(1, 0), QStringLiteral("second"));
        // The item data of row 2 is 2, so each line carries its own position here.
        EXPECT_EQ(list.GetItemData(2), 2);
        // Select without Clear adds to the selection, so this row and row 2 are both selected
        // afterwards. Leaving row 1 out shows that the copy skips a gap instead of taking the
        // range from first to last.
        list.selectionModel()->select(list.model()->index(0, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list.selectionModel()->select(list.model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        shown.ClickButton(DSysInfo::IDC_COPY);
        shown.ClickButton(IDOK);
    });
    // The selected lines are joined in list order with a line feed between them and none after the
    // last. The text is read after the dialog has closed.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("first\nthird"));
}

TEST(HelpPages, AnEmptyPageStartsNoTimer) {
    HTMLHelpDlg help{QString(), QString()};
    // Starts as true so that the check below can pass only if the script ran and found no
    // navigation waiting.
    bool pending = true;
    QString caption;
    RunModalWithScript(help, [&](HTMLHelpDlg& shown) {
        pending = shown.IsNavigatePending();
        caption = shown.GetWindowText();
        shown.reject();
    });
    EXPECT_FALSE(pending);
    // An empty title given to the constructor makes the dialog fall back to this caption.
    EXPECT_EQ(caption, QStringLiteral("Help Pages"));
    EXPECT_TRUE(help.Browser().source().isEmpty());
}

TEST(HelpPages, AMissingPageIsSaidToBeMissing) {
    HTMLHelpDlg help{QStringLiteral("MP OpCheck String Commands"),
                     QStringLiteral("Trackers\\No Such Page.htm")};
    QString shown;
    RunModalWithScript(help, [&](HTMLHelpDlg& dialog) {
        // The page is not loaded by the time the script starts, so events are pumped until the
        // navigation is done; reading the browser earlier could miss the message.
        EXPECT_TRUE(PumpUntil([&] { return !dialog.IsNavigatePending(); }));
        shown = dialog.Browser().toPlainText();
        dialog.reject();
    });
    // The message quotes the path just as it was handed in, with its backslash and without the
    // folder it was looked for in.
    EXPECT_TRUE(shown.startsWith(
        QStringLiteral("The help page \"Trackers\\No Such Page.htm\" is missing.")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("No Such Page.htm"))) << shown.toStdString();
}

// Shows the dialog, moves and sizes it, and closes it.
template <class D> void MoveAndClose(D& dialog, const QRect& where) {
    RunModalWithScript(dialog, [&](D& shown) {
        // The dialog is left through reject, so the test that uses this also shows that the
        // rectangle is stored when the dialog is cancelled.
        shown.setGeometry(where);
        shown.reject();
    });
}

TEST(WindowRectangles, EachDialogKeepsItsRectangleUnderItsOwnKey) {
    const QRect where(40, 50, 620, 480);
    const auto stored = [](const char* key) {
        return AppSettings::Store().contains(QStringLiteral("windows/%1").arg(QLatin1String(key)));
    };
    const char* keys[] = {DSetMPQuickSelect::kPersistKey, DMeasProfImportOptions::kPersistKey,
                          DSysInfo::kPersistKey,          DUISettings::kPersistKey,
                          HTMLHelpDlg::kPersistKey,       DTkrDataImportSettings::kPersistKey};
    // Entries left by earlier runs are removed first; otherwise the later check for each key would
    // pass without any dialog having written it.
    for (const char* key : keys)
        AppSettings::Store().remove(QStringLiteral("windows/%1").arg(QLatin1String(key)));
    DSetMPQuickSelect quick(-1);
    MoveAndClose(quick, where);
    DMeasProfImportOptions options;
    MoveAndClose(options, where);
    DSysInfo info;
    MoveAndClose(info, where);
    DUISettings settings;
    MoveAndClose(settings, where);
    HTMLHelpDlg help{QString(), QString()};
    MoveAndClose(help, where);
    DTkrDataImportSettings import(nullptr, QString());
    MoveAndClose(import, where);
    // Checked once all six dialogs have closed. A dialog that stored its rectangle under another's
    // key would leave its own key missing here.
    for (const char* key : keys)
        EXPECT_TRUE(stored(key)) << key;

    // A dialog of fixed size takes its place back and keeps its own size;
    // the help pages take both.
    DUISettings again;
    QRect settingsShown;
    // The geometry is taken while the dialog is shown, after the stored rectangle has been applied
    // to this second instance.
    RunModalWithScript(again, [&](DUISettings& shown) {
        settingsShown = shown.geometry();
        shown.reject();
    });
    EXPECT_EQ(settingsShown.topLeft(), where.topLeft());
    HTMLHelpDlg helpAgain{QString(), QString()};
    QRect helpShown;
    RunModalWithScript(helpAgain, [&](HTMLHelpDlg& shown) {
        helpShown = shown.geometry();
        shown.reject();
    });
    // The whole rectangle counts here: position (40, 50) and size 620 by 480, where the settings
    // dialog is held only to the position.
    EXPECT_EQ(helpShown, where);
}

using SmallDialogsTest = MainWindowTest;

TEST_F(SmallDialogsTest, TheRMSMonitorTogglesEvenWhenTheSettingsAreCancelled) {
    RunProgram({}, [&](CVantorelDlg& window) {
        // The button toggles, so the monitor has to start closed for the later check to mean that
        // the click opened it.
        ASSERT_FALSE(Box().RMSMonitorIsPopped());
        // The script must exist before the command is run: the dialog is modal, and RunCommand
        // comes back only after the script has closed it. That is why Runs can be compared with 1
        // straight away.
        DialogScript settings(DUISettings::IDD, [](Dialog& shown) {
            shown.ClickButton(DUISettings::IDC_RMS_MONITOR);
            shown.reject();
        });
        EXPECT_TRUE(window.RunCommand(kUICommand));
        EXPECT_EQ(settings.Runs(), 1);
        // The button acts on the box at once and not through a setting carried over on OK, so
        // cancelling does not undo it.
        EXPECT_TRUE(Box().RMSMonitorIsPopped());
        // Toggled back so that the monitor is not left open when the program shuts down.
        Box().ToggleRMSMonitor();
    });
}

TEST_F(SmallDialogsTest, TheUIMenuWritesTheSettingsBackInMetres) {
    RunProgram({}, [&](CVantorelDlg& window) {
        // Quiet mode starts on and the threshold off, so the single click on the threshold button
        // has to change both values in the box.
        Box().SetQuietMode(true);
        Box().SetQuietModeMin(false);
        DialogScript settings(DUISettings::IDD, [](Dialog& shown) {
            EXPECT_EQ(shown.IsDlgButtonChecked(DUISettings::IDC_QUIET_MODE), 1);
            shown.ClickButton(DUISettings::IDC_REPORT_THRESHOLD);
            shown.SetDlgItemText(DUISettings::IDC_THRESHOLD, QStringLiteral("2"));
            shown.ClickButton(DUISettings::IDC_NO_DELETE_CONFIRMATION);
            shown.ClickButton(IDOK);
        });
        // Read before the command changes it. The test then expects the opposite value, so it does
        // not depend on which default the program starts with.
        const bool confirmationOff = Box().GetDeletePtConfirmationOff();
        EXPECT_TRUE(window.RunCommand(kUICommand));
        EXPECT_FALSE(Box().GetQuietMode());
        EXPECT_TRUE(Box().GetQuietModeMin());
        // The 2 is typed in the display unit while the box keeps metres, so the factor of the
        // current unit is applied on the way back. With a factor of 0.001 the box would hold
        // 0.002.
        EXPECT_DOUBLE_EQ(Box().GetQuietModeMinVal(), 2 * Units::UnitToMeters[Units::distunit]);
        EXPECT_EQ(Box().GetDeletePtConfirmationOff(), !confirmationOff);
    });
}

TEST_F(SmallDialogsTest, SystemInfoStartsWithTheVersionLine) {
    RunProgram({}, [&](CVantorelDlg& window) {
        QStringList lines;
        DialogScript info(DSysInfo::IDD, [&](Dialog& shown) {
            // The cast holds because the script is bound to DSysInfo::IDD. The rows are copied out
            // here, as the list belongs to the dialog and the checks come after it has closed.
            const FancyList& list = static_cast<DSysInfo&>(shown).List();
            for (int row = 0; row < list.GetItemCount(); ++row)
                lines << list.GetItemText(row, 0);
            shown.ClickButton(IDOK);
        });
        EXPECT_TRUE(window.RunCommand(kSysInfoCommand));
        // Stops the test before lines[0] would be read from an empty list, and also asks for at
        // least one line after the version.
        ASSERT_GE(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("VX Laser Tracker Driver v. ")));
    });
}

TEST_F(SmallDialogsTest, TheBigWindowTakesNamesWhileHiddenAndShowsThemWhenShown) {
    RunProgram({}, [&](CVantorelDlg& window) {
        // Both names are set before the window is open, so it has to pick up the current names
        // when it opens and not only later changes.
        window.SetGroupName(QStringLiteral("G1"));
        window.SetTargetName(QStringLiteral("T1"));
        EXPECT_FALSE(window.IsBigWindowOpen());
        window.OpenBigWindow();
        ASSERT_TRUE(window.IsBigWindowOpen());
        DBigGroupAndTarget* big = nullptr;
        // Searches the application's top-level widgets for the window; the visibility test passes
        // over hidden instances that may still exist.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<DBigGroupAndTarget*>(widget);
                found && found->isVisible())
                big = found;
        ASSERT_NE(big, nullptr);
        // Nothing has been painted yet, and still the lines are right in the next check, so the
        // names are filled in apart from drawing.
        EXPECT_TRUE(big->IsFirstDrawPending());
        // Reads the box afresh at each call, so the later comparisons see the current lines and
        // not a copy from the first one.
        const auto lines = [&] { return big->GetWatch()->boxes[0]->lines; };
        EXPECT_EQ(lines(), (QStringList{QStringLiteral("G1"), QStringLiteral("T1")}));
        big->hide();
        window.SetGroupName(QStringLiteral("G2"));
        window.SetTargetName(QStringLiteral("T2"));
        EXPECT_EQ(lines(), (QStringList{QStringLiteral("G2"), QStringLiteral("T2")}));
        big->show();
        // Grabbing renders the widget at once without waiting for the event loop, so the lines are
        // compared after a real paint.
        big->GetWatch()->grab();
        EXPECT_EQ(lines(), (QStringList{QStringLiteral("G2"), QStringLiteral("T2")}));
        EXPECT_GT(big->GetWatch()->width(), 0);
        window.CloseBigWindow();
        EXPECT_FALSE(window.IsBigWindowOpen());
    });
}

TEST_F(SmallDialogsTest, AHelpPageLoadsAndBackAndNextWalkItsHistory) {
    RunProgram({}, [&](CVantorelDlg& window) {
        // The folder name is appended directly, so the working directory has to end with a
        // separator for the pages to land where the program looks for them.
        const QString folder =
            Tracker().GetWorkingDirectory() + QStringLiteral("ButtonHelp/Trackers");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The file is closed when the lambda returns, which puts the page on disk before the
        // command asks for it.
        const auto write = [&](const QString& name, const QByteArray& html) {
            QFile page(folder + QLatin1Char('/') + name);
            ASSERT_TRUE(page.open(QIODevice::WriteOnly));
            page.write(html);
        };
        write(QStringLiteral("Tracker_MP OpCheck_Command Strings.htm"),
              "<html><body><p>First page</p><a href=\"second.htm\">on</a></body></html>");
        write(QStringLiteral("second.htm"), "<html><body><p>Second page</p></body></html>");
        QString firstText;
        QString secondText;
        QString backText;
        QString nextText;
        QString caption;
        DialogScript help(HTMLHelpDlg::IDD, [&](Dialog& shown) {
            auto& dialog = static_cast<HTMLHelpDlg&>(shown);
            caption = dialog.GetWindowText();
            // The dialog comes up with its navigation still waiting, so the script has to pump
            // events below before it reads any page text.
            EXPECT_TRUE(dialog.IsNavigatePending());
            EXPECT_TRUE(dialog.Address().endsWith(
                QStringLiteral("ButtonHelp\\Trackers\\Tracker_MP OpCheck_Command Strings.htm")));
            ASSERT_TRUE(PumpUntil([&] { return !dialog.Browser().source().isEmpty(); }));
            QTextBrowser& browser = dialog.Browser();
            firstText = browser.toPlainText();
            // With only one page visited there is nothing to go forward to, so Next is disabled.
            EXPECT_FALSE(dialog.GetDlgItem(HTMLHelpDlg::IDC_NEXT)->isEnabled());
            // The relative address is resolved against the page being shown, as following its link
            // would be, and adds a second history entry.
            browser.setSource(QUrl(QStringLiteral("second.htm")));
            secondText = browser.toPlainText();
            dialog.ClickButton(HTMLHelpDlg::IDC_BACK);
            backText = browser.toPlainText();
            // Going back has left the second page ahead in the history, so Next now works and
            // brings it up again.
            EXPECT_TRUE(dialog.ClickButton(HTMLHelpDlg::IDC_NEXT));
            nextText = browser.toPlainText();
            shown.reject();
        });
        EXPECT_TRUE(window.RunCommand(kCommandListingCommand));
        // The listing opens modeless: the operator works it once it shows.
        EXPECT_TRUE(PumpUntil([&] { return help.Runs() == 1; }));
        EXPECT_EQ(caption, QStringLiteral("MP OpCheck String Commands"));
        EXPECT_TRUE(firstText.contains(QStringLiteral("First page"))) << firstText.toStdString();
        EXPECT_TRUE(secondText.contains(QStringLiteral("Second page")));
        EXPECT_TRUE(backText.contains(QStringLiteral("First page")));
        EXPECT_TRUE(nextText.contains(QStringLiteral("Second page")));
    });
}

} // namespace
