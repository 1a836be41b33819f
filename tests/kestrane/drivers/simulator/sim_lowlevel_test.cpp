/*
 * Exercises the simulated tracker driver from start-up and reflector loading through beam
 * movement, measurement, weather and level readings. Measurements run their own loop: each point
 * goes into the driver's data-ready set and then to the callback, which may stop the loop from
 * inside that call. Noise comes from a seeded random source and is checked against tolerances
 * instead of exact values. Where timing matters, a virtual clock replaces the real one, so several
 * seconds of scanning are checked by clock time. Clock sources, units and the loaded language are
 * global and have to be put back after use.
 */
#include "kestrane/drivers/simulator/simlowlevel.h"

#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "kestrane/core/reflectorwrapper.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/teststation.h"
#include "support/kestrane/unitsguard.h"
#include "support/mathwatch.h"
#include "support/virtualclock.h"
#include "ulvo/ulvolang.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Stops the running measurement once the data-ready set holds enough points,
// as the progress dialog's Stop button would.
class StoppingCallBack : public RecordingCallBack {
public:
    // Records the call first, so the point that triggers the stop is counted too. Stop is called
    // from within the measuring loop, which then ends after this point.
    bool OnDataReady(TkrDataSet& points) override {
        RecordingCallBack::OnDataReady(points);
        if (driver && points.GetSize() >= stopAfter)
            driver->Stop(endState);
        return true;
    }
    // While this is null the class only records. The fixture sets it to its own driver.
    TrackerLowLevel* driver = nullptr;
    std::int64_t stopAfter = 10;
    // Decides what the stopped scan returns: 2 makes it succeed and 0 makes it fail.
    int endState = 2;
};

// Noise bounds: six standard deviations of the model.
constexpr double kAngleTolerance = 6.0 * 1.3 / 3600.0;
// A fixed part plus a part growing with the distance, in metres. At 0.5 m it is 6 * (1.524e-06 +
// 5.0e-6), about 0.039 mm.
double DistanceTolerance(double d) {
    return 6.0 * (1.524e-06 + 1.0e-5 * d);
}

class SimLowLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed seed repeats the same noise in every run, so a tolerance check does not fail by
        // chance now and then.
        RandomSource::Seed(12345);
        callback.driver = &sim;
    }
    void TearDown() override {
        // The sources are global, and tests install lambdas that refer to their own local
        // variables. Left in place, they would be called after those variables are gone.
        Clock::SetLocalTimeSource({});
        Clock::SetTickSource({});
    }
    // A failed assertion in here ends only this helper, not the test that called it.
    void Start() {
        ASSERT_TRUE(sim.StartTracker());
        ASSERT_TRUE(sim.Home(sim.GetActiveReflector(active), 0.0));
    }

    StoppingCallBack callback;
    // Takes the address of `callback`, which is declared before it and so outlives it. The second
    // argument selects a plain tracker; true would make a total station.
    SimLowLevel sim{&callback, false};
    Reflector active;
};

TEST_F(SimLowLevelTest, ConstructionGivesNameAddressAndBeamState) {
    EXPECT_EQ(sim.trackerName, QStringLiteral("Simulation"));
    EXPECT_EQ(sim.GetTrackerIP(), QStringLiteral("192.168.0.13"));
    // 300 is no valid part of an IPv4 address. The refusal leaves the earlier address in force.
    EXPECT_FALSE(sim.SetTrackerIP(QStringLiteral("10.0.0.300")));
    EXPECT_EQ(sim.GetTrackerIP(), QStringLiteral("192.168.0.13"));
    EXPECT_TRUE(sim.SetTrackerIP(QStringLiteral("10.0.0.3")));
    EXPECT_EQ(sim.GetTrackerIP(), QStringLiteral("10.0.0.3"));
    EXPECT_FALSE(sim.GetTkrStatus().onRetro);
    EXPECT_FALSE(sim.GetTkrStatus().validDistance);
    EXPECT_FALSE(sim.GetTkrStatus().tracking);
    EXPECT_FALSE(sim.IsTotalStation());
    EXPECT_FALSE(sim.HasSurfaceScan());
    EXPECT_TRUE(sim.removeSimulationDelays);
    int code = 0;
    EXPECT_TRUE(sim.CheckTrackerType(code));
    ASSERT_EQ(callback.Count("CheckTrackerType"), 1);
    EXPECT_EQ(callback.CallsOf("CheckTrackerType").first().args.first(), QStringLiteral("2"));
}

TEST_F(SimLowLevelTest, NothingMovesOrMeasuresBeforeStart) {
    // Catches the message box, which would otherwise wait for a user.
    MessageBoxScript boxes;
    EXPECT_FALSE(sim.Home(active, 0.0));
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes().first().text, QStringLiteral("Tracker is not started (Sim.)!"));
    EXPECT_EQ(boxes.Boxes().first().icon, MB_ICONEXCLAMATION);
    EXPECT_FALSE(sim.PointAt(Vector(1, 1, 1), false));
    EXPECT_FALSE(sim.Jog(Vector(1, 1, 1), true, false, true, false));
    EXPECT_FALSE(sim.IsLaserWarmedUp());
    EXPECT_FALSE(sim.MeasureDiscretePt(10.0, 3, false));
    // Home, PointAt and Jog refuse without this call. The one abort comes from the measurement,
    // which has a host process to end.
    EXPECT_EQ(callback.Count("AbortProcess"), 1);
    Vector polled;
    // Polling is the exception: it gives a noisy position near 180 degrees even before the start.
    EXPECT_TRUE(sim.PollPosition(polled, false));
    EXPECT_NEAR(polled.y, 180.0, kAngleTolerance);
}

TEST_F(SimLowLevelTest, StartLoadsTrackerReflectorsWithTheNestActive) {
    // Takes the place of the real clock, so the pauses of the start-up can be measured without
    // waiting for them.
    VirtualClock clock;
    ASSERT_TRUE(sim.StartTracker());
    EXPECT_GE(clock.Now(), 450u); // the start-up steps keep their clock time
    EXPECT_TRUE(sim.IsLaserWarmedUp());
    EXPECT_EQ(sim.GetCurrentReflectors()->GetActiveReflectorName(),
              QStringLiteral("1.5\" Tkr Nest"));
    // All five definitions are announced in one call, not one by one.
    ASSERT_EQ(callback.Count("OnMfcrRetrosReloaded"), 1);

    ReflectorWrapper& library = *sim.GetCurrentReflectors();
    ASSERT_EQ(library.GetCount(), 5);
    const struct {
        const char* name;
        double radius;
        double admOffset;
        int type;
        double nestH;
        bool is6D;
    } expected[] = {{"1.5\" Tkr Nest", 0.75, 0.0, 1, 180.2, false},
                    {"0.5\" Tkr Nest Mfcr", 0.25, 0.0, 1, 178.2, false},
                    {"7/8\" Tkr Nest Mfcr", 0.4375, 0.0, 1, 182.2, false},
                    {"75mm CatEye", 1.476377952755906, 2.327165354330709, 2, 180.2, false},
                    {"Auto-Probe", 0.1, 0.0, 1, 180.2, true}};
    for (int i = 0; i < 5; ++i) {
        const Reflector& r = *library.GetAt(i);
        SCOPED_TRACE(r.name.toStdString());
        EXPECT_EQ(r.name, QString::fromUtf8(expected[i].name));
        // The table is in inches, the library in metres: a radius of 0.75 in becomes 0.01905 m.
        // The same factor applies to the offset on the next line.
        EXPECT_NEAR(r.radius, expected[i].radius * 0.0254, 1e-12);
        EXPECT_NEAR(r.distanceOffset, expected[i].admOffset * 0.0254, 1e-12);
        EXPECT_EQ(r.reflectorType, expected[i].type);
        EXPECT_EQ(r.nestPosition, Vector(0.15, expected[i].nestH, 134.0));
        EXPECT_EQ(r.is6D, expected[i].is6D);
        EXPECT_TRUE(r.IsMfcrDef());
        // Each history holds only its own "Added" line.
        EXPECT_EQ(r.log.GetCount(), 1);
    }
    EXPECT_NEAR(library.GetAt(4)->planarOffset, 1.125 * 0.0254, 1e-12);

    // Reloading finds no new names.
    ASSERT_TRUE(sim.ReloadMfcrReflectorsAndProbes(true));
    // The argument lists the new names. With everything known already it is empty, though the call
    // itself is still made.
    EXPECT_EQ(callback.CallsOf("OnMfcrRetrosReloaded").last().args.first(), QString());
    EXPECT_EQ(library.GetCount(), 5);
}

TEST(SimLowLevelTotalStationTest, LoadsPrismsWithoutChoosingOne) {
    RecordingCallBack callback;
    SimLowLevel station(&callback, true);
    EXPECT_EQ(station.trackerName, QStringLiteral("TotalStationSimulation"));
    EXPECT_TRUE(station.IsTotalStation());
    EXPECT_TRUE(station.HasSurfaceScan());
    // With false the host is not told of the reload, which the next check confirms. The plain
    // tracker's start and the reload with true do tell it.
    ASSERT_TRUE(station.ReloadMfcrReflectorsAndProbes(false));
    EXPECT_EQ(callback.Count("OnMfcrRetrosReloaded"), 0);
    const ReflectorWrapper& library = *station.GetCurrentReflectors();
    ASSERT_EQ(library.GetCount(), 4);
    const struct {
        const char* name;
        double offset;
        double radius;
        int type;
        int id;
    } expected[] = {{"Ruvav TBR 0.5", 0.0292, 0.00635, 0, 9},
                    {"Ruvav RRR 1.5", 0.0346, 0.01905, 0, 9},
                    {"Ruvav BRR 1.5", 0.0346, 0.01905, 0, 9},
                    {"Reflectorless", 0.0344, 0.0, 10, 4}};
    for (int i = 0; i < 4; ++i) {
        const Reflector& r = *library.GetAt(i);
        EXPECT_EQ(r.name, QString::fromLatin1(expected[i].name));
        // Unlike the tracker's table above, this one is already in metres, so no factor is
        // applied.
        EXPECT_DOUBLE_EQ(r.distanceOffset, expected[i].offset);
        EXPECT_DOUBLE_EQ(r.radius, expected[i].radius);
        EXPECT_EQ(r.reflectorType, expected[i].type);
        EXPECT_EQ(r.mfcrId, expected[i].id);
        EXPECT_FALSE(r.is6D);
        EXPECT_EQ(r.log.GetCount(), 1);
    }
    // Loading alone selects nothing here, whereas the start of the plain tracker leaves its nest
    // reflector active.
    EXPECT_FALSE(library.HasActiveReflector());
}

TEST_F(SimLowLevelTest, HomePointAndLockMoveTheBeam) {
    Start();
    // Homing puts the beam exactly on the nest position of the active reflector, without noise.
    EXPECT_EQ(sim.currentPosition, Vector(0.15, 180.2, 134.0));
    EXPECT_TRUE(sim.moveEndedLocked);
    EXPECT_EQ(callback.Count("OnBeamValidIFMDistance"), 1);
    EXPECT_GE(callback.Count("OnPosUpdate"), 1);

    const Vector target(1.0, 2.0, 0.5);
    // With true the beam moves but is broken: the angles and distance are taken over, yet the
    // distance does not count as valid.
    ASSERT_TRUE(sim.PointAt(target, true));
    EXPECT_FALSE(sim.GetTkrStatus().validDistance);
    EXPECT_EQ(callback.Count("OnBeamBroken"), 1);
    EXPECT_TRUE(sim.currentPosition.IsEqual(target.XYZtoRTP(), 1e-12));
    // Measuring needs a valid distance. Without one it fails and aborts the host's process, even
    // though the tracker is started.
    EXPECT_FALSE(sim.MeasureDiscretePt(10.0, 1, false));
    EXPECT_EQ(callback.Count("AbortProcess"), 1);

    // With false the same move ends locked on the target, with the distance taken by ADM.
    ASSERT_TRUE(sim.PointAt(target, false));
    EXPECT_TRUE(sim.GetTkrStatus().validDistance);
    EXPECT_TRUE(sim.GetTkrStatus().distanceLastSetWithADM);
    EXPECT_TRUE(sim.moveEndedLocked);

    // The distance is taken as given while the angles are added. From about 2.29 m the beam goes
    // to 2.0 m, not 4.29, and the horizontal angle grows by 1. Tracking ends with the jog.
    ASSERT_TRUE(sim.Jog(Vector(2.0, 1.0, -1.0), true, false, true, false));
    EXPECT_FALSE(sim.GetTkrStatus().tracking);
    EXPECT_NEAR(sim.currentPosition.x, 2.0, 1e-12);
    EXPECT_NEAR(sim.currentPosition.y, target.XYZtoRTP().y + 1.0, 1e-12);

    const Vector lockAt(0.0, 3.0, 0.0);
    // Locks like the PointAt before it, but by IFM, so the mark for an ADM distance is cleared.
    ASSERT_TRUE(sim.IFMGoToLock(lockAt));
    EXPECT_TRUE(sim.GetTkrStatus().tracking);
    EXPECT_FALSE(sim.GetTkrStatus().distanceLastSetWithADM);
    EXPECT_TRUE(sim.currentPosition.IsEqual(lockAt.XYZtoRTP(), 1e-12));

    // A search lock keeps its distance as the new seed: the point (0, 4, 0) is 4 m away, so the
    // setting becomes 4.0.
    ASSERT_TRUE(sim.ADMGoToSearchLock(Vector(0.0, 4.0, 0.0), 0.01, 10, false));
    EXPECT_NEAR(sim.currentPosition.x, 4.0, 1e-12);
    EXPECT_DOUBLE_EQ(sim.settings.admSearchSeedDistance, 4.0);
    EXPECT_TRUE(sim.GetTkrStatus().distanceLastSetWithADM);
    EXPECT_TRUE(sim.ChangeFace());
}

TEST_F(SimLowLevelTest, StopDuringADelayedPauseEndsTheMotion) {
    Start();
    // With the delays removed there would be no pause for the stop to interrupt.
    sim.removeSimulationDelays = false;
    sim.stopFlag = false;
    // The stop arrives from the event loop while the pause waits, 20 ms of
    // clock time into it.
    VirtualClock clock;
    // The tick only queues the stop. It then runs from the event loop, so the pause has to process
    // events while it waits in order to see it.
    clock.onTick = [this](quint32 now) {
        if (now == 20)
            QTimer::singleShot(0, [this] { sim.Stop(2); });
    };
    EXPECT_FALSE(sim.PointAt(Vector(1, 0, 0), false));
    // A move that sat out its pause would have gone on to a later clock time.
    EXPECT_LT(clock.Now(), 1500u);
}

TEST_F(SimLowLevelTest, DiscretePointsLieWithinTheNoiseModel) {
    Start();
    // Asking for no points is not an error: it succeeds and leaves the set empty.
    ASSERT_TRUE(sim.MeasureDiscretePt(1000.0, 0, false));
    EXPECT_EQ(sim.dataReady.GetSize(), 0);

    ASSERT_TRUE(sim.MeasureDiscretePt(1000.0, 4, false));
    ASSERT_EQ(sim.dataReady.GetSize(), 4);
    // The host is called for every single point, not once for the finished group. Four points stay
    // below the default stop count of 10.
    EXPECT_EQ(callback.Count("OnDataReady"), 4);
    const Vector base = sim.currentPosition;
    for (int i = 0; i < 4; ++i) {
        const TkrData& p = *sim.dataReady.GetAt(i);
        EXPECT_EQ(p.timeStamp, 0.0);
        EXPECT_NEAR(p.dhv.x, base.x, DistanceTolerance(base.x));
        EXPECT_NEAR(p.dhv.y, base.y, kAngleTolerance);
        EXPECT_NEAR(p.dhv.z, base.z, kAngleTolerance);
    }
    // Noise is drawn anew for each point, so two points of one group differ.
    EXPECT_NE(sim.dataReady.GetAt(0)->dhv, sim.dataReady.GetAt(1)->dhv);
    // The noise is added to the reported points only. The position itself does not drift as more
    // points are taken.
    EXPECT_EQ(sim.currentPosition, base);

    // The cat's eye's ADM offset comes off every distance.
    ASSERT_TRUE(
        sim.GetCurrentReflectors()->SetActiveReflectorByName(QStringLiteral("75mm CatEye"), false));
    ASSERT_TRUE(sim.MeasureDiscretePt(1000.0, 1, false));
    // Index 0 is the new point, as each measurement begins its set afresh. The offset is 2.327 in,
    // about 59.1 mm, far above the tolerance, so a missing subtraction would fail.
    EXPECT_NEAR(sim.dataReady.GetAt(0)->dhv.x, base.x - 2.327165354330709 * 0.0254,
                DistanceTolerance(base.x));
}

TEST_F(SimLowLevelTest, TemporalScanSubstitutesEveryThirtiethPointAndRaisesTimeStamps) {
    Start();
    // A clock that stands still across a minute boundary: stamps still rise.
    const QDateTime start(QDate(2026, 5, 1), QTime(10, 0, 59, 990));
    int reads = 0;
    // Every third read, starting with the first, gives 10:01:00.010 and the others 10:00:59.990.
    // The clock therefore jumps back by 20 ms and its seconds wrap from 59 to 0; stamps copied
    // straight from it would fall.
    Clock::SetLocalTimeSource([&] { return start.addMSecs(reads++ % 3 == 0 ? 20 : 0); });
    VectorArray data;
    data.Add(Vector(40.0, 10.0, 5.0));
    data.Add(Vector(41.0, 10.0, 5.0));
    data.Add(Vector(42.0, 10.0, 5.0));
    sim.SetSimulationDataArray(data);
    // One more than the thirtieth, so the point after the substituted one is seen to be ordinary
    // again.
    callback.stopAfter = 31;
    ASSERT_TRUE(sim.MeasureTemporalScan(1000.0, 1, 0, false));
    ASSERT_EQ(sim.dataReady.GetSize(), 31);
    // One of the three entries was used up, namely the first, as the comparison below shows.
    EXPECT_EQ(sim.simulationData.GetSize(), 2);
    // The simulation data is in inches and Cartesian. The driver stores metres and polar values,
    // so 40 in becomes 1.016 m along X before the conversion.
    const Vector expected = (Vector(40.0, 10.0, 5.0) * 0.0254).XYZtoRTP();
    const TkrData& thirtieth = *sim.dataReady.GetAt(29);
    EXPECT_NEAR(thirtieth.dhv.x, expected.x, DistanceTolerance(expected.x));
    EXPECT_NEAR(thirtieth.dhv.y, expected.y, kAngleTolerance);
    EXPECT_NEAR(thirtieth.dhv.z, expected.z, kAngleTolerance);
    for (int i = 0; i < 31; ++i) {
        if (i == 29)
            continue;
        // Ordinary points lie 0.5 m away, in a patch of 150 to 180 degrees horizontally and 85 to
        // 90 vertically, each widened by the noise.
        const Vector& dhv = sim.dataReady.GetAt(i)->dhv;
        EXPECT_NEAR(dhv.x, 0.5, DistanceTolerance(0.5));
        EXPECT_GE(dhv.y, 150.0 - kAngleTolerance);
        EXPECT_LE(dhv.y, 180.0 + kAngleTolerance);
        EXPECT_GE(dhv.z, 85.0 - kAngleTolerance);
        EXPECT_LE(dhv.z, 90.0 + kAngleTolerance);
    }
    // Starts at 1 because each stamp is compared with the one before it. Equal stamps fail as
    // well.
    for (int i = 1; i < 31; ++i)
        EXPECT_GT(sim.dataReady.GetAt(i)->timeStamp, sim.dataReady.GetAt(i - 1)->timeStamp) << i;
}

TEST_F(SimLowLevelTest, StopEndStateDecidesTheScanResult) {
    Start();
    callback.stopAfter = 3;
    callback.endState = 2;
    EXPECT_TRUE(sim.MeasureTemporalScan(1000.0, 1, 0, false));
    EXPECT_EQ(sim.dataReady.GetSize(), 3);
    // The driver must not stay busy after a stop that came from inside its own callback.
    EXPECT_FALSE(sim.IsTrackerBusy());
    callback.endState = 0;
    sim.ResetMeasurementState();
    EXPECT_FALSE(sim.MeasureTemporalScan(1000.0, 1, 0, false));
    EXPECT_EQ(sim.dataReady.GetSize(), 3); // the collected points stay
    sim.ResetMeasurementState();
    // The end state is still 0, so a spatial scan fails by the same rule.
    EXPECT_FALSE(sim.MeasureSpatialScan(0.0, 1000.0, 1, 0, false));
}

TEST_F(SimLowLevelTest, TemporalScanKeepsItsRateWithDelaysRemoved) {
    Start();
    ASSERT_TRUE(sim.removeSimulationDelays);
    // Moves the callback's stop out of reach, so that only the clock ends the scan.
    callback.stopAfter = 100000;
    VirtualClock clock;
    bool stopped = false;
    clock.onTick = [&](quint32 now) {
        // The flag lets the stop happen once, though the ticks go on after 5000 ms.
        if (now >= 5000 && !stopped) {
            stopped = true;
            sim.Stop(2);
        }
    };
    QElapsedTimer real;
    real.start();
    ASSERT_TRUE(sim.MeasureTemporalScan(10.0, 1, 0, false));
    // Five seconds of clock time must take less than that in real time, which shows that the scan
    // waits on the replaceable clock.
    EXPECT_LT(real.elapsed(), 5000) << "the clock's time, not the real one";
    // 10 points a second for 5 s.
    const std::int64_t points = sim.dataReady.GetSize();
    // 10 a second for 5 s gives at most 50. The lower bound allows for the intervals that run
    // slightly long.
    EXPECT_GE(points, 45);
    EXPECT_LE(points, 50);
    for (std::int64_t i = 1; i < points; ++i) {
        const double step =
            sim.dataReady.GetAt(i)->timeStamp - sim.dataReady.GetAt(i - 1)->timeStamp;
        // Stamps are in seconds, so 10 points a second lie 0.1 apart. Removing the delays must not
        // squeeze them together.
        EXPECT_NEAR(step, 0.1, 0.01) << i;
    }
}

TEST_F(SimLowLevelTest, DiscretePointsAndSpatialScanKeepTheirRateWithDelaysRemoved) {
    Start();
    ASSERT_TRUE(sim.removeSimulationDelays);
    {
        // Each block has a clock of its own, so the times of the first measurement do not count in
        // the second.
        VirtualClock clock;
        ASSERT_TRUE(sim.MeasureDiscretePt(2.0, 4, false));
        EXPECT_EQ(sim.dataReady.GetSize(), 4);
        // Four samples at 2 a second.
        EXPECT_GE(clock.Now(), 2000u);
        EXPECT_LT(clock.Now(), 2100u);
    }
    {
        VirtualClock clock;
        callback.stopAfter = 10;
        // A spacing of 0 accepts every candidate, so the rate alone decides when points come.
        ASSERT_TRUE(sim.MeasureSpatialScan(0.0, 10.0, 1, 0, false));
        ASSERT_EQ(sim.dataReady.GetSize(), 10);
        // The first stamp is one interval after the start, not zero.
        EXPECT_NEAR(sim.dataReady.GetAt(0)->timeStamp, 0.1, 0.01);
        for (int i = 1; i < 10; ++i) {
            const double step =
                sim.dataReady.GetAt(i)->timeStamp - sim.dataReady.GetAt(i - 1)->timeStamp;
            EXPECT_NEAR(step, 0.1, 0.01) << i;
        }
    }
}

TEST_F(SimLowLevelTest, ScansWithoutARateSampleAtTheLowestRate) {
    // A rate typed as letters reads as 0; none of these may leave a scan unpaced.
    const double rates[] = {0.0, -3.0, std::nan(""), -INFINITY, INFINITY};
    Start();
    callback.stopAfter = 100000;
    for (const bool temporal : {true, false}) {
        // Zero, a negative rate, NaN and both infinities all have to end up at one point a second.
        for (const double rate : rates) {
            SCOPED_TRACE(std::string(temporal ? "temporal " : "spatial ") + std::to_string(rate));
            // The driver is used for ten scans in a row, so what the last stop left behind is
            // cleared first.
            sim.ResetMeasurementState();
            VirtualClock clock;
            bool stopped = false;
            clock.onTick = [&](quint32 now) {
                if (now >= 5000 && !stopped) {
                    stopped = true;
                    sim.Stop(2);
                }
            };
            ASSERT_TRUE(temporal ? sim.MeasureTemporalScan(rate, 1, 0, false)
                                 : sim.MeasureSpatialScan(0.0, rate, 1, 0, false));
            // One point a second for 5 s.
            const std::int64_t points = sim.dataReady.GetSize();
            // One point a second for 5 s gives at most 5; the fifth may just miss the stop.
            EXPECT_GE(points, 4);
            EXPECT_LE(points, 5);
            for (std::int64_t i = 1; i < points; ++i) {
                const double step =
                    sim.dataReady.GetAt(i)->timeStamp - sim.dataReady.GetAt(i - 1)->timeStamp;
                EXPECT_NEAR(step, 1.0, 0.01) << i;
            }
        }
    }
}

TEST_F(SimLowLevelTest, TemporalScanEndsAtItsPointLimitAndSaysSo) {
    Start();
    callback.stopAfter = 100000;
    // The third argument is the limit. The other scans pass 0 there and run until they are
    // stopped.
    ASSERT_TRUE(sim.MeasureTemporalScan(1000.0, 1, 7, false));
    EXPECT_EQ(sim.dataReady.GetSize(), 7);
    // The host hears of the end because the driver ended the scan by itself.
    EXPECT_EQ(callback.Count("OnScanEnded"), 1);

    // A scan stopped before its limit was ended by whoever stopped it.
    callback.stopAfter = 3;
    sim.ResetMeasurementState();
    // The limit of 7 is still set, but the callback stops the scan at 3. The count of OnScanEnded
    // therefore stays at 1 from the first scan.
    ASSERT_TRUE(sim.MeasureTemporalScan(1000.0, 1, 7, false));
    EXPECT_EQ(sim.dataReady.GetSize(), 3);
    EXPECT_EQ(callback.Count("OnScanEnded"), 1);
}

TEST_F(SimLowLevelTest, SpatialScanKeepsItsSpacingAndSubstitutes) {
    Start();
    // The candidates lie 0.5 m from the position in a small patch, so a wide
    // spacing accepts only the first one, measured against the origin.
    // The stop comes from the event loop, which the scan pumps between candidates.
    QTimer::singleShot(50, [this] { sim.Stop(2); });
    // The first candidate is 0.5 m from the origin and passes the 0.4 m spacing. The later ones
    // are measured from that point and lie too close to it.
    ASSERT_TRUE(sim.MeasureSpatialScan(0.4, 1000.0, 1, 0, false));
    EXPECT_EQ(sim.dataReady.GetSize(), 1);
    sim.ResetMeasurementState();

    VectorArray data;
    // In inches, so the substituted point lies 39.37 * 0.0254, almost exactly 1 m away and well
    // apart from the 0.5 m of the others.
    data.Add(Vector(0.0, 39.37, 0.0));
    sim.SetSimulationDataArray(data);
    callback.stopAfter = 30;
    ASSERT_TRUE(sim.MeasureSpatialScan(0.0, 1000.0, 1, 0, false));
    ASSERT_EQ(sim.dataReady.GetSize(), 30);
    // Index 29 is the thirtieth point, the same turn at which the temporal scan substitutes.
    EXPECT_NEAR(sim.dataReady.GetAt(29)->dhv.x, 39.37 * 0.0254, DistanceTolerance(1.0));
    EXPECT_TRUE(sim.simulationData.IsEmpty());
    const Vector centre = sim.currentPosition.RTPtoXYZ();
    for (int i = 0; i < 29; ++i)
        EXPECT_NEAR(sim.dataReady.GetAt(i)->dhv.RTPtoXYZ().Distance(centre), 0.5, 1e-3);
}

TEST_F(SimLowLevelTest, SixDimensionalProbeGetsAnOrientation) {
    Start();
    ASSERT_TRUE(
        sim.GetCurrentReflectors()->SetActiveReflectorByName(QStringLiteral("Auto-Probe"), false));
    // The probe loaded by the start is the one definition marked as 6D, and its points carry a
    // rotation besides the position.
    ASSERT_TRUE(sim.MeasureDiscretePt(1000.0, 1, false));
    EXPECT_TRUE(sim.dataReady.GetAt(0)->hasRotation);
}

TEST_F(SimLowLevelTest, WeatherReportsAndIndices) {
    QString name;
    double t = 0, p = 0, h = 0;
    // Before the start there is no weather station to ask.
    EXPECT_FALSE(sim.ReadWeatherSourceStatus(t, p, h, name));
    Start();
    // The simulated station varies around the manual values, so these set the middle of the ranges
    // checked below.
    sim.manualWeather.SetTemperature(20.0f);
    sim.manualWeather.SetPressure(760.0f);
    sim.manualWeather.SetHumidity(50.0f);
    ASSERT_TRUE(sim.ReadWeatherSourceStatus(t, p, h, name));
    EXPECT_EQ(name, QStringLiteral("Simulated Weather Station"));
    EXPECT_NEAR(t, 20.0, 3.0);
    EXPECT_NEAR(p, 760.0, 0.6);
    // Temperature and pressure are varied but humidity is handed on unchanged, hence the exact
    // comparison.
    EXPECT_DOUBLE_EQ(h, 50.0);
    EXPECT_FLOAT_EQ(sim.internalWeather.GetTemperature(), float(t));

    int manual = TrackerLowLevel::weatherManual;
    // Starts with a text, so the check shows that success clears an old message.
    QString error = QStringLiteral("old");
    ASSERT_TRUE(sim.SetWeatherSource(manual, error));
    EXPECT_TRUE(error.isEmpty());
    QStringList report;
    ASSERT_TRUE(sim.SetWeather(21.0, 750.0, 40.0, report));
    ASSERT_EQ(report.size(), 4);
    EXPECT_EQ(report[0], QStringLiteral("SIMULATION: Refractive Index Set!"));
    EXPECT_EQ(report[1], QStringLiteral("Manually entered conditions:"));
    double nIFM = 0, nADM = 0, tt = 21.0, pp = 750.0, hh = 40.0;
    TrackerLowLevel::CalcRefractiveIndices(tt, pp, hh, nIFM, nADM);
    // The expected line is built from the indices calculated here for the same conditions, so the
    // test does not fix their numbers.
    EXPECT_EQ(report[2], QString::asprintf("IFM Index = %1.8f, ADM Index = %1.8f", nIFM, nADM));
    EXPECT_TRUE(report[3].startsWith(QStringLiteral("Temperature ")));
    EXPECT_FLOAT_EQ(sim.manualWeather.GetTemperature(), 21.0f);
    EXPECT_DOUBLE_EQ(sim.ifmIndex, nIFM);
}

// The report's texts are printf texts: translated as they stand, then
// filled in.
TEST_F(SimLowLevelTest, WeatherReportTextsFillTheTranslatedPrintfTexts) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Deutsch.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each line holds the English text, a tab and its translation. The placeholders stay in the
    // same order, as the values are filled in by position.
    file.write("Conditions Read from %s (external):\tBedingungen von %s (extern):\n"
               "IFM Index = %1.8f, ADM Index = %1.8f\tIFM-Index = %1.8f, ADM-Index = %1.8f\n"
               "Temperature %f %s, Pressure %f %s, Humidity %f pct.\t"
               "Temperatur %f %s, Druck %f %s, Feuchte %f Proz.\n");
    // Closing writes out the buffered text, which has to be on disk before the file is loaded.
    file.close();
    ASSERT_TRUE(UlvoLang.LoadLanguageFile(path));
    // Clears the global language in its destructor, so an assertion that leaves the test early
    // does not leave later tests in German.
    struct LanguageReset {
        ~LanguageReset() { UlvoLang.Clear(); }
    } languageReset;
    // The units are global too. The guard is made before they are changed, so that it holds the
    // old values.
    UnitsGuard units;
    Units::tempunit = 1;  // F
    Units::pressunit = 4; // hPA(mbar)
    Start();

    // Uses the translated text with the same placeholders, as the report is expected to do.
    const auto indices = [](double t, double p, double h) {
        double nIFM = 0.0, nADM = 0.0;
        TrackerLowLevel::CalcRefractiveIndices(t, p, h, nIFM, nADM);
        return QString::asprintf("IFM-Index = %1.8f, ADM-Index = %1.8f", nIFM, nADM);
    };
    int manual = TrackerLowLevel::weatherManual;
    QString error;
    ASSERT_TRUE(sim.SetWeatherSource(manual, error));
    QStringList report;
    ASSERT_TRUE(sim.SetWeather(21.0, 750.0, 40.0, report));
    // The first two lines have no entry in the file and stay English. The last is converted to the
    // units set above: 21 * 1.8 + 32 = 69.8 F, and 750 mmHg / 0.75006 = 999.917763 hPa.
    EXPECT_EQ(report, (QStringList{
                          QStringLiteral("SIMULATION: Refractive Index Set!"),
                          QStringLiteral("Manually entered conditions:"),
                          indices(21.0, 750.0, 40.0),
                          QStringLiteral("Temperatur 69.800000 F, Druck 999.917763 hPA(mbar), "
                                         "Feuchte 40.000000 Proz."),
                      }));

    TestStationKind station(TrackerLowLevel::stationThommenHM30);
    sim.weatherSource = TrackerLowLevel::weatherExternal;
    ASSERT_TRUE(sim.CreateExternalWeatherSource(TrackerLowLevel::stationThommenHM30));
    report.clear();
    // The zeros are ignored with an external source. The report shows the station's own 21.5, 755
    // and 45 instead.
    ASSERT_TRUE(sim.SetWeather(0.0, 0.0, 0.0, report));
    ASSERT_EQ(report.size(), 4);
    EXPECT_EQ(report[1], QStringLiteral("Bedingungen von Test Station (extern):"));
    EXPECT_EQ(report[2], indices(21.5, 755.0, 45.0));
    EXPECT_EQ(report[3], QString::asprintf("Temperatur %f F, Druck %f hPA(mbar), Feuchte "
                                           "45.000000 Proz.",
                                           21.5 * 1.8 + 32.0, 755.0 / 0.7500616827041697));
}

TEST_F(SimLowLevelTest, NivelReadingFollowsTheSecondOfTheMinute) {
    // The second decides between three outcomes: an accurate reading at 5, 10 and 20, a usable but
    // inaccurate one at 15 and 45, and none at 22 and 52. In the last case the call fails and both
    // values are 0.
    const struct {
        int second;
        bool result;
        bool accurate;
        bool outOfRange;
        double x;
        double y;
    } cases[] = {{5, true, true, false, 100, 100},    {10, true, true, false, 100, 100},
                 {15, true, false, false, 250, -150}, {20, true, true, false, 100, 100},
                 {22, false, false, true, 0, 0},      {45, true, false, false, 250, -150},
                 {52, false, false, true, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        // The lambda refers to the loop's current case, and the next pass replaces it. After the
        // last pass it is only removed by TearDown.
        Clock::SetLocalTimeSource(
            [&] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, c.second)); });
        // The values start at -1 and the range flag at true, so an output the driver forgot to
        // write would be noticed.
        double x = -1, y = -1;
        bool accurate = false, outOfRange = true;
        EXPECT_EQ(sim.ReadNivel(x, y, accurate, outOfRange), c.result);
        EXPECT_EQ(accurate, c.accurate);
        EXPECT_EQ(outOfRange, c.outOfRange);
        EXPECT_NEAR(x, c.x, 0.01);
        EXPECT_NEAR(y, c.y, 0.01);
    }
}

TEST_F(SimLowLevelTest, StatusSystemInfoAndLevelCompensation) {
    // Fixes the date, because the simulated serial is made from it: 7 March 2026 gives "2026.3.7",
    // without leading zeros.
    Clock::SetLocalTimeSource([] { return QDateTime(QDate(2026, 3, 7), QTime(8, 0)); });
    ASSERT_TRUE(sim.UpdateTkrStatus());
    EXPECT_TRUE(sim.GetTkrStatus().admOK);
    EXPECT_FALSE(sim.IsTrackerBusy());
    QStringList lines;
    ASSERT_TRUE(sim.GetSysInfo(lines));
    EXPECT_EQ(sim.GetTkrSystemInfo().serial, QStringLiteral("Sim 2026.3.7"));
    EXPECT_EQ(sim.GetTkrSystemInfo().model, QStringLiteral("Tkr Sim"));
    EXPECT_EQ(sim.GetTkrSystemInfo().firmware, QStringLiteral("SIMULATION"));
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("Tkr Sim")));

    ASSERT_TRUE(sim.SetLevelCompOn(true, false, true));
    EXPECT_TRUE(sim.levelCompOn);
    ASSERT_EQ(callback.Count("OnReportDataAvailable"), 1);
    EXPECT_EQ(callback.CallsOf("OnReportDataAvailable").first().args.first(),
              QStringLiteral("Level Compensation Set ON"));
    // Compensation is on already, so this succeeds without doing or reporting anything more. The
    // report count stays at 1.
    EXPECT_TRUE(sim.SetLevelCompAndReInitIfNeeded(true));
    EXPECT_EQ(callback.Count("OnReportDataAvailable"), 1);

    Transform frame;
    QString prompt;
    QStringList report;
    ASSERT_TRUE(sim.MeasureLevel(frame, prompt, report));
    EXPECT_EQ(prompt, QStringLiteral("Simulation"));
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report.first(), QStringLiteral("Simulated Level Frame"));
    // The simulated frame is made without level readings, so none are left in the list.
    EXPECT_EQ(sim.levelMeas->readings.GetSize(), 0);
}

} // namespace

// The measurement loops clear the upper AVX state after each look at the
// events: an event handler that left it in use would slow every libm call of
// the points' noise and conversions.
TEST(SimLowLevelVectorStateTest, EachLoopsFirstMathCallAfterTheEventsSeesTheUpperStateClear) {
    // Without a way to read the processor's state the checks would mean nothing, so the test is
    // skipped rather than passed.
    if (!MathWatch::CanWatch())
        GTEST_SKIP() << "this processor does not report its AVX state";
    // When this is true the check has been handed to a child process, and nothing is left to do in
    // this one.
    if (MathWatch::RunInChildWhereTheStateIsKept())
        return;
    // Notes, with each point, the state at the first libm call since the
    // event loop last ran.
    class WatchingCallBack : public StoppingCallBack {
    public:
        bool OnDataReady(TkrDataSet& points) override {
            // Noted before the base class runs, since that may stop the driver and should not
            // influence what is recorded for this point.
            states.append(MathWatch::FirstCallState());
            return StoppingCallBack::OnDataReady(points);
        }
        QList<int> states;
    };
    struct Case {
        const char* name;
        std::function<bool(SimLowLevel&)> measure;
    };
    const Case cases[] = {
        {"discrete points", [](SimLowLevel& sim) { return sim.MeasureDiscretePt(50.0, 3, false); }},
        {"temporal scan",
         [](SimLowLevel& sim) { return sim.MeasureTemporalScan(50.0, 1, 3, false); }},
        {"spatial scan",
         [](SimLowLevel& sim) { return sim.MeasureSpatialScan(0.0, 50.0, 1, 0, false); }},
    };
    RandomSource::Seed(12345);
    WatchingCallBack callback;
    SimLowLevel sim{&callback, false};
    callback.driver = &sim;
    // The discrete and temporal cases end at 3 points by their own arguments. The spatial one has
    // no limit, so the callback has to stop it.
    callback.stopAfter = 3;
    ASSERT_TRUE(sim.StartTracker());
    Reflector active;
    ASSERT_TRUE(sim.Home(sim.GetActiveReflector(active), 0.0));
    // A probe's orientation calls libm for every point.
    ASSERT_TRUE(
        sim.GetCurrentReflectors()->SetActiveReflectorByName(QStringLiteral("Auto-Probe"), false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ResetMeasurementState();
        // Emptied for each case, so the list compared below holds the three points of this
        // measurement alone.
        callback.states.clear();
        VirtualClock clock;
        // Every pass of the event loop leaves the state in use.
        clock.onTick = [](quint32) { MathWatch::DirtyAndArm(); };
        ASSERT_TRUE(c.measure(sim));
        // The watch ends before the results are compared, so that it covers the measurement only.
        MathWatch::Stop();
        // One entry for each of the three points, and 0 means the upper state was clear. A loop
        // that left out the clearing would show another value.
        EXPECT_EQ(callback.states, QList<int>({0, 0, 0}));
    }
}
