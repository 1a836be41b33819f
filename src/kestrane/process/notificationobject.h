#pragma once
// One running tracker process: a start-up, a home, a drive, a face change, a
// level reading or one acquisition of a measurement profile. The active-process
// manager holds a clone of the wrapper's prototype; the progress dialog starts
// it and is its whole user interface until it ends. Everything runs on the
// user-interface thread; waits pump messages, so the dialog's buttons, driver
// callbacks and posted continue messages may end the process while a step
// waits. A step learns of that through the dialog member, which is null once
// the dialog has been closed.
#include "framework/object.h"
#include "framework/types.h"
#include "kestrane/base/driveinstructions.h"
#include "kestrane/core/measuringloops.h"
#include "kestrane/core/runningprocesslink.h"
#include "ulvo/transform.h"

#include <QList>
#include <QString>
#include <optional>

class DProg;
class MAcquisition;
class NOWindowsMessenger;
class Reflector;
class RemoteIFMReset;
class TkrDataSet;
class TkrProcessEndState;
class TrackerLowLevel;
class TrackerWrapper;
class UBProcessor;

class NotificationObject : public CObject, public RunningProcessLink {
public:
    NotificationObject();
    // Deletes the acquisition, reflector and remote-reset copies, the end
    // state and the messenger window.
    ~NotificationObject() override;
    NotificationObject(const NotificationObject&) = delete;

    // Copies the settings and the pointers of processor, acquisition,
    // reflector and remote reset (not the objects): only ever made from a
    // fresh prototype, whose pointers are still null.
    virtual void operator=(const NotificationObject& other);
    // A new object of the same class, assigned from this one; the caller owns it.
    virtual NotificationObject* MakeNewCopy() const;
    virtual void Debug();
    // Caption, texts and indicators; called by the dialog as it initialises.
    virtual void InitDialog();
    virtual bool SetTitle(const QString& text);
    virtual bool SetPromptText(const QString& text);
    virtual bool SetStatusText(const QString& text);
    // Runs the process; called by the dialog once it shows.
    virtual bool Start();
    virtual bool PauseProcess(bool stopTracker);
    virtual bool PauseProcessAndWaitForMoveAndStable();
    virtual bool PauseProcessAndWaitForStable();
    // The continue step after a wait (WM_APP + 5 on the messenger window, and
    // the dialog's Pause button while paused).
    virtual bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam);
    // The dialog's Done (true), Abort and close (false): end state 2 or 3.
    virtual bool OnUserEnd(bool done);
    // Code 0, or 1 unless the code is set already.
    virtual bool SetEndState(bool ok);
    // 0 beam lost, 1 beam found again, 2 abort, 3 abort after a short delay,
    // 4 wrong target.
    virtual void OnTrackerEvent(int event);
    // The process's own end: code 0 or 1 and the dialog closed; once only.
    virtual bool Finish(bool ok);
    // The caller's stop: end state 2 or 3 and the dialog closed.
    virtual bool Stop(bool done);
    virtual bool OnData(TkrDataSet& data);
    bool DriverSetPromptText(const QString& text) override;
    bool DriverSetStatusText(const QString& text) override;
    bool SetBufferText(const QString& text) override;
    // The dialog copies its coloured status texts to the RMS monitor.
    virtual bool ShowsStatusInRMSMonitor();
    // The driver's data goes to the host as if no process ran.
    bool PassesDataThrough() override;
    // OnData as one running step.
    bool OnDriverData(TkrDataSet& data) override;
    // Nothing: a process that waits for a scan's data decides on its end.
    void OnDriverScanEnded() override;

    // The process owns the copies it is given.
    void SetAcquisition(MAcquisition& acquisition);
    void SetReflector(Reflector& reflector);
    void SetRemoteIFMReset(RemoteIFMReset& reset);
    void SetDriveInstructions(DriveInstructions& instructions);
    // Lent; the processor reports to the owner, so set the owner first.
    void SetProcessor(UBProcessor* processor);
    MAcquisition* GetAcquisition() const { return m_acquisition; }
    Reflector* GetReflector() const { return m_reflector; }
    RemoteIFMReset* GetRemoteIFMReset() const { return m_remoteReset; }
    const DriveInstructions& GetDriveInstructions() const { return m_driveInstructions; }
    UBProcessor* GetProcessor() const { return m_processor; }
    void SetOwner(TrackerWrapper* owner) { m_owner = owner; }
    TrackerWrapper* GetOwner() const { return m_owner; }

    // Set by the dialog while it shows this process.
    void SetDialog(DProg* dialog) { m_dialog = dialog; }
    DProg* GetDialog() const { return m_dialog; }
    NOWindowsMessenger* GetMessenger() const { return m_messenger; }
    const TkrProcessEndState& GetEndState() const { return *m_endState; }
    // The end is settled: by the user, the caller's stop or the process's own
    // Finish. Later end calls change neither the code nor the driver.
    bool HasEnded() const { return m_ended; }
    bool IsPaused() const { return m_paused; }
    // Set by the dialog as it starts the process: before it, a pause or a
    // resume from outside would start the process's work a second time.
    void MarkBegun() { m_begun = true; }
    bool HasBegun() const { return m_begun; }

    // Marks a step of the process as running for as long as it lives: the
    // dialog's start, a resume, the driver's data and events, the manager's
    // requests. A step that waits lets others run, and one of them may clear
    // the process meanwhile.
    class RunningStep {
    public:
        explicit RunningStep(NotificationObject* process);
        ~RunningStep();
        RunningStep(const RunningStep&) = delete;
        RunningStep& operator=(const RunningStep&) = delete;

    private:
        NotificationObject* m_process;
    };
    bool IsRunning() const { return m_runningSteps > 0; }

    // Marks the driver measuring for this process (a point's samples, a scan
    // and the wait beside it) for as long as it lives. Beginning one ends the
    // process's loop before it and waits, within a bound, for that loop to
    // leave the driver: one process never has two loops in the driver. A
    // loop that runs beneath on the same stack cannot leave before this one
    // returns: the new loop then does not begin, and the resume comes again
    // once the old one has gone.
    class DriverLoop {
    public:
        explicit DriverLoop(NotificationObject* process);
        ~DriverLoop();
        DriverLoop(const DriverLoop&) = delete;
        DriverLoop& operator=(const DriverLoop&) = delete;

        // False when a loop before it still runs: nothing may start the driver.
        bool Began() const { return m_began; }
        // True once the process ended the loop: it paused, ended, finished or
        // began the next loop.
        bool Ended() const;

    private:
        NotificationObject* m_process;
        quint64 m_run = 0;
        bool m_began = false;
        // The driver's side of the loop, which its measuring waits look at.
        std::optional<MeasuringLoops::Loop> m_driverLoop;
    };
    // Ends the process's driver loop, should one run; every stop, pause,
    // finish and restart comes here.
    void EndDriverLoop();
    // One point's samples from the driver as one loop of this process.
    // Samples the process cut short (it ended the loop by a pause, its end
    // or the next loop's start, or the loop never began because the loop
    // before it still ran, and the resume comes again) end the run they
    // were taken in: see RunGoesOn.
    bool SampleOnDriver(double rate, int samples, bool onController);
    // One run of a process's measuring steps: the start's, or a resume's.
    // Beginning a run replaces the one before it, which may still wait
    // beside it on a stack of its own (the start's, suspended in a wait).
    // A replaced run, and a run whose samples the process cut short (a
    // pause, its end, the next run's samples), measures and fails nothing
    // more: it leaves at its next look, and the newest run goes on.
    class MeasuringRun {
    public:
        explicit MeasuringRun(NotificationObject* process);
        ~MeasuringRun();
        MeasuringRun(const MeasuringRun&) = delete;
        MeasuringRun& operator=(const MeasuringRun&) = delete;

    private:
        NotificationObject* m_process;
        quint64 m_number;
    };
    // What each look of a run's step asks: false once the innermost run
    // open on the running stack has been replaced or its samples cut short.
    // A step that runs in no run goes on.
    bool RunGoesOn() const;
    // Deletes the process now, or, while a step of it runs, once the last
    // running step has returned.
    static void Release(NotificationObject* process);
    // The dialog gave up a step a driver holds beyond its stop: the request
    // that started the process ends and takes its processor with it. From
    // now on the process reaches neither the processor, nor the driver, nor
    // the dialog, the host or the wrapper's monitor; its messenger runs no
    // continue step; every step looks, returns and measures nothing more.
    void CutOff();
    bool IsCutOff() const { return m_cutOff; }
    // The outside flag BlockingWithUI waits on; the caller keeps it alive.
    void SetWaitFlag(const bool* flag) { m_waitFlag = flag; }
    void SetMeasurementTransform(const Transform& transform) { m_measTransform = transform; }
    const Transform& GetMeasurementTransform() const { return m_measTransform; }
    void SetIteration(int iteration) { m_iteration = iteration; }
    int GetIteration() const { return m_iteration; }
    void SetHomeArgument(double value) { m_homeArg = value; }
    void SetStableTime(double seconds) { m_stableTime = seconds; }
    void SetStableDistance(double metres) { m_stableDistance = metres; }

    // Dialog operations; each is false and does nothing once the dialog is gone.
    bool SetProgressRange(int high, int low) override;
    bool SetProgress(int pos) override;
    bool SetBufferProgress(int pos, int high, int low) override;
    bool ShowMeasuring();
    bool ShowPaused();
    bool ShowWaitForLock();
    bool ShowWaitForMove();

protected:
    // The driver's abort requests (2 at once, 3 after half a second) end the
    // process; true when the event was one of them.
    bool EndOnAbortEvent(int event);
    // The owner's current driver. A step fetches it again after every wait
    // rather than keeping it across one.
    TrackerLowLevel* Driver() const;
    // The caption for a text: with a non-zero iteration the text, two blanks
    // and the iteration.
    QString CaptionFor(const QString& text) const;
    // Pumps messages for `seconds`; false once the dialog is gone. The end
    // state then stays as whoever closed the dialog set it.
    bool WaitPass(double seconds);
    // A process whose driver streams on through a pause (its batches go on
    // to the processor) keeps its loop until its restart or its end.
    virtual bool BatchesWhilePaused() const { return false; }
    // Runs as each running step of this process returns, while the process
    // lives; a step that waits learns here what the others changed.
    virtual void OnStepReturned() {}
    // A processor the process made for itself (and deletes) stays with it
    // when it is cut off; a lent one goes with the request.
    virtual bool OwnsProcessor() const { return false; }
    // Whoever ends the process clears the RMS monitor, unless the process
    // measures a single discrete, stable or steady point, whose reading stays.
    bool KeepsRMSMonitorReading() const;
    // The owner's monitor, cleared by that rule.
    virtual void ClearRMSMonitor();

    DProg* m_dialog = nullptr;
    bool m_returnFace = true;
    double m_homeArg = 0.0;
    UBProcessor* m_processor = nullptr;
    NOWindowsMessenger* m_messenger;
    TrackerWrapper* m_owner = nullptr;
    MAcquisition* m_acquisition = nullptr;
    Reflector* m_reflector = nullptr;
    RemoteIFMReset* m_remoteReset = nullptr;
    DriveInstructions m_driveInstructions;
    const bool* m_waitFlag = nullptr;
    TkrProcessEndState* m_endState;
    Transform m_measTransform;
    bool m_paused = false;
    bool m_waitingForMove = false;
    bool m_preparingToMeasure = false;
    bool m_pointComplete = false;
    bool m_finishCalled = false;
    int m_iteration = 0;
    double m_stableTime = 1.0;         // seconds
    double m_stableDistance = 0.00254; // metres

private:
    void ApplyRMSMonitorRule();
    // Sets the code and hands it to the driver.
    void EndWithCode(int code);
    // A resume that found its loop beneath it comes again a little later.
    void ResumeLater();

    // The measuring runs open now, each on its stack, and the newest run's
    // number.
    struct OpenRun {
        const void* stack;
        quint64 number;
        bool cutShort;
    };
    QList<OpenRun> m_openRuns;
    quint64 m_lastRun = 0;

    // The driver loops begun and not yet returned, the newest one's number
    // and stack, and whether the process has ended the newest.
    int m_openLoops = 0;
    quint64 m_loopRun = 0;
    const void* m_loopStack = nullptr;
    bool m_loopEnded = true;

    bool m_ended = false;
    bool m_cutOff = false;
    int m_runningSteps = 0;
    bool m_released = false;
    bool m_begun = false;
};
