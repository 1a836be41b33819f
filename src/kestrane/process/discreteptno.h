#pragma once
// The discrete-point acquisition: one or more points, each the average of a
// number of samples taken by the driver or by the tracker controller,
// optionally on both faces. Start measures the first point; each resume
// measures the next; the point step after every measurement decides whether
// to pause for the next point, resume at once or finish.
#include "kestrane/process/singleptno.h"

#include <optional>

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

protected:
    void OnStepReturned() override;
    // Whether the reflector lets the points resume by themselves.
    virtual bool SelfResumingReflector() const;
    // Whether a process that sends updates finishes once the sent points,
    // a two-face point counted once, reach the needed count.
    virtual bool FinishesOnSentCount() const { return true; }

    MSinglePt* SinglePt() const;
    int SamplesPerPoint() const;
    QString MeasuringPrompt() const;
    void Complete();
    // A point step that resumes at once leaves the resume due; it is posted
    // once the step is over, so that each point starts from the event loop:
    // calling it from inside the step nested one point in the next, without
    // end, and kept the window from handling the operator's Done.
    void PostDueResume();
    // The first face's hand-over: what the point step returns when it ends
    // with it (one face, or a refused separate first face), nothing when the
    // second face follows.
    std::optional<bool> HandOverFirstFace(MSinglePt& acquisition, bool driverFlag, bool frontBack,
                                          bool separate);
    // The driver that has turned to the second face; null when the process
    // has gone, or when the tracker did not turn (the process pauses then).
    TrackerLowLevel* TurnToSecondFace();
    // The second face's samples, on the driver as it is after the turn.
    bool MeasureSecondFace(double rate, int samples, bool onController);
    // The second face once the tracker is on it, and the point step.
    bool SecondFace(MSinglePt& acquisition, bool driverFlag);
    bool ResumeSecondFace();
    // What a resume returns when there is nothing to measure (true once the
    // run has `finished`, false without an acquisition); nothing when it
    // goes on, the pause over.
    std::optional<bool> ResumeBlocked(bool finished);
    // "Pause [F4]" again; true while the preparation still runs, which then
    // measures by itself.
    bool ResumeShowsPreparation();

private:
    // How the wait for a point's samples ended.
    enum class SamplesWait { In, Paused, DialogGone };
    // What the route after a point counts.
    struct PointCounts {
        bool frontBack = false;
        int points = 0; // "Points"
        int needed = 0; // stored points that make the acquisition, both faces counted
        int stored = 0;
        int have = 0; // stored points, a two-face point counted once
    };

    QString PlaneStatusText(int state, int point) const;
    bool StartFirstPoint();
    bool ResumeNextPoint();

    // The point step, in its order: wait for the samples, hand the point to
    // the processor, then route the acquisition on.
    SamplesWait WaitForSamples();
    bool SamplesStillAwaited() const;
    // The processor's answer: whether it accepted the point.
    bool HandOverPoint(MSinglePt& acquisition, bool firstOfTwo, bool secondFace);
    QString ControllerInputText(const MSinglePt& acquisition) const;
    // Replaces the controller's output text by the difference of the two faces.
    void FaceDifferenceText(QString& outputs);
    void KeepQuietModeSettings();
    void EndOrPauseAfterRefusal(int points);
    void RestoreDriverFlag(bool driverFlag);
    // After an accepted point that counts: finish, leave the completion to
    // the caller, resume at once or pause with a prompt for the next point.
    void RouteAfterPoint(const MSinglePt& acquisition, int type, int state);
    void RouteWhileSendingUpdates(const PointCounts& counts, bool resumesAtOnce);
    void PauseForPlanePoint(int state, int have, bool selfResuming);
    void PauseForNextPoint(const PointCounts& counts, bool selfResuming);
    void PauseBetweenPoints();

    bool m_finished = false;
    // The tracker is on the second face of a point whose second face is
    // still to be measured, and the driver's flag as the point began.
    bool m_secondFacePending = false;
    bool m_pendingDriverFlag = false;
    bool m_resumeDue = false;
    // Point steps waiting for their samples (a sample delivery may run the
    // step of its own point), and whether the innermost still waits.
    int m_sampleWaits = 0;
    bool m_samplesAwaited = false;
};
