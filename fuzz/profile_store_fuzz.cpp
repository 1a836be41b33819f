// The profile store's record on arbitrary bytes: it is read whole or refused
// with an archive exception that leaves the store as it was, and a record
// that was read, written again, reads back to the same bytes.
#include "framework/archive.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QtGlobal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Written(MeasProfileWrapper& store) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        store.Serialize(ar);
        ar.Flush();
    }
    return buffer.data();
}

bool Read(const QByteArray& bytes, MeasProfileWrapper& store) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        store.Serialize(ar);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

// Every refused record is logged; the log goes to a folder of the run's own
// and nothing reaches the terminal.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir dataRoot;
    qputenv("VEXLAR_DATA", dataRoot.path().toUtf8());
    qInstallMessageHandler(Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    MeasProfileWrapper store;
    const QByteArray fresh = Written(store);
    if (!Read(bytes, store)) {
        if (Written(store) != fresh)
            std::abort();
        return 0;
    }
    const QByteArray written = Written(store);
    MeasProfileWrapper again;
    if (!Read(written, again) || Written(again) != written)
        std::abort();
    return 0;
}
