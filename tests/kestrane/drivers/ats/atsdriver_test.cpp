// The ATS driver as callers make it: by its run-time name and through the
// registry, never for a tracker type; its defaults; its settings record
// byte for byte and version by version.
#include "framework/archive.h"
#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/driverregistry.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "support/kestrane/recordingcallback.h"
#include "support/recordbytes.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/transform.h"

#include <gtest/gtest.h>

using namespace RecordBytes;

namespace {

void ExpectDefaults(RuvavLMFATSLowLevel& d) {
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
    EXPECT_FALSE(d.Messenger().IsCreated());
    EXPECT_EQ(d.Messenger().WindowName(), QStringLiteral("LMFATSWindowsMessengerWnd"));
    EXPECT_FALSE(d.m_status.started);
    EXPECT_FALSE(d.m_bMeasuring || d.m_bAreaScanActive || d.m_bLineScanActive ||
                 d.m_bRingScanActive);
    EXPECT_FALSE(d.m_bTerminating || d.m_bShuttingDown || d.m_bClosingForUpdate ||
                 d.m_bSinksAdvised);
    EXPECT_FALSE(d.m_bRegionsSentToDialog || d.m_bLinesSentToDialog);
    EXPECT_EQ(d.m_activeTipIndex, -1);
    EXPECT_TRUE(d.m_activeReflectorName.isEmpty());
    EXPECT_EQ(d.GetTrackerIP(), QStringLiteral("192.168.0.1"));
}

QByteArray BaseAndStartParams(RuvavLMFATSLowLevel& d) {
    return StoreBytes([&](CArchive& ar) {
        d.TrackerLowLevel::Serialize(ar);
        d.StartParams().Serialize(ar);
    });
}

void SetOwnFields(LmfAtsDriverBase& d) {
    d.m_bScanEndCloudFlag = true;
    d.m_sviMaxPartDeviation = 0.02;
    d.m_sviThreshold = 0.0001;
    d.m_bSviStationaryAtEnd = true;
    d.m_sviStationaryMeasValue = 2.5;
    d.m_sviRejection = 0.2;
}

} // namespace

// ---- Making the driver ----------------------------------------------------------------

TEST(AtsFactoryTest, TheRunTimeNameMakesTheDriverWithoutACallback) {
    std::unique_ptr<CObject> made(CRuntimeClass::FromName("RuvavLMFATSLowLevel")->CreateObject());
    auto* driver = dynamic_cast<RuvavLMFATSLowLevel*>(made.get());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetCallBack(), nullptr);
    EXPECT_TRUE(driver->IsKindOf(RUNTIME_CLASS(LmfAtsDriverBase)));
    EXPECT_FALSE(driver->IsKindOf(RUNTIME_CLASS(RuvavLMFATSLLowLevel)));
    ExpectDefaults(*driver);
}

TEST(AtsFactoryTest, TheRegistryMakesItAndNoTrackerTypeDoes) {
    const DriverRegistry::Maker make = DriverRegistry::Find(driverfamily::kATS);
    ASSERT_NE(make, nullptr);
    RecordingCallBack callback;
    std::unique_ptr<TrackerLowLevel> made(make(&callback, 0));
    auto* driver = dynamic_cast<RuvavLMFATSLowLevel*>(made.get());
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->GetCallBack(), &callback);
    ExpectDefaults(*driver);
    for (int type = 0; type < kTrackerTypeCount; ++type)
        EXPECT_NE(TkrUserBox::DriverFamily(type), QStringLiteral("ATS")) << type;

    // The ATS-L's type still makes the ATS-L; a wrapper takes the ATS in its place.
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(kTypeATS));
    EXPECT_NE(dynamic_cast<RuvavLMFATSLLowLevel*>(box.GetTrackerWrapper()->GetDriver()), nullptr);
    ASSERT_TRUE(box.GetTrackerWrapper()->ReplaceDriver(
        [](TrackerLLCallBack* cb) { return new RuvavLMFATSLowLevel(cb); }, kTypeATSL));
    auto* ats = dynamic_cast<RuvavLMFATSLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(ats, nullptr);
    EXPECT_NE(ats->GetCallBack(), nullptr);
    EXPECT_EQ(box.GetTrackerWrapper()->GetTrackerType(), int(kTypeATSL));
}

TEST(AtsDriverTest, OperationsOfLaterPartsLogAndAnswerFalse) {
    RecordingCallBack callback;
    RuvavLMFATSLowLevel driver(&callback);
    double a = 0, b = 0;
    bool c = false, d = false;
    Transform frame;
    QString prompt;
    QStringList report;
    const std::pair<const char*, std::function<bool()>> cases[] = {
        {"ReloadMfcrReflectorsAndProbes",
         [&] { return driver.ReloadMfcrReflectorsAndProbes(true); }},
        {"SetActiveReflector", [&] { return driver.SetActiveReflector(Reflector()); }},
        {"ADMGoToSearchLock",
         [&] { return driver.ADMGoToSearchLock(Vector(1, 2, 3), 0.1, 5, true); }},
        {"CanDoRuvavGoAndMeasure", [&] { return driver.CanDoRuvavGoAndMeasure(); }},
        {"GetExtraScanData", [&] { return driver.GetExtraScanData(QStringLiteral("x"), a); }},
        {"MeasureCameraScan", [&] { return driver.MeasureCameraScan(); }},
        {"MeasureLevel", [&] { return driver.MeasureLevel(frame, prompt, report); }},
        {"ReadNivel", [&] { return driver.ReadNivel(a, b, c, d); }},
        {"SetLevelCompOn", [&] { return driver.SetLevelCompOn(true, false, false); }},
        {"operational checks", [&] { return driver.TrackerSpecificOpChecks_Cals(); }},
        {"settings dialog",
         [&] {
             driver.PopTrackerSpecificSettingsDlg();
             return false;
         }},
        {"utilities dialog",
         [&] {
             driver.TkrUtilities();
             return false;
         }},
    };
    for (const auto& [name, call] : cases) {
        SCOPED_TRACE(name);
        AppLog::TakeRecentLines();
        EXPECT_FALSE(call());
        const QString logged = AppLog::TakeRecentLines().join('\n');
        EXPECT_TRUE(logged.contains(QString::fromUtf8(name)) &&
                    logged.contains("not part of this build"))
            << logged.toStdString();
    }
    EXPECT_TRUE(callback.calls.isEmpty());
}

// ---- The settings record ------------------------------------------------------------------

TEST(AtsRecordTest, TheDefaultRecordIsVersionFourAndItsSixFields) {
    RecordingCallBack callback;
    RuvavLMFATSLowLevel driver(&callback);
    const QByteArray own = Byte(4) + Bool(false) + Double(0.0127) + Double(7.62e-05) + Bool(false) +
                           Double(0.5) + Double(0.127);
    ASSERT_EQ(own.size(), 35);
    EXPECT_EQ(StoreRecord(driver), BaseAndStartParams(driver) + own);
}

TEST(AtsRecordTest, EachVersionRestoresItsFieldsAndKeepsTheRest) {
    struct Case {
        int version;
        bool endCloud;
        double deviation, threshold;
        bool stationary;
        double time, rejection;
    };
    const Case cases[] = {
        {0, false, 0.0127, 7.62e-05, false, 0.5, 0.127},
        {1, true, 0.0127, 7.62e-05, false, 0.5, 0.127},
        {2, true, 0.02, 0.0001, false, 0.5, 0.127},
        {3, true, 0.02, 0.0001, true, 10.0, 0.127},
        {4, true, 0.02, 0.0001, true, 10.0, 0.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordingCallBack callback;
        RuvavLMFATSLowLevel driver(&callback);
        const std::pair<int, QByteArray> fields[] = {
            {1, Bool(true)},
            {2, Double(0.02) + Double(0.0001)},
            {3, Bool(true) + Double(10.0)},
            {4, Double(0.2)},
        };
        QByteArray bytes = BaseAndStartParams(driver) + Byte(c.version);
        for (const auto& [since, field] : fields)
            bytes += c.version >= since ? field : QByteArray();
        EXPECT_EQ(LoadRecord(bytes, driver), 0);
        RuvavLMFATSLowLevel expected(&callback);
        expected.m_bScanEndCloudFlag = c.endCloud;
        expected.m_sviMaxPartDeviation = c.deviation;
        expected.m_sviThreshold = c.threshold;
        expected.m_bSviStationaryAtEnd = c.stationary;
        expected.m_sviStationaryMeasValue = c.time;
        expected.m_sviRejection = c.rejection;
        EXPECT_EQ(StoreRecord(driver), StoreRecord(expected));
    }
}

TEST(AtsRecordTest, ALaterVersionIsRefusedAndChangesNothing) {
    RecordingCallBack callback;
    RuvavLMFATSLowLevel driver(&callback);
    SetOwnFields(driver);
    driver.StartParams().address = IPAddressField(10, 9, 8, 7);
    const QByteArray before = StoreRecord(driver);
    RuvavLMFATSLowLevel other(&callback);
    // The ATS-L's version 5 with one more field, which version 4 cannot place.
    const QByteArray later = BaseAndStartParams(other) + Byte(5) + Bool(false) + Double(0.03) +
                             Double(0.0003) + Bool(false) + Double(0.5) + Double(0.3) + Bool(true);
    try {
        LoadRecord(later, driver);
        ADD_FAILURE() << "version 5 was read";
    } catch (const CArchiveException& refused) {
        EXPECT_EQ(refused.m_cause, CArchiveException::badSchema);
    }
    EXPECT_EQ(StoreRecord(driver), before);
    EXPECT_EQ(driver.GetTrackerIP(), QStringLiteral("10.9.8.7"));
}

TEST(AtsRecordTest, ATruncatedRecordChangesNothing) {
    RecordingCallBack callback;
    RuvavLMFATSLowLevel sample(&callback);
    SetOwnFields(sample);
    sample.StartParams().address = IPAddressField(10, 9, 8, 7);
    RuvavLMFATSLowLevel live(&callback);
    ExpectEveryCutRefused(StoreRecord(sample), live);
}

TEST(AtsRecordTest, TheAtslRecordKeepsItsVersionFive) {
    RecordingCallBack callback;
    RuvavLMFATSLLowLevel atsl(&callback);
    RuvavLMFATSLowLevel ats(&callback);
    SetOwnFields(atsl);
    SetOwnFields(ats);
    atsl.m_bSendCloudWithFeatures = true;
    QByteArray expected = StoreRecord(ats);
    expected[BaseAndStartParams(ats).size()] = 5;
    EXPECT_EQ(StoreRecord(atsl), expected + Bool(true));
}
