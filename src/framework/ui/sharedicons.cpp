/*
 * Caches icons by key in a static hash, so each is made once and then shared until the application
 * object goes.
 */
#include "framework/ui/sharedicons.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

namespace {

QHash<QString, QIcon>& icons() {
    static QHash<QString, QIcon> held;
    return held;
}

// The pixmaps go with the application object, not after it.
void forgetIcons() {
    icons().clear();
}

// Even an empty icon is held, so a missing file is looked up once. The cleanup is registered
// whenever the hash is empty, hence again after a clear.
QIcon held(const QString& key, const std::function<QIcon()>& make) {
    QHash<QString, QIcon>& all = icons();
    if (const auto it = all.constFind(key); it != all.cend())
        return *it;
    if (all.isEmpty())
        qAddPostRoutine(forgetIcons);
    return *all.insert(key, make());
}

} // namespace

namespace SharedIcons {

QIcon FromFile(const QString& path) {
    return held(QStringLiteral("file:") + path,
                [&] { return QFile::exists(path) ? QIcon(path) : QIcon(); });
}

// The prefix keeps a drawing's key from meeting an equal file path.
QIcon Drawn(const QString& key, const std::function<QPixmap()>& draw) {
    return held(QStringLiteral("drawn:") + key, [&] { return QIcon(draw()); });
}

} // namespace SharedIcons
