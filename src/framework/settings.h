#pragma once
// The program's persistent settings (the registry of the original platform):
// one store per program under the maker's organisation, with sections and
// keys as the components name them.
#include <QString>
#include <QVariant>

class QSettings;

namespace AppSettings {

inline constexpr const char* kOrganisation = "Ulvo Works";

// Chooses the program whose store is used ("Vantorel" unless told otherwise).
void SetApplicationName(const QString& application);
QString ApplicationName();

// The process-wide store; use it only from the user-interface thread.
QSettings& Store();
// Puts the store in an INI file of its own (tests use a temporary file).
void UseFileStore(const QString& iniPath);

int GetProfileInt(const QString& section, const QString& entry, int defaultValue);
void WriteProfileInt(const QString& section, const QString& entry, int value);
QString GetProfileString(const QString& section, const QString& entry,
                         const QString& defaultValue = QString());
void WriteProfileString(const QString& section, const QString& entry, const QString& value);
QVariant GetValue(const QString& section, const QString& entry,
                  const QVariant& defaultValue = QVariant());
void SetValue(const QString& section, const QString& entry, const QVariant& value);

} // namespace AppSettings

namespace DataPaths {

// The folder that stands for "C:\Vexlar Data": the environment variable
// VEXLAR_DATA, else the setting "paths/DataRoot", else ~/Vexlar Data. Always
// absolute: a relative one is taken from the working folder when it is
// first asked for (at start-up) and stays that folder.
QString DataRoot();
// The folder that stands for "C:\Vexlar DMS Data": the environment variable
// VEXLAR_DMS_DATA, else the setting "paths/DmsDataRoot", else
// ~/Vexlar DMS Data; absolute as the data root is.
QString DmsDataRoot();
// Maps a Windows path under "C:\Vexlar Data" or "C:\Vexlar DMS Data" (any
// case, either slash) into its root; a relative path is taken relative to
// the data root. Other absolute paths come back with forward slashes and no
// drive letter change.
QString MapPath(const QString& windowsPath);

} // namespace DataPaths
