// The server's status events per driver family: the beam flags, callbacks,
// beeps, texts and boxes of each event by the state before, the emScon
// version and the interaction mode.
#include "esmeasurefixture.h"
#include "framework/ui/messagebox.h"

using namespace EsCodec;

namespace {

// The callback calls an event may make, with their arguments.
const QStringList kWatched{"OnBeamValidIFMDistance",
                           "OnBeamOnRetro",
                           "OnBeamBroken",
                           "On6DStatusChange",
                           "OnTriggerButtonPressed",
                           "OnTriggerButton1Pressed",
                           "OnTriggerButton2Pressed",
                           "OnTriggerButton3Pressed",
                           "OnTriggerButton4Pressed",
                           "BeepUser",
                           "SetStatusText",
                           "OnReportDataAvailable",
                           "UpdateVXIRCStatusErrorMsg",
                           "OnTargetMismatch"};

struct EventCase {
    qint32 event;
    bool lockedBefore;
    double version;
    int mode;
    QStringList calls;
    bool onRetro, valid;
    int boxes;
    bool quits = false;
};

} // namespace

template <typename Driver> class EsStatusEventTest : public EsMeasureTest<Driver> {
protected:
    void Run(const QList<EventCase>& cases) {
        auto& d = *this->driver;
        for (const EventCase& c : cases) {
            SCOPED_TRACE(testing::Message() << "event " << c.event << " locked " << c.lockedBefore
                                            << " version " << c.version << " mode " << c.mode);
            ResetQuitMessage();
            TkrStatus& status = d.GetTkrStatus();
            status.onRetro = c.lockedBefore;
            status.validDistance = c.lockedBefore;
            status.distanceLastSetWithADM = false;
            d.emsconVersion = c.version;
            this->callback.userInteractionMode = c.mode;
            this->callback.calls.clear();
            const qsizetype boxesBefore = this->boxes.Boxes().size();
            for (int i = 0; i < c.boxes; ++i)
                this->boxes.Plan(IDOK);
            const QByteArray packet = EsWire::StatusChange(c.event);
            ASSERT_TRUE(d.DispatchEsPacket(packet.constData(), int(packet.size())));
            QStringList calls;
            for (const auto& call : this->callback.calls) {
                if (kWatched.contains(call.name))
                    calls.append(call.name + "(" + call.args.join(',') + ")");
            }
            EXPECT_EQ(calls, c.calls);
            EXPECT_EQ(status.onRetro, c.onRetro);
            EXPECT_EQ(status.validDistance, c.valid);
            EXPECT_EQ(this->boxes.Boxes().size() - boxesBefore, c.boxes);
            EXPECT_EQ(QuitMessagePosted(), c.quits);
        }
        ResetQuitMessage();
    }

    // The events both families answer alike.
    static QList<EventCase> Shared() {
        return {
            {30, true, 3.8, 0, {}, true, true, 0},
            {100, true, 3.8, 0, {"OnTriggerButtonPressed()"}, true, true, 0},
            {110, true, 3.8, 0, {"OnTriggerButton1Pressed()"}, true, true, 0},
            {120, true, 3.8, 0, {"OnTriggerButton3Pressed()"}, true, true, 0},
            {130, true, 3.8, 0, {"OnTriggerButton2Pressed()"}, true, true, 0},
            {140, true, 3.8, 0, {"OnTriggerButton4Pressed()"}, true, true, 0},
            {143, true, 2.9, 0, {}, true, true, 0},
            {144, true, 2.9, 0, {}, true, true, 0},
            {145, true, 2.9, 0, {}, true, true, 0},
            {145,
             true,
             3.0,
             0,
             {"BeepUser(48)", "SetStatusText(Laser Reaching Limit!)"},
             true,
             true,
             0},
            {146, true, 2.9, 0, {}, true, true, 0},
            {146,
             true,
             3.0,
             0,
             {"BeepUser(48)", "SetStatusText(Laser Not Stabilized!)",
              "OnReportDataAvailable(Laser NOT Stabilized|The Laser is not stabilized. You should "
              "wait before measuring.)"},
             true,
             true,
             0},
            {150, true, 3.4, 0, {}, true, true, 0},
            {150,
             true,
             3.5,
             0,
             {"BeepUser(48)", "SetStatusText(Multiple Tip Adapters Connected!)"},
             true,
             true,
             0},
            {851,
             true,
             3.8,
             2,
             {"UpdateVXIRCStatusErrorMsg(Tracker Sensor Disconnected!,true)",
              "OnReportDataAvailable(Tracker Connection Lost|Cable or WiFi connection should be "
              "checked.)"},
             true,
             true,
             0,
             true},
            {851,
             true,
             3.8,
             0,
             {"UpdateVXIRCStatusErrorMsg(Tracker Sensor Disconnected!,true)",
              "OnReportDataAvailable(Tracker Connection Lost|Cable or WiFi connection should be "
              "checked.)"},
             true,
             true,
             1,
             true},
            {9999, true, 3.8, 0, {}, true, true, 0},
        };
    }
};

using EsStatusEventAT9xxTest = EsStatusEventTest<RuvavESLowLevel>;
using EsStatusEventAT403Test = EsStatusEventTest<Ruvav403ESLowLevel>;
using EsStatusEventAT401Test = EsStatusEventTest<RuvavLittleESLowLevel>;

TEST_F(EsStatusEventAT9xxTest, TheEventsOfTheAT9xx) {
    QList<EventCase> cases = Shared();
    cases += {
        {0, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
        {0, true, 3.8, 0, {}, true, true, 0},
        {25, true, 3.8, 0, {"OnBeamBroken()"}, false, false, 0},
        {27, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
        {27, true, 3.8, 0, {}, true, true, 0},
        {143,
         true,
         3.0,
         0,
         {"BeepUser(48)", "SetStatusText(Quick Release Opened!)"},
         true,
         true,
         1},
        {143,
         true,
         3.0,
         2,
         {"BeepUser(48)", "SetStatusText(Quick Release Opened!)"},
         true,
         true,
         0},
        {144, true, 3.0, 0, {"BeepUser(64)", "SetStatusText()"}, true, true, 1},
        {144, true, 3.0, 2, {"BeepUser(64)", "SetStatusText()"}, true, true, 0},
        {26, true, 3.8, 0, {}, true, true, 0},
        {99, true, 3.8, 0, {"On6DStatusChange(false)"}, true, true, 0},
        {102, true, 3.8, 0, {"OnTriggerButtonPressed()"}, true, true, 0},
    };
    Run(cases);
}

TEST_F(EsStatusEventAT403Test, TheEventsOfTheAT403) {
    QList<EventCase> cases = Shared();
    cases += {
        {0, true, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
        {25, true, 3.8, 0, {"OnBeamBroken()"}, false, false, 0},
        {25, false, 3.8, 0, {}, false, false, 0},
        {27, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
        {143,
         true,
         3.0,
         0,
         {"BeepUser(48)", "SetStatusText(Quick Release Opened!)"},
         true,
         true,
         0},
        {144, true, 3.0, 0, {"BeepUser(64)", "SetStatusText()"}, true, true, 0},
        {26, true, 3.8, 0, {"OnTargetMismatch()"}, true, true, 0},
        {99, true, 3.8, 0, {}, true, true, 0},
        {102, true, 3.8, 0, {"OnTriggerButtonPressed()"}, true, true, 0},
    };
    Run(cases);
}

TEST_F(EsStatusEventAT401Test, TheEventsOfTheAT401) {
    QList<EventCase> cases = Shared();
    cases += {
        {25, true, 3.8, 0, {"OnBeamBroken()"}, false, false, 0},
        {27, false, 3.8, 0, {"OnBeamValidIFMDistance()"}, true, true, 0},
    };
    Run(cases);
}

TYPED_TEST_SUITE(EsStatusEventTest, EsDrivers);

TYPED_TEST(EsStatusEventTest, TheFaceEventsAndTheToneBeeps) {
    auto& d = *this->driver;
    const BeepRecorder beeps;
    const auto send = [&](qint32 event) {
        const QByteArray packet = EsWire::StatusChange(event);
        d.DispatchEsPacket(packet.constData(), int(packet.size()));
    };
    send(31);
    EXPECT_FALSE(d.face1);
    send(30);
    EXPECT_TRUE(d.face1);
    send(103);
    send(104);
    const QList<BeepCall> calls = beeps.Calls();
    ASSERT_EQ(calls.size(), 2);
    EXPECT_EQ(calls[0].frequency, 900u);
    EXPECT_EQ(calls[1].frequency, 1000u);
    EXPECT_EQ(calls[1].duration, 100u);
}

TYPED_TEST(EsStatusEventTest, EventsAreIgnoredWhileClosing) {
    auto& d = *this->driver;
    d.closing = true;
    this->callback.calls.clear();
    for (const qint32 event : {25, 31, 100, 851}) {
        const QByteArray packet = EsWire::StatusChange(event);
        d.DispatchEsPacket(packet.constData(), int(packet.size()));
    }
    d.closing = false;
    EXPECT_TRUE(this->callback.calls.isEmpty());
    EXPECT_TRUE(d.face1);
    EXPECT_FALSE(QuitMessagePosted());
}

TYPED_TEST(EsStatusEventTest, TheCommandsSentOnWeatherAndBatteryEvents) {
    auto& d = *this->driver;
    const auto send = [&](qint32 event) {
        const QByteArray packet = EsWire::StatusChange(event);
        d.DispatchEsPacket(packet.constData(), int(packet.size()));
    };
    d.weatherSource = TrackerLowLevel::weatherManual;
    send(2);
    d.weatherSource = TrackerLowLevel::weatherInternal;
    send(2);
    ASSERT_TRUE(this->ServerGot(cmdGetEnvironment, 1));
    this->server.received.clear();
    d.weatherMonitorRequested = false;
    send(8);
    EXPECT_EQ(d.weatherMonitorRequested, d.IsAT9xx());
    send(853);
    if (d.IsAT9xx()) {
        ASSERT_TRUE(this->ServerGot(cmdGetSystemSettings, 1));
        EXPECT_EQ(this->SentFrom(), QStringList({"48"}));
    } else {
        EXPECT_EQ(this->SentFrom(), QStringList({"121.5001", "121.5000"}));
    }
}

TYPED_TEST(EsStatusEventTest, ATargetMismatchMakesTheServerBusy) {
    auto& d = *this->driver;
    d.GetTkrStatus().serverBusy = false;
    const QByteArray packet = EsWire::StatusChange(26);
    d.DispatchEsPacket(packet.constData(), int(packet.size()));
    EXPECT_TRUE(d.GetTkrStatus().serverBusy);
    const QByteArray ready = EsWire::StatusChange(27);
    d.DispatchEsPacket(ready.constData(), int(ready.size()));
    EXPECT_FALSE(d.GetTkrStatus().serverBusy);
}
