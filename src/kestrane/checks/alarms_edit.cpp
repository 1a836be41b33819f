/*
 * Runs the alarm settings dialog and applies what the operator accepts. Limits are converted to
 * display units, shown, and on OK converted back, with unedited values keeping their stored
 * doubles. The switches are then taken over, and only after that are the part temperature read,
 * the level monitor threshold sent and changed RMS settings passed to the driver, since these
 * steps depend on the new values. Cancelling leaves the limits, switches and driver settings
 * alone.
 */
#include "framework/ui/dataexchange.h"
#include "framework/ui/dialog.h"
#include "kestrane/base/units.h"
#include "kestrane/checks/dalarms.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/dlgfontcode.h"

namespace {

// Sets the flag for its own life, whatever way the scope ends.
class OpenFlag {
public:
    // The destructor sets the flag to false rather than to its earlier value, so scopes on the
    // same flag must not be nested.
    explicit OpenFlag(bool& flag) : m_flag(flag) { m_flag = true; }
    ~OpenFlag() { m_flag = false; }
    OpenFlag(const OpenFlag&) = delete;
    OpenFlag& operator=(const OpenFlag&) = delete;

private:
    bool& m_flag;
};

} // namespace

void Alarms::PopDlg() {
    DAlarms dlg(this, m_driver ? m_driver->GetTrackerType() : -1);

    // These stay at zero and false when there is no driver, and the dialog then shows them that
    // way.
    double warning = 0.0;
    double out = 0.0;
    bool dontUse = false;
    if (m_driver)
        m_driver->GetRMSMonitorThresholds(warning, out, dontUse);

    // Both factors are read once, so the same ones serve the way out and the way back. Stored
    // values are divided by them for display: 760 mmHg at 25.4 per inHg shows as about 29.92.
    const double pressure = Units::MmHgPerUnit(Units::pressunit);
    const double distance = Units::MetersPerUnit(Units::distunit);
    dlg.limits[DAlarms::airTemperatureLow] =
        Units::GetTempinDisplayUnits(limits[airTemperatureLow]);
    dlg.limits[DAlarms::airTemperatureHigh] =
        Units::GetTempinDisplayUnits(limits[airTemperatureHigh]);
    dlg.limits[DAlarms::airPressureLow] = limits[airPressureLow] / pressure;
    dlg.limits[DAlarms::airPressureHigh] = limits[airPressureHigh] / pressure;
    dlg.limits[DAlarms::humidityLow] = limits[humidityLow];
    dlg.limits[DAlarms::humidityHigh] = limits[humidityHigh];
    dlg.limits[DAlarms::partTemperatureLow] =
        Units::GetTempinDisplayUnits(limits[partTemperatureLow]);
    dlg.limits[DAlarms::partTemperatureHigh] =
        Units::GetTempinDisplayUnits(limits[partTemperatureHigh]);
    // Level limits pass through unconverted in both directions, whatever level angle unit is
    // current.
    dlg.limits[DAlarms::levelXLow] = limits[levelXLow];
    dlg.limits[DAlarms::levelXHigh] = limits[levelXHigh];
    dlg.limits[DAlarms::levelYLow] = limits[levelYLow];
    dlg.limits[DAlarms::levelYHigh] = limits[levelYHigh];
    dlg.limits[DAlarms::controllerBatteryLow] = limits[controllerBatteryLow];
    dlg.limits[DAlarms::sensorBatteryLow] = limits[sensorBatteryLow];
    dlg.warningLevel = warning / distance;
    dlg.outLevel = out / distance;
    // The dialog's switch order differs from the quantities' order.
    constexpr std::pair<int, Quantity> kSwitchOf[] = {
        {DAlarms::airTemperatureOn, airTemperature},
        {DAlarms::airPressureOn, airPressure},
        {DAlarms::humidityOn, humidity},
        {DAlarms::partTemperatureOn, partTemperature},
        {DAlarms::controllerBatteryOn, controllerBattery},
        {DAlarms::sensorBatteryOn, sensorBattery},
        {DAlarms::levelXOn, levelX},
        {DAlarms::levelYOn, levelY},
    };
    for (const auto& [which, quantity] : kSwitchOf)
        dlg.switches[static_cast<std::size_t>(which)] = alarmOn[quantity] ? 1 : 0;
    // Handled outside the table because it matches no quantity. It carries the driver's "don't
    // use" flag, so 1 here means the monitor is not used.
    dlg.switches[DAlarms::rmsMonitorOn] = dontUse ? 1 : 0;

    // What the dialog was given, to tell the values the operator edited.
    const std::array<double, DAlarms::kLimits> shownLimits = dlg.limits;
    const double shownWarning = dlg.warningLevel;
    const double shownOut = dlg.outLevel;
    const OpenFlag open(dialogOpen);
    DlgFontCode::PreModalWithFont(&dlg);
    if (dlg.DoModal() != IDOK)
        return;

    // A value the operator did not edit keeps its stored value: shown in
    // display units and taken back, it would come back as another double.
    const auto inMeters = [distance](double entered) { return entered * distance; };
    const auto inMmHg = [pressure](double entered) { return entered * pressure; };
    const auto inCelsius = [](double entered) { return Units::GetTempinBaseUnits(entered); };
    const double newWarning = KeptUnlessEdited(warning, shownWarning, dlg.warningLevel, inMeters);
    const double newOut = KeptUnlessEdited(out, shownOut, dlg.outLevel, inMeters);
    const bool newDontUse = dlg.switches[DAlarms::rmsMonitorOn] != 0;
    // Exact comparison of doubles works here because unedited values come back as the very doubles
    // that were read from the driver.
    const bool rmsChanged = newWarning != warning || newOut != out || newDontUse != dontUse;

    // Takes two indices because the dialog numbers its limits separately from the stored ones.
    // Quantities shown without conversion are assigned directly below, as they have no round trip
    // to lose digits in.
    const auto take = [&](Limit limit, int field, const auto& toStored) {
        limits[limit] = KeptUnlessEdited(limits[limit], shownLimits[std::size_t(field)],
                                         dlg.limits[std::size_t(field)], toStored);
    };
    take(airTemperatureLow, DAlarms::airTemperatureLow, inCelsius);
    take(airTemperatureHigh, DAlarms::airTemperatureHigh, inCelsius);
    take(airPressureLow, DAlarms::airPressureLow, inMmHg);
    take(airPressureHigh, DAlarms::airPressureHigh, inMmHg);
    limits[humidityLow] = dlg.limits[DAlarms::humidityLow];
    limits[humidityHigh] = dlg.limits[DAlarms::humidityHigh];
    take(partTemperatureLow, DAlarms::partTemperatureLow, inCelsius);
    take(partTemperatureHigh, DAlarms::partTemperatureHigh, inCelsius);
    limits[levelXLow] = dlg.limits[DAlarms::levelXLow];
    limits[levelXHigh] = dlg.limits[DAlarms::levelXHigh];
    limits[levelYLow] = dlg.limits[DAlarms::levelYLow];
    limits[levelYHigh] = dlg.limits[DAlarms::levelYHigh];
    limits[controllerBatteryLow] = dlg.limits[DAlarms::controllerBatteryLow];
    limits[sensorBatteryLow] = dlg.limits[DAlarms::sensorBatteryLow];

    for (const auto& [which, quantity] : kSwitchOf)
        alarmOn[quantity] = dlg.switches[static_cast<std::size_t>(which)] != 0;
    // Switching this alarm on before any part temperature has arrived triggers one reading, so
    // there is a value to compare with the limits. If the reading fails, the placeholder stays.
    if (alarmOn[partTemperature] && m_readings[partTemperature] == kNoWeatherReading && m_driver) {
        double value = 0.0;
        if (m_driver->ReadPartTemperature(value)) {
            m_readings[partTemperature] = value;
            m_hasReading[partTemperature] = true;
        }
    }

    // Without a level reading there is nothing to centre the threshold on.
    if (alarmOn[levelX] && m_driver && HasReading(levelX)) {
        const double x = m_readings[levelX];
        // Distances from the current reading to each limit, positive while the reading is on the
        // inner side. With limits -10 and 20 and a reading of 0 they are 10 and 20, and the
        // threshold becomes 15, half the band. At 25 they are 35 and -5, so only the 35 is used.
        // If neither is positive, nothing is sent.
        const double d1 = x - limits[levelXLow];
        const double d2 = limits[levelXHigh] - x;
        double threshold = 0.0;
        bool send = true;
        if (d1 > 0.0 && d2 > 0.0)
            threshold = (d1 + d2) / 2.0;
        else if (d1 > 0.0)
            threshold = d1;
        else if (d2 > 0.0)
            threshold = d2;
        else
            send = false;
        // The division turns arcseconds into degrees, so 15 is sent as about 0.00417. The monitor
        // is reset only after the threshold is accepted, and the status is cleared only when both
        // calls succeed.
        if (send && m_driver->SetLevelMonitorThreshold(4500.0, threshold / 3600.0) &&
            m_driver->ResetLevelMonitor())
            levelMonitorStatus = 0;
    }

    // Sent only on a real change, so pressing OK on untouched RMS fields does not disturb the
    // driver's monitor. The values are back in metres by now.
    if (rmsChanged && m_driver) {
        m_driver->SetRMSMonitorReading(newWarning, newOut, newDontUse);
        m_driver->ResetLevelMonitor();
    }
}
