#pragma once
// A hidden point: a point the tracker cannot see, on the extension of the
// line from a Top to a Bottom target at a known distance beyond the Bottom.
// Each hidden point costs one Top/Bottom pair of averaged single points; the
// pair state is the parity of the processor's process data set (odd: a
// Bottom is pending). How the beam gets from Top to Bottom depends on the
// tracker.
#include "kestrane/process/singleptno.h"

class MHiddenPt;

class HiddenPtNO : public SinglePtNO {
public:
    // The nearest a Bottom may lie to its Top (metres).
    static constexpr double kMinimumTopBottomDistance = 0.002;

    HiddenPtNO();
    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Beam lost: "Wait for Lock"; found: the Bottom is measured, unless the
    // process itself drove the tracker. The driver's aborts are ignored: a
    // failed measurement leaves the pair open for the operator.
    void OnTrackerEvent(int event) override;
    bool OnData(TkrDataSet& samples) override;

    bool MeasureNextPoint();
    bool MeasurePointPair();
    bool ProcessBottomPoint();

    // The hidden point (inches) beyond the Bottom on the line from Top,
    // `beyond` metres from the Bottom.
    static Vector HiddenPoint(const Vector& top, const Vector& bottom, double beyond);

private:
    enum class BottomResult { Accepted, Refused, Retrying };

    MHiddenPt* Hidden() const;
    int ProcessCount() const;
    QString PointPrompt(int point, bool bottom) const;
    // Drives back to the process data set's point at index, with the ADM.
    void ReturnTo(int index);
    // "     Measuring" and the driver's discrete point.
    bool MeasureSamples();
    // The Bottom's first sample against the Top: accepted (and processed),
    // or retried after "Top-Bottom Dist.<2mm. Retrying Bottom Pt.".
    BottomResult CheckBottom();
};
