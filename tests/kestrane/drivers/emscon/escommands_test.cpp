// The synchronous commands of each driver against the fake server: every
// catalogue command sent and answered, the forms a wait can end in, the
// status events that end waits, the version gates and Stop.
#include "eslinkfixture.h"

using namespace EsCodec;

namespace {

using Reply = FakeEmsconServer::Reply;

Reply AnswerWith(const QByteArray& payload, QList<QByteArray> after = {}) {
    return Reply{true, 0, payload, std::move(after)};
}

Reply OnlyAfter(const QByteArray& packet) {
    return Reply{false, 0, {}, {packet}};
}

QByteArray Zeros(int bytes) {
    return QByteArray(bytes, '\0');
}

} // namespace

template <typename Driver> class EsCommandTest : public EsLinkTest<Driver> {
protected:
    bool IsES() const { return Driver::kProfile.eventsEndSettingWaits; }
    bool IsAT40x() const { return !IsES(); }
};

TYPED_TEST_SUITE(EsCommandTest, EsDrivers);

TYPED_TEST(EsCommandTest, EveryCatalogueCommandIsSentAndAnswered) {
    auto& d = *this->driver;
    auto& server = this->server;
    d.emsconVersion = 3.8;
    d.GetTkrStatus().started = true;
    struct Case {
        qint32 id;
        Reply reply;
        std::function<bool()> send;
    };
    const bool es = this->IsES();
    const QList<Case> cases = {
        {1, AnswerWith(Zeros(40)), [&] { return d.EsGetSystemStatus(); }},
        {2, AnswerWith(Zeros(4)), [&] { return d.EsGetTrackerStatus(); }},
        {3, {}, [&] { return d.EsSetLaserTemperatureRange(3); }},
        {5, {}, [&] { return d.EsSetUnits(); }},
        {7, {}, [&] { return d.EsInitialize(); }},
        {8, {}, [&] { return d.EsReleaseMotors(); }},
        {9, {}, [&] { return d.EsOpenCameraView(3.0); }},
        {10, {}, [&] { return d.EsPark(); }},
        {20, {}, [&] { return d.EsSetEnvironment(20.0, 760.0, 50.0); }},
        {21, AnswerWith(EsWire().Double(20.0).Double(760.0).Double(50.0).Data()),
         [&] { return d.EsGetEnvironment(); }},
        {22, {}, [&] { return d.EsSetRefractiveIndices(1.0002, 1.0003); }},
        {24, AnswerWith({}, {EsWire::StatusChange(17)}),
         [&] { return d.EsSetMeasurementMode(21); }},
        {25, AnswerWith(EsWire().Int(21).Data()), [&] { return d.EsGetMeasurementMode() == 21; }},
        {26, {}, [&] { return d.EsSetCoordinateSystem(); }},
        {28, {}, [&] { return d.EsSetStationaryParameters(2.0) && d.stationaryMeasTime == 2.0; }},
        {30, {}, [&] { return d.EsSetContinuousTimeParameters(10.0, 5); }},
        {32, {}, [&] { return d.EsSetContinuousDistanceParameters(0.01, 0, 0); }},
        {40, {}, [&] { return d.EsSetReflector(3); }},
        {43, {}, [&] { return d.EsSetSearchParameters(0.05, 5.0) && d.searchSeconds == 5.0; }},
        {45, {}, [&] { return d.EsSetAdmParameters(7.62e-05, 5000, 5); }},
        {46, AnswerWith(Zeros(16)), [&] { return d.EsGetAdmParameters(); }},
        // The AT9xx driver's settings are confirmed by the answer to 48; the
        // others would take that answer for the next request's.
        {47,
         AnswerWith({},
                    es ? QList<QByteArray>{EsWire::Answer(48, 0, Zeros(36))} : QList<QByteArray>{}),
         [&] {
             return d.EsSetSystemSettings({2, 1, 1, 0, 0}) && d.systemSettings.weatherMonitor == 2;
         }},
        {48, AnswerWith(Zeros(36)), [&] { return d.EsGetSystemSettings(); }},
        {49, {}, [&] { return d.EsStartMeasurement(1, true); }},
        {52, {}, [&] { return d.EsStopMeasurement(); }},
        {53, {}, [&] { return d.EsChangeFace(); }},
        {56, {}, [&] { return d.EsGoToPosition(0.1, 1.5, 3.0, true, 5.0); }},
        {57, {}, [&] { return d.EsJogByAngles(1.0, 2.0); }},
        {59, {}, [&] { return d.EsPointAt(0.1, 1.5, 3.0); }},
        {61, {}, [&] { return d.EsMoveNivelToPosition(1); }},
        {63, {}, [&] { return d.EsFindReflector(3.0); }},
        {66, AnswerWith(Zeros(16)), [&] { return d.EsGetDirection(); }},
        {80, {}, [&] { return d.EsSetStatisticsMode(); }},
        {83, {}, [&] { return d.EsSetCameraParameters(1, 2, 3); }},
        {84, AnswerWith(Zeros(12)), [&] { return d.EsGetCameraParameters(); }},
        {89, AnswerWith(Zeros(12)), [&] { return d.EsGetFirstModuleVersion(); }},
        {90, AnswerWith(Zeros(40)), [&] { return d.EsGetSystemInformation(); }},
        {91, AnswerWith(Zeros(12)), [&] { return d.EsGetSecondModuleVersion(); }},
        {96, AnswerWith({}, {EsWire::StatusChange(29)}), [&] { return d.EsSetTriggerSource(1); }},
        {97, AnswerWith(Zeros(4)), [&] { return d.EsGetTriggerSource(); }},
        {98, AnswerWith(Zeros(4)), [&] { return d.EsGetFace(); }},
        {115, AnswerWith({}, {EsWire::StatusChange(41)}),
         [&] { return d.EsSetExternalTriggerParameters(0, 0, 1, 100); }},
        {116, AnswerWith(Zeros(16)), [&] { return d.EsGetExternalTriggerParameters(); }},
        {120, {}, [&] { return d.EsSetSystemParameter(51, 1); }},
        {121, AnswerWith(EsWire().Int(450).Int(2).Data()),
         [&] { return d.EsGetPowerLockMode() == 2; }},
        {122, AnswerWith(Zeros(8)), [&] { return d.EsGetMeasurementStatus(); }},
        {124, AnswerWith(Zeros(24)), [&] { return d.EsGetReflectorPosition(2.0); }},
        {127, AnswerWith(Zeros(8)), [&] { return d.EsGetPartTemperature(); }},
        {132, AnswerWith(Zeros(96)), [&] { return d.EsGetTrackerInformation(); }},
        {137, {}, [&] { return d.EsSetProbe(2); }},
        {138, AnswerWith(Zeros(124)), [&] { return d.EsGetAtrInformation(); }},
        {142, AnswerWith(EsWire().Text("3.1", 32).Data()), [&] { return d.EsGetVersionText(); }},
    };
    for (const Case& c : cases) {
        server.Script(c.id, c.reply);
        EXPECT_TRUE(c.send()) << "command " << c.id;
        EXPECT_EQ(server.CountOf(c.id), 1) << "command " << c.id;
    }
    // The level-compensation switch ends on its status event, and the
    // go-and-measure wait on its failure (AT40x); its point is for later.
    if (!es) {
        server.Script(120, AnswerWith({}, {EsWire::StatusChange(852)}));
        EXPECT_TRUE(d.EsSetLevelCompensation(true, 5.0));
        server.Script(135, Reply{true, 700, {}, {}});
        const quint32 start = this->clock.Now();
        d.EsGoAndMeasure(0.1, 1.5, 3.0, 20.0);
        EXPECT_LT(this->clock.Now() - start, 1000u);
        EXPECT_EQ(server.CountOf(135), 1);
    }
    // The fire-and-forget builders touch no pending state.
    d.ResetMeasurementState();
    for (const CommandPacket& packet :
         {Command(cmdStartMeasurement), Command(cmdStartNivelMeasurement), Command(cmdGoHome),
          VelocityDrive(10, -10), GoHomeWithExitDirection(1), Command(cmdShutDown),
          *SetStationaryParameters(0.5, 0), GoToPosition(0.1, 0.2, 3.0, 0), GetSystemParameter(10)})
        EXPECT_TRUE(d.SendCommand(packet));
    EXPECT_TRUE(PumpUntil([&] { return server.CountOf(cmdShutDown) == 1; }));
    EXPECT_FALSE(d.busyFlag);
}

TYPED_TEST(EsCommandTest, AWaitEndsAnsweredFailedTimedOutOrAborted) {
    auto& d = *this->driver;
    auto& server = this->server;
    const double timeout = TypeParam::kProfile.setReflectorTimeout;

    EXPECT_TRUE(d.EsSetReflector(1));
    EXPECT_EQ(d.WaitState(cmdSetReflector), 1);

    // A failure answer ends a tri-state at once.
    server.Script(cmdSetReflector, Reply{true, 700, {}, {}});
    quint32 start = this->clock.Now();
    EXPECT_FALSE(d.EsSetReflector(1));
    EXPECT_EQ(d.WaitState(cmdSetReflector), 2);
    EXPECT_LT(this->clock.Now() - start, 1000u);

    // A failure answer that ends a flag wait makes the sender fail, at once;
    // the next sound answer succeeds again.
    server.Script(cmdGetEnvironment, Reply{true, 700, {}, {}});
    start = this->clock.Now();
    EXPECT_FALSE(d.EsGetEnvironment());
    EXPECT_LT(this->clock.Now() - start, 1000u);
    server.Script(cmdGetEnvironment,
                  AnswerWith(EsWire().Double(20.0).Double(760.0).Double(50.0).Data()));
    EXPECT_TRUE(d.EsGetEnvironment());

    // A failure that the catalogue leaves alone runs into the time-out.
    server.Script(cmdGetSystemInformation, Reply{true, 700, {}, {}});
    start = this->clock.Now();
    EXPECT_FALSE(d.EsGetSystemInformation());
    EXPECT_GE(this->clock.Now() - start, 2500u);

    server.Silence(cmdSetReflector);
    start = this->clock.Now();
    EXPECT_FALSE(d.EsSetReflector(1));
    EXPECT_GE(this->clock.Now() - start, quint32(timeout * 1000));
    EXPECT_EQ(d.WaitState(cmdSetReflector), 0);

    // Stop's abort flag ends an abortable wait at once.
    start = this->clock.Now();
    this->clock.onTick = [&](quint32 now) {
        if (now - start == 50)
            d.abortFlag = true;
    };
    EXPECT_FALSE(d.EsSetReflector(1));
    EXPECT_LT(this->clock.Now() - start, 1000u);
    this->clock.onTick = nullptr;
}

TYPED_TEST(EsCommandTest, AnAnswerAlreadyInEndsTheWaitAtOnce) {
    auto& d = *this->driver;
    this->server.Silence(cmdSetReflector);
    // The answer is in the socket before the command goes out; answers are
    // matched by their command id alone.
    this->server.Send(EsWire::Answer(cmdSetReflector, 0));
    ASSERT_TRUE(this->Socket()->waitForReadyRead(5000));
    const quint32 start = this->clock.Now();
    EXPECT_TRUE(d.EsSetReflector(4));
    EXPECT_LT(this->clock.Now() - start, 100u);
}

TYPED_TEST(EsCommandTest, ALateAnswerIsStillStored) {
    auto& d = *this->driver;
    this->server.Silence(cmdGetSystemParameter);
    EXPECT_EQ(d.EsGetPowerLockMode(), -1);
    EXPECT_EQ(d.powerLockMode, -1);
    this->Deliver(EsWire::Answer(cmdGetSystemParameter, 0, EsWire().Int(450).Int(1).Data()));
    EXPECT_EQ(d.powerLockMode, 1);
    EXPECT_FALSE(d.ParameterPending(450));
    // A value outside 0 to 2 ends the wait and leaves the mode.
    this->server.Script(cmdGetSystemParameter, AnswerWith(EsWire().Int(450).Int(3).Data()));
    EXPECT_EQ(d.EsGetPowerLockMode(), 1);
}

TYPED_TEST(EsCommandTest, StatusEventsEndTheirWaits) {
    auto& d = *this->driver;
    auto& server = this->server;
    const bool es = this->IsES();
    server.Script(cmdSetMeasurementMode, OnlyAfter(EsWire::StatusChange(17)));
    EXPECT_EQ(d.EsSetMeasurementMode(0), es);
    server.Script(cmdSetTriggerSource, OnlyAfter(EsWire::StatusChange(29)));
    EXPECT_EQ(d.EsSetTriggerSource(1), es);
    server.Script(cmdSetExternalTriggerParameters, OnlyAfter(EsWire::StatusChange(41)));
    EXPECT_EQ(d.EsSetExternalTriggerParameters(0, 0, 1, 100), es);
    server.Script(cmdSetSystemParameter, OnlyAfter(EsWire::StatusChange(852)));
    EXPECT_EQ(d.EsSetLevelCompensation(true, 5.0), !es);
    // While the link closes, events end nothing.
    d.closing = true;
    const quint32 start = this->clock.Now();
    EXPECT_FALSE(d.EsSetLevelCompensation(false, 5.0));
    EXPECT_GE(this->clock.Now() - start, 5000u);
    EXPECT_EQ(d.events.size(), 4);
}

TYPED_TEST(EsCommandTest, VersionGates) {
    auto& d = *this->driver;
    auto& server = this->server;
    const EsLinkProfile& profile = TypeParam::kProfile;
    d.emsconVersion = 1.4;
    server.Script(cmdGetTrackerStatus, AnswerWith(Zeros(4)));
    server.Script(cmdGetMeasurementStatus, AnswerWith(Zeros(8)));
    EXPECT_EQ(d.EsGetTrackerStatus(), !profile.trackerStatusNeedsVersion2);
    EXPECT_EQ(d.EsGetMeasurementStatus(), !profile.measurementStatusNeedsVersion2);
    EXPECT_EQ(server.CountOf(cmdGetTrackerStatus), profile.trackerStatusNeedsVersion2 ? 0 : 1);
    EXPECT_EQ(server.CountOf(cmdGetMeasurementStatus),
              profile.measurementStatusNeedsVersion2 ? 0 : 1);
    d.emsconVersion = 2.0;
    EXPECT_TRUE(d.EsGetTrackerStatus());
    EXPECT_TRUE(d.EsGetMeasurementStatus());
    // Laser range 3 only to emScon 3.0 or later.
    d.emsconVersion = 2.9;
    EXPECT_FALSE(d.EsSetLaserTemperatureRange(3));
    EXPECT_EQ(server.CountOf(cmdSetLaserTemperatureRange), 0);
    EXPECT_TRUE(d.EsSetLaserTemperatureRange(2));
    d.emsconVersion = 3.0;
    EXPECT_TRUE(d.EsSetLaserTemperatureRange(3));
    EXPECT_EQ(server.CountOf(cmdSetLaserTemperatureRange), 2);
}

TYPED_TEST(EsCommandTest, TheSystemStatusIsNotAskedWhileAStopIsRequested) {
    auto& d = *this->driver;
    d.stopFlag = true;
    EXPECT_FALSE(d.EsGetSystemStatus());
    EXPECT_EQ(this->server.CountOf(cmdGetSystemStatus), 0);
}

TYPED_TEST(EsCommandTest, SendersWithoutASocket) {
    RecordingDriver<TypeParam> d(&this->callback);
    const EsLinkProfile& profile = TypeParam::kProfile;
    // Kept as they are: these two answer true, unsent, without a socket.
    EXPECT_EQ(d.EsSetSystemParameter(51, 1), profile.setSystemParameterTrueWithoutSocket);
    EXPECT_EQ(d.EsSetSystemSettings({}), profile.setSystemSettingsTrueWithoutSocket);
    EXPECT_FALSE(d.EsReleaseMotors());
    EXPECT_EQ(d.WaitState(cmdReleaseMotors), 2);
    EXPECT_FALSE(d.EsSetContinuousTimeParameters(10.0, 1));
}

TYPED_TEST(EsCommandTest, MillisecondsThatDoNotFitAreNotSent) {
    auto& d = *this->driver;
    EXPECT_FALSE(d.EsSetStationaryParameters(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(d.EsSetContinuousTimeParameters(0.0, 1));
    EXPECT_FALSE(d.EsSetSearchParameters(0.1, 3e6));
    QCoreApplication::processEvents();
    EXPECT_TRUE(this->server.received.isEmpty());
}

TYPED_TEST(EsCommandTest, TheServerWaits) {
    auto& d = *this->driver;
    // Ready at once: nothing shown.
    d.ResetMeasurementState();
    d.GetTkrStatus().serverBusy = false;
    EXPECT_TRUE(d.WaitWhileEsServerBusy(5.0));
    EXPECT_TRUE(d.WaitWhileEsServerWorking(5.0));
    EXPECT_EQ(this->callback.Count("SetBufferText"), 0);
    // Busy until the clock reaches 200 ms.
    d.GetTkrStatus().serverBusy = true;
    const quint32 start = this->clock.Now();
    this->clock.onTick = [&](quint32 now) {
        if (now - start >= 200)
            d.GetTkrStatus().serverBusy = false;
    };
    EXPECT_TRUE(d.WaitWhileEsServerBusy(5.0));
    EXPECT_LT(this->clock.Now() - start, 1000u);
    this->clock.onTick = nullptr;
    const auto texts = this->callback.CallsOf("SetBufferText");
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].args.first(), QStringLiteral("emScon server busy.  Waiting..."));
    EXPECT_EQ(texts[1].args.first(), QString());
    // Never ready: the wait lasts its time.
    const quint32 notReady = this->clock.Now();
    EXPECT_FALSE(d.WaitWhileEsNotReady(3.0));
    EXPECT_GE(this->clock.Now() - notReady, 3000u);
    // The valid-distance wait ends as soon as the distance is valid.
    d.GetTkrStatus().validDistance = true;
    EXPECT_TRUE(d.WaitSecondsUnlessAborted(10.0));
}

TYPED_TEST(EsCommandTest, Stop) {
    auto& d = *this->driver;
    auto& server = this->server;
    // Not started: the flags only.
    EXPECT_FALSE(d.Stop(2));
    EXPECT_TRUE(d.abortFlag);
    EXPECT_FALSE(d.stopFlag);
    EXPECT_FALSE(d.Stop(0));
    EXPECT_TRUE(d.stopFlag);
    d.GetTkrStatus().started = true;
    if (!TypeParam::kProfile.waitsForStop) {
        // A go-to-position still waiting keeps the stop command back.
        d.WaitState(cmdGoToPosition) = 0;
        EXPECT_TRUE(d.Stop(0));
        d.WaitState(cmdGoToPosition) = 1;
        EXPECT_TRUE(d.Stop(0));
        EXPECT_TRUE(PumpUntil([&] { return server.CountOf(cmdStopMeasurement) == 1; }));
        EXPECT_EQ(server.CountOf(cmdStopMeasurement), 1);
        return;
    }
    // Only a measurement short of its points is stopped, and the stop's
    // answer is waited for.
    d.expectedResults = 0;
    EXPECT_TRUE(d.Stop(0));
    d.expectedResults = 2;
    d.receivedResults = 2;
    EXPECT_TRUE(d.Stop(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(server.CountOf(cmdStopMeasurement), 0);
    d.receivedResults = 1;
    EXPECT_TRUE(d.Stop(0));
    EXPECT_EQ(server.CountOf(cmdStopMeasurement), 1);
    EXPECT_FALSE(d.PendingFlag(cmdStopMeasurement));
}
