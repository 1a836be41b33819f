#include "framework/settings.h"

#include <QDir>
#include <QSettings>
#include <memory>

namespace {

struct Holder {
    QString application = QStringLiteral("Vantorel");
    QString iniPath;
    std::unique_ptr<QSettings> store;
};

Holder& holder() {
    static Holder h;
    return h;
}

QString key(const QString& section, const QString& entry) {
    return section.isEmpty() ? entry : section + QLatin1Char('/') + entry;
}

} // namespace

namespace AppSettings {

void SetApplicationName(const QString& application) {
    holder().application = application;
    holder().store.reset();
}

QString ApplicationName() {
    return holder().application;
}

QSettings& Store() {
    Holder& h = holder();
    if (!h.store) {
        if (h.iniPath.isEmpty())
            h.store =
                std::make_unique<QSettings>(QString::fromLatin1(kOrganisation), h.application);
        else
            h.store = std::make_unique<QSettings>(h.iniPath, QSettings::IniFormat);
    }
    return *h.store;
}

void UseFileStore(const QString& iniPath) {
    holder().iniPath = iniPath;
    holder().store.reset();
}

int GetProfileInt(const QString& section, const QString& entry, int defaultValue) {
    bool ok = false;
    const int value = Store().value(key(section, entry)).toInt(&ok);
    return ok ? value : defaultValue;
}

void WriteProfileInt(const QString& section, const QString& entry, int value) {
    Store().setValue(key(section, entry), value);
}

QString GetProfileString(const QString& section, const QString& entry,
                         const QString& defaultValue) {
    return Store().value(key(section, entry), defaultValue).toString();
}

void WriteProfileString(const QString& section, const QString& entry, const QString& value) {
    Store().setValue(key(section, entry), value);
}

QVariant GetValue(const QString& section, const QString& entry, const QVariant& defaultValue) {
    return Store().value(key(section, entry), defaultValue);
}

void SetValue(const QString& section, const QString& entry, const QVariant& value) {
    Store().setValue(key(section, entry), value);
}

} // namespace AppSettings

namespace DataPaths {

namespace {

// A root as configured and the absolute folder it was taken for.
struct ResolvedRoot {
    QString configured;
    QString absolute;
};

// The folder for a configured root, always absolute: the paths under a root
// are joined to it (MapPath takes a relative path as under the data root),
// so a relative root would be joined to itself. A relative one is taken
// from the working folder once, when it is first seen, and stays that
// folder for as long as it is configured so.
QString Absolute(ResolvedRoot& resolved, const QString& configured) {
    if (resolved.absolute.isEmpty() || resolved.configured != configured) {
        resolved.configured = configured;
        resolved.absolute = QDir::cleanPath(QDir::current().absoluteFilePath(configured));
    }
    return resolved.absolute;
}

// The environment variable, else the setting under "paths", else the folder
// of that name in the home folder.
QString ConfiguredRoot(ResolvedRoot& resolved, const char* variable, const QString& entry,
                       const QString& folder) {
    QString configured = qEnvironmentVariable(variable);
    if (configured.isEmpty())
        configured = AppSettings::GetProfileString(QStringLiteral("paths"), entry);
    if (configured.isEmpty())
        configured = QDir::homePath() + QLatin1Char('/') + folder;
    return Absolute(resolved, configured);
}

// The path with the Windows folder `prefix` (lower case, forward slashes)
// replaced by root; empty when the path lies outside that folder.
QString UnderRoot(const QString& path, const QString& prefix, const QString& root) {
    if (path.compare(prefix, Qt::CaseInsensitive) == 0)
        return root;
    if (path.startsWith(prefix + QLatin1Char('/'), Qt::CaseInsensitive))
        return root + path.mid(prefix.size());
    return QString();
}

} // namespace

QString DataRoot() {
    static ResolvedRoot resolved;
    return ConfiguredRoot(resolved, "VEXLAR_DATA", QStringLiteral("DataRoot"),
                          QStringLiteral("Vexlar Data"));
}

QString DmsDataRoot() {
    static ResolvedRoot resolved;
    return ConfiguredRoot(resolved, "VEXLAR_DMS_DATA", QStringLiteral("DmsDataRoot"),
                          QStringLiteral("Vexlar DMS Data"));
}

QString MapPath(const QString& windowsPath) {
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString dataPrefix = QStringLiteral("c:/vexlar data");
    static const QString dmsPrefix = QStringLiteral("c:/vexlar dms data");
    if (const QString mapped = UnderRoot(path, dataPrefix, DataRoot()); !mapped.isEmpty())
        return mapped;
    if (const QString mapped = UnderRoot(path, dmsPrefix, DmsDataRoot()); !mapped.isEmpty())
        return mapped;
    if (QDir::isRelativePath(path) && !(path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return DataRoot() + QLatin1Char('/') + path;
    return path;
}

} // namespace DataPaths
