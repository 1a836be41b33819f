/*
 * Records, as text, the operations that reach an AT500 driver, so that a test can compare calls as
 * strings. The overrides put their entries in one list through Note; some end there, while others
 * then run the base class, so that the driver's own work still takes place. The fixture owns the
 * callback and the driver and shares the simulated tracker. SetUp leaves the driver and the
 * tracker pointer empty, so a test calls ConnectDriver before it uses either, and Deliver whenever
 * queued events have to arrive.
 */
#pragma once
// An AT500 driver reporting to a recording callback, handed the simulated
// AT500 on a virtual clock: the driver records which of its added
// operations the event sinks reached, with their arguments.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

#include <QCoreApplication>
#include <functional>

// The driver with its added operations and the operations the shared
// bodies call recorded, each as "Name args".
class RecordingAT500 : public RuvavLMFAT500LowLevel {
public:
    using RuvavLMFAT500LowLevel::RuvavLMFAT500LowLevel;

    // Entries stand in the order of the calls. Nothing here empties the list, so counts run on
    // until a test clears it.
    QStringList calls;
    // Called with the operation's name as it is recorded.
    std::function<void(const QString&)> onCall;

    // The entry is added before the hook runs, so the hook already finds it in the list. In the
    // operations that go on to the base class, the hook runs ahead of the base body.
    void Note(const QString& call) {
        calls.append(call);
        if (onCall)
            onCall(call);
    }
    // Matches by prefix, so "Stop" also counts "StopLmfPollTimer"; pass "Stop " with the space to
    // count Stop alone.
    int Count(const QString& prefix) const {
        int n = 0;
        for (const QString& call : calls)
            n += call.startsWith(prefix) ? 1 : 0;
        return n;
    }

    void OnTargetPositionChanged(lmf::LmfPtr<lmf::LmfMeasurementResult> position) override {
        Note(QStringLiteral("OnTargetPositionChanged %1").arg(position ? "position" : "null"));
    }
    void OnMeasurementStatusChanged(short status) override {
        Note(QStringLiteral("OnMeasurementStatusChanged %1").arg(status));
    }
    void OnMeasurementArrived(lmf::LmfPtr<lmf::LmfMeasurementResults> results,
                              lmf::LmfPtr<lmf::LmfMeasurementResult> single) override {
        // A null collection is recorded as -1, which keeps it apart from an empty one, recorded as
        // 0.
        Note(QStringLiteral("OnMeasurementArrived %1 %2")
                 .arg(results ? results->Count() : -1)
                 .arg(single ? "single" : "null"));
    }
    void OnTriggeredMeasurementsArrived(
        lmf::LmfPtr<lmf::LmfTriggeredMeasurements> measurements) override {
        Note(QStringLiteral("OnTriggeredMeasurementsArrived %1").arg(measurements->Count()));
    }
    void StopLmfPollTimer() override {
        Note(QStringLiteral("StopLmfPollTimer"));
        RuvavLMFAT500LowLevel::StopLmfPollTimer();
    }
    void OnTargetSelectedChanged(lmf::LmfPtr<lmf::LmfTargets> targets,
                                 lmf::LmfPtr<lmf::LmfTarget> target) override {
        // The collection may be null but the target must not be. Both texts go into one arg call,
        // so a percent marker inside a target's name is not replaced in turn.
        Note(QStringLiteral("OnTargetSelectedChanged %1 %2")
                 .arg(targets ? "targets" : "null", target->Name()));
    }
    void ProcessActiveTipChanged(lmf::LmfPtr<lmf::LmfUnknown> tip) override {
        Note(QStringLiteral("ProcessActiveTipChanged %1").arg(tip ? "tip" : "null"));
    }
    void ReportLmfMeasurementPreconditions() override {
        Note(QStringLiteral("ReportLmfMeasurementPreconditions"));
    }
    void UpdateLmfPowerSupplyStatus() override {
        Note(QStringLiteral("UpdateLmfPowerSupplyStatus"));
    }
    void OnLmfEnvironmentalValuesChanged(double t, double p, double h, int kind,
                                         QString text) override {
        // The free text is filled in last, so that a percent marker in it cannot take a later
        // value. Numbers are in short form: 20.0 is recorded as 20.
        Note(QStringLiteral("OnLmfEnvironmentalValuesChanged %1 %2 %3 %4 %5")
                 .arg(t)
                 .arg(p)
                 .arg(h)
                 .arg(kind)
                 .arg(text));
        RuvavLMFAT500LowLevel::OnLmfEnvironmentalValuesChanged(t, p, h, kind, text);
    }
    void OnInclinationChanged(double x, double y, bool* secondFlagUp,
                              bool* firstFlagDown) override {
        // Both flags are read through their pointers, so neither may be null, and they keep the
        // values the caller gave them.
        Note(QStringLiteral("OnInclinationChanged %1 %2 %3 %4")
                 .arg(x)
                 .arg(y)
                 .arg(*secondFlagUp)
                 .arg(*firstFlagDown));
    }
    void OnBubbleReadoutArrived(double first, double second, double timeStamp, bool a,
                                bool b) override {
        // The time stamp is left out of the entry but still handed to the base class; the two
        // flags appear as 1 or 0.
        Note(QStringLiteral("OnBubbleReadoutArrived %1 %2 %3 %4")
                 .arg(first)
                 .arg(second)
                 .arg(a)
                 .arg(b));
        RuvavLMFAT500LowLevel::OnBubbleReadoutArrived(first, second, timeStamp, a, b);
    }
    bool ResetLevelMonitor() override {
        Note(QStringLiteral("ResetLevelMonitor"));
        return true;
    }
    // Reports success without writing the reference parameter, so the caller's variable stays as
    // it was.
    bool ToggleLevelMonitor(bool on, bool&) override {
        Note(QStringLiteral("ToggleLevelMonitor %1").arg(on));
        return true;
    }
    bool SetLevelCompOn(bool on, bool flag, bool report) override {
        Note(QStringLiteral("SetLevelCompOn %1 %2 %3").arg(on).arg(flag).arg(report));
        return true;
    }
    bool ReadPartTemperature(double& value) override {
        Note(QStringLiteral("ReadPartTemperature"));
        // Success is reported, so the output gets a defined value for the caller to read.
        value = 0.0;
        return true;
    }
    bool Stop(int endState) override {
        Note(QStringLiteral("Stop %1").arg(endState));
        return RuvavLMFAT500LowLevel::Stop(endState);
    }
};

class At500Fixture : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        ResetQuitMessage();
        // Drops the lines logged so far, so that a test reading the log later does not find those
        // of the setup.
        AppLog::TakeRecentLines();
    }
    void TearDown() override {
        // The driver goes first, while the simulation and the callback it points to still exist.
        // The quit message is reset after that, so one posted during destruction does not reach
        // the next test.
        driver.reset();
        ResetQuitMessage();
        LmfSimFixture::TearDown();
    }

    // A driver holding the simulated tracker at the address, its sinks advised.
    void ConnectDriver(const QString& address = QStringLiteral("at500simulator")) {
        sim = lmf::SimTracker::Find(address);
        driver = std::make_unique<RecordingAT500>(&callback);
        // The tracker is set before the sinks are advised, because the advise call is given only
        // the model.
        driver->m_pTracker = ConnectInDriverUnits(address);
        driver->AdviseLmfEventSinks(RuvavLMFBase::kModelAT500);
    }
    // Delivers the LMF events and the messages posted so far.
    static void Deliver() {
        // LMF events go first, so that messages their handlers post are delivered by the next line
        // in the same call.
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // The host's report lines, one call per entry.
    QStringList ReportLines() const {
        QStringList lines;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            lines.append(call.args.join(QString()));
        return lines;
    }

    // Declared before the driver, which holds its address, so it is destroyed after it.
    RecordingCallBack callback;
    std::unique_ptr<RecordingAT500> driver;
    std::shared_ptr<lmf::SimTracker> sim;
};
