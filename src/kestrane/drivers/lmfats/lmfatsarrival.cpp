// What the ATS-L and ATS drivers do with an arriving result: the shared
// LMF steps for stationary points, streams and target positions, with the
// controller's features handed to the host first.
#include "framework/log.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"

using namespace lmf;

namespace {

constexpr double kCmPerInch = 2.54;
// The reflector type of a diameter target, whose streamed 3D positions
// are no target positions.
constexpr std::int32_t kDiameterTargetType = 11;

double Inches(double metres) {
    return metres * 100.0 / kCmPerInch;
}

// The observation with the distance in inches.
Vector InchObservation(const LmfPtr<LmfPrecisePosition>& position) {
    Vector dhv = LmfObservation(position);
    dhv.x = Inches(dhv.x);
    return dhv;
}

// The host's point (inches, tracker frame) of a position.
template <class Position> Vector HostXYZ(const LmfPtr<Position>& position) {
    Vector xyz;
    LmfAtsDriverBase::LmfSphericalToHostXYZ(Vector(position->HorizontalAngle()->Value(),
                                                   position->VerticalAngle()->Value(),
                                                   position->Distance()->Value()),
                                            &xyz);
    return xyz;
}

Vector Components(const LmfPtr<LmfDirectionVector>& direction) {
    return Vector(direction->First()->Value(), direction->Second()->Value(),
                  direction->Third()->Value());
}

// The feature's points, each the Cartesian place (inches) of its own
// measurement, as one cloud.
VXIPCloud FeatureCloud(const LmfPtr<LmfMeasurementResults>& points) {
    VXIPCloud cloud;
    for (qint32 i = 0; i < points->Count(); ++i) {
        const auto point = points->Item(i).Query<LmfStreamResult3D>();
        if (!point)
            throw LmfComError(E_POINTER, QStringLiteral("LmfStreamResult3D"));
        const Vector xyz = HostXYZ(point->Position());
        cloud.AddPoint({xyz.x, xyz.y, xyz.z});
    }
    return cloud;
}

} // namespace

// ---- The feature's notes ------------------------------------------------------------------------

QStringList LmfAtsDriverBase::FeatureNotes(DATE time, double temperature, double pressure,
                                           double humidity) {
    SYSTEMTIME at{};
    if (!OleDateToSystemTime(time, at)) {
        at = SYSTEMTIME{};
        AppLog::Warning(QStringLiteral("A feature's time %1 is no date; its note reads zeros")
                            .arg(time, 0, 'g', 17));
    }
    const QByteArray tempUnit = Units::TempUnitNames[Units::tempunit].toUtf8();
    const QByteArray pressUnit = Units::PressUnitNames[Units::pressunit].toUtf8();
    return {Tr("ATS Measure Time"),
            QString::asprintf("%02u/%02u/%04u %02d:%02d:%02d", unsigned(at.wMonth),
                              unsigned(at.wDay), unsigned(at.wYear), int(at.wHour), int(at.wMinute),
                              int(at.wSecond)),
            Tr("ATS Measure Weather"),
            QString::asprintf("T=%4.1f%s,P=%4.1f%s,H=%3.1f%%",
                              Units::GetTempinDisplayUnits(temperature), tempUnit.constData(),
                              pressure / Units::UnitTommHg[Units::pressunit], pressUnit.constData(),
                              humidity)};
}

// ---- The arrival ------------------------------------------------------------------------------

bool LmfAtsDriverBase::SendsCloudWithFeatures() const {
    return m_traits.offersSendCloudWithFeatures && m_bSendCloudWithFeatures;
}

LmfPointArrival LmfAtsDriverBase::PointArrival() {
    LmfPointArrival arrival{
        *this,
        m_pLmfTracker,
        *m_pScanLock,
        m_pointCount,
        m_pointTarget,
        m_bMeasurementPending,
        timeBaseResetPending,
        timeBase,
        m_bNoBuffering,
        *m_pScratchPoint,
        m_lastPositionTick,
        [this] { m_pMessenger->PostMessage(LmfAtsWindowsMessenger::kDeliverPoints); },
        [this] { StopLmfPollTimer(); },
        [this] { m_pMessenger->PostMessage(LmfAtsWindowsMessenger::kDeliverPosition); },
        [this] { DeliverLmfPointBuffer(true); },
        true,
        true,
        [this] { return !m_pMessenger || !m_pMessenger->IsWindow(); },
        true};
    if (!m_traits.sendsPositionAtOnceWithoutWindow)
        arrival.messengerMissing = nullptr;
    arrival.noSamplingText = !m_traits.reportsStationaryPoints;
    if (m_traits.takesFeatureResults)
        arrival.familyResult = [this](const LmfPtr<LmfMeasurementResult>& first) {
            return TakeFeatureResult(first);
        };
    arrival.streamsAfterSingleKinds = true;
    arrival.scanTakesStream3D = [this](const LmfPtr<LmfMeasurementResults>& results) {
        return TakeScanPoints(results);
    };
    arrival.noStreamed3DPositionType = kDiameterTargetType;
    return arrival;
}

void LmfAtsDriverBase::OnMeasurementArrived(const LmfPtr<LmfMeasurementResults>& results,
                                            const LmfPtr<LmfMeasurementResult>& single) {
    PointArrival().OnMeasurementArrived(results, single);
}

void LmfAtsDriverBase::OnResultsArrived(const LmfPtr<LmfMeasurementResults>& results) {
    Guarded("OnMeasurementArrived", [&] {
        OnMeasurementArrived(results, nullptr);
        return true;
    });
}

void LmfAtsDriverBase::OnTargetPositionChanged(const LmfPtr<LmfMeasurementResult>& position) {
    if (m_bTerminating || !position)
        return;
    if (PointArrival().OnTargetPositionChanged(position))
        m_bPositionReceived = true;
}

// ---- Features ---------------------------------------------------------------------------------

bool LmfAtsDriverBase::TakeFeatureResult(const LmfPtr<LmfMeasurementResult>& first) {
    const bool withPoints = m_bDeliverDirectly && SendsCloudWithFeatures();
    LmfPtr<LmfMeasurementResults> points;
    if (const auto circle = first.Query<LmfCircleResult>()) {
        Transform frame;
        frame.SetTranslation(HostXYZ(circle->Center()));
        frame.AlignZAxis(Components(circle->Normal()));
        const double radius = Inches(circle->Diameter()->Value() * 0.5);
        QString name = circle->Name();
        QStringList notes = FeatureNotes(circle->Time(), circle->Temperature()->Value(),
                                         circle->Pressure()->Value(), circle->Humidity()->Value());
        OnCircleForVX(frame, radius, 360.0, name, notes);
        points = circle->Points();
    } else if (const auto sphere = first.Query<LmfSphereResult>()) {
        Vector centre = HostXYZ(sphere->Center());
        const double radius = Inches(sphere->Diameter()->Value() * 0.5);
        QString name = sphere->Name();
        QStringList notes = FeatureNotes(sphere->Time(), sphere->Temperature()->Value(),
                                         sphere->Pressure()->Value(), sphere->Humidity()->Value());
        OnSphereForVX(centre, radius, name, notes);
        points = sphere->Points();
    } else if (const auto slot = first.Query<LmfSlotResult>()) {
        const Vector z = Components(slot->FirstDirection());
        Vector y = Components(slot->SecondDirection());
        y.Scale(-1.0);
        Transform frame;
        frame.SetTranslation(HostXYZ(slot->Center()));
        frame.SetAxes(Vector::Cross(z, y), y, z);
        const double first = Inches(slot->FirstLength()->Value());
        const double second = Inches(slot->SecondLength()->Value());
        QString name = slot->Name();
        QStringList notes = FeatureNotes(slot->Time(), slot->Temperature()->Value(),
                                         slot->Pressure()->Value(), slot->Humidity()->Value());
        OnSlotForVX(frame, first, second, 1, name, notes);
        points = slot->Points();
    } else if (const auto feature = first.Query<LmfPointFeatureResult>()) {
        int kind = 0;
        OnMeasurementForVX(InchObservation(feature->Position()), Transform(), kind);
        points = feature->Points();
    } else {
        return false;
    }
    if (withPoints && points && points->Count() > 0) {
        VXIPCloud cloud = FeatureCloud(points);
        OnScannerMeasurementForVX(cloud, true);
    }
    return true;
}
