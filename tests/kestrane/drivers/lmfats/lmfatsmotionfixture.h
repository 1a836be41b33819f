#pragma once
// A driver of a row started on the row's simulated tracker with the beam on
// a reflector 5 m straight ahead, taken as a real tracker (its moves are
// waited for), on a virtual clock; a host whose answers the tests choose.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/reflectorwrapper.h"
#include "lmfatsfixture.h"
#include "lmfatsplacedhost.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/lmftestkit.h"
#include "support/lmf/simfixture.h"
#include "ulvo/transform.h"
#include "vendor/lmf/simstate.h"

#include <QCoreApplication>
#include <QTimer>
#include <functional>
#include <memory>

// The host: without hardware or not, its tracker-to-world transform, the
// answers of its stable wait and of its point measurement, and what runs
// when it measures a point.
class MotionHost : public LmfAtsPlacedHost {
public:
    bool stableAnswer = true;
    bool pointAnswer = true;
    std::function<void()> onPoint;
    std::function<void(const QString&)> onStatusText;

    bool SetStatusText(const QString& text) override {
        if (onStatusText)
            onStatusText(text);
        return RecordingCallBack::SetStatusText(text);
    }

    bool PauseProcessAndWaitForStable() override {
        RecordingCallBack::PauseProcessAndWaitForStable();
        return stableAnswer;
    }
    bool GetPtUsingVXIPParamsAndSendToVX() override {
        RecordingCallBack::GetPtUsingVXIPParamsAndSendToVX();
        if (onPoint)
            onPoint();
        return pointAnswer;
    }
};

class LmfAtsMotionTest : public lmf::test::LmfSimFixture,
                         public ::testing::WithParamInterface<LmfAtsDriverRow> {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        driver = GetParam().make(&host);
        driver->SetRunInSimulation();
        ASSERT_TRUE(driver->StartTracker());
        sim = lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator));
        sim->PlaceTarget(0.0, 90.0, 5.0);
        Deliver();
        ASSERT_TRUE(sim->IsLocked());
        ASSERT_TRUE(driver->m_status.validDistance);
        driver->StartParams().connectToTracker = true;
        UseReflector(Plain(3));
        Settle();
    }
    void TearDown() override {
        driver.reset();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        LmfSimFixture::TearDown();
    }
    // A new driver on a fresh tracker, for the next case.
    void Fresh() {
        TearDown();
        SetUp();
    }
    void Settle() {
        host.calls.clear();
        host.handOffs.clear();
        sim->ClearLog();
        AppLog::TakeRecentLines();
    }
    static void Deliver() {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Runs `work` once the event loop turns, inside the operation's wait.
    static void During(std::function<void()> work) { QTimer::singleShot(0, std::move(work)); }
    // Runs `work` once `ms` of clock time have passed inside a wait.
    void After(quint32 ms, std::function<void()> work) {
        const quint32 at = Now() + ms;
        // The step reaches itself weakly; only the pending timer keeps it alive.
        auto step = std::make_shared<std::function<void()>>();
        std::weak_ptr<std::function<void()>> self = step;
        *step = [this, at, work = std::move(work), self] {
            if (Now() >= at)
                work();
            else if (const auto again = self.lock())
                QTimer::singleShot(0, [again] { (*again)(); });
        };
        QTimer::singleShot(0, [step] { (*step)(); });
    }
    static Reflector Plain(std::int32_t type, const char* name = "RRR 1.5") {
        Reflector r;
        r.name = QString::fromLatin1(name);
        r.reflectorType = type;
        r.isMfcr = false;
        return r;
    }
    void UseReflector(Reflector reflector) {
        reflector.isActive = true;
        driver->reflectors->Clear();
        driver->reflectors->AddReflector(reflector);
    }
    // The beam off any target and the tracker not ready to measure.
    void LoseTarget() {
        sim->BreakBeam();
        sim->PlaceTarget(180.0, 90.0, 5.0);
        sim->RestoreBeam();
        Deliver();
    }
    QStringList LmfCalls(const QString& prefix) const { return SimCallsStartingWith(*sim, prefix); }
    QStringList Args(const char* name) const {
        QStringList args;
        for (const auto& call : host.CallsOf(QString::fromLatin1(name)))
            args.append(call.args.first());
        return args;
    }
    QStringList ReportLines() const {
        QStringList lines;
        for (const auto& call : host.CallsOf(QStringLiteral("OnReportDataAvailable")))
            lines.append(call.args.join(QString()));
        return lines;
    }
    bool IsAtsL() const { return dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get()) != nullptr; }
    // The flag that ends the motion waits (every Stop sets it), and the one
    // that does not (a Stop sets it unless the process ended well).
    bool& MotionFlag() { return driver->stopFlag; }
    bool& OtherFlag() { return driver->abortFlag; }
    double HeadH() const { return sim->State()->headH; }
    double HeadV() const { return sim->State()->headV; }
    // A point `distance` metres out at the host's horizontal and vertical
    // angles, as the host hands points to the moves.
    static Vector At(double distance, double horizontal, double vertical) {
        return Vector(distance, horizontal, vertical).RTPtoXYZ();
    }

    UnitsGuard units;
    MessageBoxScript boxes;
    MotionHost host;
    std::unique_ptr<LmfAtsDriverBase> driver;
    std::shared_ptr<lmf::SimTracker> sim;
};
