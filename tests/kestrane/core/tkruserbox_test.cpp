// The tracker service facade: the driver factory for every tracker type, the
// system requirements, start-up and post-initialisation per type, the unit
// boundary, the checks it runs itself, and its settings.
#include "kestrane/core/tkruserbox.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/simulator/simlowlevel.h"
#include "kestrane/process/activeprocessmanager.h"
#include "support/kestrane/recordingdriver.h"
#include "support/kestrane/recordingmessenger.h"
#include "support/kestrane/unitsguard.h"
#include "ulvo/trafficlight.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// Tracker and TotalStation are the simulator's modes; Instrument is the
// driver of a real instrument family.
enum class Driver { None, Tracker, TotalStation, Instrument };

Driver DriverOf(TkrUserBox& box) {
    auto* sim = dynamic_cast<SimLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    if (!box.GetTrackerWrapper()->GetDriver())
        return Driver::None;
    if (!sim)
        return Driver::Instrument;
    return sim->totalStation ? Driver::TotalStation : Driver::Tracker;
}

// A facade whose .NET versions the test chooses.
class DotNetBox : public TkrUserBox {
public:
    explicit DotNetBox(QStringList versions) : m_versions(std::move(versions)) {}

protected:
    QStringList InstalledDotNetVersions() const override { return m_versions; }

private:
    QStringList m_versions;
};

// The driver the factory made, with fast position updates so that the
// wrapper's end stays short once its window exists.
void UseFastUpdates(TkrUserBox& box) {
    if (TrackerLowLevel* driver = box.GetTrackerWrapper()->GetDriver())
        driver->settings.updateRateWhenNotMeasuring = 10.0;
}

} // namespace

// ---- Driver factory --------------------------------------------------------------

TEST(TkrUserBoxFactoryTest, EveryTrackerTypeFromMinusOneTo26) {
    struct Case {
        int type;
        bool result;
        int stored;
        Driver driver;
        int wrapperType;
        bool refused;
    };
    const Case cases[] = {
        {-1, false, 5, Driver::Tracker, 5, false},
        {0, true, 0, Driver::Instrument, 0, false},
        {1, true, 1, Driver::Instrument, 1, false},
        {2, true, 2, Driver::None, 5, false},
        {3, true, 3, Driver::Tracker, 5, false},
        {4, true, 4, Driver::None, 5, false},
        {5, true, 5, Driver::Tracker, 5, false},
        {6, true, 6, Driver::None, 5, false},
        {7, true, 7, Driver::None, 5, false},
        {8, false, 8, Driver::Tracker, 5, true},
        {9, true, 9, Driver::Instrument, 9, false},
        {10, true, 10, Driver::Tracker, 5, false},
        {11, true, 11, Driver::None, 5, false},
        {12, true, 12, Driver::Instrument, 12, false},
        {13, false, 13, Driver::Tracker, 5, true},
        {14, true, 14, Driver::Instrument, 14, false},
        {15, true, 15, Driver::Instrument, 15, false},
        {16, true, 16, Driver::Instrument, 25, false},
        {17, true, 17, Driver::Instrument, 17, false},
        {18, true, 18, Driver::Instrument, 18, false},
        {19, true, 19, Driver::Instrument, 19, false},
        {20, true, 20, Driver::Instrument, 20, false},
        {21, true, 21, Driver::Instrument, 21, false},
        {22, true, 22, Driver::Instrument, 22, false},
        {23, true, 23, Driver::Instrument, 23, false},
        {24, true, 24, Driver::TotalStation, 5, false},
        {25, true, 25, Driver::Instrument, 25, false},
        {26, false, 5, Driver::Tracker, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TkrUserBox box;
        const TrackerLowLevel* before = box.GetTrackerWrapper()->GetDriver();
        MessageBoxScript boxes;

        EXPECT_EQ(box.SetTrackerType(c.type), c.result);
        EXPECT_EQ(box.GetTrackerType(), c.stored);
        EXPECT_EQ(DriverOf(box), c.driver);
        EXPECT_EQ(box.GetTrackerWrapper()->GetTrackerType(), c.wrapperType);
        if (c.refused) {
            EXPECT_EQ(box.GetTrackerWrapper()->GetDriver(), before) << "the driver stays";
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_EQ(boxes.Boxes()[0].text,
                      "You must run the API Device Interface with this tracker.\n\n"
                      "Interface will close.");
            EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONSTOP);
        } else {
            EXPECT_TRUE(boxes.Boxes().isEmpty());
        }
    }
}

TEST(TkrUserBoxFactoryTest, ANewTypeReplacesTheDriverAndTheSimulatorComesBack) {
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(24));
    ASSERT_EQ(DriverOf(box), Driver::TotalStation);
    // A tracker that has no driver: signed on without one ...
    ASSERT_TRUE(box.SetTrackerType(2));
    EXPECT_EQ(DriverOf(box), Driver::None);
    EXPECT_EQ(box.GetTrackerType(), 2);
    // ... then asked to simulate.
    ASSERT_TRUE(box.SetTrackerType(5));
    EXPECT_EQ(DriverOf(box), Driver::Tracker);
    // A refusal without a driver keeps none.
    ASSERT_TRUE(box.SetTrackerType(2));
    MessageBoxScript boxes;
    EXPECT_FALSE(box.SetTrackerType(13));
    EXPECT_EQ(DriverOf(box), Driver::None);
}

TEST(TkrUserBoxFactoryTest, CheckSystemRequirementsStoresTheTypeAndChecksDotNet) {
    struct Case {
        int type;
        QStringList versions;
        bool result;
        int stored;
        bool message;
    };
    const Case cases[] = {
        {16, {"4.0", "4.8"}, true, 16, false},
        {16, {"4.0"}, false, 16, true},
        {25, {"4.0"}, false, 25, true},
        {25, {"4.5"}, true, 25, false},
        {14, {"4.7.2"}, true, 14, false},
        {23, {"2.0", "3.5"}, false, 23, true},
        {23, {}, false, 23, true},
        {23, {"v4.8"}, false, 23, true},
        {5, {}, true, 5, false},
        {0, {}, true, 0, false},
        {8, {}, true, 8, false},
        {24, {}, true, 24, false},
        {30, {"4.8"}, false, 5, false},
        {-1, {"4.8"}, false, 5, false},
        {26, {}, false, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.versions.join(',').toStdString());
        DotNetBox box(c.versions);
        const TrackerLowLevel* before = box.GetTrackerWrapper()->GetDriver();
        MessageBoxScript boxes;

        EXPECT_EQ(box.CheckSystemRequirements(c.type), c.result);
        EXPECT_EQ(box.GetTrackerType(), c.stored);
        EXPECT_EQ(box.GetTrackerWrapper()->GetDriver(), before) << "no driver changes";
        ASSERT_EQ(boxes.Boxes().size(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(boxes.Boxes()[0].text, "This tracker requires .Net version 4.5 or greater "
                                             "to be installed on this pc.");
            EXPECT_EQ(boxes.Boxes()[0].caption, "Need .Net Install");
            EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONERROR);
        }
    }
}

TEST(TkrUserBoxFactoryTest, TheAutomationLayerOfThisBuildMeetsTheRequirement) {
    TkrUserBox box;
    EXPECT_TRUE(box.CheckSystemRequirements(16));
    EXPECT_TRUE(box.CheckSystemRequirements(25));
}

TEST(TkrUserBoxFactoryTest, HomeNestAndLevelCompensationByType) {
    struct Case {
        int type;
        bool hasHome;
        QString levelComp;
    };
    const Case cases[] = {
        {0, true, "No Level Comp"},
        {5, true, "Level Compensation (Sim)"},
        {3, true, "No Level Comp"},
        {9, false, "Level Compensation"},
        {12, false, "Level Compensation"},
        {15, false, "Level Compensation"},
        {14, false, "OTG (Orient to Gravity)"},
        {16, false, "OTG (Orient to Gravity)"},
        {23, false, "OTG (Orient to Gravity)"},
        {25, false, "OTG (Orient to Gravity)"},
        {2, true, "Virtual Level (Saved Transform from VL)"},
        {10, true, "Virtual Level (Saved Transform from VL)"},
        {11, true, "No Level Comp"},
        {24, true, "Tilt Compensation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TkrUserBox box;
        box.SetTrackerType(c.type);
        EXPECT_EQ(box.HasHome(), c.hasHome);
        EXPECT_EQ(box.GetLevelCompName(), c.levelComp);
    }
}

// ---- Start-up and post-initialisation ----------------------------------------------

TEST(TkrUserBoxStartTest, StartAndPostInitOperationsForEveryType) {
    UnitsGuard guard;
    for (int type = -1; type <= 26; ++type) {
        SCOPED_TRACE(type);
        TkrUserBox box;
        MessageBoxScript boxes;
        box.SetTrackerType(type);
        UseFastUpdates(box);
        const bool hasDriver = box.GetTrackerWrapper()->GetDriver() != nullptr;
        const int stored = box.GetTrackerType();
        const bool notBuilt = !hasDriver && !TkrUserBox::DriverFamily(stored).isEmpty();
        const qsizetype boxesBefore = boxes.Boxes().size();
        // A real instrument's driver would reach for its controller on the
        // network: its start-up runs against a fake peer in its own tests.
        if (DriverOf(box) == Driver::Instrument)
            continue;

        const bool started = box.StartTracker();
        if (notBuilt) {
            EXPECT_FALSE(started);
            ASSERT_EQ(boxes.Boxes().size(), boxesBefore + 1);
            EXPECT_TRUE(boxes.Boxes().last().text.startsWith(
                QStringLiteral("No %1 tracker driver is registered")
                    .arg(TkrUserBox::DriverFamily(stored))));
            EXPECT_FALSE(box.RestartTracker());
        }
        if (hasDriver) {
            EXPECT_TRUE(started);
        }
        // A driver answers true (the simulators, and the refused 8 and 13
        // that keep theirs); without one nothing was brought up.
        EXPECT_EQ(box.PerformPostInitOperations(), hasDriver);
        EXPECT_EQ(box.GetTrackerWrapper()->GetDriver() != nullptr, hasDriver);
    }
}

TEST(TkrUserBoxStartTest, PostInitAppliesTheHostUnitsWithOrWithoutADriver) {
    struct Case {
        int type;
        int hostTemp;
        int hostDist;
        int temp;
        int press;
        int dist;
        bool result;
    };
    // Before each case: temperature 0 (C), pressure 0 (mmHg), distance 1 (in).
    const Case cases[] = {
        {5, 1, 2, 1, 2, 2, true},   // F with inHg, metres
        {5, 0, 4, 0, 4, 4, true},   // C with hPa, mm
        {5, -1, -1, 0, 0, 1, true}, // nothing asked
        {2, 1, 0, 1, 2, 0, false},  // no driver: the units still apply
        {14, 1, 3, 1, 2, 3, true},  // the AT9x0 driver
        {16, 1, 3, 1, 2, 3, true},  // the ATS-L driver
        {24, -1, 2, 0, 0, 2, true}, // the simulated total station
        {5, 7, 9, 0, 0, 1, true},   // outside the tables: ignored
        {5, -5, -3, 0, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        UnitsGuard guard;
        Units::tempunit = 0;
        Units::pressunit = 0;
        Units::distunit = 1;
        TkrUserBox box;
        MessageBoxScript boxes;
        box.SetTrackerType(c.type);
        UseFastUpdates(box);
        box.hostTempUnit = c.hostTemp;
        box.hostDistUnit = c.hostDist;
        EXPECT_EQ(box.PerformPostInitOperations(), c.result);
        EXPECT_EQ(Units::tempunit, c.temp);
        EXPECT_EQ(Units::pressunit, c.press);
        EXPECT_EQ(Units::distunit, c.dist);
    }
}

TEST(TkrUserBoxStartTest, PostInitRunsTheDriverStepsOfTheFacadeType) {
    // The requirements check stores a type without replacing the
    // simulator, so the simulator answers for the steps of type 11.
    TkrUserBox box;
    UseFastUpdates(box);
    box.CheckSystemRequirements(11);
    box.SetHomeAtStartup(false);
    EXPECT_FALSE(box.PerformPostInitOperations()) << "type 11 without home at start-up";
    box.CheckSystemRequirements(9);
    EXPECT_TRUE(box.PerformPostInitOperations());
}

// ---- Drives in inches on the simulator ------------------------------------------------

TEST(TkrUserBoxDriveTest, HomeDriveAndPointAtInInchesEndToEnd) {
    MessageBoxScript boxes;
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(5));
    UseFastUpdates(box);
    ASSERT_TRUE(box.StartTracker());
    ASSERT_TRUE(box.Home(0.0));
    ASSERT_TRUE(box.IsStarted());

    const Vector target(92.5, 56.4525, -39.2468); // inches
    const double length = target.Length();
    Vector dhv;
    // The simulator adds distance noise of about 1e-5 of the range.
    const double noise = 0.01; // inches

    TkrProcessEndState pointed;
    ASSERT_TRUE(box.PointAt(pointed, target, false));
    ASSERT_TRUE(box.PollPosition(dhv, true));
    EXPECT_NEAR(dhv.x, length, noise) << "the distance comes back in inches";
    // A drive to a target further than a metre leaves its length as seed.
    EXPECT_NEAR(box.GetADMSeedDistance(), length, 1e-9);
    EXPECT_NEAR(box.GetLastGoodTkrPosDHV().x, length, noise);

    const Vector near(20.0, -10.0, 5.0);
    TkrProcessEndState locked;
    ASSERT_TRUE(box.IFMGoToLock(locked, near));
    ASSERT_TRUE(box.PollPosition(dhv, true));
    EXPECT_NEAR(dhv.x, near.Length(), noise);

    TkrProcessEndState searched;
    ASSERT_TRUE(box.ADMGoToSearchLock(searched, target, 2.0, 10, false));
    ASSERT_TRUE(box.PollPosition(dhv, true));
    EXPECT_NEAR(dhv.x, length, noise);
}

// ---- Type changes only between processes ------------------------------------------

TEST(TkrUserBoxTypeChangeTest, ATimerInsideHomeAsksForANewTypeAndIsRefused) {
    MessageBoxScript boxes;
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(5));
    UseFastUpdates(box);
    ASSERT_TRUE(box.StartTracker());
    TrackerWrapper& wrapper = *box.GetTrackerWrapper();
    const TrackerLowLevel* driver = wrapper.GetDriver();

    // Asks once the home process waits, with the driver below it on the stack.
    int asked = 0;
    bool answer = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (asked == 0 && RunningWaits() > 0 && wrapper.GetProcessManager()->GetProcess()) {
            ++asked;
            answer = box.SetTrackerType(3);
        }
    });
    timer.start(0);
    const qsizetype before = boxes.Boxes().size();
    EXPECT_TRUE(box.Home(0.0)) << "the home goes on with its driver";
    timer.stop();

    ASSERT_EQ(asked, 1);
    EXPECT_FALSE(answer);
    EXPECT_EQ(box.GetTrackerType(), 5);
    EXPECT_EQ(wrapper.GetDriver(), driver);
    ASSERT_EQ(boxes.Boxes().size(), before + 1);
    EXPECT_EQ(boxes.Boxes().last().text,
              QStringLiteral("The tracker type cannot be changed while the tracker is busy."));

    // Between processes the change goes through.
    EXPECT_TRUE(box.SetTrackerType(3));
    EXPECT_EQ(box.GetTrackerType(), 3);
    EXPECT_NE(wrapper.GetDriver(), nullptr);
}

TEST(TkrUserBoxTypeChangeTest, AnEventHandledInsideAWaitWithoutAProcessIsRefusedToo) {
    MessageBoxScript boxes;
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(5));
    const TrackerLowLevel* driver = box.GetTrackerWrapper()->GetDriver();
    bool asked = false;
    bool answer = true;
    QTimer::singleShot(0, [&] {
        asked = true;
        answer = box.SetTrackerType(10);
    });
    while (!asked)
        ProcessWaitingMessages();
    EXPECT_FALSE(answer);
    EXPECT_EQ(box.GetTrackerType(), 5);
    EXPECT_EQ(box.GetTrackerWrapper()->GetDriver(), driver);
    EXPECT_EQ(boxes.Boxes().size(), 1);
}

TEST(TkrUserBoxDriveTest, LengthsCrossTheBoundaryInInches) {
    TkrUserBox box;
    TrackerWrapper& wrapper = *box.GetTrackerWrapper();

    box.SetADMSearchRadius(1.5);
    EXPECT_NEAR(wrapper.GetADMSearchRadius(), 0.0381, 1e-12);
    EXPECT_NEAR(box.GetADMSearchRadius(), 1.5, 1e-12);
    box.SetADMSeedDistance(300.0);
    EXPECT_NEAR(wrapper.GetADMSeedDistance(), 7.62, 1e-12);
    EXPECT_NEAR(box.GetADMSeedDistance(), 300.0, 1e-9);

    wrapper.SetLastGoodTkrPos(Vector(2.54, 10.0, 20.0));
    const Vector dhv = box.GetLastGoodTkrPosDHV();
    EXPECT_NEAR(dhv.x, 100.0, 1e-9);
    EXPECT_EQ(dhv.y, 10.0);
    EXPECT_EQ(dhv.z, 20.0);

    double out = 0.0;
    double warning = 0.0;
    box.GetRMSMonitorThresholds(out, warning);
    EXPECT_EQ(out, 3.81e-05);
    EXPECT_EQ(warning, 1.27e-05);
    box.SetRMSMonitorThresholds(5.0e-05, 2.0e-05);
    box.GetRMSMonitorThresholds(out, warning);
    EXPECT_EQ(out, 5.0e-05);
    EXPECT_EQ(warning, 2.0e-05);
}

TEST(TkrUserBoxDriveTest, WithoutADriverNothingIsConvertedOrTouched) {
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(2));
    Vector dhv(1.0, 2.0, 3.0);
    EXPECT_FALSE(box.PollPosition(dhv, true));
    EXPECT_EQ(dhv, Vector(1.0, 2.0, 3.0)) << "a failed poll leaves the vector unconverted";
    EXPECT_FALSE(box.FastPollPosition(dhv, true));
    EXPECT_EQ(dhv, Vector(1.0, 2.0, 3.0));
    TkrProcessEndState endState;
    EXPECT_FALSE(box.PointAt(endState, Vector(10, 0, 0), false));
    EXPECT_FALSE(box.Home(0.0));
    EXPECT_FALSE(box.InitFor6DBeamRecovery());
    EXPECT_EQ(box.GetCurrentReflectors(), nullptr);
    EXPECT_EQ(box.GetClosureBaseline(), Vector());
}

TEST(TkrUserBoxDriveTest, AnRmsThatIsNotAvailableIsAnsweredByTheResult) {
    const double kCallersOwn = -7.0;
    const double kNotAvailable = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        int trackerType;
        double driverRms; // metres
        bool result;
        double rms;
    } cases[] = {
        {"the controller's RMS", 5, 2.5e-05, true, 2.5e-05},
        {"none from the controller", 5, kNotAvailable, false, kCallersOwn},
        {"no driver", 2, 0.0, false, kCallersOwn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TkrUserBox box;
        ASSERT_TRUE(box.SetTrackerType(c.trackerType));
        if (TrackerLowLevel* driver = box.GetTrackerWrapper()->GetDriver())
            driver->ControllerSamplingRMSErr = c.driverRms;
        double rms = kCallersOwn;
        EXPECT_EQ(box.GetControllerSamplingRMSErr(rms), c.result);
        EXPECT_EQ(rms, c.rms);
    }
}

TEST(TkrUserBoxDriveTest, ArgumentChecksRefuseWithoutPassingOn) {
    TkrUserBox box;
    EXPECT_FALSE(box.SetMinAngFilterParameters(-0.1, 1.0));
    EXPECT_FALSE(box.SetMinAngFilterParameters(1.0, -0.1));
    EXPECT_TRUE(box.SetMinAngFilterParameters(0.0, 0.0));
    EXPECT_FALSE(box.SetReflectorParametersViaRemoteMeasCommand("", "x"));
    EXPECT_FALSE(box.SetReflectorParametersViaRemoteMeasCommand("x", ""));
}

// ---- Checks and settings -----------------------------------------------------------------

TEST(TkrUserBoxCheckTest, ClosureOnATrackerWithoutANestOnlyReports) {
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        auto* messenger = new RecordingMessenger;
        messenger->intAnswer = mode;
        TkrUserBox box(messenger);
        box.SetTrackerType(16);
        MessageBoxScript boxes;

        EXPECT_TRUE(box.ClosureOpCheck(nullptr));
        if (mode == 2) {
            EXPECT_TRUE(boxes.Boxes().isEmpty()) << "no operator to tell";
        } else {
            ASSERT_EQ(boxes.Boxes().size(), 1);
            EXPECT_EQ(boxes.Boxes()[0].caption, "No Tracker Mounted Nest");
            EXPECT_EQ(boxes.Boxes()[0].text,
                      "This tracker has no SMR nest, so Closure check does not apply.\n"
                      "You may want to perform a drift check.");
            EXPECT_EQ(boxes.Boxes()[0].icon, MB_ICONERROR);
        }
        const auto reports = messenger->CallsOf(QStringLiteral("OnReportDataAvailable"));
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0],
                  "OnReportDataAvailable([No Tracker Mounted Nest|Attempted Closure Check. This "
                  "tracker has no smr nest, so Closure Check does not apply.])");
    }
}

TEST(TkrUserBoxSettingsTest, ProgramSideSettingsAndTheirDefaults) {
    TkrUserBox box;
    EXPECT_TRUE(box.GetQuietMode());
    EXPECT_FALSE(box.GetQuietModeMin());
    EXPECT_EQ(box.GetQuietModeMinVal(), 2.54e-05);
    EXPECT_FALSE(box.GetDeletePtConfirmationOff());
    EXPECT_FALSE(box.WasInToolBarMode());
    EXPECT_EQ(box.GetLiveDataDecimalPlaces(), 4);
    EXPECT_EQ(box.GetTrackerType(), 5);
    EXPECT_EQ(box.hostTempUnit, -1);
    EXPECT_EQ(box.hostDistUnit, -1);
    EXPECT_EQ(box.GetVersion(), "2023.05.12");
    EXPECT_EQ(box.GetTrackerWrapper()->GetOwner(), &box);

    // The wrapper's process objects set the quiet-mode values through it.
    box.GetTrackerWrapper()->SetQuietModeSettings(false, true, 1.0e-4);
    EXPECT_FALSE(box.GetQuietMode());
    EXPECT_TRUE(box.GetQuietModeMin());
    EXPECT_EQ(box.GetQuietModeMinVal(), 1.0e-4);
}

TEST(TkrUserBoxSettingsTest, UnitSettersAcceptOnlyTheirTables) {
    UnitsGuard guard;
    struct Case {
        bool (TkrUserBox::*set)(int);
        int* unit;
        int count;
    };
    TkrUserBox box;
    const Case cases[] = {
        {&TkrUserBox::SetDistUnit, &Units::distunit, Units::kDistUnits},
        {&TkrUserBox::SetAngUnit, &Units::angunit, Units::kAngUnits},
        {&TkrUserBox::SetPressUnit, &Units::pressunit, Units::kPressUnits},
        {&TkrUserBox::SetTempUnit, &Units::tempunit, Units::kTempUnits},
    };
    for (const Case& c : cases) {
        for (int unit = -1; unit <= c.count; ++unit) {
            SCOPED_TRACE(unit);
            *c.unit = 0;
            const bool accepted = unit >= 0 && unit < c.count;
            EXPECT_EQ((box.*c.set)(unit), accepted);
            EXPECT_EQ(*c.unit, accepted ? unit : 0);
        }
    }
}

TEST(TkrUserBoxSettingsTest, LightsReachTheMessenger) {
    auto* messenger = new RecordingMessenger;
    TkrUserBox box(messenger);
    SmallTrafficLightStaticCtrl beam;
    SmallTrafficLightStaticCtrl source;
    messenger->InitSmallTrafficLight(&beam);
    messenger->InitSmallAuxTrafficLight(&source);

    TrackerWrapper& wrapper = *box.GetTrackerWrapper();
    wrapper.SetTrafficLightIFM();
    EXPECT_EQ(beam.GetState(), TrafficLightStaticCtrl::Green);
    wrapper.SetTrafficLightADM();
    EXPECT_EQ(beam.GetState(), TrafficLightStaticCtrl::GreenAdm);
    wrapper.SetTrafficLightYellow();
    EXPECT_EQ(beam.GetState(), TrafficLightStaticCtrl::Yellow);
    wrapper.SetTrafficLightRed();
    EXPECT_EQ(beam.GetState(), TrafficLightStaticCtrl::Red);

    TrackerWrapperOwner& owner = box;
    owner.OnSmallAuxLightGreen();
    EXPECT_EQ(source.GetState(), TrafficLightStaticCtrl::Green);
    owner.OnSmallAuxLightYellow();
    EXPECT_EQ(source.GetState(), TrafficLightStaticCtrl::Yellow);
    owner.OnSmallAuxLightRed();
    EXPECT_EQ(source.GetState(), TrafficLightStaticCtrl::Red);

    box.StopVXMeasurement();
    EXPECT_EQ(messenger->Count(QStringLiteral("StopVXMeasurement")), 1);
    EXPECT_EQ(recording::Arg(box.GetTkrToWorking()), recording::Arg(messenger->transformAnswer));
}

namespace {

TEST(TkrUserBoxAutomationTest, TheSetUpHandsTheCallersErrorVariableToTheDriver) {
    TkrUserBox box;
    RecordingDriver* driver = nullptr;
    ASSERT_TRUE(box.GetTrackerWrapper()->ReplaceDriver(
        [&driver](TrackerLLCallBack* callback) {
            driver = new RecordingDriver(callback);
            driver->defaultAnswer = true;
            return driver;
        },
        1));
    int error = -1;
    // The facade's own touch-probe choice does not reach the driver: the
    // automation client gets the triggered points.
    EXPECT_TRUE(box.SetTrackerForUseWithAutomationInterface(error, true));
    EXPECT_EQ(driver->calls, QStringList{"SetTrackerForUseWithAutomationInterface(-1,false)"});
    EXPECT_EQ(error, 9) << "the driver wrote the caller's variable";
}

} // namespace
