// The simulated tracker's script for its weather, power and level.
#include "vendor/lmf/simtrackerobject.h"

#include "framework/clock.h"
#include "vendor/lmf/simscan.h"
#include "vendor/lmf/simscheduler.h"

#include <array>
#include <cmath>

namespace lmf {

void SimTracker::SetPartTemperature(double celsius, bool connected) {
    m_state->partTemperature = celsius;
    m_state->partSensorConnected = connected;
    m_state->objects->meteo->objectTemperature->connected->Change(connected);
}

void SimTracker::SetWeather(double temperature, double pressure, double humidity) {
    m_state->objects->meteo->Change(temperature, pressure, humidity);
}

void SimTracker::SetBattery(double percent, int powerState) {
    auto& battery = *m_state->objects->power->supplies[powerState == 1 ? 1 : 0]->battery;
    battery.value = percent;
    battery.Raise(LmfBatteryEvents::kIid, LmfBatteryEvents::Changed,
                  {battery.SelfArg(), EventArg(percent)});
}

void SimTracker::SetSupplyKind(qint32 kind, int powerState) {
    auto& supply = *m_state->objects->power->supplies[powerState == 1 ? 1 : 0]->kind;
    supply.value = kind;
    supply.Raise(LmfPowerSupplyKindEvents::kIid, LmfPowerSupplyKindEvents::Changed,
                 {supply.SelfArg(), EventArg(kind)});
}

void SimTracker::SetInclination(double first, double second) {
    m_state->objects->inclination->monitoring->Change(first, second);
}

void SimTracker::SetWorkingRangeExceeded(bool exceeded) {
    m_state->objects->inclination->monitoring->workingRangeExceeded->Change(exceeded);
}

} // namespace lmf
