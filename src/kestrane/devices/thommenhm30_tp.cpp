#include "kestrane/devices/thommenhm30_tp.h"

#include "framework/archive.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/devices/serialweatherstationsettings.h"
#include "kestrane/devices/weatherreplies.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"

#include <algorithm>
#include <iterator>

IMPLEMENT_SERIAL(ThommenHM30_TP, WeatherStation_Serial, 0)

ThommenHM30_TP::ThommenHM30_TP() {
    portNumber = 1;
    active = false;
}

void ThommenHM30_TP::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        WeatherStation_Serial::Serialize(ar);
        ar << BYTE(0);
        for (const qint32 value : storedIntegers)
            ar << value;
        return;
    }
    // Read whole before anything changes, so a cut record leaves the station
    // as it was.
    const BYTE port = portNumber;
    const WORD baud = baudRate;
    const BYTE data = dataBits;
    const BYTE par = parity;
    const BYTE stop = stopBits;
    try {
        WeatherStation_Serial::Serialize(ar);
        BYTE version = 0;
        qint32 values[4] = {};
        ar >> version;
        for (qint32& value : values)
            ar >> value;
        std::copy(std::begin(values), std::end(values), std::begin(storedIntegers));
    } catch (...) {
        portNumber = port;
        baudRate = baud;
        dataBits = data;
        parity = par;
        stopBits = stop;
        throw;
    }
}

bool ThommenHM30_TP::PopSettingsDlg(const QString& caption) {
    SerialWeatherStationSettings dialog(this, caption);
    dialog.DoModal();
    return active;
}

int ThommenHM30_TP::Activate() {
    if (active)
        return 1;
    if (!Connect()) {
        AfxMessageBox(UlvoLang.Translate(QString::asprintf(
            "Thommen connection error!!\nCould not open connection on Com%d - Check serial port!",
            int(portNumber))));
        return 0;
    }
    if (!Send(QStringLiteral("remote\r")))
        return 0;
    if (ReadResponse() == QStringLiteral("No Data")) {
        serial.Disconnect();
        AfxMessageBox(UlvoLang.Translate(QString::asprintf(
            "Could not activate Thommen!!\nIs the station on and connected to Com%d?",
            int(portNumber))));
        return 0;
    }
    const struct {
        const char* command;
        const char* failure;
    } units[] = {
        {"setunit mmhg\r", "Thommen init error!!\nCould not set units for pressure, Try "
                           "re-connecting after a short time"},
        {"setunit c\r", "Thommen init error!!\nCould not set units for temperature, Try "
                        "re-connecting after a short time"},
        {"setunit rh\r", "Thommen init error!!\nCould not set units for humidity, Try "
                         "re-connecting after a short time"},
        {"setunit ft\r", "Thommen init error!!\nCould not set units for altitude, Try "
                         "re-connecting after a short time"},
    };
    for (const auto& unit : units) {
        if (!Send(QLatin1String(unit.command))) {
            AfxMessageBox(UlvoLang.Translate(QLatin1String(unit.failure)));
            serial.Disconnect();
            return 0;
        }
        ReadResponse();
        Delay(0.2, 1);
    }
    active = true;
    return 1;
}

bool ThommenHM30_TP::Deactivate() {
    active = false;
    const bool sent = Send(QStringLiteral("local\r")) == 1;
    if (sent)
        Delay(0.5, 1);
    return sent;
}

int ThommenHM30_TP::ReadWeather() {
    if (!Send(QStringLiteral("readall\r")))
        return 0;
    const QString reply = ReadResponse();
    if (reply == QStringLiteral("No Data"))
        return 0;
    const WeatherReplies::ThommenTpReading reading = WeatherReplies::ParseThommenTpReading(reply);
    if (reading.noReading)
        MessageBeep(MB_ICONEXCLAMATION);
    if (!reading.Complete())
        return 0;
    double readHumidity = *reading.humidity;
    if (!WeatherMan::AdmitStationReading(*reading.temperature, *reading.pressure, readHumidity,
                                         humidity, QStringLiteral("Thommen")))
        return 0;
    pressureText = reading.pressureText;
    temperatureText = reading.temperatureText;
    temperature2Text = reading.temperature2Text;
    humidityText = reading.humidityText;
    altitudeText = reading.altitudeText;
    dewPointText = reading.dewPointText;
    pressure = *reading.pressure;
    humidity = readHumidity;
    temperature = *reading.temperature;
    if (reading.temperature2)
        temperature2 = *reading.temperature2;
    if (reading.altitude)
        altitude = *reading.altitude;
    return 1;
}
