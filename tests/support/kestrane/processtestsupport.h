#pragma once
// What the process tests share: a small concrete process whose steps the
// test writes, a simulator driver that records the end states handed to it,
// a host messenger that counts process starts and stops, and a wrapper over
// them.
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/trackerwrapperowner.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/notificationobject.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// What the test process saw; shared by the prototype and its clone.
struct Probe {
    std::function<bool(NotificationObject&)> start;
    int starts = 0;
    bool shownAtStart = false;
    bool minimizedAtStart = false;
    QString trackerIdAtStart;
    QList<bool> pauses; // stopTracker of each pause
    QList<UINT> resumes;
    int rmsClears = 0;
    int deleted = 0;
    // The home and remote processes delete the processor they were given.
    bool ownsProcessor = false;
};

class TestProcess : public NotificationObject {
public:
    explicit TestProcess(Probe* probe) : m_probe(probe) {}
    ~TestProcess() override {
        if (m_probe->ownsProcessor)
            delete m_processor;
        ++m_probe->deleted;
    }

    NotificationObject* MakeNewCopy() const override {
        NotificationObject* copy = new TestProcess(m_probe);
        *copy = *this;
        return copy;
    }
    bool Start() override {
        ++m_probe->starts;
        if (m_dialog) {
            m_probe->shownAtStart = m_dialog->IsShown() && m_dialog->isVisible();
            m_probe->minimizedAtStart = m_dialog->isMinimized();
            m_probe->trackerIdAtStart = m_dialog->GetDlgItemText(DProg::IDC_TRACKER_ID);
        }
        return m_probe->start ? m_probe->start(*this) : Finish(true);
    }
    bool PauseProcess(bool stopTracker) override {
        m_probe->pauses.append(stopTracker);
        m_paused = true;
        return true;
    }
    bool ResumeProcess(UINT message, WPARAM, LPARAM) override {
        m_probe->resumes.append(message);
        m_paused = false;
        return true;
    }

    void ClearRMSMonitor() override {
        ++m_probe->rmsClears;
        NotificationObject::ClearRMSMonitor();
    }

    using NotificationObject::KeepsRMSMonitorReading;
    using NotificationObject::WaitPass;

private:
    Probe* m_probe;
};

// Waits in passes as a process step does, running `pass` after each, until
// the dialog is gone; false then, as every step that loses its dialog.
inline bool WaitUntilDialogGone(NotificationObject& process, const std::function<void(int)>& pass) {
    for (int n = 0; n < 500; ++n) {
        pass(n);
        if (!static_cast<TestProcess&>(process).WaitPass(0.001))
            return false;
    }
    ADD_FAILURE() << "the dialog stayed open";
    return true;
}

// The simulator, recording every end state the processes pass to it; it
// reports a valid distance when told to.
class RecordingSim : public SimLowLevel {
public:
    RecordingSim(TrackerLLCallBack* callback, QList<int>* stops)
        : SimLowLevel(callback, false), m_stops(stops) {}
    bool Stop(int endState) override {
        m_stops->append(endState);
        if (duringStop)
            duringStop();
        return SimLowLevel::Stop(endState);
    }
    bool UpdateTkrStatus() override {
        SimLowLevel::UpdateTkrStatus();
        GetTkrStatus().validDistance = validDistance;
        return true;
    }

    bool validDistance = false;
    // Runs inside each stop, as a driver that reports while it stops.
    std::function<void()> duringStop;

private:
    QList<int>* m_stops;
};

class CountingHost : public UBMessenger {
public:
    void OnProcessStarted() override { ++started; }
    void OnProcessStopped() override {
        ++stopped;
        if (onStopped)
            onStopped();
    }
    Transform GetTkrToWorking() override { return tkrToWorking; }
    void OnReportDataAvailable(const QStringList& lines) override { reports << lines; }
    Transform tkrToWorking;
    QStringList reports;
    // Runs as the host hears that the process stopped; the process is still held.
    std::function<void()> onStopped;
    int started = 0;
    int stopped = 0;
};

// An owner that stays silent; its host counts process starts and stops.
class CountingOwner : public TrackerWrapperOwner {
public:
    UBMessenger* GetMessenger() override { return &host; }
    void OnBeamBreak() override {}
    void OnBeamReturn() override {}
    void OnBeamSetIFM() override {}
    void OnBeamSetADM() override {}
    void OnSmallAuxLightGreen() override {}
    void OnSmallAuxLightRed() override {}
    void OnSmallAuxLightYellow() override {}
    void SetQuietMode(bool) override {}
    void SetQuietModeMin(bool) override {}
    void SetQuietModeMinVal(double) override {}
    bool ADMSearchLock(TkrProcessEndState&, double, double, long) override { return false; }

    CountingHost host;
};

// A wrapper over the recording simulator with a host that counts.
class ProcessFixture : public ::testing::Test {
protected:
    void SetUp() override {
        wrapper.SetOwner(&owner);
        UseTrackerType(5);
    }
    void TearDown() override {
        manager()->ClearProcess();
        wrapper.SetOwner(nullptr);
    }

    void UseTrackerType(int type) {
        wrapper.ReplaceDriver(
            [this](TrackerLLCallBack* callback) { return new RecordingSim(callback, &stops); },
            type);
    }
    ActiveProcessManager* manager() const { return wrapper.GetProcessManager(); }
    RecordingSim* driver() const { return static_cast<RecordingSim*>(wrapper.GetDriver()); }
    NotificationObject* held() const { return manager()->GetProcess(); }
    int endCode() const { return held()->GetEndState().ProcessEndCode; }

    // Runs the held process in the progress dialog as the wrapper does; a
    // dialog that is still open after `dialogLimitMs` is closed as a failure.
    int RunDialog(DProg& dialog) {
        QPointer<DProg> guarded(&dialog);
        QTimer::singleShot(dialogLimitMs, &dialog, [guarded] {
            ADD_FAILURE() << "the progress dialog did not end";
            if (guarded)
                guarded->close();
        });
        return dialog.DoModal();
    }
    int RunDialog() {
        DProg dialog(&wrapper, manager());
        return RunDialog(dialog);
    }

    // Real time a run may take before the dialog counts as stuck; long runs
    // on a busy machine set more.
    int dialogLimitMs = 5000;
    QList<int> stops;
    CountingOwner owner;
    TrackerWrapper wrapper;
    Probe probe;
};
