#pragma once
// Holds the one tracker process that runs at a time: a clone of the
// wrapper's prototype with its own copies of what it needs. Every outside
// request about the running process goes through here; without a process
// each request does nothing and the queries answer false or null. While a
// process is held the wrapper counts as busy. User-interface thread only.
#include "framework/object.h"
#include "framework/types.h"
#include "kestrane/core/processmanagerlink.h"

class DriveInstructions;
class MAcquisition;
class NotificationObject;
class Reflector;
class RemoteIFMReset;
class TkrProcessEndState;
class TrackerWrapper;
class UBProcessor;

class ActiveProcessManager : public CObject, public ProcessManagerLink {
public:
    ActiveProcessManager() = default;
    // A held process is not deleted here: the wrapper clears every run.
    ~ActiveProcessManager() override = default;
    ActiveProcessManager(const ActiveProcessManager&) = delete;
    ActiveProcessManager& operator=(const ActiveProcessManager&) = delete;

    // Each start keeps the prototype's MakeNewCopy with the wrapper as its
    // owner and gives it its copies; the caller keeps the prototype and the
    // objects passed. A start while a process is held is refused: false, and
    // the held process stays.

    // Change face, tracker start-up.
    bool StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype);
    // Drive.
    bool StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                      DriveInstructions& instructions);
    // Home: the process gets a quiet processor of its own, which its class deletes.
    bool StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                      MAcquisition& acquisition, Reflector& reflector);
    // Measurements: the caller's processor, lent, and the wrapper's current
    // tracker-to-working transform.
    bool StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                      MAcquisition& acquisition, Reflector& reflector, UBProcessor* processor);
    // Remote reset: a quiet processor of its own, as for home.
    bool StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                      MAcquisition& acquisition, RemoteIFMReset& reset);
    // Level measurement: the caller's processor, lent.
    bool StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype,
                      UBProcessor* processor);
    // BlockingWithUI: waits while the caller's flag stays set.
    bool StartProcess(TrackerWrapper* wrapper, NotificationObject& prototype, const bool* waitFlag);

    NotificationObject* GetProcess() const { return m_process; }
    RunningProcessLink* GetRunningProcess() const override;
    MAcquisition* GetAcquisition() const override;
    // Copies the process's end state into out; false (out untouched) without one.
    bool GetEndState(TkrProcessEndState& out) const;
    // Deletes the held process.
    void ClearProcess() override;
    void StopProcess(bool done) override;
    void OnUserEnd(bool done);
    // The tracker keeps running for types 8, 10 and 13; every other type stops it.
    void PauseProcess();
    // True when a process was asked.
    bool PauseProcessAndWaitForMoveAndStable();
    bool PauseProcessAndWaitForStable() override;
    void ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam);
    bool IsProcessPaused() const;
    void OnTrackerEvent(int event) override;
    void ShowWaitForLock() override;

private:
    // Clones the prototype for the wrapper; false when a process is held.
    bool Take(TrackerWrapper* wrapper, const NotificationObject& prototype);
    UBProcessor* MakeQuietProcessor() const;

    NotificationObject* m_process = nullptr;
};
