// The AT500's weather source, weather, part temperature, meteo-station
// display and stored compensations on the simulated tracker.
#include "at500connectedfixture.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/dexternalweathersource.h"
#include "kestrane/core/weatherdisplaydlg.h"
#include "support/kestrane/unitsguard.h"
#include "support/lmf/manualweather.h"
#include "vendor/lmf/simtrackerobject.h"

#include <QDate>

using namespace lmf;

class At500EnvironmentTest : public At500ConnectedTest {
public:
    sim::MeteoStation& Station() { return *sim->State()->objects->meteo; }
    bool Called(const QString& member) { return sim->Log().contains(member); }
    static QString ValuesLine(double t, double p, double h) {
        return test::WeatherValuesLine(t, p, h);
    }

    UnitsGuard units;
};

// ---- Weather source ---------------------------------------------------------------------

TEST_F(At500EnvironmentTest, SetWeatherSourceFromTheExternalStation) {
    int externalDialogs = 0;
    // Left open by its script, the dialog is cancelled: no station connected.
    DialogScript external(DExternalWeatherSource::IDD, [&](Dialog&) { ++externalDialogs; });
    struct Case {
        int wanted;
        bool result;
        int sourceAfter;
        qint32 modeAfter; // the meteo station's, set to 1 before
        bool closedExternal;
        int dialogs;
        QString message;
    };
    const Case cases[] = {
        {0, true, 0, 0, true, 0, ""},
        {1, true, 1, 1, true, 0, ""},
        {3, true, 3, 1, true, 0, ""},
        {4, false, 2, 1, false, 0, "Cannot set weather source.  Unsupported type"},
        {-1, false, 2, 1, false, 0, "Cannot set weather source.  Unsupported type"},
        {2, false, 2, 1, false, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        // The station's events of the case before have run.
        Deliver();
        Station().mode->value = 1;
        driver->weatherSource = 2;
        externalDialogs = 0;
        callback.calls.clear();
        int source = c.wanted;
        QString message = "old";
        EXPECT_EQ(driver->SetWeatherSource(source, message), c.result);
        EXPECT_EQ(driver->weatherSource, c.sourceAfter);
        EXPECT_EQ(Station().mode->value, c.modeAfter);
        EXPECT_EQ(callback.Count("KillGetWeatherTimer"), c.closedExternal ? 1 : 0);
        EXPECT_EQ(externalDialogs, c.dialogs);
        EXPECT_EQ(message, c.message);
    }
    driver->m_pTracker = nullptr;
    int source = 0;
    QString message = "untouched";
    EXPECT_FALSE(driver->SetWeatherSource(source, message));
    EXPECT_EQ(message, "untouched");
}

// ---- Weather ------------------------------------------------------------------------------

TEST_F(At500EnvironmentTest, ManualWeatherWithinTheStationsLimitsIsWritten) {
    for (const test::ManualWeatherCase& c : test::ManualWeatherCases()) {
        driver->weatherSource = 0;
        callback.calls.clear();
        test::ExpectManualWeatherCase(c, *driver, Station(), [this] { return Reports(); });
    }
}

TEST_F(At500EnvironmentTest, SetWeatherFromTheOtherSources) {
    driver->internalWeather.SetTemperature(21.5f);
    driver->internalWeather.SetPressure(755.0f);
    driver->internalWeather.SetHumidity(40.0f);
    struct Case {
        const char* name;
        int source;
        bool result;
        QStringList lines;
    };
    const Case cases[] = {
        {"the tracker's station: its values, nothing written",
         1,
         true,
         {"Environmental Conditions Set",
          "Temperature and pressure conditions read from Meteo Station connected through emScon "
          "controller:",
          ValuesLine(21.5, 755.0, 40.0)}},
        {"an external station that cannot be read: nothing written",
         2,
         false,
         {"Could read environment parameters from External Weather Source."}},
        {"none: the given values",
         3,
         true,
         {"Environmental Conditions Set", ValuesLine(18.0, 700.0, 30.0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->weatherSource = c.source;
        sim->ClearLog();
        QStringList lines;
        EXPECT_EQ(driver->SetWeather(18.0, 700.0, 30.0, lines), c.result);
        EXPECT_EQ(lines, c.lines);
        EXPECT_FALSE(Called("LmfMeteoValue.SetValue"));
    }
    driver->m_pTracker = nullptr;
    QStringList lines;
    EXPECT_FALSE(driver->SetWeather(18.0, 700.0, 30.0, lines));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(At500EnvironmentTest, AnLmfFailureWhileSettingWeatherIsReported) {
    driver->weatherSource = 0;
    sim->FailNext("LmfMeteoValue.SetValue", SimFailure::Other);
    QStringList lines;
    EXPECT_FALSE(driver->SetWeather(20.0, 760.0, 50.0, lines));
    EXPECT_EQ(Reports(),
              QStringList{"Manual Weather Set Failed|Exception when trying to Set Manual "
                          "Weather conditions"});
}

TEST_F(At500EnvironmentTest, ReadWeatherSourceStatusGivesTheStoredRecord) {
    driver->internalWeather.SetTemperature(21.5f);
    driver->manualWeather.SetTemperature(19.0f);
    struct Case {
        int source;
        bool result;
        double temperature;
        QString text;
    };
    const Case cases[] = {
        {1, true, 21.5, "Live Meteo"},
        {0, true, 19.0, "Manual"},
        {2, false, -1.0, "untouched"},
        {3, false, -1.0, "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        driver->weatherSource = c.source;
        double t = -1.0, p = -1.0, h = -1.0;
        QString text = "untouched";
        EXPECT_EQ(driver->ReadWeatherSourceStatus(t, p, h, text), c.result);
        EXPECT_EQ(t, c.temperature);
        EXPECT_EQ(text, c.text);
    }
}

// ---- Part temperature --------------------------------------------------------------------

TEST_F(At500EnvironmentTest, PartTemperatureFromTheSensorOrNone) {
    double value = 5.0;
    sim->SetPartTemperature(23.5, true);
    EXPECT_TRUE(driver->ReadPartTemperature(value));
    EXPECT_EQ(value, 23.5);
    EXPECT_EQ(driver->alarms->GetPartTemperature(), 23.5);

    sim->SetPartTemperature(23.5, false);
    EXPECT_FALSE(driver->ReadPartTemperature(value));
    EXPECT_EQ(value, -42.0);
    EXPECT_EQ(driver->alarms->GetPartTemperature(), -100.0) << "a sensor was read before";

    driver->m_pTracker = nullptr;
    value = 5.0;
    EXPECT_FALSE(driver->ReadPartTemperature(value));
    EXPECT_EQ(value, 5.0);
}

// ---- Meteo station display ------------------------------------------------------------------

TEST_F(At500EnvironmentTest, TheMeteoStationDisplayOpensForTheTrackersStationOnly) {
    QStringList titles;
    DialogScript display(WeatherDisplayDlg::IDD,
                         [&](Dialog& dialog) { titles.append(dialog.GetWindowText()); });
    for (int source : {0, 2, 3, 1}) {
        driver->weatherSource = source;
        driver->PopMeteoStationDlg();
    }
    EXPECT_EQ(titles, QStringList{"Meteo Station"});
}

// ---- Compensations ----------------------------------------------------------------------

TEST_F(At500EnvironmentTest, SelectTkrCompensationTakesTheFirstOfThatName) {
    const DATE stamp = double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 1))) +
                       (10 * 3600 + 5 * 60 + 7.25) / 86400.0;
    sim->SetCompensations({});
    EXPECT_FALSE(driver->SelectTkrCompensation("Comp A"));
    EXPECT_EQ(Reports(), QStringList{"Tracker Compensation Selection Failed|Could not find "
                                     "compensation with name: Comp A "});

    sim->SetCompensations({{"Comp B", 45000.0}, {"Comp A", stamp}, {"comp a", 46000.0}});
    auto& list = *sim->State()->objects->compensations;
    list.selected = list.items[0];
    callback.calls.clear();
    EXPECT_TRUE(driver->SelectTkrCompensation("Comp A"));
    EXPECT_EQ(list.selected, list.items[1]);
    const QString guid = list.items[1]->Guid();
    EXPECT_EQ(Reports(), QStringList{"Tracker Compensation Selected|Name: Comp A GUID: " + guid +
                                     " Time Stamp: 2024.3.1  10:5:7:250"});
}
