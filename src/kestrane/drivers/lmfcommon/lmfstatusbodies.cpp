#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"

#include "framework/ui/messagebox.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/weatherman.h"

using namespace lmf;

namespace {

// Humidity (per cent) the manual weather takes when the station fails.
constexpr double kFallbackHumidity = 51.0;
constexpr double kNoSensor = -100.0;

void FallBackToManualWeather(TrackerLowLevel& driver) {
    int manual = TrackerLowLevel::weatherManual;
    QString message;
    if (driver.SetWeatherSource(manual, message)) {
        QStringList lines;
        driver.SetWeather(double(driver.manualWeather.GetTemperature()),
                          double(driver.manualWeather.GetPressure()), kFallbackHumidity, lines);
    }
    driver.PopWeatherManualInputDlg();
}

} // namespace

void ReportLmfPreconditions(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                            RuvavLMFStatus& status) {
    const auto conditions = [&] { return tracker->Measurement()->Status()->Conditions(); };
    for (qint32 i = 0; i < conditions()->Count(); ++i) {
        const LmfPtr<LmfMeasurementCondition> condition = conditions()->Item(i);
        const qint32 number = condition->Number();
        if (number == LmfPrecondition::kLaserNotStable)
            status.laserWarmedUp = false;
        if (number == LmfPrecondition::kNotInitialized)
            status.initialized = false;
        if (number == LmfPrecondition::kNotOnTarget) {
            const bool wasSet = status.onRetro || status.validDistance;
            status.onRetro = false;
            status.validDistance = false;
            if (wasSet)
                driver.UpdateBeamState();
            continue;
        }
        const QString first = condition->Title();
        const QString second = condition->Description();
        const QString third = condition->Hint();
        driver.SetPromptText(second);
        driver.OnReportDataAvailable({first, second, third});
        if (number != LmfPrecondition::kNotInitialized) {
            driver.SetStatusText(third);
            status.statusText += first + QLatin1Char('\n');
            driver.UpdateVXIRCStatusErrorMsg(first, true);
        }
        if (number == LmfPrecondition::kNoDistance) {
            driver.SetBufferText(first);
            driver.SetStatusText(third);
            status.validDistance = false;
            driver.UpdateBeamState();
        }
        if (number == LmfPrecondition::kMeteoStationFailed &&
            driver.weatherSource == TrackerLowLevel::weatherInternal) {
            driver.SetBufferText(first);
            MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(second), qUtf8Printable(third)),
                       first, MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
            if (!driver.IsWeatherSetUpInProgress())
                FallBackToManualWeather(driver);
        }
    }
}

bool ReadLmfPartTemperature(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                            double& value, bool& seen) {
    // A sensor that cannot be read counts as no reading; the callers report.
    return AtDriverBoundary(QStringLiteral("ReadPartTemperature"), [&] {
        const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
        if (!station)
            return false;
        const LmfPtr<LmfObjectTemperature> sensor = station->ObjectTemperature();
        if (IsVariantTrue(sensor->Connected()->Value())) {
            value = sensor->Value();
            seen = true;
            driver.alarms->CheckPartTemperature(value, false);
            return true;
        }
        if (seen)
            driver.alarms->CheckPartTemperature(kNoSensor, true);
        return false;
    });
}
