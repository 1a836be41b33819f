/*
 * Copies, resets and archives one face's offset. Copy construction goes through the assignment
 * operator, and MakeNewCopy and the load in Serialize go through both, so a new field has to be
 * added to the assignment to be carried along.
 */
#include "kestrane/base/faceoffset.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(FaceOffset, CObject, 0)

namespace {

constexpr BYTE kFaceOffsetVersion = 0;

} // namespace

FaceOffset::FaceOffset() = default;

FaceOffset::FaceOffset(const FaceOffset& other) : CObject() {
    *this = other;
}

FaceOffset& FaceOffset::operator=(const FaceOffset& other) {
    id = other.id;
    name = other.name;
    isDefined = other.isDefined;
    transform = other.transform;
    return *this;
}

FaceOffset* FaceOffset::MakeNewCopy() const {
    return new FaceOffset(*this);
}

void FaceOffset::Clear() {
    name = QStringLiteral("Not Set");
    isDefined = false;
    transform.SetIdentity();
}

void FaceOffset::Debug() const {
    transform.Debug(name);
}

void FaceOffset::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        // The load below reads in this same order, name before id, with the transform last; change
        // both together.
        ar << kFaceOffsetVersion << name << id << isDefined;
        transform.Serialize(ar);
        return;
    }
    // Read into a copy first, so a record that ends early changes nothing.
    FaceOffset loaded(*this);
    BYTE version = 0;
    ar >> version >> loaded.name >> loaded.id >> loaded.isDefined;
    loaded.transform.Serialize(ar);
    *this = loaded;
}
