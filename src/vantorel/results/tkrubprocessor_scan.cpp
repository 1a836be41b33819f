// Scan batches, single crossing samples and the update stream.
#include "framework/log.h"
#include "framework/vectorstate.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/base/units.h"
#include "kestrane/base/vxdhvinches.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/tkrubprocessor.h"

namespace {

QString T(const QString& text) {
    return UlvoLang.Translate(text);
}

// The batch's arrays, each sized once: the host's polar vectors (distance
// in inches, horizontal angle negated) and time stamps.
void FillArrays(const TkrDataSet& batch, VXdhvInchesArray& polars, DoubleArray& times) {
    const int n = int(batch.GetSize());
    polars.clear();
    polars.reserve(n);
    times.SetSize(n);
    for (int i = 0; i < n; ++i) {
        const TkrData* sample = batch.GetAt(i);
        polars.append(VXdhvInches::FromData(*sample));
        times[i] = sample->timeStamp;
    }
}

// The batch's Cartesian points (inches), made only for the roads that use
// them: each costs a polar-to-Cartesian conversion.
class BatchXyz {
public:
    BatchXyz(const TkrDataSet& batch, VectorArray& xyz) : m_batch(batch), m_xyz(xyz) {}
    VectorArray& operator()() {
        if (!m_filled) {
            const int n = int(m_batch.GetSize());
            m_xyz.SetSize(n);
            for (int i = 0; i < n; ++i)
                m_xyz[i] = m_batch.GetAt(i)->Getxyz();
            m_filled = true;
        }
        return m_xyz;
    }

private:
    const TkrDataSet& m_batch;
    VectorArray& m_xyz;
    bool m_filled = false;
};

// The frame list keeps its capacity from batch to batch.
void FillFrames(const TkrDataSet& batch, TransformArray& frames) {
    frames.RemoveAll();
    for (std::int64_t i = 0; i < batch.GetSize(); ++i)
        frames.Add(batch.GetAt(i)->MakeTransform());
}

} // namespace

void TkrUBProcessor::OnScanData(TkrDataSet& batch) {
    const int n = int(batch.GetSize());
    if (n <= 0)
        return;
    // Qt may have left the AVX state in use; the batch's conversions call libm.
    VectorState::ClearAvxUpper();
    m_pointsReceived += n;
    VXTrackerLink* link = Link("OnScanData");
    if (!link) {
        batch.Clear();
        return;
    }
    const TkrData& last = *batch.GetAt(n - 1);
    BatchXyz xyz(batch, m_xyz);
    const bool last6D = last.hasRotation;
    if (operation->SendCloudPts() && TrackerTraits(link->GetTrackerType()).sendsWholeCloudBatches) {
        // The whole-cloud road sends with the offsets as they stood.
        PrepareInches();
        link->SendCloudPoints(instrument, xyz(), &m_radialInches, &m_planarInches);
        link->SendUpdatePoint(VXdhvInches::FromData(last), true, &m_radialInches, &m_planarInches,
                              true, false);
        batch.Clear();
        return;
    }

    if (last6D)
        FillFrames(batch, m_frames);
    else
        m_frames.RemoveAll();
    TransformArray* frames = last6D ? &m_frames : nullptr;
    RefreshOffsets();
    if (operation->AutoProx()) {
        MeasProfileWrapper* store =
            VantorelApp::Link() ? VantorelApp::Link()->GetProfileStore() : nullptr;
        ApplyProbeOffsets(store ? store->GetActiveTarget() : nullptr);
    }
    PrepareInches();
    TkrUserBox* box = VantorelApp::TrackerService();
    const bool udpUpdates = box && box->IsSendingUpdatesInUDPStream();

    if (operation->AutoProx()) {
        if (operation->useShank.GetValue() && last6D) {
            link->AutoProximityCheckFrame(m_frames, &m_radialInches, &m_temperature, &m_pressure,
                                          &m_humidity);
            Transform lastFrame = m_frames[n - 1];
            float zero = 0.0f;
            link->SendFrameUpdate(instrument, lastFrame, &m_radialInches, &zero, true, false);
        } else {
            FillArrays(batch, m_polars, m_times);
            if (link->GetSendMeasWithUpdate()) {
                QString name;
                Vector lastXyz = xyz()[n - 1];
                if (link->CheckAutoProximityPoint(instrument, lastXyz, &m_radialInches, name)) {
                    link->SetSendMeasWithUpdate(false);
                    link->SendAutoMeasuredPoint(instrument, m_polars[n - 1], name, &m_radialInches,
                                                &m_planarInches, &m_temperature, &m_pressure,
                                                &m_humidity, false);
                    if (box)
                        box->BeepUser(64);
                }
            } else {
                link->AutoProximityCheckPoints(xyz(), m_polars, &m_radialInches, &m_planarInches,
                                               &m_temperature, &m_pressure, &m_humidity);
                link->SendUpdatePoint(m_polars[n - 1], true, &m_radialInches, &m_planarInches, true,
                                      false);
            }
        }
        batch.Clear();
        return;
    }

    FillArrays(batch, m_polars, m_times);
    if (IsProjectedPlanePoint()) {
        // The projected points take the place of the measured ones; a point
        // that cannot be projected is dropped.
        int kept = 0;
        VXdhvInchesArray projectedPolars;
        for (int i = 0; i < n; ++i) {
            Vector projected;
            if (!operation->projectionPlane.ProjectPoint(xyz()[i], projected))
                continue;
            projectedPolars.append(VXdhvInches::FromMeasuredXYZInches(projected));
            m_times[kept] = m_times[i];
            ++kept;
        }
        m_polars = projectedPolars;
        m_times.SetSize(kept);
        float planar = 0.0f;
        if (kept > 0)
            link->SendMeasurementArray(instrument, m_polars, m_times, frames, &m_radialInches,
                                       &planar, &m_temperature, &m_pressure, &m_humidity, false, 0);
        else
            ReportNoPlanePoints(T(QStringLiteral("No point could be projected to the projection "
                                                 "plane; is the plane defined?")));
        batch.Clear();
        return;
    }
    if (IsShiftPlanePoint()) {
        const double shift = operation->shiftValue.GetValue() * Units::LocalToInches;
        VXdhvInchesArray shifted;
        DoubleArray shiftedTimes;
        shiftedTimes.SetSize(n);
        int kept = 0;
        for (int i = 0; i < n; ++i) {
            Vector moved;
            if (!operation->shiftPlane.ShiftPoint(xyz()[i], shift, moved))
                continue;
            shifted.append(VXdhvInches::FromMeasuredXYZInches(moved));
            shiftedTimes[kept] = m_times[i];
            ++kept;
        }
        shiftedTimes.SetSize(kept);
        if (kept == 0) {
            ReportNoPlanePoints(T(QStringLiteral("No point could be shifted along the shift "
                                                 "plane; is the plane defined?")));
            batch.Clear();
            return;
        }
        const QString target = link->GetTargetName();
        link->SendMeasurementArray(instrument, shifted, shiftedTimes, frames, &m_radialInches,
                                   &m_planarInches, &m_temperature, &m_pressure, &m_humidity, false,
                                   0);
        if (operation->sendMeasuredPoints.GetValue()) {
            const QString group = link->GetGroupName();
            link->SetGroupName(group + T(QStringLiteral("_Meas")));
            link->SetTargetName(target);
            link->SendMeasurementArray(instrument, m_polars, m_times, frames, &m_radialInches,
                                       &m_planarInches, &m_temperature, &m_pressure, &m_humidity,
                                       last6D, 0);
            link->SetGroupName(group);
        }
        batch.Clear();
        return;
    }
    if (IsShankPoint()) {
        const ShankPoint& plane = operation->shankPoint;
        MeasProfileWrapper* store =
            VantorelApp::Link() ? VantorelApp::Link()->GetProfileStore() : nullptr;
        const MTarget* target = store ? store->GetActiveTarget() : nullptr;
        if (!(plane.fitted || plane.HasPlaneDefined()) || !last6D || !target)
            return;
        planarOffset = 0.0;
        radialOffset = target->RadialOffset();
        if (operation->overrideShankRad.GetValue())
            radialOffset = operation->shankRadius.GetValue();
        else if (target->reflector->radius > 0.0)
            radialOffset = target->reflector->radius;
        PrepareInches();
        const QString extra = DescriptionLines(QStringLiteral(" "));
        const bool bottom = operation->GetTypeName() == QLatin1String("MShankPointsBottomSurface");
        const double thickness =
            bottom ? operation->patchShift.GetValue() * Units::LocalToInches : 0.0;
        for (int i = 0; i < n; ++i) {
            const Vector axis = m_frames[i].GetZAxis();
            Vector shank;
            double computed = 0.0;
            if (!plane.MakeShankPointFromMeasuredPoint(xyz()[i], axis,
                                                       radialOffset * Units::LocalToInches, bottom,
                                                       thickness, shank, computed))
                continue;
            Vector polar = shank.XYZtoRTP();
            Transform identity;
            float radial = float(computed);
            float planar = 0.0f;
            double rms = 0.0;
            int rejected = 0;
            link->SendMeasurement(instrument, polar, identity, &radial, &planar, &m_temperature,
                                  &m_pressure, &m_humidity, &rms, &rejected, QString(), QString(),
                                  extra, false, false, true, 0);
        }
    } else if (operation->SendPoints()) {
        link->SendMeasurementArray(instrument, m_polars, m_times, frames, &m_radialInches,
                                   &m_planarInches, &m_temperature, &m_pressure, &m_humidity,
                                   last6D, 0);
    }
    if (operation->SendUpdates()) {
        const bool sendPoint = link->GetSendMeasWithUpdate();
        if (sendPoint)
            ++m_pointsSent;
        if (last6D) {
            Transform lastFrame = m_frames[n - 1];
            if (sendPoint) {
                link->SetSendMeasWithUpdate(false);
                Vector polar = m_polars[n - 1].MeasuredDhvInches();
                Vector reference;
                double tolerance = 0.0;
                const bool checking = link->GetPositionCheck(reference, tolerance);
                if (checking && xyz()[n - 1].Distance(reference) > tolerance) {
                    if (box)
                        box->BeepUser(16);
                    return;
                }
                double rms = -1.0;
                int rejected = 0;
                const bool sent = link->SendMeasurement(
                    instrument, polar, lastFrame, &m_radialInches, &m_planarInches, &m_temperature,
                    &m_pressure, &m_humidity, &rms, &rejected, QString(),
                    T(QStringLiteral("Point Sent During Update Scan")), QString(), false, true,
                    true, 0);
                if (checking) {
                    if (box)
                        box->Stop(true);
                    if (sent)
                        link->CountPositionCheckPoint();
                }
            }
            link->SendFrameUpdate(instrument, lastFrame, &m_radialInches, &m_planarInches, false,
                                  true);
            if (udpUpdates)
                link->BlastFramesUDP(m_frames, m_times);
        } else {
            Transform identity;
            link->SendUpdate(instrument, m_polars[n - 1], identity, true, &m_radialInches,
                             &m_planarInches, &m_temperature, &m_pressure, &m_humidity, false,
                             false, false);
            if (udpUpdates)
                link->BlastPointsUDP(xyz(), m_times);
        }
    }
    if (operation->SendCloudPts()) {
        link->SendCloudPoints(instrument, xyz(), &m_radialInches, &m_planarInches);
        link->SendUpdatePoint(m_polars[n - 1], true, &m_radialInches, &m_planarInches, true, false);
    }
    if (operation->SendFrames() && last6D) {
        const int v = FramesToSend();
        const bool withRaw = v == 0 || v >= 4;
        const bool withOffsets = v >= 1;
        m_rawFrames.RemoveAll();
        m_offsetFrames.RemoveAll();
        m_origins.clear();
        for (int i = 0; i < n; ++i) {
            const Transform& frame = m_frames[i];
            if (withRaw)
                m_rawFrames.Add(frame);
            if (withOffsets) {
                double radius = 0.0;
                m_offsetFrames.Add(operation->GetOffsetMeasuredFrame(frame));
                m_origins.append(VXdhvInches::FromMeasuredXYZInches(
                    operation->GetOffsetMeasuredFrameOriginAndProbeRadius(frame, radius)));
            }
        }
        float r = float(operation->probeRadius * Units::LocalToInches);
        const QString n0 = link->GetTargetName();
        if (v == 1 || v == 3 || v == 4 || v == 6) {
            link->SetTargetName(n0);
            link->SendFrameScan(instrument, m_offsetFrames, m_times, &r, &r, true);
            link->BlastFramesUDP(m_offsetFrames, m_times);
        }
        if (v == 2 || v == 3 || v == 6) {
            const QString prefix = T(QStringLiteral("offset_"));
            if (!n0.contains(prefix) && !n0.contains(T(QStringLiteral("_offset"))))
                link->SetTargetName(prefix + n0);
            link->SendMeasurementArray(instrument, m_origins, m_times, &m_offsetFrames, &r, &r,
                                       &m_temperature, &m_pressure, &m_humidity, true, 0);
            link->StripOffsetFromTargetName();
        }
        if (v == 5 || v == 6) {
            link->SetTargetName(n0);
            link->SendMeasurementArray(instrument, m_polars, m_times, &m_frames, &m_radialInches,
                                       &m_planarInches, &m_temperature, &m_pressure, &m_humidity,
                                       last6D, 0);
        }
        if (v == 0 || v == 4 || v == 5 || v == 6) {
            link->SetTargetName(n0);
            link->SendFrameScan(instrument, m_rawFrames, m_times, &m_radialInches, &m_planarInches,
                                false);
            link->BlastFramesUDP(m_rawFrames, m_times);
        }
    } else if (operation->SendFrameUpdates() && last6D) {
        const int v = FramesToSend();
        Transform lastFrame = m_frames[n - 1];
        if (v == 2) {
            double probeRadius = 0.0;
            Vector polar =
                operation->GetOffsetMeasuredFrameOriginAndProbeRadius(lastFrame, probeRadius)
                    .XYZtoRTP();
            Transform offset = operation->GetOffsetMeasuredFrame(lastFrame);
            float r = float(probeRadius * Units::LocalToInches);
            link->SendUpdate(instrument, VXdhvInches::FromMeasuredInches(polar), offset, true, &r,
                             &r, &m_temperature, &m_pressure, &m_humidity, false, true, false);
        } else {
            Transform frame = v == 1 ? operation->GetOffsetMeasuredFrame(lastFrame) : lastFrame;
            link->SendFrameUpdate(instrument, frame, &m_radialInches, &m_planarInches, false, true);
        }
        if (udpUpdates) {
            if (v == 1 || v == 2) {
                for (int i = 0; i < n; ++i)
                    m_frames[i] = operation->GetOffsetMeasuredFrame(m_frames[i]);
            }
            link->BlastFramesUDP(m_frames, m_times);
        }
    } else if (last6D && !operation->PollOnly() && !operation->SendUpdates()) {
        Transform lastFrame = m_frames[n - 1];
        link->SendFrameUpdate(instrument, lastFrame, &m_radialInches, &m_planarInches, false, true);
        if (udpUpdates)
            link->BlastFramesUDP(m_frames, m_times);
    }
    if (operation->PollOnly()) {
        TkrData sample = last;
        link->StoreTkrData(sample);
        if (!udpUpdates) {
            if (last6D)
                link->BlastFramesUDP(m_frames, m_times);
            else
                link->BlastPointsUDP(xyz(), m_times);
        }
    }
    if (operation->NeedStoredData())
        batch.HandOffData(m_storedSet);
    else
        batch.Clear();
}

bool TkrUBProcessor::OnCrossPt(const TkrData& sample, const QString& name, const double& planar,
                               const double& radial) {
    ++m_pointsReceived;
    VXTrackerLink* link = Link("OnCrossPt");
    if (!link)
        return false;
    PrepareInches();
    Vector polar(sample.dhv.x * Units::LocalToInches, sample.dhv.y, sample.dhv.z);
    const bool is6D = sample.hasRotation;
    Transform frame;
    if (is6D)
        frame = sample.MakeTransform();
    float planarInches = planar == -1.0 ? m_planarInches : float(planar);
    float radialInches = radial == -1.0 ? m_radialInches : float(radial);
    double rms = -1.0;
    int rejected = 0;
    if (operation->SendPoints())
        return link->SendMeasurement(instrument, polar, frame, &radialInches, &planarInches,
                                     &m_temperature, &m_pressure, &m_humidity, &rms, &rejected,
                                     name, QString(), QString(), false, is6D, true, 0);
    if (operation->SendUpdates()) {
        const bool sendPoint = link->GetSendMeasWithUpdate();
        if (sendPoint)
            ++m_pointsSent;
        if (is6D && sendPoint) {
            link->SetSendMeasWithUpdate(false);
            link->SendMeasurement(instrument, polar, frame, &radialInches, &planarInches,
                                  &m_temperature, &m_pressure, &m_humidity, &rms, &rejected, name,
                                  T(QStringLiteral("Point Sent During Update Operation")),
                                  QString(), false, true, true, 0);
        }
        return link->SendUpdate(instrument, VXdhvInches::FromMeasuredInches(polar), frame, true,
                                &m_radialInches, &m_planarInches, &m_temperature, &m_pressure,
                                &m_humidity, true, true, is6D);
    }
    if (operation->PollOnly()) {
        TkrData copy = sample;
        link->StoreTkrData(copy);
        return true;
    }
    if (operation->SendCloudPts()) {
        m_xyz.SetSize(1);
        m_xyz[0] = sample.Getxyz();
        link->SendCloudPoints(instrument, m_xyz, &radialInches, &planarInches);
        link->SendUpdatePoint(VXdhvInches::FromMeasuredInches(polar), true, &radialInches,
                              &planarInches, true, true);
        // No caller reads this road's answer; it stays false as it always was.
        return false;
    }
    if (operation->SendFrames()) {
        QStringList notes;
        operation->GetDescription(notes);
        const float keptRadial = m_radialInches;
        const float keptPlanar = m_planarInches;
        m_radialInches = radialInches;
        m_planarInches = planarInches;
        FramesToSendRoad(sample.MakeTransform(), polar, notes, -1.0, 0, QString(), false);
        m_radialInches = keptRadial;
        m_planarInches = keptPlanar;
        return true;
    }
    return false;
}

bool TkrUBProcessor::SendUpdate(const TkrData& sample) {
    VXTrackerLink* link = Link("SendUpdate");
    if (!link)
        return false;
    PrepareInches();
    const VXdhvInches polar = VXdhvInches::FromData(sample);
    if (sample.hasRotation) {
        Transform frame = sample.MakeTransform();
        return link->SendUpdate(instrument, polar, frame, true, &m_radialInches, &m_planarInches,
                                &m_temperature, &m_pressure, &m_humidity, true, false, true);
    }
    Transform identity;
    return link->SendUpdate(instrument, polar, identity, true, &m_radialInches, &m_planarInches,
                            &m_temperature, &m_pressure, &m_humidity, false, false, false);
}

void TkrUBProcessor::OnRequestMeasureDuringUpdate() {
    TkrUserBox* box = VantorelApp::TrackerService();
    if (!box)
        return;
    if (operation->SendUpdates() && box->ValidDist()) {
        if (VXTrackerLink* link = Link("OnRequestMeasureDuringUpdate"))
            link->SetSendMeasWithUpdate(true);
    } else if (box->IsLockedOnIProbe() && box->ValidDist()) {
        box->TriggerIProbeMeas();
    }
}

void TkrUBProcessor::ReportNoPlanePoints(const QString& line) {
    if (m_noPlanePoints)
        return;
    m_noPlanePoints = true;
    if (VXTrackerLink* link = Link("SendInstReport"))
        link->SendInstReport(T(QStringLiteral("Points Not Sent")), operation->name, {line});
}
