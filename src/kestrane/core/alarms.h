#pragma once
// The alarms of one driver: for eight environment and instrument quantities
// the limits, whether each alarm is on, whether each is out of range now and
// the latest reading. Drivers and the tracker wrapper pass every reading of
// these quantities through the checks here. Temperatures are degrees Celsius,
// pressure mmHg, humidity percent, levels arc seconds, batteries as the
// driver reports them.
#include "framework/object.h"

#include <array>

class TrackerLowLevel;

class Alarms : public CObject {
    DECLARE_SERIAL(Alarms)
public:
    // The quantities, in the order of every per-quantity array.
    enum Quantity {
        airTemperature,
        airPressure,
        humidity,
        partTemperature,
        sensorBattery,
        controllerBattery,
        levelX,
        levelY
    };
    static constexpr int kQuantities = 8;

    // The limits, in their stored order. The batteries have a low limit only.
    enum Limit {
        airTemperatureHigh,
        airTemperatureLow,
        airPressureHigh,
        airPressureLow,
        humidityHigh,
        humidityLow,
        partTemperatureHigh,
        partTemperatureLow,
        sensorBatteryLow,
        controllerBatteryLow,
        levelXHigh,
        levelXLow,
        levelYHigh,
        levelYLow
    };
    static constexpr int kLimits = 14;

    // What a quantity's reading holds until one arrives.
    static constexpr double kNoWeatherReading = -100.0; // temperatures, pressure, humidity
    static constexpr double kNoBatteryReading = -1.0;
    static constexpr double kNoLevelReading = 10000000.0;

    // No driver, and level limits of +360 and -360 arc seconds.
    Alarms();
    explicit Alarms(TrackerLowLevel* driver);
    ~Alarms() override = default;
    Alarms(const Alarms&) = delete;
    Alarms& operator=(const Alarms&) = delete;

    // Each check stores the value as the quantity's reading and clears its
    // flag; with the quantity's alarm on, a value outside the limits (a limit
    // itself is inside) or not a number raises the flag and answers false.
    bool CheckAirTemperature(double value);
    bool CheckAirPressure(double value);
    bool CheckHumidity(double value);
    bool CheckLevelX(double value);
    bool CheckLevelY(double value);
    // The batteries have a floor: only a value below the low limit is out.
    bool CheckSensorBattery(double value);
    bool CheckControllerBattery(double value);
    // Drivers set noSensor once a sensor seen before has gone: the reading
    // becomes kNoWeatherReading and counts as out of range, so an armed
    // alarm tells of the lost sensor.
    bool CheckPartTemperature(double value, bool noSensor);

    // Tests the quantity's stored reading again as its check did, against
    // the limits and switch as they are now. A quantity that has had no
    // reading yet is never out of range. Answers false when out of range.
    bool Recheck(Quantity quantity);

    // Re-runs the checks on the stored readings, for the quantities the
    // driver's tracker type watches; a quantity left out keeps its flag.
    // Always true.
    bool RecheckAll();
    // Re-checks everything; true when a flag stands or, on the LMF trackers
    // (types 9, 12, 14), the tracker's own level monitoring is not in order.
    bool AlarmConditionActive();

    // The alarms dialog reaches the driver through these; without a driver
    // they answer false.
    bool ReadPartTemperature(double& value);
    bool ToggleLevelMonitor(bool on, bool& measured);
    bool ResetLevelMonitor();
    // One level reading; the driver's reading path checks it.
    void ReadLevelOnce();

    double GetAirTemperature() const { return m_readings[airTemperature]; }
    double GetAirPressure() const { return m_readings[airPressure]; }
    double GetHumidity() const { return m_readings[humidity]; }
    double GetPartTemperature() const { return m_readings[partTemperature]; }
    double GetSensorBattery() const { return m_readings[sensorBattery]; }
    double GetControllerBattery() const { return m_readings[controllerBattery]; }
    double GetLevelX() const { return m_readings[levelX]; }
    double GetLevelY() const { return m_readings[levelY]; }
    int GetLevelMonitorStatus() const { return levelMonitorStatus; }
    // True once a check has stored a reading of the quantity.
    bool HasReading(Quantity quantity) const { return m_hasReading[quantity]; }
    TrackerLowLevel* GetDriver() const { return m_driver; }

    // Lets the operator edit limits and switches in the alarms dialog and
    // applies the result to the tracker: the part-temperature reading, the
    // level monitoring threshold and the RMS monitor. Defined beside the
    // dialog (checks/alarms_edit.cpp), which sits above the alarms.
    void PopDlg();

    // Record: version byte (0), the 14 limits, the 8 alarm switches.
    void Serialize(CArchive& ar) override;

    std::array<double, kLimits> limits;
    std::array<bool, kQuantities> alarmOn{};
    // Raised by the latest check or re-check of the quantity.
    std::array<bool, kQuantities> outOfRange{};
    // True while the alarms dialog runs.
    bool dialogOpen = false;
    // The tracker's own level monitoring: 0 in order, 1 out of the good
    // range, 2 out of range, 3 no sensor.
    int levelMonitorStatus = 0;

private:
    bool Check(Quantity quantity, double value);
    bool IsOutside(Quantity quantity, double value) const;

    TrackerLowLevel* m_driver = nullptr;
    std::array<double, kQuantities> m_readings;
    std::array<bool, kQuantities> m_hasReading{};
    // The part-temperature reading stands for a lost sensor.
    bool m_partTemperatureNoSensor = false;
};
