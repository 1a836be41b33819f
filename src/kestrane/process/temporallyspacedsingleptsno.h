#pragma once
// Averaged single points on a fixed time spacing: the first point of a run
// follows its start trigger at once, every later one a countdown of "Time
// Between Pts." in the progress dialog. There is no wait for the reflector
// to move or rest. A countdown that loses the beam pauses the process; the
// beam found again resumes it with a new countdown.
#include "kestrane/process/stableptno.h"

class TemporallySpacedSinglePtsNO : public StablePtNO {
public:
    TemporallySpacedSinglePtsNO() = default;
    ~TemporallySpacedSinglePtsNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool PrepareToMeasure() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnTrackerEvent(int event) override;

    bool MeasurePoints() override;
    // The countdown, the measurement and the hand-over of one point.
    bool MeasureTimedPoint(int samples);

private:
    double TimeBetweenPoints() const; // seconds
    // The countdown before every point but the run's first; false once the
    // dialog is gone, `paused` set when the beam was lost.
    bool CountDown(bool& paused);
    // The second face once the tracker is on it; a pause during its samples
    // leaves it pending for the resume.
    bool SecondFaceAndAfter(double rate, int samples, bool onController, bool average);
    // The wait for the whole point, the turn back to the first face and the beep.
    bool CompletePoint(bool frontBack);

    bool m_firstPoint = true;
};
