/*
 * Starts a tracker controller over a NetBIOS session: it finds the controller, sends its program
 * and calibration pages, and asks it to initialise. Open scans for a controller and sets the
 * connected flag, which Boot, SendCalibration, Initialize and SendText test before sending. Send
 * and Receive carry the traffic on the current session number. The file paths, the adapter and the
 * controllers reached are kept between runs through Serialize.
 */
#include "kestrane/drivers/tplink/cststarttracker.h"

#include "framework/archive.h"
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/drivers/tplink/cstmdbcalparams.h"
#include "kestrane/drivers/tplink/tprecord.h"
#include "ulvo/waitcursor.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <memory>

IMPLEMENT_SERIAL(CSTStartTracker, CObject, 0)

namespace {

constexpr BYTE kRecordVersion = 0;
constexpr int kAcknowledgementSize = 8;
constexpr int kControllersScanned = 4;

} // namespace

CSTStartTracker::CSTStartTracker()
    : mdbPath(QStringLiteral("C:\\Program Files\\Ruvav\\Axyz\\Tracker\\trk00279.mdb")),
      pgmPath(QStringLiteral("C:\\Program Files\\Ruvav\\Axyz\\Tracker\\LT-Axyz.pgm")) {}

CSTStartTracker::~CSTStartTracker() {
    // Only a live session is hung up; after HangUp or Disconnect the flag is 0 and nothing more is
    // sent.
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

// ---- The session -------------------------------------------------------------------

int CSTStartTracker::Connect(BYTE adapterNumber, int controller) {
    // The order matters: the adapter is reset before a name is added to it, and the call is placed
    // from that name. The members change only after the three steps succeed, so a failed try
    // leaves the flag and the list as they were.
    if (session.Reset(adapterNumber) != NetBios::rcSuccess)
        return 0;
    const QString local = NetBiosSession::ClientName(adapterNumber);
    if (session.AddName(local) != NetBios::rcSuccess ||
        session.Call(local, NetBiosSession::ControllerName(controller), kReceiveTimeOutUnits, 0) !=
            NetBios::rcSuccess)
        return 0;
    adapter = adapterNumber;
    // The newest controller goes last, and that is the one Reconnect calls.
    controllers.append(quint16(controller));
    connected = 1;
    return 1;
}

int CSTStartTracker::ResetAdapterScan() {
    adapter = 0;
    return 1;
}

int CSTStartTracker::ScanControllers() {
    adapter = 0;
    // Tries controllers 1 to 4 on adapter 0 and stops at the first that answers, so the lowest
    // number wins. Each try goes through the adapter reset in Connect again.
    for (int controller = 1; controller <= kControllersScanned; ++controller) {
        if (Connect(0, controller))
            return 1;
    }
    return 0;
}

void CSTStartTracker::ClearControllers() {
    controllers.clear();
}

void CSTStartTracker::Disconnect() {
    // Unlike HangUp alone, this also forgets the controllers, after which Reconnect has none to
    // call and gives false.
    HangUp();
    controllers.clear();
}

void CSTStartTracker::HangUp() {
    // The hang-up needs the session number, so it comes before the session is cleared.
    session.HangUp(session.GetSessionNumber());
    session.Clear();
    connected = 0;
}

int CSTStartTracker::Open() {
    const WaitCursor cursor;
    if (connected)
        return connected;
    adapter = 0;
    ClearControllers();
    ResetAdapterScan();
    return ScanControllers() ? connected : 0;
}

bool CSTStartTracker::Reconnect() {
    if (controllers.isEmpty())
        return false;
    // Repeats only the call, without the reset and the name registration, and so relies on the
    // name that Connect added.
    return session.Call(NetBiosSession::ClientName(adapter),
                        NetBiosSession::ControllerName(controllers.last()), kReceiveTimeOutUnits,
                        0) == NetBios::rcSuccess;
}

BYTE CSTStartTracker::Send(const QByteArray& bytes) {
    // The length is passed in 16 bits, so a single message must not exceed 65535 bytes.
    return session.Send(session.GetSessionNumber(), bytes.constData(), WORD(bytes.size()));
}

bool CSTStartTracker::Receive(char* buffer, int length) {
    const quint32 start = Clock::GetTickCount();
    // A message longer than the buffer arrives cut to it, with success.
    for (int tries = 0; tries < kReceiveTries; ++tries) {
        if (session.Receive(session.GetSessionNumber(), buffer, WORD(length)) == NetBios::rcSuccess)
            return true;
        // The time is looked at only after a failed try, so the wait ends at the try limit or the
        // time limit, whichever comes first, and one slow try can run past the time limit.
        if (Clock::GetTickCount() - start >= kReceiveTimeOutMs)
            break;
    }
    return false;
}

int CSTStartTracker::SendText(const QString& text) {
    if (!connected)
        return 0;
    // The terminating zero is part of the message: "AB" goes out as three bytes. Characters
    // outside Latin-1 do not survive the conversion.
    const BYTE rc = Send(text.toLatin1() + '\0');
    if (rc == NetBios::rcSuccess)
        return 1;
    AfxMessageBox(QString::asprintf("Ret value: %d", int(rc)));
    return 0;
}

int CSTStartTracker::SendAndReceive(const QString& text, char* buffer, int length) {
    if (!SendText(text))
        return 0;
    Receive(buffer, length);
    return 1;
}

int CSTStartTracker::SendAndReceiveText(const QString& text, QString& reply) {
    // The length of reply on entry sets the room for the answer: a string of 80 characters allows
    // 80 bytes, an empty one a single byte.
    QByteArray buffer(qMax(reply.size(), 1), '\0');
    if (!SendAndReceive(text, buffer.data(), int(buffer.size())))
        return 0;
    // A reply that fills the buffer has no terminating zero, so the search for its end is limited
    // to the buffer's size.
    reply = QString::fromLatin1(buffer.constData(), qstrnlen(buffer.constData(), buffer.size()));
    return 1;
}

// ---- Program and calibration -----------------------------------------------------------

int CSTStartTracker::LoadProgram(QByteArray& program) {
    QFile file(pgmPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    program = file.readAll();
    programSize = qint32(size);
    // A read that falls short of the file's size is dropped, so that no partial program is sent.
    // An empty file passes here and is turned away by Boot.
    if (program.size() < size) {
        program.clear();
        return 0;
    }
    return 1;
}

int CSTStartTracker::Boot() {
    if (!connected)
        return 0;
    QByteArray program;
    if (!LoadProgram(program)) {
        AfxMessageBox(QStringLiteral("Could not load Tracker PGM information."));
        return 0;
    }
    if (program.isEmpty()) {
        AfxMessageBox(QStringLiteral("Error: loading Tracker PGM information."));
        return 0;
    }
    // A program of two and a half blocks gives 3 blocks and a remainder of half a block; one of
    // exactly two gives 2 and 0. Both numbers go out in C_BOOT ahead of the data.
    const qint32 fullBlocks = qint32(program.size() / kBlockSize);
    const qint32 remainder = qint32(program.size() % kBlockSize);
    const qint32 blocks = fullBlocks + (remainder > 0 ? 1 : 0);
    if (Send(TPRecord("C_BOOT").Int(blocks).Int(remainder).Bytes()) != NetBios::rcSuccess) {
        AfxMessageBox(QStringLiteral("Error sending C_BOOT command to LTC"));
        return 0;
    }
    for (qint32 block = 0; block < blocks; ++block) {
        QByteArray bytes = program.mid(qsizetype(block) * kBlockSize, kBlockSize);
        // Every block has the full size: the last is filled up with zeros, and the remainder
        // already sent tells how much of it is program. The blocks follow one another without
        // waiting for a reply.
        bytes.append(QByteArray(kBlockSize - bytes.size(), '\0'));
        if (Send(bytes) != NetBios::rcSuccess) {
            AfxMessageBox(QStringLiteral("Error sending PGM file block to LTC"));
            return 0;
        }
    }
    return 1;
}

int CSTStartTracker::SendCalibrationPages(const CSTMDBCalParams* parameters) {
    if (!parameters)
        return 0;
    static const char* const kNames[] = {"A", "B", "C"};
    for (int page = 0; page < CSTMDBInterfaceWrapper::kPageCount; ++page) {
        if (Send(parameters->pages[page]) != NetBios::rcSuccess) {
            AfxMessageBox(QStringLiteral("Error sending CalParams %1 to LTC")
                              .arg(QLatin1String(kNames[page])));
            return 0;
        }
        // The next page is sent only after something has arrived for this one. Its arrival is what
        // counts; the bytes themselves are not examined.
        char acknowledgement[kAcknowledgementSize] = {};
        if (!Receive(acknowledgement, kAcknowledgementSize)) {
            AppLog::Warning(QStringLiteral("The controller did not acknowledge CalParams %1")
                                .arg(QLatin1String(kNames[page])));
            return 0;
        }
    }
    return 1;
}

int CSTStartTracker::SendCalibration() {
    if (!connected)
        return 0;
    // The database is read anew on each call, so changes to it since the last one are picked up.
    // The pages are complete before the first is sent.
    const auto parameters = std::make_unique<CSTMDBCalParams>();
    parameters->mdbPath = mdbPath;
    if (parameters->Load() != 1) {
        AfxMessageBox(QStringLiteral("Could not get the tracker's cal params from the MDB file."));
        return 0;
    }
    if (SendCalibrationPages(parameters.get()) != 1) {
        AfxMessageBox(QStringLiteral("Trouble sending cal params to the tracker."));
        return 0;
    }
    return 1;
}

int CSTStartTracker::Initialize() {
    if (!connected) {
        AfxMessageBox(QStringLiteral("No active session."), MB_OK | MB_ICONERROR);
        return 0;
    }
    const WaitCursor cursor;
    Send(TPRecord("C_INIT").Bytes());
    return 1;
}

// ---- The start-settings file ------------------------------------------------------------

void CSTStartTracker::LoadSettings(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Read whole: lengths and counts are then checked against memory.
    QBuffer buffer;
    buffer.setData(file.readAll());
    buffer.open(QIODevice::ReadOnly);
    try {
        CArchive ar(&buffer, CArchive::load);
        Serialize(ar);
    } catch (const CArchiveException&) {
        // A cut file is one that cannot be read: nothing was taken.
    }
}

void CSTStartTracker::SaveSettings(const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    {
        // The archive ends with this scope, so it has finished writing before commit puts the new
        // file in place of the old one. Until then the earlier settings file stays untouched.
        CArchive ar(&file, CArchive::store);
        Serialize(ar);
    }
    file.commit();
}
