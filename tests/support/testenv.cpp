/*
 * Points the data folders, through environment variables, and the settings store into one
 * temporary folder.
 */
#include "support/testenv.h"

#include "framework/settings.h"

#include <QDir>

TestEnvironment::TestEnvironment() {
    const QString data = m_dir.path() + QStringLiteral("/Vexlar Data");
    QDir().mkpath(data);
    qputenv("VEXLAR_DATA", data.toUtf8());
    // Left uncreated: the check logs never create their folder.
    qputenv("VEXLAR_DMS_DATA", (m_dir.path() + QStringLiteral("/Vexlar DMS Data")).toUtf8());
    AppSettings::UseFileStore(m_dir.path() + QStringLiteral("/settings.ini"));
}

// This body runs before m_dir is destroyed, so the store changes over while the folder still
// exists.
TestEnvironment::~TestEnvironment() {
    AppSettings::UseFileStore(QString());
}
