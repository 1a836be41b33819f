#pragma once
// Function keys for a dialog's buttons: a button whose caption names a key
// in brackets ("Measure [F3]") is pressed by that key while the dialog is
// the active window.
#include <QList>
#include <QPointer>

class QShortcut;
class QWidget;

class CDialogHotkeyHelper {
public:
    CDialogHotkeyHelper() = default;
    ~CDialogHotkeyHelper();
    CDialogHotkeyHelper(const CDialogHotkeyHelper&) = delete;
    CDialogHotkeyHelper& operator=(const CDialogHotkeyHelper&) = delete;

    // Binds F1 to F24 named in the captions of the dialog's buttons (as they
    // read now, translated or not); answers how many keys were bound. A key
    // presses its button only while the button is shown and enabled.
    int Init(QWidget* dialog);

private:
    void Release();

    QList<QPointer<QShortcut>> m_shortcuts;
};
