#pragma once
// The wrapper's processes over the simulator: a simulator that logs the
// commands the wrapper and its processes give it (not the calls it makes to
// itself), a wrapper with a recording owner over it, and a watchdog that
// closes a progress dialog that never ends.
#include "framework/waits.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/process/dprog.h"
#include "support/kestrane/commandloggingsim.h"
#include "support/kestrane/testowner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

class LoggingSim : public CommandLoggingSim {
public:
    explicit LoggingSim(TrackerLLCallBack* callback) : CommandLoggingSim(callback, false) {
        settings.updateRateWhenNotMeasuring = 10.0;
    }

    // The temporal scan starts and returns, as a driver that scans in the
    // background does, instead of scanning inside the call.
    bool scanInBackground = false;

    // Started with its reflectors (the nest active), locked on with a
    // valid distance.
    void Lock() {
        ReloadMfcrReflectorsAndProbes(false);
        simStatus->started = true;
        simStatus->onRetro = true;
        simStatus->validDistance = true;
        simStatus->tracking = true;
    }
    // The beam lost: no target, no distance.
    void BreakBeam() {
        simStatus->onRetro = false;
        simStatus->validDistance = false;
        simStatus->tracking = false;
        UpdateBeamState();
    }

    bool DisconnectTracker() override {
        return Run(QStringLiteral("DisconnectTracker()"),
                   [&] { return SimLowLevel::DisconnectTracker(); });
    }
    bool TerminateTracker() override {
        return Run(QStringLiteral("TerminateTracker()"),
                   [&] { return SimLowLevel::TerminateTracker(); });
    }
    void TellTkrToInitAtStartUp() override {
        Run(QStringLiteral("TellTkrToInitAtStartUp()"), [&] {
            SimLowLevel::TellTkrToInitAtStartUp();
            return true;
        });
    }
    bool HasHome(double value) override {
        return Run(QStringLiteral("HasHome(%1)").arg(value),
                   [&] { return SimLowLevel::HasHome(value); });
    }
    bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                             bool pauseAtBeamBreak) override {
        return Run(QStringLiteral("MeasureTemporalScan(%1,%2,%3,%4)")
                       .arg(rate)
                       .arg(samples)
                       .arg(pointLimit)
                       .arg(pauseAtBeamBreak),
                   [&] {
                       return scanInBackground || SimLowLevel::MeasureTemporalScan(
                                                      rate, samples, pointLimit, pauseAtBeamBreak);
                   });
    }
    bool ToggleSendReflectorPositions(bool on) override {
        return Run(QStringLiteral("ToggleSendReflectorPositions(%1)").arg(on),
                   [&] { return SimLowLevel::ToggleSendReflectorPositions(on); });
    }
    bool PollPosition(Vector& dhv, bool flag) override {
        return Run(QStringLiteral("PollPosition(%1)").arg(flag),
                   [&] { return SimLowLevel::PollPosition(dhv, flag); });
    }
    void PopWeatherManualInputDlg() override {
        commands << QStringLiteral("PopWeatherManualInputDlg()");
    }
    bool Stop(int endState) override {
        commands << QStringLiteral("Stop(%1)").arg(endState);
        return SimLowLevel::Stop(endState);
    }
};

// A wrapper over the logging simulator with a recording owner. The owner is
// declared first: the wrapper may report to it while it goes.
struct SimWrapper {
    explicit SimWrapper(int trackerType = 5) {
        wrapper.SetOwner(&owner);
        UseTrackerType(trackerType);
    }

    LoggingSim& UseTrackerType(int trackerType) {
        wrapper.ReplaceDriver(
            [this](TrackerLLCallBack* callback) {
                sim = new LoggingSim(callback);
                return sim;
            },
            trackerType);
        return *sim;
    }

    // The progress dialogs the host was told of.
    int DialogsRun() const { return owner.messenger.Count(QStringLiteral("OnProcessStopped")); }

    TestOwner owner;
    TrackerWrapper wrapper;
    LoggingSim* sim = nullptr;
};

// The open progress dialog, or null.
inline DProg* OpenProgressDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<DProg*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Closes a progress dialog still open after ten seconds, as a failure, so a
// process that never ends cannot hang the test.
class DialogWatchdog {
public:
    DialogWatchdog() {
        QTimer::singleShot(10000, &m_context, [] {
            if (DProg* dialog = OpenProgressDialog()) {
                ADD_FAILURE() << "the progress dialog did not end";
                dialog->EndCancel();
            }
        });
    }

private:
    QObject m_context;
};

// Pumps messages until the condition holds or `seconds` have passed.
inline bool PumpUntil(const std::function<bool()>& condition, double seconds = 5.0) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > seconds * 1000.0)
            return false;
        Delay(0.01, 1);
    }
    return true;
}
