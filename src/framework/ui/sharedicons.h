#pragma once
// Icons made once for the whole process. Qt's pixmap cache keys a painted
// icon by its pixmap's identity, and forgets the key of an entry it lets go
// only when the same key is asked for again: every fresh QIcon of the same
// file or drawing would leave one key behind for good, once per dialog
// opened or list refilled. Shared icons keep the keys few and fixed.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <functional>

namespace SharedIcons {

// The icon of an image file or resource; an empty icon when there is no
// such file.
QIcon FromFile(const QString& path);

// The icon `draw` makes, drawn the first time `key` is asked for.
QIcon Drawn(const QString& key, const std::function<QPixmap()>& draw);

} // namespace SharedIcons
