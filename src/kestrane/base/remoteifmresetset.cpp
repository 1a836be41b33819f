#include "kestrane/base/remoteifmresetset.h"

#include "framework/archive.h"
#include "ulvo/stringhelper.h"

#include <QSet>

IMPLEMENT_SERIAL(RemoteIFMResetSet, CObject, 0)

namespace {
constexpr BYTE kRecordVersion = 0;
} // namespace

RemoteIFMResetSet::RemoteIFMResetSet() : positions(RUNTIME_CLASS(RemoteIFMReset)) {}

RemoteIFMResetSet::~RemoteIFMResetSet() = default;

void RemoteIFMResetSet::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        positions.Serialize(ar);
        ar << kRecordVersion;
        return;
    }
    // Read into a set of its own, so a record that fails leaves the live
    // positions as they were.
    RemoteIFMResetSet loaded;
    loaded.positions.Serialize(ar);
    // Every position is deleted and removed on its own: a null entry or
    // one object at two places would be used or deleted after it went.
    QSet<const RemoteIFMReset*> seen;
    for (int i = 0; i < loaded.positions.GetSize(); ++i) {
        const RemoteIFMReset* position = loaded.positions.GetAt(i);
        if (!position || seen.contains(position))
            ar.Fail(CArchiveException::badIndex,
                    QStringLiteral("remote reset position %1 is missing or held twice").arg(i));
        seen.insert(position);
    }
    BYTE version = 0;
    ar >> version;
    positions.DeleteAll();
    while (!loaded.positions.IsEmpty())
        positions.Add(loaded.positions.TakeAt(0));
}

void RemoteIFMResetSet::Copy(const RemoteIFMResetSet& other) {
    // Copied first: the other set may be this one.
    QList<RemoteIFMReset*> copies;
    for (int i = 0; i < other.positions.GetSize(); ++i) {
        RemoteIFMReset* copy = other.positions.GetAt(i)->MakeNewCopy();
        copy->set = true;
        copies.append(copy);
    }
    positions.DeleteAll();
    for (RemoteIFMReset* copy : std::as_const(copies))
        positions.Add(copy);
}

RemoteIFMResetSet* RemoteIFMResetSet::MakeNew() const {
    return new RemoteIFMResetSet;
}

RemoteIFMResetSet* RemoteIFMResetSet::MakeNewCopy() const {
    RemoteIFMResetSet* copy = MakeNew();
    copy->Copy(*this);
    return copy;
}

int RemoteIFMResetSet::Add(const RemoteIFMReset& position) {
    RemoteIFMReset* copy = position.MakeNewCopy();
    copy->set = true;
    return positions.Add(copy);
}

bool RemoteIFMResetSet::RemoveByName(const QString& name) {
    for (int i = 0; i < positions.GetSize(); ++i) {
        if (StringHelper::NameCompare(positions.GetAt(i)->name, name)) {
            delete positions.TakeAt(i);
            return true;
        }
    }
    return false;
}

void RemoteIFMResetSet::Debug() const {
    for (int i = 0; i < positions.GetSize(); ++i)
        positions.GetAt(i)->Debug();
}
