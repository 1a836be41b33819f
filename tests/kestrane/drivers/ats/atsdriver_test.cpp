// The ATS driver as callers make it: by its run-time name and through the
// registry, never for a tracker type; its defaults; its settings record and
// its settings dialog's record.
#include "framework/log.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/driverregistry.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatsfixture.h"
#include "support/kestrane/recordingcallback.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <gtest/gtest.h>

namespace {

void ExpectDefaults(RuvavLMFATSLowLevel& d) {
    ExpectLmfAtsDefaults(d, "LMFATSWindowsMessengerWnd");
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
    const DriverRegistry::Maker make = DriverRegistry::Find(driverfamily::kATS600);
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
    ASSERT_TRUE(box.SetTrackerType(kTypeATSLFacade));
    EXPECT_NE(dynamic_cast<RuvavLMFATSLLowLevel*>(box.GetTrackerWrapper()->GetDriver()), nullptr);
    ASSERT_TRUE(box.GetTrackerWrapper()->ReplaceDriver(
        [](TrackerLLCallBack* cb) { return new RuvavLMFATSLowLevel(cb); }, kTypeATSL));
    auto* ats = dynamic_cast<RuvavLMFATSLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(ats, nullptr);
    EXPECT_NE(ats->GetCallBack(), nullptr);
    EXPECT_EQ(box.GetTrackerWrapper()->GetTrackerType(), int(kTypeATSL));
}

TEST(AtsDriverTest, WithoutATrackerTheChecksAskNothing) {
    RecordingCallBack callback;
    RuvavLMFATSLowLevel driver(&callback);
    EXPECT_FALSE(driver.TrackerSpecificOpChecks_Cals());
    EXPECT_TRUE(callback.calls.isEmpty());
}

TEST(AtsDriverTest, TheSviRecordHasNoCloudDataAndAnUnattendedDialogKeepsTheSettings) {
    RecordingCallBack callback;
    RuvavLMFATSLowLevel driver(&callback);
    EXPECT_FALSE(driver.FillSettingsRecord().offersSendCloudWithFeatures);
    driver.m_sviStationaryMeasValue = 2.0;
    driver.m_sviThreshold = 0.001;
    driver.PopTrackerSpecificSettingsDlg();
    EXPECT_DOUBLE_EQ(driver.m_sviStationaryMeasValue, 2.0);
    EXPECT_DOUBLE_EQ(driver.m_sviThreshold, 0.001);
}
