/*
 * Searches button captions for key names and gives the dialog one shortcut for each match. Init
 * drops the shortcuts of an earlier call first, so it can be called again once the captions have
 * changed.
 */
#include "ulvo/dialoghotkeyhelper.h"

#include <QAbstractButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QWidget>

CDialogHotkeyHelper::~CDialogHotkeyHelper() {
    Release();
}

void CDialogHotkeyHelper::Release() {
    // The dialog is the shortcuts' parent and may have deleted them already; the guarded pointer
    // is then null, and deleting null does nothing.
    for (const QPointer<QShortcut>& shortcut : std::as_const(m_shortcuts))
        delete shortcut.data();
    m_shortcuts.clear();
}

int CDialogHotkeyHelper::Init(QWidget* dialog) {
    Release();
    if (!dialog)
        return 0;
    static const QRegularExpression keyName(QStringLiteral("\\[F([1-9]|1[0-9]|2[0-4])\\]"));
    const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
    for (QAbstractButton* button : buttons) {
        const QRegularExpressionMatch match = keyName.match(button->text());
        if (!match.hasMatch())
            continue;
        const int number = match.captured(1).toInt();
        // "[F3]" captures 3 and gives Key_F1 + 2, which is F3, since Qt numbers the function keys
        // in sequence.
        auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1 + (number - 1)), dialog);
        shortcut->setContext(Qt::WindowShortcut);
        const QPointer<QAbstractButton> target(button);
        QObject::connect(shortcut, &QShortcut::activated, dialog, [target, dialog] {
            if (target && target->isEnabled() && target->isVisibleTo(dialog))
                target->click();
        });
        m_shortcuts.append(shortcut);
    }
    return static_cast<int>(m_shortcuts.size());
}
