/*
 * Lays out the general settings dialog, adapts it to the driver and moves values between the
 * controls and the public members. The constructor creates the controls with their fixed texts;
 * OnInitDialog later fills in what depends on the driver and the display unit. DoDataExchange ties
 * each value to its control by id. Range limits are left to the opener, TkrSettings::PopDlg, which
 * applies them after OK.
 */
#include "kestrane/core/tkrsettingsdlg_general.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "ulvo/ulvolang.h"

// The driver is kept as a plain pointer and has to outlive the dialog. Null is accepted: the
// specific button then does nothing, and the search window is labelled in lengths.
TkrSettingsDlg_General::TkrSettingsDlg_General(TrackerLowLevel* driver, int showSpecific,
                                               const QString& specificText, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver), m_showSpecific(showSpecific),
      m_specificText(specificText) {
    SetPersistKey(QStringLiteral("kestrane_TkrSettingsDlg_General"));
    SetWindowText(QStringLiteral("General Tracker Settings"));

    addGroup(IDC_ADM_GROUP, QStringLiteral("ADM Search Parameters"), Place{0, 0});
    const Place adm{-1, 0, 1, 1, IDC_ADM_GROUP};
    // A label that OnInitDialog may rewrite has an id of its own. Labels with a fixed text share
    // IDC_STATIC and so cannot be addressed one by one.
    addStatic(IDC_SEED_DISTANCE_LABEL, QStringLiteral("Seed Distance"),
              Place{0, 0, 1, 1, IDC_ADM_GROUP});
    addEdit(IDC_SEED_DISTANCE, Place{0, 1, 1, 1, IDC_ADM_GROUP});
    // Left empty here, since the unit depends on the driver's kind and the display setting;
    // OnInitDialog writes it.
    addStatic(IDC_SEED_DISTANCE_UNITS, QString(), Place{0, 2, 1, 1, IDC_ADM_GROUP});
    addStatic(IDC_RADIUS_LABEL, QStringLiteral("Radius"), Place{1, 0, 1, 1, IDC_ADM_GROUP});
    addEdit(IDC_RADIUS, Place{1, 1, 1, 1, IDC_ADM_GROUP});
    addStatic(IDC_RADIUS_UNITS, QString(), Place{1, 2, 1, 1, IDC_ADM_GROUP});
    addStatic(IDC_STATIC, QStringLiteral("Timeout"), Place{2, 0, 1, 1, IDC_ADM_GROUP});
    addEdit(IDC_ADM_TIMEOUT, Place{2, 1, 1, 1, IDC_ADM_GROUP});
    addStatic(IDC_STATIC, QStringLiteral("sec"), Place{2, 2, 1, 1, IDC_ADM_GROUP});
    addCheck(IDC_WAIT_FOR_TARGET, QStringLiteral(" Wait For Target"), adm);

    addGroup(IDC_TIMEOUT_GROUP, QStringLiteral("Action Time Out"), Place{0, 1});
    // Each entry becomes one row of label, edit field and unit. The ids must be the ones
    // DoDataExchange uses, or a field would appear without its value.
    const struct {
        int id;
        const char* label;
    } timeOuts[] = {{IDC_GET_STATUS_TIMEOUT, "Get Status"},
                    {IDC_GET_SYSTEM_INFO_TIMEOUT, "Get System Info"},
                    {IDC_READ_WEATHER_TIMEOUT, "Read Weather"},
                    {IDC_SET_WEATHER_TIMEOUT, "Set Weather"}};
    int row = 0;
    for (const auto& [id, label] : timeOuts) {
        addStatic(IDC_STATIC, QString::fromLatin1(label), Place{row, 0, 1, 1, IDC_TIMEOUT_GROUP});
        addEdit(id, Place{row, 1, 1, 1, IDC_TIMEOUT_GROUP});
        addStatic(IDC_STATIC, QStringLiteral("sec"), Place{row, 2, 1, 1, IDC_TIMEOUT_GROUP});
        ++row;
    }

    addGroup(IDC_UPDATE_GROUP, QStringLiteral("Update VX Graphics When Not Measuring"),
             Place{1, 0});
    addStatic(IDC_STATIC, QStringLiteral("Send"), Place{0, 0, 1, 1, IDC_UPDATE_GROUP});
    addEdit(IDC_UPDATE_RATE, Place{0, 1, 1, 1, IDC_UPDATE_GROUP});
    // The limit is only stated here, not enforced by this class: 12 can be entered, and PopDlg
    // stores it as 10 through LimitUpdateRate.
    addStatic(IDC_STATIC, QStringLiteral("Pts/Sec (not>10)"), Place{0, 2, 1, 1, IDC_UPDATE_GROUP});
    // Spans the three columns that the row above fills with label, field and unit.
    addStatic(IDC_STATIC, QStringLiteral("Toggle in Settings>>Tracker>>VX Interaction"),
              Place{1, 0, 1, 3, IDC_UPDATE_GROUP});

    addGroup(IDC_UDP_GROUP, QStringLiteral("UDP Data Stream"), Place{1, 1});
    addCheck(
        IDC_SEND_UPDATES,
        QStringLiteral("Send Updates. (Only send recorded Measurements or Poll if unchecked.)"),
        Place{0, 0, 1, 1, IDC_UDP_GROUP});

    addGroup(IDC_STABLE_GROUP, QStringLiteral("Stable Start and Recovery Trigger"), Place{2, 0});
    addStatic(IDC_STATIC, QStringLiteral("Stable Time"), Place{0, 0, 1, 1, IDC_STABLE_GROUP});
    addEdit(IDC_STABLE_TIME, Place{0, 1, 1, 1, IDC_STABLE_GROUP});
    addStatic(IDC_STATIC, QStringLiteral("sec"), Place{0, 2, 1, 1, IDC_STABLE_GROUP});
    addStatic(IDC_STATIC, QStringLiteral("Stable Space"), Place{1, 0, 1, 1, IDC_STABLE_GROUP});
    addEdit(IDC_STABLE_SPACE, Place{1, 1, 1, 1, IDC_STABLE_GROUP});
    addStatic(IDC_STABLE_SPACE_UNITS, QString(), Place{1, 2, 1, 1, IDC_STABLE_GROUP});

    addCheck(IDC_HOME_AT_STARTUP, QStringLiteral("Home At Startup"), Place{2, 1});
    // This caption is provisional: OnInitDialog replaces it with the driver's text and decides
    // whether the button shows.
    addButton(IDC_TKR_SPECIFIC, QStringLiteral("Tkr Specific"));
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    // The general dialog stays open under the driver's own one.
    OnCommand(IDC_TKR_SPECIFIC, [this] {
        if (m_driver)
            m_driver->PopTrackerSpecificSettingsDlg();
    });
}

bool TkrSettingsDlg_General::OnInitDialog() {
    Dialog::OnInitDialog();
    // Opened over the host's settings, it leaves staying on top to them.
    ApplyTrackerDialogLook(*this, {.topmost = false});
    // The caption is set even if the button then stays hidden, which happens for a showSpecific of
    // zero or below.
    SetDlgItemText(IDC_TKR_SPECIFIC, m_specificText);
    ShowItem(IDC_TKR_SPECIFIC, m_showSpecific > 0);
    const QString distanceUnit = UlvoLang.Translate(Units::DistUnitName(Units::distunit));
    SetDlgItemText(IDC_STABLE_SPACE_UNITS, distanceUnit);
    // A total station searches in a window of angles.
    const bool totalStation = m_driver && m_driver->IsTotalStation();
    if (totalStation) {
        // The same two edit fields serve both kinds of instrument: on a total station seedDistance
        // holds the horizontal window and radius the vertical one, so just the labels and units
        // change.
        SetDlgItemText(IDC_SEED_DISTANCE_LABEL, UlvoLang.Translate(QStringLiteral("Hz Search")));
        SetDlgItemText(IDC_RADIUS_LABEL, UlvoLang.Translate(QStringLiteral("V Search")));
        // A fixed entry, not the angle unit chosen for display, because PopDlg passes these two
        // values with a factor of 1. A label that followed the display setting would name a unit
        // the number is not in.
        SetDlgItemText(IDC_SEED_DISTANCE_UNITS, Units::AngUnitNames[0]);
        SetDlgItemText(IDC_RADIUS_UNITS, Units::AngUnitNames[0]);
    } else {
        SetDlgItemText(IDC_SEED_DISTANCE_UNITS, distanceUnit);
        SetDlgItemText(IDC_RADIUS_UNITS, distanceUnit);
    }
    // The box is hidden, not removed, so DoDataExchange still has its control to work with on a
    // total station.
    ShowItem(IDC_WAIT_FOR_TARGET, !totalStation);
    return true;
}

// Serves both directions: dx decides whether the members go to the controls or the controls are
// read back. A control left out here would neither show its member nor pass on what was entered.
void TkrSettingsDlg_General::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_SEED_DISTANCE, seedDistance);
    DDX_Text(dx, IDC_RADIUS, radius);
    // An int member, so this time-out is in whole seconds, while the four action time-outs are
    // doubles and can hold values such as 2.5.
    DDX_Text(dx, IDC_ADM_TIMEOUT, admSearchTimeOut);
    DDX_Check(dx, IDC_WAIT_FOR_TARGET, waitForTarget);
    DDX_Text(dx, IDC_GET_STATUS_TIMEOUT, getStatusTimeOut);
    DDX_Text(dx, IDC_GET_SYSTEM_INFO_TIMEOUT, getSystemInfoTimeOut);
    DDX_Text(dx, IDC_READ_WEATHER_TIMEOUT, readWeatherTimeOut);
    DDX_Text(dx, IDC_SET_WEATHER_TIMEOUT, setWeatherTimeOut);
    DDX_Check(dx, IDC_HOME_AT_STARTUP, homeAtStartUp);
    DDX_Text(dx, IDC_UPDATE_RATE, updateRate);
    DDX_Check(dx, IDC_SEND_UPDATES, sendUpdatesInUDPStream);
    DDX_Text(dx, IDC_STABLE_TIME, stableTime);
    // In the display unit, like the search lengths of a tracker: with inches, the default 0.00254
    // m is passed in as 0.1.
    DDX_Text(dx, IDC_STABLE_SPACE, stableSpace);
}
