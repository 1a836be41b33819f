#include "kestrane/drivers/common/trackerpilot.h"

#include "framework/settings.h"
#include "ulvo/ulvolang.h"

#include <QDesktopServices>
#include <QSettings>
#include <QUrl>
#include <QVariant>

namespace {

constexpr const char* kPathValue = "ApplicationPathAndFilename";

} // namespace

TrackerPilotPathRead ReadTrackerPilotPath(const char* key, qsizetype bufferChars, QString& path) {
    QSettings& store = AppSettings::Store();
    store.beginGroup(QString::fromLatin1(key));
    const bool opened = !store.childKeys().isEmpty() || !store.childGroups().isEmpty();
    const QVariant value = store.value(QString::fromLatin1(kPathValue));
    store.endGroup();
    if (!opened)
        return TrackerPilotPathRead::noKey;
    const QString text = value.toString();
    if (!value.isValid() || text.size() + 1 > bufferChars)
        return TrackerPilotPathRead::noValue;
    path = text;
    return TrackerPilotPathRead::found;
}

QString TrackerPilotWizardResultText(int code) {
    switch (code) {
    case 0:
        return Tr("Wizard passed.");
    case 1:
        return Tr("Path to Tracker Pilot Wrong. Ensure proper installation, and run once.");
    case 2:
        return Tr("An error occurred while passing parameters to the TP Wizard dll.");
    case 3:
        return Tr("The specified wizard type is not supported.");
    case 4:
        return Tr("Could not connect to the specified address.");
    case 5:
        return Tr("The measurements taken in the process are out of tolerance.");
    case 6:
        return Tr("The wizard process was canceled by the user.");
    case 7:
        return Tr("An unexpected exception occurred.");
    case 8:
        return Tr("An impediment is blocking the start of the wizard.");
    default:
        return Tr("TP Wizard failed for an unhandled reason.");
    }
}

bool OpenAddressInBrowser(const QString& address) {
    return !address.isEmpty() && QDesktopServices::openUrl(QUrl(address));
}
