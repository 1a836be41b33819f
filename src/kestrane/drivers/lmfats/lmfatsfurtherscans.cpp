// The line and ring scans on the scan sequence of the ATS-L and ATS, and
// their two continuous scans.
#include "framework/waits.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

constexpr double kRingRefusalPause = 2.0; // seconds
const QString kLineScan = QStringLiteral("Line Scan");
const QString kRingScan = QStringLiteral("Ring Scan");

// The value within the parameter's range; the maximum is read only when
// the minimum does not decide.
double WithinRange(const LmfPtr<LmfRangedDouble>& parameter, double value) {
    const double min = parameter->MinValue();
    if (value < min)
        return min;
    const double max = parameter->MaxValue();
    return value > max ? max : value;
}

} // namespace

LmfGuard LmfAtsDriverBase::LineScanStartGuard() {
    return LmfReportingGuard(LmfGuard::OnException::Full,
                             {"Exception when trying to measure", "Measurement Failed"});
}

bool LmfAtsDriverBase::MeasureLineScan(int, double minDistance, double maxDistance, bool sendCloud,
                                       bool) {
    const auto steps = [this](std::function<LmfPtr<LmfDuration>()>& estimate) {
        const auto profile =
            m_pLmfTracker->Measurement()->Profiles()->Selected().Query<LmfLineScanProfile>();
        const QString caption = Tr("Measurement Error");
        if (!profile) {
            const QString text = Tr("Could not locate a Line Scan mode on the controller.");
            SetPromptText(caption);
            SetStatusText(text);
            ShowModeError(caption, text);
            return false;
        }
        const LmfPtr<LmfScanLines> lines = profile->Lines();
        if (!lines || lines->Count() == 0) {
            ShowModeError(caption, Tr("Line Scan Profile on the controller has no Lines defined."));
            return false;
        }
        estimate = [profile] { return profile->EstimatedDuration(); };
        return true;
    };
    return RunLmfAtsScan({"MeasureLineScan", kLineScan, m_bLineScanActive, sendCloud, minDistance,
                          maxDistance, std::nullopt, steps, LineScanStartGuard()});
}

bool LmfAtsDriverBase::MeasureRingScan(int, double minDistance, double maxDistance, bool sendCloud,
                                       double lineToLine, double pointToPoint, double refDistance,
                                       double maxZenith, double minZenith) {
    if (IsIdleConnected() && IsScanKindMeasuring(m_bRingScanActive)) {
        const QString text =
            QStringLiteral("Cannot start a measurement when another measurement is in progress.");
        SetPromptText(text);
        UpdateVXIRCStatusErrorMsg(text, true);
        Delay(kRingRefusalPause, 1);
        return false;
    }
    const auto steps = [=, this](std::function<LmfPtr<LmfDuration>()>& estimate) {
        const auto profile =
            m_pLmfTracker->Measurement()->Profiles()->Selected().Query<LmfRingScanProfile>();
        if (!profile) {
            ShowModeError(Tr("Measurement Error"),
                          Tr("Could not locate a Ring Scan mode on the controller."));
            return false;
        }
        // Every value is settled before the first is written.
        const LmfPtr<LmfRangedDouble> parameters[] = {
            profile->MinimumZenith(), profile->MaximumZenith(), profile->RingSpacing(),
            profile->PointSpacing(), profile->ReferenceDistance()};
        const double wanted[] = {minZenith, maxZenith, lineToLine, pointToPoint, refDistance};
        double values[5];
        for (int i = 0; i < 5; ++i)
            values[i] = WithinRange(parameters[i], wanted[i]);
        for (int i = 0; i < 5; ++i)
            parameters[i]->SetValue(values[i]);
        estimate = [profile] { return profile->EstimatedDuration(); };
        return true;
    };
    return RunLmfAtsScan({"MeasureRingScan", kRingScan, m_bRingScanActive, sendCloud, minDistance,
                          maxDistance, std::nullopt, steps, LineScanStartGuard()});
}

bool LmfAtsDriverBase::MeasureSpatialScan(double incrementMetres, double, int, int pointLimit,
                                          bool) {
    ClearScanFlags();
    return AtDriverBoundary(QStringLiteral("MeasureSpatialScan"), [&] {
        return IsIdleConnected() &&
               MeasureLmfSpatialScan(ModeDriver(), incrementMetres, pointLimit);
    });
}

bool LmfAtsDriverBase::MeasureTemporalScan(double sampleRateHz, int, int pointLimit, bool) {
    ClearScanFlags();
    return AtDriverBoundary(QStringLiteral("MeasureTemporalScan"), [&] {
        return IsIdleConnected() && MeasureLmfTemporalScan(ModeDriver(), sampleRateHz, pointLimit);
    });
}
