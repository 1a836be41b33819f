/*
 * Checks how beam reports pass through a UBMessenger to the traffic lights attached to it. A
 * report stores the beam state, recolours the large and small beam lights and then calls
 * OnBeamStatusUpdate, where a derived test class notes what is visible at that moment. The
 * auxiliary light has its own set of calls and stays apart from the beam. Lights can be attached
 * after a report, can be missing, or can be deleted while attached, and the stored state must
 * survive each of these.
 */
#include "kestrane/core/ubmessenger.h"

#include "ulvo/trafficlight.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Sees what the base keeps and counts the status updates it triggers.
class BeamWatchingMessenger : public UBMessenger {
public:
    int BeamState() const { return m_beamState; }
    // The colour is taken during the call, not afterwards, which is how a test can tell that the
    // light was set before the update.
    void OnBeamStatusUpdate() override {
        ++updates;
        // Zero stands for no light attached.
        lightAtUpdate = m_trafficLight ? m_trafficLight->GetState() : 0;
    }

    int updates = 0;
    int lightAtUpdate = 0;
};

struct BeamCase {
    const char* name;
    // Takes the base class, so the report goes through the public interface and reaches the
    // override by virtual call.
    std::function<void(UBMessenger&)> report;
    int beamState;
    int light;
};

// The states run from 0 for a broken beam to 3 for an ADM distance. Both distance states are
// green, but ADM has a light state of its own.
const BeamCase kBeamCases[] = {
    {"break", [](UBMessenger& m) { m.OnBeamBreak(); }, 0, TrafficLightStaticCtrl::Red},
    {"return", [](UBMessenger& m) { m.OnBeamReturn(); }, 1, TrafficLightStaticCtrl::Yellow},
    {"ifm", [](UBMessenger& m) { m.OnBeamSetIFM(); }, 2, TrafficLightStaticCtrl::Green},
    {"adm", [](UBMessenger& m) { m.OnBeamSetADM(); }, 3, TrafficLightStaticCtrl::GreenAdm},
};

TEST(UBMessengerTest, BeamReportsSetStateAndBothLightsBeforeTheUpdate) {
    for (const BeamCase& c : kBeamCases) {
        SCOPED_TRACE(c.name);
        BeamWatchingMessenger messenger;
        TrafficLightStaticCtrl big;
        SmallTrafficLightStaticCtrl small;
        SmallTrafficLightStaticCtrl aux;
        // The lights start in a colour other than the expected one, so a light that was not set
        // fails the test.
        const int other = c.light == TrafficLightStaticCtrl::Red ? TrafficLightStaticCtrl::Green
                                                                 : TrafficLightStaticCtrl::Red;
        big.SetState(other);
        small.SetState(other);
        aux.SetYellow();
        messenger.InitTrafficLight(&big);
        messenger.InitSmallTrafficLight(&small);
        messenger.InitSmallAuxTrafficLight(&aux);

        c.report(messenger);

        EXPECT_EQ(messenger.BeamState(), c.beamState);
        EXPECT_EQ(big.GetState(), c.light);
        EXPECT_EQ(small.GetState(), c.light);
        EXPECT_EQ(aux.GetState(), TrafficLightStaticCtrl::Yellow);
        EXPECT_EQ(messenger.updates, 1);
        EXPECT_EQ(messenger.lightAtUpdate, c.light);
    }
}

TEST(UBMessengerTest, SetTrafficLightRepeatsTheStoredState) {
    for (const BeamCase& c : kBeamCases) {
        SCOPED_TRACE(c.name);
        BeamWatchingMessenger messenger;
        c.report(messenger);
        TrafficLightStaticCtrl big;
        big.SetState(c.light == TrafficLightStaticCtrl::Red ? TrafficLightStaticCtrl::Green
                                                            : TrafficLightStaticCtrl::Red);
        messenger.InitTrafficLight(&big);

        // The report came before the light was attached, so the light still shows the wrong
        // colour. This call brings it into line with the stored state.
        messenger.SetTrafficLight();

        EXPECT_EQ(big.GetState(), c.light);
        EXPECT_EQ(messenger.BeamState(), c.beamState);
        // One update came from the report and one from SetTrafficLight, so an override must expect
        // to be called again without a new beam event.
        EXPECT_EQ(messenger.updates, 2);
    }
}

TEST(UBMessengerTest, ReportsWithoutLightsOnlyKeepTheState) {
    BeamWatchingMessenger messenger;
    messenger.OnBeamSetADM();
    messenger.OnSmallAuxLightGreen();
    EXPECT_EQ(messenger.BeamState(), 3);
    // The single update belongs to the beam report; the auxiliary call does not trigger one.
    EXPECT_EQ(messenger.updates, 1);
}

TEST(UBMessengerTest, ALightItsWindowDeletedIsNoLongerTouched) {
    BeamWatchingMessenger messenger;
    auto big = std::make_unique<TrafficLightStaticCtrl>();
    auto aux = std::make_unique<SmallTrafficLightStaticCtrl>();
    messenger.InitTrafficLight(big.get());
    messenger.InitSmallAuxTrafficLight(aux.get());
    // The lights are destroyed while still attached. The messenger must see them as gone by
    // itself, because nothing detaches them.
    big.reset();
    aux.reset();

    messenger.OnBeamSetIFM();
    messenger.OnSmallAuxLightRed();

    EXPECT_EQ(messenger.BeamState(), 2);
    EXPECT_EQ(messenger.lightAtUpdate, 0);
}

TEST(UBMessengerTest, AuxiliaryLightFollowsTheWeatherSourceColours) {
    UBMessenger messenger;
    SmallTrafficLightStaticCtrl aux;
    TrafficLightStaticCtrl big;
    // Yellow is the colour to be found again at the end, showing that the auxiliary calls leave
    // the beam light alone.
    big.SetYellow();
    messenger.InitTrafficLight(&big);
    messenger.InitSmallAuxTrafficLight(&aux);

    messenger.OnSmallAuxLightGreen();
    EXPECT_EQ(aux.GetState(), TrafficLightStaticCtrl::Green);
    messenger.OnSmallAuxLightYellow();
    EXPECT_EQ(aux.GetState(), TrafficLightStaticCtrl::Yellow);
    messenger.OnSmallAuxLightRed();
    EXPECT_EQ(aux.GetState(), TrafficLightStaticCtrl::Red);
    EXPECT_EQ(big.GetState(), TrafficLightStaticCtrl::Yellow);
}

TEST(UBMessengerTest, BaseAnswersAreNeutral) {
    UBMessenger messenger;
    EXPECT_TRUE(messenger.GetTkrToWorking().IsIdentity());
    EXPECT_TRUE(messenger.GetTkrToWorld().IsIdentity());
    EXPECT_EQ(messenger.GetUserInteractionMode(), 0);
    EXPECT_EQ(messenger.LockContainer(true), 0);
    EXPECT_EQ(messenger.UnLockContainer(), 0);
    EXPECT_TRUE(messenger.GetWorkingDirectory().isEmpty());
    EXPECT_TRUE(messenger.GetAName(QStringLiteral("Name?")).isEmpty());
    EXPECT_FALSE(messenger.SetActiveTargetByName(QStringLiteral("t1")));
    EXPECT_FALSE(messenger.IsRunWithoutHardwareSet());

    // Old text in the output shows that the message is emptied even when the call answers false.
    QString message = QStringLiteral("left over");
    EXPECT_FALSE(messenger.SelectMeasureProfileByName(QStringLiteral("p"), message));
    EXPECT_TRUE(message.isEmpty());
    message = QStringLiteral("left over");
    EXPECT_FALSE(messenger.RemoveMeasureProfileByName(QStringLiteral("p"), message));
    EXPECT_TRUE(message.isEmpty());
}

} // namespace
