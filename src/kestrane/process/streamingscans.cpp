/*
 * Supplies the concrete streaming scans on top of StreamingScanNO. Each constructor passes its
 * texts and the spatial flag down, StartDriverScan chooses the driver call with its arguments, and
 * OnData decides what becomes of an arriving batch. The classes are registered with the factory
 * under their mode numbers during static initialisation. They differ mainly in who limits the
 * point count and in how a pause treats the data.
 */
#include "kestrane/process/streamingscans.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mtriggers.h"
#include "kestrane/process/makenotificationobject.h"

namespace {

constexpr int kSpatialScanMode = 2;
constexpr int kTemporalScanMode = 3;
constexpr int kCustomTriggerMode = 12;
constexpr int kTouchTriggerMode = 13;

template <class Scan> NotificationObject* CopyOf(const NotificationObject& prototype) {
    // The new object's own constructor sets m_texts and m_spatialRules for its kind; the
    // assignment then goes through the NotificationObject base type. The caller receives a heap
    // object.
    NotificationObject* copy = new Scan;
    *copy = prototype;
    return copy;
}

// Nothing reads this flag; its initialiser exists for the calls. The && chain stops at the first
// Register that returns false, leaving the later modes unregistered.
[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kSpatialScanMode, [] { return new SpatialScanNO; }) &&
    NotificationObjectFactory::Register(kTemporalScanMode, [] { return new TemporalScanNO; }) &&
    NotificationObjectFactory::Register(kCustomTriggerMode, [] { return new CustomTriggerNO; }) &&
    NotificationObjectFactory::Register(kTouchTriggerMode, [] { return new TouchTriggerNO; });

} // namespace

SpatialScanNO::SpatialScanNO()
    : StreamingScanNO({"Spatial Scan Measurement", "Projection Plane", "Shift Plane"}, true) {}

NotificationObject* SpatialScanNO::MakeNewCopy() const {
    return CopyOf<SpatialScanNO>(*this);
}

bool SpatialScanNO::StartDriverScan(TrackerLowLevel& driver) {
    int count = 0;
    // A plane's own count goes before the scan's, but an open-ended trigger overrides both. With a
    // plane needing 3 points and a scan of 50, stopping on points gives 3, and stopping on a loop
    // gives 0.
    if (!PlanePointsNeeded(count))
        count = ScanPoints();
    const int trigger = StopTrigger();
    if (trigger == kStopOnBeamBreak || trigger == kStopOnLoop)
        count = 0;
    return driver.MeasureSpatialScan(Increment(), m_acquisition->sampleRate.GetValue(),
                                     ScanSamplesPerPoint(), count, PausesAtBeamBreak());
}

bool SpatialScanNO::OnData(TkrDataSet& batch) {
    // Without a dialog, or once the point is complete, the batch is left untouched; the pause and
    // distance case further down empties it instead.
    if (!m_dialog || m_pointComplete)
        return false;
    if (!m_paused && m_owner && m_owner->ValidDist())
        return ProcessData(batch, StopTrigger(), unsigned(ScanPoints()));
    batch.Clear();
    return false;
}

TemporalScanNO::TemporalScanNO()
    : StreamingScanNO({"Temporal Scan Measurement", "Projection Plane ", "Shift Plane "}, false) {}

NotificationObject* TemporalScanNO::MakeNewCopy() const {
    return CopyOf<TemporalScanNO>(*this);
}

bool TemporalScanNO::StartDriverScan(TrackerLowLevel& driver) {
    return driver.MeasureTemporalScan(m_acquisition->sampleRate.GetValue(), ScanSamplesPerPoint(),
                                      PointLimit(), PausesAtBeamBreak());
}

bool TemporalScanNO::OnData(TkrDataSet& batch) {
    // A pause is not tested here, in keeping with BatchesWhilePaused, which returns true for this
    // class.
    if (m_pointComplete)
        return false;
    return ProcessData(batch, StopTrigger(), unsigned(ScanPoints()));
}

CustomTriggerNO::CustomTriggerNO()
    : StreamingScanNO({"Custom Trigger Measurement", "Projection Plane ", "Shift Plane "}, false) {}

NotificationObject* CustomTriggerNO::MakeNewCopy() const {
    return CopyOf<CustomTriggerNO>(*this);
}

bool CustomTriggerNO::StartDriverScan(TrackerLowLevel& driver) {
    // An acquisition of another type, or none, makes the cast null; the scan is then refused and
    // RunScan returns before any wait. The driver call takes no point count, so the scan's number
    // of points is applied only in OnData.
    const auto* trigger = dynamic_cast<const MExternalTrigger*>(m_acquisition);
    if (!trigger)
        return false;
    return driver.MeasureCustomTrigger(
        trigger->clockSource.GetValue(), trigger->startStopActiveLevel.GetValue(),
        trigger->startStopSource.GetValue(), trigger->clockTransmission.GetValue(),
        trigger->minimalTimeDelay.GetValue(), trigger->internalSourceMeasFreq.GetValue(),
        trigger->packetRate.GetValue(), trigger->noBuffering.GetValue() != 0);
}

bool CustomTriggerNO::OnData(TkrDataSet& batch) {
    return ProcessUnlessPaused(batch, StopTrigger(), unsigned(ScanPoints()));
}

TouchTriggerNO::TouchTriggerNO()
    : StreamingScanNO({"Touch Trigger Measurement", "Projection Plane ", "Shift Plane "}, false) {}

NotificationObject* TouchTriggerNO::MakeNewCopy() const {
    return CopyOf<TouchTriggerNO>(*this);
}

bool TouchTriggerNO::StartDriverScan(TrackerLowLevel& driver) {
    // The limit is 0 for the beam break and loop triggers, so the driver receives a count only for
    // the others.
    return driver.MeasureTouchTrigger(PointLimit());
}

bool TouchTriggerNO::OnData(TkrDataSet& batch) {
    return ProcessUnlessPaused(batch, StopTrigger(), unsigned(ScanPoints()));
}
