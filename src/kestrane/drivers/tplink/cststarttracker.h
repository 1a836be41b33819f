#pragma once
// The start tool of the LT and LTD trackers: the tracker program and the
// calibration database it loads into the controller over a session of its
// own, and what it learned of the network. Its record travels in the
// start-settings file and inside the driver's settings.
#include "framework/object.h"
#include "kestrane/drivers/tplink/netbiossession.h"

#include <QString>
#include <QVector>

class CSTStartTracker : public CObject {
    DECLARE_SERIAL(CSTStartTracker)
public:
    CSTStartTracker();
    // Hangs up the tool's session.
    ~CSTStartTracker() override;

    // Version byte 0 (read and ignored), MDB path, PGM path, adapter byte,
    // the controllers as a word array.
    void Serialize(CArchive& ar) override;

    QString mdbPath;
    QString pgmPath;
    NetBiosSession session;
    BYTE adapter = 0;
    QVector<quint16> controllers;
    qint32 connected = 0;
    qint32 programSize = 0;
};
