#include "kestrane/devices/thommenhm30.h"

#include "framework/archive.h"
#include "framework/waits.h"
#include "kestrane/devices/onereading.h"
#include "kestrane/devices/weatherreplies.h"

#include <algorithm>
#include <iterator>

IMPLEMENT_SERIAL(ThommenHM30, AuxDataWeatherStation, 0)

namespace {
const bool registered =
    (AuxDataWeatherStation::RegisterKind(1, [] { return new ThommenHM30; }), true);
} // namespace

ThommenHM30::ThommenHM30() {
    highestPort = 16;
    storedSetting = 1.5;
    stationType = 1;
    sourceText = QStringLiteral("Thommen HM30");
}

ThommenHM30::~ThommenHM30() {
    if (serialHelper.IsOpen())
        Disconnect();
}

void ThommenHM30::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << BYTE(0);
        for (const qint32 value : storedIntegers)
            ar << value;
        ar << storedSetting;
        return;
    }
    BYTE version = 0;
    qint32 values[4] = {};
    double setting = 0.0;
    ar >> version;
    for (qint32& value : values)
        ar >> value;
    ar >> setting;
    std::copy(std::begin(values), std::end(values), std::begin(storedIntegers));
    storedSetting = setting;
}

bool ThommenHM30::Command(const QByteArray& command, int timeoutMs) {
    QByteArray answer;
    return serialHelper.SendCommand(command) && serialHelper.ReadToTerminator(answer, timeoutMs);
}

bool ThommenHM30::Probe(int port) {
    serialHelper.Initialize({port, 9600, 0, 1, 8, 0});
    if (!serialHelper.Start())
        return false;
    serialHelper.SetDataSuffix("\r");
    serialHelper.SetTerminators("\r");
    QByteArray answer;
    if (serialHelper.SendCommand("remote") &&
        serialHelper.ReadToTerminator(answer, kAnswerTimeoutMs) &&
        QString::fromLatin1(answer).trimmed().toUpper().contains(QStringLiteral("OK"))) {
        SetUnits();
        listening = true;
        return true;
    }
    serialHelper.Close();
    return false;
}

bool ThommenHM30::SetUnits() {
    const struct {
        const char* command;
        const char* label;
    } units[] = {{"setunit mmhg", "mmHg"},
                 {"setunit c", "Celsius"},
                 {"setunit rh", "rh"},
                 {"setunit ft", "ft"}};
    for (int i = 0; i < 4; ++i) {
        if (!Command(units[i].command, kAnswerTimeoutMs))
            return false;
        texts[i] = QLatin1String(units[i].label);
    }
    return true;
}

bool ThommenHM30::SearchAndConnect() {
    return SearchPorts([this](int port) { return Probe(port); });
}

bool ThommenHM30::GetItems(UlvoObArray<AuxiliaryDataItem>& list, bool& wait) {
    return items.CopyTo(list, wait);
}

bool ThommenHM30::Disconnect() {
    return Command("local", kReplyTimeoutMs);
}

bool ThommenHM30::ReadWeather(double& temperature, double& pressure, double& humidity,
                              QString& text) {
    const OneReading guard(readingUnderWay);
    if (!guard.Held() || !serialHelper.SendCommand("readall"))
        return false;
    Delay(0.1, 0);
    QByteArray reply;
    if (!serialHelper.ReadToTerminator(reply, kReplyTimeoutMs))
        return false;
    const std::optional<WeatherReplies::ThommenReading> reading =
        WeatherReplies::ParseThommenReading(QString::fromLatin1(reply));
    if (!reading)
        return false;
    temperature = reading->temperature;
    pressure = reading->pressure;
    humidity = reading->humidity;
    text = sourceText;
    return true;
}
