/*
 * Stores the check's settings and runs it with the operator. RunCheck homes the tracker, opens
 * DIFM on this same object and, on IDOK, puts the dialog's distance into the result. The dialogs
 * add their lines to reportLines, which goes to the processor and the result's log at the end.
 */
#include "kestrane/checks/ifmcheck_cal.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/checks/difm.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(IFMcheck_cal, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 1;
constexpr int kLogSignificance = 150;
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
    // The whole record is read into locals before a member changes, so a read that throws halfway
    // leaves the check as it was. The locals start from the current fields, so a version 0 record
    // writes the same values back.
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

bool IFMcheck_cal::RunCheck(UBProcessor* processor, const Reflector& reference, Reflector& result,
                            QStringList& report) {
    TrackerWrapper* wrapper = GetTrackerWrapper();
    if (!wrapper) {
        AppLog::Warning(QStringLiteral("IFM check: no tracker service; the check does not run."));
        return false;
    }
    reflector.log.Clear();
    reflector = reference;
    result = reference;
    // Lines of an earlier run are not sent again with this one's.
    reportLines.clear();
    if (!wrapper->Home(result, 0.0))
        return false;
    // An x of zero or less counts as no home distance, and the whole nest position is then taken
    // from the closure baseline. An x of 0.15 would be kept.
    if (result.nestPosition.x <= 0.0)
        result.nestPosition = wrapper->GetClosureBaseline();
    currentHomeDistance = wrapper->GetClosureBaseline().x;

    DIFM dlg(wrapper, processor, this);
    const bool applied = dlg.RunModal() == IDOK;
    QString logText;
    if (applied) {
        result.nestPosition.x = dlg.GetDistance();
        logText = CheckDialog::TakeCalibration(
            reference, result, "IFM chk: ", "Created from %s, after IFM Home Distance Calibration",
            "IFM Home Distance modified");
        report = reportLines;
    }
    // Stands outside the applied branch because a cancelled dialog may have left lines too;
    // logText is then still empty.
    if (!reportLines.isEmpty()) {
        CheckDialog::HandReport(processor, QStringList{Tr("IFM Ops Check Results")} + reportLines);
        result.log.AddEntry(logText, reportLines, kLogSignificance);
    }
    return applied;
}
