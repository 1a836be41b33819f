#include "kestrane/core/weathersourcedlg.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "ulvo/newcolorstatic.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kRows = 3;

} // namespace

WeatherSourceDlg::WeatherSourceDlg(TrackerWrapper* owner, QWidget* parent)
    : Dialog(IDD, parent), m_owner(owner), m_status(new NewColorStatic(this)) {
    SetPersistKey(QStringLiteral("kestrane_weathersourcedlg"));
    SetWindowText(QStringLiteral("Weather Source/Settings"));
    const struct {
        int marker;
        int radio;
        const char* text;
    } rows[kRows] = {{IDC_MANUAL_ACTIVE, IDC_MANUAL, "Manual Input"},
                     {IDC_INTERNAL_ACTIVE, IDC_INTERNAL, "Tracker Internal Weather Station"},
                     {IDC_EXTERNAL_ACTIVE, IDC_EXTERNAL, "External Weather Station"}};
    // The radio buttons are added one after another, so they stay one group.
    for (int row = 0; row < kRows; ++row)
        addRadio(rows[row].radio, QString::fromLatin1(rows[row].text), row == 0, Place{row, 1});
    for (int row = 0; row < kRows; ++row)
        addStatic(rows[row].marker, QStringLiteral("Active -->"), Place{row, 0});
    addButton(IDC_SET_ACTIVE, QStringLiteral("Set As Active Source"), Place{kRows, 0});
    addButton(IDC_EDIT_SETTINGS, QStringLiteral("Edit/Confirm Settings"), Place{kRows, 1});
    addControl(IDC_STATUS, m_status, Place{kRows + 1, 0, 1, 2});
    addButton(IDOK, QStringLiteral("OK / Apply Values to Tracker"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
    OnCommand(IDC_SET_ACTIVE, [this] { OnSetActive(); });
    OnCommand(IDC_EDIT_SETTINGS, [this] { OnEditSettings(); });
}

bool WeatherSourceDlg::OnInitDialog() {
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    source = driver ? driver->GetWeatherSource() : -1;
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, Units::toolBarModeOn);
    UlvoLang.Translate(this, 1);
    m_status->SetTextColor(QColor(255, 0, 0));
    for (int marker : {IDC_MANUAL_ACTIVE, IDC_INTERNAL_ACTIVE, IDC_EXTERNAL_ACTIVE})
        ShowItem(marker, false);
    ShowActive(source);
    return true;
}

void WeatherSourceDlg::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_MANUAL, source);
}

void WeatherSourceDlg::ShowActive(int activeSource) {
    const int markers[kRows] = {IDC_MANUAL_ACTIVE, IDC_INTERNAL_ACTIVE, IDC_EXTERNAL_ACTIVE};
    if (activeSource >= TrackerLowLevel::weatherManual &&
        activeSource <= TrackerLowLevel::weatherExternal) {
        for (int row = 0; row < kRows; ++row)
            ShowItem(markers[row], row == activeSource);
        SetDlgItemText(IDC_STATUS, QString());
    } else if (activeSource == TrackerLowLevel::weatherExternalLost) {
        for (int marker : markers)
            ShowItem(marker, false);
        SetDlgItemText(IDC_STATUS,
                       UlvoLang.Translate(QStringLiteral("Weather Station Malfunction")));
    }
}

void WeatherSourceDlg::OnSetActive() {
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    if (!driver)
        return;
    UpdateData(true);
    // With no row selected (a failed station) there is nothing to set.
    if (source < 0)
        return;
    const int selected = source;
    const int previous = driver->GetWeatherSource();
    int kind = selected;
    QString error;
    if (driver->SetWeatherSource(kind, error)) {
        ShowActive(selected);
    } else {
        if (!error.isEmpty())
            AfxMessageBox(error, MB_OK | MB_ICONEXCLAMATION);
        ShowActive(previous);
    }
    OnEditSettings();
}

void WeatherSourceDlg::OnEditSettings() {
    TrackerLowLevel* driver = m_owner ? m_owner->GetDriver() : nullptr;
    if (!driver)
        return;
    UpdateData(true);
    switch (source) {
    case TrackerLowLevel::weatherManual:
        driver->PopWeatherManualInputDlg();
        break;
    case TrackerLowLevel::weatherInternal:
        driver->PopMeteoStationDlg();
        break;
    case TrackerLowLevel::weatherExternal:
        m_owner->ShowWeatherDisplay();
        break;
    default:
        break;
    }
}
