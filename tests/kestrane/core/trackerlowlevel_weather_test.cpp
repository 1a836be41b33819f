// The driver base's weather: manual input and the part-temperature monitor.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/clock.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/devices/weathermanualinputdlg.h"

#include <gtest/gtest.h>

namespace {

TEST(TrackerLowLevelWeatherTest, ThePartTemperatureMonitorOpensOnceAndReopensWhenItWasOpen) {
    TrackerLowLevel driver;
    EXPECT_FALSE(driver.CheckPartTempMonitorShutdownState());
    // Nothing to reopen unless it was open at shutdown.
    driver.ReopenPartTempMonitor();
    EXPECT_EQ(driver.partTempMonitorTracker.GetDlg(), nullptr);
    driver.MonitorPartTemperature();
    Dialog* monitor = driver.partTempMonitorTracker.GetDlg();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->GetDialogId(), 3053);
    driver.MonitorPartTemperature();
    EXPECT_EQ(driver.partTempMonitorTracker.GetDlg(), monitor);
    EXPECT_TRUE(driver.CheckPartTempMonitorShutdownState());
    driver.partTempMonitorTracker.CloseDialog();
    driver.ReopenPartTempMonitor();
    EXPECT_NE(driver.partTempMonitorTracker.GetDlg(), nullptr);
}

// Units are process-wide: the test leaves them as it found them.
TEST(TrackerLowLevelWeatherTest, ManualWeatherIsEnteredInDisplayUnits) {
    const int tempunit = Units::tempunit;
    const int pressunit = Units::pressunit;
    Units::tempunit = 1;  // F
    Units::pressunit = 2; // inHg
    Clock::SetLocalTimeSource([] { return QDateTime(QDate(2024, 3, 14), QTime(9, 26, 53)); });
    TrackerLowLevel driver;
    driver.manualWeather.SetTimeStamp(
        QDateTime(QDate(2023, 12, 1), QTime(7, 5, 9)).toSecsSinceEpoch());
    DialogScript script(WeatherManualInputDlg::IDD, [](Dialog& dlg) {
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1030).toDouble(), 68.0);
        EXPECT_NEAR(dlg.GetDlgItemText(1031).toDouble(), 760.0 / 25.4, 1e-9);
        EXPECT_DOUBLE_EQ(dlg.GetDlgItemText(1032).toDouble(), 40.0);
        EXPECT_EQ(dlg.GetDlgItemText(3079), "Last Set 12/01/2023 07:05:09");
        dlg.SetDlgItemText(1030, "77");
        dlg.SetDlgItemText(1031, "30");
        dlg.SetDlgItemText(1032, "55");
        dlg.ClickButton(IDOK);
    });
    driver.PopWeatherManualInputDlg();
    Clock::SetLocalTimeSource({});
    Units::tempunit = tempunit;
    Units::pressunit = pressunit;
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_FLOAT_EQ(driver.manualWeather.GetTemperature(), 25.0f);
    EXPECT_FLOAT_EQ(driver.manualWeather.GetPressure(), 762.0f);
    EXPECT_FLOAT_EQ(driver.manualWeather.GetHumidity(), 55.0f);
    EXPECT_EQ(driver.manualWeather.GetTimeStamp(),
              QDateTime(QDate(2024, 3, 14), QTime(9, 26, 53)).toSecsSinceEpoch());
}

TEST(TrackerLowLevelWeatherTest, TheNoteNamesTheLastEntryOnceThereIsOne) {
    const QDateTime entered(QDate(2024, 3, 14), QTime(9, 26, 53));
    Clock::SetLocalTimeSource([&] { return entered; });
    TrackerLowLevel driver;
    // The first opening, before any entry, names no time; OK enters one,
    // which the second opening names.
    const QStringList expected = {QString(), "Last Set 03/14/2024 09:26:53"};
    QStringList notes;
    DialogScript script(WeatherManualInputDlg::IDD, [&](Dialog& dlg) {
        notes << dlg.GetDlgItemText(3079);
        dlg.ClickButton(IDOK);
    });
    driver.PopWeatherManualInputDlg();
    driver.PopWeatherManualInputDlg();
    Clock::SetLocalTimeSource({});
    EXPECT_EQ(notes, expected);
}

TEST(TrackerLowLevelWeatherTest, CancelledManualWeatherStaysAsItWas) {
    TrackerLowLevel driver;
    DialogScript script(WeatherManualInputDlg::IDD, [](Dialog& dlg) {
        dlg.SetDlgItemText(1030, "99");
        dlg.ClickButton(IDCANCEL);
    });
    driver.PopWeatherManualInputDlg();
    EXPECT_EQ(driver.manualWeather.GetTemperature(), 20.0f);
    EXPECT_EQ(driver.manualWeather.GetTimeStamp(), 0);
}

} // namespace
