#include "kestrane/devices/atmeteostation.h"

#include "framework/waits.h"
#include "kestrane/devices/weatherreplies.h"

#include <algorithm>
#include <iterator>

IMPLEMENT_SERIAL(ATMeteoStation, AuxDataWeatherStation, 0)

namespace {

const bool registered =
    (AuxDataWeatherStation::RegisterKind(2, [] { return new ATMeteoStation; }), true);

// Passes of ProcessReplies after the first, 100 ms apart.
constexpr int kMorePasses = 5;
constexpr double kPassInterval = 0.1;

} // namespace

ATMeteoStation::ATMeteoStation() {
    highestPort = 26;
    storedSetting = 2.0;
    stationType = 2;
    sourceText = QStringLiteral("ATMeteoStation");
}

bool ATMeteoStation::Probe(int port) {
    serial.SetPortSettings(BYTE(port), 19200, 8, 0, 0);
    if (!serial.Connect())
        return false;
    if (RequestSerialNumber())
        return true;
    serial.Disconnect();
    return false;
}

bool ATMeteoStation::SearchAndConnect() {
    return SearchPorts([this](int port) { return Probe(port); });
}

bool ATMeteoStation::Disconnect() {
    serial.Disconnect();
    return true;
}

bool ATMeteoStation::RequestSerialNumber() {
    serial.WriteBytes("GETSERIALNO\r\n", 13);
    if (ProcessReplies())
        return true;
    for (int pass = 0; pass < kMorePasses; ++pass) {
        Delay(kPassInterval, 0);
        if (ProcessReplies())
            return true;
    }
    return false;
}

bool ATMeteoStation::ProcessReplies() {
    bool result = false;
    repliedInLastPass = false;
    valuesInLastPass = false;
    QString line;
    while (serial.GetLineCount() > 0 && serial.PopLine(line)) {
        if (line.startsWith(QStringLiteral("GETVALUES"))) {
            parseState = 0;
        } else if (line.startsWith(QStringLiteral("GETSERIALNO"))) {
            parseState = 1;
        } else if (line.startsWith(QStringLiteral("GETFWVERSION"))) {
            parseState = 2;
        } else if (parseState == 0 && line.startsWith(QStringLiteral("St: "))) {
            result = ParseValues(line);
            valuesInLastPass = result;
            repliedInLastPass = true;
        } else if (parseState == 1 && line.size() >= 2) {
            result = ParseSerialNumber(line);
            repliedInLastPass = true;
        } else if (parseState == 2 && line.size() >= 2) {
            result = ParseFirmwareVersion(line);
            repliedInLastPass = true;
        }
    }
    return result;
}

bool ATMeteoStation::ParseValues(const QString& line) {
    const WeatherReplies::AtMeteoValues parsed = WeatherReplies::ParseAtMeteoValues(line);
    status = parsed.status;
    std::copy(std::begin(parsed.values), std::end(parsed.values), std::begin(values));
    return parsed.Complete();
}

bool ATMeteoStation::ParseSerialNumber(const QString& line) {
    sourceText += QLatin1Char(' ') + line;
    serialNumber = line;
    return true;
}

bool ATMeteoStation::ParseFirmwareVersion(const QString& line) {
    firmwareVersion = line;
    return true;
}

bool ATMeteoStation::ReadWeather(double& temperature, double& pressure, double& humidity,
                                 QString& text) {
    bool read = false;
    bool replied = false;
    if (serial.WriteBytes("GETVALUES\r\n", 11)) {
        // Only a values line read in this pass is a reading: a line taken
        // for a serial number answers nothing that was asked.
        read = ProcessReplies() && valuesInLastPass;
        replied = repliedInLastPass;
        for (int pass = 0; pass < kMorePasses && !replied; ++pass) {
            Delay(kPassInterval, 0);
            read = ProcessReplies() && valuesInLastPass;
            replied = repliedInLastPass;
        }
    }
    if (read) {
        failedReadings = 0;
        temperature = values[0];
        pressure = values[2];
        humidity = values[3];
        text = sourceText;
        return true;
    }
    // The station answered: the line works, the reading does not.
    if (replied) {
        failedReadings = 0;
        return false;
    }
    if (++failedReadings >= 2 && connected) {
        serial.Disconnect();
        connected = false;
    }
    return false;
}
