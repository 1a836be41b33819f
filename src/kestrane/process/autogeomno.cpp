#include "kestrane/process/autogeomno.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "plimbar/fitsummary.h"
#include "plimbar/gfitprofile.h"
#include "plimbar/spherefit.h"
#include "ulvo/ulvolang.h"

#include <cmath>

namespace {

constexpr int kAutoSphereMode = 5;
constexpr int kBeepReady = 0x40;
constexpr double kInchesPerMetre = 39.37007874015748;
constexpr int kSphereMinimumPoints = 20;

[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kAutoSphereMode, [] { return new AutoSphereNO; });

} // namespace

AutoGeomNO::~AutoGeomNO() = default;

void AutoGeomNO::operator=(const NotificationObject& other) {
    NotificationObject::operator=(other);
    if (const auto* geometry = dynamic_cast<const AutoGeomNO*>(&other)) {
        m_fitThreshold = geometry->m_fitThreshold;
        m_minFitPoints = geometry->m_minFitPoints;
    }
    m_fitted = false;
}

void AutoGeomNO::InitDialog() {
    SetTitle(Tr("Auto-Geometry Measurement"));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    SetPromptText(QString::asprintf("%s %s, %s", qUtf8Printable(Tr("\nMeasuring ")),
                                    qUtf8Printable(Tr("A-S")), qUtf8Printable(Tr("Auto-Sphere"))));
}

bool AutoGeomNO::Start() {
    if (!m_dialog)
        return false;
    m_dialog->StartBusyIndicator();
    if (m_processor) {
        m_planarOffset = m_processor->GetPlanarOffset() * kInchesPerMetre;
        m_radialOffset = m_processor->GetRadialOffset() * kInchesPerMetre;
    }
    StartScan();
    return true;
}

bool AutoGeomNO::StartScan() {
    if (!m_dialog) {
        OnUserEnd(false);
        return false;
    }
    if (m_paused) {
        ShowPaused();
        return true;
    }
    const auto* geometry = dynamic_cast<const MAutoGeom*>(m_acquisition);
    const DriverLoop loop(this);
    TrackerLowLevel* driver = BeginDriverScan(loop);
    if (!driver || !geometry)
        return false;
    m_fitThreshold = geometry->fitThreshold.GetValue() * kInchesPerMetre;
    if (!driver->MeasureSpatialScan(geometry->spatialIncrement.GetValue(),
                                    geometry->sampleRate.GetValue(), 1, 0, PausesAtBeamBreak()))
        return false;
    return WaitWhileScanning(loop);
}

bool AutoGeomNO::OnData(TkrDataSet& batch) {
    if (!m_dialog) {
        OnUserEnd(false);
        return false;
    }
    if (m_paused) {
        batch.Clear();
        ShowPaused();
        return true;
    }
    if (m_fitSet.GetSize() < m_minFitPoints) {
        m_fitSet.Append(batch);
    } else if (!m_fitted) {
        m_fitSet.Append(batch);
        if (FitGeometry(m_fitSet)) {
            m_fitted = true;
            if (m_owner)
                m_owner->BeepUser(kBeepReady);
        } else {
            m_fitSet.Clear();
        }
    } else {
        for (qint64 i = 0; i < batch.GetSize(); ++i) {
            const TkrData& sample = *batch.GetAt(i);
            if (IsOnGeometry(sample)) {
                m_fitSet.AddPt(sample);
                continue;
            }
            if (m_processor)
                m_processor->OnScanData(m_fitSet);
            if (m_owner)
                m_owner->BeepUser(kBeepReady);
            // Finish leaves the driver alone: without the end state the
            // scan would stream on after the acquisition has ended.
            if (TrackerLowLevel* driver = Driver())
                driver->PassProcessEndState(0);
            Finish(true);
            break;
        }
    }
    batch.Clear();
    return true;
}

bool AutoGeomNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    m_paused = false;
    InitDialog();
    ShowResumed();
    StartScan();
    return true;
}

AutoSphereNO::AutoSphereNO()
    : AutoGeomNO(kSphereMinimumPoints), m_sphereFit(std::make_unique<SphereFit>()) {}

AutoSphereNO::~AutoSphereNO() = default;

NotificationObject* AutoSphereNO::MakeNewCopy() const {
    NotificationObject* copy = new AutoSphereNO;
    *copy = *this;
    return copy;
}

bool AutoSphereNO::Start() {
    if (!m_dialog)
        return false;
    m_sphereFit->SetTolerance(m_fitThreshold);
    GFSphereProfile profile;
    if (const auto* sphere = dynamic_cast<const MAutoSphere*>(m_acquisition)) {
        profile.SetLockRadius(sphere->lockRadius.GetValue());
        profile.SetLockRadiusValue(sphere->lockRadValue.GetValue() * kInchesPerMetre);
    }
    m_sphereFit->SetProfile(profile);
    return AutoGeomNO::Start();
}

bool AutoSphereNO::FitGeometry(const TkrDataSet& points) {
    m_sphereFit->ClearData();
    for (qint64 i = 0; i < points.GetSize(); ++i)
        m_sphereFit->AddData(QString(), points.GetAt(i)->Getxyz(), m_planarOffset, m_radialOffset);
    FitSummary summary;
    if (m_sphereFit->Fit(true, summary) == 0 || summary.rms > m_fitThreshold)
        return false;
    m_radius = m_sphereFit->GetRadius();
    m_center = m_sphereFit->GetCenter();
    return true;
}

bool AutoSphereNO::IsOnGeometry(const TkrData& sample) {
    if (!m_fitted)
        return false;
    const double distance = sample.Getxyz().Distance(m_center);
    return std::fabs(distance - m_radius - m_planarOffset) <= m_fitThreshold;
}
