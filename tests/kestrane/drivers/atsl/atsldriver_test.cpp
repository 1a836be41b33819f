// The ATS-L driver as the tracker service makes it: its class and
// defaults for both of its tracker types and by its run-time name, its
// settings through a type-16 facade record, and its dialog record.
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
#include "kestrane/drivers/lmfats/lmfatsfixture.h"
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
    ExpectLmfAtsDefaults(d, "LMFATSLWindowsMessengerWnd");
    EXPECT_FALSE(d.m_bFeatureScanActive);
    EXPECT_FALSE(d.m_bSendCloudWithFeatures);
}

void SetOwnFields(RuvavLMFATSLLowLevel& d) {
    SetLmfAtsSettings(d);
    d.m_bSendCloudWithFeatures = true;
}

} // namespace

TEST(AtslFactoryTest, BothTrackerTypesMakeTheDriverForWrapperType25) {
    for (const TrackerType type : {kTypeATSLFacade, kTypeATSL}) {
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

// ---- The settings record ------------------------------------------------------------------

TEST(AtslRecordTest, TheSettingsPersistThroughAType16FacadeRecord) {
    TkrUserBox stored;
    ASSERT_TRUE(stored.SetTrackerType(kTypeATSLFacade));
    auto* driver = dynamic_cast<RuvavLMFATSLLowLevel*>(stored.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(driver, nullptr);
    SetOwnFields(*driver);
    driver->StartParams().address = IPAddressField(10, 1, 2, 3);
    const QByteArray bytes = StoreRecord(stored);

    TkrUserBox loaded;
    ASSERT_TRUE(loaded.SetTrackerType(kTypeATSLFacade));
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
