#include "kestrane/process/geomtriggerno.h"

#include "framework/types.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"
#include "ulvo/vectorarray.h"

#include <cmath>

namespace {

constexpr int kGeomTriggerMode = 6;
constexpr double kInchesPerMetre = 39.37007874015748;
constexpr double kScaleTolerance = 1e-11;

[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kGeomTriggerMode, [] { return new GeomTriggerNO; });

MGeomTrigger* TriggerOf(MAcquisition* acquisition) {
    return dynamic_cast<MGeomTrigger*>(acquisition);
}

} // namespace

NotificationObject* GeomTriggerNO::MakeNewCopy() const {
    NotificationObject* copy = new GeomTriggerNO;
    *copy = *this;
    return copy;
}

void GeomTriggerNO::InitDialog() {
    SetTitle(Tr("Geometry Trigger Measurement"));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    SetPromptText(ConstructedPointsPrompt());
}

bool GeomTriggerNO::Start() {
    MGeomTrigger* acquisition = TriggerOf(m_acquisition);
    const QString name = m_acquisition ? m_acquisition->name : QString();
    if (!acquisition || !acquisition->geometryTrigger.HasTriggersDefined()) {
        MessageBox(
            QString::asprintf(qUtf8Printable(Tr("Acquisition '%s' has no Triggers defined.\nAdd "
                                                "triggers and try again.\n\nNOTE: Make certain "
                                                "you SAVE the Acquisition")),
                              qUtf8Printable(name)),
            Tr("No Triggers Defined"), MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
        // Every further iteration would be refused alike: the refusal ends
        // as the operator's Abort does, the one end a host's loop stops on.
        Stop(false);
        return false;
    }
    GeometryTrigger& triggers = acquisition->geometryTrigger;
    const double stored = AdjustDoubleForRounding(triggers.creationScaleFactor);
    const double current =
        AdjustDoubleForRounding(m_processor ? m_processor->GetInstScaleFactor() : 1.0);
    if (std::fabs(stored - current) > kScaleTolerance) {
        const int count = triggers.GetTriggerCount();
        const int answer = MessageBox(
            Tr("Instrument Scale Factor has been changed since existing triggers were "
               "created.\nYOU SHOULD RE-DEFINE YOUR TRIGGERS.\n\nYes to Confirm and Delete. No "
               "to Keep Current Triggers."),
            Tr("Instrument Scale Changed"),
            MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND | MB_TOPMOST);
        QStringList lines;
        if (answer == IDYES) {
            lines << Tr("Geometry Triggers Deleted")
                  << QString::asprintf("%d", count) +
                         Tr(" Triggers were deleted due to Instrument Scale Factor change.");
            if (m_owner)
                m_owner->OnReportDataAvailable(lines);
            triggers.ClearAllTriggers();
            Finish(false);
            return false;
        }
        lines << Tr("Geometry Trigger Scale Change Notification")
              << Tr("User was advised to delete ") + QString::asprintf("%d", count) +
                     Tr(" Triggers due to Instrument Scale Factor change, but opted to keep "
                        "them.");
        if (m_owner)
            m_owner->OnReportDataAvailable(lines);
    }
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    if (!m_dialog)
        return false;
    if (StopTrigger() == kStopOnPoints)
        SetProgressRange(m_acquisition->points.GetValue(), 0);
    else
        m_dialog->StartBusyIndicator();
    StartScan();
    return true;
}

bool GeomTriggerNO::StartScan() {
    const MGeomTrigger* acquisition = TriggerOf(m_acquisition);
    return acquisition && RunSpatialScan(acquisition->samplingIncrement.GetValue());
}

bool GeomTriggerNO::OnData(TkrDataSet& batch) {
    TkrDataSet points;
    QStringList names;
    bool fired = false;
    if (!FollowFromReference(
            batch, true,
            [&](const TkrData& reference, const TkrData& sample) {
                points.Clear();
                names.clear();
                return CheckTriggers(reference, sample, points, names);
            },
            [&] {
                OnTriggerPoints(points, StopTrigger(), m_acquisition->points.GetValue(), names);
            },
            fired))
        return false;
    if (!fired && m_referenceHeld && m_processor)
        m_processor->SendUpdate(m_reference);
    return true;
}

bool GeomTriggerNO::CheckTriggers(const TkrData& reference, const TkrData& sample,
                                  TkrDataSet& points, QStringList& names) {
    const MGeomTrigger* acquisition = TriggerOf(m_acquisition);
    if (!acquisition)
        return false;
    const Vector a = reference.Getxyz();
    const Vector b = sample.Getxyz();
    const double radius = (m_processor ? m_processor->GetPlanarOffset() : 0.0) * kInchesPerMetre;
    VectorNamedArray hits;
    if (!acquisition->geometryTrigger.Check(a, b, radius, hits))
        return false;
    for (int i = 0; i < hits.GetSize(); ++i) {
        const VectorNamed& hit = hits.GetAt(i);
        names << QStringLiteral(" %1").arg(hit.name);
        TkrData point;
        Vector dhv = Vector(hit).XYZtoRTP();
        dhv.x *= 0.0254;
        point.dhv = dhv;
        point.Setxyz();
        if (reference.hasRotation) {
            point.hasRotation = true;
            const TkrData* source = nullptr;
            if (Vector(hit) == a)
                source = &reference;
            else if (Vector(hit) == b)
                source = &sample;
            if (source) {
                point.r1 = source->r1;
                point.r2 = source->r2;
                point.r3 = source->r3;
            }
        }
        points.AddPt(point);
    }
    return true;
}

bool GeomTriggerNO::OnTriggerPoints(const TkrDataSet& points, int stopTrigger, int pointCount,
                                    const QStringList& names) {
    const MGeomTrigger* acquisition = TriggerOf(m_acquisition);
    for (qint64 i = 0; i < points.GetSize(); ++i) {
        if (!m_processor || m_finishCalled)
            break;
        const TkrData& point = *points.GetAt(i);
        m_processor->AddPtToStoredDataSet(point);
        const int stored = int(m_processor->GetStoredDataSet().GetSize());
        const QString name = names.value(int(i));
        OnConstructedPoint(point, stored, stopTrigger, pointCount,
                           acquisition ? acquisition->samplingIncrement.GetValue() : 0.0,
                           [&] { m_processor->OnCrossPt(point, name, -1.0, -1.0); });
    }
    return true;
}

bool GeomTriggerNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    m_referenceHeld = false;
    return ResumeScan([this] { StartScan(); });
}
