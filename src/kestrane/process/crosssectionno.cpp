#include "kestrane/process/crosssectionno.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "ulvo/ulvolang.h"

#include <cmath>

namespace {

constexpr int kCrossSectionMode = 4;

[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kCrossSectionMode, [] { return new CrossSectionNO; });

const MCrossSection* CrossSectionOf(const MAcquisition* acquisition) {
    return dynamic_cast<const MCrossSection*>(acquisition);
}

// A plane's position in display units with the unit's name.
QString PlaneText(double metres) {
    return QString::asprintf(" (%5.3f %s)", metres / Units::UnitToMeters[Units::distunit],
                             qUtf8Printable(Units::DistUnitNames[Units::distunit]));
}

// The rotation between two samples' rotations, axis and angle each
// interpolated with the same share.
void InterpolateRotation(const TkrData& from, const TkrData& to, double share, TkrData& result) {
    Vector axisFrom;
    Vector axisTo;
    double angleFrom = 0.0;
    double angleTo = 0.0;
    from.MakeTransform().GetRotation(axisFrom, angleFrom);
    to.MakeTransform().GetRotation(axisTo, angleTo);
    Transform rotation;
    rotation.SetRotation(axisFrom + (axisTo - axisFrom) * share,
                         angleFrom + (angleTo - angleFrom) * share);
    const Vector vector = rotation.GetRotation();
    result.r1 = vector.x;
    result.r2 = vector.y;
    result.r3 = vector.z;
}

} // namespace

NotificationObject* CrossSectionNO::MakeNewCopy() const {
    NotificationObject* copy = new CrossSectionNO;
    *copy = *this;
    return copy;
}

void CrossSectionNO::InitDialog() {
    SetTitle(Tr("Cross Section Measurement"));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    SetPromptText(ConstructedPointsPrompt());
}

bool CrossSectionNO::Start() {
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    if (!m_dialog)
        return false;
    if (StopTrigger() != kStopOnPoints)
        m_dialog->StartBusyIndicator();
    else
        SetProgressRange(m_acquisition->points.GetValue(), 0);
    StartScan();
    return true;
}

bool CrossSectionNO::StartScan() {
    const MCrossSection* section = CrossSectionOf(m_acquisition);
    return section && RunSpatialScan(section->samplingIncrement.GetValue());
}

bool CrossSectionNO::OnData(TkrDataSet& batch) {
    const MCrossSection* section = CrossSectionOf(m_acquisition);
    TkrData crossing;
    QString planeText;
    bool found = false;
    return FollowFromReference(
        batch, false,
        [&](const TkrData& reference, const TkrData& sample) {
            crossing = TkrData();
            planeText.clear();
            return section &&
                   FindCrossing(reference, sample, section->useClosestPoint.GetValue(),
                                section->axisCrossValue.GetValue(),
                                section->workingFrameAxis.GetValue(), crossing, planeText);
        },
        [&] { OnCrossingPoint(crossing, StopTrigger(), section->points.GetValue(), planeText); },
        found);
}

bool CrossSectionNO::FindCrossing(const TkrData& reference, const TkrData& sample,
                                  int useClosestPoint, double axisCrossValue, int axis,
                                  TkrData& crossing, QString& planeText) {
    crossing.hasRotation = reference.hasRotation;
    const Vector p = m_measTransform * reference.Getxyz() * Units::InchesToLocal;
    const Vector c = m_measTransform * sample.Getxyz() * Units::InchesToLocal;
    Transform scaled = m_measTransform;
    scaled.Scale(Units::InchesToLocal);
    if (axis < 0 || axis > 2)
        return false;
    Vector direction;
    direction[axis] = 1.0;
    const double a = p.Dot(direction);
    const double cAxis = c.Dot(direction);
    const double v = axisCrossValue;
    double dP = a - v;
    double dC = cAxis - v;
    if (v == 0.0) {
        if (dP * dC > 0.0)
            return false;
    } else {
        SetStatusText(QString());
        if (a * cAxis < 0.0) {
            planeText = PlaneText(0.0);
            dP = a;
            dC = cAxis;
        } else if (dP * dC > 0.0) {
            const double kP = std::trunc(a / v);
            const double kC = std::trunc(cAxis / v);
            if (kP == kC)
                return false;
            if (std::fabs(kP - kC) > 1.0) {
                SetStatusText(Tr("Error - cross plane skipped.  Reduce sampling increment."));
                return false;
            }
            const double k = std::fabs(kP) > std::fabs(kC) ? kP : kC;
            planeText = PlaneText(k * v);
            dP = a - k * v;
            dC = cAxis - k * v;
        } else {
            planeText = PlaneText(v);
        }
    }
    const double sum = std::fabs(dP) + std::fabs(dC);
    const double share = sum > 0.00001 ? std::fabs(dP) / sum : 0.0;
    Vector x = p + (c - p) * share;
    if (!useClosestPoint) {
        if (crossing.hasRotation)
            InterpolateRotation(reference, sample, share, crossing);
    } else {
        const bool sampleNearer = c.Distance(x) <= p.Distance(x);
        const TkrData& nearer = sampleNearer ? sample : reference;
        x = sampleNearer ? c : p;
        crossing.r1 = nearer.r1;
        crossing.r2 = nearer.r2;
        crossing.r3 = nearer.r3;
    }
    crossing.dhv = (scaled.Inverse() * x).XYZtoRTP();
    crossing.Setxyz();
    return true;
}

bool CrossSectionNO::OnCrossingPoint(const TkrData& crossing, int stopTrigger, int points,
                                     const QString& planeText) {
    if (!m_processor)
        return false;
    m_processor->AddPtToStoredDataSet(crossing);
    const int stored = int(m_processor->GetStoredDataSet().GetSize());
    const MCrossSection* section = CrossSectionOf(m_acquisition);
    OnConstructedPoint(crossing, stored, stopTrigger, points,
                       section ? section->samplingIncrement.GetValue() : 0.0,
                       [&] { m_processor->OnCrossPt(crossing, planeText, -1.0, -1.0); });
    return true;
}

bool CrossSectionNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    return ResumeScan([this] { StartScan(); });
}
