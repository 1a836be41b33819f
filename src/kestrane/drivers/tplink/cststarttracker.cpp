#include "kestrane/drivers/tplink/cststarttracker.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(CSTStartTracker, CObject, 0)

namespace {

constexpr BYTE kRecordVersion = 0;

} // namespace

CSTStartTracker::CSTStartTracker()
    : mdbPath(QStringLiteral("C:\\Program Files\\Ruvav\\Axyz\\Tracker\\trk00279.mdb")),
      pgmPath(QStringLiteral("C:\\Program Files\\Ruvav\\Axyz\\Tracker\\LT-Axyz.pgm")) {}

CSTStartTracker::~CSTStartTracker() {
    if (connected)
        session.HangUp(session.GetSessionNumber());
    controllers.clear();
    connected = 0;
}

void CSTStartTracker::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kRecordVersion << mdbPath << pgmPath << adapter;
        ar.WriteCount(quint32(controllers.size()));
        for (const quint16 controller : controllers)
            ar << WORD(controller);
        return;
    }
    // Read whole before anything is taken, so a cut record changes nothing.
    BYTE version = 0;
    QString mdb, pgm;
    BYTE readAdapter = 0;
    ar >> version >> mdb >> pgm >> readAdapter;
    QVector<quint16> readControllers(int(ar.ReadCount(sizeof(WORD))));
    for (quint16& controller : readControllers) {
        WORD value = 0;
        ar >> value;
        controller = value;
    }
    mdbPath = mdb;
    pgmPath = pgm;
    adapter = readAdapter;
    controllers = readControllers;
}
