/*
 * Keeps the latest reading of eight quantities and flags those outside their limits. The public
 * checks store a value through Check, which then calls Recheck to judge the stored reading against
 * the current limits and switch. RecheckAll repeats that judgement without new readings, and
 * AlarmConditionActive combines the flags with the tracker's level monitor status. Serialize
 * carries limits and switches only, not readings or flags.
 */
#include "kestrane/core/alarms.h"

#include "framework/archive.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"

#include <cmath>

IMPLEMENT_SERIAL(Alarms, CObject, 0)

namespace {

constexpr BYTE kRecordVersion = 0;

// IsOutside uses low as an index without testing it, so each entry needs a real low limit; only
// high may be -1.
struct LimitPair {
    int high; // -1 for a floor
    int low;
};

// Each quantity's limits, in quantity order.
constexpr std::array<LimitPair, Alarms::kQuantities> kLimitsOf = {{
    {Alarms::airTemperatureHigh, Alarms::airTemperatureLow},
    {Alarms::airPressureHigh, Alarms::airPressureLow},
    {Alarms::humidityHigh, Alarms::humidityLow},
    {Alarms::partTemperatureHigh, Alarms::partTemperatureLow},
    {-1, Alarms::sensorBatteryLow},
    {-1, Alarms::controllerBatteryLow},
    {Alarms::levelXHigh, Alarms::levelXLow},
    {Alarms::levelYHigh, Alarms::levelYLow},
}};

} // namespace

// The delegated constructor first sets the full list with level limits of 3 and -3; the body then
// replaces just those four values.
Alarms::Alarms() : Alarms(nullptr) {
    limits[levelXHigh] = 360.0;
    limits[levelXLow] = -360.0;
    limits[levelYHigh] = 360.0;
    limits[levelYLow] = -360.0;
}

// The limits follow the order of Limit and the readings that of Quantity, so reordering either
// enum shifts values. For example, the ninth and tenth limits, 25 and 20, are the two battery
// floors.
Alarms::Alarms(TrackerLowLevel* driver)
    : limits{27.0, 19.0, 813.0, 686.0, 60.0, 40.0, 25.0, 15.0, 25.0, 20.0, 3.0, -3.0, 3.0, -3.0},
      m_driver(driver), m_readings{kNoWeatherReading, kNoWeatherReading, kNoWeatherReading,
                                   kNoWeatherReading, kNoBatteryReading, kNoBatteryReading,
                                   kNoLevelReading,   kNoLevelReading} {}

bool Alarms::CheckAirTemperature(double value) {
    return Check(airTemperature, value);
}

bool Alarms::CheckAirPressure(double value) {
    return Check(airPressure, value);
}

bool Alarms::CheckHumidity(double value) {
    return Check(humidity, value);
}

bool Alarms::CheckLevelX(double value) {
    return Check(levelX, value);
}

bool Alarms::CheckLevelY(double value) {
    return Check(levelY, value);
}

bool Alarms::CheckSensorBattery(double value) {
    return Check(sensorBattery, value);
}

bool Alarms::CheckControllerBattery(double value) {
    return Check(controllerBattery, value);
}

bool Alarms::CheckPartTemperature(double value, bool noSensor) {
    // Set before Check, because Recheck reads it. It stays until the next part-temperature check,
    // so later re-checks still see the sensor as lost.
    m_partTemperatureNoSensor = noSensor;
    return Check(partTemperature, noSensor ? kNoWeatherReading : value);
}

bool Alarms::Check(Quantity quantity, double value) {
    m_readings[quantity] = value;
    // The reading is kept even with the alarm off, so switching the alarm on later lets a re-check
    // judge it without a new reading.
    m_hasReading[quantity] = true;
    return Recheck(quantity);
}

bool Alarms::Recheck(Quantity quantity) {
    // Cleared before the early return, so an alarm that has been switched off loses its old flag
    // at the next re-check.
    outOfRange[quantity] = false;
    // The none values are no readings: testing them would raise an alarm
    // before the driver has read anything.
    if (!alarmOn[quantity] || !m_hasReading[quantity])
        return true;
    const bool lostSensor = quantity == partTemperature && m_partTemperatureNoSensor;
    // A lost sensor raises the flag whatever the limits are; a low limit of -150 would otherwise
    // accept the stored -100.
    outOfRange[quantity] = lostSensor || IsOutside(quantity, m_readings[quantity]);
    return !outOfRange[quantity];
}

bool Alarms::RecheckAll() {
    const TrackerTypeTraits& traits = TrackerTraits(m_driver ? m_driver->GetTrackerType() : -1);
    for (const Quantity quantity : {airTemperature, airPressure, humidity, partTemperature})
        Recheck(quantity);
    if (traits.checksControllerBattery)
        Recheck(controllerBattery);
    if (traits.checksSensorBattery)
        Recheck(sensorBattery);
    switch (traits.levelAlarms) {
    case LevelAlarms::Both:
        Recheck(levelX);
        Recheck(levelY);
        break;
    case LevelAlarms::YAfterX:
        // Y is tested only if X passes. With X at 5 against a limit of 3, Y keeps the flag from
        // its last check.
        if (Recheck(levelX))
            Recheck(levelY);
        break;
    case LevelAlarms::None:
        break;
    }
    return true;
}

bool Alarms::AlarmConditionActive() {
    RecheckAll();
    const bool levelMonitorCondition =
        TrackerTraits(m_driver ? m_driver->GetTrackerType() : -1).levelMonitorAlarm &&
        levelMonitorStatus != 0;
    // The loop covers all eight flags, so one left standing on a quantity that RecheckAll skipped
    // still counts.
    for (const bool raised : outOfRange) {
        if (raised)
            return true;
    }
    return levelMonitorCondition;
}

bool Alarms::ReadPartTemperature(double& value) {
    return m_driver && m_driver->ReadPartTemperature(value);
}

bool Alarms::ToggleLevelMonitor(bool on, bool& measured) {
    return m_driver && m_driver->ToggleLevelMonitor(on, measured);
}

bool Alarms::ResetLevelMonitor() {
    return m_driver && m_driver->ResetLevelMonitor();
}

void Alarms::ReadLevelOnce() {
    if (!m_driver)
        return;
    double x = 0.0;
    double y = 0.0;
    bool inAccurateRange = true;
    bool outOfMeasurableRange = false;
    m_driver->ReadNivel(x, y, inAccurateRange, outOfMeasurableRange);
}

bool Alarms::IsOutside(Quantity quantity, double value) const {
    // A reading that is not a number is no good reading.
    if (std::isnan(value))
        return true;
    // With humidity limits of 60 and 40, 60 is inside and 60.1 outside. A battery has no high
    // limit, so only the first comparison can reject it.
    const LimitPair pair = kLimitsOf[quantity];
    if (value < limits[pair.low])
        return true;
    return pair.high >= 0 && value > limits[pair.high];
}

void Alarms::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The record holds no counts or names, so loading must read the same number of values in
        // the same order, and reordering either enum changes what a stored record means.
        ar << kRecordVersion;
        for (const double limit : limits)
            ar << limit;
        for (const bool on : alarmOn)
            ar << on;
        return;
    }
    // Everything is read before anything is taken, so a short record
    // changes nothing. The version byte carries nothing yet.
    BYTE version = 0;
    std::array<double, kLimits> loadedLimits{};
    std::array<bool, kQuantities> loadedAlarmOn{};
    ar >> version;
    for (double& limit : loadedLimits)
        ar >> limit;
    for (bool& on : loadedAlarmOn)
        ar >> on;
    limits = loadedLimits;
    alarmOn = loadedAlarmOn;
}
