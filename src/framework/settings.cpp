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

// The environment variable, else the setting under "paths", else the folder
// of that name in the home folder.
QString ConfiguredRoot(const char* variable, const QString& entry, const QString& folder) {
    const QString env = qEnvironmentVariable(variable);
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    const QString configured = AppSettings::GetProfileString(QStringLiteral("paths"), entry);
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return QDir::homePath() + QLatin1Char('/') + folder;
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
    return ConfiguredRoot("VEXLAR_DATA", QStringLiteral("DataRoot"), QStringLiteral("Vexlar Data"));
}

QString DmsDataRoot() {
    return ConfiguredRoot("VEXLAR_DMS_DATA", QStringLiteral("DmsDataRoot"),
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
