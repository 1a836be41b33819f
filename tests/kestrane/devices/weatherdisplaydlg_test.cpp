/*
 * Checks the window that shows live weather and refreshes it at a given period. OK stays disabled
 * and a wait line stands until the first good reading, which comes either from the driver's own
 * station or from an external one, depending on the weather source. The driver here counts its
 * readings, so the tests can tell which source was asked, how often, and that reading stops once
 * the window closes.
 */
#include "kestrane/core/weatherdisplaydlg.h"

#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/devices/dexternalweatherconfigure.h"
#include "support/dialogdriver.h"
#include "support/kestrane/recordingcallback.h"
#include "support/kestrane/teststation.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace {

// The tracker's own station answers from fields the test sets.
class WeatherDriver : public TrackerLowLevel {
public:
    using TrackerLowLevel::TrackerLowLevel;
    bool ReadWeatherSourceStatus(double& t, double& p, double& h, QString& text) override {
        // Failed attempts are counted too, so a test can wait for a reading that brings no values.
        ++reads;
        if (!readsOK)
            return false;
        t = 20.0;
        p = 760.0;
        h = 41.25;
        text = "Live Meteo";
        return true;
    }
    int reads = 0;
    bool readsOK = true;
};

// Units are process-wide: every test leaves them as it found them.
class WeatherDisplayDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved first, because the next two lines overwrite the units for the whole process.
        m_units = {Units::tempunit, Units::pressunit};
        Units::tempunit = 1;  // F
        Units::pressunit = 2; // inHg
    }
    void TearDown() override {
        Units::tempunit = m_units.first;
        Units::pressunit = m_units.second;
    }

    // Pumps events until OK is enabled, for at most a second.
    static bool FirstUpdate(Dialog& dlg) {
        // Waiting pumps events, which the dialog's timer needs in order to fire. An enabled OK
        // button is the sign that a reading has arrived.
        return QTest::qWaitFor([&] { return dlg.GetDlgItem(IDOK)->isEnabled(); }, 1000);
    }

    RecordingCallBack callback;
    WeatherDriver driver{&callback};

private:
    std::pair<int, int> m_units;
};

TEST_F(WeatherDisplayDlgTest, WaitsForTheFirstReadingThenShowsIt) {
    driver.weatherSource = TrackerLowLevel::weatherInternal;
    // The period is two seconds, yet the first reading must arrive within one, so the dialog does
    // not wait a full period for it. The last argument decides whether the settings button is
    // shown.
    WeatherDisplayDlg dlg(&driver, "Simulation Weather Station", 2.0, false);
    bool ran = false;
    const int result = RunModalWithScript(dlg, [&](WeatherDisplayDlg& shown) {
        ran = true;
        EXPECT_EQ(shown.GetWindowText(), "Simulation Weather Station");
        EXPECT_TRUE(shown.GetDlgItem(WeatherDisplayDlg::IDC_SETTINGS)->isHidden());
        EXPECT_EQ(shown.GetDlgItemText(WeatherDisplayDlg::IDC_STATUS),
                  "PLEASE WAIT for First Update");
        EXPECT_FALSE(shown.GetDlgItem(IDOK)->isEnabled());
        EXPECT_EQ(shown.GetDlgItemText(WeatherDisplayDlg::IDC_TEMPERATURE_UNITS), "F");
        EXPECT_EQ(shown.GetDlgItemText(WeatherDisplayDlg::IDC_PRESSURE_UNITS), "inHg");
        EXPECT_TRUE(qobject_cast<QLineEdit*>(shown.GetDlgItem(1030))->isReadOnly());
        ASSERT_TRUE(FirstUpdate(shown));
        EXPECT_EQ(shown.GetDlgItemText(WeatherDisplayDlg::IDC_STATUS), "");
        // The driver's 20.0 degrees and 760.0 mmHg appear converted: 20 * 1.8 + 32 is 68.000, and
        // 760 / 25.4 is 29.921.
        EXPECT_EQ(shown.GetDlgItemText(1030), "68.000");
        EXPECT_EQ(shown.GetDlgItemText(1031), "29.921");
        EXPECT_EQ(shown.GetDlgItemText(1032), "41.250");
        shown.ClickButton(IDOK);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, IDOK);
    // OK is clicked well before the second period is over, so exactly one reading was taken.
    EXPECT_EQ(driver.reads, 1);
}

TEST_F(WeatherDisplayDlgTest, KeepsRefreshingEveryPeriod) {
    driver.weatherSource = TrackerLowLevel::weatherInternal;
    WeatherDisplayDlg dlg(&driver, QString(), 0.05, false);
    RunModalWithScript(dlg, [&](WeatherDisplayDlg& shown) {
        // The empty title given above is replaced by the dialog's own.
        EXPECT_EQ(shown.GetWindowText(), "Weather Display");
        EXPECT_TRUE(QTest::qWaitFor([&] { return driver.reads >= 3; }, 2000));
        shown.ClickButton(IDOK);
    });
    // Closed, the dialog reads no more.
    const int reads = driver.reads;
    // More than two periods of 50 ms pass here, so a timer still running would have read again.
    QTest::qWait(120);
    EXPECT_EQ(driver.reads, reads);
}

TEST_F(WeatherDisplayDlgTest, AFailedReadingLeavesTheWaitLine) {
    driver.weatherSource = TrackerLowLevel::weatherInternal;
    driver.readsOK = false;
    WeatherDisplayDlg dlg(&driver, QString(), 2.0, true);
    RunModalWithScript(dlg, [&](WeatherDisplayDlg& shown) {
        // OK never becomes enabled in this test, so the wait is for the attempt itself. For the
        // same reason the dialog is closed with reject and not with a click on OK.
        EXPECT_TRUE(QTest::qWaitFor([&] { return driver.reads >= 1; }, 1000));
        EXPECT_FALSE(shown.GetDlgItem(IDOK)->isEnabled());
        EXPECT_EQ(shown.GetDlgItemText(WeatherDisplayDlg::IDC_STATUS),
                  "PLEASE WAIT for First Update");
        EXPECT_EQ(shown.GetDlgItemText(1030), "");
        shown.reject();
    });
}

TEST_F(WeatherDisplayDlgTest, ManualWeatherIsNeverFilled) {
    driver.weatherSource = TrackerLowLevel::weatherManual;
    WeatherDisplayDlg dlg(&driver, QString(), 0.05, false);
    RunModalWithScript(dlg, [&](WeatherDisplayDlg& shown) {
        // The wait runs its full second, about twenty periods of 50 ms, and none of them may ask
        // the driver for a reading.
        EXPECT_FALSE(FirstUpdate(shown));
        EXPECT_EQ(driver.reads, 0);
        shown.reject();
    });
}

TEST_F(WeatherDisplayDlgTest, AnExternalSourceIsReadFromItsStation) {
    // The kind must be registered before the driver is asked to create its station, since the
    // registration supplies the function that makes it.
    TestStationKind kind(TrackerLowLevel::stationPerceptionII);
    driver.weatherSource = TrackerLowLevel::weatherExternal;
    ASSERT_TRUE(driver.CreateExternalWeatherSource(TrackerLowLevel::stationPerceptionII));
    Units::tempunit = 0;
    Units::pressunit = 0;
    WeatherDisplayDlg dlg(&driver, "Test Station", 2.0, true);
    RunModalWithScript(dlg, [&](WeatherDisplayDlg& shown) {
        ASSERT_TRUE(FirstUpdate(shown));
        // These are the test station's values. They differ from the driver's 20.0, 760.0 and
        // 41.25, so the numbers alone show which source was read.
        EXPECT_EQ(shown.GetDlgItemText(1030), "21.500");
        EXPECT_EQ(shown.GetDlgItemText(1031), "755.000");
        EXPECT_EQ(shown.GetDlgItemText(1032), "45.000");
        shown.ClickButton(IDOK);
    });
    EXPECT_EQ(driver.reads, 0);
}

TEST_F(WeatherDisplayDlgTest, SettingsConfiguresTheExternalSource) {
    driver.weatherSource = TrackerLowLevel::weatherManual;
    int configured = 0;
    // The settings click opens a second modal dialog and does not return until that one closes.
    // Its script must therefore exist beforehand, and its cancel lets the outer script go on.
    DialogScript configure(DExternalWeatherConfigure::IDD, [&](Dialog& dlg) {
        ++configured;
        dlg.ClickButton(IDCANCEL);
    });
    WeatherDisplayDlg dlg(&driver, QString(), 2.0, true);
    RunModalWithScript(dlg, [](WeatherDisplayDlg& shown) {
        shown.ClickButton(WeatherDisplayDlg::IDC_SETTINGS);
        shown.reject();
    });
    EXPECT_EQ(configured, 1);
}

} // namespace
