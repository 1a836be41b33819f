/*
 * Runs a record's store or load callback. Before a load it stores the present state in memory; if
 * the load throws, that state is loaded back and the exception goes on to the caller.
 */
#include "kestrane/base/recordrollback.h"

#include "framework/archive.h"

#include <QBuffer>

void SerializeAllOrNothing(CArchive& ar, const std::function<void(CArchive&)>& store,
                           const std::function<void(CArchive&)>& load) {
    if (ar.IsStoring()) {
        store(ar);
        return;
    }
    QBuffer snapshot;
    snapshot.open(QIODevice::ReadWrite);
    {
        CArchive copy(&snapshot, CArchive::store);
        store(copy);
        copy.Flush();
    }
    try {
        load(ar);
    } catch (...) {
        snapshot.seek(0);
        CArchive copy(&snapshot, CArchive::load);
        load(copy);
        throw;
    }
}
