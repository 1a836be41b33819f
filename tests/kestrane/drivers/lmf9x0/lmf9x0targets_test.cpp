// The AT960/930 following the targets, probes and tips chosen on the
// simulated AT960: the host's active reflector, its target match, the beam
// flags, the no-tip message by firmware, the hand-over of scanners, and tips
// deselected by name.
#include "lmf9x0measurefixture.h"
#include "vendor/lmf/simtracker.h"
#include "vendor/rds/rdsservice.h"

using namespace lmf;

namespace {

Reflector Named(const QString& name, bool sixD = false) {
    Reflector r;
    r.name = name;
    r.is6D = sixD;
    return r;
}

} // namespace

// The host lists probes both as plain names and as name~tip, and the tracker's targets match that
// list to different degrees: Bare has no tips but a host definition, AP21 has neither tips nor a
// definition, and Surface is neither reflector nor probe.
class Lmf9x0TargetsTest : public Lmf9x0MeasureTest {
public:
    void SetUp() override {
        Lmf9x0MeasureTest::SetUp();
        driver->reflectors->Clear();
        for (const char* name :
             {"Plain RRR", "RRR~1.5", "T-Probe 7~Tip1", "T-Probe 7~Tip2 M2", "T-Probe 7", "Bare"}) {
            Reflector r = Named(QString::fromLatin1(name));
            driver->reflectors->AddReflector(r);
        }
        sim->AddProbe(QStringLiteral("T-Probe 7"), {{"Tip1", 999}, {"Tip2", 999}}, 2);
        sim->AddProbe(QStringLiteral("AP21"), {}, 0);
        sim->AddProbe(QStringLiteral("Bare"), {}, 1);
        sim->AddScanTarget(QStringLiteral("Surface"), SimTargetKind::Surface);
    }
    LmfPtr<LmfTarget> Target(const char* name) {
        return driver->lmfTracker->Targets()->FindByName(QString::fromLatin1(name));
    }
    void Activate(const char* name, bool sixD) {
        Reflector r = Named(QString::fromLatin1(name), sixD);
        r.isActive = true;
        // r is a local copy, so its flags reach the host's list only through SetReflector; the
        // name is then enough to make it the active one.
        driver->reflectors->SetReflector(r);
        driver->reflectors->SetActiveReflectorByName(r.name);
    }
    QString Active() const { return driver->reflectors->GetActiveReflectorName(); }
    // The probe's tips left without an active one.
    void NoActiveTip(const char* probe) {
        // Works on the first tip only, and so relies on that one being active, as Tip1 of T-Probe
        // 7 is.
        Target(probe).Query<LmfProbe>()->Tips()->Item(0).Query<LmfSelectableTip>()->Deactivate();
    }
};

TEST_F(Lmf9x0TargetsTest, TheSelectedTargetDecidesTheHostsReflector) {
    struct Case {
        const char* name;
        std::function<void(Lmf9x0TargetsTest&)> arrange;
        const char* target;
        QString active;
        // Either -1 or 5. The loop plants 5 before the selection and folds other values into it,
        // so 5 means the index was not reset and -1 means it was.
        int tipIndex;
        int boxes;
        bool told; // the host's target match posted
    };
    const Case cases[] = {
        {"a target of neither kind changes nothing",
         [](Lmf9x0TargetsTest& t) { t.Activate("Plain RRR", false); }, "Surface", "Plain RRR", 5, 0,
         false},
        {"a reflector after a 6D one: the reflector of the last name",
         [](Lmf9x0TargetsTest& t) {
             // The 6D reflector is active while activeReflectorName still holds the reflector used
             // earlier. Selecting a plain reflector then has to bring that name back, here Plain
             // RRR, although the target's own name is RRR 1.5in.
             t.Activate("T-Probe 7~Tip1", true);
             t.driver->activeReflectorName = QStringLiteral("Plain RRR");
         },
         "RRR 1.5in", "Plain RRR", -1, 0, true},
        {"a reflector after a 6D one, the name unknown: the default size and RRR",
         [](Lmf9x0TargetsTest& t) {
             t.Activate("T-Probe 7~Tip1", true);
             // Gone is not in the host's list, so the remembered name cannot be restored and the
             // choice falls to RRR~1.5.
             t.driver->activeReflectorName = QStringLiteral("Gone");
         },
         "RRR 1.5in", "RRR~1.5", -1, 0, true},
        {"a T-Probe without a tip, the beam off, firmware 2.2.3: the no-tip box",
         [](Lmf9x0TargetsTest& t) {
             t.NoActiveTip("T-Probe 7");
             t.LoseTarget();
             t.driver->m_Status.validDistance = false;
             // This row and the next differ in the version alone: 2.2.3 gives one box and 2.2.4
             // gives none, so the comparison has to reach the third part of the version.
             t.driver->firmwareVersion = {2, 2, 3, 0};
         },
         "T-Probe 7", "T-Probe 7", 5, 1, true},
        {"the same on firmware 2.2.4: no box",
         [](Lmf9x0TargetsTest& t) {
             t.NoActiveTip("T-Probe 7");
             t.LoseTarget();
             t.driver->m_Status.validDistance = false;
             t.driver->firmwareVersion = {2, 2, 4, 0};
         },
         "T-Probe 7", "T-Probe 7", 5, 0, true},
        {"a probe with an active tip leaves it to the tip's event",
         [](Lmf9x0TargetsTest& t) { t.Activate("Plain RRR", false); }, "T-Probe 7", "Plain RRR", 5,
         0, false},
        {"a probe without tips takes its definition",
         [](Lmf9x0TargetsTest& t) { t.Activate("Plain RRR", false); }, "Bare", "Bare", 5, 0, true},
        {"a probe without tips and without a definition",
         [](Lmf9x0TargetsTest& t) { t.Activate("Plain RRR", false); }, "AP21", "Plain RRR", 5, 1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        c.arrange(*this);
        driver->activeTipIndex = 5;
        // The script may already hold boxes from the setup or from earlier rounds, so only the
        // difference belongs to this case.
        const int before = boxes.Boxes().size();
        callback.calls.clear();
        driver->OnLmfTargetSelected(driver->lmfTracker->Targets(), Target(c.target));
        // The host is told by a posted event, so the queue has to be emptied before the callback
        // is counted.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Active(), c.active);
        EXPECT_EQ(driver->activeTipIndex == -1 ? -1 : 5, c.tipIndex);
        EXPECT_EQ(int(boxes.Boxes().size()) - before, c.boxes);
        EXPECT_EQ(callback.Count("SetActiveTargetToMatchActiveReflector") > 0, c.told);
    }
}

TEST_F(Lmf9x0TargetsTest, AScannerProbeWithoutTipsGoesToTheScannerLinkAfterASecond) {
    const auto service = Ruvav::Rds::Sim::Service::Start();
    Reflector scanner = Named(QStringLiteral("AP21"));
    driver->reflectors->AddReflector(scanner);
    driver->rdsAutoSwitching = true;
    const quint32 start = Now();
    // Stays 0 if no Connect request comes, which fails the check for at least 1000 below, so a
    // missing request is caught as well as an early one.
    quint32 connected = 0;
    service->onRequest = [&](const QString& request) {
        if (request.startsWith(QStringLiteral("Connect ")))
            connected = Now() - start;
    };
    driver->OnLmfTargetSelected(driver->lmfTracker->Targets(), Target("AP21"));
    EXPECT_GE(connected, 1000u);
    EXPECT_TRUE(driver->scannerActive);
    EXPECT_FALSE(driver->m_Status.started);
    // The driver goes first, while the service it is linked to is still running. The request
    // callback above refers to local variables, so no request may come after the test has ended.
    driver.reset();
    Ruvav::Rds::Sim::Service::Stop();
}

TEST_F(Lmf9x0TargetsTest, ATipIsLookedUpByItsNameAndNumber) {
    struct Case {
        const char* name;
        int tip;
        QString active;
    };
    for (const Case& c : {Case{"number 1 by name alone", 0, "T-Probe 7~Tip1"},
                          Case{"number 2 with its suffix", 1, "T-Probe 7~Tip2 M2"}}) {
        SCOPED_TRACE(c.name);
        // Back to a reflector that is no tip, so that a round cannot pass on the name left by the
        // one before.
        Activate("Plain RRR", false);
        const auto probe = Target("T-Probe 7");
        // The handler also depends on the selected target, so the probe has to be selected and the
        // selection delivered first. With a reflector selected, as at the end of this test, the
        // host's reflector changes but no beep follows.
        probe.Query<LmfProbe>()->Select();
        Deliver();
        driver->OnLmfActiveTipChanged(probe.Query<LmfProbe>()->Tips()->Item(c.tip));
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(Active(), c.active);
    }

    // The selected target no probe: the reflector step only.
    Activate("Plain RRR", false);
    Target("RRR 1.5in").Query<LmfReflector>()->Select();
    Deliver();
    callback.calls.clear();
    driver->activeProbeName = QStringLiteral("T-Probe 7");
    driver->OnLmfActiveTipChanged(Target("T-Probe 7").Query<LmfProbe>()->Tips()->Item(0));
    EXPECT_EQ(Active(), QStringLiteral("T-Probe 7~Tip1"));
    EXPECT_EQ(callback.Count("BeepUser"), 0);
}

TEST_F(Lmf9x0TargetsTest, DeselectActiveProbeTipByNameTouchesOnlyTheActiveTip) {
    const auto tips = Target("T-Probe 7").Query<LmfProbe>()->Tips();
    // Tip1 is active, Tip2 is not: both are found under the names the reload
    // gave them, only Tip1 is deselected.
    EXPECT_TRUE(driver->DeselectActiveProbeTipByName(QStringLiteral("T-Probe 7~Tip2 M2")));
    // Finding the tip is enough for true: Tip2 is found but not active, so nothing is sent. The
    // call count goes from 0 to 1 with Tip1, and Tip9, which does not exist, gives false.
    EXPECT_TRUE(LmfCalls(QStringLiteral("LmfSelectableTip.Deactivate")).isEmpty());
    EXPECT_TRUE(driver->DeselectActiveProbeTipByName(QStringLiteral("T-Probe 7~Tip1")));
    EXPECT_EQ(LmfCalls(QStringLiteral("LmfSelectableTip.Deactivate")).size(), 1);
    EXPECT_FALSE(tips->Selected());
    EXPECT_FALSE(driver->DeselectActiveProbeTipByName(QStringLiteral("T-Probe 7~Tip9")));
}

// The T-Probe as the reload makes it: its definition measured without a tip
// is one the tracker cannot select. Left without its tip, by the operator or
// by a selection, the probe is measured without one until a tip is chosen.
TEST_F(Lmf9x0TargetsTest, AProbeLeftWithoutATipIsMeasuredWithoutOneUntilATipIsChosen) {
    using Step = std::function<void(Lmf9x0TargetsTest&)>;
    struct Case {
        const char* name;
        Step take; // what the tracker held before
        QString before;
        Step leave;
    };
    const auto probe = [](Lmf9x0TargetsTest& t) { return t.Target("T-Probe 7").Query<LmfProbe>(); };
    const auto tip = [&](Lmf9x0TargetsTest& t, int index) {
        probe(t)->Tips()->Item(index).Query<LmfSelectableTip>()->Select();
    };
    const Case cases[] = {
        {"the tip removed on the tracker",
         [&](Lmf9x0TargetsTest& t) {
             probe(t)->Select();
             // The selection of the probe is delivered before the tip is chosen, so the driver
             // handles the two in that order.
             Deliver();
             tip(t, 0);
         },
         QStringLiteral("T-Probe 7~Tip1"),
         [](Lmf9x0TargetsTest& t) {
             // Changes the tracker's state; the event that tells the driver is raised by hand
             // below, with no tip object in it.
             t.sim->SetSelectedTip(QStringLiteral("T-Probe 7"), QString());
             const auto targets = t.Objects().targets;
             t.sim->RaiseEvent(LmfPtr<LmfUnknown>(targets), LmfTargetsEvents::kIid,
                               LmfTargetsEvents::ActiveTipChanged,
                               {sim::Obj(targets), sim::NoObj()});
         }},
        {"the probe selected without a tip",
         [](Lmf9x0TargetsTest& t) { t.Target("RRR 1.5in").Query<LmfReflector>()->Select(); },
         QStringLiteral("RRR 1.5in"),
         [&](Lmf9x0TargetsTest& t) {
             t.sim->SetSelectedTip(QStringLiteral("T-Probe 7"), QString());
             probe(t)->Select();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(driver->ReloadMfcrReflectorsAndProbes(false));
        Reflector tipless;
        ASSERT_TRUE(driver->reflectors->GetReflector(QStringLiteral("T-Probe 7"), tipless));
        // The case rests on this: the reload has to mark the definition without a tip as not
        // selectable, and the host still has to end up on it below.
        ASSERT_FALSE(tipless.isSelectable);
        c.take(*this);
        Deliver();
        // Checked before the step, so that T-Probe 7 afterwards is the effect of leave and not the
        // state it started from.
        ASSERT_EQ(Active(), c.before);

        callback.calls.clear();
        c.leave(*this);
        Deliver();
        EXPECT_EQ(Active(), QStringLiteral("T-Probe 7"));
        EXPECT_GT(callback.Count("SetActiveTargetToMatchActiveReflector"), 0);

        // A tip chosen later is measured again.
        tip(*this, 1);
        Deliver();
        EXPECT_EQ(Active(), QStringLiteral("T-Probe 7~Tip2 M2"));
    }
}
