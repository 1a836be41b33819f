// The driver base's weather and level dialogs and its external weather
// station.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/clock.h"
#include "framework/ui/dataexchange.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/dexternalweathersource.h"
#include "kestrane/core/trackerllcallback.h"
#include "kestrane/core/weatherdisplaydlg.h"
#include "kestrane/devices/auxdataweatherstation.h"
#include "kestrane/devices/dexternalweatherconfigure.h"
#include "kestrane/devices/levelmeasparamsdlg.h"
#include "kestrane/devices/weathermanualinputdlg.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"

#include <QStringList>
#include <algorithm>

namespace {

// The refraction is never reset more often than this.
constexpr int kMinRefractionResetMinutes = 5;

void StoreReading(WeatherMan& record, double temperature, double pressure, double humidity) {
    record.SetTemperature(float(temperature));
    record.SetPressure(float(pressure));
    record.SetHumidity(float(humidity));
    record.StampNow();
}

} // namespace

bool TrackerLowLevel::CheckExternalWeatherSourceConnection() {
    if (weatherSource != weatherExternal) {
        externalStationActive = false;
        return false;
    }
    if (!externalStation) {
        AfxMessageBox(UlvoLang.Translate(QStringLiteral("No External Source connected!")),
                      MB_OK | MB_ICONWARNING);
        externalStationActive = false;
        return false;
    }
    if (externalStation->connected)
        return true;
    AfxMessageBox(
        QStringLiteral("%1 %2").arg(externalStation->sourceText,
                                    UlvoLang.Translate(QStringLiteral("has lost its connection!"))),
        MB_OK | MB_ICONWARNING);
    externalStationActive = false;
    weatherSource = weatherExternalLost;
    SetWeatherSourceLight();
    return false;
}

void TrackerLowLevel::ConfigureExternalWeatherSource() {
    DExternalWeatherConfigure dlg;
    dlg.resetOnHome = resetRefractionWhenHomed;
    dlg.resetPeriodically = resetRefractionPeriodically;
    dlg.minutes = refractionResetPeriod;
    DlgFontCode::PreModalWithFont(&dlg);
    if (dlg.DoModal() != IDOK)
        return;
    resetRefractionWhenHomed = dlg.resetOnHome != 0;
    resetRefractionPeriodically = dlg.resetPeriodically != 0;
    refractionResetPeriod = dlg.minutes;
    if (!CheckExternalWeatherSourceConnection()) {
        AfxMessageBox(
            UlvoLang.Translate(QStringLiteral(
                "Cannot confirm external source connection.  Configuration not applied.")),
            MB_OK | MB_ICONWARNING);
        return;
    }
    if (!resetRefractionPeriodically)
        return;
    refractionResetPeriod = std::max(refractionResetPeriod, kMinRefractionResetMinutes);
    if (callback)
        callback->SetGetWeatherTimer(refractionResetPeriod * 60000);
}

bool TrackerLowLevel::CreateExternalWeatherSource(int kind) {
    if (kind < stationPerceptionII || kind > stationATMeteoStation)
        return false;
    std::unique_ptr<AuxDataWeatherStation> station(AuxDataWeatherStation::CreateKind(kind));
    if (!station) {
        AfxMessageBox(UlvoLang.Translate(QStringLiteral(
                          "No driver is registered for this kind of weather station")),
                      MB_OK | MB_ICONWARNING);
        return false;
    }
    // The old station lets go of its port before the new one searches the
    // ports.
    DropExternalStation();
    externalStation = std::move(station);
    if (!externalStation->SearchAndConnect())
        return false;
    externalStationKind = kind;
    externalStationActive = true;
    if (CheckExternalWeatherSourceConnection()) {
        double temperature = 0.0;
        double pressure = 0.0;
        double humidity = 0.0;
        QString text;
        ReadExternalStation(temperature, pressure, humidity, text);
    }
    return true;
}

bool TrackerLowLevel::ReadExternalStation(double& temperature, double& pressure, double& humidity,
                                          QString& text) {
    // Read into locals: a refused reading reaches neither the caller nor
    // the stored record.
    double t = 0.0;
    double p = 0.0;
    double h = 0.0;
    QString source;
    // Until the station has given a good humidity, the operator's stands in.
    const double lastGoodHumidity = externalWeather.ValidHumidity() ? externalWeather.GetHumidity()
                                                                    : manualWeather.GetHumidity();
    if (!externalStation->ReadWeather(t, p, h, source) ||
        !WeatherMan::AdmitStationReading(t, p, h, lastGoodHumidity, externalStation->sourceText))
        return false;
    StoreReading(externalWeather, t, p, h);
    temperature = t;
    pressure = p;
    humidity = h;
    text = source;
    return true;
}

void TrackerLowLevel::CloseExternalWeatherSource() {
    if (callback)
        callback->KillGetWeatherTimer();
    DropExternalStation();
    externalStationActive = false;
}

void TrackerLowLevel::DropExternalStation() {
    if (!externalStation)
        return;
    externalStation->Disconnect();
    externalStation.reset();
}

bool TrackerLowLevel::ReadExternalWeatherSource(double& temperature, double& pressure,
                                                double& humidity, QString& text) {
    return CheckExternalWeatherSourceConnection() &&
           ReadExternalStation(temperature, pressure, humidity, text);
}

bool TrackerLowLevel::PopExternalWeatherSourceDlg() {
    DExternalWeatherSource dlg(this);
    dlg.selectedKind =
        externalStation && externalStation->connected ? externalStation->stationType : -1;
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
    return externalStation && externalStation->connected;
}

void TrackerLowLevel::ShowWeatherDisplay() {
    if (!CheckExternalWeatherSourceConnection())
        return;
    WeatherDisplayDlg dlg(this, externalStation->sourceText, 2.0, true);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

void TrackerLowLevel::PopWeatherManualInputDlg() {
    WeatherManualInputDlg dlg;
    const double pressureFactor = Units::MmHgPerUnit(Units::pressunit);
    const double shownTemperature = dlg.temperature =
        Units::GetTempinDisplayUnits(manualWeather.GetTemperature());
    const double shownPressure = dlg.pressure = manualWeather.GetPressure() / pressureFactor;
    dlg.humidity = manualWeather.GetHumidity();
    // Before the first entry there is no time to name (the stamp is 0).
    if (manualWeather.GetTimeStamp() > 0) {
        const QDateTime lastSet = QDateTime::fromSecsSinceEpoch(manualWeather.GetTimeStamp());
        dlg.note = QStringLiteral("%1 %2 %3")
                       .arg(UlvoLang.Translate(QStringLiteral("Last Set")),
                            lastSet.toString(QStringLiteral("MM/dd/yyyy")),
                            lastSet.toString(QStringLiteral("HH:mm:ss")));
    }
    DlgFontCode::PreModalWithFont(&dlg);
    if (dlg.DoModal() != IDOK)
        return;
    // A value the operator did not edit keeps its stored value; the entry is
    // confirmed (stamped) all the same.
    StoreReading(
        manualWeather,
        KeptUnlessEdited(manualWeather.GetTemperature(), shownTemperature, dlg.temperature,
                         [](double entered) { return Units::GetTempinBaseUnits(entered); }),
        KeptUnlessEdited(manualWeather.GetPressure(), shownPressure, dlg.pressure,
                         [pressureFactor](double entered) { return entered * pressureFactor; }),
        dlg.humidity);
}

void TrackerLowLevel::PopLevelMeasParamsDlg(const QString& notes) {
    LevelMeasParamsDlg dlg;
    dlg.helpText = notes;
    dlg.dwellTime = levelDwell;
    dlg.samples = levelSamples;
    dlg.deviationTolerance = levelDeviationTolerance;
    DlgFontCode::PreModalWithFont(&dlg);
    if (dlg.DoModal() != IDOK)
        return;
    levelDwell = dlg.dwellTime;
    levelSamples = dlg.samples;
    levelDeviationTolerance = dlg.deviationTolerance;
}

bool TrackerLowLevel::SetWeatherSource(int& kind, QString& error) {
    error.clear();
    if (kind < weatherManual || kind > weatherExternalLost) {
        error = UlvoLang.Translate(QStringLiteral("Cannot set weather source.  Unsupported type"));
        return false;
    }
    weatherSource = kind;
    SetWeatherSourceLight();
    return true;
}

int TrackerLowLevel::GetWeatherSource() {
    return weatherSource;
}

void TrackerLowLevel::PopMeteoStationDlg() {}

bool TrackerLowLevel::ReadWeatherSourceStatus(double&, double&, double&, QString&) {
    return false;
}

bool TrackerLowLevel::ReadPartTemperature(double&) {
    return false;
}

bool TrackerLowLevel::SetWeather(const double&, const double&, const double&, QStringList&) {
    return false;
}

bool TrackerLowLevel::Spare11() {
    return false;
}

bool TrackerLowLevel::Spare12() {
    return false;
}

bool TrackerLowLevel::Spare13() {
    return false;
}

bool TrackerLowLevel::Spare14() {
    return false;
}

bool TrackerLowLevel::Spare15() {
    return false;
}
