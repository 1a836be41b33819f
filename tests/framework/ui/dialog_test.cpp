/*
 * Exercises the dialog class the way a program uses it: controls made and read by integer id,
 * values exchanged between members and controls, modal and modeless windows, saved rectangles and
 * the ownership of windows. Scripts registered for a dialog id play the operator while the dialog
 * is open, and MessageBoxScript records or shows the boxes raised meanwhile. A script has to be
 * registered before its dialog opens, because DoModal returns only when the dialog has ended. Log
 * lines, saved rectangles and the grid factory outlast a single dialog, so tests drain, key or
 * reset them.
 */
#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "support/dialogdriver.h"
#include "support/operatorinput.h"
#include "support/paintedtexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr int IDD_SAMPLE = 4711;

enum {
    IDC_COUNT = 1001,
    IDC_FACTOR,
    IDC_NAME,
    IDC_ENABLED,
    IDC_MODE_GROUP,
    IDC_MODE_A,
    IDC_MODE_B,
    IDC_MODE_C,
    IDC_UNIT,
    IDC_APPLY,
};

// A small settings dialog written as the system's dialogs are: controls by
// id, members exchanged in DoDataExchange, a selection handler.
class SampleDlg : public Dialog {
public:
    // The controls exist as soon as the constructor returns, so a test can set and read them
    // without ever opening the dialog.
    SampleDlg() : Dialog(IDD_SAMPLE) {
        SetWindowText(QStringLiteral("Sample Settings"));
        addStatic(IDC_STATIC, QStringLiteral("Count"), {.row = 0, .column = 0});
        addEdit(IDC_COUNT, {.row = 0, .column = 1});
        addStatic(IDC_STATIC, QStringLiteral("Factor"), {.row = 1, .column = 0});
        addEdit(IDC_FACTOR, {.row = 1, .column = 1});
        addStatic(IDC_STATIC, QStringLiteral("Name"), {.row = 2, .column = 0});
        addEdit(IDC_NAME, {.row = 2, .column = 1});
        // Controls given no row go below everything placed so far, so the check box lands under
        // the three labelled edits.
        addCheck(IDC_ENABLED, QStringLiteral("Enabled"));
        addGroup(IDC_MODE_GROUP, QStringLiteral("Mode"));
        addRadio(IDC_MODE_A, QStringLiteral("Single"), true, {.group = IDC_MODE_GROUP});
        addRadio(IDC_MODE_B, QStringLiteral("Stable"), false, {.group = IDC_MODE_GROUP});
        addRadio(IDC_MODE_C, QStringLiteral("Scan"), false, {.group = IDC_MODE_GROUP});
        addCombo(IDC_UNIT);
        addButton(IDC_APPLY, QStringLiteral("Apply"));
        addButton(IDOK, QStringLiteral("OK"));
        addButton(IDCANCEL, QStringLiteral("Cancel"));
        // Stores the data attached to the chosen entry, not its index: picking entry 2 gives 30.
        // The handler runs for the operator's choice, not for ComboSetCurSel.
        OnSelChange(IDC_UNIT,
                    [this] { m_unitData = ComboGetItemData(IDC_UNIT, ComboGetCurSel(IDC_UNIT)); });
        OnCommand(IDC_APPLY, [this] { ++m_applied; });
    }

    // These starting values are what the first opening puts into the controls. m_mode and m_unit
    // are positions counted from 0, so m_mode 1 means the second radio button.
    int m_count = 10;
    double m_factor = 0.5;
    QString m_name = QStringLiteral("probe");
    bool m_enabled = true;
    int m_mode = 1;
    int m_unit = 0;
    UINT_PTR m_unitData = 0;
    int m_applied = 0;
    int m_inits = 0;

protected:
    bool OnInitDialog() override {
        ++m_inits;
        // Emptied first because OnInitDialog runs on each opening, and a second run of the same
        // object would otherwise list every unit twice.
        ComboResetContent(IDC_UNIT);
        const QList<std::pair<QString, UINT_PTR>> units = {
            {QStringLiteral("mm"), 10}, {QStringLiteral("inch"), 20}, {QStringLiteral("m"), 30}};
        for (const auto& [text, data] : units)
            ComboSetItemData(IDC_UNIT, ComboAddString(IDC_UNIT, text), data);
        // Must come after the list is filled: the base call moves the members into the controls,
        // and m_unit can't be selected in an empty list.
        return Dialog::OnInitDialog();
    }

    // One routine serves both directions, and dx decides whether controls are filled or read. Each
    // DDV check stands right after the DDX call of its member, because on reading it judges the
    // value just stored, and a failure puts the focus on the control exchanged last. The order of
    // the lines is therefore also the order in which mistakes are reported.
    void DoDataExchange(DataExchange& dx) override {
        DDX_Text(dx, IDC_COUNT, m_count);
        DDV_MinMaxInt(dx, m_count, 1, 100);
        DDX_Text(dx, IDC_FACTOR, m_factor);
        DDV_MinMaxDouble(dx, m_factor, 0.0, 2.5);
        DDX_Text(dx, IDC_NAME, m_name);
        DDV_MaxChars(dx, m_name, 8);
        DDX_Check(dx, IDC_ENABLED, m_enabled);
        // Only the first radio button is named; the rest of its group is found from it. The member
        // receives the position within the group, so IDC_MODE_C reads as 2.
        DDX_Radio(dx, IDC_MODE_A, m_mode);
        DDX_CBIndex(dx, IDC_UNIT, m_unit);
    }
};

// Looks for the text anywhere in a line, so callers need not know what the log puts before or
// after it.
bool logged(const QStringList& lines, const QString& text) {
    for (const QString& line : lines) {
        if (line.contains(text))
            return true;
    }
    return false;
}

} // namespace

TEST(Dialog, ScriptFillsControlsByIdAndOkValidatesBeforeEnding) {
    SampleDlg dlg;
    // Has to exist before the dialog runs, since the failing OK clicks raise their boxes inside
    // the modal loop. The records are compared after the dialog has closed.
    MessageBoxScript boxes;
    bool ran = false;
    // The script is called from within the modal loop. The flag set through ran proves that it was
    // called at all; without it the expectations inside could be skipped unnoticed.
    const int result = RunModalWithScript(
        dlg,
        [&](SampleDlg& d) {
            // The members reached the controls in OnInitDialog.
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.GetDlgItemText(IDC_COUNT), QStringLiteral("10"));
            EXPECT_EQ(d.GetDlgItemText(IDC_FACTOR), QStringLiteral("0.5"));
            EXPECT_EQ(d.GetDlgItemText(IDC_NAME), QStringLiteral("probe"));
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_ENABLED), 1);
            EXPECT_EQ(d.GetCheckedRadioButton(IDC_MODE_A, IDC_MODE_C), IDC_MODE_B);
            EXPECT_EQ(d.ComboGetCurSel(IDC_UNIT), 0);

            // Text that is no number stops the exchange, so OK raises a box, focuses the edit and
            // leaves the dialog open.
            d.SetDlgItemText(IDC_COUNT, QStringLiteral("twelve"));
            EXPECT_TRUE(d.ClickButton(IDOK));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.focusWidget(), d.GetDlgItem(IDC_COUNT));

            // 500 is a valid integer but above 100, so this OK raises the range message. With 42
            // in place the next exchange gets past the count and fails at the factor instead, as
            // 2.75 is above 2.5.
            d.SetDlgItemText(IDC_COUNT, QStringLiteral("500"));
            d.ClickButton(IDOK);
            d.SetDlgItemText(IDC_COUNT, QStringLiteral("42"));
            d.SetDlgItemText(IDC_FACTOR, QStringLiteral("2.75"));
            d.ClickButton(IDOK);
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(d.focusWidget(), d.GetDlgItem(IDC_FACTOR));

            d.SetDlgItemText(IDC_FACTOR, QStringLiteral("1.25"));
            d.SetDlgItemText(IDC_NAME, QStringLiteral("scanner"));
            d.ClickButton(IDC_ENABLED);
            d.ClickButton(IDC_MODE_C);
            // Acts as the operator's choice, so the selection handler runs and stores 30, the data
            // of the third entry.
            EXPECT_TRUE(d.SelectComboItem(IDC_UNIT, 2));
            EXPECT_EQ(d.m_unitData, 30u);
            d.ClickButton(IDC_APPLY);
            // Now every field passes: 42 and 1.25 are in range and "scanner" has 7 of the 8
            // characters allowed. Only this click ends the dialog.
            d.ClickButton(IDOK);
        },
        &ran);

    EXPECT_TRUE(ran);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.m_inits, 1);
    EXPECT_EQ(dlg.m_count, 42);
    EXPECT_DOUBLE_EQ(dlg.m_factor, 1.25);
    EXPECT_EQ(dlg.m_name, QStringLiteral("scanner"));
    EXPECT_FALSE(dlg.m_enabled);
    EXPECT_EQ(dlg.m_mode, 2);
    EXPECT_EQ(dlg.m_unit, 2);
    EXPECT_EQ(dlg.m_applied, 1);

    // One box for each refused OK, in order: the word, the 500 and the 2.75. The accepted OK adds
    // none.
    ASSERT_EQ(boxes.Boxes().size(), 3);
    EXPECT_EQ(boxes.Boxes().at(0).text, QStringLiteral("Please enter an integer."));
    EXPECT_EQ(boxes.Boxes().at(1).text,
              QStringLiteral("Please enter an integer between 1 and 100."));
    EXPECT_EQ(boxes.Boxes().at(2).text, QStringLiteral("Please enter a number between 0 and 2.5."));
    for (const MessageBoxRecord& box : boxes.Boxes()) {
        EXPECT_EQ(box.icon, MB_ICONEXCLAMATION);
        EXPECT_EQ(box.buttons, MB_OK);
        EXPECT_EQ(box.caption, AppSettings::ApplicationName());
    }
}

// Edits reach the members only through the exchange that OK starts, so on cancel the 77 and the
// first radio button are dropped with the controls.
TEST(Dialog, CancelLeavesTheMembersAsTheyWere) {
    SampleDlg dlg;
    const int result = RunModalWithScript(dlg, [](SampleDlg& d) {
        d.SetDlgItemText(IDC_COUNT, QStringLiteral("77"));
        d.ClickButton(IDC_MODE_A);
        d.ClickButton(IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(dlg.m_count, 10);
    EXPECT_EQ(dlg.m_mode, 1);
}

TEST(Dialog, EscapeAndClosingTheWindowAreCancel) {
    SampleDlg dlg;
    EXPECT_EQ(RunModalWithScript(dlg, [](SampleDlg& d) { d.reject(); }), IDCANCEL);
    EXPECT_EQ(RunModalWithScript(dlg, [](SampleDlg& d) { d.close(); }), IDCANCEL);
    // The same object was opened twice, and each opening ran OnInitDialog.
    EXPECT_EQ(dlg.m_inits, 2);
}

TEST(Dialog, FailedReadsAndChecksTellTheOperatorWhatToEnter) {
    struct Case {
        // An empty message marks the row that must pass; its focused value is not looked at.
        QString count, factor, name, message;
        int focused;
    };
    // Each failing row has a single bad field, so its message and focus are unambiguous. Blanks
    // around a number are accepted; 99999999999 does not fit an int and counts as no integer;
    // "inf" and a decimal comma are refused. In the "scanner-x" row 1e-3 is a valid factor, and
    // the name fails with 9 characters.
    const QList<Case> cases = {
        {"", "1", "a", "Please enter an integer.", IDC_COUNT},
        {"7x", "1", "a", "Please enter an integer.", IDC_COUNT},
        {"99999999999", "1", "a", "Please enter an integer.", IDC_COUNT},
        {"0", "1", "a", "Please enter an integer between 1 and 100.", IDC_COUNT},
        {"101", "1", "a", "Please enter an integer between 1 and 100.", IDC_COUNT},
        {" 55 ", "abc", "a", "Please enter a number.", IDC_FACTOR},
        {"55", "inf", "a", "Please enter a number.", IDC_FACTOR},
        {"55", "1,5", "a", "Please enter a number.", IDC_FACTOR},
        {"55", "-0.1", "a", "Please enter a number between 0 and 2.5.", IDC_FACTOR},
        {"55", "1e-3", "scanner-x", "Please enter no more than 8 characters.", IDC_NAME},
        {"55", " 2.5", "scanner", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / " + c.count.toStdString());
        SampleDlg dlg;
        dlg.SetDlgItemText(IDC_COUNT, c.count);
        dlg.SetDlgItemText(IDC_FACTOR, c.factor);
        // The edit gets its length limit when the controls are filled, which has not happened to
        // this dialog. All 9 characters of "scanner-x" therefore go in, and the check on reading
        // has to catch them.
        dlg.SetDlgItemText(IDC_NAME, c.name);
        MessageBoxScript boxes;
        const bool passed = dlg.UpdateData(true);
        EXPECT_EQ(passed, c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(boxes.Boxes().isEmpty());
            EXPECT_EQ(dlg.m_count, 55);
            EXPECT_DOUBLE_EQ(dlg.m_factor, 2.5);
            continue;
        }
        // One box only: the exchange stops at the first failure.
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_EQ(boxes.Boxes().first().text, c.message);
        // The dialog was never shown, but focusWidget still names the child that was last given
        // the focus, whether or not the window is active.
        EXPECT_EQ(dlg.focusWidget(), dlg.GetDlgItem(c.focused));
    }
}

TEST(Dialog, NumbersAreShownSoTheyReadBackUnchanged) {
    SampleDlg dlg;
    dlg.m_factor = 1.0 / 3.0;
    // Lies outside 1 to 100, yet reaches its edit unchanged and doesn't stop the fields after it
    // from being filled: the range matters on reading.
    dlg.m_count = -5;
    dlg.m_name = QStringLiteral("far-too-long");
    dlg.UpdateData(false);
    // Fifteen significant digits are shown, so this text stands for a number slightly smaller than
    // the member's 1/3.
    EXPECT_EQ(dlg.GetDlgItemText(IDC_FACTOR), QStringLiteral("0.333333333333333"));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_COUNT), QStringLiteral("-5"));
    // Filling the controls limits the edit to the allowed length.
    EXPECT_EQ(qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_NAME))->maxLength(), 8);
    // QLineEdit cuts text set by the program to its maximum length too, so the ninth character is
    // lost.
    dlg.SetDlgItemText(IDC_NAME, QStringLiteral("123456789"));
    EXPECT_EQ(dlg.GetDlgItemText(IDC_NAME), QStringLiteral("12345678"));
}

// A number whose edit the operator left as it was shown keeps its value to
// the last bit, though its text reads back as another double; one typed in
// reads as typed.
TEST(Dialog, ANumberNotEditedKeepsItsValue) {
    SampleDlg dlg;
    dlg.m_factor = 1.0 / 3.0;
    dlg.m_count = 7;
    dlg.UpdateData(false);
    // Confirms the premise: the shown text parses to a different double. The exact match below can
    // then only come from the value kept for the untouched edit.
    ASSERT_NE(dlg.GetDlgItemText(IDC_FACTOR).toDouble(), 1.0 / 3.0);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_factor, 1.0 / 3.0);
    EXPECT_EQ(dlg.m_count, 7);

    auto* factor = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FACTOR));
    // With everything selected, the first key typed replaces the old text, as it would for an
    // operator.
    factor->selectAll();
    QTest::keyClicks(factor, QStringLiteral("0.25"));
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_factor, 0.25);
    EXPECT_EQ(dlg.m_count, 7);
}

// A window that reads its edits more than once (each Apply, each reading of
// a monitor): a number typed anew is taken, and typed back to the text it was
// shown with it reads as the value it was given again, to the last bit.
TEST(Dialog, ANumberEditedBackToItsShownTextReadsAsItWasGiven) {
    SampleDlg dlg;
    dlg.m_factor = 1.0 / 3.0;
    dlg.UpdateData(false);
    auto* factor = qobject_cast<QLineEdit*>(dlg.GetDlgItem(IDC_FACTOR));
    // Typed back after 0.25 has been read in between. By then m_factor holds 0.25, so the dialog
    // itself must remember both the 1/3 it was given and the text it showed for it.
    const QString shown = factor->text();
    factor->selectAll();
    QTest::keyClicks(factor, QStringLiteral("0.25"));
    ASSERT_TRUE(dlg.UpdateData(true));
    ASSERT_EQ(dlg.m_factor, 0.25);
    factor->selectAll();
    QTest::keyClicks(factor, shown);
    ASSERT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_factor, 1.0 / 3.0);
}

TEST(Dialog, GetDlgItemIntTakesOnlyWholeNumbers) {
    struct Case {
        QString text;
        bool isSigned;
        bool translated;
        UINT value;
    };
    // A signed -7 comes back as its unsigned bit pattern, for the caller to cast. Reading unsigned
    // refuses the minus sign, and 4294967295 is too large for a signed int. The failing rows give
    // 0, so only the translated flag tells them from an edit that really holds 0.
    const QList<Case> cases = {
        {"42", true, true, 42},         {" -7 ", true, true, static_cast<UINT>(-7)},
        {"-7", false, false, 0},        {"4294967295", false, true, 4294967295u},
        {"4294967295", true, false, 0}, {"12abc", true, false, 0},
        {"", true, false, 0},
    };
    Dialog dlg(4720);
    dlg.addEdit(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dlg.SetDlgItemText(1, c.text);
        // Starts as the opposite of what is expected, so a call that leaves the flag untouched
        // fails the check.
        bool translated = !c.translated;
        EXPECT_EQ(dlg.GetDlgItemInt(1, &translated, c.isSigned), c.value);
        EXPECT_EQ(translated, c.translated);
    }
    // Without a third argument the value is shown as signed. The same bits print as -3 here and as
    // 4294967293 when the call passes false.
    dlg.SetDlgItemInt(1, static_cast<UINT>(-3));
    EXPECT_EQ(dlg.GetDlgItemText(1), QStringLiteral("-3"));
    dlg.SetDlgItemInt(1, static_cast<UINT>(-3), false);
    EXPECT_EQ(dlg.GetDlgItemText(1), QStringLiteral("4294967293"));
}

TEST(Dialog, RadioGroupsAreIndependentAndMayHaveNoChoice) {
    Dialog dlg(4721);
    dlg.addRadio(10, QStringLiteral("a"), true);
    dlg.addRadio(11, QStringLiteral("b"));
    dlg.addCheck(12, QStringLiteral("between"));
    // A control between radio buttons ends their group.
    dlg.addRadio(13, QStringLiteral("c"));
    dlg.addRadio(14, QStringLiteral("d"));
    EXPECT_EQ(dlg.RadioGroup(10), (QList<int>{10, 11}));
    EXPECT_EQ(dlg.RadioGroup(13), (QList<int>{13, 14}));

    dlg.CheckRadioButton(10, 11, 11);
    dlg.ClickButton(13);
    EXPECT_EQ(dlg.GetCheckedRadioButton(10, 11), 11);
    EXPECT_EQ(dlg.GetCheckedRadioButton(13, 14), 13);
    // Clicking 14 takes the mark from 13, its neighbour in the group, while 11 in the other group
    // keeps its own.
    dlg.ClickButton(14);
    EXPECT_EQ(dlg.IsDlgButtonChecked(13), 0);
    EXPECT_EQ(dlg.IsDlgButtonChecked(11), 1);

    // 0 is not the id of a button in the range, so the whole group ends up unmarked.
    dlg.CheckRadioButton(10, 11, 0);
    EXPECT_EQ(dlg.GetCheckedRadioButton(10, 11), 0);
    // An exchange can also be run by hand, one object for each direction: true reads controls into
    // variables, false fills controls. A group without a mark reads as -1, replacing the 5 put
    // there beforehand, and loading -1 clears the mark that button 14 still had.
    DataExchange save(dlg, true);
    int choice = 5;
    DDX_Radio(save, 10, choice);
    EXPECT_EQ(choice, -1);
    DataExchange load(dlg, false);
    choice = -1;
    DDX_Radio(load, 13, choice);
    EXPECT_EQ(dlg.GetCheckedRadioButton(13, 14), 0);
}

TEST(Dialog, CheckBoxesKeepThreeStates) {
    Dialog dlg(4722);
    dlg.addCheck(20, QStringLiteral("x"));
    // 1 is checked and 2 is the third state. Qt numbers them the other way round, with Checked as
    // 2 and PartiallyChecked as 1, so the values can't be passed through unchanged.
    for (int state : {1, 2, 0}) {
        dlg.CheckDlgButton(20, state);
        EXPECT_EQ(dlg.IsDlgButtonChecked(20), state);
    }
}

TEST(Dialog, ComboListsStartWithoutSelectionAndKeepItemData) {
    Dialog dlg(4723);
    dlg.addCombo(30);
    dlg.addCombo(31, true);
    EXPECT_EQ(dlg.ComboAddString(30, QStringLiteral("first")), 0);
    EXPECT_EQ(dlg.ComboAddString(30, QStringLiteral("second")), 1);
    // QComboBox normally selects the first entry added to an empty list on its own. Here the list
    // must stay unselected until a choice is made.
    EXPECT_EQ(dlg.ComboGetCurSel(30), -1);
    EXPECT_EQ(dlg.ComboGetCount(30), 2);
    EXPECT_EQ(dlg.ComboSetItemData(30, 1, 0xBEEF), 0);
    // Two entries have the indices 0 and 1, so index 2 is refused with -1.
    EXPECT_EQ(dlg.ComboSetItemData(30, 2, 1), -1);
    EXPECT_EQ(dlg.ComboGetItemData(30, 1), 0xBEEFu);
    EXPECT_EQ(dlg.ComboGetLBText(30, 1), QStringLiteral("second"));
    EXPECT_EQ(dlg.ComboGetLBText(30, 5), QString());

    EXPECT_EQ(dlg.ComboSetCurSel(30, 1), 1);
    EXPECT_EQ(dlg.GetDlgItemText(30), QStringLiteral("second"));
    // An index past the end also clears the selection; entry 1 does not stay chosen.
    EXPECT_EQ(dlg.ComboSetCurSel(30, 9), -1);
    EXPECT_EQ(dlg.ComboGetCurSel(30), -1);
    // In a combo that can't be edited, setting the text selects the entry that matches it.
    dlg.SetDlgItemText(30, QStringLiteral("first"));
    EXPECT_EQ(dlg.ComboGetCurSel(30), 0);
    dlg.ComboResetContent(30);
    EXPECT_EQ(dlg.ComboGetCount(30), 0);

    // Typed text of an editable combo survives filling its list.
    dlg.SetDlgItemText(31, QStringLiteral("typed"));
    dlg.ComboAddString(31, QStringLiteral("listed"));
    EXPECT_EQ(dlg.GetDlgItemText(31), QStringLiteral("typed"));
    EXPECT_EQ(dlg.ComboGetCurSel(31), -1);
}

TEST(Dialog, CommandHandlersRunByControlId) {
    Dialog dlg(4724);
    dlg.addButton(40, QStringLiteral("Go"));
    dlg.addEdit(41);
    dlg.addCombo(42);
    dlg.addCheck(43, QStringLiteral("Flag"));
    dlg.addButton(IDOK, QStringLiteral("OK"));
    // Every handler appends to this list, and it is compared as a whole, so an extra, missing or
    // misplaced notification shows up.
    QStringList events;
    dlg.OnCommand(40, [&] { events << QStringLiteral("go"); });
    dlg.OnEditChange(41, [&] { events << QStringLiteral("edit ") + dlg.GetDlgItemText(41); });
    dlg.OnSelChange(42, [&] { events << QStringLiteral("sel %1").arg(dlg.ComboGetCurSel(42)); });
    dlg.OnCommand(43, [&] { events << QStringLiteral("flag %1").arg(dlg.IsDlgButtonChecked(43)); });
    dlg.ComboAddString(42, QStringLiteral("a"));
    dlg.ComboAddString(42, QStringLiteral("b"));

    // Setting the text of an edit from the program does notify its handler, unlike ComboSetCurSel
    // on a combo.
    dlg.SetDlgItemText(41, QStringLiteral("x"));
    dlg.ComboSetCurSel(42, 1);  // the program's own choice notifies nobody
    dlg.SelectComboItem(42, 0); // the operator's does
    // Sets the mark without a notification. The click after it turns the mark off before the
    // handler runs, hence "flag 0" and no "flag 1".
    dlg.CheckDlgButton(43, 1);
    dlg.ClickButton(43);
    dlg.ClickButton(40);
    // A disabled button and an id without a control both make ClickButton return false, and no
    // second "go" is recorded.
    dlg.EnableItem(40, false);
    EXPECT_FALSE(dlg.ClickButton(40));
    EXPECT_FALSE(dlg.ClickButton(4999));
    EXPECT_EQ(events, (QStringList{"edit x", "sel 0", "flag 0", "go"}));

    // A handler for IDOK takes the place of OnOK.
    dlg.OnCommand(IDOK, [&] { events << QStringLiteral("ok"); });
    const int result = RunModalWithScript(dlg, [&](Dialog& d) {
        d.ClickButton(IDOK);
        EXPECT_TRUE(d.isVisible());
        // The handler only records the click, so the dialog has to be ended explicitly. The number
        // given here becomes the result of DoModal.
        d.EndDialog(7);
    });
    EXPECT_EQ(result, 7);
    EXPECT_EQ(events.last(), QStringLiteral("ok"));
}

TEST(Dialog, ScriptsReachDialogsOpenedFromADialog) {
    Dialog outer(4725);
    outer.addButton(50, QStringLiteral("More..."));
    outer.addButton(IDOK, QStringLiteral("OK"));
    int innerResult = 0;
    // The inner DoModal runs inside the click on button 50, so that click returns only after the
    // inner dialog has ended and innerResult is set.
    outer.OnCommand(50, [&] {
        Dialog inner(4726, &outer);
        inner.addEdit(51);
        inner.addButton(IDOK, QStringLiteral("OK"));
        innerResult = inner.DoModal();
    });
    // Matched by the dialog id and registered before the outer dialog runs, because the inner one
    // opens in the middle of the outer script.
    DialogScript innerScript(4726, [](Dialog& d) {
        d.SetDlgItemText(51, QStringLiteral("inner"));
        d.ClickButton(IDOK);
    });
    const int result = RunModalWithScript(outer, [](Dialog& d) {
        d.ClickButton(50);
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(innerResult, IDOK);
    EXPECT_EQ(innerScript.Runs(), 1);
}

namespace {

// Counts openings and cancels, and can end itself at two moments: inside OnInitDialog, or from the
// event loop afterwards. m_endInInit is both switch and result, so 0 can't be used as a result
// there.
class CountingDlg : public Dialog {
public:
    explicit CountingDlg(int idd) : Dialog(idd) {}
    int m_inits = 0;
    int m_cancels = 0;
    int m_endInInit = 0;
    bool m_endLater = false;

protected:
    bool OnInitDialog() override {
        ++m_inits;
        if (m_endInInit)
            EndDialog(m_endInInit);
        // A zero timer fires only when events are processed again, which is after OnInitDialog has
        // returned and the modal loop is running.
        if (m_endLater)
            QTimer::singleShot(0, this, [this] { EndDialog(IDOK); });
        return Dialog::OnInitDialog();
    }
    void OnCancel() override {
        ++m_cancels;
        Dialog::OnCancel();
    }
};

} // namespace

TEST(Dialog, WithoutAnOperatorAModalDialogIsCancelledAtOnce) {
    ASSERT_TRUE(IsUnattended()); // the tests run offscreen
    AppLog::TakeRecentLines();
    CountingDlg dlg(4730);
    dlg.SetWindowText(QStringLiteral("Nobody Home"));
    // With neither an operator nor a script nothing would ever close the dialog. It is still
    // initialised, then goes through OnCancel once, and its id and caption are left in the log.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_inits, 1);
    EXPECT_EQ(dlg.m_cancels, 1);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(logged(AppLog::TakeRecentLines(), QStringLiteral("Dialog 4730 \"Nobody Home\"")));
}

TEST(Dialog, ADialogThatEndsItselfRunsWithoutAnOperator) {
    CountingDlg dlg(4731);
    dlg.m_endLater = true;
    // Declares that the dialog needs nobody to close it. Otherwise it would be cancelled at once,
    // as in the test above, and the timer's IDOK would come too late.
    dlg.SetEndsItself(true);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_cancels, 0);
}

TEST(Dialog, ADialogItsScriptLeavesOpenIsCancelled) {
    AppLog::TakeRecentLines();
    CountingDlg dlg(4732);
    // Returns without closing the dialog. The dialog is then cancelled through OnCancel with a log
    // line, so a forgetful script can't leave a test waiting.
    DialogScript script(4732, [](Dialog&) {});
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_EQ(dlg.m_cancels, 1);
    EXPECT_TRUE(logged(AppLog::TakeRecentLines(), QStringLiteral("left open by its script")));
}

TEST(Dialog, EndDialogDuringInitialisationReturnsWithoutShowing) {
    CountingDlg dlg(4733);
    dlg.m_endInInit = 5;
    // Registered to show that it gets no turn: the dialog has already ended with 5 before anything
    // could be shown.
    DialogScript script(4733, [](Dialog& d) { d.ClickButton(IDOK); });
    EXPECT_EQ(dlg.DoModal(), 5);
    EXPECT_EQ(script.Runs(), 0);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(Dialog, AScriptForAnyDialogAnswersWhatNoNewerScriptNames) {
    // Newer scripts are asked first, and kAnyDialog fits every id. Dialog 4789 passes over the
    // script for 4790 and falls back to this one, while 4790 finds its own. Once a newer script
    // for any dialog exists, it wins for 4790 as well, so the two older ones stay at one run each.
    DialogScript any(DialogScript::kAnyDialog, [](Dialog& d) { d.EndDialog(7); });
    DialogScript own(4790, [](Dialog& d) { d.EndDialog(8); });
    Dialog unnamed(4789);
    Dialog named(4790);
    EXPECT_EQ(unnamed.DoModal(), 7);
    EXPECT_EQ(named.DoModal(), 8);
    DialogScript newest(DialogScript::kAnyDialog, [](Dialog& d) { d.EndDialog(9); });
    EXPECT_EQ(named.DoModal(), 9);
    EXPECT_EQ(any.Runs(), 1);
    EXPECT_EQ(own.Runs(), 1);
}

TEST(Dialog, OpensWideEnoughForItsCaption) {
    DialogScript script(4791, [](Dialog& d) {
        EXPECT_TRUE(CutCaption(d).isEmpty()) << CutCaption(d).join('\n').toStdString();
        d.EndDialog(IDOK);
    });
    Dialog dlg(4791);
    dlg.addButton(IDOK, QStringLiteral("OK"));
    // The single OK button needs far less width than this caption, so the caption has to widen the
    // window.
    dlg.SetWindowText(QStringLiteral("Simulated Four Button Remote Control of the Tracker"));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(script.Runs(), 1);
}

TEST(Dialog, ControlsGoIntoTheCellsAndGroupsTheyAreGiven) {
    Dialog dlg(4734);
    QGroupBox* group = dlg.addGroup(60, QStringLiteral("Limits"), {.row = 3, .column = 1});
    QLineEdit* low = dlg.addEdit(61, {.row = 0, .column = 1, .group = 60});
    QLineEdit* appended = dlg.addEdit(62);
    EXPECT_EQ(low->parentWidget(), group);
    auto* groupGrid = qobject_cast<QGridLayout*>(group->layout());
    ASSERT_NE(groupGrid, nullptr);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    groupGrid->getItemPosition(groupGrid->indexOf(low), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 1);
    // An appended control goes below everything placed so far.
    auto* form = qobject_cast<QGridLayout*>(dlg.layout()->itemAt(0)->layout());
    ASSERT_NE(form, nullptr);
    form->getItemPosition(form->indexOf(appended), &row, &column, &rowSpan, &columnSpan);
    // The group box stands in row 3 of the form, so the next free row is 4. The edit in row 0 lies
    // in the group's own grid and does not count here.
    EXPECT_EQ(row, 4);

    // A hidden control keeps its room.
    dlg.ShowItem(62, false);
    EXPECT_TRUE(appended->isHidden());
    EXPECT_TRUE(appended->sizePolicy().retainSizeWhenHidden());
}

TEST(Dialog, GridsComeFromTheRegisteredFactory) {
    AppLog::TakeRecentLines();
    // With no factory registered, addGrid creates no control, returns null and writes a log line.
    Dialog without(4735);
    EXPECT_EQ(without.addGrid(70), nullptr);
    EXPECT_EQ(without.GetDlgItem(70), nullptr);
    EXPECT_TRUE(logged(AppLog::TakeRecentLines(), QStringLiteral("no grid control")));

    QWidget* made = nullptr;
    Dialog::SetGridFactory([&](QWidget* parent) {
        made = new QTableWidget(3, 2, parent);
        return made;
    });
    Dialog with(4736);
    QWidget* grid = with.addGrid(71);
    // The factory is shared by all dialogs, and this one refers to the local variable made. It is
    // removed before the ASSERT, which could end the test and leave a dangling reference behind.
    Dialog::SetGridFactory({});
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid, made);
    EXPECT_EQ(with.GetDlgItem(71), grid);
    EXPECT_EQ(grid->window(), &with);
}

TEST(Dialog, WindowRectangleCarriesOverToTheNextInstance) {
    const QString key = QStringLiteral("kestrane_sampledlg");
    // Must lie on a screen of the test platform, since a saved rectangle off every screen gives
    // back only its size.
    const QRect moved(140, 90, 420, 310);
    {
        Dialog first(4740);
        first.addButton(IDOK, QStringLiteral("OK"));
        first.SetPersistKey(key);
        ASSERT_TRUE(first.Create());
        first.setGeometry(moved);
        // Destroying the window stores its rectangle under the persist key, where the settings
        // check below finds it.
        first.DestroyWindow();
    }
    EXPECT_EQ(AppSettings::GetValue(QStringLiteral("windows"), key).toRect(), moved);

    Dialog second(4740);
    second.addButton(IDOK, QStringLiteral("OK"));
    second.SetPersistKey(key);
    QRect shown;
    const int result = RunModalWithScript(second, [&](Dialog& d) {
        // Read before the script moves the window, so this is the restored rectangle. The move
        // that follows then checks that a modal dialog closed with OK saves its place too.
        shown = d.geometry();
        d.setGeometry(moved.translated(30, 20));
        d.ClickButton(IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(shown, moved);
    EXPECT_EQ(AppSettings::GetValue(QStringLiteral("windows"), key).toRect(),
              moved.translated(30, 20));

    // A window destroyed while shown still leaves its rectangle.
    {
        Dialog third(4740);
        third.SetPersistKey(key);
        third.Create();
        third.setGeometry(moved.translated(-40, 10));
    }
    EXPECT_EQ(AppSettings::GetValue(QStringLiteral("windows"), key).toRect(),
              moved.translated(-40, 10));
}

TEST(Dialog, ARectangleOffEveryScreenGivesOnlyItsSize) {
    const QString key = QStringLiteral("kestrane_lostdlg");
    AppSettings::SetValue(QStringLiteral("windows"), key, QRect(20000, 20000, 333, 222));
    Dialog dlg(4741);
    // Returns true because an entry was found, although only its size is used; the key that was
    // never saved returns false.
    EXPECT_TRUE(dlg.RestoreWindowRect(key));
    EXPECT_EQ(dlg.size(), QSize(333, 222));
    EXPECT_LT(dlg.pos().x(), 20000);
    EXPECT_FALSE(dlg.RestoreWindowRect(QStringLiteral("kestrane_neversaved")));
}

namespace {

constexpr int IDC_ALARM = 1101;

// Counts how often it is opened and how often its window is destroyed. With m_ownsItself set it
// also deletes itself, so such an object must come from new and is watched through a QPointer.
class ModelessDlg : public Dialog {
public:
    ModelessDlg() : Dialog(4750) {
        addCheck(IDC_ALARM, QStringLiteral("Alarm"));
        addButton(IDCANCEL, QStringLiteral("Close"));
    }
    int m_inits = 0;
    int m_destroyed = 0;
    bool m_ownsItself = false;

protected:
    bool OnInitDialog() override {
        ++m_inits;
        return Dialog::OnInitDialog();
    }
    // A modeless dialog closes by destroying its window, not by ending.
    void OnCancel() override { DestroyWindow(); }
    void PostNcDestroy() override {
        ++m_destroyed;
        if (m_ownsItself)
            deleteLater();
    }
};

} // namespace

TEST(Dialog, ModelessDialogsShowBesideTheProgramAndCloseThemselves) {
    QWidget owner;
    ModelessDlg dlg;
    int scripted = 0;
    DialogScript script(4750, [&](Dialog&) { ++scripted; });
    ASSERT_TRUE(dlg.Create(&owner));
    // A second Create on an open window is refused, and m_inits stays at 1.
    EXPECT_FALSE(dlg.Create(&owner));
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(dlg.isWindow());
    EXPECT_FALSE(dlg.isModal());
    EXPECT_EQ(dlg.parentWidget(), &owner);
    EXPECT_EQ(dlg.m_inits, 1);
    // Create runs no modal loop of its own, so events are processed here before the script is
    // expected to have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(scripted, 1);
    // Still open: a modeless dialog stays until it is closed.
    EXPECT_TRUE(dlg.isVisible());

    dlg.ClickButton(IDCANCEL);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_destroyed, 1);
    // Destroying a window that is already gone has no effect. A second PostNcDestroy would be
    // harmful for a dialog that deletes itself there.
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_destroyed, 1);
    // The object outlives its window and can be opened again, with a fresh OnInitDialog.
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.m_inits, 2);
    dlg.DestroyWindow();

    QPointer<ModelessDlg> owned = new ModelessDlg;
    owned->m_ownsItself = true;
    owned->Create();
    owned->DestroyWindow();
    // processEvents does not deliver deferred deletions, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(owned.isNull());
}

namespace {

// Stands in for the program's main dialog: runs modally while `work` acts,
// then ends.
void WhileModal(Dialog& main, const std::function<void()>& work) {
    // work runs inside the loop of main. An ASSERT failing in it leaves only work itself, so the
    // dialog is still ended and the test can't get stuck.
    const int result = RunModalWithScript(main, [&](Dialog& shown) {
        work();
        shown.EndDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

// Carries out pending deleteLater calls at once, also inside a nested loop, so the caller can
// check right away that an object is gone.
void DeliverDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST(Dialog, AWindowOpenedWhileAModalDialogRunsBelongsToItAndTakesTheOperatorsInput) {
    Dialog main(4760);
    QPointer<ModelessDlg> window = new ModelessDlg;
    window->m_ownsItself = true;
    WhileModal(main, [&] {
        ASSERT_TRUE(window->Create());
        // Create was given no parent and picked the running modal dialog. This is what lets the
        // click below through, as Qt blocks other windows during a modal dialog but not that
        // dialog's own children.
        EXPECT_EQ(window->parentWidget(), &main);
        EXPECT_TRUE(window->isWindow());
        EXPECT_FALSE(window->isModal());
        OperatorClick(window->GetDlgItem(IDC_ALARM));
        EXPECT_EQ(window->IsDlgButtonChecked(IDC_ALARM), 1);
        // Esc destroys the window, which deletes itself.
        OperatorKey(window, Qt::Key_Escape);
        DeliverDeletions();
        EXPECT_TRUE(window.isNull());
    });

    // Opened again the same way, closed with its button.
    window = new ModelessDlg;
    window->m_ownsItself = true;
    WhileModal(main, [&] {
        ASSERT_TRUE(window->Create());
        OperatorClick(window->GetDlgItem(IDCANCEL));
        DeliverDeletions();
        EXPECT_TRUE(window.isNull());
    });
}

TEST(Dialog, AWindowGivenAParentKeepsIt) {
    Dialog main(4761);
    QWidget owner;
    // Declared after owner and therefore destroyed before it; in the other order owner would try
    // to delete a child that lives on the stack.
    ModelessDlg window;
    WhileModal(main, [&] {
        ASSERT_TRUE(window.Create(&owner));
        EXPECT_EQ(window.parentWidget(), &owner);
        window.DestroyWindow();
    });
}

TEST(Dialog, WindowsOfAModalDialogThatGoesMoveOnToTheOneBeneath) {
    // Declared before the main dialog: it outlives its owners.
    ModelessDlg kept;
    Dialog main(4762);
    QPointer<ModelessDlg> ownsItself = new ModelessDlg;
    ownsItself->m_ownsItself = true;
    WhileModal(main, [&] {
        // On the heap, so that it can be destroyed while the loop of main is still running.
        auto nested = std::make_unique<Dialog>(4763);
        WhileModal(*nested, [&] {
            ASSERT_TRUE(kept.Create());
            ASSERT_TRUE(ownsItself->Create());
            EXPECT_EQ(kept.parentWidget(), nested.get());
            kept.move(120, 80);
        });
        // A QWidget deletes its children when it is destroyed. The nested dialog must therefore
        // pass both windows on to main first; otherwise ownsItself would vanish here and kept, a
        // local object, would be deleted wrongly.
        nested.reset();
        ASSERT_FALSE(ownsItself.isNull());
        EXPECT_EQ(kept.parentWidget(), &main);
        EXPECT_EQ(ownsItself->parentWidget(), &main);
        // In Qt a plain change of parent hides a widget and can turn it from a window into an
        // embedded child. Visibility, window state and position must all survive the move.
        EXPECT_TRUE(kept.isVisible());
        EXPECT_TRUE(kept.isWindow());
        EXPECT_EQ(kept.pos(), QPoint(120, 80));
        OperatorClick(kept.GetDlgItem(IDC_ALARM));
        EXPECT_EQ(kept.IsDlgButtonChecked(IDC_ALARM), 1);
        OperatorKey(ownsItself, Qt::Key_Escape);
        DeliverDeletions();
        EXPECT_TRUE(ownsItself.isNull());
    });
    EXPECT_EQ(kept.m_destroyed, 0);
}

TEST(Dialog, AWindowWhoseModalDialogGoesWhenNoneRunsStandsAlone) {
    ModelessDlg kept;
    {
        Dialog main(4764);
        WhileModal(main, [&] { ASSERT_TRUE(kept.Create()); });
        EXPECT_EQ(kept.parentWidget(), &main);
    }
    // No modal dialog is left to take the window over, so it ends up without a parent but stays
    // open and usable.
    EXPECT_EQ(kept.parentWidget(), nullptr);
    EXPECT_TRUE(kept.isVisible());
    OperatorClick(kept.GetDlgItem(IDC_ALARM));
    EXPECT_EQ(kept.IsDlgButtonChecked(IDC_ALARM), 1);
    OperatorClick(kept.GetDlgItem(IDCANCEL));
    EXPECT_EQ(kept.m_destroyed, 1);
}

TEST(Dialog, AWindowTakesTheOperatorsInputWhileASecondModalDialogOfItsOwnerRuns) {
    Dialog main(4765);
    QPointer<ModelessDlg> window = new ModelessDlg;
    window->m_ownsItself = true;
    WhileModal(main, [&] {
        ASSERT_TRUE(window->Create());
        // Both with a parent and without one, the second dialog belongs to
        // the main dialog and blocks it.
        Dialog given(4766, &main);
        Dialog taken(4767);
        for (Dialog* second : {&given, &taken}) {
            WhileModal(*second, [&] {
                // Makes sure the second dialog really is the modal one; otherwise the click on a
                // window of main would prove nothing.
                ASSERT_EQ(QApplication::activeModalWidget(), second);
                OperatorClick(window->GetDlgItem(IDC_ALARM));
                EXPECT_EQ(window->IsDlgButtonChecked(IDC_ALARM), 1);
                // Cleared again so that the click in the next round sets the mark instead of
                // removing it.
                window->CheckDlgButton(IDC_ALARM, 0);
            });
        }
        WhileModal(taken, [&] {
            // A box of the second dialog leaves the window usable too.
            MessageBoxScript show([&](const MessageBoxRecord&) {
                // The callback runs before the box is up, so the work is queued and happens once
                // the box waits in its own loop. Returning kShow makes the box really appear.
                QTimer::singleShot(0, [&] {
                    OperatorClick(window->GetDlgItem(IDC_ALARM));
                    EXPECT_EQ(window->IsDlgButtonChecked(IDC_ALARM), 1);
                    // Closes the window through its native handle, as its frame would. That also
                    // leads to the window being destroyed and the dialog deleting itself.
                    window->windowHandle()->close();
                    DeliverDeletions();
                    EXPECT_TRUE(window.isNull());
                    // The box is still waiting at this point. Esc answers it with IDCANCEL,
                    // without which MessageBox would not return.
                    if (auto* box = QApplication::activeModalWidget())
                        OperatorKey(box, Qt::Key_Escape);
                });
                return MessageBoxScript::kShow;
            });
            EXPECT_EQ(
                MessageBox(&taken, QStringLiteral("Go on?"), QStringLiteral("Sample"), MB_OKCANCEL),
                IDCANCEL);
        });
    });
    EXPECT_TRUE(window.isNull());
}

TEST(Dialog, ClosingTheMainDialogEndsTheLoopsAboveItInnermostFirst) {
    Dialog main(4768);
    Dialog settings(4769);
    QStringList ended;
    int settingsResult = 0;
    int answer = 0;
    // Starts at -1, so the 0 expected at the end shows that the count was really taken.
    int lateRuns = -1;
    const int result = RunModalWithScript(main, [&](Dialog&) {
        // Opened from the script of main, so three waiting calls are stacked: main, settings, then
        // the box.
        DialogScript inSettings(4769, [&](Dialog& shown) {
            MessageBoxScript show([&](const MessageBoxRecord&) {
                // The program's close arrives while the box waits.
                QTimer::singleShot(0, [&] {
                    // Ends the upper loops first and then gives main its own result. Each wait was
                    // called from the one below it, so they can only return as box, settings,
                    // main, with IDCANCEL from each.
                    main.EndModalLoopsAboveThis();
                    main.EndDialog(IDCANCEL);
                });
                return MessageBoxScript::kShow;
            });
            answer = MessageBox(&shown, QStringLiteral("Save?"), QStringLiteral("Sample"),
                                MB_YESNOCANCEL);
            ended << QStringLiteral("box");
            // Until the main dialog's loop returns nothing opens above it.
            Dialog late(4770);
            // Would end the dialog with IDOK if it ran. The IDCANCEL and the run count of 0 show
            // that the dialog was refused instead.
            DialogScript lateScript(4770, [](Dialog& d) { d.EndDialog(IDOK); });
            EXPECT_EQ(late.DoModal(), IDCANCEL);
            lateRuns = lateScript.Runs();
            EXPECT_TRUE(ProgramClosing());
        });
        settingsResult = settings.DoModal();
        ended << QStringLiteral("settings");
    });
    ended << QStringLiteral("main");
    EXPECT_EQ(ended, QStringList({"box", "settings", "main"}));
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(settingsResult, IDCANCEL);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(lateRuns, 0);
    // The closing state lasts only until the loop of main has returned, so dialogs opened later
    // work as usual.
    EXPECT_FALSE(ProgramClosing());
}
