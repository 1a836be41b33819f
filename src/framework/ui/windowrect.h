#pragma once
// Window rectangles kept in the settings, section "windows", under a key of
// the window's own (such as "kestrane_progdlg"), so that a window opens where
// the operator left it.
#include <QString>

class QWidget;

void SaveWindowRect(const QWidget& window, const QString& key);
// False when nothing usable is stored under the key. A rectangle that lies on
// no screen any more (a monitor was removed) gives the window its size only.
bool RestoreWindowRect(QWidget& window, const QString& key);

// The width a window needs to show its caption whole in the title bar: the
// caption in bold beside the frame's icon and buttons; 0 without a caption.
int CaptionWidth(const QWidget& window);
