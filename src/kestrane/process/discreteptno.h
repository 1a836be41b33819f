#pragma once
// The discrete-point acquisition: one or more points, each the average of a
// number of samples taken by the driver or by the tracker controller,
// optionally on both faces. Start measures the first point; each resume
// measures the next; the point step after every measurement decides whether
// to pause for the next point, resume at once or finish.
#include "kestrane/process/singleptno.h"

class MSinglePt;

class DiscretePtNO : public SinglePtNO {
public:
    DiscretePtNO();
    ~DiscretePtNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    bool PauseProcess(bool stopTracker) override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnData(TkrDataSet& samples) override;

    // Measures one point, both faces with "Front/Back", and hands it on.
    bool MeasurePoint(int samples);
    // Hands the measured point to the processor and decides how the
    // acquisition goes on; driverFlag is the driver's measuring-state flag
    // as it was before the point, restored at the end.
    bool ProcessMeasuredPoint(MSinglePt& acquisition, bool driverFlag, bool firstOfTwo,
                              bool secondFace);

    // Whether the operator's return to the first face follows a two-face point.
    void SetReturnFace(bool on) { m_returnFace = on; }

private:
    MSinglePt* SinglePt() const;
    int SamplesPerPoint() const;
    int StoredCount() const;
    // The plane the processor collects points for; -1 for none.
    int PlaneState() const;
    int PlanePointsNeeded(int state) const;
    bool SelfResumingReflector() const;
    QString MeasuringPrompt() const;
    QString PlaneStatusText(int state, int point) const;
    void Complete();
    bool StartFirstPoint();
    bool ResumeNextPoint();
    // A point step that resumes at once leaves the resume due; it is posted
    // once the step is over, so that each point starts from the event loop:
    // calling it from inside the step nested one point in the next, without
    // end, and kept the window from handling the operator's Done.
    void PostDueResume();

    bool m_finished = false;
    bool m_resumeDue = false;
};
