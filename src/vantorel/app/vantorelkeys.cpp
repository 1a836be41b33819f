/*
 * Turns Qt key events into key messages with virtual-key numbers and swallows those the program's
 * rules handle. The filter first lets go of keys that belong to a popup or a file dialog and of
 * further steps in a delivery already judged. It then translates the key, sorts it into system or
 * plain, and asks PreTranslateKeyMessage, which acts through VantorelKeyActions. Between calls it
 * remembers the last event it let through and the key a popup took, so the order of its checks
 * matters.
 */
#include "vantorel/app/vantorelkeys.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <iterator>

namespace VantorelKeys {

namespace {

struct KeyNumber {
    int qtKey;
    int virtualKey;
};

// Keys whose number does not follow from their character. Shifted digits and
// punctuation take the number of the key that types them on a US keyboard,
// since the number names the key, not the character.
constexpr KeyNumber kKeys[] = {
    {Qt::Key_Backspace, 8},    {Qt::Key_Tab, 9},
    {Qt::Key_Backtab, 9},      {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},      {Qt::Key_Enter, 13},
    {Qt::Key_Shift, 16},       {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},         {Qt::Key_Pause, 19},
    {Qt::Key_CapsLock, 20},    {Qt::Key_Escape, kEscape},
    {Qt::Key_Space, 32},       {Qt::Key_PageUp, 33},
    {Qt::Key_PageDown, 34},    {Qt::Key_End, 35},
    {Qt::Key_Home, 36},        {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},          {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},        {Qt::Key_Select, 41},
    {Qt::Key_Printer, 42},     {Qt::Key_Execute, 43},
    {Qt::Key_Print, 44},       {Qt::Key_Insert, 45},
    {Qt::Key_Delete, 46},      {Qt::Key_Help, 47},
    {Qt::Key_ParenRight, 48},  {Qt::Key_Exclam, 49},
    {Qt::Key_At, 50},          {Qt::Key_NumberSign, 51},
    {Qt::Key_Dollar, 52},      {Qt::Key_Percent, 53},
    {Qt::Key_AsciiCircum, 54}, {Qt::Key_Ampersand, 55},
    {Qt::Key_Asterisk, 56},    {Qt::Key_ParenLeft, 57},
    {Qt::Key_Meta, 91},        {Qt::Key_Super_L, 91},
    {Qt::Key_Super_R, 92},     {Qt::Key_Menu, 93},
    {Qt::Key_Sleep, 95},       {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186},
    {Qt::Key_Colon, 186},      {Qt::Key_Equal, 187},
    {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},
    {Qt::Key_Less, 188},       {Qt::Key_Minus, 189},
    {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},
    {Qt::Key_Greater, 190},    {Qt::Key_Slash, 191},
    {Qt::Key_Question, 191},   {Qt::Key_QuoteLeft, 192},
    {Qt::Key_AsciiTilde, 192}, {Qt::Key_BracketLeft, 219},
    {Qt::Key_BraceLeft, 219},  {Qt::Key_Backslash, 220},
    {Qt::Key_Bar, 220},        {Qt::Key_BracketRight, 221},
    {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222},
    {Qt::Key_QuoteDbl, 222},
};

// The keypad's own keys.
constexpr KeyNumber kKeypadKeys[] = {
    {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},  {Qt::Key_Minus, 109},
    {Qt::Key_Period, 110},   {Qt::Key_Comma, 110}, {Qt::Key_Slash, 111},
};

// Keypad digits count up from here: keypad 7 is 96 + 7 = 103, while the 7 of the main row is 55.
constexpr int kNumpad0 = 96;

// Returns 0 for a key that is not in the table, which is free for this because no entry carries
// the number 0.
int Lookup(const KeyNumber* begin, const KeyNumber* end, int qtKey) {
    for (const KeyNumber* k = begin; k != end; ++k) {
        if (k->qtKey == qtKey)
            return k->virtualKey;
    }
    return 0;
}

} // namespace

// Digits, letters and F keys are computed from their offset, the rest looked up: Key_C gives 65 +
// 2 = 67 and Key_F5 gives 112 + 4 = 116.
int VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return (keypad ? kNumpad0 : '0') + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return 'A' + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return kF1 + (qtKey - Qt::Key_F1);
    // The keypad table is asked first because its operators also stand in the general one: plus is
    // 107 here and 187 there. A keypad key it lacks, such as Enter, falls through to the general
    // table and gets 13.
    if (keypad) {
        if (const int number = Lookup(std::begin(kKeypadKeys), std::end(kKeypadKeys), qtKey))
            return number;
    }
    return Lookup(std::begin(kKeys), std::end(kKeys), qtKey);
}

// Alt is tested as a key as well as a modifier, since the release of Alt itself need not carry the
// modifier any more.
bool IsSystemKey(int qtKey, Qt::KeyboardModifiers modifiers) {
    return qtKey == Qt::Key_F10 || qtKey == Qt::Key_Alt || modifiers.testFlag(Qt::AltModifier);
}

bool IsFunctionKey(int virtualKey) {
    return virtualKey >= kF1 && virtualKey <= kF24;
}

} // namespace VantorelKeys

using VantorelKeys::KeyMessage;

bool PreTranslateKeyMessage(VantorelKeyActions& actions, KeyMessage message, int virtualKey) {
    const bool functionKey = VantorelKeys::IsFunctionKey(virtualKey);
    switch (message) {
    case KeyMessage::KeyDown:
        // Esc acts on its press, in toolbar mode or out of it. Its release goes to
        // HandleFunctionKey like other plain releases.
        if (virtualKey == VantorelKeys::kEscape) {
            actions.StopRunningProcess();
            return true;
        }
        if (functionKey && actions.ToolBarModeOn()) {
            actions.SendToolbarKey(virtualKey);
            return true;
        }
        return false;
    case KeyMessage::KeyUp: {
        // The press has already sent this key to the host, so its release must not reach the
        // function-key table as well.
        if (functionKey && actions.ToolBarModeOn())
            return true;
        bool handled = true;
        actions.HandleFunctionKey(virtualKey, handled);
        return handled;
    }
    // F10 comes from the filter as a system key and so misses the plain branches above: it acts
    // here, on its release. In toolbar mode the other system releases are swallowed too, without
    // being sent.
    case KeyMessage::SysKeyUp:
        if (actions.ToolBarModeOn()) {
            if (virtualKey == VantorelKeys::kF10)
                actions.SendToolbarKey(virtualKey);
            return true;
        }
        if (virtualKey == VantorelKeys::kF10) {
            bool handled = true;
            actions.HandleFunctionKey(virtualKey, handled);
            return handled;
        }
        return false;
    case KeyMessage::SysKeyDown:
        return false;
    }
    return false;
}

VantorelKeyFilter::VantorelKeyFilter(VantorelKeyActions& actions, QObject* parent)
    : QObject(parent), m_actions(actions) {}

bool VantorelKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The override comes ahead of the press, while the popup is still open, so this is the moment
    // to note whose key it is.
    if (type == QEvent::ShortcutOverride) {
        if (QApplication::activePopupWidget())
            m_keyTakenByPopup = static_cast<const QKeyEvent*>(event)->key();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (type == QEvent::KeyRelease && key->isAutoRepeat())
        return false;
    // The note serves one press and is cleared whether or not the key matches, so an old one
    // cannot swallow a later key. If the popup is still open, the press goes on to it below.
    if (type == QEvent::KeyPress && m_keyTakenByPopup != 0) {
        const bool taken = m_keyTakenByPopup == key->key();
        m_keyTakenByPopup = 0;
        if (taken && !QApplication::activePopupWidget()) {
            m_passed = {};
            return true;
        }
    }
    if (QApplication::activePopupWidget())
        return false;
    if (GoesToFileDialog(watched))
        return false;
    // The record moves to the new receiver, so that the next parent in the chain can be matched
    // against it in turn.
    if (ContinuesDelivery(watched, event)) {
        NotePassedOn(watched, event);
        return false;
    }
    const int virtualKey = VantorelKeys::VirtualKey(key->key(), key->modifiers());
    if (virtualKey == 0)
        return false;
    const bool system = VantorelKeys::IsSystemKey(key->key(), key->modifiers());
    // Releasing F5 with Alt held gives SysKeyUp with 116; without Alt it gives KeyUp with the same
    // number.
    const KeyMessage message = type == QEvent::KeyPress
                                   ? (system ? KeyMessage::SysKeyDown : KeyMessage::KeyDown)
                                   : (system ? KeyMessage::SysKeyUp : KeyMessage::KeyUp);
    if (PreTranslateKeyMessage(m_actions, message, virtualKey)) {
        m_passed = {};
        return true;
    }
    NotePassedOn(watched, event);
    return false;
}

bool VantorelKeyFilter::GoesToFileDialog(const QObject* watched) {
    const QWidget* window = nullptr;
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        window = widget->window();
    } else if (const auto* handle = qobject_cast<const QWindow*>(watched)) {
        for (const QWidget* topLevel : QApplication::topLevelWidgets())
            if (topLevel->windowHandle() == handle)
                window = topLevel;
    }
    return qobject_cast<const QFileDialog*>(window) != nullptr;
}

// An address alone does not identify an event, since a later one may reuse it; type, key and
// receiver must fit as well. A null receiver means nothing was passed on or the receiver has been
// destroyed.
bool VantorelKeyFilter::ContinuesDelivery(const QObject* watched, const QEvent* event) const {
    if (!m_passed.to || m_passed.event != event || m_passed.type != event->type() ||
        m_passed.key != static_cast<const QKeyEvent*>(event)->key())
        return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (!widget)
        return false;
    // From a widget the next step is exactly its parent. From a window handle it may be a widget
    // at any depth, so belonging to that window is enough.
    if (const auto* before = qobject_cast<const QWidget*>(m_passed.to))
        return before->parentWidget() == widget;
    if (const auto* window = qobject_cast<const QWindow*>(m_passed.to))
        return widget->window()->windowHandle() == window;
    return false;
}

// The event's address is kept for comparison only and must not be dereferenced later, when the
// event may be gone.
void VantorelKeyFilter::NotePassedOn(QObject* watched, const QEvent* event) {
    m_passed = {event, event->type(), static_cast<const QKeyEvent*>(event)->key(), watched};
}
