/*
 * Keeps the highest sample of a spatial scan and sends it, less the planar offset, to the
 * processor. Start and ResumeProcess prepare the tracker and call StartScan; the driver's batches
 * then reach OnData, which raises the best point through IsNewHighPoint and, with resets allowed,
 * lets CheckReset decide when it is sent. Otherwise the best point goes out when the operator, the
 * caller or a beam break ends the scan. Heights and reset distances are compared in inches in the
 * working frame, while the time of the last position update is shared by all objects of the class.
 */
#include "kestrane/process/highpointno.h"

#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kHighPointMode = 8;
constexpr int kBeepReady = 0x40;
constexpr quint32 kUpdatePeriodMs = 501;

[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kHighPointMode, [] { return new HighPointNO; });

// Null for any other kind of acquisition. Axis and PointType then give -1, which the height and
// send steps reject.
const MHighPoint* HighPointOf(const MAcquisition* acquisition) {
    return dynamic_cast<const MHighPoint*>(acquisition);
}

// Guards the indexing of vectors by axis, including the -1 of a missing acquisition.
bool IsAxis(int axis) {
    return axis >= 0 && axis <= 2;
}

// The part of a working-frame point across the axis.
Vector AcrossAxis(Vector point, int axis) {
    // For (3,4,5) and axis 2 this leaves (3,4,0), whose length 5 is the distance from the axis.
    point[axis] = 0.0;
    return point;
}

} // namespace

quint32 HighPointNO::s_lastUpdateTime = 0;
bool HighPointNO::s_lastUpdateKnown = false;

NotificationObject* HighPointNO::MakeNewCopy() const {
    // The assignment goes through the base type, so the members declared in this class keep their
    // initial values and the copy starts without a high point.
    NotificationObject* copy = new HighPointNO;
    *copy = *this;
    return copy;
}

int HighPointNO::Axis() const {
    const MHighPoint* acquisition = HighPointOf(m_acquisition);
    return acquisition ? acquisition->workingFrameAxis.GetValue() : -1;
}

int HighPointNO::PointType() const {
    const MHighPoint* acquisition = HighPointOf(m_acquisition);
    return acquisition ? acquisition->pointType.GetValue() : -1;
}

void HighPointNO::InitDialog() {
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    const QString name = m_acquisition ? m_acquisition->name : QString();
    if (!PausesAtBeamBreak())
        SetPromptText(QString::asprintf("\n%s %s, %s", qUtf8Printable(Tr("Measuring ")),
                                        qUtf8Printable(name),
                                        qUtf8Printable(Tr("Till Beam Breaks"))));
    else
        SetPromptText(
            QString::asprintf("%s %s", qUtf8Printable(Tr("\nMeasuring ")), qUtf8Printable(name)));
}

bool HighPointNO::Start() {
    SetTitle(Tr("High Point Measurement"));
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    if (!m_dialog)
        return false;
    // The result of StartScan is not passed on: true from Start means that the preparation
    // succeeded.
    StartScan();
    return true;
}

bool HighPointNO::StartScan() {
    const MHighPoint* acquisition = HighPointOf(m_acquisition);
    const DriverLoop loop(this);
    TrackerLowLevel* driver = BeginDriverScan(loop);
    if (!driver || !acquisition)
        return false;
    m_dialog->StartBusyIndicator();
    InitDialog();
    if (!m_dialog)
        return false;
    m_dialog->ShowItem(IDOK, true);
    // Metres to inches: 0.0254 becomes 1.0. Without resets the distance is left alone, and its
    // initial 0.0 is what lets SendBestAtEnd send the point.
    if (acquisition->allowReset.GetValue())
        m_resetDistance = acquisition->resetDistance.GetValue() * 1000.0 / 25.4;
    const bool started =
        driver->MeasureSpatialScan(acquisition->samplingIncrement.GetValue(),
                                   acquisition->sampleRate.GetValue(), 1, 0, PausesAtBeamBreak());
    // Some trackers deliver the scan through events after this call has returned; for the others
    // the call stays here until the scan ends.
    if (!TrackerTraits(TrackerType()).highPointScanWaits)
        return true;
    return started && WaitWhileScanning(loop);
}

// Updates the height but not the position: the caller copies the sample into best after a true
// result. With axis 2, a sample at (3,4,10) has height 10 along the axis and 5 from it.
bool HighPointNO::IsNewHighPoint(const TkrData& sample, int axis, int pointType, TkrData& best) {
    best.hasRotation = sample.hasRotation;
    if (!IsAxis(axis))
        return false;
    const Vector w = m_measTransform * sample.Getxyz();
    double height = 0.0;
    if (pointType == kAlongAxis)
        height = w[axis];
    else if (pointType == kFromAxis)
        height = AcrossAxis(w, axis).Length();
    else
        return false;
    // An equal height passes, so of several samples at the same height the latest is kept.
    if (height < m_bestHeight)
        return false;
    m_bestHeight = height;
    if (height > kNoHeight)
        m_highPointHeld = true;
    return true;
}

bool HighPointNO::CheckReset(const TkrData& sample, int axis, int pointType, TkrData& best) {
    if (!m_highPointHeld)
        return false;
    const Vector b = m_measTransform * best.Getxyz();
    const Vector s = m_measTransform * sample.Getxyz();
    best.hasRotation = sample.hasRotation;
    if (!IsAxis(axis))
        return false;
    bool fires = false;
    if (pointType == kAlongAxis) {
        // With a best of 10 and a reset distance of 2, a sample at 7 fires and becomes the reset
        // point. If the reflector keeps sinking, a new best of 6.9 and a sample at 4.5 are 2.4
        // apart, but 4.5 lies more than 1 below the reset point, so one descent does not report a
        // second hump.
        fires = b[axis] - s[axis] >= m_resetDistance &&
                (!m_resetPointHeld || s[axis] - m_resetPoint[axis] > -m_resetDistance / 2.0);
    } else if (pointType == kFromAxis) {
        // With axis 2, a best at (10,0,0), a sample at (7,0,0) and a reset distance of 2, the 3
        // moved across the axis fires. A later sample at (5,0,0) is nearer than the reset point
        // and cannot fire.
        const bool nearer =
            s.Length() < b.Length() && (!m_resetPointHeld || m_resetPoint.Length() <= s.Length());
        fires = nearer && AcrossAxis(b - s, axis).Length() >= m_resetDistance;
    }
    if (!fires)
        return false;
    m_resetPoint = s;
    m_resetPointHeld = true;
    // Another reset is impossible until IsNewHighPoint has accepted a new high point.
    m_highPointHeld = false;
    return true;
}

// Changes the point passed in, so m_best holds the offset position after a send. An invalid axis
// or point type sends nothing.
void HighPointNO::SendHighPoint(TkrData& point, const QString& text) {
    const int axis = Axis();
    const int type = PointType();
    if (!IsAxis(axis) || (type != kAlongAxis && type != kFromAxis))
        return;
    // Scaled before the subtraction, because the planar offset is in the local unit and not in
    // inches.
    Vector w = m_measTransform * point.Getxyz() * Units::InchesToLocal;
    const double offset = m_processor ? m_processor->GetPlanarOffset() : 0.0;
    if (type == kAlongAxis)
        w[axis] -= offset;
    else
        w -= AcrossAxis(w, axis).Normalized() * offset;
    Transform scaled = m_measTransform;
    scaled.Scale(Units::InchesToLocal);
    point.dhv = (scaled.Inverse() * w).XYZtoRTP();
    point.Setxyz();
    if (m_processor)
        m_processor->OnCrossPt(point, text, 0.0, -1.0);
}

bool HighPointNO::OnData(TkrDataSet& batch) {
    if (!m_dialog)
        return false;
    if (m_paused) {
        batch.Clear();
        return true;
    }
    const int axis = Axis();
    const int type = PointType();
    const TkrData* newest = nullptr;
    if (!VisitSamples(batch, [&](const TkrData& sample) {
            if (!IsNewHighPoint(sample, axis, type, m_best))
                return;
            if (m_owner)
                m_owner->BeepUser(kBeepReady);
            m_best = sample;
            newest = &sample;
        }))
        return false;
    const MHighPoint* acquisition = HighPointOf(m_acquisition);
    if (acquisition && acquisition->allowReset.GetValue()) {
        for (qint64 i = 0; i < batch.GetSize(); ++i) {
            if (!CheckReset(*batch.GetAt(i), axis, type, m_best))
                continue;
            SendHighPoint(m_best, QString());
            // Forgetting the height lets the next sample start a new hump, even though it lies
            // below the point just sent. No later sample of this batch could fire, so the loop
            // ends.
            m_bestHeight = kNoHeight;
            break;
        }
    }
    const quint32 now = Clock::GetTickCount();
    // The first batch only starts the clock, so the first position update comes at least one
    // period later.
    if (!s_lastUpdateKnown) {
        s_lastUpdateKnown = true;
        s_lastUpdateTime = now;
    }
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // is 512, which is enough for an update.
    if (quint32(now - s_lastUpdateTime) >= kUpdatePeriodMs && (newest || batch.GetSize() > 0)) {
        // A new high point is preferred to the batch's first sample. It is copied because the
        // batch is cleared below.
        TkrData update(newest ? *newest : *batch.GetAt(0));
        if (!update.hasRotation)
            update.dhv = update.GetVXdhvInches();
        if (m_owner)
            m_owner->OnPosUpdate(update, true);
        s_lastUpdateTime = now;
    }
    if (!m_firstDataSeen) {
        m_firstDataSeen = true;
        ShowMeasuring();
    }
    batch.Clear();
    return true;
}

void HighPointNO::SendBestAtEnd() {
    // An empty dhv means that no sample was ever taken as best. A distance other than 0 means that
    // resets do the sending.
    if (m_best.dhv != Vector() && m_resetDistance == 0.0)
        SendHighPoint(m_best, QString());
}

bool HighPointNO::OnUserEnd(bool done) {
    if (done)
        SendBestAtEnd();
    return NotificationObject::OnUserEnd(done);
}

bool HighPointNO::Stop(bool done) {
    if (done)
        SendBestAtEnd();
    return NotificationObject::Stop(done);
}

void HighPointNO::OnTrackerEvent(int event) {
    if (event == 1) {
        if (m_owner)
            m_owner->BeepUser(kBeepReady);
        EnablePauseButton(true);
        if (PausesAtBeamBreak())
            m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
        return;
    }
    if (event != 0) {
        AcquisitionNO::OnTrackerEvent(event);
        return;
    }
    if (PausesAtBeamBreak()) {
        // The scan after the break starts afresh: an old height would hide lower humps, and an old
        // reset point would block their resets.
        m_bestHeight = kNoHeight;
        m_highPointHeld = false;
        m_resetPointHeld = false;
        AcquisitionNO::OnTrackerEvent(event);
        return;
    }
    const TrackerTypeTraits& traits = TrackerTraits(TrackerType());
    if (traits.waitsBeforeScanBeamLoss)
        Delay(0.5, 1);
    SendBestAtEnd();
    // Shared by both kinds of tracker below and called after the best point has been sent. Unless
    // the process is paused, a beam break counts as a successful end.
    const auto end = [this] {
        if (!m_paused) {
            Finish(true);
            return;
        }
        ResumeProcess(NOWindowsMessenger::kContinueMessage, 0, 0);
        Finish(false);
    };
    if (!traits.highPointScanWaits) {
        end();
        return;
    }
    if (StopTrigger() != kStopOnBeamBreak) {
        Finish(false);
        return;
    }
    // Samples still buffered are sent before the process finishes.
    if (!m_buffer.IsEmpty())
        SendBuffer();
    end();
}

bool HighPointNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    if (!m_dialog)
        return false;
    // Cleared before the scan starts, since OnData discards batches while paused. The best height
    // is kept, so after a plain pause the scan goes on looking for something higher.
    m_paused = false;
    m_firstDataSeen = false;
    ShowResumed();
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    StartScan();
    return true;
}
