// The controller's scans of the ATS-L and ATS: the sequence every scan
// kind runs, the area and patch scans on it, and the estimate of a host
// profile's scan.
#include "framework/waits.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

constexpr double kMissingProfilePause = 3.5;   // seconds
constexpr double kEstimatePause = 0.75;        // seconds
constexpr double kNoPerimeterPause = 2.0;      // seconds, nothing handled
constexpr double kRangeErrorPause = 3.5;       // seconds
constexpr double kStartSettle = 0.1;           // seconds, nothing handled
constexpr double kFarthestScanDistance = 60.0; // metres
constexpr int kUsablePerimeterPoints = 3;
const QString kAreaScan = QStringLiteral("Area Scan");

// The host's "Fast", "Standard" and "Precise" as the controller's
// accuracy; another choice leaves the controller's.
void WriteAccuracy(const LmfPtr<LmfEnumSetting>& setting, int accuracy) {
    static constexpr qint32 kControllerAccuracy[] = {2, 1, 0};
    if (accuracy >= 0 && accuracy < 3)
        setting->SetValue(kControllerAccuracy[accuracy]);
}

// The signal filter "Off", "Low", "Medium" or "High"; another choice only
// switches it on.
void WriteSignalFilter(const LmfPtr<LmfSignalFilter>& filter, int choice) {
    if (choice == 0) {
        filter->Enabled()->SetValue(VARIANT_FALSE);
        return;
    }
    filter->Enabled()->SetValue(VARIANT_TRUE);
    if (choice >= 1 && choice <= 3)
        filter->Level()->SetValue(double(choice - 1));
}

} // namespace

// ---- The sequence ------------------------------------------------------------------------------

bool LmfAtsDriverBase::RunLmfAtsScan(const LmfAtsScanKind& kind) {
    if (!IsIdleConnected())
        return false;
    const bool ownFlag = kind.flag;
    ClearScanFlags();
    kind.flag = ownFlag;
    m_bScanSendsCloud = kind.sendsCloud;
    m_scanMinDistance = kind.minDistance < 0.0 ? 0.0 : kind.minDistance;
    m_scanMaxDistance =
        kind.maxDistance > kFarthestScanDistance ? kFarthestScanDistance : kind.maxDistance;
    if (kind.separateClouds)
        m_bScanSeparateClouds = *kind.separateClouds;
    m_scanStripeIndex = 0;
    m_scanRegionIndex = 1;
    m_bDeliverDirectly = false;
    return AtDriverBoundary(QString::fromUtf8(kind.operation), [&] {
        bool started = false;
        const LmfGuardOutcome outcome = RunGuarded(*this, m_pLmfTracker, kind.startGuard, [&] {
            if (m_pLmfTracker->Measurement()->Status()->Conditions()->Count() > 0)
                ReportLmfMeasurementPreconditions();
            if (!FindLmfMeasurementProfile(kind.profile)) {
                Delay(kMissingProfilePause, 1);
                return;
            }
            std::function<LmfPtr<LmfDuration>()> estimate;
            if (!kind.prepare(estimate))
                return;
            started = StartLmfAtsScan(kind.flag, estimate,
                                      "Estimated Scan Time: Hrs::Min::Sec =\n   %d::%d::%d.%03d",
                                      true, true, kind.startGuard);
        });
        return outcome == LmfGuardOutcome::Done && started;
    });
}

bool LmfAtsDriverBase::StartLmfAtsScan(bool& flag,
                                       const std::function<LmfPtr<LmfDuration>()>& estimate,
                                       const char* prompt, bool estimatePause, bool armPoints,
                                       const LmfGuard& guard) {
    int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
    if (estimate && estimate()) {
        if (estimatePause)
            Delay(kEstimatePause, 1);
        hours = int(estimate()->TotalHours());
        minutes = estimate()->Minutes();
        seconds = estimate()->Seconds();
        milliseconds = estimate()->Milliseconds();
    }
    SetPromptText(
        QString::asprintf(qUtf8Printable(Tr(prompt)), hours, minutes, seconds, milliseconds));
    const int total = (hours * 60 + minutes) * 60 + seconds;
    SetStatusText(QString::asprintf(qUtf8Printable(Tr("Estimated Seconds = %d")), total));
    SetProgress(0, total);
    if (armPoints) {
        m_pointTarget = 0;
        m_pointCount = 0;
        dataReady.Clear();
        Delay(kStartSettle, 0);
    }
    flag = true;
    return RunGuarded(*this, m_pLmfTracker, guard, [&] {
               try {
                   m_pLmfTracker->Measurement()->StartMeasurement();
               } catch (...) {
                   flag = false;
                   throw;
               }
           }) == LmfGuardOutcome::Done;
}

bool LmfAtsDriverBase::HasUsablePerimeter(const LmfPtr<LmfScanRegions>& regions) {
    // Every region and perimeter is visited; a perimeter that is no polygon
    // has no points.
    bool usable = false;
    for (qint32 i = 0; i < regions->Count(); ++i) {
        const LmfPtr<LmfScanPerimeters> perimeters = regions->Item(i)->Perimeters();
        for (qint32 j = 0; j < perimeters->Count(); ++j) {
            const auto polygon = perimeters->Item(j).Query<LmfPerimeterPolygon>();
            if (polygon && polygon->Points()->Count() >= kUsablePerimeterPoints)
                usable = true;
        }
    }
    return usable;
}

// ---- The area and patch scans -------------------------------------------------------------

namespace {

// The area scan's own steps on the selected profile; `noRegions` is the
// kind's text for a profile without regions.
std::function<bool(std::function<LmfPtr<LmfDuration>()>&)>
AreaScanSteps(LmfAtsDriverBase& driver, int accuracy, int signalFilter, double aoiFilter,
              const char* noRegions) {
    return [&driver, accuracy, signalFilter, aoiFilter,
            noRegions](std::function<LmfPtr<LmfDuration>()>& estimate) {
        const auto profile =
            driver.m_pLmfTracker->Measurement()->Profiles()->Selected().Query<LmfAreaScanProfile>();
        const QString caption = Tr("Measurement Error");
        if (!profile) {
            driver.ShowModeError(caption,
                                 Tr("Could not locate an Area Scan mode on the controller."));
            return false;
        }
        const LmfPtr<LmfScanRegions> regions = profile->Regions();
        if (!regions || regions->Count() == 0) {
            driver.SetPromptText(caption);
            driver.SetStatusText(Tr(noRegions));
            driver.ShowModeError(caption, Tr(noRegions));
            return false;
        }
        if (!LmfAtsDriverBase::HasUsablePerimeter(regions)) {
            driver.SetStatusText(
                Tr("Not Enough Scan Points Defined! You must add a valid Perimeter."));
            Delay(kNoPerimeterPause, 0);
            return false;
        }
        WriteAccuracy(profile->Accuracy(), accuracy);
        const LmfPtr<LmfScanFilters> filters = profile->Filters();
        for (qint32 i = 0; i < filters->Count(); ++i) {
            const LmfPtr<LmfScanFilter> filter = filters->Item(i);
            if (const auto incidence = filter.Query<LmfAngleOfIncidenceFilter>()) {
                const LmfPtr<LmfRangedDouble> limit = incidence->Limit();
                const double min = limit->MinValue();
                const double max = limit->MaxValue();
                if (aoiFilter > max || aoiFilter < min) {
                    driver.SetPromptText(Tr("Range Error"));
                    const QString text = Tr("AOI Filter Min,Max = ") +
                                         QString::asprintf("%.2f,%.2f Degrees", min, max);
                    driver.SetStatusText(text);
                    driver.UpdateVXIRCStatusErrorMsg(text, true);
                    Delay(kRangeErrorPause, 1);
                    return false;
                }
                limit->SetValue(aoiFilter);
            }
            if (const auto signal = filter.Query<LmfSignalFilter>())
                WriteSignalFilter(signal, signalFilter);
        }
        estimate = [profile] { return profile->EstimatedDuration(); };
        return true;
    };
}

} // namespace

bool LmfAtsDriverBase::MeasureAreaScan(int accuracy, int signalFilter, double aoiFilter,
                                       double minDistance, double maxDistance, bool sendCloud,
                                       bool separateClouds) {
    return RunLmfAtsScan({"MeasureAreaScan", kAreaScan, m_bAreaScanActive, sendCloud, minDistance,
                          maxDistance, separateClouds,
                          AreaScanSteps(*this, accuracy, signalFilter, aoiFilter,
                                        "Area Scan Profile on the controller has no Regions "
                                        "defined."),
                          LmfStartGuard()});
}

bool LmfAtsDriverBase::MeasurePatchScan(int accuracy, int signalFilter, double aoiFilter,
                                        double minDistance, double maxDistance, bool sendCloud,
                                        bool separateClouds) {
    return RunLmfAtsScan({"MeasurePatchScan", kAreaScan, m_bAreaScanActive, sendCloud, minDistance,
                          maxDistance, separateClouds,
                          AreaScanSteps(*this, accuracy, signalFilter, aoiFilter,
                                        "Patch Scan Profile on the controller has no Regions "
                                        "defined."),
                          LmfStartGuard()});
}

// ---- The estimate of a host profile's scan ---------------------------------------------------

bool LmfAtsDriverBase::GetExtraScanData(QString profileName, double& seconds) {
    return Guarded("GetExtraScanData", [&] {
        if (!IsIdleConnected())
            return false;
        QString message;
        if (!SelectMeasureProfileByName(profileName, message))
            return false;
        const LmfPtr<LmfMeasurementProfile> selected =
            m_pLmfTracker->Measurement()->Profiles()->Selected();
        if (const auto area = selected.Query<LmfAreaScanProfile>();
            area && area->EstimatedDuration()) {
            ScanRegions regions;
            GetCurrentScanRegions(regions);
            if (m_traits.estimateReplacesControllerShapes)
                SetRuvavScanRegions(regions, true, false);
            else
                UpdateAreaScanRegionsInOVC(regions);
            Delay(kEstimatePause, 1);
            seconds = area->EstimatedDuration()->TotalSeconds();
            return true;
        }
        if (const auto line = selected.Query<LmfLineScanProfile>();
            line && line->EstimatedDuration()) {
            ScanPolyLines lines;
            GetCurrentScanLines(lines);
            if (m_traits.estimateReplacesControllerShapes)
                SetRuvavScanLines(lines, true, false);
            else
                UpdateLinesInOVC(lines);
            Delay(kEstimatePause, 1);
            seconds = line->EstimatedDuration()->TotalSeconds();
            return true;
        }
        if (const auto ring = selected.Query<LmfRingScanProfile>();
            ring && ring->EstimatedDuration()) {
            seconds = ring->EstimatedDuration()->TotalSeconds();
            return true;
        }
        return false;
    });
}
