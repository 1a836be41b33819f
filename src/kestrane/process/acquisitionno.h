#pragma once
// The base of every process that runs one acquisition of a measurement
// profile: the preparation before the first measurement, the reaction to
// beam loss and recovery, the pause that may stop the tracker, and the
// message-pumping waits the acquisitions share. Beam events arrive while a
// wait pumps messages; the flags are how the two sides cooperate.
#include "kestrane/process/notificationobject.h"

class TrackerLowLevel;

class AcquisitionNO : public NotificationObject {
public:
    AcquisitionNO() = default;
    ~AcquisitionNO() override = default;

    bool PauseProcess(bool stopTracker) override;
    // 0 beam lost, 1 beam found, 2 abort, 3 abort after 0.5 s, 4 target mismatch.
    void OnTrackerEvent(int event) override;
    // False stops the start.
    virtual bool PrepareToMeasure();

    // Counts down whole seconds; a pause restarts the count after the resume.
    bool DelayBeforeMeasure(int seconds);
    bool WaitForMoveAndStable(double stableTime, double stableDistance);
    // The move-and-stable wait after the beam has come back.
    bool StableRestart(double stableTime, double stableDistance, const QString& prompt);
    bool WaitForValidDistance();
    // The start trigger's wait (a delay or a tracker at rest) and the beep
    // that ends it; false stops the start.
    bool WaitForStartTrigger();

    bool IsDriving() const { return m_driving; }

protected:
    int TrackerType() const;
    bool ValidDistance() const;
    bool PausesAtBeamBreak() const;
    // Why the beam is lost, by reflector and beam-break behaviour; may be empty.
    QString BeamLossReport() const;
    // Hides a visible "Done [F5]" and disables a visible "Pause [F4]",
    // remembering which were visible.
    void HideButtons(bool& doneShown, bool& pauseShown);
    void RestoreButtons(bool doneShown, bool pauseShown);
    void EnablePauseButton(bool enable);
    // A resumed process's dialog: "Pause [F4]", no status, and "Measure [F3]"
    // enabled when the processor sends updates.
    void ShowResumed();
    // A resume while the preparation waits for the reflector to move: that
    // wait shows again.
    void ShowMoveAwaited();
    // Handles the waiting events; false once the dialog is gone.
    bool Pump();
    bool StableWait(double stableTime, double stableDistance, bool restart);
    // The pause; a process that sends updates may leave "Measure [F3]" enabled.
    bool Pause(bool stopTracker, bool disableMeasure);

    // Set while the process itself moves the tracker; beam losses are ignored then.
    bool m_driving = false;
    bool m_secondFlag = false;
};
