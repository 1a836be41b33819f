#pragma once
// The base of the processes that measure averaged single points. It holds
// the results of one point, measured once or on both faces, and forwards the
// driver's samples to the result processor, which says when a point's
// samples are complete.
#include "kestrane/process/acquisitionno.h"
#include "ulvo/vector.h"

class SinglePtNO : public AcquisitionNO {
public:
    SinglePtNO() = default;
    ~SinglePtNO() override = default;

    bool ShowsStatusInRMSMonitor() override;
    // Always true; twoFaces has no effect here.
    virtual bool ProcessData(TkrDataSet& samples, int samplesPerPoint, bool twoFaces);

    // One result set: a point on one face, or one face of a two-face point.
    struct Result {
        Vector xyz; // inches, tracker frame
        Vector dhv; // metres and degrees
        double rms = 0.0;
        Vector orientation;
        int rejected = 0;
    };
    const Result& GetFirst() const { return m_first; }
    const Result& GetSecond() const { return m_second; }

protected:
    int StoredCount() const;
    // The plane the processor collects points for, in the order the
    // processor is asked; -1 for none.
    int PlaneState() const;
    int PlanePointsNeeded(int state) const;
    // The point processes' reaction to tracker events: the driver's aborts
    // end the process at any time; the rest wait until the preparation is
    // over; the beam found again resumes the points unless the process
    // itself is turning the tracker.
    void OnPointTrackerEvent(int event);
    // The checks of every wait pass: a pause shows and leaves the step
    // (true), a closed dialog ends it (false); otherwise nothing.
    enum class Pass { Go, Paused, Gone };
    Pass CheckPass() const;
    bool LeaveStep(Pass pass);
    // Whether the reflector stands within `tolerance` metres of the place
    // the point's first face was measured at; false when the tracker cannot
    // tell (no distance, no position).
    bool StandsAtFirstFace(double tolerance) const;
    // Ends the driver loop a pause cut short and waits for it to leave the
    // driver, as the next loop's start does; false when it is still there.
    // A resume's face turn and position check come after it.
    bool DriverSettled();
    // A two-face point whose reflector left its first face's place while
    // the process was paused is no point: the operator and the host are
    // told, and the first face, handed over already, leaves the stored
    // points.
    void ReportMovedBetweenFaces();

    Result m_first;
    Result m_second;
};
