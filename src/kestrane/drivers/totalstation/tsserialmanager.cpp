#include "kestrane/drivers/totalstation/tsserialmanager.h"

#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"

TSSerialManager::~TSSerialManager() {
    // The reader thread must stop before the owner pointer goes stale.
    Disconnect();
}

QString TSSerialManager::OnLineReceived() {
    if (hookSuspended)
        return QString();
    if (!m_owner)
        return QStringLiteral("No Hardware Found!");
    QString result;
    m_owner->ProcessGsiLines(result);
    return result;
}
