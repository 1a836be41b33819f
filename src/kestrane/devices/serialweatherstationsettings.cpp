#include "kestrane/devices/serialweatherstationsettings.h"

#include "framework/ui/dataexchange.h"
#include "kestrane/base/units.h"
#include "kestrane/devices/weatherstation_serial.h"
#include "kestrane/dialogs/weatherrows.h"
#include "ulvo/ulvolang.h"

#include <QLineEdit>

SerialWeatherStationSettings::SerialWeatherStationSettings(WeatherStation_Serial* station,
                                                           const QString& caption, QWidget* parent)
    : Dialog(IDD, parent), portNumber(station->portNumber), m_station(station), m_caption(caption) {
    SetPersistKey(QStringLiteral("kestrane_SerialWeatherStationSettings"));
    SetWindowText(QStringLiteral("Weather Station Connection"));
    addStatic(IDC_STATIC, QStringLiteral("Comm Port"), Place{0, 0});
    addEdit(IDC_PORT, Place{0, 1});
    addButton(IDC_ACTIVATE, QStringLiteral("Activate"), Place{0, 2});
    AddWeatherRows(
        *this,
        {IDC_TEMPERATURE, IDC_PRESSURE, IDC_HUMIDITY, IDC_TEMPERATURE_UNITS, IDC_PRESSURE_UNITS},
        1);
    addButton(IDOK, QStringLiteral("OK"));
    OnCommand(IDC_ACTIVATE, [this] { OnActivate(); });

    m_refresh.setSingleShot(true);
    m_firstReading.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, [this] { OnTimer(kRefreshTimer); });
    connect(&m_firstReading, &QTimer::timeout, this, [this] { OnTimer(kFirstReadingTimer); });
}

bool SerialWeatherStationSettings::OnInitDialog() {
    Dialog::OnInitDialog();
    SetDlgItemInt(IDC_PORT, UINT(portNumber));
    if (!m_caption.isEmpty())
        SetWindowText(m_caption);
    SetDlgItemText(IDC_TEMPERATURE_UNITS, Units::TempUnitName(Units::tempunit));
    SetDlgItemText(IDC_PRESSURE_UNITS, Units::PressUnitName(Units::pressunit));
    UlvoLang.Translate(this, 1);
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    if (m_station->active)
        m_firstReading.start(kFirstReadingMs);
    return true;
}

void SerialWeatherStationSettings::OnActivate() {
    // The station keeps its port in a byte: a larger number is refused, never
    // cut to another port.
    DataExchange dx(*this, true);
    int port = portNumber;
    DDX_Text(dx, IDC_PORT, port);
    DDV_MinMaxInt(dx, port, 0, kHighestPort);
    if (dx.Failed())
        return;
    portNumber = port;
    m_station->portNumber = BYTE(port);
    if (m_station->Activate())
        m_refresh.start(refreshMs);
}

void SerialWeatherStationSettings::OnTimer(int id) {
    if (id == kFirstReadingTimer) {
        m_firstReading.stop();
        m_refresh.start(refreshMs);
        return;
    }
    if (id != kRefreshTimer)
        return;
    m_refresh.stop();
    if (m_station->ReadWeather()) {
        SetDlgItemText(IDC_TEMPERATURE, QString::asprintf("%3.3f", Units::GetTempinDisplayUnits(
                                                                       m_station->temperature)));
        SetDlgItemText(
            IDC_PRESSURE,
            QString::asprintf("%3.3f", m_station->pressure / Units::MmHgPerUnit(Units::pressunit)));
        SetDlgItemText(IDC_HUMIDITY, QString::asprintf("%3.3f", m_station->humidity));
    }
    m_refresh.start(refreshMs);
}

bool SerialWeatherStationSettings::IsTimerRunning(int id) const {
    return id == kRefreshTimer ? m_refresh.isActive() : m_firstReading.isActive();
}
