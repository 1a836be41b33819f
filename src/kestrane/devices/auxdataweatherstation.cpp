#include "kestrane/devices/auxdataweatherstation.h"

#include "framework/waits.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"

#include <QHash>
#include <cmath>

IMPLEMENT_SERIAL(AuxDataWeatherStation, AuxDataDeviceInterface, 0)

namespace {

QHash<int, AuxDataWeatherStation::Maker>& Makers() {
    static QHash<int, AuxDataWeatherStation::Maker> makers;
    return makers;
}

// The constants of the saturation vapour pressure over water (at or above
// 0 degrees) or ice, and the psychrometer coefficient.
struct Psychrometer {
    double a;
    double b;
    double coefficient;
};

Psychrometer PsychrometerFor(double dry) {
    return dry >= 0.0 ? Psychrometer{7.5, 237.3, 0.000662} : Psychrometer{9.5, 265.5, 0.000583};
}

double SaturationPressure(const Psychrometer& p, double t) {
    return std::pow(10.0, p.a * t / (t + p.b) + 0.7858);
}

} // namespace

bool AuxDataWeatherStation::ReadWeather(double&, double&, double&, QString&) {
    return false;
}

void AuxDataWeatherStation::RegisterKind(int kind, Maker maker) {
    if (maker)
        Makers().insert(kind, std::move(maker));
    else
        Makers().remove(kind);
}

AuxDataWeatherStation::Maker AuxDataWeatherStation::MakerOf(int kind) {
    return Makers().value(kind);
}

AuxDataWeatherStation* AuxDataWeatherStation::CreateKind(int kind) {
    const auto found = Makers().constFind(kind);
    return found == Makers().constEnd() ? nullptr : (*found)();
}

bool AuxDataWeatherStation::SearchPorts(const std::function<bool(int port)>& probe) {
    UlvoProgress progress(UlvoLang.Translate(QStringLiteral("Searching COM Ports...")));
    progress.Start(UlvoLang.Translate(QStringLiteral("Searching COM Ports...")));
    for (int port = 1; port <= highestPort; ++port) {
        ProcessWaitingMessages();
        const QString name = QString::asprintf("COM%d", port);
        progress.SetMsg(UlvoLang.Translate(QStringLiteral("Checking ")) + name);
        progress.Update(port, highestPort);
        if (probe(port)) {
            portName = name;
            connected = true;
            progress.Kill();
            return true;
        }
    }
    progress.Kill();
    return false;
}

double AuxDataWeatherStation::RelativeHumidityFromWetBulb(const double& dry, const double& wet,
                                                          const double& pressure) {
    const Psychrometer p = PsychrometerFor(dry);
    return (SaturationPressure(p, wet) - (dry - wet) * p.coefficient * pressure) /
           SaturationPressure(p, dry) * 100.0;
}

double AuxDataWeatherStation::WetBulbFromRelativeHumidity(const double& dry, const double& humidity,
                                                          const double& pressure) {
    const Psychrometer p = PsychrometerFor(dry);
    const double esDry = SaturationPressure(p, dry);
    const double k = std::log(10.0) * p.a * p.b / ((dry - p.b) * (dry - p.b));
    double wet = dry;
    double next = dry;
    for (int step = 0; step < 30; ++step) {
        const double esWet = SaturationPressure(p, wet);
        const double h = (esWet - (dry - wet) * p.coefficient * pressure) * 100.0 / esDry;
        next = wet - (humidity - h) / ((k * esWet + p.coefficient * pressure) * (-100.0 / esDry));
        if (std::fabs(next - wet) < 1e-6)
            break;
        wet = next;
    }
    return next;
}
