// The wrapper's monitor windows and weather dialogs.
#include "kestrane/core/trackerwrapper.h"

#include "framework/ui/messagebox.h"
#include "kestrane/core/drmsmonitor.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/weatherdeltasdlg.h"
#include "kestrane/core/weathersourcedlg.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"

#include <QScopeGuard>

// Opens, toggles and reopens the modeless RMS monitor, and runs the weather and tracker settings
// dialogs. The monitor is looked up through its dialog tracker on each use, and the cast gives
// null when none is open, so no window pointer is kept that could go stale. Weather set-up runs a
// modal dialog, applies the driver's manual values and then refreshes the weather light.
DRMSMonitor* TrackerWrapper::RMSMonitor() const {
    return qobject_cast<DRMSMonitor*>(m_rmsMonitorTracker.GetDlg());
}

// An open monitor is left as it is, so a second call makes no second window.
void TrackerWrapper::PopRMSMonitor() {
    if (RMSMonitor())
        return;
    DRMSMonitor::OpenModeless(this, m_rmsMonitorTracker, m_rmsDecimalPlaces, m_rmsWarningLimit,
                              m_rmsOutLimit, m_dontUseOutOfTolerance);
}

void TrackerWrapper::ToggleRMSMonitor() {
    DRMSMonitor* monitor = RMSMonitor();
    if (!monitor) {
        PopRMSMonitor();
        return;
    }
    // The settings are stored while the window still exists; do not use the pointer after
    // CloseDialog.
    monitor->StoreSettings();
    m_rmsMonitorTracker.CloseDialog();
}

void TrackerWrapper::ReopenRMSMonitor() {
    if (m_rmsMonitorWasOpen)
        PopRMSMonitor();
}

void TrackerWrapper::WeatherSetUp() {
    if (m_driver)
        m_driver->SetWeatherSetUpInProgress(true);
    // Lowered on every way out, on the driver of that moment: a driver that
    // took over while the dialog was open has never seen it raised.
    const auto lower = qScopeGuard([this] {
        if (m_driver)
            m_driver->SetWeatherSetUpInProgress(false);
    });
    WeatherSourceDlg dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    // m_driver is tested again because it can change while the dialog is open. Leaving here also
    // skips the light.
    if (dlg.DoModal() != IDOK || !TrackerTraits(m_trackerType).appliesManualWeather || !m_driver)
        return;
    // The dialog leaves the values to apply in the driver's manual record.
    const double temperature = m_driver->manualWeather.GetTemperature();
    const double pressure = m_driver->manualWeather.GetPressure();
    const double humidity = m_driver->manualWeather.GetHumidity();
    QStringList lines;
    if (ApplyWeather(temperature, pressure, humidity, lines)) {
        OnReportDataAvailable(lines);
    } else {
        // The source is marked as lost before the message appears. The message box blocks, so the
        // light follows once the user has closed it.
        int failed = TrackerLowLevel::weatherExternalLost;
        QString error;
        m_driver->SetWeatherSource(failed, error);
        AfxMessageBox(UlvoLang.Translate(QStringLiteral(
                          "Could not Set Weather Source.\nEnsure connections, etc.")),
                      MB_OK | MB_ICONEXCLAMATION);
    }
    SetWeatherSourceLight();
}

void TrackerWrapper::ShowCurrentWeatherInfoAndDeltas() {
    WeatherDeltasDlg dlg(this);
    DlgFontCode::PreModalWithFont(&dlg);
    dlg.DoModal();
}

void TrackerWrapper::EditTrackerSettings() {
    if (m_driver)
        m_driver->EditTrackerSettings();
}

bool TrackerWrapper::PopDriveADMUI() {
    return m_driver && m_driver->PopDriveADMUI();
}

void TrackerWrapper::PopTrackerSpecificSettingsDlg() {
    if (m_driver)
        m_driver->PopTrackerSpecificSettingsDlg();
}
