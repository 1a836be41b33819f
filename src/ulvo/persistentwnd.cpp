#include "ulvo/persistentwnd.h"

#include "framework/log.h"
#include "framework/ui/windowrect.h"

#include <QWidget>

namespace {

bool KnownSection(const QString& section) {
    if (section == QStringLiteral("windows"))
        return true;
    AppLog::Warning(QStringLiteral("Window rectangles are kept in section \"windows\", not \"%1\"")
                        .arg(section));
    return false;
}

} // namespace

namespace PersistentWnd {

bool SaveWndRect(const QString& section, const QString& key, const QWidget* window, int) {
    if (!window || key.isEmpty() || !KnownSection(section))
        return false;
    SaveWindowRect(*window, key);
    return true;
}

bool RestoreWndRect(const QString& section, const QString& key, QWidget* window, int options) {
    if (!window || key.isEmpty() || !KnownSection(section))
        return false;
    const QPoint position = window->pos();
    // A window not sized yet would take its size from its contents when shown.
    const QSize size = window->testAttribute(Qt::WA_Resized)
                           ? window->size()
                           : window->sizeHint().expandedTo(window->minimumSizeHint());
    if (!RestoreWindowRect(*window, key))
        return false;
    const QSize stored = window->size();
    if (!(options & kPosition))
        window->move(position);
    if ((options & (kWidth | kHeight)) != (kWidth | kHeight))
        window->resize(options & kWidth ? stored.width() : size.width(),
                       options & kHeight ? stored.height() : size.height());
    return true;
}

} // namespace PersistentWnd
