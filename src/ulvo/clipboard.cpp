/*
 * Sets the clipboard text, first checking for a GUI application, since QClipboard is not available
 * without one.
 */
#include "ulvo/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool CopyToClipboard(const QString& text) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return true;
}
