#include "kestrane/devices/perceptionii.h"

#include "framework/archive.h"
#include "kestrane/base/units.h"
#include "kestrane/devices/onereading.h"
#include "kestrane/devices/weatherreplies.h"
#include "ulvo/ulvolang.h"

IMPLEMENT_SERIAL(PerceptionII, AuxDataWeatherStation, 0)

namespace {
const bool registered =
    (AuxDataWeatherStation::RegisterKind(0, [] { return new PerceptionII; }), true);
} // namespace

PerceptionII::PerceptionII()
    : fahrenheitText(UlvoLang.Translate(QStringLiteral("fahrenheit"))),
      percentText(UlvoLang.Translate(QStringLiteral("percent"))),
      inchesText(UlvoLang.Translate(QStringLiteral("inches of mercury"))),
      temperatureName(UlvoLang.Translate(QStringLiteral("Temperature"))),
      humidityName(UlvoLang.Translate(QStringLiteral("Humidity"))),
      pressureName(UlvoLang.Translate(QStringLiteral("Pressure"))) {
    highestPort = 16;
    storedSetting = 2.0;
    stationType = 0;
    sourceText = QStringLiteral("Davis PerceptionII");
}

void PerceptionII::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << BYTE(0) << storedSetting;
        return;
    }
    BYTE version = 0;
    double setting = 0.0;
    ar >> version >> setting;
    storedSetting = setting;
}

bool PerceptionII::Probe(int port) {
    serialHelper.Initialize({port, 2400, 0, 1, 8, 0});
    if (!serialHelper.Start())
        return false;
    serialHelper.SetDataSuffix("\r");
    serialHelper.SetTerminators(QByteArray("\x06!\x18", 3));
    QByteArray answer;
    if (serialHelper.SendCommand("BADCMD") && serialHelper.ReadCount(answer, 1, kReplyTimeoutMs) &&
        answer == "!") {
        listening = true;
        return true;
    }
    serialHelper.Close();
    return false;
}

bool PerceptionII::SearchAndConnect() {
    return SearchPorts([this](int port) { return Probe(port); });
}

bool PerceptionII::GetItems(UlvoObArray<AuxiliaryDataItem>& list, bool& wait) {
    return items.CopyTo(list, wait);
}

bool PerceptionII::ReadWeather(double& temperature, double& pressure, double& humidity,
                               QString& text) {
    const OneReading guard(readingUnderWay);
    if (!guard.Held())
        return false;
    QByteArray acknowledged;
    QByteArray packet;
    if (!serialHelper.SendCommand(QByteArray("LOOP\xFF\xFF", 6)) ||
        !serialHelper.ReadToTerminator(acknowledged, kReplyTimeoutMs) ||
        !serialHelper.ReadCount(packet, WeatherReplies::kLoopPacketSize, kReplyTimeoutMs))
        return false;
    const std::optional<WeatherReplies::LoopReading> reading =
        WeatherReplies::ParseLoopPacket(packet);
    if (!reading)
        return false;
    temperature = Units::FtoC(reading->fahrenheit);
    pressure = reading->mmHg;
    humidity = reading->humidity;
    text = sourceText;
    return true;
}
