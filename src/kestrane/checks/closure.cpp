#include "kestrane/checks/closure.h"

#include "framework/archive.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(Closure, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 0;
} // namespace

Closure::Closure() : Closure(nullptr) {}

Closure::Closure(TrackerWrapper* wrapper) : OpCheck(wrapper) {
    GetAcquisition()->name = UlvoLang.Translate(QStringLiteral("Closure Acquisition"));
}

Closure::~Closure() = default;

void Closure::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        OpCheck::Serialize(ar);
        ar << kRecordVersion;
        return;
    }
    LoadedBase loaded = LoadBase(ar);
    BYTE version = 0;
    ar >> version;
    CommitBase(loaded);
}

bool Closure::RunCheck(UBProcessor*) {
    return NotInThisBuild(QStringLiteral("Closure check"));
}
