// The remote and function-key dialogs, driven by control id, and the copies
// they work on.
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/cgridctrl.h"
#include "support/recordbytes.h"
#include "support/vantorel/helppageseen.h"
#include "vantorel/app/applinkstub.h"
#include "vantorel/results/d4buttonremote.h"
#include "vantorel/results/dfcnkeys.h"
#include "vantorel/results/programmable4buttonremote.h"
#include "vantorel/results/programmablekeys.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

struct Assignment {
    QString label;
    int code;
    bool operator==(const Assignment&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Assignment& assignment) {
    return out << assignment.label.toStdString() << '=' << assignment.code;
}

// Works on the list type that remotes and function keys share, so one helper serves both dialogs.
// Options are left out here and have their own check below.
QList<Assignment> Assignments(const ProgrammableComboList& list) {
    QList<Assignment> assignments;
    for (int i = 0; i < list.GetSize(); ++i)
        assignments.append({list[i]->GetName(), list[i]->GetValue()});
    return assignments;
}

void ExpectOptionsAreTheActionNames(const ProgrammableComboList& list, const QStringList& names) {
    // Without this an empty list would pass, as the loop would check nothing. A failed ASSERT
    // leaves this helper but not the calling test.
    ASSERT_GT(list.GetSize(), 0);
    for (int i = 0; i < list.GetSize(); ++i)
        EXPECT_EQ(list[i]->GetOptions(), names) << i;
}

// A remote as the settings archive leaves it: buttons without options.
void LoadButtons(Programmable4ButtonRemote& remote, const QList<Assignment>& buttons) {
    // The sample takes the remote's kind, so that the codes keep their meaning. The trip through
    // the record brings over labels and codes but no options, and replaces the buttons that remote
    // had.
    Programmable4ButtonRemote sample(remote.GetKind());
    for (const Assignment& button : buttons)
        AddProgrammableCombo(sample.GetButtons(), sample.GetActionNames(),
                             MParamCombo(button.label, button.code, 0));
    ASSERT_EQ(LoadRecord(StoreRecord(sample), remote), 0);
}

// The operator picks an option in a row's function cell.
void Choose(CGridCtrl& grid, int row, const QString& option) {
    // Column 1 holds the function and row 0 the heading, so row 2 is the second button of a
    // remote.
    ASSERT_TRUE(grid.ValidateAndModifyCellContents(row, 1, option));
}

// A tracker type whose row has, or has not, the remote dialog's help box.
int TypeWithHelpBox(bool helpBox) {
    // Searches the traits table, so the help tests are not tied to one tracker type. The lowest
    // match is returned; -1 means that there is none and must be ruled out before use.
    for (int type = 0; type <= 24; ++type)
        if (TrackerTraits(type).probeButtonsHelpBox == helpBox)
            return type;
    return -1;
}

class ProgrammableDialogs : public ::testing::Test {
protected:
    // The body runs after the members are built, so box exists by now although it is declared
    // after app. Tests set the tracker type on box, and the code under test finds it through app.
    ProgrammableDialogs() { app.box = &box; }

    AppLinkStub app;
    MessageBoxScript boxes;
    TkrUserBox box;
};

} // namespace

// ---------------------------------------------------------------- copies

TEST(ProgrammableCopies, RemoteCopyHasTheActionNamesAsOptionsAndTheSameRecord) {
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        Programmable4ButtonRemote loaded(kind);
        // The loaded buttons have no options, so those found in the copy were put there by the
        // copying.
        LoadButtons(loaded, {{"A", 1}, {"B", 3}, {"C", 0}});
        const Programmable4ButtonRemote copy(loaded);
        ExpectOptionsAreTheActionNames(copy.GetButtons(), loaded.GetActionNames());
        // The records are equal although one side has options and the other has none, since
        // options are not stored.
        EXPECT_EQ(StoreRecord(copy), StoreRecord(loaded));

        Programmable4ButtonRemote replaced(kind);
        // Gives replaced a button of its own first, so that the comparison of records also shows
        // that Z is gone.
        LoadButtons(replaced, {{"Z", 2}});
        replaced.CopyButtonsFrom(loaded);
        ExpectOptionsAreTheActionNames(replaced.GetButtons(), loaded.GetActionNames());
        EXPECT_EQ(StoreRecord(replaced), StoreRecord(loaded));
    }
}

TEST(ProgrammableCopies, KeyCopyHasTheActionNamesAsOptionsAndTheSameRecord) {
    ProgrammableKeys keys;
    keys.SetDefaultKeys();
    ProgrammableKeys loaded;
    ASSERT_EQ(LoadRecord(StoreRecord(keys), loaded), 0);
    // Confirms the starting point; otherwise the options in the copy might merely have been
    // carried over.
    EXPECT_TRUE(loaded.GetKeys()[0]->GetOptions().isEmpty());

    const ProgrammableKeys copy(loaded);
    ExpectOptionsAreTheActionNames(copy.GetKeys(), loaded.GetActionNames());
    EXPECT_EQ(StoreRecord(copy), StoreRecord(loaded));
    EXPECT_NE(copy.GetKeys()[0], loaded.GetKeys()[0]);

    // CopyKeysFrom has to give the same result on an existing object as the copy constructor does
    // on a new one.
    ProgrammableKeys replaced;
    replaced.CopyKeysFrom(loaded);
    ExpectOptionsAreTheActionNames(replaced.GetKeys(), loaded.GetActionNames());
    EXPECT_EQ(StoreRecord(replaced), StoreRecord(loaded));
}

// ---------------------------------------------------------------- remote dialog

TEST_F(ProgrammableDialogs, RemoteDialogShowsTheButtonsAndOkWritesThemBack) {
    Programmable4ButtonRemote remote(0);
    LoadButtons(remote, {{"A", 1}, {"B", 3}});
    QString caption;
    QStringList shown;
    // The script is set up first and runs when EditWithDialog opens the dialog with this id. It
    // has to close the dialog, as the call returns after that. The test has no hold on the grid by
    // then, so the callback copies what is needed into locals captured by reference.
    DialogScript script(D4ButtonRemote::IDD, [&](Dialog& dialog) {
        caption = dialog.GetWindowText();
        CGridCtrl* grid = static_cast<D4ButtonRemote&>(dialog).GetGrid();
        ASSERT_NE(grid, nullptr);
        for (int row = 0; row < grid->GetRowCount(); ++row)
            shown << grid->GetItemText(row, 0) + "|" + grid->GetItemText(row, 1);
        // Row 2 is button B, after the heading and A. Navigation Stop is code 11 among the names
        // of kind 0, so B goes from 3 to 11 while A stays at 1.
        Choose(*grid, 2, QStringLiteral("Navigation Stop"));
        ASSERT_TRUE(dialog.ClickButton(IDOK));
    });
    EXPECT_TRUE(remote.EditWithDialog(QStringLiteral("Tracker Remote")));
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(caption, QStringLiteral("Tracker Remote"));
    EXPECT_EQ(shown, QStringList({"  Button  |       Function        ", "A|Start/Stop Meas",
                                  "B|Pause/Resume Meas"}));
    EXPECT_EQ(Assignments(remote.GetButtons()), (QList<Assignment>{{"A", 1}, {"B", 11}}));
    // The dialog also leaves an entry in the settings under its own name. The test asks for its
    // presence, not its value.
    EXPECT_TRUE(AppSettings::GetValue(QStringLiteral("windows"),
                                      QStringLiteral("vantorel_4buttonremotedlg"))
                    .isValid());
}

TEST_F(ProgrammableDialogs, RemoteDialogRestoreDefaultsThenCancelChangesNothing) {
    // With the simulator the defaults go by kind, so kind 1 gives the codes 4, 5, 9 and 10, which
    // are the four texts expected below. A type such as kTypeActiveSeek would give other buttons.
    ASSERT_TRUE(box.SetTrackerType(kTypeSimulator));
    Programmable4ButtonRemote remote(1);
    LoadButtons(remote, {{"X", 2}});
    const QByteArray before = StoreRecord(remote);
    QStringList restored;
    DialogScript script(D4ButtonRemote::IDD, [&](Dialog& dialog) {
        // Restoring refills the grid of the open dialog, where X gives way to A to D, while the
        // remote itself is written on OK. Leaving through reject therefore drops the defaults.
        ASSERT_TRUE(dialog.ClickButton(D4ButtonRemote::IDC_RESTORE_DEFAULTS));
        CGridCtrl* grid = static_cast<D4ButtonRemote&>(dialog).GetGrid();
        for (int row = 1; row < grid->GetRowCount(); ++row)
            restored << grid->GetItemText(row, 0) + "|" + grid->GetItemText(row, 1);
        dialog.reject();
    });
    EXPECT_FALSE(remote.EditWithDialog(QStringLiteral("Scanner Buttons")));
    EXPECT_EQ(restored, QStringList({"A|Increment Group", "B|Decrement Group", "C|Navigation Next",
                                     "D|Navigation Previous"}));
    EXPECT_EQ(StoreRecord(remote), before);
}

TEST_F(ProgrammableDialogs, RemoteDialogHelpShowsTheProbeButtonBoxOnTypesThatHaveIt) {
    const int withBox = TypeWithHelpBox(true);
    ASSERT_NE(withBox, -1);
    // The facade keeps a type it refuses to drive.
    box.SetTrackerType(withBox);
    // Reads the type back, because a refusal by SetTrackerType does not mean that the type was not
    // kept.
    ASSERT_EQ(box.GetTrackerType(), withBox);
    // Counted after the type is set, so a box raised up to here is not taken for the help box.
    const qsizetype boxesBefore = boxes.Boxes().size();
    Programmable4ButtonRemote remote(2);
    DialogScript script(D4ButtonRemote::IDD, [&](Dialog& dialog) {
        ASSERT_TRUE(dialog.ClickButton(D4ButtonRemote::IDC_HELP_BUTTON));
        dialog.reject();
    });
    remote.EditWithDialog(QStringLiteral("Probe Buttons"));
    ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
    const MessageBoxRecord& help = boxes.Boxes().last();
    EXPECT_EQ(help.caption, QStringLiteral("API Probe/Scanner Button"));
    // The start and the end of the long text are compared; a change in the middle goes unnoticed.
    EXPECT_TRUE(help.text.startsWith(QStringLiteral("Button Events from API\n\n\nThese are "
                                                    "provided from the vProbe2, iScan3D")));
    EXPECT_TRUE(help.text.endsWith(
        QStringLiteral("reserves the button event(s) for measurement triggering when the beam "
                       "is locked on the probe/scanner.")));
    EXPECT_EQ(help.type, MB_TOPMOST | MB_SETFOREGROUND | MB_ICONINFORMATION);
}

TEST_F(ProgrammableDialogs, RemoteDialogHelpElsewhereOpensTheRemotesHelpPage) {
    const int withoutBox = TypeWithHelpBox(false);
    ASSERT_NE(withoutBox, -1);
    box.SetTrackerType(withoutBox);
    const qsizetype boxesBefore = boxes.Boxes().size();
    Programmable4ButtonRemote remote(0);
    // Has to exist before the click, since it catches the help page that opens while the remote
    // dialog's script is still running.
    HelpPageSeen help;
    DialogScript script(D4ButtonRemote::IDD, [&](Dialog& dialog) {
        ASSERT_TRUE(dialog.ClickButton(D4ButtonRemote::IDC_HELP_BUTTON));
        dialog.reject();
    });
    remote.EditWithDialog(QStringLiteral("Tracker Remote"));
    // No new box and one page shown: the click took one route and not both.
    EXPECT_EQ(boxes.Boxes().size(), boxesBefore);
    EXPECT_EQ(help.script.Runs(), 1);
    EXPECT_EQ(help.caption, QStringLiteral("Programmable Remote"));
    EXPECT_EQ(help.page, QStringLiteral("Trackers\\Programmable Remote Options.htm"));
}

// ---------------------------------------------------------------- key dialog

TEST_F(ProgrammableDialogs, KeyDialogShowsTheKeysAndOkWritesThemBack) {
    ProgrammableKeys keys;
    keys.SetDefaultKeys();
    QString caption;
    // An empty value means that the script never got this far, and false that the dialog lacks the
    // control. The check below accepts neither.
    std::optional<bool> animationPlace;
    QStringList firstRows;
    DialogScript script(DFcnKeys::IDD, [&](Dialog& dialog) {
        caption = dialog.GetWindowText();
        animationPlace = dialog.GetDlgItem(DFcnKeys::IDC_ANIMATION) != nullptr;
        CGridCtrl* grid = static_cast<DFcnKeys&>(dialog).GetGrid();
        ASSERT_NE(grid, nullptr);
        // The heading and twelve keys.
        ASSERT_EQ(grid->GetRowCount(), 13);
        for (int row = 0; row < 3; ++row)
            firstRows << grid->GetItemText(row, 0) + "|" + grid->GetItemText(row, 1);
        // Row 5 is F5, which has index 4 in the key list, and Home is code 7. F4 beside it must
        // keep its default 5, which shows that the change did not land one row off.
        Choose(*grid, 5, QStringLiteral("Home"));
        ASSERT_TRUE(dialog.ClickButton(IDOK));
    });
    EXPECT_TRUE(keys.EditWithDialog());
    EXPECT_EQ(caption, QStringLiteral("Function Keys"));
    EXPECT_EQ(animationPlace, true);
    EXPECT_EQ(firstRows, QStringList({"  Key  |       Function        ", "F1|Increment Target",
                                      "F2|Decrement Target"}));
    const QList<Assignment> assigned = Assignments(keys.GetKeys());
    ASSERT_EQ(assigned.size(), 12);
    EXPECT_EQ(assigned[4], (Assignment{"F5", 7}));
    EXPECT_EQ(assigned[3], (Assignment{"F4", 5}));
    EXPECT_TRUE(
        AppSettings::GetValue(QStringLiteral("windows"), QStringLiteral("vantorel_fcnkeysdlg"))
            .isValid());
}

TEST_F(ProgrammableDialogs, KeyDialogRestoreDefaultsThenCancelChangesNothing) {
    ProgrammableKeys keys;
    // A single key with code 20 is unlike the twelve defaults, so a refilled grid and an unwanted
    // write-back can both be noticed.
    AddProgrammableCombo(keys.GetKeys(), keys.GetActionNames(),
                         MParamCombo(QStringLiteral("F1"), 20, 0));
    const QByteArray before = StoreRecord(keys);
    int rowsAfterRestore = 0;
    DialogScript script(DFcnKeys::IDD, [&](Dialog& dialog) {
        ASSERT_TRUE(dialog.ClickButton(DFcnKeys::IDC_RESTORE_DEFAULTS));
        rowsAfterRestore = static_cast<DFcnKeys&>(dialog).GetGrid()->GetRowCount();
        dialog.reject();
    });
    EXPECT_FALSE(keys.EditWithDialog());
    // The heading and the twelve default keys, read while the dialog was open. The keys object
    // still has its one entry, because the dialog's changes reach it on OK and reject drops them.
    EXPECT_EQ(rowsAfterRestore, 13);
    EXPECT_EQ(StoreRecord(keys), before);
}
