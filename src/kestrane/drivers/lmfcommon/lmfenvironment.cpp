#include "kestrane/drivers/lmfcommon/lmfenvironment.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/weatherdisplaydlg.h"
#include "kestrane/drivers/common/weatherrecord.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"

using namespace lmf;

namespace {

constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;
constexpr int kManual = 0;
constexpr int kTrackerStation = 1;
constexpr int kExternal = 2;
constexpr int kSourceCount = 4;
constexpr double kMeteoRefreshPeriod = 2.0; // seconds

QString Text(const char* format, double a, double b, const QString& unit) {
    return QString::asprintf(format, a, b, qUtf8Printable(unit));
}

QString ValuesLine(double temperature, double pressure, double humidity) {
    return QString::asprintf("Temperature %f %s, Pressure %f %s, Humidity %f pct.",
                             Units::GetTempinDisplayUnits(temperature),
                             qUtf8Printable(Units::TempUnitNames[Units::tempunit]),
                             pressure / Units::UnitTommHg[Units::pressunit],
                             qUtf8Printable(Units::PressUnitNames[Units::pressunit]), humidity);
}

struct Quantity {
    LmfPtr<LmfMeteoValue> value;
    double min = 0.0, max = 0.0;
};

// The first value outside its quantity's limits (the limits themselves are
// accepted), as its report text; empty when all are within.
QString RangeError(const Quantity (&quantities)[3], const double (&values)[3]) {
    const auto outside = [&](int i) {
        return values[i] > quantities[i].max || values[i] < quantities[i].min;
    };
    const QString temperatureUnit = Units::TempUnitNames[Units::tempunit];
    const QString pressureUnit = Units::PressUnitNames[Units::pressunit];
    const double toPressureUnit = Units::UnitTommHg[Units::pressunit];
    if (outside(0))
        return Tr("Manual Temperature Min,Max = ") +
               Text("%f,%f %s", Units::GetTempinDisplayUnits(quantities[0].min),
                    Units::GetTempinDisplayUnits(quantities[0].max), temperatureUnit);
    if (outside(1))
        return Tr("Manual Pressure Min,Max = ") +
               Text("%f,%f %s", quantities[1].min / toPressureUnit,
                    quantities[1].max / toPressureUnit, pressureUnit);
    if (outside(2))
        return Tr("Manual Humidity Min,Max = ") +
               QString::asprintf("%f,%f Pct.", quantities[2].min, quantities[2].max);
    return QString();
}

void WriteValues(const LmfPtr<LmfMeteoStation>& station, double temperature, double pressure,
                 double humidity) {
    station->ManualTemperature()->SetValue(temperature);
    station->ManualPressure()->SetValue(pressure);
    station->ManualHumidity()->SetValue(humidity);
}

} // namespace

bool SetLmfWeatherSource(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, int& source,
                         QString& message) {
    if (!tracker)
        return false;
    message.clear();
    if (unsigned(source) >= unsigned(kSourceCount)) {
        message = Tr("Cannot set weather source.  Unsupported type");
        return false;
    }
    if (source != kExternal && driver.weatherSource == kExternal)
        driver.CloseExternalWeatherSource();
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Full;
    guard.nullExceptionGoesOn = true;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::Silent;
    bool refused = false;
    const LmfGuardOutcome outcome = RunGuarded(driver, tracker, guard, [&] {
        const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
        if (!station) {
            message = Tr("Could not get pointer to MeteoStation!");
            refused = true;
            return;
        }
        if (source == kManual || source == kTrackerStation)
            station->Mode()->SetValue(source);
        else if (source == kExternal && !driver.PopExternalWeatherSourceDlg())
            refused = true;
    });
    if (outcome == LmfGuardOutcome::Failed || refused)
        return false;
    driver.TrackerLowLevel::SetWeatherSource(source, message);
    return true;
}

bool SetLmfWeather(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker, double temperature,
                   double pressure, double humidity, QStringList& lines, bool notesUnreadExternal) {
    if (!tracker)
        return false;
    const int source = driver.GetWeatherSource();
    QString externalName;
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Full;
    guard.nullExceptionGoesOn = true;
    guard.comError = LmfGuard::OnComError::Report;
    guard.other = LmfGuard::OnOther::General;
    guard.texts = {"Exception when trying to Set Manual Weather conditions",
                   "Manual Weather Set Failed"};
    bool stop = false;
    const LmfGuardOutcome outcome = RunGuarded(driver, tracker, guard, [&] {
        if (source == kManual) {
            const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
            if (!station) {
                lines.append(Tr("Could not set manual environment parameters in tracker. No "
                                "MeteoStation ptr found."));
                lines.append(Tr("Input values were: ") +
                             ValuesLine(temperature, pressure, humidity));
                stop = true;
                return;
            }
            Quantity quantities[3] = {{station->ManualTemperature()},
                                      {station->ManualPressure()},
                                      {station->ManualHumidity()}};
            for (Quantity& quantity : quantities) {
                quantity.min = quantity.value->MinValue();
                quantity.max = quantity.value->MaxValue();
            }
            const QString error = RangeError(quantities, {temperature, pressure, humidity});
            if (!error.isEmpty()) {
                const QString caption = Tr("Range Error");
                driver.OnReportDataAvailable({caption, error});
                MessageBox(error, caption, kErrorBox);
                stop = true;
                return;
            }
            WriteValues(station, temperature, pressure, humidity);
        } else if (source == kTrackerStation) {
            QString text;
            if (!driver.ReadWeatherSourceStatus(temperature, pressure, humidity, text)) {
                stop = true;
            }
        } else if (source == kExternal) {
            // Values that were not read must not reach the tracker's
            // distance compensation.
            if (!driver.ReadExternalWeatherSource(temperature, pressure, humidity, externalName)) {
                if (notesUnreadExternal)
                    lines.append(
                        Tr("Could read environment parameters from External Weather Source."));
                stop = true;
                return;
            }
            const LmfPtr<LmfMeteoStation> station = tracker->MeteoStation();
            if (!station)
                throw LmfComError(E_POINTER, QStringLiteral("LmfMeteoStation"));
            WriteValues(station, temperature, pressure, humidity);
        }
    });
    if (outcome == LmfGuardOutcome::Failed || stop)
        return false;
    lines.append(Tr("Environmental Conditions Set"));
    if (source == kManual)
        lines.append(Tr("Manually entered conditions:"));
    else if (source == kTrackerStation)
        lines.append(Tr("Temperature and pressure conditions read from Meteo Station connected "
                        "through emScon controller:"));
    else if (source == kExternal)
        lines.append(QString::asprintf(qUtf8Printable(Tr("Conditions Read from %s (external):")),
                                       qUtf8Printable(externalName)));
    lines.append(ValuesLine(temperature, pressure, humidity));
    return true;
}

bool ReadLmfWeatherSourceStatus(TrackerLowLevel& driver, double& temperature, double& pressure,
                                double& humidity, QString& source) {
    const WeatherMan* record = nullptr;
    if (driver.GetWeatherSource() == kTrackerStation) {
        record = &driver.internalWeather;
        source = Tr("Live Meteo");
    } else if (driver.GetWeatherSource() == kManual) {
        record = &driver.manualWeather;
        source = Tr("Manual");
    }
    return ReadWeatherRecord(record, temperature, pressure, humidity);
}

void PopLmfMeteoStationDialog(TrackerLowLevel& driver) {
    if (driver.weatherSource != kTrackerStation)
        return;
    WeatherDisplayDlg dialog(&driver, QStringLiteral("Meteo Station"), kMeteoRefreshPeriod, false);
    DlgFontCode::PreModalWithFont(&dialog);
    dialog.DoModal();
}

QString LmfCompensationTimeStamp(DATE date) {
    SYSTEMTIME time{};
    if (!OleDateToSystemTime(date, time))
        return QString();
    return QString::asprintf("%u.%u.%u  %u:%u:%u:%u", unsigned(time.wYear), unsigned(time.wMonth),
                             unsigned(time.wDay), unsigned(time.wHour), unsigned(time.wMinute),
                             unsigned(time.wSecond), unsigned(time.wMilliseconds));
}

bool SelectLmfCompensation(TrackerLowLevel& driver, const LmfPtr<LmfTracker>& tracker,
                           const QString& name) {
    // Without a tracker there is neither a list to search nor an error
    // description to report.
    if (!tracker)
        return false;
    LmfGuard guard;
    guard.exception = LmfGuard::OnException::Full;
    guard.nullExceptionGoesOn = true;
    guard.comError = LmfGuard::OnComError::Report;
    // The list is counted afresh at every step; a step whose reading fails
    // without an exception object goes on with the next one, but only as far
    // as the last count read: a list that cannot be read ends the search.
    qint32 count = 0;
    for (qint32 index = 0;; ++index) {
        bool end = false;
        bool selected = false;
        const LmfGuardOutcome outcome = RunGuarded(driver, tracker, guard, [&] {
            const LmfPtr<LmfCompensations> list = tracker->Compensations();
            count = list->Count();
            if (index >= count) {
                end = true;
                return;
            }
            const LmfPtr<LmfCompensation> item = list->Item(index);
            if (!StringHelper::NameCompare(name, item->Name()))
                return;
            item->Select();
            const QString stamp = LmfCompensationTimeStamp(item->Date());
            driver.OnReportDataAvailable(
                {Tr("Tracker Compensation Selected"),
                 Tr("Name: ") + QString::asprintf("%s ", qUtf8Printable(item->Name())) +
                     QStringLiteral("GUID: ") +
                     QString::asprintf("%s ", qUtf8Printable(item->Guid())) + Tr("Time Stamp: ") +
                     stamp});
            selected = true;
        });
        if (outcome == LmfGuardOutcome::Failed)
            return false;
        if (selected)
            return true;
        if (end || (outcome == LmfGuardOutcome::GoOn && index + 1 >= count)) {
            driver.OnReportDataAvailable({Tr("Tracker Compensation Selection Failed"),
                                          Tr("Could not find compensation with name: ") +
                                              QString::asprintf("%s ", qUtf8Printable(name))});
            return false;
        }
    }
}
