#include "kestrane/devices/dexternalweatherconfigure.h"

#include "kestrane/base/units.h"
#include "ulvo/ulvolang.h"

DExternalWeatherConfigure::DExternalWeatherConfigure(QWidget* parent) : Dialog(IDD, parent) {
    SetPersistKey(QStringLiteral("kestrane_extweatherconfiguredlg"));
    SetWindowText(QStringLiteral("Configure External Weather Source"));
    addCheck(IDC_RESET_ON_HOME, QStringLiteral("Reset Refraction when Tracker is Homed"),
             Place{0, 0, 1, 3});
    addCheck(IDC_RESET_PERIODICALLY, QStringLiteral("Reset Refraction Every"), Place{1, 0});
    addEdit(IDC_MINUTES, Place{1, 1});
    addStatic(IDC_STATIC, QStringLiteral("Minutes"), Place{1, 2});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_RESET_PERIODICALLY, [this] { EnableMinutes(); });
}

bool DExternalWeatherConfigure::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    UlvoLang.Translate(this, 1);
    EnableMinutes();
    return true;
}

void DExternalWeatherConfigure::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_RESET_ON_HOME, resetOnHome);
    DDX_Check(dx, IDC_RESET_PERIODICALLY, resetPeriodically);
    DDX_Text(dx, IDC_MINUTES, minutes);
}

void DExternalWeatherConfigure::EnableMinutes() {
    EnableItem(IDC_MINUTES, IsDlgButtonChecked(IDC_RESET_PERIODICALLY) != 0);
}
