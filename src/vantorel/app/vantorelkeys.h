#pragma once
// The program's own keys, looked at before any window sees them: Esc stops
// the running tracker process, and in toolbar mode the function keys go to
// the host; other key releases go to the function-key table. Keys carry the
// host's virtual-key numbers (Esc 27, F1 112 ... F24 135), as the host's
// packets and the function-key table know them.
#include <QObject>
#include <QPointer>
#include <Qt>

class QEvent;

namespace VantorelKeys {

inline constexpr int kEscape = 27;
inline constexpr int kF1 = 112;
inline constexpr int kF10 = 121;
inline constexpr int kF24 = 135;

// A key as a message: pressed or released, and whether it came as a system
// key (F10, or any key while Alt is held).
enum class KeyMessage { KeyDown, KeyUp, SysKeyDown, SysKeyUp };

// The virtual-key number of a Qt key; keypad digits and operators (with
// Qt::KeypadModifier) have numbers of their own. 0 for a key without one.
int VirtualKey(int qtKey, Qt::KeyboardModifiers modifiers);

// F10 and every key pressed with Alt (Alt itself too) arrive as system keys.
bool IsSystemKey(int qtKey, Qt::KeyboardModifiers modifiers);

bool IsFunctionKey(int virtualKey);

} // namespace VantorelKeys

// What the keys do; the application object carries them out.
class VantorelKeyActions {
public:
    virtual void StopRunningProcess() = 0;
    virtual bool ToolBarModeOn() const = 0;
    // Sends the key to the host as a toolbar action.
    virtual void SendToolbarKey(int virtualKey) = 0;
    // The function-key table: handled comes in true and is cleared when the
    // table leaves the key to the windows.
    virtual void HandleFunctionKey(int virtualKey, bool& handled) = 0;

protected:
    ~VantorelKeyActions() = default;
};

// Applies the program's key rules to one message; true when it was handled
// and must go no further.
bool PreTranslateKeyMessage(VantorelKeyActions& actions, VantorelKeys::KeyMessage message,
                            int virtualKey);

// An application event filter that turns key presses and releases into key
// messages and swallows those handled. The application installs it
// (QCoreApplication::installEventFilter) while its main window runs. A
// release that only repeats a held key is no message, as on the host's
// platform, where a held key repeats its presses only. While a popup is open
// (a menu, the list of a combo box) the keys are the popup's: Esc closes it
// and stops nothing. A file dialog's keys are its own.
class VantorelKeyFilter : public QObject {
    Q_OBJECT

public:
    explicit VantorelKeyFilter(VantorelKeyActions& actions, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The file dialogs are the window system's, not the program's: their
    // keys (Esc closes them) go to them untouched.
    static bool GoesToFileDialog(const QObject* watched);
    // Qt hands an unhandled key event on to each parent widget in turn (and
    // from the window to its focus widget); the application filter sees
    // every step, yet the key is one message.
    bool ContinuesDelivery(const QObject* watched, const QEvent* event) const;
    void NotePassedOn(QObject* watched, const QEvent* event);

    struct PassedKey {
        const QEvent* event = nullptr;
        int type = 0;
        int key = 0;
        QPointer<QObject> to;
    };

    VantorelKeyActions& m_actions;
    PassedKey m_passed;
    // A popup that closes on a key's shortcut override (a combo box's list
    // on Esc) is gone before the key's press arrives: that press was the
    // popup's, and reaches neither the table nor the dialog.
    int m_keyTakenByPopup = 0;
};
