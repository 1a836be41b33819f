// The store's decisions that ask the tracker, against a small driver the
// test controls.
#include "vantorel/profiles/measprofilewrapper.h"

#include "framework/ui/messagebox.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "recordinglinks.h"

#include <gtest/gtest.h>

namespace {

// Answers the store's capability questions from public fields, which a test may change between two
// calls. Stationary-mode requests go into two parallel lists, so entry i of the seconds and entry
// i of the flags come from one call.
class StoreTestDriver : public TrackerLowLevel {
public:
    explicit StoreTestDriver(TrackerLLCallBack* callback) : TrackerLowLevel(callback) {
        // ReplaceDriver receives a factory and not an object, so the new driver makes itself
        // reachable here for the fixture to pick up.
        last = this;
    }
    ~StoreTestDriver() override {
        // A driver built later has already replaced this pointer; without the test, the older
        // one's destructor would clear the newer one's entry.
        if (last == this)
            last = nullptr;
    }
    bool IsOKtoSet3dTargetActive() override { return allows3d; }
    bool HasDiscreteMeasurementOnController() override { return samplesOnController; }
    bool CanOnlyDoDiscreteMeasurementOnController() override { return onlyOnController; }
    bool SetStationaryMeasMode(const double& seconds, const bool& flag) override {
        stationarySeconds.append(seconds);
        stationaryFlags.append(flag);
        return true;
    }

    static inline StoreTestDriver* last = nullptr;
    bool allows3d = true;
    bool samplesOnController = true;
    bool onlyOnController = false;
    QList<double> stationarySeconds;
    QList<bool> stationaryFlags;
};

MProfile MakeProfile(const QString& name, const MAcquisition& acquisition) {
    MProfile profile;
    profile.name = name;
    profile.AddPart(std::make_unique<MTarget>());
    // The profile owns a fresh copy, so a test may go on changing the acquisition it passed in;
    // such a change reaches the profile through SetAc.
    profile.AddPart(std::unique_ptr<MEntity>(acquisition.MakeNewCopy()));
    profile.AddPart(std::make_unique<MSendPoints>());
    return profile;
}

class SixDProbeActivation : public ::testing::Test {
protected:
    SixDProbeActivation() {
        app.box = &box;
        app.store = &store;
        app.dialog = &dialog;
        app.instrument = &instrument;
        // The tests below presume this trait, so a type that no longer has it is reported here
        // first.
        EXPECT_TRUE(TrackerTraits(kTypeLmfAT500).sixDProbeNeedsStationaryProfile);
        EXPECT_TRUE(box.SetTrackerType(kTypeLmfAT500));
        // The test's own driver stands in for the AT500's.
        EXPECT_TRUE(box.GetTrackerWrapper()->ReplaceDriver(
            [](TrackerLLCallBack* callback) { return new StoreTestDriver(callback); },
            kTypeLmfAT500));
        driver = StoreTestDriver::last;
        driver->GetTkrStatus().started = true;
        for (const char* name : {"SMR", "Probe"}) {
            MTarget target;
            target.name = QString::fromUtf8(name);
            target.reflector->name = QString::fromUtf8(name);
            store.AddTarget(target);
        }
        // The tests start with SMR active, Probe marked 6D, and a spatial scan as the current
        // profile.
        store.targets[0]->active = true;
        store.targets[1]->reflector->is6D = true;
        MSpatialScan spatial;
        store.AddProfile(MakeProfile(QStringLiteral("Spatial"), spatial));
        store.currentProfileIndex = 0;
    }

    QList<bool> Flags() const { return {store.targets[0]->active, store.targets[1]->active}; }

    MessageBoxScript boxes;
    // Members are destroyed in reverse order, so the store and the box go while the application
    // link is still installed.
    RecordingApp app;
    RecordingDlg dialog;
    RecordingInstrument instrument;
    TkrUserBox box;
    MeasProfileWrapper store;
    StoreTestDriver* driver = nullptr;
};

} // namespace

TEST_F(SixDProbeActivation, WithoutTheFastPointProfileItIsRefusedAndNoFlagChanges) {
    ASSERT_NE(driver, nullptr);
    // The store holds just the spatial profile here, so there is no "Fast Pt. To VX" to switch to.
    EXPECT_FALSE(store.SetActiveTarget(QStringLiteral("Probe"), false));
    EXPECT_EQ(Flags(), (QList<bool>{true, false}));
    ASSERT_EQ(instrument.reports.size(), 1);
    EXPECT_EQ(instrument.reports[0].title, QStringLiteral("Error Setting Active Target"));
    EXPECT_EQ(instrument.reports[0].lines.size(), 2);
    EXPECT_EQ(instrument.reports[0].lines[0],
              QStringLiteral("Attempt to set BProbe active when in Continuous Measure Mode."));
    EXPECT_EQ(store.currentProfileIndex, 0);
}

TEST_F(SixDProbeActivation, WithTheFastPointProfileItSwitchesProfileAndIsSet) {
    ASSERT_NE(driver, nullptr);
    MSinglePt single;
    // 20 samples at 10.0 per second take 20 / 10.0 = 2.0 s, the time the driver must be given
    // below.
    single.samplesPerPt.SetValue(20);
    single.sampleRate.SetValue(10.0);
    store.AddProfile(MakeProfile(QStringLiteral("Fast Pt. To VX"), single));
    EXPECT_TRUE(store.SetActiveTarget(QStringLiteral("Probe"), false));
    EXPECT_EQ(Flags(), (QList<bool>{false, true}));
    EXPECT_EQ(store.currentProfileIndex, 1);
    ASSERT_EQ(instrument.reports.size(), 1);
    EXPECT_EQ(instrument.reports[0].title, QStringLiteral("Measure Profile Reset"));
    EXPECT_TRUE(dialog.calls.contains(QStringLiteral("FillProfileCombo")));
    EXPECT_EQ(driver->stationarySeconds, QList<double>{2.0});
    EXPECT_EQ(driver->stationaryFlags, QList<bool>{false});

    // One sample at 10.0 per second would take 0.1 s, yet the driver is expected to get 0.5, so a
    // short time is raised. The profile index and both flags go back first, so that the second
    // call makes the same switch.
    single.samplesPerPt.SetValue(1);
    store.profiles[1]->SetAc(single);
    store.currentProfileIndex = 0;
    store.targets[0]->active = true;
    store.targets[1]->active = false;
    EXPECT_TRUE(store.SetActiveTarget(QStringLiteral("Probe"), false));
    EXPECT_EQ(driver->stationarySeconds.last(), 0.5);
}

TEST_F(SixDProbeActivation, ATrackerThatRefusesA3DTargetChangesNoFlag) {
    ASSERT_NE(driver, nullptr);
    // With Probe active at the start, a switch to SMR would change both flags, so a write before
    // the refusal would show.
    store.targets[0]->active = false;
    store.targets[1]->active = true;
    driver->allows3d = false;
    EXPECT_FALSE(store.SetActiveTarget(QStringLiteral("SMR"), false));
    EXPECT_EQ(Flags(), (QList<bool>{false, true}));
    // Just the driver's answer changes between the two calls, which ties the refusal to it.
    driver->allows3d = true;
    EXPECT_TRUE(store.SetActiveTarget(QStringLiteral("SMR"), false));
    EXPECT_EQ(Flags(), (QList<bool>{true, false}));
}

TEST_F(SixDProbeActivation, DiscreteCopiesSampleOnTheControllerAsTheTrackerCan) {
    ASSERT_NE(driver, nullptr);
    struct Case {
        bool can;
        bool only;
        bool stored;
        bool expected;
    };
    // The expected value is only || (can && stored). In the fourth case the stored false is
    // overruled because the tracker samples on the controller only; in the first the stored true
    // is dropped because the tracker cannot.
    const Case cases[] = {
        {false, false, true, false}, {true, false, true, true},  {true, false, false, false},
        {true, true, false, true},   {false, true, false, true},
    };
    MSinglePt single;
    store.AddProfile(MakeProfile(QStringLiteral("Point"), single));
    store.currentProfileIndex = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.can << c.only << c.stored);
        driver->samplesOnController = c.can;
        driver->onlyOnController = c.only;
        single.sampleOnController.SetValue(c.stored);
        store.profiles[1]->SetAc(single);
        // The caller owns the returned copy. The tracker's limits are applied to that copy, and
        // the stored profile must keep its own value.
        const std::unique_ptr<MAcquisition> copy(store.GetCurrentAcquisition());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->sampleOnController.GetValue() != 0, c.expected);
        EXPECT_EQ(store.profiles[1]->GetAc()->sampleOnController.GetValue() != 0, c.stored);
    }
}
