// Start-up's choices before the tracker starts: the tracker type the
// simulate option leaves, and what the command line makes of the tracker's
// address and the ping.
#include "apptestkit.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/dialogs/startparamsservices.h"
#include "ulvo/hostlink/packets_link.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/vxtracker.h"

using namespace apptest;

namespace {

// One row of the tracker type table. An empty settingsFile means the name set beforehand has to
// survive the call, not that the name becomes empty.
struct SetupCase {
    int signedOn;
    bool simulate;
    int type; // the tracker service's type afterwards
    QString settingsFile;
};

// Pings answered by the test; each address asked is kept.
class PingRecorder {
public:
    // The runner keeps a pointer to this object, so the recorder has to outlive every ping made
    // while it is installed. Each address is noted before the fixed answer is returned, so an
    // unanswered ping is recorded too.
    explicit PingRecorder(bool answer) {
        StartParamsServices::SetPingRunner([this, answer](const QString& address) {
            addresses << address;
            return answer;
        });
    }
    // Replaces the runner that points at this object before its memory goes. Copying is ruled out
    // below because a copy's destructor would take away the runner while the first recorder still
    // counts on it.
    ~PingRecorder() { StartParamsServices::SetPingRunner({}); }
    PingRecorder(const PingRecorder&) = delete;
    PingRecorder& operator=(const PingRecorder&) = delete;

    QStringList addresses;
};

// Two ways to be signed on: SignedOnAs hands the acknowledgement straight to the instrument, which
// is enough to choose a type, while SignOn makes a real loopback connection, needed where the link
// flag, the command line or packets to the host matter.
class StartUpChoicesTest : public AppTest {
protected:
    // The host's acknowledgement as the instrument hears it, the type set as
    // the sign-on sets it.
    static void SignedOnAs(CVantorelApp& app, int code) {
        // The acknowledgement goes first, because the type given to the tracker service is read
        // back from the instrument that has just handled it.
        VXIPSignOnAcknowledged ack;
        ack.code = WORD(code);
        app.GetInstrumentObject()->OnSignOnAcknowledged(&ack);
        app.GetTrackerService()->SetTrackerType(
            app.GetInstrumentObject()->GetSignedOnTrackerType());
    }

    // Signs on over loopback with the command line given.
    static bool SignOn(CVantorelApp& app, Host& host, const QStringList& options) {
        VXTracker& tracker = *app.GetInstrumentObject();
        // The host's link comes first, then the options. Parsing has to precede ConnectAndSignOn,
        // which has no arguments and so depends on what the socket has kept.
        tracker.GetCmdLineSocket().ParseCommandLine(QStringList{host.Link()} + options);
        return tracker.ConnectAndSignOn();
    }

    static bool StartParamsAsked(const QStringList& log) {
        // The dialog is recognised by the line its cancelling leaves in the log. Callers take the
        // recent lines just before the step under test, so that what sign-on logged isn't
        // searched.
        return log.join('\n').contains(QStringLiteral("cancelled: no operator"));
    }
};

// A host code for each signed-on type of the table.
int CodeOf(int type) {
    // Type 25 is the one left to the default. A new row with another type would also get 214, and
    // the check of the signed-on type in the table test would then stop it.
    switch (type) {
    case 1:
        return 43;
    case 14:
        return 154;
    case 16:
        return 182;
    case 20:
        return 141;
    case 23:
        return 207;
    default:
        return 214;
    }
}

} // namespace

TEST_F(StartUpChoicesTest, TheSimulateOptionChoosesTheSimulatorOrLetsTheDriverSimulate) {
    const QString simulation = QStringLiteral("VX_Simulation_TkrSettings.bin");
    const QString totalStation = QStringLiteral("VX_TotalStationSimulation_TkrSettings.bin");
    // The simulate option changes the type in two rows only: 1 becomes 5 and 20 becomes 24, each
    // with its own settings file. Types 14, 16, 23 and 25 keep both their type and the file name.
    const SetupCase cases[] = {
        {1, false, 1, {}},   {1, true, 5, simulation},     {14, false, 14, {}},
        {14, true, 14, {}},  {16, false, 16, {}},          {16, true, 16, {}},
        {20, false, 20, {}}, {20, true, 24, totalStation}, {23, false, 23, {}},
        {23, true, 23, {}},  {25, false, 25, {}},          {25, true, 25, {}},
    };
    for (const SetupCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "signed on " << c.signedOn << ", simulate " << c.simulate);
        // A new program for each row, so that a type or file name set by one row can't make the
        // next one pass.
        CVantorelApp app;
        SignedOnAs(app, CodeOf(c.signedOn));
        // Checks the host code chosen by CodeOf before anything is concluded from the row: a wrong
        // code would otherwise look like a wrong choice by SetupTrackerType.
        ASSERT_EQ(app.GetInstrumentObject()->GetSignedOnTrackerType(), c.signedOn);
        // A marker name that no row expects, which shows whether SetupTrackerType wrote the name
        // or left it alone.
        app.GetInstrumentObject()->m_settingsFileName = QStringLiteral("before.bin");
        EXPECT_TRUE(app.SetupTrackerType(c.simulate));
        EXPECT_EQ(app.GetTrackerService()->GetTrackerType(), c.type);
        EXPECT_EQ(app.GetInstrumentObject()->m_settingsFileName,
                  c.settingsFile.isEmpty() ? QStringLiteral("before.bin") : c.settingsFile);
    }
}

TEST_F(StartUpChoicesTest, WithoutAHostLinkTheStartParametersAreAskedAndNothingIsPinged) {
    PingRecorder ping(true);
    Host host(43);
    CVantorelApp app;
    ASSERT_TRUE(SignOn(app, host, {QStringLiteral("--ip=10.0.0.5")}));
    // Signing on needs the link, so the flag is cleared only afterwards. The address on the
    // command line is then there but must not be used.
    app.GetInstrumentObject()->GetCmdLineSocket().SetLinkFlag(0);
    AppLog::TakeRecentLines();
    // Starts as true so that the false expected below proves the call wrote it. The later tests
    // likewise start from the opposite value where the result is what they check.
    bool simulate = true;
    // No operator cancels the start parameters, and that ends the start.
    EXPECT_FALSE(app.ResolveTrackerAddress(simulate));
    EXPECT_FALSE(simulate);
    EXPECT_TRUE(StartParamsAsked(AppLog::TakeRecentLines()));
    EXPECT_TRUE(ping.addresses.isEmpty());
    // Asked before the tracker type is set up: it is still the signed-on one.
    EXPECT_EQ(app.GetTrackerService()->GetTrackerType(), 1);
}

TEST_F(StartUpChoicesTest, TheCommandLinesAddressIsPingedUnlessSimulating) {
    {
        PingRecorder ping(true);
        Host host(43);
        CVantorelApp app;
        ASSERT_TRUE(SignOn(app, host, {QStringLiteral("--ip=10.0.0.5")}));
        AppLog::TakeRecentLines();
        bool simulate = true;
        EXPECT_TRUE(app.ResolveTrackerAddress(simulate));
        EXPECT_FALSE(simulate);
        EXPECT_EQ(ping.addresses, QStringList{QStringLiteral("10.0.0.5")});
        EXPECT_EQ(app.GetInstrumentObject()->GetCmdLineSocket().GetLinkFlag(), 1);
        EXPECT_FALSE(StartParamsAsked(AppLog::TakeRecentLines()));
    }
    {
        // The same address with the simulate option added: the call still succeeds, but turns
        // simulate on and asks for no ping.
        PingRecorder ping(true);
        Host host(43);
        CVantorelApp app;
        ASSERT_TRUE(
            SignOn(app, host, {QStringLiteral("--ip=10.0.0.5"), QStringLiteral("--simulate")}));
        bool simulate = false;
        EXPECT_TRUE(app.ResolveTrackerAddress(simulate));
        EXPECT_TRUE(simulate);
        EXPECT_TRUE(ping.addresses.isEmpty());
    }
}

TEST_F(StartUpChoicesTest, AnEmptyAddressIsNotPinged) {
    PingRecorder ping(true);
    // Type 2 has no driver here, so the tracker service has no address.
    Host host(19);
    CVantorelApp app;
    ASSERT_TRUE(SignOn(app, host, {}));
    // The precondition of the test: with an address present, the empty ping list below would mean
    // something else.
    ASSERT_TRUE(app.GetTrackerService()->GetTrackerIP().isEmpty());
    bool simulate = false;
    EXPECT_TRUE(app.ResolveTrackerAddress(simulate));
    EXPECT_TRUE(ping.addresses.isEmpty());
}

TEST_F(StartUpChoicesTest, AnUnansweredPingAsksForTheAddressOrFailsTheHostsUnattendedStart) {
    {
        // Attended start: the failed ping shows a box, clears the link flag and leads to the start
        // parameters. Nobody is there to fill them in, so the result is false.
        PingRecorder ping(false);
        Host host(43);
        CVantorelApp app;
        ASSERT_TRUE(SignOn(app, host, {QStringLiteral("--ip=10.0.0.5")}));
        AppLog::TakeRecentLines();
        bool simulate = false;
        EXPECT_FALSE(app.ResolveTrackerAddress(simulate));
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Could not Connect."));
        EXPECT_EQ(boxes.Boxes().last().text, QStringLiteral("Please check your ip address."));
        EXPECT_EQ(app.GetInstrumentObject()->GetCmdLineSocket().GetLinkFlag(), 0);
        EXPECT_TRUE(StartParamsAsked(AppLog::TakeRecentLines()));
    }
    {
        PingRecorder ping(false);
        // A box script for this block alone. The fixture's record was already used by the block
        // above, so it can't serve to show that no box appears here.
        MessageBoxScript answers;
        Host host(43);
        CVantorelApp app;
        ASSERT_TRUE(SignOn(app, host, {QStringLiteral("--ip=10.0.0.5")}));
        // The host lets nobody answer boxes.
        QString error;
        ASSERT_TRUE(host.sim->Send(QStringLiteral("VXIPUserInteractionMode mode3=2"), &error));
        // The mode arrives as a packet through the event loop. Without this wait the address could
        // be resolved while the program is still in its attended mode.
        ASSERT_TRUE(
            PumpUntil([&] { return app.GetInstrumentObject()->GetVXInteractionMode() == 2; }));
        bool simulate = false;
        EXPECT_FALSE(app.ResolveTrackerAddress(simulate));
        EXPECT_TRUE(answers.Boxes().isEmpty());
        // The host receives the failure over the socket some time after the call has returned, so
        // events are pumped until it is there.
        EXPECT_TRUE(
            PumpUntil([&] { return !host.Sent(QStringLiteral("VXIPInterfaceFailed")).isEmpty(); }));
    }
}

namespace {

// PATH for the time of a test: a folder without any program.
class PathWithoutPrograms {
public:
    // The old PATH is read in the initializer list and the folder is made there too, both before
    // the body changes the variable. Members are destroyed after the destructor's body, so PATH is
    // restored before the folder is deleted.
    PathWithoutPrograms() : m_saved(qgetenv("PATH")) {
        qputenv("PATH", m_empty.path().toLocal8Bit());
    }
    ~PathWithoutPrograms() { qputenv("PATH", m_saved); }
    PathWithoutPrograms(const PathWithoutPrograms&) = delete;
    PathWithoutPrograms& operator=(const PathWithoutPrograms&) = delete;

private:
    QByteArray m_saved;
    QTemporaryDir m_empty;
};

} // namespace

TEST_F(StartUpChoicesTest, WithoutAPingProgramTheStartSaysSoOnceAndGoesOnToConnect) {
    // No PingRecorder is installed here, since its answer would stand in for the search for a
    // program. The object sits outside the loop to cover both passes.
    const PathWithoutPrograms path;
    for (const bool unattended : {false, true}) {
        SCOPED_TRACE(unattended ? "unattended" : "attended");
        Host host(43);
        CVantorelApp app;
        ASSERT_TRUE(SignOn(app, host, {QStringLiteral("--ip=10.0.0.5")}));
        if (unattended) {
            QString error;
            ASSERT_TRUE(host.sim->Send(QStringLiteral("VXIPUserInteractionMode mode3=2"), &error));
            ASSERT_TRUE(
                PumpUntil([&] { return app.GetInstrumentObject()->GetVXInteractionMode() == 2; }));
        }
        // The box record belongs to the fixture and spans both passes, so the test compares counts
        // instead of expecting an empty list.
        const int boxesBefore = int(boxes.Boxes().size());
        AppLog::TakeRecentLines();
        bool simulate = true;
        EXPECT_TRUE(app.ResolveTrackerAddress(simulate));
        EXPECT_FALSE(simulate);
        const QStringList log = AppLog::TakeRecentLines();
        // Exactly one line: neither silence nor a repeated message passes. Unlike an unanswered
        // ping, the missing program leaves the link flag at 1 and the result true.
        EXPECT_EQ(log.filter(QStringLiteral("No ping program is installed")).size(), 1)
            << log.join('\n').toStdString();
        EXPECT_FALSE(StartParamsAsked(log));
        EXPECT_EQ(app.GetInstrumentObject()->GetCmdLineSocket().GetLinkFlag(), 1);
        EXPECT_EQ(int(boxes.Boxes().size()), boxesBefore);
    }
}

TEST_F(StartUpChoicesTest, AHostStartWhoseTrackerDoesNotStartTellsTheHostBeforeTheProgramEnds) {
    // An AT960/930 at an address where no tracker answers: its start fails,
    // and the program ends at once after telling the host.
    PingRecorder ping(true);
    Host host(154);
    // A value Run is not expected to return, so the 1 checked below must come from the run.
    int result = -1;
    {
        // The program is gone at the end of this block, before the log and the host are looked at.
        // The failure packet must therefore have been sent while it was still running.
        CVantorelApp app;
        app.udpServerPort = 0;
        // Keeps the program's broadcasts on this machine.
        app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);
        result = app.Run({host.Link(), QStringLiteral("--instrument=Tracker"),
                          QStringLiteral("--ip=127.0.0.1")});
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("The tracker did not start: the host is told"))
                  .size(),
              1);
    // The packet may still be on its way when the program has ended, so the host side is given
    // time to read it. On failure the packet classes received are printed.
    EXPECT_TRUE(PumpUntil([&] {
        return !host.Sent(QStringLiteral("VXIPInterfaceFailed")).isEmpty();
    })) << host.Classes().join(QLatin1Char(' ')).toStdString();
}
