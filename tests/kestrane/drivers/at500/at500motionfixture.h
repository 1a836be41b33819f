#pragma once
// A plain AT500 driver holding the simulated AT500 on a virtual clock, its
// sinks advised, reporting to a host that can run without hardware and
// whose process may be running.
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/simfixture.h"
#include "vendor/lmf/simstate.h"

#include <QCoreApplication>
#include <QTimer>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{' << texts.join(QStringLiteral("; ")).toStdString() << '}';
}

class MotionCallBack : public RecordingCallBack {
public:
    bool withoutHardware = false;
    // A running process answers the pause with a stable position.
    bool processRunning = false;
    bool IsRunWithoutHardwareSet() override {
        RecordingCallBack::IsRunWithoutHardwareSet();
        return withoutHardware;
    }
    bool PauseProcessAndWaitForStable() override {
        RecordingCallBack::PauseProcessAndWaitForStable();
        return processRunning;
    }
};

class At500MotionTest : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        Connect();
    }
    void TearDown() override {
        driver.reset();
        Units::toolBarModeOn = false;
        LmfSimFixture::TearDown();
    }
    // A new driver on fresh trackers, for the next case of a table.
    void Fresh() {
        driver.reset();
        lmf::SimTracker::ResetAll();
        lmf::DeliverQueuedEvents();
        callback.calls.clear();
        callback.withoutHardware = false;
        callback.processRunning = false;
        callback.userInteractionMode = 0;
        Connect();
    }
    static void Deliver() {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Runs `work` once the event loop turns, inside the operation's wait;
    // nothing may deliver posted events before the operation starts.
    static void During(std::function<void()> work) { QTimer::singleShot(0, std::move(work)); }
    QStringList ArgsOf(const QString& name) const {
        QStringList found;
        for (const auto& call : callback.CallsOf(name))
            found.append(call.args.join(QLatin1Char(',')));
        return found;
    }
    QStringList Reports() const { return ArgsOf(QStringLiteral("OnReportDataAvailable")); }
    QStringList LmfCalls(const QString& prefix) const {
        QStringList calls;
        for (const QString& entry : sim->Log())
            if (entry.startsWith(prefix))
                calls.append(entry);
        return calls;
    }
    // The beam off any target, the tracker not ready: a later lock is news.
    void LoseTarget() {
        sim->BreakBeam();
        sim->PlaceTarget(180.0, 90.0, 5.0);
        sim->RestoreBeam();
        Deliver();
    }
    void UseReflector(Reflector reflector) {
        reflector.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(reflector);
    }
    double HeadH() const { return sim->State()->headH; }
    double HeadV() const { return sim->State()->headV; }

    UnitsGuard units;
    MessageBoxScript boxes;
    MotionCallBack callback;
    std::unique_ptr<RuvavLMFAT500LowLevel> driver;
    std::shared_ptr<lmf::SimTracker> sim;

private:
    void Connect() {
        sim = lmf::SimTracker::Find(QStringLiteral("at500simulator"));
        driver = std::make_unique<RuvavLMFAT500LowLevel>(&callback);
        driver->m_pTracker = ConnectInDriverUnits(QStringLiteral("at500simulator"));
        driver->AdviseLmfEventSinks(RuvavLMFBase::kModelAT500);
        Deliver();
        driver->reflectors->Clear();
        callback.calls.clear();
        sim->ClearLog();
    }
};
