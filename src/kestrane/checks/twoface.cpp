/*
 * Measures one target in both instrument faces and judges the azimuth and elevation differences
 * against a threshold. RunCheck passes the threshold and band to a dialog and takes them back on
 * OK, while OpCheckHere takes one observation and tests it at once. TakeObservation calls
 * MeasureFace once per face with a face change after each, then ComputeDeltas fills the
 * differences. IsWithinThreshold reads only those differences, so they must be computed first.
 */
#include "kestrane/checks/twoface.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/checks/dtwoface.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/ulvolang.h"

#include <cmath>
#include <memory>

IMPLEMENT_SERIAL(TwoFace, OpCheck, 0)
IMPLEMENT_DYNAMIC(TwoFaceData, CObject)

namespace {

constexpr BYTE kRecordVersion = 0;

} // namespace

void TwoFaceData::ComputeDeltas() {
    // Face 1 at azimuth 359.75 and face 2 at 0.25 give -359.5, which becomes 0.5. A difference of
    // exactly -180 becomes 180.
    polarDelta = face2Polar - face1Polar;
    // Both azimuths lie in [0, 360): a difference beyond half a turn is the
    // short way round the other side.
    if (polarDelta.y > 180.0)
        polarDelta.y -= 360.0;
    else if (polarDelta.y <= -180.0)
        polarDelta.y += 360.0;
    cartesianDelta = face2Point - face1Point;
    deltasComputed = true;
}

TwoFace::TwoFace() : TwoFace(nullptr) {}

TwoFace::TwoFace(TrackerWrapper* wrapper) : OpCheck(wrapper) {
    GetAcquisition()->name = Tr("TwoFace Acquisition");
}

TwoFace::~TwoFace() = default;

void TwoFace::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        OpCheck::Serialize(ar);
        ar << kRecordVersion << threshold << warningBand;
        return;
    }
    // The whole record is read into locals before anything is committed, so an exception during
    // reading leaves the threshold and band unchanged.
    LoadedBase loaded = LoadBase(ar);
    BYTE version = 0;
    double loadedThreshold = 0.0;
    double loadedWarningBand = 0.0;
    ar >> version >> loadedThreshold >> loadedWarningBand;
    CommitBase(loaded);
    threshold = loadedThreshold;
    warningBand = loadedWarningBand;
}

bool TwoFace::RunCheck(UBProcessor* processor) {
    TrackerWrapper* wrapper = GetTrackerWrapper();
    if (!wrapper) {
        AppLog::Warning(
            QStringLiteral("Two-face check: no tracker service; the check does not run."));
        return false;
    }
    DTwoFace dlg(wrapper, processor, this);
    dlg.threshold = threshold;
    dlg.warningBand = warningBand;
    if (dlg.RunModal() != IDOK)
        return false;
    threshold = dlg.threshold;
    warningBand = dlg.warningBand;
    return true;
}

bool TwoFace::OpCheckHere() {
    TwoFaceData observation;
    return TakeObservation(observation) && IsWithinThreshold(observation);
}

bool TwoFace::TakeObservation(TwoFaceData& observation) {
    TrackerWrapper* wrapper = GetTrackerWrapper();
    if (!wrapper) {
        AppLog::Warning(
            QStringLiteral("Two-face check: no tracker service; no observation taken."));
        return false;
    }
    if (!wrapper->ValidDist()) {
        AfxMessageBox(Tr("Must have valid distance set for TwoFace op check."), MB_OK);
        return false;
    }
    // The question appears only when there is an IFM without a valid distance. Any answer but Yes
    // ends the observation before the tracker measures.
    if (!wrapper->ValidIFMDist() && wrapper->HasIFM() &&
        AfxMessageBox(Tr("It is recommended that you have a valid IFM distance set for TwoFace "
                         "op check.\n\n  Continue with ADM distance?"),
                      MB_YESNO) != IDYES)
        return false;
    ValidateAcquisition(true);
    const CheckPointCopy copy(wrapper, GetAcquisition());

    // Results gather in a local and reach the caller only after the second face change, so a
    // failure leaves the caller's observation untouched. Only the name is carried over; the other
    // fields start from their defaults.
    TwoFaceData taken;
    taken.name = observation.name;
    if (!MeasureFace(copy, taken.face1Polar, taken.face1Point)) {
        AfxMessageBox(Tr("Unable to get current position from tracker."), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!wrapper->ChangeFace()) {
        AfxMessageBox(Tr("Unable to change face."), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!MeasureFace(copy, taken.face2Polar, taken.face2Point)) {
        AfxMessageBox(Tr("Unable to get current position from tracker."), MB_OK | MB_ICONERROR);
        return false;
    }
    if (!wrapper->ChangeFace()) {
        AfxMessageBox(Tr("Unable to change face."), MB_OK | MB_ICONERROR);
        return false;
    }
    taken.ComputeDeltas();
    observation = taken;
    return true;
}

bool TwoFace::IsWithinThreshold(const TwoFaceData& observation) const {
    // A negative threshold counts by its magnitude. With 0.01, a difference of -0.008 passes and
    // 0.012 fails; equality passes.
    const double limit = std::fabs(threshold);
    return std::fabs(observation.AzimuthDifference()) <= limit &&
           std::fabs(observation.ElevationDifference()) <= limit;
}

bool TwoFace::MeasureFace(const CheckPointCopy& copy, Vector& polar, Vector& point) {
    Vector xyz;
    if (!copy.Measure(xyz))
        return false;
    // The polar form is taken from the result in inches, so its distance stays in inches while the
    // point is converted to metres.
    polar = xyz.XYZtoRTP();
    InchesToMeters(xyz, point);
    return true;
}
