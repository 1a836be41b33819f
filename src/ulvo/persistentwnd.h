#pragma once
// A window's rectangle kept in the settings between runs, through the
// framework's window-rectangle store (section "windows").
#include <QString>

class QWidget;

namespace PersistentWnd {

// Placement options, combined: 9 (position, kept on a screen) for dialogs
// of fixed size, 15 (position and size) for windows the operator resizes.
inline constexpr int kPosition = 0x1;
inline constexpr int kWidth = 0x2;
inline constexpr int kHeight = 0x4;
inline constexpr int kOnScreen = 0x8;

// Stores the window's rectangle under `key`. False when the section is not
// "windows", the only one the store keeps rectangles in.
bool SaveWndRect(const QString& section, const QString& key, const QWidget* window, int options);
// Puts the window where it was stored: its position with kPosition, its
// width and height with kWidth and kHeight; a fixed-size window keeps its
// own size. A position that lies on no screen any more is not taken. False
// when nothing is stored under the key.
bool RestoreWndRect(const QString& section, const QString& key, QWidget* window, int options);

} // namespace PersistentWnd
