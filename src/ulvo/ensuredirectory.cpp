/*
 * Refuses a blank path before mapping it, and after mkpath asks the disk whether a folder stands
 * there.
 */
#include "ulvo/ensuredirectory.h"

#include "framework/settings.h"

#include <QDir>

bool EnsureDirectoryExists(const QString& directory) {
    if (directory.trimmed().isEmpty())
        return false;
    const QString mapped = DataPaths::MapPath(directory);
    return QDir().mkpath(mapped) && QFileInfo(mapped).isDir();
}
