/*
 * Checks the helpers that dialogs are built with: translation and font, stored window rectangles,
 * modeless trackers, hotkeys, anchors, number exchange and bold group titles. Small dialogs
 * declared here stand for real ones, and scripts answer modal dialogs and message boxes that would
 * otherwise wait for an operator. The tests share the settings store and one global language
 * table, so the fixture clears both. Closed modeless dialogs are deleted later, so those tests
 * flush the pending deletions before counting objects.
 */
#include "framework/settings.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "ulvo/dialoganchormgr.h"
#include "ulvo/dialoghelper.h"
#include "ulvo/dialoghotkeyhelper.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/modelessdialog.h"
#include "ulvo/persistentwnd.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kWindows = QStringLiteral("windows");

// A dialog written as the system's dialogs are: it translates itself when it
// initialises and keeps its rectangle under its key.
class SampleDialog : public Dialog {
public:
    // The number a DialogScript uses to recognise the dialog it has to answer.
    static constexpr int IDD = 4201;
    SampleDialog(const QString& key, int placement)
        : Dialog(IDD), m_key(key), m_placement(placement) {
        SetWindowText(QStringLiteral("User Interface Settings"));
        addCheck(1032, QStringLiteral("Quiet Mode"));
        addButton(1031, QStringLiteral("Translate (change language)"));
        addButton(IDOK, QStringLiteral("OK"));
    }

protected:
    bool OnInitDialog() override {
        Dialog::OnInitDialog();
        // The rectangle is restored last, after the base class has initialised and the captions
        // have changed, so it is the final word on the geometry.
        UlvoLang.Translate(this, 1);
        PersistentWnd::RestoreWndRect(kWindows, m_key, this, m_placement);
        return true;
    }

private:
    QString m_key;
    int m_placement;
};

class DialogHelpers : public ::testing::Test {
protected:
    void SetUp() override {
        AppSettings::Store().remove(QStringLiteral("language"));
        AppSettings::Store().remove(kWindows);
        // The language table is global: texts loaded by one test would otherwise translate the
        // dialogs of the next.
        UlvoLang.Clear();
    }
    void TearDown() override {
        UlvoLang.Clear();
        AppSettings::Store().remove(QStringLiteral("language"));
    }
};

TEST_F(DialogHelpers, ModalDialogOpensInTheChosenFontTranslatedWhereItWasLeft) {
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    QDir().mkpath(UlvoLanguageSupport::LanguageFolder());
    QFile file(QDir(UlvoLanguageSupport::LanguageFolder()).filePath(QStringLiteral("Deutsch.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each line holds the original text, a tab and the translation, in UTF-8: the bytes C3 A4 are
    // the letter U+00E4. The literal is split after \xA4 because a hex escape takes every hex
    // digit that follows and would swallow the c of "che".
    file.write("User Interface Settings\tBenutzeroberfl\xC3\xA4"
               "che\n"
               "Quiet Mode\tRuhiger Betrieb\n"
               "Translate (change language)\tSprache wechseln\n");
    // Closing writes out what is buffered; the language file is read back a few lines below.
    file.close();
    const QString section = QStringLiteral("language");
    AppSettings::WriteProfileString(section, QStringLiteral("Language"), QStringLiteral("Deutsch"));
    AppSettings::WriteProfileInt(section, QStringLiteral("FontSize"), 15);
    ASSERT_TRUE(UlvoLang.LoadLanguageFile());

    const QRect stored(130, 140, 500, 420);
    AppSettings::SetValue(kWindows, QStringLiteral("vantorel_DUISettings"), stored);

    SampleDialog dialog(QStringLiteral("vantorel_DUISettings"), 15);
    DlgFontCode::PreModalWithFont(&dialog);
    bool checked = false;
    // DoModal does not return until the dialog ends, so the checks run inside the script, which
    // must exist before the call.
    DialogScript script(SampleDialog::IDD, [&](Dialog& shown) {
        checked = true;
        EXPECT_EQ(QFontInfo(shown.font()).pointSize(), 15);
        EXPECT_EQ(shown.GetWindowText(), QStringLiteral("Benutzeroberfl\u00E4che"));
        EXPECT_EQ(shown.GetDlgItemText(1032), QStringLiteral("Ruhiger Betrieb"));
        EXPECT_EQ(shown.GetDlgItemText(1031), QStringLiteral("Sprache wechseln"));
        // The language file has no line for OK, and a text without a translation stays as it is.
        EXPECT_EQ(shown.GetDlgItemText(IDOK), QStringLiteral("OK"));
        EXPECT_EQ(shown.geometry(), stored);
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // If the script never ran, its expectations would be skipped without a failure; this flag
    // catches that.
    EXPECT_TRUE(checked);
}

TEST_F(DialogHelpers, PlacementOptionNineKeepsTheDialogsOwnSize) {
    const QString key = QStringLiteral("kestrane_progdlg");
    QWidget window;
    window.setGeometry(200, 210, 333, 222);
    ASSERT_TRUE(PersistentWnd::SaveWndRect(kWindows, key, &window, 9));

    QWidget fixed;
    fixed.setGeometry(10, 20, 150, 100);
    ASSERT_TRUE(PersistentWnd::RestoreWndRect(kWindows, key, &fixed, 9));
    // Option 9 takes the stored position (200, 210) but keeps the widget's own 150 x 100. Option
    // 15 below takes the size from the same entry too, although that entry was saved with 9.
    EXPECT_EQ(fixed.geometry(), QRect(200, 210, 150, 100));

    QWidget resizable;
    resizable.setGeometry(10, 20, 150, 100);
    ASSERT_TRUE(PersistentWnd::RestoreWndRect(kWindows, key, &resizable, 15));
    EXPECT_EQ(resizable.geometry(), QRect(200, 210, 333, 222));

    QWidget untouched;
    untouched.setGeometry(10, 20, 150, 100);
    EXPECT_FALSE(
        PersistentWnd::RestoreWndRect(kWindows, QStringLiteral("never_saved"), &untouched, 15));
    // The key exists, but not under this section, and saving there is refused as well. Each
    // refusal leaves the geometry alone.
    EXPECT_FALSE(PersistentWnd::RestoreWndRect(QStringLiteral("other"), key, &untouched, 15));
    EXPECT_FALSE(PersistentWnd::SaveWndRect(QStringLiteral("other"), key, &untouched, 15));
    EXPECT_EQ(untouched.geometry(), QRect(10, 20, 150, 100));
}

// A modeless window as DEntParams is: it deletes itself once its window is
// destroyed, and Esc destroys it.
class TrackedDialog : public Dialog, public ModelessDialogHelper {
public:
    static constexpr int IDD = 4202;
    // Counts living objects, so the tests can tell a closed window from a deleted one.
    static int alive;
    explicit TrackedDialog(ModelessDialogTracker& tracker)
        : Dialog(IDD), ModelessDialogHelper(tracker, this) {
        addStatic(3470, QStringLiteral("Running"));
        ++alive;
    }
    ~TrackedDialog() override { --alive; }

protected:
    // Esc destroys the window rather than ending a modal loop. PostNcDestroy then queues the
    // deletion, so the object is still valid when the call returns and goes once deferred
    // deletions are handled.
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override { deleteLater(); }
};
int TrackedDialog::alive = 0;

// The opener every caller writes: nothing new while one is open.
bool Open(ModelessDialogTracker& tracker) {
    if (tracker.IsAlreadyPopped(true))
        return false;
    // No one keeps this pointer to delete it: the dialog frees itself through PostNcDestroy.
    auto* dialog = new TrackedDialog(tracker);
    return DlgFontCode::PreModelessWithFont(dialog);
}

void DeleteClosedDialogs() {
    // Outside a running event loop, deleteLater takes effect only when its events are sent
    // explicitly; nullptr means for all objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(DialogHelpers, SecondOpenBringsTheFirstModelessDialogForward) {
    ModelessDialogTracker tracker;
    EXPECT_FALSE(tracker.IsAlreadyPopped(false));
    EXPECT_EQ(tracker.GetDlg(), nullptr);

    ASSERT_TRUE(Open(tracker));
    Dialog* first = tracker.GetDlg();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Minimised on purpose, so that the second Open has something visible to undo.
    first->showMinimized();
    ASSERT_TRUE(first->isMinimized());

    EXPECT_FALSE(Open(tracker));
    // Still one object: the refused call must not create a dialog and throw it away.
    EXPECT_EQ(TrackedDialog::alive, 1);
    EXPECT_EQ(tracker.GetDlg(), first);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());

    // The operator closes it: the tracker is free at once, the object goes later.
    first->reject();
    EXPECT_FALSE(tracker.IsAlreadyPopped(true));
    DeleteClosedDialogs();
    EXPECT_EQ(TrackedDialog::alive, 0);
    EXPECT_EQ(tracker.GetDlg(), nullptr);

    ASSERT_TRUE(Open(tracker));
    EXPECT_EQ(TrackedDialog::alive, 1);
    tracker.CloseDialog();
    EXPECT_FALSE(tracker.IsAlreadyPopped(false));
    EXPECT_EQ(tracker.GetDlg(), nullptr);
    DeleteClosedDialogs();
    EXPECT_EQ(TrackedDialog::alive, 0);
}

TEST_F(DialogHelpers, TrackersKeepTheirDialogsApartAndCloseThemWhenGone) {
    // Held by a pointer so that this tracker can be destroyed in the middle of the test while the
    // other lives on.
    auto first = std::make_unique<ModelessDialogTracker>();
    ModelessDialogTracker second;
    ASSERT_TRUE(Open(*first));
    ASSERT_TRUE(Open(second));
    EXPECT_EQ(TrackedDialog::alive, 2);
    EXPECT_NE(first->GetDlg(), second.GetDlg());

    // A QPointer turns null when its object dies. It shows the two stages: the window is hidden as
    // soon as the tracker goes, the object only after the deferred deletion.
    QPointer<Dialog> orphan = first->GetDlg();
    first.reset();
    ASSERT_TRUE(orphan);
    EXPECT_FALSE(orphan->isVisible());
    DeleteClosedDialogs();
    EXPECT_FALSE(orphan);
    EXPECT_TRUE(second.IsAlreadyPopped(false));
    second.CloseDialog();
    DeleteClosedDialogs();
    EXPECT_EQ(TrackedDialog::alive, 0);
}

TEST_F(DialogHelpers, FunctionKeysInCaptionsPressTheirButtons) {
    Dialog dialog(4203);
    dialog.addButton(1290, QStringLiteral("Measure [F3]"));
    dialog.addButton(1291, QStringLiteral("Pause [F4]"));
    dialog.addButton(1292, QStringLiteral("Plain"));
    int measured = 0;
    int paused = 0;
    dialog.OnCommand(1290, [&] { ++measured; });
    dialog.OnCommand(1291, [&] { ++paused; });
    CDialogHotkeyHelper hotkeys;
    // Two of the three captions carry a key in brackets, so two hotkeys are counted.
    EXPECT_EQ(hotkeys.Init(&dialog), 2);
    dialog.show();
    dialog.activateWindow();
    // The window system may activate the window later than asked, so the keys wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));

    QTest::keyClick(&dialog, Qt::Key_F3);
    EXPECT_EQ(measured, 1);
    dialog.EnableItem(1291, false);
    QTest::keyClick(&dialog, Qt::Key_F4);
    EXPECT_EQ(paused, 0);
    // Enabled again before it is hidden, so the next key press tests hiding alone. The final count
    // of 1 also shows that the two ignored presses were not kept for later.
    dialog.EnableItem(1291, true);
    dialog.ShowItem(1291, false);
    QTest::keyClick(&dialog, Qt::Key_F4);
    EXPECT_EQ(paused, 0);
    dialog.ShowItem(1291, true);
    QTest::keyClick(&dialog, Qt::Key_F4);
    EXPECT_EQ(paused, 1);
}

TEST_F(DialogHelpers, AnchoredControlsFollowTheEdges) {
    // Free controls, placed by hand.
    QWidget window;
    window.resize(300, 200);
    auto* grid = new QWidget(&window);
    grid->setGeometry(10, 10, 200, 120);
    auto* ok = new QPushButton(&window);
    ok->setGeometry(220, 160, 70, 30);
    auto* side = new QPushButton(&window);
    side->setGeometry(220, 10, 70, 30);
    auto* below = new QPushButton(&window);
    below->setGeometry(10, 160, 70, 30);
    DialogAnchorMgr anchors;
    ASSERT_TRUE(anchors.SetAnchors(grid, 15));
    ASSERT_TRUE(anchors.SetAnchors(ok, 12));
    ASSERT_TRUE(anchors.SetAnchors(side, 4));
    ASSERT_TRUE(anchors.SetAnchors(below, 8));
    // Later moves are measured from this snapshot, so it must be taken after the controls are
    // placed and before the window is resized.
    anchors.TakeInitialSnapshot();
    // The window grows by 40 x 60. Anchor 4 shifts a control right (220 to 260), 8 shifts it down
    // (160 to 220), 12 does both, and 15 keeps the corner and stretches 200 x 120 to 240 x 180.
    window.resize(340, 260);
    anchors.UpdateControlsForCurrentDialogSize();
    EXPECT_EQ(grid->geometry(), QRect(10, 10, 240, 180));
    EXPECT_EQ(ok->geometry(), QRect(260, 220, 70, 30));
    EXPECT_EQ(side->geometry(), QRect(260, 10, 70, 30));
    EXPECT_EQ(below->geometry(), QRect(10, 220, 70, 30));

    // In a dialog's layout the anchors make the control take the new room.
    Dialog dialog(4204);
    QWidget* list = dialog.addControl(1284, new QLabel(QStringLiteral("grid")), {0, 0});
    dialog.addButton(1288, QStringLiteral("Add"), {1, 0});
    EXPECT_FALSE(anchors.SetAnchors(&dialog, 1284, 15)); // another window
    DialogAnchorMgr dialogAnchors;
    ASSERT_TRUE(dialogAnchors.SetAnchors(&dialog, 1284, 15));
    ASSERT_TRUE(dialogAnchors.SetAnchors(&dialog, 1288, 8));
    // No control of this dialog has the id, so there is nothing to anchor.
    EXPECT_FALSE(dialogAnchors.SetAnchors(&dialog, 9999, 8));
    dialogAnchors.TakeInitialSnapshot();
    dialog.show();
    // Read after show, when the layout has given the control its real size.
    const QSize before = list->size();
    dialog.resize(dialog.width() + 100, dialog.height() + 80);
    dialogAnchors.UpdateControlsForCurrentDialogSize();
    // Lets the layout handle the resize before the sizes are compared.
    QApplication::processEvents();
    EXPECT_GE(list->width(), before.width() + 100);
    EXPECT_GE(list->height(), before.height() + 80);
    dialog.hide();
}

TEST_F(DialogHelpers, UlvoTextExchangeShowsPlainDecimalsAndRejectsNonNumbers) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {0.1 + 0.2, "0.3"},
        {2.675, "2.675"},
        {0.0000254, "0.0000254"},
        {-39.37007874015748, "-39.3700787401575"},
        {1234567.0, "1234567"},
        {1e-25, "0"},
        {100.0, "100"},
    };
    // At most 15 significant digits are shown, without an exponent or trailing zeros: 0.1 + 0.2 is
    // stored slightly above 0.3 and shows as 0.3. Negative zero loses its sign, and 1e-25 is too
    // small to show and becomes 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UlvoDDXFunctions::FormatDouble(c.value), QString::fromLatin1(c.text));
    }

    class NumbersDialog : public Dialog {
    public:
        NumbersDialog() : Dialog(4205) {
            addEdit(3170);
            addEdit(3243);
        }
        double threshold = 0.0254;
        int decimals = 4;

    protected:
        void DoDataExchange(DataExchange& dx) override {
            // One function serves both directions: UpdateData(false) fills the edits and
            // UpdateData(true) reads them. The threshold comes first, and the loop of bad inputs
            // below depends on that order.
            UlvoDDXFunctions::DDX_TextUlvo(dx, 3170, threshold);
            UlvoDDXFunctions::DDX_TextUlvo(dx, 3243, decimals);
        }
    } dialog;
    ASSERT_TRUE(dialog.UpdateData(false));
    EXPECT_EQ(dialog.GetDlgItemText(3170), QStringLiteral("0.0254"));
    EXPECT_EQ(dialog.GetDlgItemText(3243), QStringLiteral("4"));

    // Blanks around the number and an exponent are accepted on input, though an exponent is not
    // used for display.
    dialog.SetDlgItemText(3170, QStringLiteral("  1.5e-3 "));
    dialog.SetDlgItemText(3243, QStringLiteral("6"));
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_DOUBLE_EQ(dialog.threshold, 0.0015);
    EXPECT_EQ(dialog.decimals, 6);

    for (const char* bad : {"", "abc", "1.2.3", "0x10", "nan", "inf"}) {
        SCOPED_TRACE(bad);
        MessageBoxScript boxes;
        dialog.SetDlgItemText(3170, QString::fromLatin1(bad));
        // A valid 9 in the second edit: if the exchange went on after the failure, decimals would
        // change from 6.
        dialog.SetDlgItemText(3243, QStringLiteral("9"));
        EXPECT_FALSE(dialog.UpdateData(true));
        EXPECT_DOUBLE_EQ(dialog.threshold, 0.0015);
        // The exchange stops at the failed control.
        EXPECT_EQ(dialog.decimals, 6);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes().first().text, QStringLiteral("Please enter a number."));
    }
}

} // namespace

// Fifteen digits shown read back as another double: a number whose edit
// shows the text it was given, untouched or typed back to it, keeps its
// value to the last bit; one typed anew is taken.
TEST_F(DialogHelpers, UlvoTextExchangeKeepsANumberShownAsItWasGiven) {
    class NumberDialog : public Dialog {
    public:
        NumberDialog() : Dialog(4205) { addEdit(3170); }
        // The quotient has no short decimal form, so 15 digits cannot hold all its bits.
        double level = 0.0005 / 0.0254;

    protected:
        void DoDataExchange(DataExchange& dx) override {
            UlvoDDXFunctions::DDX_TextUlvo(dx, 3170, level);
        }
    } dialog;
    const double given = dialog.level;
    ASSERT_TRUE(dialog.UpdateData(false));
    const QString shown = dialog.GetDlgItemText(3170);
    // If the text did read back to the same double, the rest of the test would prove nothing.
    ASSERT_NE(shown.toDouble(), given);
    ASSERT_TRUE(dialog.UpdateData(true));
    // Compared exactly; EXPECT_DOUBLE_EQ would let a difference in the last bits pass.
    EXPECT_EQ(dialog.level, given);

    auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(3170));
    ASSERT_NE(edit, nullptr);
    // Selecting everything makes the typed keys replace the old text instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("0.02"));
    ASSERT_TRUE(dialog.UpdateData(true));
    EXPECT_EQ(dialog.level, 0.02);
    edit->selectAll();
    QTest::keyClicks(edit, shown);
    ASSERT_TRUE(dialog.UpdateData(true));
    // The first value comes back to the last bit even though 0.02 was read in between, so the link
    // between the text and its number must outlast another entry.
    EXPECT_EQ(dialog.level, given);
}

TEST_F(DialogHelpers, GroupBoxTitlesTurnBoldAndTheirControlsDoNot) {
    Dialog dialog(1);
    QGroupBox* outer = dialog.addGroup(10, QStringLiteral("Outer"));
    // The last number places the control in group 10, the outer box.
    QLabel* inside = dialog.addStatic(11, QStringLiteral("inside"), ControlPlace{0, 0, 1, 1, 10});
    QGroupBox* inner = dialog.addGroup(12, QStringLiteral("Inner"), ControlPlace{1, 0, 1, 1, 10});
    QLabel* outside = dialog.addStatic(13, QStringLiteral("outside"));
    DialogHelper::MakeAllGroupBoxesBold(&dialog);
    EXPECT_TRUE(outer->font().bold());
    EXPECT_TRUE(inner->font().bold());
    // Qt widgets inherit their parent's font, so a bold group box would pass it on to its controls
    // unless that is prevented.
    EXPECT_FALSE(inside->font().bold());
    EXPECT_FALSE(outside->font().bold());
    // A null dialog must be tolerated and simply do nothing.
    DialogHelper::MakeAllGroupBoxesBold(nullptr);
}
