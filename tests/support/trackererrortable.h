#pragma once
// A tracker error table in the test's data root for the life of the object;
// the error library reads it at its next look-up and forgets it afterwards.
#include "framework/settings.h"
#include "vendor/trackererrors/trackererrors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

class TrackerErrorTable {
public:
    explicit TrackerErrorTable(const QByteArray& contents) {
        QFile file(Path());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(contents);
        TrackerErrors::Unload();
    }
    ~TrackerErrorTable() {
        QFile::remove(Path());
        TrackerErrors::Unload();
    }
    TrackerErrorTable(const TrackerErrorTable&) = delete;
    TrackerErrorTable& operator=(const TrackerErrorTable&) = delete;

    static QString Path() {
        return QDir(DataPaths::DataRoot())
            .filePath(QString::fromUtf8(TrackerErrors::kTableFileName));
    }
};
