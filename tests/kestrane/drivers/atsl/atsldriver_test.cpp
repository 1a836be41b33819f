// The ATS-L driver as the tracker service makes it: its class and
// defaults for both of its tracker types and by its run-time name, its
// settings record byte for byte and version by version, the operations that
// come with later parts of the driver, and its dialog record.
#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/unitsguard.h"
#include "support/recordbytes.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <gtest/gtest.h>

using namespace RecordBytes;

namespace {

void ExpectDefaults(RuvavLMFATSLLowLevel& d) {
    EXPECT_EQ(d.trackerName, QStringLiteral("Ruvav LMF_ATS"));
    EXPECT_FALSE(d.m_pLmfTracker);
    EXPECT_FALSE(d.m_pActiveTarget);
    EXPECT_TRUE(d.m_bSendReflectorPositions);
    ASSERT_NE(d.m_pScratchPoint, nullptr);
    ASSERT_NE(d.m_pScanLock, nullptr);
    EXPECT_EQ(d.m_pScanCloud->GetPointCount(), 0u);
    EXPECT_TRUE(d.m_pStripeCloud->stripes.empty());
    EXPECT_DOUBLE_EQ(d.m_scanFlushPeriod, 0.25);
    EXPECT_DOUBLE_EQ(d.m_pointDeliveryPeriod, 0.1);
    EXPECT_FALSE(d.m_bScanEndCloudFlag);
    EXPECT_DOUBLE_EQ(d.m_sviMaxPartDeviation, 0.0127);
    EXPECT_DOUBLE_EQ(d.m_sviThreshold, 7.62e-05);
    EXPECT_DOUBLE_EQ(d.m_sviRejection, 0.127);
    EXPECT_FALSE(d.m_bSviStationaryAtEnd);
    EXPECT_DOUBLE_EQ(d.m_sviStationaryMeasValue, 0.5);
    EXPECT_FALSE(d.m_bScannerActive);
    EXPECT_FALSE(d.Messenger().IsCreated());
    EXPECT_EQ(d.Messenger().WindowName(), QStringLiteral("LMFATSLWindowsMessengerWnd"));
    EXPECT_FALSE(d.m_status.started);
    EXPECT_EQ(d.m_pointTarget, 0);
    EXPECT_EQ(d.m_pointCount, 0);
    EXPECT_FALSE(d.m_bMeasurementPending);
    EXPECT_FALSE(d.m_bMeasuring);
    EXPECT_FALSE(d.m_bFeatureScanActive || d.m_bAreaScanActive || d.m_bLineScanActive ||
                 d.m_bRingScanActive);
    EXPECT_TRUE(d.m_bFrontFace);
    EXPECT_FALSE(d.m_bTerminating || d.m_bShuttingDown || d.m_bClosingForUpdate ||
                 d.m_bSinksAdvised);
    EXPECT_EQ(d.m_scanStripeIndex, 0);
    EXPECT_EQ(d.m_scanRegionIndex, 1);
    EXPECT_FALSE(d.m_bScanSendsCloud);
    EXPECT_DOUBLE_EQ(d.m_scanMinDistance, 0.0);
    EXPECT_DOUBLE_EQ(d.m_scanMaxDistance, 60.0);
    EXPECT_TRUE(d.m_bScanSeparateClouds);
    EXPECT_FALSE(d.m_bCameraViewOpen || d.m_bRegionsSentToDialog || d.m_bLinesSentToDialog);
    EXPECT_FALSE(d.m_bSendCloudWithFeatures);
    EXPECT_FALSE(d.m_bInitInProgress);
    EXPECT_EQ(QList<int>({d.m_homeState, d.m_moveState, d.m_searchState, d.m_velocityState,
                          d.m_pollState}),
              QList<int>({1, 1, 1, 1, 1}));
    EXPECT_TRUE(d.m_activeReflectorName.isEmpty());
    EXPECT_TRUE(d.m_activeProbeName.isEmpty());
    EXPECT_EQ(d.m_activeTipIndex, -1);
    EXPECT_FALSE(d.m_bDeliverDirectly || d.m_bNoBuffering);
    EXPECT_EQ(d.GetTrackerIP(), QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(d.StartParams().connectToTracker);
}

// The record before the driver's own fields.
QByteArray BaseAndStartParams(RuvavLMFATSLLowLevel& d) {
    return StoreBytes([&](CArchive& ar) {
        d.TrackerLowLevel::Serialize(ar);
        d.StartParams().Serialize(ar);
    });
}

void SetOwnFields(RuvavLMFATSLLowLevel& d) {
    d.m_bScanEndCloudFlag = true;
    d.m_sviMaxPartDeviation = 0.02;
    d.m_sviThreshold = 0.0001;
    d.m_bSviStationaryAtEnd = true;
    d.m_sviStationaryMeasValue = 2.5;
    d.m_sviRejection = 0.2;
    d.m_bSendCloudWithFeatures = true;
}

} // namespace

TEST(AtslFactoryTest, BothTrackerTypesMakeTheDriverForWrapperType25) {
    for (const TrackerType type : {kTypeATS, kTypeATSL}) {
        SCOPED_TRACE(int(type));
        TkrUserBox box;
        AppLog::TakeRecentLines();
        ASSERT_TRUE(TkrUserBox::MissingDriverFamily(type).isEmpty());
        ASSERT_TRUE(box.SetTrackerType(type));
        auto* driver = dynamic_cast<RuvavLMFATSLLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        ASSERT_NE(driver, nullptr);
        EXPECT_STREQ(driver->GetRuntimeClass()->m_lpszClassName, "RuvavLMFATSLLowLevel");
        EXPECT_EQ(box.GetTrackerWrapper()->GetTrackerType(), int(kTypeATSL));
        EXPECT_NE(driver->GetCallBack(), nullptr);
        ExpectDefaults(*driver);
    }
}

TEST(AtslFactoryTest, TheRunTimeNameMakesTheDriverWithoutACallback) {
    std::unique_ptr<CObject> made(CRuntimeClass::FromName("RuvavLMFATSLLowLevel")->CreateObject());
    auto* driver = dynamic_cast<RuvavLMFATSLLowLevel*>(made.get());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetCallBack(), nullptr);
    EXPECT_TRUE(driver->IsKindOf(RUNTIME_CLASS(LmfAtsDriverBase)));
    ExpectDefaults(*driver);
}

TEST(AtslDriverTest, OperationsOfLaterPartsLogAndAnswerFalse) {
    RecordingCallBack callback;
    RuvavLMFATSLLowLevel driver(&callback);
    int kind = 1;
    QString error;
    bool measured = false;
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"ToggleLevelMonitor", [&] { return driver.ToggleLevelMonitor(true, measured); }},
        {"SetLevelMonitorThreshold", [&] { return driver.SetLevelMonitorThreshold(1.0, 2.0); }},
        {"ResetLevelMonitor", [&] { return driver.ResetLevelMonitor(); }},
        {"SetLevelCompAndReInitIfNeeded",
         [&] { return driver.SetLevelCompAndReInitIfNeeded(true); }},
        {"SetWeatherSource", [&] { return driver.SetWeatherSource(kind, error); }},
        {"Ruvav ATS Settings",
         [&] {
             driver.PopTrackerSpecificSettingsDlg();
             return false;
         }},
        {"Utilities Ruvav ATS",
         [&] {
             driver.TkrUtilities();
             return false;
         }},
    };
    SetOwnFields(driver);
    const QByteArray before = StoreRecord(driver);
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        AppLog::TakeRecentLines();
        EXPECT_FALSE(call());
        const QString logged = AppLog::TakeRecentLines().join('\n');
        EXPECT_TRUE(logged.contains(QString::fromUtf8(name)) &&
                    logged.contains("not part of this build"))
            << logged.toStdString();
    }
    EXPECT_EQ(StoreRecord(driver), before) << "nothing changed";
    EXPECT_TRUE(callback.calls.isEmpty());
    EXPECT_FALSE(driver.m_status.started);
}

// ---- The settings record ------------------------------------------------------------------

TEST(AtslRecordTest, VersionFiveIsWrittenByteForByte) {
    RecordingCallBack callback;
    RuvavLMFATSLLowLevel driver(&callback);
    SetOwnFields(driver);
    const QByteArray expected = BaseAndStartParams(driver) + Byte(5) + Bool(true) + Double(0.02) +
                                Double(0.0001) + Bool(true) + Double(2.5) + Double(0.2) +
                                Bool(true);
    EXPECT_EQ(StoreRecord(driver), expected);
}

TEST(AtslRecordTest, EachVersionRestoresItsFieldsAndKeepsTheRest) {
    struct Case {
        int version;
        bool endCloud;
        double deviation, threshold;
        bool stationary;
        double time, rejection;
        bool sendCloud;
    };
    // Fields a version lacks keep the driver's defaults; above 5 reads as 5.
    const Case cases[] = {
        {0, false, 0.0127, 7.62e-05, false, 0.5, 0.127, false},
        {1, true, 0.0127, 7.62e-05, false, 0.5, 0.127, false},
        {2, true, 0.02, 0.0001, false, 0.5, 0.127, false},
        {3, true, 0.02, 0.0001, true, 10.0, 0.127, false},
        {4, true, 0.02, 0.0001, true, 10.0, 0.2, false},
        {5, true, 0.02, 0.0001, true, 10.0, 0.2, true},
        {6, true, 0.02, 0.0001, true, 10.0, 0.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordingCallBack callback;
        RuvavLMFATSLLowLevel driver(&callback);
        // Each version adds its fields after those of the versions before.
        const std::pair<int, QByteArray> fields[] = {
            {1, Bool(true)},
            {2, Double(0.02) + Double(0.0001)},
            {3, Bool(true) + Double(10.0)},
            {4, Double(0.2)},
            {5, Bool(true)},
        };
        QByteArray bytes = BaseAndStartParams(driver) + Byte(c.version);
        for (const auto& [since, field] : fields)
            bytes += c.version >= since ? field : QByteArray();
        EXPECT_EQ(LoadRecord(bytes, driver), 0);
        RuvavLMFATSLLowLevel expected(&callback);
        expected.m_bScanEndCloudFlag = c.endCloud;
        expected.m_sviMaxPartDeviation = c.deviation;
        expected.m_sviThreshold = c.threshold;
        expected.m_bSviStationaryAtEnd = c.stationary;
        expected.m_sviStationaryMeasValue = c.time;
        expected.m_sviRejection = c.rejection;
        expected.m_bSendCloudWithFeatures = c.sendCloud;
        EXPECT_EQ(StoreRecord(driver), StoreRecord(expected));
    }
}

TEST(AtslRecordTest, ATruncatedRecordChangesNothing) {
    RecordingCallBack callback;
    RuvavLMFATSLLowLevel sample(&callback);
    SetOwnFields(sample);
    sample.StartParams().address = IPAddressField(10, 9, 8, 7);
    RuvavLMFATSLLowLevel live(&callback);
    ExpectEveryCutRefused(StoreRecord(sample), live);
}

TEST(AtslRecordTest, TheSettingsPersistThroughAType16FacadeRecord) {
    TkrUserBox stored;
    ASSERT_TRUE(stored.SetTrackerType(kTypeATS));
    auto* driver = dynamic_cast<RuvavLMFATSLLowLevel*>(stored.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(driver, nullptr);
    SetOwnFields(*driver);
    driver->StartParams().address = IPAddressField(10, 1, 2, 3);
    const QByteArray bytes = StoreRecord(stored);

    TkrUserBox loaded;
    ASSERT_TRUE(loaded.SetTrackerType(kTypeATS));
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    auto* back = dynamic_cast<RuvavLMFATSLLowLevel*>(loaded.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetTrackerIP(), QStringLiteral("10.1.2.3"));
    EXPECT_TRUE(back->m_bScanEndCloudFlag);
    EXPECT_TRUE(back->m_bSendCloudWithFeatures);
    EXPECT_DOUBLE_EQ(back->m_sviRejection, 0.2);
    EXPECT_DOUBLE_EQ(back->m_sviStationaryMeasValue, 2.5);
    EXPECT_EQ(StoreRecord(loaded), bytes);
}

// ---- The dialog record ------------------------------------------------------------------------

TEST(AtslDriverTest, TheDialogRecordCarriesSendCloudDataWithFeatures) {
    UnitsGuard units;
    Units::distunit = 2; // metres
    RecordingCallBack callback;
    RuvavLMFATSLLowLevel driver(&callback);
    LmfAtsSettingsRecord record = driver.FillSettingsRecord();
    EXPECT_TRUE(record.offersSendCloudWithFeatures);
    EXPECT_FALSE(record.sendCloudWithFeatures);
    EXPECT_DOUBLE_EQ(record.maxPartDeviation, 0.0127);

    record.sendCloudWithFeatures = true;
    driver.TakeSettingsRecord(IDCANCEL, record);
    EXPECT_FALSE(driver.m_bSendCloudWithFeatures) << "cancel changes nothing";
    driver.TakeSettingsRecord(IDOK, record);
    EXPECT_TRUE(driver.m_bSendCloudWithFeatures);
    EXPECT_TRUE(driver.FillSettingsRecord().sendCloudWithFeatures);
}
