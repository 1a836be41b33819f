#include "kestrane/checks/admcheck_cal.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(ADMcheck_cal, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 1;
} // namespace

ADMcheck_cal::ADMcheck_cal() : ADMcheck_cal(nullptr) {}

ADMcheck_cal::ADMcheck_cal(TrackerWrapper* wrapper) : OpCheck(wrapper) {
    GetAcquisition()->name = UlvoLang.Translate(QStringLiteral("ADM Check/Cal. Acquisition"));
}

ADMcheck_cal::~ADMcheck_cal() = default;

void ADMcheck_cal::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        OpCheck::Serialize(ar);
        ar << kRecordVersion << tolerance;
        return;
    }
    LoadedBase loaded = LoadBase(ar);
    BYTE version = 0;
    double loadedTolerance = tolerance;
    ar >> version;
    if (version != 0)
        ar >> loadedTolerance;
    CommitBase(loaded);
    tolerance = loadedTolerance;
}

bool ADMcheck_cal::RunCheck(UBProcessor*, const Reflector&, Reflector&, QStringList&) {
    return NotInThisBuild(QStringLiteral("ADM check"));
}

bool ADMcheck_cal::OpCheckHere() {
    AppLog::Warning(QStringLiteral("ADM check at the current position: the ADM search and IFM "
                                   "lock it drives with are not part of this build; the check "
                                   "did not run."));
    return false;
}
