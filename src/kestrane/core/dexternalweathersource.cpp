/*
 * Offers three weather station kinds as one radio group, has the driver create the selected one
 * and shows which is connected. The radio position, the index into kStatusIds and the driver's
 * stationType are one and the same kind number, so their orders must agree. OnConnect calls the
 * driver and then refreshes the status texts from the station the driver holds, not from the
 * result of the call.
 */
#include "kestrane/core/dexternalweathersource.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/devices/auxdataweatherstation.h"
#include "ulvo/ulvolang.h"

namespace {

// Each station kind's radio button and status text, in kind order.
constexpr int kStatusIds[] = {DExternalWeatherSource::IDC_PERCEPTION_II_STATUS,
                              DExternalWeatherSource::IDC_THOMMEN_HM30_STATUS,
                              DExternalWeatherSource::IDC_AT_METEO_STATION_STATUS};

} // namespace

DExternalWeatherSource::DExternalWeatherSource(TrackerLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetPersistKey(QStringLiteral("kestrane_extweathersourcedlg"));
    SetWindowText(QStringLiteral("External Weather Source"));
    // The radio buttons first, so they make one group.
    addRadio(IDC_PERCEPTION_II, QStringLiteral("Davis Perception II"), true, Place{0, 0});
    addRadio(IDC_THOMMEN_HM30, QStringLiteral("Thommen HM30"), false, Place{1, 0});
    addRadio(IDC_AT_METEO_STATION, QStringLiteral("AT MeteoStation"), false, Place{2, 0});
    addStatic(IDC_PERCEPTION_II_STATUS, QString(), Place{0, 1});
    addStatic(IDC_THOMMEN_HM30_STATUS, QString(), Place{1, 1});
    addStatic(IDC_AT_METEO_STATION_STATUS, QString(), Place{2, 1});
    addButton(IDC_CONNECT, QStringLiteral("Connect Selected Source"), Place{3, 0, 1, 2});
    addButton(IDOK, QStringLiteral("OK"));
    OnCommand(IDC_CONNECT, [this] { OnConnect(); });
}

bool DExternalWeatherSource::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    UlvoLang.Translate(this, 1);
    ShowConnectionStates();
    return true;
}

void DExternalWeatherSource::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    // The group is exchanged as an index counted from its first button: 0 to 2, or -1 when none is
    // selected.
    DDX_Radio(dx, IDC_PERCEPTION_II, selectedKind);
}

void DExternalWeatherSource::OnConnect() {
    // Brings the current radio choice into selectedKind, which would otherwise still hold the
    // value from the last exchange.
    UpdateData(true);
    if (selectedKind >= 0 && m_driver)
        m_driver->CreateExternalWeatherSource(selectedKind);
    ShowConnectionStates();
}

void DExternalWeatherSource::ShowConnectionStates() {
    const AuxDataWeatherStation* station =
        m_driver ? m_driver->GetExternalWeatherStation() : nullptr;
    // -1 matches no row, so a missing or unconnected station shows "Not Connected" everywhere. A
    // connected station of type 1 marks only the second row.
    const int connectedKind = station && station->connected ? station->stationType : -1;
    for (int kind = 0; kind < int(std::size(kStatusIds)); ++kind)
        SetDlgItemText(kStatusIds[kind],
                       UlvoLang.Translate(kind == connectedKind ? QStringLiteral("Connected")
                                                                : QStringLiteral("Not Connected")));
}
