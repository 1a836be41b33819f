#pragma once
// The base of every process that measures many points in one acquisition.
// The driver streams observations while the scan runs; they collect in the
// process's own buffer and go to the result processor in batches, bounded by
// a buffer size and a buffer age chosen for the processor's mode and the
// tracker. The base also ends the scan on a point count or a closed loop,
// runs the plane measurements an operation needs before the scan proper,
// and handles beam loss, the operator's Done and the host's pause request.
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/process/acquisitionno.h"
#include "ulvo/vector.h"

#include <QtGlobal>
#include <functional>

class MultiPtNO : public AcquisitionNO {
public:
    // The stop triggers of the acquisition's "Stop Trigger" cell.
    static constexpr int kStopOnPoints = 0;
    static constexpr int kStopOnBeamBreak = 1;
    static constexpr int kStopOnLoop = 2;

    MultiPtNO() = default;
    ~MultiPtNO() override = default;

    bool PauseProcessAndWaitForMoveAndStable() override;
    // Done hands the buffered records over; Abort drops them.
    bool OnUserEnd(bool done) override;
    void OnTrackerEvent(int event) override;
    // Also raises the driver's scan flag and chooses size and age.
    bool PrepareToMeasure() override;
    // One batch from the driver: the plane steps, then the buffer, the
    // point count, the loop and the send rule. The batch ends empty.
    virtual bool ProcessData(TkrDataSet& batch, int stopTrigger, unsigned int pointCount);
    // An update stream under " # points" counts the points sent to the
    // host, while the driver stops at that many samples: once the driver has
    // stopped, nothing more can reach the count and the process ends.
    void OnDriverScanEnded() override;

    int GetBufferSize() const { return m_bufferSize; }
    qint64 GetBufferAge() const { return m_bufferAge; }
    const TkrDataSet& GetBuffer() const { return m_buffer; }
    // The send time every scan shares starts again with the next data.
    static void ForgetLastSendTime() { s_lastSendKnown = false; }

protected:
    // The resume of a scan: the dialog again, then the scan, or the
    // preparation's wait for a move while the preparation still runs.
    bool ResumeScan(const std::function<void()>& startScan);
    // The scan's "Stop Trigger"; -1 without an acquisition.
    int StopTrigger() const;
    // "Points": the first count cell of a spatial scan, the second of the others.
    int ScanPoints() const;
    // "Samples/Pt.": the other count cell.
    int ScanSamplesPerPoint() const;
    // "Increment" of a spatial scan, metres; 0 for other acquisitions.
    double Increment() const;
    bool ActiveReflectorIs6D() const;
    // The driver ready for a new scan and the dialog showing "Measuring":
    // the driver, fetched again after the processor has heard of it; null
    // once the driver or the dialog has gone, or when the loop did not begin.
    TrackerLowLevel* BeginDriverScan(const DriverLoop& loop);
    // Until paused or the process ended the loop (true) or the dialog has
    // gone (false), pumping messages; the driver's data arrive meanwhile.
    bool WaitWhileScanning(const DriverLoop& loop);
    // A resume's scan, run on a stack of its own as the start's is: the
    // resume (the operator's button, a posted continue, the host) returns at
    // once, and the loop it replaces can leave the driver first.
    void RestartScanApart(const std::function<bool()>& scan);
    // ProcessData with a dialog and the point not complete; a batch that
    // arrives while paused is dropped.
    bool ProcessUnlessPaused(TkrDataSet& batch, int stopTrigger, unsigned int pointCount);
    // The buffer to the processor; dropped without one.
    void SendBuffer();

    // What the processes that reduce the stream to constructed points
    // (cross sections, geometry triggers) share.
    // The prompt by stop trigger: the point count, "Till Beam Breaks" or "Loop".
    QString ConstructedPointsPrompt() const;
    // The driver's spatial scan of one sample a point without a count, then
    // the wait until paused (true) or ended (false).
    bool RunSpatialScan(double increment);
    // One constructed point of `stored` kept so far, sent by `send`: under
    // " # points" the last one ends the process; under " loop" the first
    // is the loop start, and from the fifth on a point nearer to it than
    // 1.3 increments (metres) closes the loop; under " beam break" each is
    // sent.
    void OnConstructedPoint(const TkrData& point, int stored, int stopTrigger, int points,
                            double increment, const std::function<void()>& send);
    // Each sample of the delivery in turn while the dialog stays and the
    // process is not paused; false, the delivery emptied, when the dialog
    // went.
    bool VisitSamples(TkrDataSet& batch, const std::function<void(const TkrData& sample)>& visit);
    // One delivery, each sample in turn tested by `finds` against the
    // reference sample (the delivery's first when none is held and the
    // processor holds no samples). A sample that makes points beeps, becomes
    // the reference and goes to `take`; with everySampleLeads every sample
    // becomes the reference. The delivery ends empty. False when the dialog
    // went meanwhile; `found` tells whether a sample made points. A delivery
    // while paused is dropped and the reference let go.
    bool FollowFromReference(
        TkrDataSet& batch, bool everySampleLeads,
        const std::function<bool(const TkrData& reference, const TkrData& sample)>& finds,
        const std::function<void()>& take, bool& found);

    TkrDataSet m_buffer;
    int m_bufferSize = 1500;
    qint64 m_bufferAge = 3000; // milliseconds; -1 no limit
    Vector m_loopStart;        // inches
    bool m_firstPoint = true;
    // The sample a constructed-point process tests the next ones against.
    TkrData m_reference;
    bool m_referenceHeld = false;

private:
    // The planes an operation measures before the scan proper.
    enum class Plane { Projection, Shift, First, Second, Third };

    void ChooseBufferLimits();
    // The plane being measured with this batch; false when none.
    bool PlaneBeingMeasured(Plane& plane) const;
    bool PlaneStep(TkrDataSet& batch, Plane plane);
    bool AfterPlane(Plane plane, bool failed);
    QString SixDPrompt(Plane plane, bool failed) const;
    QString StableRestartPrompt(Plane plane, bool failed) const;
    bool PointCountStep(unsigned int pointCount, quint32 now);
    bool LoopStep(quint32 now);
    // Age first, then size; showProgress moves the progress bar to the
    // handed-over count after a send.
    void SendRule(quint32 now, bool showProgress);

    static quint32 s_lastSendTime;
    static bool s_lastSendKnown;
};
