// The weather of the emScon trackers: the source (manual input, the meteo
// station on the controller, an external station), the controller's
// readings, the part temperature and the refractive indices.
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/weatherdisplaydlg.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "ulvo/waitcursor.h"

using namespace EsCodec;

namespace {

// What the tracker answers for the part temperature without a sensor, and
// what the alarms are given then.
constexpr double kNoPartTemperature = -42.0;
// Both markers are plain numbers compared or passed on exactly: ReadPartTemperature tests the
// answer against -42.0, and the alarms then get -100.0 in its place.
constexpr double kNoSensorAlarmValue = -100.0;
// Both indices start from the refraction of standard air.
constexpr double kStandardRefraction = 1.00027;

// "Temperature ..., Pressure ..., Humidity ..." in the display units.
QString ConditionsLine(const char* format, double temperature, double pressure, double humidity) {
    // The arguments must follow the placeholders of both callers' formats: number, name, number,
    // name, number. A translation has to keep that order too. Pressure comes in mmHg and is
    // divided by the size of the display unit, so 760 with a unit of 25.4 mmHg prints as about
    // 29.92.
    return QString::asprintf(qPrintable(Tr(format)), Units::GetTempinDisplayUnits(temperature),
                             qPrintable(Units::TempUnitName(Units::tempunit)),
                             pressure / Units::MmHgPerUnit(Units::pressunit),
                             qPrintable(Units::PressUnitName(Units::pressunit)), humidity);
}

} // namespace

// One flag for all driver objects of the class. ReadPartTemperature raises it on the first good
// reading.
bool RuvavESBase::partSensorSeen = false;

// The command carries the whole settings record, so the record from SwitchesToSend is taken and
// one field of it changed; a fresh record would overwrite the other switches. The monitor is 2 for
// on and 0 for off.
bool RuvavESBase::SetWeatherMonitor(bool on) {
    SystemSettings switches = SwitchesToSend();
    switches.weatherMonitor = on ? 2 : 0;
    return SendSwitches(switches);
}

// ---- The weather source --------------------------------------------------------------------

bool RuvavESBase::SetWeatherSource(int& kind, QString& message) {
    message.clear();
    // Nothing changes for a source that does not exist, the external
    // station included.
    if (kind < weatherManual || kind > weatherExternalLost)
        return TrackerLowLevel::SetWeatherSource(kind, message);
    // weatherSource still holds the old source here. Choosing the external station again leaves it
    // open for its dialog.
    if (kind != weatherExternal && weatherSource == weatherExternal)
        CloseExternalWeatherSource();
    switch (kind) {
    case weatherInternal: {
        const QString failed =
            Tr(m_profile.slowMeteoStation
                   ? "Could not set the Meteo Station active.  Be sure it is on, and "
                     "connected  to the controller."
                   : "Could not set the Meteo Station active.  Be sure it is on, and "
                     "connected to the controller.");
        // A failure in this case returns before the base class is told of the new source.
        if (!SetWeatherMonitor(true)) {
            message = failed;
            return false;
        }
        // A slow station gets 3 s in all, with the settings read back halfway. The result of that
        // read is not used; the switch test below decides.
        if (m_profile.slowMeteoStation) {
            Delay(1.5, 1);
            EsGetSystemSettings();
            Delay(1.5, 1);
        }
        // An accepted command is not enough: the switch must also read as on before the station
        // counts as active.
        if (!WeatherSwitchOn()) {
            message = failed;
            return false;
        }
        break;
    }
    case weatherManual:
        // The result is not needed here: SetWeather tests the switch again before it sends manual
        // values.
        SetWeatherMonitor(false);
        break;
    case weatherExternal:
        // A refused dialog returns false with the message empty, and the monitor has not been
        // touched yet.
        if (!PopExternalWeatherSourceDlg())
            return false;
        SetWeatherMonitor(false);
        break;
    // weatherExternalLost lands here: nothing is sent to the tracker and the base class takes the
    // source over.
    default:
        break;
    }
    return TrackerLowLevel::SetWeatherSource(kind, message);
}

void RuvavESBase::PopMeteoStationDlg() {
    if (weatherSource != weatherInternal)
        return;
    WeatherDisplayDlg dialog(this, Tr("Meteo Station"), 2.0, false);
    // The font has to be set before DoModal, which returns once the dialog is closed.
    DlgFontCode::PreModalWithFont(&dialog);
    dialog.DoModal();
}

// ---- Readings --------------------------------------------------------------------------------

bool RuvavESBase::ReadEnvironment() {
    // With the monitor already on, the reading is asked for at once and the start-up delay is
    // saved.
    if (!WeatherSwitchOn()) {
        if (!SetWeatherMonitor(true))
            return false;
        // The station needs a moment before it reads.
        const WaitCursor waitCursor;
        Delay(m_profile.slowMeteoStation ? 2.5 : 2.0, 0);
    }
    if (!EsGetEnvironment())
        return false;
    // The switch is tested again after the answer. If it has gone off meanwhile, the station was
    // lost: the source becomes weatherExternalLost, and ReadWeatherSourceStatus then returns false
    // until the internal source is set again.
    if (WeatherSwitchOn())
        return true;
    weatherSource = weatherExternalLost;
    SetWeatherSourceLight();
    return false;
}

bool RuvavESBase::ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                          QString& text) {
    // A stop request is used up here: this call returns false and the next one reads again.
    if (stopFlag) {
        stopFlag = false;
        return false;
    }
    if (weatherSource != weatherInternal)
        return false;
    // A value of exactly 0 counts as not read yet. A true temperature of 0.0 therefore leads to a
    // new reading, which costs time but still succeeds.
    const bool haveReading =
        internalWeather.ValidTemperature() && internalWeather.GetTemperature() != 0.0f &&
        internalWeather.GetPressure() != 0.0f && internalWeather.GetHumidity() != 0.0f;
    if (!haveReading && !ReadEnvironment())
        return false;
    // The caller's variables are written from here on, so a false return leaves them as they were.
    temperature = internalWeather.GetTemperature();
    pressure = internalWeather.GetPressure();
    humidity = internalWeather.GetHumidity();
    text = QString::asprintf(qPrintable(Tr("%s Meteo Station Connected to emScon Server")),
                             qPrintable(m_systemInfo->meteoStation));
    return true;
}

bool RuvavESBase::ReadPartTemperature(double& value) {
    if (!WeatherSwitchOn()) {
        if (!SetWeatherMonitor(true))
            return false;
        const WaitCursor waitCursor;
        Delay(3.5, 0);
    }
    if (!EsGetPartTemperature()) {
        // A wait that timed out leaves its flag up, so it is lowered by hand.
        PendingFlag(cmdGetPartTemperature) = false;
        return false;
    }
    if (partTemperature == kNoPartTemperature) {
        // A sensor that answered before has gone.
        if (m_profile.tracksPartSensor && partSensorSeen)
            alarms->CheckPartTemperature(kNoSensorAlarmValue, true);
        return false;
    }
    alarms->CheckPartTemperature(partTemperature, false);
    // Remembered so that a later -42.0 is reported as a lost sensor. Before the first good reading
    // the same answer returns false without an alarm.
    if (m_profile.tracksPartSensor)
        partSensorSeen = true;
    value = partTemperature;
    return true;
}

// ---- Setting the weather --------------------------------------------------------------------

bool RuvavESBase::SetWeather(const double& temperature, const double& pressure,
                             const double& humidity, QStringList& report) {
    // Working copies: the readers of the internal and external sources overwrite them with
    // measured values, while the manual source keeps the caller's.
    double t = temperature;
    double p = pressure;
    double h = humidity;
    QString sourceName;
    switch (weatherSource) {
    case weatherManual:
        // The monitor goes off before values are sent by hand; if that fails, nothing is sent.
        if (WeatherSwitchOn() && !SetWeatherMonitor(false))
            return false;
        if (!WaitOnFlag(SetEnvironment(t, p, h), PendingFlag(cmdSetEnvironment),
                        m_profile.weatherSetTimeout, false))
            return false;
        // Stored after the tracker has answered, so manualWeather does not hold values whose
        // sending failed.
        manualWeather.SetTemperature(float(t));
        manualWeather.SetPressure(float(p));
        manualWeather.SetHumidity(float(h));
        manualWeather.StampNow();
        break;
    case weatherInternal:
        if (!ReadWeatherSourceStatus(t, p, h, sourceName))
            return false;
        break;
    case weatherExternal: {
        if (WeatherSwitchOn() && !SetWeatherMonitor(false))
            return false;
        if (!ReadExternalWeatherSource(t, p, h, sourceName))
            return false;
        bool& pending = PendingFlag(cmdSetEnvironment);
        const bool answered =
            WaitOnFlag(SetEnvironment(t, p, h), pending, m_profile.weatherSetTimeout, true);
        // This wait can be aborted, and an abort or time-out leaves the flag up. The same flag
        // serves the index command that follows.
        pending = false;
        if (!answered)
            return false;
        break;
    }
    // With the station lost, the caller's values go on to the refraction step unchanged.
    default:
        break;
    }
    return ApplyManualEnvironment(t, p, h, sourceName, report);
}

bool RuvavESBase::ApplyManualEnvironment(double& temperature, double& pressure, double& humidity,
                                         const QString& sourceName, QStringList& report) {
    double interferometer = kStandardRefraction;
    double adm = kStandardRefraction;
    CalcRefractiveIndices(temperature, pressure, humidity, interferometer, adm);
    // The controller's own station lets the tracker work out the refraction.
    const bool set =
        weatherSource == weatherInternal || EsSetRefractiveIndices(interferometer, adm);
    const char* conditions = "Temperature %f %s, Pressure %f %s, Humidity %f pct.";
    // On failure the report holds two entries, the reason and the values used, and no index line.
    if (!set) {
        report << Tr("Could not set manual environment parameters in tracker.")
               << ConditionsLine(
                      "Input values were: Temperature %f %s, Pressure %f %s, Humidity %f pct.",
                      temperature, pressure, humidity);
        return false;
    }
    // Eight decimals are needed because the indices differ from 1 in the fourth: standard air
    // prints as 1.00027000.
    report << QString::asprintf(
        qPrintable(Tr("Refractive Indices Set! Nph = %1.8f (interferometer), Ngr = "
                      "%1.8f (ADM)")),
        interferometer, adm);
    switch (weatherSource) {
    case weatherManual:
        report << Tr("Manually entered conditions:");
        break;
    case weatherInternal:
        report << Tr("Temperature and pressure conditions read from Meteo Station "
                     "connected through emScon controller:");
        break;
    case weatherExternal:
        report << QString::asprintf(qPrintable(Tr("Conditions Read from %s (external):")),
                                    qPrintable(sourceName));
        break;
    default:
        break;
    }
    report << ConditionsLine(conditions, temperature, pressure, humidity);
    return true;
}
