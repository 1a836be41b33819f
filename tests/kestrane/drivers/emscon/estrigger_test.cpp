// The AT9xx hands the triggering of its 6D points to a touch probe or the
// automation interface and takes it back, on the fake server; the AT40x
// drivers do neither.
#include "esdriverfixture.h"
#include "essentcommands.h"

using namespace EsCodec;

namespace {

using Reply = FakeEmsconServer::Reply;

// The commands of a complete set-up in the order they are sent, each as its number with any values
// after a colon. "120:411=1" sets parameter 411 to 1. Each of the two settings 96 and 115 is
// followed by its read-back, 97 and 116. The tests compare the whole list, so moving a step in the
// driver breaks them even if the same commands go out.
const QStringList kFullSetUp = {"24:7",          "120:411=1", "96:2",     "97",
                                "115:0,0,1,100", "116",       "120:52=0", "120:10=0"};

} // namespace

class EsTriggerTest : public EsDriverTest<RuvavESLowLevel> {
protected:
    // The tracker is started before the trigger replies are scripted, and the records are cleared
    // last, so a test sees only the commands and host calls it causes itself. If the start fails,
    // the fatal assertion keeps the test body from running.
    void SetUp() override {
        EsDriverTest<RuvavESLowLevel>::SetUp();
        ASSERT_TRUE(Start());
        ScriptTrigger();
        Clear();
    }

    // The tracker takes every setting; its status events end the waits.
    void ScriptTrigger() {
        // The loop over the failing steps calls this again for each case, so it has to put back an
        // accepting reply for the commands a case refused, not only add replies once.
        ScriptTracker(server, tracker);
        server.Script(cmdSetMeasurementMode, EsAnsweredThenEvent(17));
        server.Script(cmdSetTriggerSource, EsAnsweredThenEvent(29));
        // The read-back gives 2, the same source the set-up sends with 96. A test that goes back
        // to the internal trigger must script 1 here instead.
        server.Script(cmdGetTriggerSource, Reply{true, 0, EsWire().Int(2).Data(), {}});
        server.Script(cmdSetExternalTriggerParameters, EsAnsweredThenEvent(41));
        // The read-back repeats the four values sent with 115, and the tests expect to find them
        // in triggerParameters.
        server.Script(cmdGetExternalTriggerParameters,
                      Reply{true, 0, EsWire().Int(0).Int(0).Int(1).Int(100).Data(), {}});
        // Accepts command 120 for whatever parameter it carries. This also replaces the selective
        // handler that RefuseParameter installs.
        server.Script(cmdSetSystemParameter, Reply{});
    }

    // Refuses command 120 for the one parameter.
    void RefuseParameter(qint32 refused) {
        // The parameter number stands at byte 12 of the command. Other parameters are still
        // accepted, so the set-up gets as far as the one step under test. The number is captured
        // by value because the handler runs after this method has returned.
        server.Respond(cmdSetSystemParameter, [refused](const QByteArray& packet) {
            return EsIntAt(packet, 12) == refused ? EsRefused() : Reply{};
        });
    }

    // Empties the server's record and the host's calls, but not the message boxes. Those add up
    // over a test, so a check after a second Clear has to count from the number before.
    void Clear() {
        server.received.clear();
        callback.calls.clear();
    }

    QStringList Sent() const { return EsCommandsFrom(server); }

    // Each report is one string, the heading and the text joined by "|".
    QStringList Reports() const { return ArgsOf("OnReportDataAvailable"); }
};

TEST_F(EsTriggerTest, TheSetUpStepsForTheAutomationInterface) {
    // An error number the set-up does not use, to show that success leaves the caller's variable
    // alone.
    int error = 77;
    EXPECT_TRUE(driver->SetTrackerForUseWithAutomationInterface(error, false));
    EXPECT_EQ(Sent(), kFullSetUp);
    EXPECT_EQ(error, 77);
    // The false passed as second argument is what turns the automation mode on.
    EXPECT_TRUE(driver->automationMode);
    EXPECT_TRUE(driver->IsExternalTriggerSet());
    EXPECT_FALSE(driver->spiralSearchEnabled);
    EXPECT_TRUE(driver->powerLockOn);
    EXPECT_EQ(driver->noTipState, 0);
    EXPECT_EQ(driver->triggerSource, 2);
    EXPECT_EQ(driver->triggerParameters, (std::array<qint32, 4>{0, 0, 1, 100}));
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_TRUE(Reports().isEmpty());

    // With the power lock on already it is not toggled.
    Clear();
    EXPECT_TRUE(driver->SetTrackerForUseWithAutomationInterface(error, false));
    // The first run left powerLockOn set, and only the 411 step looks at what is already done. The
    // other steps are sent again in the same order.
    QStringList withoutToggle = kFullSetUp;
    withoutToggle.removeOne("120:411=1");
    EXPECT_EQ(Sent(), withoutToggle);
}

TEST_F(EsTriggerTest, EachFailingStepNamesItsError) {
    const QString heading = "Set External Triggering for TMAC Touch Error";
    // Each case lets one step fail. The error number grows with the order of the steps, and
    // lastSent shows where the set-up stopped. Error 5 is the exception: parameter 52 is refused,
    // yet "120:10=0" still follows.
    const struct Case {
        int error;
        std::function<void()> refuse;
        QString text;
        QString title;
        QString lastSent;
    } cases[] = {
        {0,
         [this] {
             // Command 47 goes out only in this case, as the flag is true in the others. It comes
             // before the measurement mode, so its refusal ends the set-up with nothing else sent.
             driver->holdPositionOnBeamBreak = false;
             server.Script(cmdSetSystemSettings, EsRefused());
         },
         "Could not Set Beam Break Behavior to Auto ADM.", "Beam Break Behavior",
         QStringLiteral("47:w%1 h1 s0 n0 c0").arg(driver->systemSettings.weatherMonitor)},
        {1, [this] { server.Script(cmdSetMeasurementMode, EsRefused()); },
         "Could not set measurement mode in ES", "Measure Mode", "24:7"},
        {2, [this] { RefuseParameter(411); }, "Could not Set ES Power Lock Function Active.",
         "Power Lock", "120:411=1"},
        {3, [this] { server.Script(cmdSetTriggerSource, EsRefused()); },
         "Could not Set ES Trigger Source to External.", "Trigger Source", "96:2"},
        {4, [this] { server.Script(cmdSetExternalTriggerParameters, EsRefused()); },
         "Could not Set ES probe trigger params to event trigger.", "Trigger Params",
         "115:0,0,1,100"},
        {5, [this] { RefuseParameter(52); },
         "Could not Set ES probe config to measure only with tip.", "Only With Tip", "120:10=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // The driver and the server are shared by all cases, so the refusal of the case before is
        // replaced first. The flags below are then set opposite to what a finished set-up leaves,
        // so a step that was skipped shows.
        ScriptTrigger();
        driver->powerLockOn = false;
        driver->holdPositionOnBeamBreak = true;
        driver->spiralSearchEnabled = true;
        driver->externalTriggerSet = false;
        driver->automationMode = false;
        // This must follow the resets: the first case clears holdPositionOnBeamBreak itself, and
        // ScriptTrigger would overwrite a refusal made earlier.
        c.refuse();
        Clear();
        const qsizetype boxesBefore = boxes.Boxes().size();
        int error = -1;
        const bool done = driver->SetTrackerForUseWithAutomationInterface(error, false);
        // Only the tip step lets the set-up go on.
        EXPECT_EQ(done, c.error == 5);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(driver->IsExternalTriggerSet(), c.error == 5);
        EXPECT_EQ(driver->automationMode, c.error == 5);
        ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
        const MessageBoxRecord& box = boxes.Boxes().last();
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, c.title);
        EXPECT_EQ(box.type, UINT(0x50010));
        EXPECT_TRUE(Reports().contains(heading + "|" + c.text));
        const QStringList sent = Sent();
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.last(), c.lastSent);
        // The steps done before stay done.
        EXPECT_EQ(driver->spiralSearchEnabled, c.error < 2);
        EXPECT_EQ(driver->powerLockOn, c.error > 2);
    }
}

TEST_F(EsTriggerTest, WithoutAnOperatorTheFailureGoesOnlyToTheHost) {
    // In this mode the driver shows no box. The error number and the report to the host stay the
    // same as with an operator.
    callback.userInteractionMode = 2;
    server.Script(cmdSetTriggerSource, EsRefused());
    int error = -1;
    EXPECT_FALSE(driver->SetTrackerForUseWithAutomationInterface(error, false));
    EXPECT_EQ(error, 3);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_EQ(Reports(),
              QStringList{"Set External Triggering for TMAC Touch Error|Could not Set ES "
                          "Trigger Source to External."});
}

TEST_F(EsTriggerTest, ForTheTouchProbeTheAutomationClientGetsNoPoints) {
    // The argument and automationMode are opposites: true is for the touch probe, false for the
    // automation interface. The second call changes over directly, without the internal trigger in
    // between.
    EXPECT_TRUE(driver->SetExternalTriggerForTMACTouchProbe(true));
    EXPECT_FALSE(driver->automationMode);
    EXPECT_TRUE(driver->IsExternalTriggerSet());
    EXPECT_TRUE(driver->SetExternalTriggerForTMACTouchProbe(false));
    EXPECT_TRUE(driver->automationMode);
}

TEST_F(EsTriggerTest, InternalTriggerGivesTheTriggeringBack) {
    int error = -1;
    ASSERT_TRUE(driver->SetTrackerForUseWithAutomationInterface(error, false));
    Clear();
    // Scripted only now because the set-up above had to read back 2. The driver's triggerSource is
    // expected to be 1 afterwards.
    server.Script(cmdGetTriggerSource, Reply{true, 0, EsWire().Int(1).Data(), {}});
    EXPECT_TRUE(driver->SetInternalTrigger());
    EXPECT_EQ(Sent(), QStringList({"96:1", "97"}));
    EXPECT_EQ(driver->triggerSource, 1);
    // Nothing clears the set-up's flag, nor the automation switch.
    EXPECT_TRUE(driver->IsExternalTriggerSet());
    EXPECT_TRUE(driver->automationMode);
}

TEST_F(EsTriggerTest, ARefusedInternalTriggerIsReportedAndShown) {
    const QString text = "Could not Set ES Trigger Source to Internal.";
    server.Script(cmdSetTriggerSource, EsRefused());
    EXPECT_FALSE(driver->SetInternalTrigger());
    EXPECT_EQ(Reports(), QStringList{"Trigger Source Error|" + text});
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, text);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Trigger Source");
    EXPECT_EQ(boxes.Boxes()[0].type, UINT(0x50010));

    // No box without an operator; an unanswered read-back fails as well.
    Clear();
    callback.userInteractionMode = 2;
    // The setting itself succeeds this time and only the read-back stays without an answer, so
    // both commands are sent before the call fails.
    server.Script(cmdSetTriggerSource, EsAnsweredThenEvent(29));
    server.Silence(cmdGetTriggerSource);
    EXPECT_FALSE(driver->SetInternalTrigger());
    EXPECT_EQ(Sent(), QStringList({"96:1", "97"}));
    // Still the one box from the first half, as Clear does not remove boxes.
    EXPECT_EQ(boxes.Boxes().size(), 1);
    // The host gets the same text for a refusal and for a missing read-back, so it cannot tell
    // them apart.
    EXPECT_EQ(Reports(), QStringList{"Trigger Source Error|" + text});
    EXPECT_FALSE(driver->IsExternalTriggerSet());
}

TEST_F(EsTriggerTest, TheFacesOfTheActiveProbe) {
    // Planted in the driver directly. The call hands out these fields, but only after the tracker
    // has answered the request for the active probe.
    driver->probeFaceCount = 4;
    driver->probeLockedFace = 2;
    driver->probeFaceName = QStringLiteral("Face B");
    long faces = -1;
    long locked = -1;
    QString name = QStringLiteral("unchanged");

    server.Script(cmdGetActiveProbe, EsRefused());
    // A refused request leaves all three of the caller's variables as they were.
    EXPECT_FALSE(driver->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, locked, name));
    EXPECT_EQ(faces, -1);
    EXPECT_EQ(locked, -1);
    EXPECT_EQ(name, "unchanged");

    server.Script(cmdGetActiveProbe, Reply{true, 0, EsWire().Zeros(56).Data(), {}});
    EXPECT_TRUE(driver->GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, locked, name));
    EXPECT_EQ(faces, 4);
    EXPECT_EQ(locked, 2);
    EXPECT_EQ(name, "Face B");
    // Each call asks the tracker again, even when the driver already holds the face values.
    EXPECT_EQ(Sent(), QStringList({"119", "119"}));
}

template <typename Driver> class EsTriggerAT40xTest : public EsDriverTest<Driver> {};

using EsAT40xTriggerDrivers =
    ::testing::Types<Ruvav403ESLowLevel, RuvavLittleESLowLevel, RuvavPathfinderESLowLevel>;
TYPED_TEST_SUITE(EsTriggerAT40xTest, EsAT40xTriggerDrivers);

TYPED_TEST(EsTriggerAT40xTest, TheAT40xLeaveTheTriggerToTheBase) {
    // The fixture is a template here, so its members are reached through "this->".
    auto& d = *this->driver;
    ASSERT_TRUE(this->Start());
    this->server.received.clear();
    int error = -1;
    long faces = -1;
    long locked = -1;
    QString name;
    EXPECT_FALSE(d.SetTrackerForUseWithAutomationInterface(error, false));
    EXPECT_FALSE(d.SetExternalTriggerForTMACTouchProbe(true));
    EXPECT_FALSE(d.SetInternalTrigger());
    EXPECT_FALSE(d.IsExternalTriggerSet());
    EXPECT_FALSE(d.GetTMACMultiFaceNumFacesAndLockedFaceIndex(faces, locked, name));
    // The caller's error stays untouched, so with these drivers only the return value tells of the
    // failure.
    EXPECT_EQ(error, -1);
    EXPECT_TRUE(this->server.received.isEmpty());
}
