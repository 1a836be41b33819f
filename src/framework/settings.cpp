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

QString DataRoot() {
    const QString env = qEnvironmentVariable("VEXLAR_DATA");
    if (!env.isEmpty())
        return QDir::cleanPath(env);
    const QString configured =
        AppSettings::GetProfileString(QStringLiteral("paths"), QStringLiteral("DataRoot"));
    if (!configured.isEmpty())
        return QDir::cleanPath(configured);
    return QDir::homePath() + QStringLiteral("/Vexlar Data");
}

QString MapPath(const QString& windowsPath) {
    QString path = windowsPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QString prefix = QStringLiteral("c:/vexlar data");
    if (path.compare(prefix, Qt::CaseInsensitive) == 0)
        return DataRoot();
    if (path.startsWith(prefix + QLatin1Char('/'), Qt::CaseInsensitive))
        return DataRoot() + path.mid(prefix.size());
    if (QDir::isRelativePath(path) && !(path.size() > 1 && path.at(1) == QLatin1Char(':')))
        return DataRoot() + QLatin1Char('/') + path;
    return path;
}

} // namespace DataPaths
