/*
 * Follows a key from a Qt event to the action it causes. Table tests call the free functions
 * directly: one turns a Qt key into a virtual key number, one tells system keys apart, and one
 * decides from message, number and mode whether to stop, send, ask the table or let the key pass.
 * The fixture's tests then install the event filter on the application and send real events
 * through it. The recording classes show where each key ended up, so a test can check both the
 * action and what still reached the widgets. The last tests run a modal dialog with a menu, a
 * combo list or a file dialog open, where Esc has to close that first and stop nothing.
 */
#include "vantorel/app/vantorelkeys.h"

#include "framework/ui/dialog.h"
#include "support/dialogdriver.h"
#include "support/operatorinput.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using VantorelKeys::KeyMessage;

// Records what the keys asked for; the function-key table takes a key or
// leaves it to the windows as told.
class RecordingKeyActions : public VantorelKeyActions {
public:
    void StopRunningProcess() override { ++stops; }
    bool ToolBarModeOn() const override { return toolBarMode; }
    void SendToolbarKey(int virtualKey) override { sent << virtualKey; }
    // The parameter carries a value both ways: the caller's preset is noted before the answer
    // overwrites it.
    void HandleFunctionKey(int virtualKey, bool& handled) override {
        tableKeys << virtualKey;
        // Every call has to arrive with handled already true. One call with false leaves this
        // false for the rest of the test, as the operator can clear it but not set it again.
        presetsTrue &= handled;
        handled = tableTakesKeys;
    }

    bool toolBarMode = false;
    bool tableTakesKeys = true;
    int stops = 0;
    QList<int> sent;
    QList<int> tableKeys;
    bool presetsTrue = true;
};

// A field that notes every key that reaches it.
class RecordingField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Type and key are kept together in order of arrival, so a test can tell a swallowed release
    // from a swallowed press.
    QList<QPair<QEvent::Type, int>> seen;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        seen.append({event->type(), event->key()});
        QLineEdit::keyPressEvent(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        seen.append({event->type(), event->key()});
        QLineEdit::keyReleaseEvent(event);
    }
};

// A plain window that notes the keys handed on to it.
class RecordingWindow : public QWidget {
public:
    // Holds releases only; a press that travels up to the window leaves no entry here.
    QList<int> released;

protected:
    void keyReleaseEvent(QKeyEvent* event) override {
        released << event->key();
        QWidget::keyReleaseEvent(event);
    }
};

} // namespace

TEST(VantorelKeys, QtKeysMapToTheHostsVirtualKeyNumbers) {
    // The modifiers matter as much as the key. Key_0 gives 48 alone but 96 with the keypad
    // modifier, and Key_Minus gives 189 or 109 in the same way. Key_Exclam gives 49, the number of
    // the digit 1, because Qt reports the shifted character while the number belongs to the key
    // under it. An expected 0 means the key has no number.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int expected;
    } cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, 27},    {Qt::Key_F1, Qt::NoModifier, 112},
        {Qt::Key_F5, Qt::NoModifier, 116},       {Qt::Key_F10, Qt::NoModifier, 121},
        {Qt::Key_F12, Qt::NoModifier, 123},      {Qt::Key_F24, Qt::NoModifier, 135},
        {Qt::Key_A, Qt::NoModifier, 65},         {Qt::Key_Z, Qt::ShiftModifier, 90},
        {Qt::Key_0, Qt::NoModifier, 48},         {Qt::Key_9, Qt::NoModifier, 57},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49}, {Qt::Key_0, Qt::KeypadModifier, 96},
        {Qt::Key_9, Qt::KeypadModifier, 105},    {Qt::Key_Asterisk, Qt::KeypadModifier, 106},
        {Qt::Key_Plus, Qt::KeypadModifier, 107}, {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Minus, Qt::NoModifier, 189},    {Qt::Key_Return, Qt::NoModifier, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13}, {Qt::Key_Tab, Qt::NoModifier, 9},
        {Qt::Key_Backspace, Qt::NoModifier, 8},  {Qt::Key_Space, Qt::NoModifier, 32},
        {Qt::Key_PageUp, Qt::NoModifier, 33},    {Qt::Key_Home, Qt::KeypadModifier, 36},
        {Qt::Key_Left, Qt::NoModifier, 37},      {Qt::Key_Down, Qt::NoModifier, 40},
        {Qt::Key_Insert, Qt::NoModifier, 45},    {Qt::Key_Delete, Qt::NoModifier, 46},
        {Qt::Key_Shift, Qt::NoModifier, 16},     {Qt::Key_Control, Qt::NoModifier, 17},
        {Qt::Key_Alt, Qt::AltModifier, 18},      {Qt::Key_Semicolon, Qt::NoModifier, 186},
        {Qt::Key_Slash, Qt::NoModifier, 191},    {Qt::Key_Apostrophe, Qt::NoModifier, 222},
        {Qt::Key_VolumeUp, Qt::NoModifier, 0},
    };
    for (const auto& c : cases) {
        // Names the key in a failure message, since every row runs through the same check.
        SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
        EXPECT_EQ(VantorelKeys::VirtualKey(c.key, c.modifiers), c.expected);
    }
}

// F10 counts with no modifier at all, and Alt counts by itself even when the modifier flag is not
// set yet, as on its own press. Control does not turn a key into a system key.
TEST(VantorelKeys, F10AndAltCombinationsAreSystemKeys) {
    EXPECT_TRUE(VantorelKeys::IsSystemKey(Qt::Key_F10, Qt::NoModifier));
    EXPECT_TRUE(VantorelKeys::IsSystemKey(Qt::Key_X, Qt::AltModifier));
    EXPECT_TRUE(VantorelKeys::IsSystemKey(Qt::Key_Alt, Qt::NoModifier));
    EXPECT_FALSE(VantorelKeys::IsSystemKey(Qt::Key_F5, Qt::NoModifier));
    EXPECT_FALSE(VantorelKeys::IsSystemKey(Qt::Key_X, Qt::ControlModifier));
}

TEST(VantorelKeys, EachKeyMessageFollowsTheRules) {
    // Stands for an empty list in the expectations below; no row uses -1 as a key, so it cannot be
    // mistaken for one.
    constexpr int none = -1;
    const struct {
        const char* what;
        bool toolBarMode;
        bool tableTakesKeys;
        KeyMessage message;
        int virtualKey;
        // The expected return value: true means the key goes no further, false that it passes on
        // to the windows.
        bool handled;
        int stops;
        int sent;     // none: nothing sent to the host
        int tableKey; // none: the function-key table not asked
    } cases[] = {
        {"Esc down stops", false, false, KeyMessage::KeyDown, 27, true, 1, none, none},
        {"Esc down stops in toolbar mode", true, false, KeyMessage::KeyDown, 27, true, 1, none,
         none},
        {"toolbar F5 down goes to the host", true, false, KeyMessage::KeyDown, 116, true, 0, 116,
         none},
        {"toolbar F1 down", true, false, KeyMessage::KeyDown, 112, true, 0, 112, none},
        {"toolbar F24 down", true, false, KeyMessage::KeyDown, 135, true, 0, 135, none},
        {"toolbar F5 up does nothing", true, true, KeyMessage::KeyUp, 116, true, 0, none, none},
        {"toolbar F10 system up goes to the host", true, false, KeyMessage::SysKeyUp, 121, true, 0,
         121, none},
        {"toolbar swallows other system key-ups", true, false, KeyMessage::SysKeyUp, 88, true, 0,
         none, none},
        {"toolbar letter down passes", true, true, KeyMessage::KeyDown, 65, false, 0, none, none},
        {"toolbar letter up goes to the table", true, true, KeyMessage::KeyUp, 65, true, 0, none,
         65},
        {"F5 down without toolbar passes", false, true, KeyMessage::KeyDown, 116, false, 0, none,
         none},
        {"F5 up without toolbar goes to the table", false, true, KeyMessage::KeyUp, 116, true, 0,
         none, 116},
        {"a key the table leaves passes", false, false, KeyMessage::KeyUp, 116, false, 0, none,
         116},
        {"F10 system up without toolbar goes to the table", false, true, KeyMessage::SysKeyUp, 121,
         true, 0, none, 121},
        {"F10 the table leaves passes", false, false, KeyMessage::SysKeyUp, 121, false, 0, none,
         121},
        {"other system up without toolbar passes", false, true, KeyMessage::SysKeyUp, 88, false, 0,
         none, none},
        {"system key down passes", true, true, KeyMessage::SysKeyDown, 121, false, 0, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh recorder, so counts and lists start empty and no row depends on
        // the one before.
        RecordingKeyActions actions;
        actions.toolBarMode = c.toolBarMode;
        actions.tableTakesKeys = c.tableTakesKeys;
        EXPECT_EQ(PreTranslateKeyMessage(actions, c.message, c.virtualKey), c.handled);
        EXPECT_EQ(actions.stops, c.stops);
        // The whole list is compared, so a key sent twice fails as well as one not sent. For the
        // toolbar F5 press the list must be exactly 116, while the same key's release must leave
        // it empty and still be handled.
        EXPECT_EQ(actions.sent, c.sent == none ? QList<int>{} : QList<int>{c.sent});
        EXPECT_EQ(actions.tableKeys, c.tableKey == none ? QList<int>{} : QList<int>{c.tableKey});
        // Stays true when the table was not asked, so it only bites in the rows that expect a
        // table key.
        EXPECT_TRUE(actions.presetsTrue);
    }
}

// Puts a focused field in a shown window, with the filter on the application so that it sees
// events for every widget. The filter is built from actions, which therefore has to be declared
// before it.
class VantorelKeyFilterTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        // The window owns the field as its parent and deletes it; the member is just a pointer for
        // the tests.
        field = new RecordingField(&window);
        layout->addWidget(field);
        window.show();
        // Keys sent to the window handle instead of a widget go to whichever widget has the focus,
        // so this decides where they land.
        field->setFocus();
        qApp->installEventFilter(&filter);
    }
    // Taken off before the members are destroyed, so events from the closing window no longer pass
    // through the filter.
    void TearDown() override { qApp->removeEventFilter(&filter); }

    RecordingKeyActions actions;
    VantorelKeyFilter filter{actions};
    RecordingWindow window;
    RecordingField* field = nullptr;
};

TEST_F(VantorelKeyFilterTest, EscStopsAndNeverReachesTheFocusedField) {
    QTest::keyPress(field, Qt::Key_Escape);
    EXPECT_EQ(actions.stops, 1);
    EXPECT_TRUE(field->seen.isEmpty());
}

// A click is a press and a release. The press sends 116 and the release is taken without sending,
// which leaves one entry in the list and none in the field.
TEST_F(VantorelKeyFilterTest, ToolbarModeSendsF5OnceAndSwallowsItsRelease) {
    actions.toolBarMode = true;
    QTest::keyClick(field, Qt::Key_F5);
    EXPECT_EQ(actions.sent, QList<int>{116});
    EXPECT_TRUE(actions.tableKeys.isEmpty());
    EXPECT_TRUE(field->seen.isEmpty());
}

TEST_F(VantorelKeyFilterTest, ToolbarModeSendsF10OnItsSystemRelease) {
    actions.toolBarMode = true;
    QTest::keyClick(field, Qt::Key_F10);
    EXPECT_EQ(actions.sent, QList<int>{121});
    // Its press is a system key-down, which goes on to the field.
    const QList<QPair<QEvent::Type, int>> pressOnly{{QEvent::KeyPress, Qt::Key_F10}};
    EXPECT_EQ(field->seen, pressOnly);
}

// The recorder takes table keys by default, so the release is asked for as 121 and ends there.
TEST_F(VantorelKeyFilterTest, WithoutToolbarModeF10GoesToTheFunctionKeyTable) {
    QTest::keyClick(field, Qt::Key_F10);
    EXPECT_TRUE(actions.sent.isEmpty());
    EXPECT_EQ(actions.tableKeys, QList<int>{121});
}

// Qt's test click with a modifier also presses and releases the Alt key itself, which gives four
// events. With toolbar mode off all four pass, so the field sees them in order.
TEST_F(VantorelKeyFilterTest, AnAltCombinationIsASystemKeyTheTableIsNotAskedFor) {
    QTest::keyClick(field, Qt::Key_X, Qt::AltModifier);
    EXPECT_TRUE(actions.tableKeys.isEmpty());
    const QList<QPair<QEvent::Type, int>> all{{QEvent::KeyPress, Qt::Key_Alt},
                                              {QEvent::KeyPress, Qt::Key_X},
                                              {QEvent::KeyRelease, Qt::Key_X},
                                              {QEvent::KeyRelease, Qt::Key_Alt}};
    EXPECT_EQ(field->seen, all);
}

// The press passes without asking the table; the release asks for 65, is declined and goes on to
// the field.
TEST_F(VantorelKeyFilterTest, AReleaseTheTableLeavesReachesTheFieldAndIsAskedForOnce) {
    actions.tableTakesKeys = false;
    QTest::keyClick(field, Qt::Key_A);
    EXPECT_EQ(actions.tableKeys, QList<int>{65});
    const QList<QPair<QEvent::Type, int>> both{{QEvent::KeyPress, Qt::Key_A},
                                               {QEvent::KeyRelease, Qt::Key_A}};
    EXPECT_EQ(field->seen, both);
}

// A release no widget takes travels up to the window; the table is still
// asked once only.
TEST_F(VantorelKeyFilterTest, AReleaseHandedOnToTheParentsIsOneKeyMessage) {
    actions.tableTakesKeys = false;
    // A plain widget ignores key events, so Qt offers the same release to its parent and the
    // application's filter sees it a second time. The filter has to recognise it, or 66 would be
    // listed twice.
    auto* plain = new QWidget(&window);
    window.layout()->addWidget(plain);
    QTest::keyRelease(plain, Qt::Key_B);
    EXPECT_EQ(actions.tableKeys, QList<int>{66});
    EXPECT_EQ(window.released, QList<int>{Qt::Key_B});
}

TEST_F(VantorelKeyFilterTest, KeysFromTheWindowSystemAreOneMessageEach) {
    actions.tableTakesKeys = false;
    // The native handle exists because the fixture has already shown the window.
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    // Qt delivers a key first to the window object and then to the focused widget, and both
    // deliveries pass the application's filter. One press must still count as one stop, and one
    // release as one question to the table.
    QTest::keyPress(handle, Qt::Key_Escape);
    QTest::keyRelease(handle, Qt::Key_C);
    EXPECT_EQ(actions.stops, 1);
    EXPECT_EQ(actions.tableKeys, QList<int>{67});
}

TEST_F(VantorelKeyFilterTest, ARepeatedReleaseIsNoKeyMessage) {
    // The last argument marks the event as auto-repeat, which Qt can report as releases while a
    // key is still held down.
    QKeyEvent repeated(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(field, &repeated);
    EXPECT_TRUE(actions.tableKeys.isEmpty());
    // The same key without the repeat flag is a real release, and this one asks the table for 68.
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_D, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &released);
    EXPECT_EQ(actions.tableKeys, QList<int>{68});
}

// The key maps to 0, so the filter takes neither half of the click even in toolbar mode, and the
// field gets press and release.
TEST_F(VantorelKeyFilterTest, AnUnmappedKeyIsLeftAlone) {
    actions.toolBarMode = true;
    QTest::keyClick(field, Qt::Key_VolumeUp);
    EXPECT_TRUE(actions.tableKeys.isEmpty());
    EXPECT_EQ(field->seen.size(), 2);
}

// Esc on an open menu closes it, inside the main dialog's modal loop as the
// program runs it; the next Esc stops the running process again.
TEST_F(VantorelKeyFilterTest, EscClosesAnOpenMenuAndStopsNothing) {
    Dialog main(4790);
    const int result = RunModalWithScript(main, [&](Dialog& shown) {
        // Lives inside the script, so it is gone before the dialog it belongs to.
        QMenu menu(&shown);
        menu.addAction(QStringLiteral("Measure Profile 1"));
        menu.popup(shown.mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(menu.isVisible());
        ASSERT_EQ(QApplication::activePopupWidget(), &menu);
        // The key goes to the menu's own window, as a popup is a window apart from the dialog.
        QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(menu.isVisible());
        EXPECT_EQ(actions.stops, 0);

        // With nothing open, Esc stops and the dialog stays.
        QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(actions.stops, 1);
        EXPECT_TRUE(shown.isVisible());
        // Ends the modal run; the value given here is the result checked after it.
        shown.EndDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

// Esc in an open combo box's list closes the list only: the selection and
// the dialog stay, nothing is stopped; the next Esc stops the running
// process again.
TEST_F(VantorelKeyFilterTest, EscClosesAnOpenComboListOnlyAndStopsNothing) {
    constexpr int kUnitsCombo = 1001;
    Dialog main(4790);
    QComboBox* units = main.addCombo(kUnitsCombo);
    for (const char* unit : {"Inches", "Millimeters", "Meters"})
        main.ComboAddString(kUnitsCombo, QString::fromLatin1(unit));
    // Starts on the middle entry, so that a selection which is lost, kept or moved on gives three
    // different results.
    main.ComboSetCurSel(kUnitsCombo, 1);
    const int result = RunModalWithScript(main, [&](Dialog& shown) {
        OperatorClick(units);
        // The popup is the window around the list, not the combo box, and the keys have to go to
        // that window.
        QWidget* list = QApplication::activePopupWidget();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(units->view()->isVisible());
        QTest::keyClick(list->windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(units->view()->isVisible());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(actions.stops, 0);
        EXPECT_TRUE(shown.isVisible());
        // Index 1 is still selected: closing with Esc chooses nothing.
        EXPECT_EQ(shown.ComboGetCurSel(kUnitsCombo), 1);

        // The list opens again and takes a choice.
        OperatorClick(units);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        // Down moves from index 1 to 2 and Return takes it, so the selection ends on the third
        // entry. This also shows that ordinary keys still reach an open list through the filter.
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Down);
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Return);
        EXPECT_FALSE(units->view()->isVisible());
        EXPECT_EQ(shown.ComboGetCurSel(kUnitsCombo), 2);

        // With nothing open, Esc stops and the dialog stays.
        QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(actions.stops, 1);
        EXPECT_TRUE(shown.isVisible());
        shown.EndDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}

// A file dialog is the window system's, not one of the program's: Esc closes
// it and stops nothing; back in the program's dialog, Esc stops again.
TEST_F(VantorelKeyFilterTest, EscClosesAFileDialogAndStopsNothing) {
    Dialog main(4790);
    const int result = RunModalWithScript(main, [&](Dialog& shown) {
        QFileDialog files(&shown, QStringLiteral("Set Measurement Profiles File"),
                          QDir::tempPath());
        files.setAcceptMode(QFileDialog::AcceptSave);
        // Returns at once instead of running a loop of its own, so the script can go on and send
        // the key.
        files.open();
        ASSERT_TRUE(files.isVisible());
        QTest::keyClick(files.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(files.isVisible());
        // Shows that the file dialog handled Esc itself as a cancel, rather than just being
        // hidden.
        EXPECT_EQ(files.result(), int(QDialog::Rejected));
        EXPECT_EQ(actions.stops, 0);

        QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(actions.stops, 1);
        EXPECT_TRUE(shown.isVisible());
        shown.EndDialog(IDOK);
    });
    EXPECT_EQ(result, IDOK);
}
