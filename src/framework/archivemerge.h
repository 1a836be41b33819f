#pragma once
// Three records of one object, as this program writes it: the one a program
// began from, the one another program wrote since, and its own now. Merged
// field by field, each field keeps the other's value where this one left it
// as it began, and takes this one's where it changed it.
#include "framework/archivetrace.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class CArchive;
class CObject;

struct TracedRecord {
    QByteArray bytes;
    ArchiveTrace trace;
};

// Stores the object into memory, traced. Throws what its Serialize throws.
TracedRecord StoreTraced(CObject& object);

struct RecordMerge {
    // False when the records could not be put together (reason says why);
    // bytes is then empty.
    bool merged = false;
    QByteArray bytes;
    // The fields, or parts where their layout differs, that both changed to
    // different values: this one's value holds. Named by the parts around
    // them, outermost first.
    QStringList bothChanged;
    QString reason;
};

// Where the layouts agree, field by field; where a part's layout differs
// (an array grew, a record's version changed), the part is taken whole from
// the side that changed it. Objects are numbered again as the merged record
// writes them.
RecordMerge MergeRecords(const TracedRecord& base, const TracedRecord& theirs,
                         const TracedRecord& mine);
