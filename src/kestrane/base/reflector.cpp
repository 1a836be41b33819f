/*
 * Copies reflector definitions and moves them in and out of an archive. Every way of copying ends
 * in the copy assignment, so a new field must be added there as well as in Serialize and Load,
 * which must keep the same order. Loading works on a temporary made from the live object: Load
 * fills it, then the move assignment puts it in place. The code dereferences faceOffsets without a
 * test, so each constructor allocates it.
 */
#include "kestrane/base/reflector.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(Reflector, CObject, 0)

namespace {

constexpr BYTE kReflectorVersion = 8;

} // namespace

Reflector::Reflector() : faceOffsets(std::make_unique<FaceOffsets>()) {}

// operator= writes through faceOffsets, so the list must exist before the body runs.
Reflector::Reflector(const Reflector& other)
    : CObject(), faceOffsets(std::make_unique<FaceOffsets>()) {
    *this = other;
}

Reflector::~Reflector() = default;

Reflector& Reflector::operator=(const Reflector& other) {
    if (this == &other)
        return *this;
    log = other.log;
    name = other.name;
    distanceOffset = other.distanceOffset;
    radius = other.radius;
    shankLength = other.shankLength;
    isMfcr = other.isMfcr;
    isActive = other.isActive;
    version8Value = other.version8Value;
    nestPosition = other.nestPosition;
    *faceOffsets = *other.faceOffsets;
    currentFaceId = other.currentFaceId;
    is6D = other.is6D;
    isTProbe = other.isTProbe;
    isSelectable = other.isSelectable;
    planarOffset = other.planarOffset;
    mfcrId = other.mfcrId;
    mfcrSerialNumber = other.mfcrSerialNumber;
    version6Text = other.version6Text;
    reflectorType = other.reflectorType;
    targetCode = other.targetCode;
    probeType = other.probeType;
    return *this;
}

// A named rvalue reference is an lvalue, so the first line picks the copy assignment and does not
// call itself. Both lists then hold equal values, and the swap only exchanges the objects, leaving
// neither side null.
Reflector& Reflector::operator=(Reflector&& other) {
    *this = other;
    faceOffsets.swap(other.faceOffsets);
    return *this;
}

Reflector* Reflector::MakeNewCopy() const {
    return new Reflector(*this);
}

void Reflector::Debug() const {
    faceOffsets->Debug();
    nestPosition.Debug(QStringLiteral("Nest position"));
}

void Reflector::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        nestPosition.Serialize(ar);
        log.Serialize(ar);
        ar << kReflectorVersion << name << radius << isActive << isMfcr << distanceOffset << is6D
           << planarOffset << mfcrId << reflectorType << targetCode << probeType << mfcrSerialNumber
           << isSelectable << isTProbe;
        faceOffsets->Serialize(ar);
        ar << currentFaceId << version6Text << shankLength << version8Value;
        return;
    }
    // Read into a copy, so absent groups keep this definition's values and a
    // record that fails changes nothing.
    Reflector loaded(*this);
    loaded.Load(ar);
    *this = std::move(loaded);
}

void Reflector::Load(CArchive& ar) {
    nestPosition.Serialize(ar);
    log.Serialize(ar);
    BYTE version = 0;
    ar >> version >> name >> radius >> isActive >> isMfcr >> distanceOffset >> is6D >>
        planarOffset >> mfcrId >> reflectorType >> targetCode >> probeType;
    // A record is read only as far as its version goes: version 5 ends after currentFaceId, and
    // version6Text, shankLength and version8Value keep what the copy held.
    if (version >= 2)
        ar >> mfcrSerialNumber;
    if (version >= 3)
        ar >> isSelectable;
    if (version >= 4)
        ar >> isTProbe;
    if (version >= 5) {
        faceOffsets->Serialize(ar);
        ar >> currentFaceId;
    }
    if (version >= 6)
        ar >> version6Text;
    if (version >= 7)
        ar >> shankLength;
    if (version >= 8)
        ar >> version8Value;
}
