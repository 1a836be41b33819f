#include "kestrane/core/weatherdisplaydlg.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/weatherrows.h"
#include "ulvo/newcolorstatic.h"
#include "ulvo/ulvolang.h"

#include <QApplication>
#include <QLineEdit>

WeatherDisplayDlg::WeatherDisplayDlg(TrackerLowLevel* driver, const QString& title,
                                     double intervalSeconds, bool showSettings, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver), m_title(title),
      m_intervalMs(int(intervalSeconds * 1000.0)), m_showSettings(showSettings),
      m_status(new NewColorStatic(this)) {
    SetPersistKey(QStringLiteral("kestrane_WeatherDisplayDlg"));
    SetWindowText(QStringLiteral("Weather Display"));
    const int row = AddWeatherRows(
        *this,
        {IDC_TEMPERATURE, IDC_PRESSURE, IDC_HUMIDITY, IDC_TEMPERATURE_UNITS, IDC_PRESSURE_UNITS},
        0);
    addControl(IDC_STATUS, m_status, Place{row, 0, 1, 3});
    addButton(IDC_SETTINGS, QStringLiteral("Settings"));
    addButton(IDOK, QStringLiteral("OK"));
    OnCommand(IDC_SETTINGS, [this] {
        if (m_driver)
            m_driver->ConfigureExternalWeatherSource();
    });

    m_firstUpdate.setSingleShot(true);
    m_update.setSingleShot(true);
    connect(&m_firstUpdate, &QTimer::timeout, this, [this] { OnFirstUpdate(); });
    connect(&m_update, &QTimer::timeout, this, [this] { OnUpdate(); });
}

bool WeatherDisplayDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    UlvoLang.Translate(this, 1);
    if (!m_title.isEmpty())
        SetWindowText(m_title);
    ShowItem(IDC_SETTINGS, m_showSettings);
    m_status->SetTextColor(QColor(255, 51, 50));
    SetDlgItemText(IDC_STATUS, UlvoLang.Translate(QStringLiteral("PLEASE WAIT for First Update")));
    EnableItem(IDOK, false);
    SetDlgItemText(IDC_TEMPERATURE_UNITS, UlvoLang.Translate(Units::TempUnitName(Units::tempunit)));
    SetDlgItemText(IDC_PRESSURE_UNITS, UlvoLang.Translate(Units::PressUnitName(Units::pressunit)));
    m_firstUpdate.start(kFirstUpdateMs);
    return true;
}

void WeatherDisplayDlg::done(int result) {
    // The timers die with the window, not with the object.
    m_firstUpdate.stop();
    m_update.stop();
    Dialog::done(result);
}

void WeatherDisplayDlg::OnFirstUpdate() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Refresh();
    QApplication::restoreOverrideCursor();
    if (isVisible())
        m_update.start(m_intervalMs);
}

void WeatherDisplayDlg::OnUpdate() {
    Refresh();
    if (isVisible())
        m_update.start(m_intervalMs);
}

void WeatherDisplayDlg::Refresh() {
    if (!m_driver)
        return;
    double temperature = 0.0;
    double pressure = 0.0;
    double humidity = 0.0;
    QString text;
    bool read = false;
    switch (m_driver->GetWeatherSource()) {
    case TrackerLowLevel::weatherInternal:
        read = m_driver->ReadWeatherSourceStatus(temperature, pressure, humidity, text);
        break;
    case TrackerLowLevel::weatherExternal:
        read = m_driver->ReadExternalWeatherSource(temperature, pressure, humidity, text);
        break;
    default:
        return;
    }
    if (!read)
        return;
    SetDlgItemText(IDC_STATUS, QString());
    SetDlgItemText(IDC_TEMPERATURE,
                   QString::asprintf("%3.3f", Units::GetTempinDisplayUnits(temperature)));
    SetDlgItemText(IDC_PRESSURE,
                   QString::asprintf("%3.3f", pressure / Units::MmHgPerUnit(Units::pressunit)));
    SetDlgItemText(IDC_HUMIDITY, QString::asprintf("%3.3f", humidity));
    EnableItem(IDOK, true);
}
