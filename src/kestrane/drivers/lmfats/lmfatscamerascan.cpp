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

} // namespace

LmfPtr<LmfTarget> LmfAtsDriverBase::CameraScanTarget(const LmfPtr<LmfTarget>& target) {
    if (const auto surface = target.Query<LmfSurfaceTarget>())
        return surface->MeasurementTarget();
    return nullptr;
}

bool LmfAtsDriverBase::MeasureCameraScan() {
    if (!IsIdleConnected())
        return false;
    return AtDriverBoundary(QStringLiteral("MeasureCameraScan"), [&] {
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
        const QString caption = Tr("Measurement Error");
        bool chain = true;

        // The feature phase; what keeps it from running leaves the area
        // phase to the rest of the chain.
        if (bool* const featureFlag = FeatureScanFlag()) {
            if (!FindLmfMeasurementProfile(QStringLiteral("Feature Scan"))) {
                Delay(kMissingProfilePause, 1);
                chain = false;
            } else if (const auto profile = Selected(m_pLmfTracker).Query<LmfFeatureScanProfile>();
                       !profile) {
                ShowCameraScanError(*this, caption,
                                    Tr("Could not locate a Feature Scan mode on the controller."));
                chain = false;
            } else if (const LmfPtr<LmfScanFeatures> features = profile->Features();
                       features && features->Count() > 0) {
                if (StartLmfAtsScan(
                        *featureFlag, [profile] { return profile->EstimatedDuration(); },
                        "Estimated Feature Scan Time: Hrs::Min::Sec =\n   %d::%d::%d.%03d", false,
                        false, LmfStartGuard())) {
                    WaitWhileMeasuring(*this, *featureFlag);
                    m_bMeasuring = false;
                    *featureFlag = false;
                    if (stopFlag)
                        return false;
                } else {
                    chain = false;
                }
            }
        }

        // The area phase.
        if (!FindLmfMeasurementProfile(QStringLiteral("Area Scan"))) {
            Delay(kMissingProfilePause, 1);
            return false;
        }
        const auto area = Selected(m_pLmfTracker).Query<LmfAreaScanProfile>();
        if (!area) {
            ShowCameraScanError(*this, caption,
                                Tr("Could not locate an Area Scan mode on the controller."));
            return false;
        }
        const LmfPtr<LmfScanRegions> regions = area->Regions();
        bool areaWait = false;
        if (!regions || regions->Count() == 0) {
            if (!FindLmfMeasurementProfile(QStringLiteral("Line Scan"))) {
                Delay(kMissingProfilePause, 1);
                chain = false;
            }
            const auto line = Selected(m_pLmfTracker).Query<LmfLineScanProfile>();
            if (!line)
                throw LmfComError(E_POINTER, QStringLiteral("LmfLineScanProfile"));
            const LmfPtr<LmfScanLines> lines = line->Lines();
            if (!lines || lines->Count() < 1) {
                const QString errorCaption = Tr("Camera Scan Error");
                const QString text = Tr("Controller has no Regions or Lines defined.");
                OnReportDataAvailable({errorCaption, text});
                if (ShowsMissingScanShapes()) {
                    if (Units::toolBarModeOn) {
                        UpdateVXIRCStatusErrorMsg(
                            Tr("No Regions or Lines defined. Press 'Drive Beam' button."), true);
                        Delay(kMissingProfilePause, 1);
                    } else if (GetUserInteractionMode() != kQuietInteraction) {
                        MessageBox(text, errorCaption, kErrorBox);
                    }
                }
                return false;
            }
            areaWait = chain;
        } else if (!HasUsablePerimeter(regions)) {
            chain = false;
        } else {
            WriteCameraScanSettings(area);
            if (!StartLmfAtsScan(
                    m_bAreaScanActive, [area] { return area->EstimatedDuration(); },
                    "Estimated Area Scan Time: Hrs::Min::Sec =\n   %d::%d::%d.%03d", true, true,
                    LmfStartGuard()))
                return false;
            areaWait = chain;
        }
        if (areaWait) {
            WaitWhileMeasuring(*this, m_bAreaScanActive);
            m_bMeasuring = false;
            if (stopFlag) {
                FlushScanBuffers();
                return false;
            }
        }

        // The line phase.
        ClearFamilyScanFlags();
        m_bAreaScanActive = false;
        m_bRingScanActive = false;
        m_scanStripeIndex = 0;
        m_scanRegionIndex = 1;
        m_bScanSendsCloud = true;
        if (m_pLmfTracker->Measurement()->Status()->Conditions()->Count() > 0)
            ReportLmfMeasurementPreconditions();
        if (!FindLmfMeasurementProfile(QStringLiteral("Line Scan"))) {
            Delay(kMissingProfilePause, 1);
            return chain;
        }
        const auto line = Selected(m_pLmfTracker).Query<LmfLineScanProfile>();
        if (!line) {
            ShowModeError(caption, Tr("Could not locate a Line Scan mode on the controller."));
            return false;
        }
        const LmfPtr<LmfScanLines> lines = line->Lines();
        if (!lines || lines->Count() < 1) {
            if (ShowsMissingScanShapes())
                SetStatusText(Tr("Line Scan Profile on the controller has no Lines defined."));
            return chain;
        }
        if (!StartLmfAtsScan(
                m_bLineScanActive, [line] { return line->EstimatedDuration(); },
                "Estimated Line Scan Time: Hrs::Min::Sec =\n   %d::%d::%d.%03d", true, true,
                LineScanStartGuard()))
            return false;
        WaitWhileMeasuring(*this, m_bLineScanActive);
        m_bMeasuring = false;
        FlushScanBuffers();
        return true;
    });
}
