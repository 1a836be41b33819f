// The weather of the emScon trackers on the fake server: choosing the
// source, reading the controller's meteo station and the part temperature,
// and setting the weather with the refractive indices and its report.
#include "esdriverfixture.h"
#include "essentcommands.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/dexternalweathersource.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "support/kestrane/unitsguard.h"

using namespace EsCodec;

namespace {

using Reply = FakeEmsconServer::Reply;

QByteArray Environment(double temperature, double pressure, double humidity) {
    return EsWire().Double(temperature).Double(pressure).Double(humidity).Data();
}

QString Indices(double t, double p, double h) {
    double nph = 1.00027;
    double ngr = 1.00027;
    TrackerLowLevel::CalcRefractiveIndices(t, p, h, nph, ngr);
    return QString::asprintf("Refractive Indices Set! Nph = %1.8f (interferometer), Ngr = %1.8f "
                             "(ADM)",
                             nph, ngr);
}

} // namespace

template <typename Driver> class EsWeatherTest : public EsDriverTest<Driver> {
protected:
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        ASSERT_TRUE(this->Start());
        Clear();
    }

    void Clear() {
        this->server.received.clear();
        this->callback.calls.clear();
    }

    // The commands sent, command 47 by its weather-monitor switch only.
    QStringList Sent() const {
        QStringList sent = EsCommandsFrom(this->server);
        for (QString& command : sent)
            if (command.startsWith("47:"))
                command.truncate(5);
        return sent;
    }

    // The controller's weather as the driver holds it: none yet.
    void ForgetControllerWeather() { this->driver->internalWeather = WeatherMan(); }

    void SetWeatherSwitch(bool on) { this->driver->systemSettings.weatherMonitor = on ? 2 : 0; }

    bool IsSmall() const { return this->driver->IsSmallAT40x(); }

    UnitsGuard units;
};

TYPED_TEST_SUITE(EsWeatherTest, EsDrivers);

// ---- The weather source ---------------------------------------------------------------------

TYPED_TEST(EsWeatherTest, SetWeatherSourceFromEachSource) {
    auto& d = *this->driver;
    // No external station is chosen in the dialog.
    int externalDialogs = 0;
    DialogScript external(DExternalWeatherSource::IDD, [&](Dialog& dlg) {
        ++externalDialogs;
        dlg.ClickButton(IDCANCEL);
    });
    const QString unsupported = "Cannot set weather source.  Unsupported type";
    for (int current = 0; current <= 3; ++current) {
        for (int wanted = -1; wanted <= 4; ++wanted) {
            SCOPED_TRACE(testing::Message() << "from " << current << " to " << wanted);
            this->Clear();
            externalDialogs = 0;
            d.weatherSource = current;
            this->SetWeatherSwitch(true);
            int source = wanted;
            QString message = QStringLiteral("old");
            const bool set = d.SetWeatherSource(source, message);

            QStringList sent;
            bool expectedSet = true;
            QString expectedMessage;
            switch (wanted) {
            case 0:
                sent = {"47:w0"};
                break;
            case 1:
                sent = {"47:w2"};
                if (this->IsSmall())
                    sent << "48";
                break;
            case 2:
                expectedSet = false;
                break;
            case 3:
                break;
            default:
                expectedSet = false;
                expectedMessage = unsupported;
                break;
            }
            EXPECT_EQ(set, expectedSet);
            EXPECT_EQ(message, expectedMessage);
            EXPECT_EQ(this->Sent(), sent);
            EXPECT_EQ(d.weatherSource, expectedSet ? wanted : current);
            EXPECT_EQ(externalDialogs, wanted == 2 ? 1 : 0);
            // The external station closes when the source moves away from
            // it, and only then.
            const bool closes = current == 2 && wanted != 2 && wanted >= 0 && wanted <= 3;
            EXPECT_EQ(this->callback.Count("KillGetWeatherTimer"), closes ? 1 : 0);
            EXPECT_EQ(this->callback.Count("SetWeatherSourceLight"), expectedSet ? 1 : 0);
        }
    }
}

TYPED_TEST(EsWeatherTest, TheMeteoStationThatDoesNotComeOnIsNoSource) {
    auto& d = *this->driver;
    const QString text = this->IsSmall() ? "Could not set the Meteo Station active.  Be sure it is "
                                           "on, and connected  to the controller."
                                         : "Could not set the Meteo Station active.  Be sure it is "
                                           "on, and connected to the controller.";
    d.weatherSource = 0;
    this->server.Script(cmdSetSystemSettings, EsRefused());
    int source = 1;
    QString message;
    EXPECT_FALSE(d.SetWeatherSource(source, message));
    EXPECT_EQ(message, text);
    EXPECT_EQ(d.weatherSource, 0);

    if (!this->IsSmall())
        return;
    // The AT401 and AT402 read the switch back: still off.
    this->Clear();
    this->server.Script(cmdSetSystemSettings, Reply{});
    this->server.Script(cmdGetSystemSettings, Reply{true, 0, SystemSettingsPayload(0), {}});
    EXPECT_FALSE(d.SetWeatherSource(source, message));
    EXPECT_EQ(message, text);
    EXPECT_EQ(this->Sent(), QStringList({"47:w2", "48"}));
    EXPECT_EQ(d.weatherSource, 0);
}

// ---- The controller's weather ----------------------------------------------------------------

TYPED_TEST(EsWeatherTest, ReadWeatherSourceStatusCases) {
    auto& d = *this->driver;
    double t = 1.0;
    double p = 2.0;
    double h = 3.0;
    QString text;

    // A stop request is taken back, nothing read.
    d.weatherSource = 1;
    d.stopFlag = true;
    EXPECT_FALSE(d.ReadWeatherSourceStatus(t, p, h, text));
    EXPECT_FALSE(d.stopFlag);
    // Another source has no meteo station.
    d.weatherSource = 0;
    EXPECT_FALSE(d.ReadWeatherSourceStatus(t, p, h, text));
    EXPECT_TRUE(this->Sent().isEmpty());
    EXPECT_EQ(t, 1.0);

    // A full reading is given as it is.
    d.weatherSource = 1;
    d.internalWeather.SetTemperature(19.5f);
    d.internalWeather.SetPressure(750.0f);
    d.internalWeather.SetHumidity(40.0f);
    EXPECT_TRUE(d.ReadWeatherSourceStatus(t, p, h, text));
    EXPECT_TRUE(this->Sent().isEmpty());
    EXPECT_DOUBLE_EQ(t, 19.5);
    EXPECT_DOUBLE_EQ(p, 750.0);
    EXPECT_DOUBLE_EQ(h, 40.0);
    EXPECT_TRUE(text.endsWith(" Meteo Station Connected to emScon Server")) << text.toStdString();

    // A value of 0.0 is read again.
    d.internalWeather.SetHumidity(0.0f);
    EXPECT_TRUE(d.ReadWeatherSourceStatus(t, p, h, text));
    EXPECT_EQ(this->Sent(), QStringList{"21"});
    EXPECT_DOUBLE_EQ(t, 20.5);
    EXPECT_DOUBLE_EQ(p, 760.0);
    EXPECT_DOUBLE_EQ(h, 45.0);

    // With the monitor off it is switched on first.
    this->Clear();
    this->ForgetControllerWeather();
    this->SetWeatherSwitch(false);
    EXPECT_TRUE(d.ReadWeatherSourceStatus(t, p, h, text));
    EXPECT_EQ(this->Sent(), QStringList({"47:w2", "21"}));
    EXPECT_EQ(d.weatherSource, 1);
}

TYPED_TEST(EsWeatherTest, AMonitorStillOffAfterTheReadingLeavesNoLiveSource) {
    auto& d = *this->driver;
    d.weatherSource = 1;
    this->ForgetControllerWeather();
    // The tracker reports its monitor off before the reading.
    this->server.Script(cmdGetEnvironment,
                        Reply{false,
                              0,
                              {},
                              {EsWire::Answer(cmdGetSystemSettings, 0, SystemSettingsPayload(0)),
                               EsWire::Answer(cmdGetEnvironment, 0, Environment(20.5, 760, 45))}});
    double t = 1.0;
    double p = 2.0;
    double h = 3.0;
    QString text;
    EXPECT_FALSE(d.ReadWeatherSourceStatus(t, p, h, text));
    EXPECT_EQ(this->Sent(), QStringList{"21"});
    EXPECT_EQ(d.weatherSource, 3);
    EXPECT_EQ(this->callback.Count("SetWeatherSourceLight"), 1);
    EXPECT_EQ(t, 1.0);

    // An unanswered reading gives false and leaves the values.
    this->ForgetControllerWeather();
    d.weatherSource = 1;
    this->SetWeatherSwitch(true);
    this->server.Silence(cmdGetEnvironment);
    EXPECT_FALSE(d.ReadWeatherSourceStatus(t, p, h, text));
    EXPECT_EQ(d.weatherSource, 1);
    EXPECT_EQ(t, 1.0);
}

// ---- The part temperature -----------------------------------------------------------------------

TYPED_TEST(EsWeatherTest, ReadPartTemperature) {
    auto& d = *this->driver;
    RuvavESBase::partSensorSeen = false;
    d.alarms->CheckPartTemperature(18.0, false);
    this->server.Script(cmdGetPartTemperature, Reply{true, 0, EsWire().Double(-42.0).Data(), {}});
    double value = 7.0;
    EXPECT_FALSE(d.ReadPartTemperature(value));
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(this->Sent(), QStringList{"127"});
    EXPECT_DOUBLE_EQ(d.alarms->GetPartTemperature(), 18.0) << "no sensor was seen yet";

    this->server.Script(cmdGetPartTemperature, Reply{true, 0, EsWire().Double(21.25).Data(), {}});
    EXPECT_TRUE(d.ReadPartTemperature(value));
    EXPECT_DOUBLE_EQ(value, 21.25);
    EXPECT_DOUBLE_EQ(d.alarms->GetPartTemperature(), 21.25);
    EXPECT_EQ(RuvavESBase::partSensorSeen, d.IsAT9xx());

    // The AT9xx tells the alarms that the sensor it saw has gone.
    this->server.Script(cmdGetPartTemperature, Reply{true, 0, EsWire().Double(-42.0).Data(), {}});
    EXPECT_FALSE(d.ReadPartTemperature(value));
    EXPECT_DOUBLE_EQ(d.alarms->GetPartTemperature(), d.IsAT9xx() ? -100.0 : 21.25);

    // The monitor goes on first; a refused reading is false.
    this->Clear();
    this->SetWeatherSwitch(false);
    this->server.Script(cmdGetPartTemperature, EsRefused());
    EXPECT_FALSE(d.ReadPartTemperature(value));
    EXPECT_EQ(this->Sent(), QStringList({"47:w2", "127"}));
    EXPECT_DOUBLE_EQ(value, 21.25);
    RuvavESBase::partSensorSeen = false;
}

// ---- Setting the weather
// -------------------------------------------------------------------------

TYPED_TEST(EsWeatherTest, SetWeatherBySource) {
    auto& d = *this->driver;
    Units::tempunit = 0;
    Units::pressunit = 0;
    const QString manual =
        "Temperature 21.000000 C, Pressure 755.000000 mmHg, Humidity 50.000000 pct.";

    // Manual input: the monitor off, the environment, the indices.
    d.weatherSource = 0;
    this->SetWeatherSwitch(true);
    QStringList report;
    EXPECT_TRUE(d.SetWeather(21.0, 755.0, 50.0, report));
    EXPECT_EQ(this->Sent(), QStringList({"47:w0", "20", "22"}));
    EXPECT_EQ(report,
              QStringList({Indices(21.0, 755.0, 50.0), "Manually entered conditions:", manual}));
    const QByteArray environment = this->server.received[1].bytes;
    EXPECT_DOUBLE_EQ(EsDoubleAt(environment, 12), 21.0);
    EXPECT_DOUBLE_EQ(EsDoubleAt(environment, 20), 755.0);
    EXPECT_DOUBLE_EQ(EsDoubleAt(environment, 28), 50.0);
    EXPECT_FLOAT_EQ(d.manualWeather.GetPressure(), 755.0f);
    EXPECT_TRUE(d.manualWeather.AllValid());

    // The meteo station: its values, nothing sent.
    this->Clear();
    d.weatherSource = 1;
    this->SetWeatherSwitch(true);
    d.internalWeather.SetTemperature(19.0f);
    d.internalWeather.SetPressure(740.0f);
    d.internalWeather.SetHumidity(30.0f);
    static_cast<RuvavEmsconSystemInfo&>(d.GetTkrSystemInfo()).meteoStation =
        QStringLiteral("Thommen");
    report.clear();
    EXPECT_TRUE(d.SetWeather(21.0, 755.0, 50.0, report));
    EXPECT_TRUE(this->Sent().isEmpty());
    EXPECT_EQ(report, QStringList({Indices(19.0, 740.0, 30.0),
                                   "Temperature and pressure conditions read from Meteo Station "
                                   "connected through emScon controller:",
                                   "Temperature 19.000000 C, Pressure 740.000000 mmHg, Humidity "
                                   "30.000000 pct."}));

    // An external source without its station: the monitor goes off, then
    // nothing more.
    this->Clear();
    d.weatherSource = 2;
    report.clear();
    EXPECT_FALSE(d.SetWeather(21.0, 755.0, 50.0, report));
    EXPECT_EQ(this->Sent(), QStringList{"47:w0"});
    EXPECT_TRUE(report.isEmpty());

    // No live source: only the indices, no source line.
    this->Clear();
    d.weatherSource = 3;
    report.clear();
    EXPECT_TRUE(d.SetWeather(21.0, 755.0, 50.0, report));
    EXPECT_EQ(this->Sent(), QStringList{"22"});
    EXPECT_EQ(report, QStringList({Indices(21.0, 755.0, 50.0), manual}));
}

TYPED_TEST(EsWeatherTest, RefusedIndicesAreReportedWithTheInputInDisplayUnits) {
    auto& d = *this->driver;
    Units::tempunit = 1;
    Units::pressunit = 2;
    d.weatherSource = 3;
    this->server.Script(cmdSetRefractiveIndices, EsRefused());
    QStringList report;
    EXPECT_FALSE(d.SetWeather(20.0, 762.0, 40.0, report));
    EXPECT_EQ(report, QStringList({"Could not set manual environment parameters in tracker.",
                                   "Input values were: Temperature 68.000000 F, Pressure 30.000000 "
                                   "inHg, Humidity 40.000000 pct."}));

    // A refused environment ends the manual input before the indices.
    this->Clear();
    d.weatherSource = 0;
    this->SetWeatherSwitch(false);
    this->server.Script(cmdSetEnvironment, EsRefused());
    report.clear();
    EXPECT_FALSE(d.SetWeather(20.0, 762.0, 40.0, report));
    EXPECT_EQ(this->Sent(), QStringList{"20"});
    EXPECT_TRUE(report.isEmpty());
}

TYPED_TEST(EsWeatherTest, TheMeteoStationWindowOnlyForTheControllersStation) {
    auto& d = *this->driver;
    int shown = 0;
    DialogScript script(3025, [&](Dialog& dlg) {
        ++shown;
        EXPECT_EQ(dlg.GetWindowText(), QStringLiteral("Meteo Station"));
        dlg.ClickButton(IDCANCEL);
    });
    d.weatherSource = 0;
    d.PopMeteoStationDlg();
    EXPECT_EQ(shown, 0);
    d.weatherSource = 1;
    d.PopMeteoStationDlg();
    EXPECT_EQ(shown, 1);
}
