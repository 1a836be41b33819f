// The simulated weather station and level sensor.
#include "kestrane/drivers/simulator/simlowlevel.h"

#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/base/levelmeas.h"
#include "kestrane/base/units.h"
#include "kestrane/core/levelmeaswrapper.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/weatherdisplaydlg.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"

// LevelSetUp converts this text with QString::fromLatin1, so it must stay within Latin-1. The
// adjacent pieces are joined with nothing between them, so a sentence that runs over a break needs
// its space inside one of the quotes.
const char* const SimLowLevel::kLevelSetUpHelp =
    "THIS EXAMPLE SIMULATES THE NIVEL LEVEL\n\n   CONNECTING THE NIVEL\nThe nivel must be "
    "connected through the tracker barrel and enabled.\nIf the nivel is connected, but attempts "
    "to measuer level fail,\nthen go to Settings->Tracker, and enable the Nivel.\n\n   "
    "MEASURING LEVEL WITH THE NIVEL\nTo measure Level, the Nivel20 must be mounted on the top of "
    "the Tracker.\nPLEASE NOTE: The Tracker and Nivel 20 must be leveled such that the bubble on "
    "the Nivel 20\nappears to be centered in the bubble ring through 360 degrees of rotation of "
    "the Tracker head.\nThe Nivel mount adjustments are usually set for a level tracker.  A good "
    "procedure\nis to begin by leveling the Nivel bubble with the tracker base bolts and checking "
    "at\n90 degree increments.  You can turn the motors off at the controller or use your "
    "programmed\nfunction key to do this.\n\n   Note Re. Deviation Tolerance\nThe Deviation "
    "Tolerance is for reporting purposes only.  It refers to each sample's deviation from "
    "the\noverall average.  Measurements outside the tolerance will be flagged in the properties "
    "of the gravity\nframe in VX.  The smaller these numbers, the better the 'quality' of the "
    "measurement.\n\nWhen the measurement is complete, a frame will be sent to VX.\nThat frame "
    "will reference gravity in the z-axis.\n";

// Acts only on a change into or out of the external source; choosing the current source again
// neither opens nor closes anything. If PopExternalWeatherSourceDlg returns false, the method
// leaves before weatherSource is written, so the earlier source stays in force.
bool SimLowLevel::SetWeatherSource(int& kind, QString& error) {
    error.clear();
    if (kind == weatherExternal && weatherSource != weatherExternal &&
        !PopExternalWeatherSourceDlg())
        return false;
    // This test needs the old weatherSource, so it has to run before the assignment below.
    if (kind != weatherExternal && weatherSource == weatherExternal)
        CloseExternalWeatherSource();
    weatherSource = kind;
    SetWeatherSourceLight();
    return true;
}

// Does nothing unless the internal source is selected, since the dialog stands for that station
// alone.
void SimLowLevel::PopMeteoStationDlg() {
    if (weatherSource != weatherInternal)
        return;
    WeatherDisplayDlg dialog(this, QStringLiteral("Simulation Weather Station"), 2.0, false);
    DlgFontCode::PreModalWithFont(&dialog);
    dialog.DoModal();
}

// The external source has its own reader; the manual and internal sources both take the simulated
// path. There the values in manualWeather are the base and Gaussian noise is added: a sample of
// 1.2 on a base of 20.0 gives 20.0 + 0.5 * 1.2 = 20.6. Humidity gets no noise. If the simulator is
// not started, the outputs are left untouched.
bool SimLowLevel::ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                          QString& source) {
    if (!simStatus->started)
        return false;
    if (weatherSource == weatherExternal)
        return ReadExternalWeatherSource(temperature, pressure, humidity, source);
    // The flag is raised before the wait object gets its address and lowered before Wait() is
    // called, so the values are already in place when the wait begins. Its result becomes the
    // result of the read.
    busyFlag = true;
    Blocking wait(settings.readWeatherTimeOut, &busyFlag, &stopFlag);
    source = QStringLiteral("Simulated Weather Station");
    temperature = manualWeather.GetTemperature() + 0.5 * random.GaussianRandom();
    pressure = manualWeather.GetPressure() + 0.1 * random.GaussianRandom();
    humidity = manualWeather.GetHumidity();
    // The noisy reading is kept in internalWeather as floats and manualWeather is left alone, so
    // the noise does not build up from one reading to the next.
    internalWeather.SetTemperature(float(temperature));
    internalWeather.SetPressure(float(pressure));
    internalWeather.SetHumidity(float(humidity));
    internalWeather.StampNow();
    busyFlag = false;
    return wait.Wait();
}

// Uses the same base temperature and noise as the weather reading, whichever source is selected,
// but stores nothing.
bool SimLowLevel::ReadPartTemperature(double& value) {
    if (!simStatus->started)
        return false;
    busyFlag = true;
    Blocking wait(settings.readWeatherTimeOut, &busyFlag, &stopFlag);
    value = manualWeather.GetTemperature() + 0.5 * random.GaussianRandom();
    busyFlag = false;
    return wait.Wait();
}

bool SimLowLevel::SetWeather(const double& temperature, const double& pressure,
                             const double& humidity, QStringList& messages) {
    if (!simStatus->started)
        return false;
    // Working copies, because the readers below overwrite them. The caller's values count only for
    // the manual source; the other two replace them with readings.
    double t = temperature;
    double p = pressure;
    double h = humidity;
    QString sourceName;
    if (weatherSource == weatherManual) {
        // These values also become the base around which later simulated readings scatter.
        manualWeather.SetTemperature(float(t));
        manualWeather.SetPressure(float(p));
        manualWeather.SetHumidity(float(h));
        manualWeather.StampNow();
    } else if (weatherSource == weatherInternal) {
        // A failed read returns before the indices and the messages are touched.
        if (!ReadWeatherSourceStatus(t, p, h, sourceName))
            return false;
    } else if (!ReadExternalWeatherSource(t, p, h, sourceName)) {
        return false;
    }
    messages << Tr("SIMULATION: Refractive Index Set!");
    if (weatherSource == weatherManual)
        messages << Tr("Manually entered conditions:");
    else if (weatherSource == weatherInternal)
        messages << Tr("Temperature and pressure conditions read from SIMULATED internal source:");
    else
        messages << QString::asprintf(qUtf8Printable(Tr("Conditions Read from %s (external):")),
                                      qUtf8Printable(sourceName));
    // Needed only to satisfy the signature; SetRefractiveIndices ignores both.
    QString text;
    QStringList report;
    SetRefractiveIndices(t, p, h, text, report);
    messages << QString::asprintf(qUtf8Printable(Tr("IFM Index = %1.8f, ADM Index = %1.8f")),
                                  ifmIndex, admIndex);
    // Reports the values actually used, converted for display. The pressure is held in mmHg and
    // divided by the size of the display unit: 760 with a unit of 25.4 mmHg shows as about 29.92.
    messages << QString::asprintf(
        qUtf8Printable(Tr("Temperature %f %s, Pressure %f %s, Humidity %f pct.")),
        Units::GetTempinDisplayUnits(t), qUtf8Printable(Units::TempUnitName(Units::tempunit)),
        p / Units::MmHgPerUnit(Units::pressunit),
        qUtf8Printable(Units::PressUnitName(Units::pressunit)), h);
    return true;
}

// Leaves its results in ifmIndex and admIndex, which SetWeather prints straight after the call.
bool SimLowLevel::SetRefractiveIndices(double& temperature, double& pressure, double& humidity,
                                       QString&, QStringList&) {
    CalcRefractiveIndices(temperature, pressure, humidity, ifmIndex, admIndex);
    return true;
}

void SimLowLevel::LevelSetUp() {
    PopLevelMeasParamsDlg(QString::fromLatin1(kLevelSetUpHelp));
}

// Feeds four fixed readings, one per quadrant, through levelMeas, so the frame and the report come
// from its own calculation. No noise is added, so the input is the same on each run. The first
// Clear keeps earlier readings out of the result.
bool SimLowLevel::MeasureLevel(Transform& frame, QString& prompt, QStringList& report) {
    prompt = Tr("Simulation");
    report << Tr("Simulated Level Frame");
    SetPromptText(prompt);
    SetBufferText(Tr("Simulating Level Frame"));
    Delay(1.5, true);
    levelMeas->Clear();
    // Indexed by quadrant - 1, as quadrants count from 1: quadrants 1 and 4 read 3600 in x,
    // quadrants 2 and 3 read 0, and y stays 0 throughout.
    const double firstX[4] = {3600.0, 0.0, 0.0, 3600.0};
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        auto* reading = new LevelMeas;
        reading->reading = Vector2D(firstX[quadrant - 1], 0.0);
        reading->deviation = Vector2D(0.0, 0.0);
        reading->temperature = 20.0;
        reading->quadrant = quadrant;
        levelMeas->readings.Add(reading);
    }
    // The frame and the report are both drawn from the stored readings, so the list may be emptied
    // only after them.
    levelMeas->GetGravityFrame(frame);
    levelMeas->MakeReport(report);
    levelMeas->Clear();
    return true;
}

// Starts from 100 on each axis, adds noise in place and uses the y and z components as the two
// outputs. The return value is false only when the sensor is out of its measurable range; a merely
// inaccurate reading still returns true.
bool SimLowLevel::ReadNivel(double& x, double& y, bool& inAccurateRange,
                            bool& outOfMeasurableRange) {
    Vector reading(100.0, 100.0, 100.0);
    AddObservationNoise(reading, reading);
    x = reading.y;
    y = reading.z;
    inAccurateRange = true;
    outOfMeasurableRange = false;
    // The second of the minute plays the sensor's bad moments.
    const int second = Clock::CurrentLocalTime().time().second();
    // Both bounds are excluded: within(10, 20) holds for seconds 11 to 19, and second 20 itself
    // counts as a normal reading.
    const auto within = [second](int low, int high) { return second > low && second < high; };
    // The offsets move a reading of about (100, 100) to about (250, -150), which is delivered but
    // marked inaccurate.
    if (within(10, 20) || within(40, 50)) {
        x += 150.0;
        y -= 250.0;
        inAccurateRange = false;
    } else if (within(20, 25) || within(50, 55)) {
        x = 0.0;
        y = 0.0;
        inAccurateRange = false;
        outOfMeasurableRange = true;
        return false;
    }
    return true;
}

// The unnamed second argument has no effect here. levelCompOn must be set before the status call,
// which reads that member to update the button and the displayed status.
bool SimLowLevel::SetLevelCompOn(bool on, bool, bool report) {
    if (Units::toolBarModeOn)
        UpdateVXIRCStatusErrorMsg(on ? Tr("Setting Level Comp ON") : Tr("Setting Level Comp OFF"),
                                  true);
    levelCompOn = on;
    GetLevelCompStatusAndUpdateButton();
    if (report)
        OnReportDataAvailable(
            {on ? Tr("Level Compensation Set ON") : Tr("Level Compensation Set OFF")});
    return true;
}

// Skips the switch, and with it the status updates, when the state already matches. A real change
// is made with report off, so no report line is sent.
bool SimLowLevel::SetLevelCompAndReInitIfNeeded(bool on) {
    if (levelCompOn == on)
        return true;
    return SetLevelCompOn(on, true, false);
}

bool SimLowLevel::GetLevelCompStatusAndUpdateButton() {
    SetLevelCompButtonStatus(levelCompOn, true);
    UpdateVXIRCLevelCompStatus(levelCompOn);
    return true;
}
