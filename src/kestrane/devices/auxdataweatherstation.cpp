#include "kestrane/devices/auxdataweatherstation.h"

#include <QHash>

IMPLEMENT_SERIAL(AuxDataWeatherStation, AuxDataDeviceInterface, 0)

namespace {

QHash<int, AuxDataWeatherStation::Maker>& Makers() {
    static QHash<int, AuxDataWeatherStation::Maker> makers;
    return makers;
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

AuxDataWeatherStation* AuxDataWeatherStation::CreateKind(int kind) {
    const auto found = Makers().constFind(kind);
    return found == Makers().constEnd() ? nullptr : (*found)();
}
