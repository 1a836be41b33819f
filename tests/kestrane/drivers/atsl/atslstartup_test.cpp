// The ATS-L's own part of the start-up on its simulated tracker: a tracker
// of another family ends the program, an open quick release is pointed
// out, the facade starts and disconnects the driver of its type, and the
// controller's targets reach the library and back.
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/lmfats/lmfatsstartfixture.h"

using namespace lmf;

// Exercises the ATS-L driver in two ways: some tests start the fixture's own driver directly, the
// others let a TkrUserBox provide one for the tracker type and start it through
// StartThroughFacade. Both run against a simulated tracker, so a test first arranges the tracker's
// name, mount or targets, then starts, and then compares the driver's state with what the
// simulator logged or selected. A choice made on the simulator after the start reaches the driver
// as an event, which Deliver passes on.
class AtslStartTest : public LmfAtsStartTest {
public:
    // The facade's driver of the ATS-L type, started on its simulator.
    RuvavLMFATSLLowLevel* StartThroughFacade(TkrUserBox& box) {
        // The type is set before GetDriver is asked; a driver of another class, or none, makes the
        // cast null, and the callers stop on that with ASSERT_NE.
        EXPECT_TRUE(box.SetTrackerType(kTypeATSL));
        auto* atsl = dynamic_cast<RuvavLMFATSLLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        if (!atsl)
            return nullptr;
        atsl->SetRunInSimulation();
        EXPECT_TRUE(box.StartTracker());
        return atsl;
    }
};

struct FamilyCase {
    QString name;
    bool started;
};

// The position of "40" in the name decides: it stands at index 2 in AT403, 3 in AT940 and 1 in
// X40, and all three end the program. In "40 ATS" it stands at index 0, which does not count, so
// the start goes on.
TEST_P(AtslStartTest, ATrackerNamedWithFortyAfterItsFirstCharacterEndsTheProgram) {
    const QList<FamilyCase> cases = {
        {QStringLiteral("AT403 Tracker"), false}, {QStringLiteral("AT940"), false},
        {QStringLiteral("X40"), false},           {QStringLiteral("40 ATS"), true},
        {QStringLiteral("ATS800"), true},
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Fresh();
        UseAddress(QStringLiteral("10.0.0.5"))
            ->SetIdentity(c.name, QStringLiteral("S-1"), QStringLiteral("ATS800"));
        MessageBoxScript boxes;
        const quint32 start = Now();
        EXPECT_EQ(driver->StartTracker(), c.started);
        EXPECT_EQ(QuitMessagePosted(), !c.started);
        EXPECT_EQ(driver->trackerName, c.name);
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        if (!c.started) {
            const QString message = c.name + QStringLiteral(" found at ip 10.0.0.5");
            EXPECT_EQ(Lines("OnReportDataAvailable"),
                      QStringList{QStringLiteral("Connection Failed|") + message});
            EXPECT_EQ(Lines("SetBufferText"), QStringList{QStringLiteral("App will close.")});
            EXPECT_EQ(Lines("SetStatusText").last(), message);
            // The refusal takes at least 3500 ms of the fixture's clock; the unsigned difference
            // stays right even if the counter wraps.
            EXPECT_GE(Now() - start, 3500u);
            EXPECT_FALSE(driver->m_bSinksAdvised) << "given up before the connections";
        }
    }
}

TEST_P(AtslStartTest, AnOpenQuickReleaseIsPointedOutOnceAndTheStartGoesOn) {
    // Nothing closes the mount again during the test, so the single box also shows that the driver
    // does not ask a second time or wait for the release to close.
    sim->SetQuickReleaseClosed(false);
    MessageBoxScript boxes;
    EXPECT_TRUE(StartOnSimulator());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, QStringLiteral("Quick Release"));
    EXPECT_EQ(
        boxes.Boxes()[0].text,
        QStringLiteral("Tracker mount Quick Release is Open!\nPlease close it, and press OK."));
    EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONEXCLAMATION));
}

TEST_P(AtslStartTest, TheFacadeStartsAndDisconnectsTheDriverOfItsType) {
    TkrUserBox box;
    auto* atsl = StartThroughFacade(box);
    ASSERT_NE(atsl, nullptr);
    EXPECT_TRUE(atsl->m_status.started);
    EXPECT_EQ(atsl->AdviseRecords().size(), 20u);
    // Clearing the log leaves only what the disconnect itself does: 19 of the 20 records are
    // withdrawn, and the one with tag 1 stays.
    sim->ClearLog();
    EXPECT_TRUE(box.GetTrackerWrapper()->DisconnectTracker());
    EXPECT_EQ(AdvisedInterfaces(sim->Log(), QStringLiteral("unadvise")).size(), 19);
    ASSERT_EQ(atsl->AdviseRecords().size(), 1u);
    EXPECT_EQ(atsl->AdviseRecords().front().tag, 1);
    EXPECT_TRUE(box.TerminateTracker());
    // The driver is still read after TerminateTracker, so it has to outlive that call; what it
    // gives up is its tracker pointer.
    EXPECT_FALSE(atsl->m_pLmfTracker);
    EXPECT_FALSE(QuitMessagePosted());
}

TEST_P(AtslStartTest, AfterTheStartTheHostsChoiceBecomesTheControllersTarget) {
    sim->ClearTargets();
    sim->AddReflector(QStringLiteral("RRR 1.5in"), 0.01905);
    sim->AddScanTarget(QStringLiteral("Surf A"), SimTargetKind::Surface);
    TkrUserBox box;
    auto* atsl = StartThroughFacade(box);
    ASSERT_NE(atsl, nullptr);
    QStringList makers;
    atsl->reflectors->GetMfcrDefNames(makers);
    EXPECT_EQ(makers, QStringList({QStringLiteral("RRR 1.5in"), QStringLiteral("Surf A")}));
    EXPECT_EQ(atsl->reflectors->GetActiveReflector().name, QStringLiteral("RRR 1.5in"));

    // The start may select a target too, so the log is emptied first and the Select found below
    // belongs to the host's choice.
    sim->ClearLog();
    EXPECT_TRUE(box.SetActiveReflectorByName(QStringLiteral("Surf A")));
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfSurfaceTarget.Select")));
    EXPECT_EQ(atsl->m_pLmfTracker->Targets()->Selected()->Name(), QStringLiteral("Surf A"));
    EXPECT_TRUE(box.TerminateTracker());
}

TEST_P(AtslStartTest, TheTargetAndTipTheOperatorPicksOnTheControllerBecomeActive) {
    sim->ClearTargets();
    sim->AddReflector(QStringLiteral("RRR 1.5in"), 0.01905);
    sim->AddScanTarget(QStringLiteral("Surf A"), SimTargetKind::Surface);
    sim->AddProbe(QStringLiteral("TP"), {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 1}}, 0);
    sim->SetProbeProduct(QStringLiteral("TP"), QStringLiteral("T-Probe"), true);
    TkrUserBox box;
    auto* atsl = StartThroughFacade(box);
    ASSERT_NE(atsl, nullptr);
    Deliver();
    const LmfPtr<LmfTargets> targets = atsl->m_pLmfTracker->Targets();

    // The selection is made on the target itself, past the facade, so the driver can learn of it
    // only from the event.
    targets->FindByName(QStringLiteral("Surf A")).Query<LmfSurfaceTarget>()->Select();
    Deliver();
    EXPECT_EQ(atsl->reflectors->GetActiveReflector().name, QStringLiteral("Surf A"));

    const auto probe = targets->FindByName(QStringLiteral("TP")).Query<LmfProbe>();
    probe->Select();
    Deliver();
    EXPECT_EQ(atsl->m_activeProbeName, QStringLiteral("TP"));
    EXPECT_EQ(atsl->reflectors->GetActiveReflector().name, QStringLiteral("Surf A"))
        << "the mounted tip decides";
    // Tips count from zero, so item 1 is B, and the library's name joins probe and tip as TP~B
    // with M2 behind it.
    probe->Tips()->Item(1)->Select();
    Deliver();
    EXPECT_EQ(atsl->reflectors->GetActiveReflector().name, QStringLiteral("TP~B M2"));
    EXPECT_TRUE(box.TerminateTracker());
}

INSTANTIATE_TEST_SUITE_P(Atsl, AtslStartTest, ::testing::Values(kLmfAtsDriverRows[0]),
                         LmfAtsRowName);
