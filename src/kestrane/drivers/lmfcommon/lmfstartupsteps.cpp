/*
 * Puts the tracker's settings into one fixed set of units, takes over the meteo station's mode and
 * readings as the driver's weather, and holds the start until the laser is warm. The functions
 * share no state of their own: the results land in the driver's weather records and its weather
 * source, and the laser wait watches the driver's stop flag and status, which change elsewhere
 * while it polls.
 */
#include "kestrane/drivers/lmfcommon/lmfstartupsteps.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/core/trackerlowlevel.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"

using namespace lmf;

namespace {

constexpr int kNoOperator = 2;
constexpr double kLaserPollPeriod = 0.5; // seconds

void Store(WeatherMan& record, double temperature, double pressure, double humidity) {
    // The record is replaced by a fresh one first, so nothing of an earlier reading stays beside
    // the three new values.
    record = WeatherMan();
    record.SetTemperature(float(temperature));
    record.SetPressure(float(pressure));
    record.SetHumidity(float(humidity));
    record.StampNow();
}

} // namespace

void SetLmfDriverUnits(const LmfPtr<LmfTracker>& tracker) {
    const LmfPtr<LmfSettings> settings = tracker->Settings();
    const LmfPtr<LmfUnits> units = settings->Units();
    units->SetLengthUnit(0);
    units->SetAngleUnit(3);
    units->SetTemperatureUnit(2);
    units->SetPressureUnit(0);
    units->SetHumidityUnit(0);
    units->SetTimeUnit(0);
    units->SetPercentUnit(0);
    settings->SetDateTimeFormat(0);
    settings->SetOrientationFormat(0);
}

void ReadLmfInitialWeather(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker) {
    const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
    const qint32 mode = station->Mode()->Value();
    // Mode 1 takes the station's measured values and mode 0 the ones entered by hand; with another
    // mode the driver's source and both weather records stay as they were.
    if (mode == 1) {
        driver.weatherSource = TrackerLowLevel::weatherInternal;
        Store(driver.internalWeather, station->Temperature()->Value(), station->Pressure()->Value(),
              station->Humidity()->Value());
        double partTemperature = 0.0;
        driver.ReadPartTemperature(partTemperature);
    } else if (mode == 0) {
        driver.weatherSource = TrackerLowLevel::weatherManual;
        Store(driver.manualWeather, station->ManualTemperature()->Value(),
              station->ManualPressure()->Value(), station->ManualHumidity()->Value());
    }
}

bool WaitForLmfLaser(TrackerLowLevel& driver) {
    // With kNoOperator the question is skipped by the short-circuit and the wait begins at once.
    // An answer other than Yes returns before the prompt and status texts are changed.
    if (driver.GetUserInteractionMode() != kNoOperator &&
        MessageBox(Tr("Would you like to wait?"), Tr("Laser Stabilizing"),
                   MB_YESNO | MB_ICONQUESTION | MB_SETFOREGROUND | MB_TOPMOST) != IDYES)
        return false;
    driver.SetPromptText(Tr("Laser Stabilizing"));
    driver.SetStatusText(Tr("Waiting for Laser to Stabilize"));
    // No time limit: the measurement events end it, or the operator does.
    do {
        Delay(kLaserPollPeriod, 1);
        // The stop flag is looked at before the laser status, so a stop wins even when the laser
        // became warm in the same half second. As the test comes after the delay, a laser that is
        // already warm still costs one period.
        if (driver.stopFlag)
            return false;
    } while (!driver.GetTkrStatus().laserWarmedUp);
    return true;
}
