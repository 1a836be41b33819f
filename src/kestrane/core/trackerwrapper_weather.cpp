// The wrapper's timers (weather push, position updates, beam state), its
// position polls and its weather readings.
#include "kestrane/core/trackerwrapper.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/processmanagerlink.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapperowner.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/devices/tkrweatherparams.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"

#include <algorithm>

namespace {

// Shared by both ReadWeather overloads, so manual weather carries the same source name whichever
// one is called.
const QString kManualSource = QStringLiteral("Manually Input Values");
// How the log names weather on its way to the tracker.
const QString kAppliedWeather = QStringLiteral("the weather to apply");

// The arguments follow printf rules and are not checked against the format, which may be a
// translated text. A QString must be passed through qUtf8Printable, whose buffer lasts until the
// end of the full call.
template <typename... Args> QString Format(const QString& format, Args... args) {
    return QString::asprintf(format.toUtf8().constData(), args...);
}

} // namespace

// ---- Timers ------------------------------------------------------------------

bool TrackerWrapper::EnsureMessengerWindow() {
    // The window is made only when it does not exist yet, so repeated calls are harmless. False
    // means that it could not be created.
    return m_messenger->IsWindowCreated() || m_messenger->CreateMessengerWindow();
}

// Does not create the window itself; without one the timer is not started and only a warning is
// logged. Call EnsureMessengerWindow first.
void TrackerWrapper::SetWindowTimer(UINT_PTR id, int ms) {
    if (!m_messenger->IsWindowCreated()) {
        AppLog::Warning(
            QStringLiteral("TrackerWrapper: no messenger window for timer %1.").arg(id));
        return;
    }
    // Negative times are raised to 0 before the cast; otherwise -5 would become 4294967291 as an
    // unsigned value.
    m_messenger->SetTimer(id, static_cast<UINT>(std::max(ms, 0)));
}

void TrackerWrapper::SetCheckStatusTimer(const int& ms) {
    SetWindowTimer(kBeamStateTimer, ms);
}

void TrackerWrapper::KillCheckStatusTimer() {
    m_messenger->KillTimer(kBeamStateTimer);
}

void TrackerWrapper::SetGetWeatherTimer(const int& ms) {
    SetWindowTimer(kWeatherTimer, ms);
}

void TrackerWrapper::KillGetWeatherTimer() {
    m_messenger->KillTimer(kWeatherTimer);
}

// Gives the milliseconds between ticks from a rate per second: 8 gives 125, and 3 gives 333
// because the cast drops the fraction. Without a driver the default of a fresh TkrSettings is
// used.
UINT TrackerWrapper::PositionTimerPeriod() const {
    // The rate is kept in range so a rate of zero cannot stop the division.
    const double rate =
        TkrSettings::LimitUpdateRate(m_driver ? m_driver->settings.updateRateWhenNotMeasuring
                                              : TkrSettings().updateRateWhenNotMeasuring);
    return static_cast<UINT>(1000.0 / rate);
}

// The period is worked out at this call, so a later change of the rate has no effect on the timer
// until it is restarted.
void TrackerWrapper::RestartPositionTimer() {
    SetWindowTimer(kPositionTimer, static_cast<int>(PositionTimerPeriod()));
}

// Switches position updates between measurements. The old timer is stopped first in every case, so
// switching off needs no further step and switching on starts with the current rate.
void TrackerWrapper::SetUpdateVXWhenNotMeasuring(bool on) {
    EnsureMessengerWindow();
    m_messenger->KillTimer(kPositionTimer);
    if (!m_driver)
        return;
    m_driver->settings.updateHostWhenNotMeasuring = on;
    // The tracker type decides who delivers positions: a type that polls its own gets no timer
    // here, and one that can toggle reflector positions is told of both on and off.
    const TrackerTypeTraits& traits = TrackerTraits(m_trackerType);
    if (on && !traits.pollsOwnPositions)
        RestartPositionTimer();
    if (traits.togglesReflectorPositions)
        m_driver->ToggleSendReflectorPositions(on);
}

// ---- Polls -------------------------------------------------------------------

bool TrackerWrapper::PollPosition(Vector& dhv, bool force) {
    return RunPoll(&TrackerLowLevel::PollPosition, dhv, force);
}

bool TrackerWrapper::FastPollPosition(Vector& dhv, bool force) {
    return RunPoll(&TrackerLowLevel::FastPollPosition, dhv, force);
}

// Common path of both polls; the member pointer picks the driver's method. While measuring, it
// refuses at once unless the tracker type allows polling then.
bool TrackerWrapper::RunPoll(bool (TrackerLowLevel::*poll)(Vector&, bool), Vector& dhv,
                             bool force) {
    if (IsMeasuring() && !TrackerTraits(m_trackerType).pollsWhileMeasuring)
        return false;
    if (!m_driver)
        return false;
    // A poll inside a poll (while measuring) leaves the outer one's flag.
    const bool wasPolling = m_polling;
    m_polling = true;
    // The poll runs on the caller's vector directly, so dhv may have changed even when the result
    // is false.
    const bool polled = (m_driver.get()->*poll)(dhv, force);
    // A forced poll may give a direction without a distance: no good
    // position.
    if (polled && dhv.x > 0.0)
        m_driver->lastGoodPosition = dhv;
    // Puts back the earlier value instead of false. If an outer poll had set the flag to true, an
    // inner one ending here leaves it true until the outer one finishes.
    m_polling = wasPolling;
    // A forced poll without a distance still returns true; only lastGoodPosition is left alone.
    // Callers that need a distance must check dhv.x themselves.
    return polled;
}

// True only if the pointing succeeds, the status can be renewed and it then shows the beam on a
// reflector.
bool TrackerWrapper::LookForTarget(const Vector& target) {
    if (!m_driver || !m_driver->PointAt(target, false))
        return false;
    // The status must be renewed after the move; the one held before it would describe the old
    // direction.
    if (!m_driver->UpdateTkrStatus())
        return false;
    return m_driver->GetTkrStatus().onRetro;
}

// ---- Ticks -------------------------------------------------------------------

void TrackerWrapper::OnPositionTimer() {
    TkrData data;
    // A tick that gets no position is skipped without a log entry, and the next tick tries again.
    // This includes ticks during a measurement for types that cannot poll then.
    if (!FastPollPosition(data.dhv, false))
        return;
    // Conversion for the host happens after the poll, so the driver's lastGoodPosition keeps the
    // unconverted vector.
    data.dhv = data.GetVXdhvInches();
    if (UBMessenger* host = GetHostMessenger())
        host->OnPosUpdate(data, true);
}

// Turns a beam state into the owner's light, a tracker event and a host report, in that order. The
// host may be null and is checked at each use, while without an owner nothing but the beep and a
// log entry happens.
void TrackerWrapper::OnBeamStateChanged(int state) {
    // Beeps before the owner check, so the operator hears a break even without an owner, but only
    // once the tracker has started.
    if (state == TWWindowsMessenger::BeamBroken && m_driver && m_driver->GetTkrStatus().started)
        MessageBeep(16);
    if (!m_owner) {
        AppLog::Info(QStringLiteral("TrackerWrapper: beam state %1 without an owner.").arg(state));
        return;
    }
    UBMessenger* host = m_owner->GetMessenger();
    switch (state) {
    case TWWindowsMessenger::BeamBroken:
        m_owner->OnBeamBreak();
        // A break during a process is announced to the host and raised as event 0. With no process
        // running, AutoIFM is called instead and the host is not told of a reset.
        if (m_processManager->GetRunningProcess()) {
            if (host)
                host->OnBeamResetInitiated();
            TrackerEvent(0);
        } else {
            AutoIFM();
        }
        break;
    // The beam being back on the reflector changes only the light; event 1 and the host's
    // completion report wait for a valid IFM or ADM distance.
    case TWWindowsMessenger::BeamOnRetro:
        m_owner->OnBeamReturn();
        break;
    // Both distance kinds end the reset in the same way and differ only in the light they set.
    case TWWindowsMessenger::BeamValidIFM:
    case TWWindowsMessenger::BeamValidADM:
        if (state == TWWindowsMessenger::BeamValidIFM)
            m_owner->OnBeamSetIFM();
        else
            m_owner->OnBeamSetADM();
        TrackerEvent(1);
        if (host)
            host->OnBeamResetComplete();
        break;
    default:
        break;
    }
}

// ---- Weather -----------------------------------------------------------------

void TrackerWrapper::CheckWeatherRanges(double temperature, double pressure, double humidity) {
    // Out of range raises the alarm; the reading stands.
    m_driver->alarms->CheckAirTemperature(temperature);
    // The driver is used here without a null check, so callers must have made sure there is one,
    // as the ReadWeather overloads do.
    m_driver->alarms->CheckAirPressure(pressure);
    m_driver->alarms->CheckHumidity(humidity);
}

// Reads three plain values from the source the driver is set to. The outputs may already have been
// overwritten when the result is false, so they count only on true.
bool TrackerWrapper::ReadWeather(double& temperature, double& pressure, double& humidity,
                                 QString& source) {
    if (!m_driver)
        return false;
    switch (m_driver->GetWeatherSource()) {
    case TrackerLowLevel::weatherManual:
        temperature = m_driver->manualWeather.GetTemperature();
        pressure = m_driver->manualWeather.GetPressure();
        humidity = m_driver->manualWeather.GetHumidity();
        source = kManualSource;
        break;
    case TrackerLowLevel::weatherInternal:
        if (!m_driver->ReadWeatherSourceStatus(temperature, pressure, humidity, source))
            return false;
        break;
    case TrackerLowLevel::weatherExternal:
        if (!m_driver->ReadExternalWeatherSource(temperature, pressure, humidity, source))
            return false;
        break;
    default:
        return false;
    }
    // The last gate for all three sources: values that Admit refuses fail the reading and never
    // reach the range alarms.
    if (!WeatherMan::Admit(temperature, pressure, humidity, source))
        return false;
    CheckWeatherRanges(temperature, pressure, humidity);
    return true;
}

// Does the same for a whole weather record. Manual values are handled here, while the internal and
// external sources share ReadWeatherSource and differ only in the read method and the stored
// record passed to it.
bool TrackerWrapper::ReadWeather(WeatherMan& weather, QString& source) {
    if (!m_driver)
        return false;
    switch (m_driver->GetWeatherSource()) {
    case TrackerLowLevel::weatherManual: {
        const WeatherMan& manual = m_driver->manualWeather;
        // Checked before the copy, so refused manual values leave the caller's weather and source
        // unchanged.
        if (!WeatherMan::Admit(manual.GetTemperature(), manual.GetPressure(), manual.GetHumidity(),
                               kManualSource))
            return false;
        weather = manual;
        source = kManualSource;
        CheckWeatherRanges(weather.GetTemperature(), weather.GetPressure(), weather.GetHumidity());
        return true;
    }
    case TrackerLowLevel::weatherInternal:
        return ReadWeatherSource(&TrackerLowLevel::ReadWeatherSourceStatus,
                                 &TrackerLowLevel::internalWeather, weather, source);
    case TrackerLowLevel::weatherExternal:
        return ReadWeatherSource(&TrackerLowLevel::ReadExternalWeatherSource,
                                 &TrackerLowLevel::externalWeather, weather, source);
    default:
        return false;
    }
}

// Reads one source through the given method and hands out the driver's record of it. Needs a
// driver, which ReadWeather has checked. On failure weather may still be changed, by the fallback
// to the last good record.
bool TrackerWrapper::ReadWeatherSource(bool (TrackerLowLevel::*read)(double&, double&, double&,
                                                                     QString&),
                                       WeatherMan TrackerLowLevel::*stored, WeatherMan& weather,
                                       QString& source) {
    // Must stay a reference: the read below updates the driver's record, and a copy taken here
    // would hand out the values from before it.
    const WeatherMan& record = m_driver.get()->*stored;
    // A stored humidity of -42 marks values to be taken as they stand.
    if (record.IsMarkedNotRead()) {
        // Returns before the device is read, and also skips Admit and the range alarms.
        weather = record;
        return true;
    }
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    // The order matters: Admit judges the values that the read has just filled in, and is not
    // called if the read fails.
    if (!(m_driver.get()->*read)(temperature, pressure, humidity, source) ||
        !WeatherMan::Admit(temperature, pressure, humidity, source)) {
        // A caller that holds no weather (a measurement's) gets the source's
        // last good one rather than none: zeros would reach the host.
        if (!weather.AllValid() && record.AllValid())
            weather = record;
        // Still false when the fallback was used, so the caller can tell an older record from a
        // new reading.
        return false;
    }
    // The source reads into the driver's record of it.
    weather = record;
    CheckWeatherRanges(weather.GetTemperature(), weather.GetPressure(), weather.GetHumidity());
    return true;
}

// Reads the source only while the stored parameters are not marked as read; later calls return a
// copy of the stored ones. If the reading fails, the copy has read set to false and holds the
// earlier weather. Use RefreshWeatherParams to force a new reading.
TkrWeatherParams TrackerWrapper::GetWeatherParams() {
    if (!m_weatherParams->read)
        RefreshWeatherParams();
    return *m_weatherParams;
}

bool TrackerWrapper::RefreshWeatherParams() {
    // Cleared before the reading, so a failure leaves the parameters marked unread and the next
    // GetWeatherParams tries again.
    m_weatherParams->read = false;
    // Read into a copy: a failed reading leaves the stored values alone.
    WeatherMan weather = m_weatherParams->weather;
    QString source;
    // ReadWeather may put a last good record into the copy even when it fails; returning here
    // drops it together with the copy.
    if (!ReadWeather(weather, source))
        return false;
    m_weatherParams->weather = weather;
    m_weatherParams->SetSource(source);
    m_weatherParams->read = true;
    return true;
}

// Returns a new object that the wrapper does not keep, so the caller must delete it. It is not
// null on failure: read is false and the source text says so, though the weather may hold the
// source's last good record. The stored parameters are not touched.
TkrWeatherParams* TrackerWrapper::ReadWeatherParams() {
    auto* params = new TkrWeatherParams;
    QString source;
    if (ReadWeather(params->weather, source)) {
        params->SetSource(source);
        params->read = true;
    } else {
        params->SetSource(QStringLiteral("Could Not Read!"));
        params->read = false;
    }
    return params;
}

// Applies the weather and passes the driver's lines on as report data, which ApplyWeather alone
// does not do. Nothing is reported on failure.
bool TrackerWrapper::SetWeather(const double& temperature, const double& pressure,
                                const double& humidity, QStringList& lines) {
    if (!ApplyWeather(temperature, pressure, humidity, lines))
        return false;
    OnReportDataAvailable(lines);
    return true;
}

bool TrackerWrapper::ApplyWeather(double temperature, double pressure, double humidity,
                                  QStringList& lines) {
    // Values are admitted before the driver sees them, so refused ones never go to the tracker.
    if (!m_driver || !WeatherMan::Admit(temperature, pressure, humidity, kAppliedWeather))
        return false;
    return m_driver->SetWeather(temperature, pressure, humidity, lines);
}

void TrackerWrapper::SetWeatherFromSource() {
    if (!m_driver || !m_driver->CheckExternalWeatherSourceConnection())
        return;
    // A busy tracker or a running process must not have its weather changed midway, so only the
    // pending flag is set and no values are sent.
    if (m_driver->IsTrackerBusy() || m_processManager->GetRunningProcess()) {
        m_driver->weatherUpdatePending = true;
        return;
    }
    const double temperature = m_driver->manualWeather.GetTemperature();
    const double pressure = m_driver->manualWeather.GetPressure();
    const double humidity = m_driver->manualWeather.GetHumidity();
    QStringList lines;
    if (ApplyWeather(temperature, pressure, humidity, lines))
        OnReportDataAvailable(lines);
}

void TrackerWrapper::ShowCurrentWeatherValuesAndSource() {
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    QString source;
    // On failure the message names whatever source text the reading left, which is empty if there
    // is no driver.
    if (!ReadWeather(temperature, pressure, humidity, source)) {
        AfxMessageBox(Format(UlvoLang.Translate(QStringLiteral("Could not Read Weather from\n%s.")),
                             qUtf8Printable(source)),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The factor is mmHg per display unit, so the pressure is divided by it: with a unit worth
    // 25.4 mmHg, 762 is shown as 30.
    const double pressureFactor = Units::MmHgPerUnit(Units::pressunit);
    QString text = Format(QStringLiteral("%s=%f %s\n"),
                          qUtf8Printable(UlvoLang.Translate(QStringLiteral("Temperature"))),
                          Units::GetTempinDisplayUnits(temperature),
                          qUtf8Printable(Units::TempUnitName(Units::tempunit)));
    text +=
        Format(QStringLiteral("%s=%f %s\n"),
               qUtf8Printable(UlvoLang.Translate(QStringLiteral("Pressure"))),
               pressure / pressureFactor, qUtf8Printable(Units::PressUnitName(Units::pressunit)));
    // Humidity is shown as read, without conversion; the doubled percent sign prints a single one.
    text += Format(QStringLiteral("%s=%f %%\n"),
                   qUtf8Printable(UlvoLang.Translate(QStringLiteral("Humidity"))), humidity);
    text += Format(UlvoLang.Translate(QStringLiteral("\nSource: %s\n")), qUtf8Printable(source));
    AfxMessageBox(text, MB_OK | MB_ICONINFORMATION);
}

void TrackerWrapper::PopAlarmsDlg() {
    if (!m_driver)
        return;
    // Fresh values first, so the dialog shows the ranges against them.
    WeatherMan weather;
    QString source;
    // The result is ignored on purpose of the call's effect: a good reading runs the range checks,
    // and the dialog opens even after a failed one.
    ReadWeather(weather, source);
    m_driver->PopAlarmsDlg();
}

// Returns -1 when there is no driver, so check for it before treating the result as one of the
// driver's sources.
int TrackerWrapper::GetWeatherSource() {
    return m_driver ? m_driver->GetWeatherSource() : -1;
}

// Without a driver value is not written, so it may be used only when the result is true.
bool TrackerWrapper::ReadPartTemperature(double& value) {
    return m_driver && m_driver->ReadPartTemperature(value);
}

bool TrackerWrapper::CheckPartTempMonitorShutdownState() {
    return m_driver && m_driver->CheckPartTempMonitorShutdownState();
}

void TrackerWrapper::ReopenPartTempMonitor() {
    if (m_driver)
        m_driver->ReopenPartTempMonitor();
}

// Does nothing without a driver and gives the caller no sign of it, like the other calls here that
// return nothing.
void TrackerWrapper::ShowWeatherDisplay() {
    if (m_driver)
        m_driver->ShowWeatherDisplay();
}

void TrackerWrapper::MonitorPartTemperature() {
    if (m_driver)
        m_driver->MonitorPartTemperature();
}
