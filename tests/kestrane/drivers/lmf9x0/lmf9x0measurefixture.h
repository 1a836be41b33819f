#pragma once
// An AT960/930 driver started on the simulated AT960 and locked on its
// target, on a virtual clock, reporting to a host that keeps every point
// set it is handed; display units kept, message boxes answered.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "support/kestrane/keepingcallback.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/lmftestkit.h"
#include "support/lmf/simfixture.h"
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simmeasurement.h"
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simstate.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>

class Lmf9x0MeasureTest : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        AppLog::TakeRecentLines();
        Units::distunit = 2;
        driver = std::make_unique<RuvavLMFLowLevel>(&callback);
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        sim = lmf::SimTracker::Find(QStringLiteral("AT960Simulator"));
        Deliver();
        Lock();
        callback.calls.clear();
        callback.handOffs.clear();
        sim->ClearLog();
    }
    void TearDown() override {
        driver.reset();
        Units::toolBarModeOn = false;
        LmfSimFixture::TearDown();
    }
    void Fresh() {
        TearDown();
        SetUp();
    }
    // The beam on the target 5 m out.
    void Lock() {
        sim->PlaceTarget(0.0, 90.0, 5.0);
        driver->m_Status.validDistance = true;
        Deliver();
    }
    // The beam off any target, the tracker not ready: a later lock is news.
    void LoseTarget() {
        sim->BreakBeam();
        sim->PlaceTarget(180.0, 90.0, 5.0);
        sim->RestoreBeam();
        Deliver();
    }
    static void Deliver() {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Runs `work` once the event loop turns, inside the operation's wait.
    static void During(std::function<void()> work) { QTimer::singleShot(0, std::move(work)); }
    void UseReflector(Reflector reflector) {
        reflector.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(reflector);
    }
    lmf::LmfPtr<lmf::LmfMeasurementProfile> Profile(const QString& name) {
        return ProfileNamed(driver->lmfTracker, name);
    }
    qint32 Accuracy() {
        return Profile(QStringLiteral("Stationary"))
            .Query<lmf::LmfStationaryProfile>()
            ->Accuracy()
            ->Value();
    }
    QStringList LmfCalls(const QString& prefix) const { return SimCallsStartingWith(*sim, prefix); }
    QStringList Texts(const char* call) const {
        QStringList lines;
        for (const auto& c : callback.CallsOf(QString::fromLatin1(call)))
            lines.append(c.args.join(QString()));
        return lines;
    }
    lmf::SimObjects& Objects() const { return *sim->State()->objects; }

    UnitsGuard units;
    MessageBoxScript boxes;
    LmfHostCallBack callback;
    std::unique_ptr<RuvavLMFLowLevel> driver;
    std::shared_ptr<lmf::SimTracker> sim;
};
