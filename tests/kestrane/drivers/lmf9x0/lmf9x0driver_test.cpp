// The AT960/930 driver as the tracker service makes it: its defaults, its
// settings record, the settings dialog's fields and the guarded operations
// without a tracker.
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "lmf9x0fixture.h"
#include "support/recordbytes.h"

using namespace RecordBytes;

namespace {

void ExpectDefaults(RuvavLMFLowLevel& d) {
    EXPECT_EQ(d.trackerName, QStringLiteral("Ruvav LMF"));
    EXPECT_FALSE(d.lmfTracker);
    EXPECT_TRUE(d.SinkConnections().empty());
    EXPECT_FALSE(d.targetSinkDispatch);
    EXPECT_FALSE(d.levelSinkDispatch);
    EXPECT_FALSE(d.activeLmfTarget);
    EXPECT_TRUE(d.fastPollMode);
    ASSERT_NE(d.lastObservation, nullptr);
    EXPECT_DOUBLE_EQ(d.pointHandOffPeriod, 0.1);
    EXPECT_FALSE(d.autoIncrementCloudName);
    EXPECT_FALSE(d.scannerActive);
    EXPECT_FALSE(d.Messenger().IsCreated());
    EXPECT_EQ(d.Messenger().WindowName(), QStringLiteral("LMFWindowsMessengerWnd"));
    EXPECT_EQ(d.firmwareVersion, (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(d.expectedPointCount, 0);
    EXPECT_EQ(d.receivedPointCount, 0);
    EXPECT_FALSE(d.measuring);
    EXPECT_FALSE(d.continuousMeasuring);
    EXPECT_TRUE(d.inFace1);
    EXPECT_FALSE(d.terminating);
    EXPECT_FALSE(d.shuttingDown);
    EXPECT_FALSE(d.firmwareUpdateLaunched);
    EXPECT_FALSE(d.sinksAdvised);
    EXPECT_TRUE(d.rdsAutoSwitching);
    EXPECT_FALSE(d.initializePending);
    EXPECT_EQ(d.goHomeState, 1);
    EXPECT_EQ(d.positionToState, 1);
    EXPECT_EQ(d.targetSearchState, 1);
    EXPECT_EQ(d.getDirectionState, 1);
    EXPECT_EQ(d.gravityState, 1);
    EXPECT_TRUE(d.activeReflectorName.isEmpty());
    EXPECT_TRUE(d.activeProbeName.isEmpty());
    EXPECT_EQ(d.activeTipIndex, -1);
    EXPECT_FALSE(d.noBufferingFlag);
    EXPECT_EQ(d.GetTrackerIP(), QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(d.StartParams().connectToTracker);
    EXPECT_TRUE(d.lmfAssemblyVersion.isEmpty());
    EXPECT_TRUE(d.trackerPilotPath.isEmpty());
    EXPECT_FALSE(d.cameraViewOpen);
}

// The record before the driver's own fields.
QByteArray BaseAndStartParams(RuvavLMFLowLevel& d) {
    return StoreBytes([&](CArchive& ar) {
        d.TrackerLowLevel::Serialize(ar);
        d.StartParams().Serialize(ar);
    });
}

} // namespace

TEST(Lmf9x0FactoryTest, TheFacadeMakesTheDriverForItsTypeWithEveryDefault) {
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(kTypeLmfAT9x0));
    EXPECT_TRUE(TkrUserBox::MissingDriverFamily(kTypeLmfAT9x0).isEmpty());
    auto* driver = dynamic_cast<RuvavLMFLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(driver, nullptr);
    EXPECT_STREQ(driver->GetRuntimeClass()->m_lpszClassName, "RuvavLMFLowLevel");
    EXPECT_NE(driver->GetCallBack(), nullptr);
    ExpectDefaults(*driver);

    // The run-time class makes a driver with the same defaults.
    std::unique_ptr<CObject> made(driver->GetRuntimeClass()->CreateObject());
    auto* dynamic = dynamic_cast<RuvavLMFLowLevel*>(made.get());
    ASSERT_NE(dynamic, nullptr);
    EXPECT_EQ(dynamic->GetCallBack(), nullptr);
    ExpectDefaults(*dynamic);
}

TEST(Lmf9x0RecordTest, TheDriversFieldsFollowTheStartParametersByteForByte) {
    RecordingCallBack callback;
    RuvavLMFLowLevel driver(&callback);
    driver.autoIncrementCloudName = true;
    driver.LineScanThinningFactor = 7;
    EXPECT_EQ(StoreRecord(driver), BaseAndStartParams(driver) + Byte(2) + Byte(1) + Int32(7));
}

struct RecordVersionCase {
    int version;
    QByteArray own; // after the version byte
    bool cloudName;
    int thinning;
};

TEST(Lmf9x0RecordTest, EachVersionRestoresTheFieldsItHas) {
    const QList<RecordVersionCase> cases = {
        {0, {}, false, 10},
        {1, Byte(5), true, 10},
        {1, Byte(0), false, 10},
        {2, Byte(1) + Int32(4), true, 4},
        {3, Byte(1) + Int32(3), true, 3},
    };
    for (const RecordVersionCase& c : cases) {
        SCOPED_TRACE(c.version);
        RecordingCallBack callback;
        RuvavLMFLowLevel driver(&callback);
        const QByteArray bytes = BaseAndStartParams(driver) + Byte(c.version) + c.own;
        EXPECT_EQ(LoadRecord(bytes, driver), 0);
        EXPECT_EQ(driver.autoIncrementCloudName, c.cloudName);
        EXPECT_EQ(driver.LineScanThinningFactor, c.thinning);
    }
}

TEST(Lmf9x0RecordTest, ATruncatedRecordChangesNothing) {
    RecordingCallBack callback;
    RuvavLMFLowLevel sample(&callback);
    sample.autoIncrementCloudName = true;
    sample.LineScanThinningFactor = 3;
    sample.SetTrackerIP(QStringLiteral("10.9.8.7"));
    RuvavLMFLowLevel live(&callback);
    ExpectEveryCutRefused(StoreRecord(sample), live);
}

TEST(Lmf9x0RecordTest, TheSettingsPersistThroughTheFacadeRecord) {
    TkrUserBox stored;
    ASSERT_TRUE(stored.SetTrackerType(kTypeLmfAT9x0));
    auto* driver = dynamic_cast<RuvavLMFLowLevel*>(stored.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(driver, nullptr);
    driver->autoIncrementCloudName = true;
    driver->LineScanThinningFactor = 6;
    ASSERT_TRUE(driver->SetTrackerIP(QStringLiteral("10.1.2.3")));
    const QByteArray bytes = StoreRecord(stored);

    TkrUserBox loaded;
    ASSERT_TRUE(loaded.SetTrackerType(kTypeLmfAT9x0));
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    auto* back = dynamic_cast<RuvavLMFLowLevel*>(loaded.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTrackerIP(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(back->autoIncrementCloudName);
    EXPECT_EQ(back->LineScanThinningFactor, 6);
}

TEST(Lmf9x0DriverTest, TheSettingsDialogsFieldsShowTheDistanceInTheOperatorsUnit) {
    RecordingCallBack callback;
    RuvavLMFLowLevel driver(&callback);
    const int unit = Units::distunit;
    Units::distunit = 1; // inches
    RuvavLMFLowLevel::SettingsDialogFields fields = driver.LoadSettingsDialogFields();
    EXPECT_FALSE(fields.autoIncrementCloudName);
    EXPECT_EQ(fields.thinningFactor, 10);
    EXPECT_FALSE(fields.minAngleFilter);
    EXPECT_DOUBLE_EQ(fields.minAngle, 25.0);
    EXPECT_NEAR(fields.maxDistance, 0.07, 1e-12);

    fields = {true, 4, true, 30.0, 0.1};
    driver.StoreSettingsDialogFields(fields);
    Units::distunit = unit;
    EXPECT_TRUE(driver.autoIncrementCloudName);
    EXPECT_EQ(driver.LineScanThinningFactor, 4);
    EXPECT_TRUE(driver.LineScanMinAngleFilter);
    EXPECT_DOUBLE_EQ(driver.lineScanMinAngle, 30.0);
    EXPECT_NEAR(driver.lineScanMaxDistance, 0.00254, 1e-12);
}

TEST(Lmf9x0DriverTest, WithoutATrackerTheGuardedOperationsDoNothing) {
    RecordingCallBack callback;
    RuvavLMFLowLevel driver(&callback);
    int level = -5, state = -5;
    EXPECT_FALSE(driver.FetchControllerData(level, state));
    EXPECT_EQ(level, -5);
    double temperature = 1.0;
    EXPECT_FALSE(driver.ReadPartTemperature(temperature));
    EXPECT_DOUBLE_EQ(temperature, 1.0);
    QStringList lines;
    EXPECT_FALSE(driver.GetSysInfo(lines));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(driver.Stop(0));
    EXPECT_FALSE(driver.stopFlag);
    EXPECT_FALSE(driver.PopCameraView());
    EXPECT_FALSE(driver.IsLaserWarmedUp());
    EXPECT_TRUE(driver.DisconnectTracker());
    EXPECT_TRUE(driver.TerminateTracker());
    double period = 0.0;
    EXPECT_TRUE(driver.GetCloudDataSendingPeriod(period));
    EXPECT_DOUBLE_EQ(period, 0.1);
    EXPECT_TRUE(callback.calls.isEmpty());
}
