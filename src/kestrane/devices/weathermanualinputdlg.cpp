#include "kestrane/devices/weathermanualinputdlg.h"

#include "kestrane/base/units.h"
#include "ulvo/ulvolang.h"

WeatherManualInputDlg::WeatherManualInputDlg(QWidget* parent) : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("kestrane_WeatherManualInputDlg"));
    SetWindowText(QStringLiteral("Manual Weather Settings"));
    addStatic(IDC_STATIC, QStringLiteral("Temperature"), Place{0, 0});
    addEdit(IDC_TEMPERATURE, Place{0, 1});
    addStatic(IDC_TEMPERATURE_UNITS, QString(), Place{0, 2});
    addStatic(IDC_STATIC, QStringLiteral("Pressure"), Place{1, 0});
    addEdit(IDC_PRESSURE, Place{1, 1});
    addStatic(IDC_PRESSURE_UNITS, QString(), Place{1, 2});
    addStatic(IDC_STATIC, QStringLiteral("Humidity"), Place{2, 0});
    addEdit(IDC_HUMIDITY, Place{2, 1});
    addStatic(IDC_STATIC, QStringLiteral("%"), Place{2, 2});
    addStatic(IDC_NOTE, QString(), Place{3, 0, 1, 3});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool WeatherManualInputDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    UlvoLang.Translate(this, 1);
    SetDlgItemText(IDC_TEMPERATURE_UNITS, UlvoLang.Translate(Units::TempUnitName(Units::tempunit)));
    SetDlgItemText(IDC_PRESSURE_UNITS, UlvoLang.Translate(Units::PressUnitName(Units::pressunit)));
    // The note is the caller's text (a date among it), shown as given.
    SetDlgItemText(IDC_NOTE, note);
    return true;
}

void WeatherManualInputDlg::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_TEMPERATURE, temperature);
    DDX_Text(dx, IDC_PRESSURE, pressure);
    DDX_Text(dx, IDC_HUMIDITY, humidity);
}
