// The AT960/930's weather and compensations on the simulated tracker: what
// needs the tracker held, the switch to manual weather when the meteo
// station fails, and the stored compensations.
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/devices/weathermanualinputdlg.h"
#include "lmf9x0fixture.h"
#include "vendor/lmf/simmeasurement.h"

using namespace lmf;

namespace {

constexpr qint32 kMeteoStationFailed = 200066;

} // namespace

class Lmf9x0EnvironmentTest : public Lmf9x0Test {
public:
    void SetUp() override {
        Lmf9x0Test::SetUp();
        StartOnSimulator();
    }
    QStringList Reports() const { return Texts(QStringLiteral("OnReportDataAvailable")); }
    LmfPtr<LmfMeteoStation> Station() { return driver->lmfTracker->MeteoStation(); }
};

TEST_F(Lmf9x0EnvironmentTest, WhileAScannerHoldsTheTrackerTheWeatherIsNotWritten) {
    sim->SetCompensations({{"Spring", 46000.5}});
    driver->weatherSource = TrackerLowLevel::weatherManual;
    driver->manualWeather.SetTemperature(21.0f);
    for (const bool switching : {false, true}) {
        SCOPED_TRACE(switching);
        driver->scannerActive = !switching;
        RuvavLMFLowLevel::lmfRdsSwitching = switching;
        callback.calls.clear();
        sim->ClearLog();
        int source = TrackerLowLevel::weatherInternal;
        QString message;
        QStringList lines;
        EXPECT_FALSE(driver->SetWeatherSource(source, message));
        EXPECT_FALSE(driver->SetWeather(20.0, 760.0, 50.0, lines));
        EXPECT_FALSE(driver->TrackerSpecificOpChecks_Cals());
        EXPECT_FALSE(driver->RunTrackerPilotChecks());
        driver->PopMeteoStationDlg();
        EXPECT_TRUE(lines.isEmpty());
        EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherManual);
        EXPECT_TRUE(sim->Log().isEmpty()) << sim->Log().join(", ").toStdString();

        // Reading the weather and choosing a compensation still run.
        double temperature = 0.0, pressure = 0.0, humidity = 0.0;
        QString name;
        EXPECT_TRUE(driver->ReadWeatherSourceStatus(temperature, pressure, humidity, name));
        EXPECT_EQ(name, "Manual");
        EXPECT_DOUBLE_EQ(temperature, 21.0);
        EXPECT_TRUE(driver->SelectTkrCompensation("Spring"));
        EXPECT_EQ(Reports().size(), 1);
        EXPECT_TRUE(Reports()[0].startsWith("Tracker Compensation Selected"));
    }
    driver->scannerActive = false;
    RuvavLMFLowLevel::lmfRdsSwitching = false;
}

TEST_F(Lmf9x0EnvironmentTest, ManualWeatherReachesTheMeteoStation) {
    int source = TrackerLowLevel::weatherManual;
    QString message;
    ASSERT_TRUE(driver->SetWeatherSource(source, message));
    EXPECT_EQ(Station()->Mode()->Value(), 0);
    QStringList lines;
    ASSERT_TRUE(driver->SetWeather(23.5, 750.0, 40.0, lines));
    EXPECT_DOUBLE_EQ(Station()->ManualTemperature()->Value(), 23.5);
    EXPECT_DOUBLE_EQ(Station()->ManualPressure()->Value(), 750.0);
    EXPECT_DOUBLE_EQ(Station()->ManualHumidity()->Value(), 40.0);
    EXPECT_EQ(lines.value(0), "Environmental Conditions Set");
}

TEST_F(Lmf9x0EnvironmentTest, AFailedMeteoStationSwitchesToManualWeather) {
    ASSERT_EQ(driver->weatherSource, TrackerLowLevel::weatherInternal);
    driver->manualWeather.SetTemperature(19.0f);
    driver->manualWeather.SetPressure(755.0f);
    DialogScript script(WeatherManualInputDlg::IDD, [](Dialog& dialog) {
        dialog.SetDlgItemText(WeatherManualInputDlg::IDC_HUMIDITY, "45");
        dialog.ClickButton(IDOK);
    });
    MessageBoxScript boxes;
    Objects().measurement->status->conditions->Set(kMeteoStationFailed, true);
    Deliver();
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Error 200066");
    EXPECT_EQ(driver->weatherSource, TrackerLowLevel::weatherManual);
    EXPECT_EQ(Station()->Mode()->Value(), 0);
    EXPECT_DOUBLE_EQ(Station()->ManualTemperature()->Value(), 19.0);
    EXPECT_DOUBLE_EQ(Station()->ManualPressure()->Value(), 755.0);
    EXPECT_DOUBLE_EQ(Station()->ManualHumidity()->Value(), 51.0);
    EXPECT_EQ(script.Runs(), 1);
    EXPECT_FLOAT_EQ(driver->manualWeather.GetHumidity(), 45.0f);
}

TEST_F(Lmf9x0EnvironmentTest, TheMeteoDisplayShowsOnlyForTheTrackersStation) {
    int runs = 0;
    DialogScript script(3025, [&](Dialog& dialog) {
        ++runs;
        dialog.ClickButton(IDOK);
    });
    driver->weatherSource = TrackerLowLevel::weatherManual;
    driver->PopMeteoStationDlg();
    EXPECT_EQ(runs, 0);
    driver->weatherSource = TrackerLowLevel::weatherInternal;
    driver->PopMeteoStationDlg();
    EXPECT_EQ(runs, 1);
}

TEST_F(Lmf9x0EnvironmentTest, AnExternalReadingThatFailedIsNotWritten) {
    const double before = Station()->ManualTemperature()->Value();
    driver->weatherSource = TrackerLowLevel::weatherExternal;
    sim->ClearLog();
    QStringList lines;
    EXPECT_FALSE(driver->SetWeather(35.0, 700.0, 10.0, lines));
    EXPECT_EQ(lines,
              QStringList{"Could read environment parameters from External Weather Source."});
    EXPECT_FALSE(sim->Log().contains("LmfMeteoValue.SetValue"));
    EXPECT_DOUBLE_EQ(Station()->ManualTemperature()->Value(), before);
}
