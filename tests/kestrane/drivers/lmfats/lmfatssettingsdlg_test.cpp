// The SVI settings dialogs opened by the ATS-L ("Ruvav ATS Settings") and
// the ATS ("Ruvav SVI Settings") on their simulated trackers: OK applies,
// Cancel leaves the settings, and the stored stationary time goes to the
// speed choice and back.
#include "framework/ui/dialogscript.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatssettingsdlg.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfats.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfatsl.h"
#include "lmfatsstartfixture.h"
#include "support/kestrane/unitsguard.h"
#include "support/recordbytes.h"

using Svi = TkrSettingsDlg_RuvavLMFATS;
using Atsl = TkrSettingsDlg_RuvavLMFATSL;

class LmfAtsSettingsDlgTest : public LmfAtsStartTest {
public:
    void SetUp() override {
        LmfAtsStartTest::SetUp();
        ASSERT_TRUE(StartOnSimulator());
        callback.calls.clear();
    }
    bool IsAtsl() const { return driver->FillSettingsRecord().offersSendCloudWithFeatures; }
    int Idd() const { return IsAtsl() ? int(Atsl::IDD) : int(Svi::IDD); }
    RuvavLMFATSLLowLevel* AtslDriver() { return dynamic_cast<RuvavLMFATSLLowLevel*>(driver.get()); }
};

// One row per opener: the ATS-L's and the ATS's.
TEST_P(LmfAtsSettingsDlgTest, OkAppliesAndCancelLeavesTheSettings) {
    UnitsGuard units;
    Units::distunit = 4; // mm
    driver->m_sviStationaryMeasValue = 2.0;
    const auto change = [&](Dialog& d) {
        EXPECT_EQ(d.GetWindowText(), IsAtsl() ? "Ruvav ATS Settings" : "Ruvav SVI Settings");
        EXPECT_EQ(d.GetDlgItemText(Svi::IDC_MAX_PART_DEVIATION), "12.7");
        EXPECT_EQ(d.GetDlgItemText(Svi::IDC_THRESHOLD), "0.0762");
        EXPECT_EQ(d.GetDlgItemText(Svi::IDC_REJECTION_UNITS), "mm");
        EXPECT_EQ(d.ComboGetCurSel(Svi::IDC_SPEED), 1);
        d.SetDlgItemText(Svi::IDC_REJECTION, "50");
        EXPECT_TRUE(d.ClickButton(Svi::IDC_STATIONARY_AT_END));
        EXPECT_TRUE(d.SelectComboItem(Svi::IDC_SPEED, 2));
        EXPECT_EQ(d.GetDlgItem(Atsl::IDC_SEND_CLOUD_WITH_FEATURES) != nullptr, IsAtsl());
        if (IsAtsl()) {
            EXPECT_TRUE(d.ClickButton(Atsl::IDC_SEND_CLOUD_WITH_FEATURES));
        }
    };
    const QByteArray before = StoreRecord(*driver);
    DialogScript cancel(Idd(), [&](Dialog& d) {
        change(d);
        d.ClickButton(IDCANCEL);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(cancel.Runs(), 1);
    EXPECT_EQ(StoreRecord(*driver), before);
    EXPECT_DOUBLE_EQ(driver->m_sviStationaryMeasValue, 2.0);

    DialogScript ok(Idd(), [&](Dialog& d) {
        change(d);
        d.ClickButton(IDOK);
    });
    driver->PopTrackerSpecificSettingsDlg();
    EXPECT_EQ(ok.Runs(), 1);
    EXPECT_DOUBLE_EQ(driver->m_sviRejection, 0.05);
    EXPECT_DOUBLE_EQ(driver->m_sviMaxPartDeviation, 0.0127);
    EXPECT_TRUE(driver->m_bSviStationaryAtEnd);
    EXPECT_DOUBLE_EQ(driver->m_sviStationaryMeasValue, 10.0);
    if (IsAtsl()) {
        EXPECT_TRUE(AtslDriver()->m_bSendCloudWithFeatures);
    }
}

TEST_P(LmfAtsSettingsDlgTest, TheStationaryTimeGoesToTheSpeedAndBack) {
    const struct {
        double stored;
        int shown;
    } times[] = {{1.99, 0}, {2.0, 1}, {4.99, 1}, {5.0, 2}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.stored);
        driver->m_sviStationaryMeasValue = t.stored;
        DialogScript script(Idd(), [&](Dialog& d) {
            EXPECT_EQ(d.ComboGetCurSel(Svi::IDC_SPEED), t.shown);
            d.ClickButton(IDOK);
        });
        driver->PopTrackerSpecificSettingsDlg();
        EXPECT_EQ(script.Runs(), 1);
        const double back[] = {0.5, 2.5, 10.0};
        EXPECT_DOUBLE_EQ(driver->m_sviStationaryMeasValue, back[t.shown]);
    }
}

TEST_P(LmfAtsSettingsDlgTest, AHiddenSpeedStillRoundTripsTheStationaryTime) {
    for (const double stored : {0.5, 2.5, 10.0}) {
        SCOPED_TRACE(stored);
        driver->m_sviStationaryMeasValue = stored;
        LmfAtsSettingsRecord record = driver->FillSettingsRecord();
        Svi dialog;
        dialog.hideSpeed = 1;
        DialogScript script(Svi::IDD, [](Dialog& d) {
            EXPECT_TRUE(d.GetDlgItem(Svi::IDC_SPEED)->isHidden());
            d.ClickButton(IDOK);
        });
        const int result = RunLmfAtsSettingsDlg(dialog, record);
        EXPECT_EQ(result, IDOK);
        driver->TakeSettingsRecord(result, record);
        EXPECT_DOUBLE_EQ(driver->m_sviStationaryMeasValue, stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsSettingsDlgTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
