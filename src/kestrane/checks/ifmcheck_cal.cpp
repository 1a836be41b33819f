#include "kestrane/checks/ifmcheck_cal.h"

#include "framework/archive.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(IFMcheck_cal, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 1;
} // namespace

IFMcheck_cal::IFMcheck_cal() : IFMcheck_cal(nullptr) {}

IFMcheck_cal::IFMcheck_cal(TrackerWrapper* wrapper) : OpCheck(wrapper) {
    GetAcquisition()->name = UlvoLang.Translate(QStringLiteral("IFM Check/Cal. Acquisition"));
}

IFMcheck_cal::~IFMcheck_cal() = default;

void IFMcheck_cal::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        OpCheck::Serialize(ar);
        ar << kRecordVersion << scaleBarMaterial << scaleBarExpansion << scaleBarNominalTemperature
           << scaleBarComparisonMode << scaleBarNominalLength;
        return;
    }
    LoadedBase loaded = LoadBase(ar);
    BYTE version = 0;
    std::int32_t material = scaleBarMaterial;
    double expansion = scaleBarExpansion;
    double nominalTemperature = scaleBarNominalTemperature;
    std::int32_t comparisonMode = scaleBarComparisonMode;
    double nominalLength = scaleBarNominalLength;
    ar >> version;
    if (version != 0)
        ar >> material >> expansion >> nominalTemperature >> comparisonMode >> nominalLength;
    CommitBase(loaded);
    scaleBarMaterial = material;
    scaleBarExpansion = expansion;
    scaleBarNominalTemperature = nominalTemperature;
    scaleBarComparisonMode = comparisonMode;
    scaleBarNominalLength = nominalLength;
}

bool IFMcheck_cal::RunCheck(UBProcessor*, const Reflector&, Reflector&, QStringList&) {
    return NotInThisBuild(QStringLiteral("IFM check"));
}
