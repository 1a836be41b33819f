/*
 * Shared machinery for measurements that collect many points: it buffers driver samples, decides
 * when they go to the processor and detects when the scan is over. PrepareToMeasure sets the
 * buffer limits, a scan then waits in WaitWhileScanning, and batches enter through
 * ProcessUnlessPaused and ProcessData. From there a batch feeds either a plane fit or one of the
 * stop rules: beam break, point count or closed loop. The end is reported to the driver and
 * through Finish, and the waiting loop then sees it. m_paused, m_dialog and m_buffer are the state
 * these paths share, and since many calls can end the process, m_dialog is checked again after
 * them.
 */
#include "kestrane/process/multiptno.h"

#include "framework/clock.h"
#include "framework/fiber.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "ulvo/ulvolang.h"

#include <algorithm>

namespace {

constexpr int kSpatialScanMode = 2;
constexpr int kTemporalScanMode = 3;
constexpr int kTouchTriggerMode = 13;
constexpr int kFirstRegionScanMode = 14;
constexpr int kLastRegionScanMode = 18;
constexpr int kPerimeterScanMode = 20;
constexpr COLORREF kMonitorColour = 0xFFCD96;
// The loop test waits for this many points, since the first ones lie close to the start and would
// close the loop at once.
constexpr int kPointsBeforeLoopCloses = 5;
constexpr double kLoopClosingInches = 0.25;
constexpr double kLoopClosingIncrements = 1.3;
constexpr double kInchesPerMetre = 39.37007874015748;
constexpr int kBeepReady = 0x40;

// The perimeter mode, 20, lies outside the run 14 to 18 and has to be tested separately.
bool IsRegionScan(int mode) {
    return (mode >= kFirstRegionScanMode && mode <= kLastRegionScanMode) ||
           mode == kPerimeterScanMode;
}

} // namespace

// Static, so the age of the last send is shared by all processes of this class and its subclasses,
// not kept per scan.
quint32 MultiPtNO::s_lastSendTime = 0;
bool MultiPtNO::s_lastSendKnown = false;

int MultiPtNO::StopTrigger() const {
    return m_acquisition ? m_acquisition->stopTrigger.GetValue() : -1;
}

// A spatial scan keeps its two counts the other way round: its number of points is in samplesPerPt
// and its samples per point are in points. Code that needs either count should use this pair of
// methods rather than the fields.
int MultiPtNO::ScanPoints() const {
    if (!m_acquisition)
        return 0;
    if (dynamic_cast<const MSpatialScan*>(m_acquisition))
        return m_acquisition->samplesPerPt.GetValue();
    return m_acquisition->points.GetValue();
}

int MultiPtNO::ScanSamplesPerPoint() const {
    if (!m_acquisition)
        return 0;
    if (dynamic_cast<const MSpatialScan*>(m_acquisition))
        return m_acquisition->points.GetValue();
    return m_acquisition->samplesPerPt.GetValue();
}

double MultiPtNO::Increment() const {
    const auto* spatial = dynamic_cast<const MSpatialScan*>(m_acquisition);
    return spatial ? spatial->GetIncrement() : 0.0;
}

bool MultiPtNO::ActiveReflectorIs6D() const {
    TrackerLowLevel* driver = Driver();
    if (!driver)
        return false;
    Reflector active;
    return driver->GetActiveReflector(active).is6D;
}

TrackerLowLevel* MultiPtNO::BeginDriverScan(const DriverLoop& loop) {
    TrackerLowLevel* driver = Driver();
    if (!loop.Began() || !m_dialog || !driver)
        return nullptr;
    driver->ResetMeasurementState();
    ShowMeasuring();
    // ShowMeasuring may have ended the process, so the dialog is checked again and the driver
    // fetched anew rather than reused.
    return m_dialog ? Driver() : nullptr;
}

// Polls about every 0.1 seconds. True means the scan was paused or its loop ended, false that the
// dialog is gone; the dialog is tested first, so a closed process reports false even if it was
// also paused.
bool MultiPtNO::WaitWhileScanning(const DriverLoop& loop) {
    for (;;) {
        if (!m_dialog)
            return false;
        if (m_paused || loop.Ended())
            return true;
        WaitPass(0.1);
    }
}

void MultiPtNO::RestartScanApart(const std::function<bool()>& scan) {
    if (!m_dialog) {
        scan();
        return;
    }
    // The scan gets a fibre of its own because it stays in its wait loop, which would otherwise
    // hold up the resume that asked for it. The function is captured by value, since the caller's
    // reference may be gone while the fibre still runs.
    Fiber::Start(
        [this, scan] {
            const RunningStep step(this);
            scan();
        },
        m_dialog, nullptr);
}

// A paused process empties the batch so that samples taken during the pause never reach the
// buffer. An ended or completed one leaves the batch untouched.
bool MultiPtNO::ProcessUnlessPaused(TkrDataSet& batch, int stopTrigger, unsigned int pointCount) {
    if (!m_dialog || m_pointComplete)
        return false;
    if (m_paused) {
        batch.Clear();
        return false;
    }
    return ProcessData(batch, stopTrigger, pointCount);
}

// Without a processor the samples are dropped, so the buffer cannot grow without limit. SendRule
// shows the buffer as empty after this call.
void MultiPtNO::SendBuffer() {
    if (m_processor)
        m_processor->OnScanData(m_buffer);
    else
        m_buffer.Clear();
}

QString MultiPtNO::ConstructedPointsPrompt() const {
    const QString name = m_acquisition ? m_acquisition->name : QString();
    switch (StopTrigger()) {
    case kStopOnPoints:
        return QString::asprintf("%s %s, %d %s", qUtf8Printable(Tr("\nMeasuring ")),
                                 qUtf8Printable(name), m_acquisition->points.GetValue(),
                                 qUtf8Printable(Tr("points")));
    case kStopOnBeamBreak:
        return QString::asprintf("\n%s %s, %s", qUtf8Printable(Tr("Measuring ")),
                                 qUtf8Printable(name), qUtf8Printable(Tr("Till Beam Breaks")));
    case kStopOnLoop:
        return QString::asprintf("\n%s %s, %s", qUtf8Printable(Tr("Measuring ")),
                                 qUtf8Printable(name), qUtf8Printable(Tr("Loop")));
    default:
        return QString();
    }
}

bool MultiPtNO::RunSpatialScan(double increment) {
    const DriverLoop loop(this);
    TrackerLowLevel* driver = BeginDriverScan(loop);
    if (!driver || !m_acquisition)
        return false;
    if (!driver->MeasureSpatialScan(increment, m_acquisition->sampleRate.GetValue(), 1, 0,
                                    PausesAtBeamBreak()))
        return false;
    return WaitWhileScanning(loop);
}

void MultiPtNO::OnConstructedPoint(const TkrData& point, int stored, int stopTrigger, int points,
                                   double increment, const std::function<void()>& send) {
    const auto end = [this] {
        if (TrackerLowLevel* driver = Driver())
            driver->PassProcessEndState(0);
    };
    switch (stopTrigger) {
    case kStopOnBeamBreak:
        send();
        return;
    case kStopOnPoints: {
        const bool updates = m_processor && m_processor->SendingUpdates();
        // With updates on, the processor's sent count decides, and it is read before this point is
        // sent; otherwise the caller's stored count does. With points at 10, a count of 9 sends
        // and goes on, while 10 tells the driver to end, sends and finishes.
        const int count = updates ? m_processor->GetPointsSent() : stored;
        if (count < points) {
            send();
            SetProgress(count);
            return;
        }
        end();
        send();
        SetProgress(count);
        if (!updates && m_owner)
            m_owner->SetLastGoodTkrPos(point.dhv);
        Finish(true);
        return;
    }
    case kStopOnLoop:
        if (m_firstPoint && stored == 1) {
            m_loopStart = point.Getxyz();
            m_firstPoint = false;
            return;
        }
        if (stored < kPointsBeforeLoopCloses)
            return;
        // The increment is in metres and the distance in inches. An increment of 0.002 gives 1.3 *
        // 0.002 * 39.37, about 0.102 inches; a point at least that far from the start leaves the
        // loop open.
        if (point.Getxyz().Distance(m_loopStart) >=
            kLoopClosingIncrements * increment * kInchesPerMetre) {
            send();
            return;
        }
        end();
        Finish(true);
        return;
    default:
        return;
    }
}

// Compares each sample with a reference and calls take when finds says the pair makes points. The
// reference moves to each sample if everySampleLeads is set, otherwise only to samples that made
// points. The result tells whether the process survived the batch; whether points were made comes
// back in found.
bool MultiPtNO::FollowFromReference(
    TkrDataSet& batch, bool everySampleLeads,
    const std::function<bool(const TkrData& reference, const TkrData& sample)>& finds,
    const std::function<void()>& take, bool& found) {
    found = false;
    if (!m_dialog)
        return false;
    if (m_paused) {
        batch.Clear();
        // The reference is given up on a pause, so that a resumed scan does not measure from where
        // the target was before it.
        m_referenceHeld = false;
        return true;
    }
    // A new reference is taken only while the processor holds no data. The batch is then visited
    // from index 0, so that first sample is also compared with itself.
    if (!m_referenceHeld && batch.GetSize() > 0 &&
        (!m_processor || m_processor->GetTkrDataSet().IsEmpty())) {
        m_reference = *batch.GetAt(0);
        m_referenceHeld = true;
    }
    // The reference is a copy and is moved on before take runs, so take already sees the new one.
    const bool stayed = VisitSamples(batch, [&](const TkrData& sample) {
        const bool makesPoints = finds(m_reference, sample);
        if (makesPoints || everySampleLeads)
            m_reference = sample;
        if (!makesPoints)
            return;
        found = true;
        if (m_owner)
            m_owner->BeepUser(kBeepReady);
        take();
    });
    batch.Clear();
    return stayed;
}

bool MultiPtNO::VisitSamples(TkrDataSet& batch,
                             const std::function<void(const TkrData& sample)>& visit) {
    for (qint64 i = 0; i < batch.GetSize(); ++i) {
        // Checked before each sample because the visit may have ended the process. A pause also
        // stops the visits but still counts as success.
        if (!m_dialog) {
            batch.Clear();
            return false;
        }
        if (m_paused)
            break;
        visit(*batch.GetAt(i));
    }
    return true;
}

bool MultiPtNO::PrepareToMeasure() {
    if (!AcquisitionNO::PrepareToMeasure())
        return false;
    if (TrackerLowLevel* driver = Driver()) {
        driver->timeBaseResetPending = true;
        driver->timeBase = 0.0;
    }
    ChooseBufferLimits();
    return true;
}

// The cases are in order of priority and the first match returns. The limits are a number of
// points and an age in milliseconds; SendRule sends when either is reached. A size of 0 with an
// age of -1 sends each batch at once, as no count is below 0.
void MultiPtNO::ChooseBufferLimits() {
    const int mode = m_acquisition ? m_acquisition->GetAcmode() : -1;
    const TrackerTypeTraits& traits = TrackerTraits(TrackerType());
    auto limits = [this](int size, qint64 age) {
        m_bufferSize = size;
        m_bufferAge = age;
    };
    if ((m_owner && m_owner->IsExternalTriggerSet()) || mode == kTouchTriggerMode) {
        limits(0, -1);
        return;
    }
    if (m_processor && m_processor->SendingUpdates()) {
        limits(200, 200);
        return;
    }
    if (m_processor && m_processor->PollingOnly()) {
        limits(100, 20);
        return;
    }
    if (m_processor && m_processor->SendingCloudPts()) {
        // The extra one makes SendRule wait until the buffer holds more than the cloud buffer
        // size: a size of 500 sends at 501 points.
        limits(m_processor->GetCloudBufferSize() + 1,
               traits.scanBuffersFollowDevice ? 3000 : 60000);
        return;
    }
    limits(200, 200);
    // Later tests override earlier ones here. An increment of 0.002 gives a rate of 500, so 500
    // points or 500 ms; a tracker whose buffers follow the device then switches to immediate
    // sending, and one that buffers by the inch overrides both.
    if (mode == kSpatialScanMode) {
        const double increment = Increment();
        const double rate = 1.0 / increment;
        if (rate > 200.0)
            limits(int(rate), qint64(rate));
        if (traits.scanBuffersFollowDevice)
            limits(0, -1);
        // Holds about one inch of points: 0.002 m is 0.0787 inches, so 12.7 points, cut to 12. The
        // minimum of 1 serves increments longer than an inch.
        if (traits.spatialScanBufferInInches)
            limits(std::max(1, int(1.0 / (increment * 1000.0 / 25.4))), 250);
    } else if (mode == kTemporalScanMode) {
        // At a rate of 500 the limits become 1000 points or 1000 ms, or 500 and 500 when the
        // buffers follow the device. Slower rates keep the 200 and 200 set above.
        const double rate = m_acquisition->sampleRate.GetValue();
        if (!traits.scanBuffersFollowDevice && rate > 200.0)
            limits(int(2.0 * rate), qint64(2.0 * rate));
        else if (traits.scanBuffersFollowDevice && rate > 100.0)
            limits(int(rate), qint64(rate));
    }
}

// False means no plane is being collected and the batch is ordinary scan data; plane is then left
// as it was.
bool MultiPtNO::PlaneBeingMeasured(Plane& plane) const {
    if (!m_processor)
        return false;
    if (m_processor->Is3PlanePoint()) {
        if (m_processor->MeasuringPlane1())
            plane = Plane::First;
        else if (m_processor->MeasuringPlane2())
            plane = Plane::Second;
        else if (m_processor->MeasuringPlane3())
            plane = Plane::Third;
        else
            return false;
        return true;
    }
    if (m_processor->MeasuringProjectionPlane())
        plane = Plane::Projection;
    else if (m_processor->MeasuringShiftPlane())
        plane = Plane::Shift;
    else
        return false;
    return true;
}

bool MultiPtNO::ProcessData(TkrDataSet& batch, int stopTrigger, unsigned int pointCount) {
    if (m_processor && m_processor->Is3PlanePoint())
        m_processor->HandOffDataSet(batch);
    Plane plane = Plane::Projection;
    if (PlaneBeingMeasured(plane))
        return PlaneStep(batch, plane);

    batch.HandOffData(m_buffer);
    const quint32 now = Clock::GetTickCount();
    // The first batch starts the clock. Otherwise its age would be counted from tick 0 and it
    // would be sent at once as overdue.
    if (!s_lastSendKnown) {
        s_lastSendKnown = true;
        s_lastSendTime = now;
    }
    switch (stopTrigger) {
    case kStopOnBeamBreak: {
        TrackerLowLevel* driver = Driver();
        if (!m_dialog || (driver && driver->stopFlag)) {
            // A stopped scan still delivers what it had buffered, unless the point was already
            // complete.
            if (!m_pointComplete)
                SendBuffer();
            return false;
        }
        SendRule(now, false);
        return true;
    }
    case kStopOnPoints:
        return PointCountStep(pointCount, now);
    case kStopOnLoop:
        return LoopStep(now);
    default:
        return true;
    }
}

bool MultiPtNO::PlaneStep(TkrDataSet& batch, Plane plane) {
    if (!batch.IsEmpty())
        m_processor->HandOffDataSet(batch);
    const auto stored = [this] { return int(m_processor->GetStoredDataSet().GetSize()); };
    int needed = 0;
    switch (plane) {
    case Plane::Projection:
        needed = m_processor->ProjectionPlanePtsNeeded();
        break;
    case Plane::Shift:
        needed = m_processor->ShiftPlanePtsNeeded();
        break;
    case Plane::First:
        needed = m_processor->Plane1PtsNeeded();
        break;
    case Plane::Second:
        needed = m_processor->Plane2PtsNeeded();
        break;
    case Plane::Third:
        needed = m_processor->Plane3PtsNeeded();
        break;
    }
    SetProgress(stored());
    if (stored() < needed)
        return true;

    // Pausing comes first, so that ProcessUnlessPaused drops samples that arrive during the fit.
    // The surplus is then cut so the fit uses exactly the needed count: with 13 stored and 10
    // needed, 3 go.
    PauseProcess(true);
    m_processor->ShaveStoredData(stored() - needed);
    bool fitted = false;
    switch (plane) {
    case Plane::Projection:
        fitted = m_processor->FitProjectionPlane();
        break;
    case Plane::Shift:
        fitted = m_processor->FitShiftPlane();
        break;
    case Plane::First:
        fitted = m_processor->FitPlane1();
        break;
    case Plane::Second:
        fitted = m_processor->FitPlane2();
        break;
    case Plane::Third:
        fitted = m_processor->FitPlane3();
        break;
    }
    if (plane == Plane::Third && fitted) {
        Finish(true);
        return true;
    }
    SetProgress(stored());
    // A third plane that fitted has returned above, so arriving here with it means the fit failed
    // and has to be repeated.
    return AfterPlane(plane, plane == Plane::Third);
}

bool MultiPtNO::AfterPlane(Plane plane, bool failed) {
    if (TrackerTraits(TrackerType()).clearsBufferBarAfterPlane) {
        SetBufferProgress(0, m_bufferSize, 0);
        Delay(0.5, 1);
    }
    // A six-degree-of-freedom target stays paused with a prompt until the operator resumes. With
    // other targets the process waits for a stable restart and then posts the continue message
    // itself.
    if (ActiveReflectorIs6D()) {
        PauseProcess(true);
        const QString prompt = SixDPrompt(plane, failed);
        SetPromptText(prompt);
        if (m_owner && !failed)
            m_owner->UpdateRMSMonitor(prompt, kMonitorColour);
        return true;
    }
    if (!StableRestart(m_stableTime, m_stableDistance, StableRestartPrompt(plane, failed)))
        return false;
    m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
    if (plane == Plane::Projection || plane == Plane::Shift) {
        if (m_dialog)
            m_dialog->SetStatusMeasuring();
    } else {
        ShowMeasuring();
    }
    return true;
}

// A plane that needs no points is passed over: after the first plane, with none needed for the
// second, the prompt names the third, or finishing if that needs none either.
QString MultiPtNO::SixDPrompt(Plane plane, bool failed) const {
    const bool thirdNeeded = m_processor->Plane3PtsNeeded() != 0;
    switch (plane) {
    case Plane::Projection:
        return Tr("Projection Plane Done. Restart.");
    case Plane::Shift:
        return Tr("Shift Plane Done. Restart.");
    case Plane::First:
        if (m_processor->Plane2PtsNeeded() != 0)
            return Tr("Resume for Plane2");
        return thirdNeeded ? Tr("Resume for Plane3") : Tr("Resume to Finish");
    case Plane::Second:
        return thirdNeeded ? Tr("Resume for Plane3") : Tr("Resume to Finish");
    case Plane::Third:
        break;
    }
    return failed ? Tr("Plane3 Failed. Restart.") : QString();
}

QString MultiPtNO::StableRestartPrompt(Plane plane, bool failed) const {
    switch (plane) {
    case Plane::Projection:
        return Tr("Projection Plane Done. Stable Restart.");
    case Plane::Shift:
        return Tr("Shift Plane Done. Stable Restart.");
    case Plane::First:
        return Tr("Stable Restart for Plane2.");
    case Plane::Second:
        return Tr("Stable Restart for Plane3.");
    case Plane::Third:
        break;
    }
    return failed ? Tr("Plane3 Failed. Stable Restart.") : QString();
}

// Ends the scan at pointCount. With updates on, progress is the processor's number of points sent;
// otherwise it is the points it has received plus those still in the buffer.
bool MultiPtNO::PointCountStep(unsigned int pointCount, quint32 now) {
    TrackerLowLevel* driver = Driver();
    if (m_processor && m_processor->SendingUpdates()) {
        if (unsigned(m_processor->GetPointsSent()) < pointCount) {
            SendBuffer();
            SetProgress(m_processor->GetPointsSent());
        }
        // The count is reached by this batch already: a driver that stops at
        // its point limit sends no further batch to end on.
        if (unsigned(m_processor->GetPointsSent()) >= pointCount) {
            if (driver)
                driver->PassProcessEndState(0);
            Finish(true);
        }
        return true;
    }
    const qint64 handedOver = m_processor ? m_processor->GetPointsReceived() : 0;
    const qint64 buffered = m_buffer.GetSize();
    if (handedOver + buffered < qint64(pointCount)) {
        SendRule(now, true);
        return true;
    }
    if (driver)
        driver->PassProcessEndState(0);
    // Trims the overshoot so the processor gets exactly the count: with 100 wanted, 80 handed over
    // and 30 buffered, 10 are shaved off and 20 sent. The last good position is read first, while
    // the buffer still holds its samples.
    if (handedOver < qint64(pointCount)) {
        if (m_owner && !m_buffer.IsEmpty())
            m_owner->SetLastGoodTkrPos(m_buffer.GetAt(0)->dhv);
        m_buffer.ShaveData(handedOver + buffered - qint64(pointCount));
        SendBuffer();
        if (m_processor)
            SetProgress(m_processor->GetPointsReceived());
    }
    Finish(true);
    return true;
}

// Finishes a point-count scan with updates when the driver stops by itself and no further batch
// will come. The guards keep it from finishing twice or from ending a paused scan.
void MultiPtNO::OnDriverScanEnded() {
    if (HasEnded() || m_finishCalled || m_paused || m_pointComplete ||
        StopTrigger() != kStopOnPoints || !m_processor || !m_processor->SendingUpdates())
        return;
    const RunningStep step(this);
    if (TrackerLowLevel* driver = Driver())
        driver->PassProcessEndState(0);
    Finish(true);
}

bool MultiPtNO::LoopStep(quint32 now) {
    if (m_firstPoint) {
        if (m_buffer.IsEmpty())
            return false;
        m_loopStart = m_buffer.GetAt(0)->Getxyz();
        m_firstPoint = false;
    }
    // Counts only points already handed over, so samples waiting in the buffer do not bring the
    // loop test nearer.
    const int handedOver = m_processor ? m_processor->GetPointsReceived() : 0;
    if (handedOver < kPointsBeforeLoopCloses) {
        SendRule(now, false);
        return true;
    }
    const bool spatial = m_acquisition && m_acquisition->GetAcmode() == kSpatialScanMode;
    const double closing =
        spatial ? kLoopClosingIncrements * Increment() * kInchesPerMetre : kLoopClosingInches;
    const qint64 count = m_buffer.GetSize();
    for (qint64 i = 0; i < count; ++i) {
        if (m_buffer.GetAt(i)->Getxyz().Distance(m_loopStart) >= closing)
            continue;
        if (TrackerLowLevel* driver = Driver())
            driver->PassProcessEndState(0);
        // Drops what came after the closing sample but keeps that sample: with 40 buffered and
        // index 24 closing, 15 go and 25 are sent.
        m_buffer.ShaveData(count - i - 1);
        SendBuffer();
        Finish(true);
        return true;
    }
    SendRule(now, false);
    return true;
}

// Sends the buffer when it is too old or full, testing age first. The 32-bit tick difference stays
// right when the counter wraps: from 0xFFFFFFF0 to 0x10 is 32 ms. With limits of 200 and 200, 50
// points go out once more than 200 ms have passed since the last send.
void MultiPtNO::SendRule(quint32 now, bool showProgress) {
    const int buffered = int(m_buffer.GetSize());
    const auto sent = [&] {
        SendBuffer();
        SetBufferProgress(0, m_bufferSize, 0);
        s_lastSendTime = now;
        if (showProgress && m_processor)
            SetProgress(m_processor->GetPointsReceived());
    };
    // As unsigned counts, so that an age of -1 never passes.
    if (quint64(quint32(now - s_lastSendTime)) > quint64(m_bufferAge) && buffered > 0) {
        sent();
        SetStatusText(QString::asprintf("%d PTS SENT TO VX\nmax buffer age = %dms", buffered,
                                        int(m_bufferAge)));
        return;
    }
    // A pause sends a part-filled buffer at once, since no further batch may come to fill it.
    if (buffered < m_bufferSize) {
        if (m_paused)
            SendBuffer();
        else
            SetBufferProgress(buffered, m_bufferSize, 0);
        return;
    }
    sent();
    SetStatusText(
        QString::asprintf("%d PTS SENT TO VX\nmax buffer size = %d", buffered, m_bufferSize));
}

// Event 0 is the loss of the beam; other events go to the base class. Region scans ignore it,
// scans that pause at a beam break leave it to the base class, and for the rest it ends the scan:
// successfully if the break was the stop trigger, otherwise as a failure.
void MultiPtNO::OnTrackerEvent(int event) {
    if (event != 0) {
        AcquisitionNO::OnTrackerEvent(event);
        return;
    }
    const int mode = m_acquisition ? m_acquisition->GetAcmode() : -1;
    if (IsRegionScan(mode))
        return;
    if (PausesAtBeamBreak()) {
        AcquisitionNO::OnTrackerEvent(event);
        return;
    }
    const TrackerTypeTraits& traits = TrackerTraits(TrackerType());
    if (traits.waitsBeforeScanBeamLoss)
        Delay(0.5, 1);
    if (StopTrigger() == kStopOnBeamBreak) {
        if (!m_buffer.IsEmpty())
            SendBuffer();
        if (m_paused) {
            // The base version is named explicitly so that an override in a scan class does not
            // start the driver again just before the process finishes.
            NotificationObject::ResumeProcess(NOWindowsMessenger::kContinueMessage, 0, 0);
            Finish(false);
        } else {
            Finish(true);
        }
    } else {
        Finish(false);
    }
    if (traits.settlesAfterScanBeamLoss)
        Delay(0.1, 1);
}

bool MultiPtNO::OnUserEnd(bool done) {
    const bool result = NotificationObject::OnUserEnd(done);
    // Only a normal end delivers the remaining samples; a cancelled one leaves them unsent.
    if (done && !m_buffer.IsEmpty())
        SendBuffer();
    return result;
}

bool MultiPtNO::PauseProcessAndWaitForMoveAndStable() {
    // An already paused process is not paused again; it goes straight to waiting for the target to
    // move and settle.
    if (!m_paused && !PauseProcess(true))
        return false;
    if (!StableRestart(m_stableTime, m_stableDistance, QString()))
        return false;
    m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
    return true;
}

bool MultiPtNO::ResumeScan(const std::function<void()>& startScan) {
    // Cleared before the scan starts, because WaitWhileScanning returns as soon as it sees the
    // pause flag. While preparation is still running, only the display changes and startScan is
    // not called.
    m_paused = false;
    InitDialog();
    ShowResumed();
    if (m_preparingToMeasure)
        ShowMoveAwaited();
    else
        startScan();
    return true;
}
