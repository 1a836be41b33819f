// The one-button scan of the ATS-L and ATS: the scan regions and lines the
// operator set up on the controller, and on the ATS-L first its features,
// each phase waited for while messages are handled, so that its points
// arrive and a second press stops it.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

constexpr double kMissingProfilePause = 3.5; // seconds
constexpr double kTargetSettle = 0.5;        // seconds
constexpr double kPollStep = 0.1;            // seconds
constexpr double kFarthestScanDistance = 60.0;
constexpr double kCameraScanIncidence = 75.0; // degrees
constexpr qint32 kFastAccuracy = 2;
constexpr int kQuietInteraction = 2;
constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;

// The camera scan's message: the host's status and a pause in tool-bar
// mode, else a box unless the host asked for no interaction.
void ShowCameraScanError(LmfAtsDriverBase& driver, const QString& caption, const QString& text) {
    if (Units::toolBarModeOn) {
        driver.UpdateVXIRCStatusErrorMsg(text, true);
        Delay(kMissingProfilePause, 1);
        return;
    }
    if (driver.GetUserInteractionMode() != kQuietInteraction)
        MessageBox(text, caption, kErrorBox);
}

// Waits while the scan of the kind still measures, handling messages.
void WaitWhileMeasuring(LmfAtsDriverBase& driver, const bool& flag) {
    while (driver.IsScanKindMeasuring(flag))
        Delay(kPollStep, 1);
}

// Writes the camera scan's own settings: the fast accuracy, every
// incidence filter at 75 degrees whatever its range, every signal filter
// on at its lowest level.
void WriteCameraScanSettings(const LmfPtr<LmfAreaScanProfile>& profile) {
    profile->Accuracy()->SetValue(kFastAccuracy);
    const LmfPtr<LmfScanFilters> filters = profile->Filters();
    for (qint32 i = 0; i < filters->Count(); ++i) {
        const LmfPtr<LmfScanFilter> filter = filters->Item(i);
        if (const auto incidence = filter.Query<LmfAngleOfIncidenceFilter>())
            incidence->Limit()->SetValue(kCameraScanIncidence);
        if (const auto signal = filter.Query<LmfSignalFilter>()) {
            signal->Enabled()->SetValue(VARIANT_TRUE);
            signal->Level()->SetValue(0.0);
        }
    }
}

LmfPtr<LmfMeasurementProfile> Selected(const LmfPtr<LmfTracker>& tracker) {
    return tracker->Measurement()->Profiles()->Selected();
}

// The feature phase, waited for; false when a stop ended it. What keeps it
// from running clears the chain flag.
bool RunFeaturePhase(LmfAtsDriverBase& driver, bool& featureFlag, bool& chain) {
    if (!driver.FindLmfMeasurementProfile(QStringLiteral("Feature Scan"))) {
        Delay(kMissingProfilePause, 1);
        chain = false;
        return true;
    }
    const auto profile = Selected(driver.m_pLmfTracker).Query<LmfFeatureScanProfile>();
    if (!profile) {
        ShowCameraScanError(driver, Tr("Measurement Error"),
                            Tr("Could not locate a Feature Scan mode on the controller."));
        chain = false;
        return true;
    }
    const LmfPtr<LmfScanFeatures> features = profile->Features();
    if (!features || features->Count() == 0)
        return true;
    if (!driver.StartLmfAtsScan(
            featureFlag, [profile] { return profile->EstimatedDuration(); },
            "Estimated Feature Scan Time: Hrs::Min::Sec =\n   %d::%d::%d.%03d", false, false,
            LmfStartGuard())) {
        chain = false;
        return true;
    }
    WaitWhileMeasuring(driver, featureFlag);
    driver.m_bMeasuring = false;
    featureFlag = false;
    return !driver.stopFlag;
}

// Neither regions nor lines: the host is told in report lines, and where
// the family shows it, by its status or a box.
void ReportMissingScanShapes(LmfAtsDriverBase& driver) {
    const QString caption = Tr("Camera Scan Error");
    const QString text = Tr("Controller has no Regions or Lines defined.");
    driver.OnReportDataAvailable({caption, text});
    if (!driver.Traits().showsMissingScanShapes)
        return;
    if (Units::toolBarModeOn) {
        driver.UpdateVXIRCStatusErrorMsg(
            Tr("No Regions or Lines defined. Press 'Drive Beam' button."), true);
        Delay(kMissingProfilePause, 1);
    } else if (driver.GetUserInteractionMode() != kQuietInteraction) {
        MessageBox(text, caption, kErrorBox);
    }
}

// The area phase, waited for while the chain flag holds; a value is the
// call's answer, none goes on with the line phase. Regions without a
// usable perimeter clear the chain flag; without regions the lines are
// looked for instead.
std::optional<bool> RunAreaPhase(LmfAtsDriverBase& driver, bool& chain) {
    if (!driver.FindLmfMeasurementProfile(QStringLiteral("Area Scan"))) {
        Delay(kMissingProfilePause, 1);
        return false;
    }
    const auto area = Selected(driver.m_pLmfTracker).Query<LmfAreaScanProfile>();
    if (!area) {
        ShowCameraScanError(driver, Tr("Measurement Error"),
                            Tr("Could not locate an Area Scan mode on the controller."));
        return false;
    }
    const LmfPtr<LmfScanRegions> regions = area->Regions();
    if (!regions || regions->Count() == 0) {
        if (!driver.FindLmfMeasurementProfile(QStringLiteral("Line Scan"))) {
            Delay(kMissingProfilePause, 1);
            chain = false;
        }
        // Without a line profile the lines cannot be looked for: answered
        // as a failed start.
        const auto line = Selected(driver.m_pLmfTracker).Query<LmfLineScanProfile>();
        if (!line) {
            LmfFailure::ReportGeneralFailure(driver, LmfStartGuard().texts);
            return false;
        }
        const LmfPtr<LmfScanLines> lines = line->Lines();
        if (!lines || lines->Count() < 1) {
            ReportMissingScanShapes(driver);
            return false;
        }
    } else if (!LmfAtsDriverBase::HasUsablePerimeter(regions)) {
        chain = false;
    } else {
        WriteCameraScanSettings(area);
        if (!driver.StartLmfAtsScan(
                driver.m_bAreaScanActive, [area] { return area->EstimatedDuration(); },
                "Estimated Area Scan Time: Hrs::Min::Sec =\n   %d::%d::%d.%03d", true, true,
                LmfStartGuard()))
            return false;
    }
    if (!chain)
        return std::nullopt;
    WaitWhileMeasuring(driver, driver.m_bAreaScanActive);
    driver.m_bMeasuring = false;
    if (driver.stopFlag) {
        driver.FlushScanBuffers();
        return false;
    }
    return std::nullopt;
}

// The line phase, waited for and flushed; the chain flag when the
// controller has no lines to scan.
bool RunLinePhase(LmfAtsDriverBase& driver, bool chain) {
    driver.ClearFamilyScanFlags();
    driver.m_bAreaScanActive = false;
    driver.m_bRingScanActive = false;
    driver.m_scanStripeIndex = 0;
    driver.m_scanRegionIndex = 1;
    driver.m_bScanSendsCloud = true;
    if (driver.m_pLmfTracker->Measurement()->Status()->Conditions()->Count() > 0)
        driver.ReportLmfMeasurementPreconditions();
    if (!driver.FindLmfMeasurementProfile(QStringLiteral("Line Scan"))) {
        Delay(kMissingProfilePause, 1);
        return chain;
    }
    const auto line = Selected(driver.m_pLmfTracker).Query<LmfLineScanProfile>();
    if (!line) {
        driver.ShowModeError(Tr("Measurement Error"),
                             Tr("Could not locate a Line Scan mode on the controller."));
        return false;
    }
    const LmfPtr<LmfScanLines> lines = line->Lines();
    if (!lines || lines->Count() < 1) {
        if (driver.Traits().showsMissingScanShapes)
            driver.SetStatusText(Tr("Line Scan Profile on the controller has no Lines defined."));
        return chain;
    }
    if (!driver.StartLmfAtsScan(
            driver.m_bLineScanActive, [line] { return line->EstimatedDuration(); },
            "Estimated Line Scan Time: Hrs::Min::Sec =\n   %d::%d::%d.%03d", true, true,
            LmfAtsDriverBase::LineScanStartGuard()))
        return false;
    WaitWhileMeasuring(driver, driver.m_bLineScanActive);
    driver.m_bMeasuring = false;
    driver.FlushScanBuffers();
    return true;
}

} // namespace

LmfPtr<LmfTarget> LmfAtsDriverBase::CameraScanTarget(const LmfPtr<LmfTarget>& target) {
    if (const auto surface = target.Query<LmfSurfaceTarget>())
        return surface->MeasurementTarget();
    return nullptr;
}

bool LmfAtsDriverBase::MeasureCameraScan() {
    if (!IsIdleConnected())
        return false;
    return Guarded("MeasureCameraScan", [&] {
        if (IsScanKindMeasuring(m_bAreaScanActive) || IsScanKindMeasuring(m_bLineScanActive) ||
            m_bMeasuring)
            return Stop(0);

        // The camera-scan targets, each made active in turn; the last stays.
        const LmfPtr<LmfTargets> targets = m_pLmfTracker->Targets();
        const LmfPtr<LmfTarget> selected = targets->Selected();
        if (!selected || !CameraScanTarget(selected)) {
            for (qint32 i = 0; i < targets->Count(); ++i) {
                const LmfPtr<LmfTarget> target = targets->Item(i);
                const LmfPtr<LmfTarget> measured = CameraScanTarget(target);
                if (!measured)
                    continue;
                Reflector active;
                if (GetActiveReflector(active).is6D)
                    DropProbeModel();
                m_pActiveTarget = measured;
                if (!reflectors->SetActiveReflectorByName(target->Name(), false))
                    return false;
                TellHostOfActiveReflector();
                CheckValidDistance();
                Delay(kTargetSettle, 1);
            }
        }

        m_bLineScanActive = false;
        m_bRingScanActive = false;
        ClearFamilyScanFlags();
        stopFlag = false;
        m_bScanSendsCloud = true;
        m_scanMinDistance = 0.0;
        m_scanMaxDistance = kFarthestScanDistance;
        m_bScanSeparateClouds = true;
        m_scanStripeIndex = 0;
        m_scanRegionIndex = 1;
        m_bDeliverDirectly = true;
        bool chain = true;
        if (bool* const featureFlag = FeatureScanFlag();
            featureFlag && !RunFeaturePhase(*this, *featureFlag, chain))
            return false;
        if (const std::optional<bool> answer = RunAreaPhase(*this, chain))
            return *answer;
        return RunLinePhase(*this, chain);
    });
}
