/*
 * Has the driver start the instrument while the dialog shows a busy indicator, and ends the
 * process with the result. InitDialog sets the texts and hides the OK button. Start then calls the
 * driver and, if that succeeds with manual weather, shows a notice before it calls Finish.
 */
#include "kestrane/process/starttrackerno.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/process/dprog.h"
#include "ulvo/ulvolang.h"

#include <QDateTime>

namespace {

QString ManualWeatherText(const WeatherMan& weather) {
    // A record without a time of setting says so rather than showing 1970.
    QString time = QStringLiteral("--:--:--");
    QString date = QStringLiteral("--/--/----");
    if (weather.GetTimeStamp() != 0) {
        // The stamp counts seconds since 1970 in UTC, hence the change to local time; an invalid
        // result leaves the dashes in both fields.
        const QDateTime set = QDateTime::fromSecsSinceEpoch(weather.GetTimeStamp()).toLocalTime();
        if (set.isValid()) {
            time = set.toString(QStringLiteral("HH:mm:ss"));
            date = set.toString(QStringLiteral("MM/dd/yyyy"));
        }
    }
    // The pressure is divided by the display unit's factor: a stored 760 with a factor of 25.4
    // prints as 29.9. Arguments must keep the order of the format, as asprintf does not check
    // them.
    return QString::asprintf(
        "%s\n%s:\n%s = %4.1f %s\n%s = %4.1f %s\n%s = %3.1f %%\n%s %s %s",
        qUtf8Printable(Tr("Weather set for Manual Input.")), qUtf8Printable(Tr("Values")),
        qUtf8Printable(Tr("Temperature")), Units::GetTempinDisplayUnits(weather.GetTemperature()),
        qUtf8Printable(Units::TempUnitName(Units::tempunit)), qUtf8Printable(Tr("Pressure")),
        weather.GetPressure() / Units::MmHgPerUnit(Units::pressunit),
        qUtf8Printable(Units::PressUnitName(Units::pressunit)), qUtf8Printable(Tr("Humidity")),
        double(weather.GetHumidity()), qUtf8Printable(Tr("Set at")), qUtf8Printable(time),
        qUtf8Printable(date));
}

} // namespace

NotificationObject* StartTrackerNO::MakeNewCopy() const {
    NotificationObject* copy = new StartTrackerNO;
    *copy = *this;
    return copy;
}

void StartTrackerNO::InitDialog() {
    if (!m_dialog)
        return;
    // Without an owner the texts fall back to those for a tracker.
    const bool station = m_owner && m_owner->IsTotalStation();
    SetTitle(Tr(station ? "Total Station Start Up" : "Tracker Start Up"));
    m_dialog->StartBusyIndicator();
    m_dialog->ShowItem(IDOK, false);
    SetPromptText(QStringLiteral("\n") +
                  Tr(station ? "Starting Total Station..." : "Starting Tracker..."));
    SetStatusText(QString());
}

bool StartTrackerNO::Start() {
    if (m_dialog)
        m_dialog->ClearStatus();
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    // The driver reports its own errors.
    if (!driver || !driver->StartTracker())
        return Finish(false);
    // A missing owner gives a null driver and has already ended in Finish(false), so m_owner can
    // be used here without a check.
    if (driver->GetWeatherSource() == TrackerLowLevel::weatherManual) {
        const QString text =
            TrackerTraits(m_owner->GetTrackerType()).showsManualWeatherValues
                ? ManualWeatherText(driver->manualWeather)
                : Tr("Weather set for Manual Input.\n\nDouble click weather traffic light, or go "
                     "to Devices>>Weather to change.");
        AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
    }
    return Finish(true);
}
