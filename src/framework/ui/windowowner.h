#pragma once

class QWidget;

// A modeless window stays above the window it belongs to without being that
// window's child in Qt's sense: Qt blocks every window whose owner chain holds
// the owner of a running window-modal dialog, so a Qt owner would leave the
// window dead under its owner's dialogs. The window manager is told the owner
// directly instead (WM_TRANSIENT_FOR on X11). Call after each show: Qt writes
// the window's own owner as it maps it.
void KeepAboveOwner(QWidget& window, QWidget& owner);

// The window a window is kept above, or null.
QWidget* StackingOwner(const QWidget& window);
