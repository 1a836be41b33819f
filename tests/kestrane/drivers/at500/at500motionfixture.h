#pragma once
// The connected AT500 with the display units kept and every message box
// answered, and the helpers of the motion and mode tests.
#include "at500connectedfixture.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/lmftestkit.h"
#include "vendor/lmf/simstate.h"

#include <QCoreApplication>
#include <QTimer>
#include <ostream>

inline void PrintTo(const QStringList& texts, std::ostream* out) {
    *out << '{' << texts.join(QStringLiteral("; ")).toStdString() << '}';
}

class At500MotionTest : public At500ConnectedTest {
public:
    void TearDown() override {
        Units::toolBarModeOn = false;
        At500ConnectedTest::TearDown();
    }
    // Runs `work` once the event loop turns, inside the operation's wait;
    // nothing may deliver posted events before the operation starts.
    static void During(std::function<void()> work) { QTimer::singleShot(0, std::move(work)); }
    QStringList LmfCalls(const QString& prefix) const { return SimCallsStartingWith(*sim, prefix); }
    // The beam off any target, the tracker not ready: a later lock is news.
    void LoseTarget() {
        sim->BreakBeam();
        sim->PlaceTarget(180.0, 90.0, 5.0);
        sim->RestoreBeam();
        Deliver();
    }
    void UseReflector(Reflector reflector) {
        reflector.isActive = true;
        Library().Clear();
        Library().AddReflector(reflector);
    }
    double HeadH() const { return sim->State()->headH; }
    double HeadV() const { return sim->State()->headV; }

    UnitsGuard units;
    MessageBoxScript boxes;
};
