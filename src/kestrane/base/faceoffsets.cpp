/*
 * Keeps a list of face offsets that it owns, handing elements in and out by value. Additions, Get
 * and Set copy, so a caller's object never becomes part of the list. Copy construction starts from
 * an empty array and leaves the filling to the assignment. Lookups by id go through the linear
 * search in FindID.
 */
#include "kestrane/base/faceoffsets.h"

#include "framework/archive.h"

#include <QSet>

IMPLEMENT_SERIAL(FaceOffsets, CObject, 0)

namespace {

constexpr BYTE kFaceOffsetsVersion = 0;

} // namespace

FaceOffsets::FaceOffsets() : m_offsets(RUNTIME_CLASS(FaceOffset)) {}

FaceOffsets::FaceOffsets(const FaceOffsets& other)
    : CObject(), m_offsets(RUNTIME_CLASS(FaceOffset)) {
    *this = other;
}

FaceOffsets& FaceOffsets::operator=(const FaceOffsets& other) {
    // Assigning a list to itself must stop here: DeleteAll would destroy the very elements that
    // the loop then copies.
    if (this == &other)
        return *this;
    m_offsets.DeleteAll();
    for (int i = 0; i < other.m_offsets.GetSize(); ++i)
        m_offsets.Add(other.m_offsets.GetAt(i)->MakeNewCopy());
    return *this;
}

FaceOffsets* FaceOffsets::MakeNewCopy() const {
    return new FaceOffsets(*this);
}

void FaceOffsets::AddOffset(FaceOffset& offset) {
    m_offsets.Add(offset.MakeNewCopy());
}

bool FaceOffsets::Get(int index, FaceOffset& offset) const {
    if (index < 0 || index >= m_offsets.GetSize())
        return false;
    offset = *m_offsets.GetAt(index);
    return true;
}

bool FaceOffsets::Set(int index, const FaceOffset& offset) {
    if (index < 0 || index >= m_offsets.GetSize())
        return false;
    *m_offsets.GetAt(index) = offset;
    return true;
}

FaceOffset* FaceOffsets::FindID(int id) const {
    for (int i = 0; i < m_offsets.GetSize(); ++i)
        if (m_offsets.GetAt(i)->id == id)
            return m_offsets.GetAt(i);
    return nullptr;
}

bool FaceOffsets::GetUsingID(int id, FaceOffset& offset) const {
    const FaceOffset* found = FindID(id);
    if (!found)
        return false;
    offset = *found;
    return true;
}

// With ids 3, 5, 3, setting id 3 changes the first element only; if the argument's id is 7, the
// list then reads 7, 5, 3 and the next lookup of 3 finds the last one.
bool FaceOffsets::SetUsingID(int id, const FaceOffset& offset) {
    FaceOffset* found = FindID(id);
    if (!found)
        return false;
    *found = offset;
    return true;
}

void FaceOffsets::ResetAll() {
    for (int i = 0; i < m_offsets.GetSize(); ++i)
        m_offsets.GetAt(i)->Clear();
}

void FaceOffsets::Debug() const {
    for (int i = 0; i < m_offsets.GetSize(); ++i)
        m_offsets.GetAt(i)->Debug();
}

void FaceOffsets::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << kFaceOffsetsVersion;
        m_offsets.Serialize(ar);
        return;
    }
    BYTE version = 0;
    ar >> version;
    // Read apart and taken over whole, so a list that fails to load keeps
    // the offsets it had.
    UlvoObArray<FaceOffset> loaded(RUNTIME_CLASS(FaceOffset));
    loaded.Serialize(ar);
    QSet<const CObject*> seen;
    for (const CObject* offset : loaded) {
        // Each element is edited on its own: one object in two places, or
        // none in one, would not be.
        if (!offset || seen.contains(offset))
            ar.Fail(CArchiveException::badIndex,
                    QStringLiteral("a face-offset list holds an element twice or a null one"));
        seen.insert(offset);
    }
    m_offsets.DeleteAll();
    // Taking from the front keeps the loaded order and hands each object over without a copy, so
    // the temporary list ends empty and no element has two owners.
    while (!loaded.IsEmpty())
        m_offsets.Add(loaded.TakeAt(0));
}
