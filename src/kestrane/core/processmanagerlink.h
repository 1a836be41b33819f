#pragma once
// What the tracker wrapper and its driver callback ask of the manager that
// holds the one running process. The manager implements it and is made in
// the wrapper's process file, the one core file that knows the processes;
// the wrapper owns it through this link.
class MAcquisition;
class RunningProcessLink;

class ProcessManagerLink {
public:
    virtual ~ProcessManagerLink() = default;

    // The running process; null without one.
    virtual RunningProcessLink* GetRunningProcess() const = 0;
    virtual MAcquisition* GetAcquisition() const = 0;
    // Deletes the held process.
    virtual void ClearProcess() = 0;
    virtual void StopProcess(bool done) = 0;
    virtual void OnTrackerEvent(int event) = 0;
    virtual bool PauseProcessAndWaitForStable() = 0;
    virtual void ShowWaitForLock() = 0;
};
