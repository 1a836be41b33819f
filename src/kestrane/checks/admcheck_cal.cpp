/*
 * Compares the two distance meters of a tracker at the same points, either through a dialog that
 * can yield a new reflector offset or as one silent pass/fail station. RunCheck homes the tracker
 * and runs the dialog; OpCheckHere calls MeasureStation once and judges the difference.
 * MeasureStation switches the distance mode as it goes and does not restore it, so its callers
 * save the mode first and put it back afterwards.
 */
#include "kestrane/checks/admcheck_cal.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/checks/dadm.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/ulvolang.h"

#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(ADMcheck_cal, OpCheck, 0)

namespace {
constexpr BYTE kRecordVersion = 1;
constexpr int kLogSignificance = 150;
constexpr double kJogDegrees = 5.0;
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
    // The base part and the tolerance are read into locals and committed together, so a read that
    // throws leaves the object as it was.
    LoadedBase loaded = LoadBase(ar);
    BYTE version = 0;
    double loadedTolerance = tolerance;
    ar >> version;
    if (version != 0)
        ar >> loadedTolerance;
    CommitBase(loaded);
    tolerance = loadedTolerance;
}

bool ADMcheck_cal::RunCheck(UBProcessor* processor, const Reflector& initial, Reflector& result,
                            QStringList& report) {
    TrackerWrapper* wrapper = GetTrackerWrapper();
    if (!wrapper->HasADM()) {
        AfxMessageBox(Tr("This tracker has no ADM."), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (!wrapper->HasIFM()) {
        AfxMessageBox(Tr("This tracker has no IFM."), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Saved before the switch to mode 1 because the early return after a failed Home and the
    // normal path must both restore it.
    const int mode = wrapper->GetDistanceMode_Faro();
    wrapper->SetDistanceMode_Faro(1);
    reflector.log.Clear();
    reflector = initial;
    result = initial;
    if (!wrapper->Home(result, 0.0)) {
        wrapper->SetDistanceMode_Faro(mode);
        return false;
    }
    // A nest position without a positive x counts as unset, and the tracker's closure baseline
    // takes its place.
    if (result.nestPosition.x <= 0.0)
        result.nestPosition = wrapper->GetClosureBaseline();

    DADM dlg(wrapper, processor, this);
    dlg.SetThreshold(tolerance);
    dlg.SetTitle(
        QString::asprintf(qUtf8Printable(Tr("ADM Check/Cal - %s")), qUtf8Printable(result.name)));
    const bool applied = dlg.RunModal() == IDOK;
    QString logText;
    if (applied) {
        // The offset goes into result before TakeCalibration, which is handed both the initial and
        // the changed reflector.
        result.distanceOffset = dlg.GetMeanDifference();
        logText = CheckDialog::TakeCalibration(
            initial, result, "ADM chk: ", "Created from %s, after ADM Offset Calibration",
            "ADM Extra Offset modified");
    }
    wrapper->SetDistanceMode_Faro(mode);
    // The threshold is kept even when the dialog is cancelled; only the offset depends on OK.
    tolerance = dlg.GetThreshold();
    report = dlg.GetReport();
    // Stations measured before a cancel are still reported and logged, in that case with an empty
    // log text.
    if (!report.isEmpty()) {
        CheckDialog::HandReport(processor, QStringList{Tr("ADM Ops Check Results")} + report);
        result.log.AddEntry(logText, report, kLogSignificance);
    }
    return applied;
}

bool ADMcheck_cal::MeasureStation(bool jog, double& ifmDistance, double& admDistance) {
    TrackerWrapper* wrapper = GetTrackerWrapper();
    auto* facade = dynamic_cast<TkrUserBox*>(wrapper->GetOwner());
    if (!facade) {
        AppLog::Warning(QStringLiteral("ADM check: the tracker service has no facade to drive "
                                       "with; no station measured."));
        return false;
    }
    if (!wrapper->ValidIFMDist()) {
        AfxMessageBox(Tr("Must have valid IFM distance set for IFM/ADM op check."), MB_OK);
        return false;
    }
    // The acquisition is validated before the copy is built from it; that one copy then serves
    // both measurements, so they share the same settings.
    ValidateAcquisition(true);
    const CheckPointCopy copy(wrapper, GetAcquisition());
    wrapper->SetDistanceMode_Faro(1);
    Vector point;
    Vector ifmDhv;
    if (!copy.Measure(point, ifmDhv)) {
        CheckDialog::ShowMeasureFailure();
        return false;
    }
    wrapper->SetDistanceMode_Faro(0);
    // Away from the point at the same distance, so the ADM has to find it.
    if (jog && !wrapper->Jog(Vector(ifmDhv.x, kJogDegrees, kJogDegrees), true, false, true, false))
        return false;
    TkrProcessEndState endState;
    // The search is centred on the point just measured with the IFM, which keeps both distances on
    // the same target.
    if (!facade->ADMGoToSearchLock(endState, point, facade->GetADMSearchRadius(), -1, false))
        return false;
    Vector admPoint;
    Vector admDhv;
    if (!copy.Measure(admPoint, admDhv)) {
        CheckDialog::ShowMeasureFailure();
        return false;
    }
    // The IFM must hold the beam again before the station counts, since the next station needs a
    // valid IFM distance.
    wrapper->SetDistanceMode_Faro(1);
    if (!facade->IFMGoToLock(endState, point)) {
        AfxMessageBox(Tr("Unable to re-lock ifm."), MB_OK);
        return false;
    }
    // Written only after every step has succeeded, so a failed station leaves the caller's values
    // untouched.
    ifmDistance = ifmDhv.x;
    admDistance = admDhv.x;
    return true;
}

bool ADMcheck_cal::OpCheckHere() {
    TrackerWrapper* wrapper = GetTrackerWrapper();
    const int mode = wrapper->GetDistanceMode_Faro();
    double ifm = 0.0;
    double adm = 0.0;
    const bool measured = MeasureStation(true, ifm, adm);
    wrapper->SetDistanceMode_Faro(mode);
    // With the default 0.000254 m, readings of 5.0000 and 5.0002 pass, while 5.0000 and 5.0003
    // fail. The magnitude is used so that a negative tolerance acts like a positive one.
    return measured && std::fabs(adm - ifm) <= std::fabs(tolerance);
}
