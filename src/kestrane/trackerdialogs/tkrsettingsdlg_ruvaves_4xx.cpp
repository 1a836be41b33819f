/*
 * Builds the tracker's settings dialog and moves its values between the controls and the public
 * fields. The constructor creates the controls for both firmware generations, and OnInitDialog
 * then asks the driver which generation it has and shows either the PowerLock modes or the outdoor
 * measure check. DoDataExchange covers the hidden controls as well, so a setting the operator
 * cannot see still passes through the dialog with its value.
 */
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves_4xx.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/trackerdialogs/programbuttons.h"

namespace {

enum { kRemoteGroup = 4101 };

} // namespace

// Creates the full set of controls without looking at the driver's state, since showing and hiding
// can wait until the dialog opens. The driver is kept as a plain pointer and is used again in
// OnInitDialog, so it must still be alive then.
TkrSettingsDlg_RuvavES_4xx::TkrSettingsDlg_RuvavES_4xx(TrackerLowLevel* driver, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetWindowText(QStringLiteral("Ruvav 4xx Tracker Settings"));

    addCheck(IDC_INCLINATION, QStringLiteral("Inclincation (Level Comp)"), Place{0, 0});
    addCheck(IDC_POWER_LOCK, QStringLiteral("PowerLock Enabled"), Place{1, 0});
    addCheck(IDC_TILT_DETECTION, QStringLiteral("Reflector Tilt Detection (emScon 3.8 or higher)"),
             Place{2, 0});
    addCheck(IDC_CAMERA, QStringLiteral("Camera"), Place{3, 0});
    addCheck(IDC_WEATHER_STATION, QStringLiteral("Weather Station"), Place{4, 0});
    // Kept in the settings, not offered to the operator.
    for (const int id : {IDC_TILT_DETECTION, IDC_CAMERA, IDC_WEATHER_STATION})
        ShowItem(id, false);

    addStatic(IDC_STATIC, QStringLiteral("Sensor Battery Warning"), Place{0, 1});
    addEdit(IDC_SENSOR_BATTERY_WARNING, Place{0, 2});
    addStatic(IDC_STATIC, QStringLiteral("%"), Place{0, 3});
    addStatic(IDC_STATIC, QStringLiteral("Controller Battery Warning"), Place{1, 1});
    addEdit(IDC_CONTROLLER_BATTERY_WARNING, Place{1, 2});
    addStatic(IDC_STATIC, QStringLiteral("%"), Place{1, 3});

    // Shares the dialog with the outdoor measure group below. Both are built here, and
    // OnInitDialog leaves just one of them visible.
    addGroup(IDC_POWER_LOCK_MODE_GROUP,
             QStringLiteral("Power Lock Mode (emScon 3.6.394 to 3.8.300)"), Place{5, 0, 1, 4});
    // The order of these three radios carries meaning: powerLockMode stores the position in the
    // group and not the control id, so ids 3103, 3135 and 3279 stand for 0, 1 and 2. Adding or
    // moving a radio would change what stored values mean.
    addRadio(IDC_POWER_LOCK_INDOOR, QStringLiteral("Indoor"), true,
             Place{-1, 0, 1, 1, IDC_POWER_LOCK_MODE_GROUP});
    addRadio(IDC_POWER_LOCK_OUTDOOR_STANDARD, QStringLiteral("Outdoor Standard (<80m)"), false,
             Place{-1, 0, 1, 1, IDC_POWER_LOCK_MODE_GROUP});
    addRadio(IDC_POWER_LOCK_OUTDOOR_LONG_RANGE, QStringLiteral("Outdoor Long Range (>80m)"), false,
             Place{-1, 0, 1, 1, IDC_POWER_LOCK_MODE_GROUP});

    addGroup(IDC_OUTDOOR_MODE_GROUP,
             QStringLiteral("Outdoor Measure Mode (es 3.8.300, FW v2 and Higher)"),
             Place{6, 0, 1, 4});
    addCheck(IDC_OUTDOOR_MEAS_MODE, QStringLiteral("Outdoor Meas Mode"),
             Place{-1, 0, 1, 1, IDC_OUTDOOR_MODE_GROUP});

    addGroup(kRemoteGroup, QStringLiteral("Remote"), Place{7, 0, 1, 4});
    AddProgramButtons(*this, IDC_PROGRAM_BUTTONS, Place{-1, 0, 1, 1, kRemoteGroup}, m_driver,
                      QStringLiteral("AT4xx Buttons"));
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool TkrSettingsDlg_RuvavES_4xx::OnInitDialog() {
    Dialog::OnInitDialog();
    // This dialog keeps its own icon and its texts untranslated.
    ApplyTrackerDialogLook(*this, {.icon = false, .translate = false});
    // Newer firmware measures outdoors by a mode instead of a PowerLock mode.
    const bool outdoorMode = m_driver && m_driver->GetDriverStateFlag();
    // Each group is listed together with its members, because the frame and the controls inside it
    // are shown or hidden one by one. A control added to either group needs its id in the matching
    // list.
    for (const int id : {IDC_POWER_LOCK_MODE_GROUP, IDC_POWER_LOCK_INDOOR,
                         IDC_POWER_LOCK_OUTDOOR_STANDARD, IDC_POWER_LOCK_OUTDOOR_LONG_RANGE})
        ShowItem(id, !outdoorMode);
    for (const int id : {IDC_OUTDOOR_MODE_GROUP, IDC_OUTDOOR_MEAS_MODE})
        ShowItem(id, outdoorMode);
    return true;
}

// One list serves both directions, with dx deciding whether fields fill controls or controls fill
// fields. The mode that OnInitDialog hid is exchanged too, so both powerLockMode and
// outdoorMeasMode hold a value whichever firmware is connected.
void TkrSettingsDlg_RuvavES_4xx::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_INCLINATION, inclination);
    DDX_Check(dx, IDC_POWER_LOCK, powerLock);
    DDX_Check(dx, IDC_TILT_DETECTION, tiltDetection);
    DDX_Check(dx, IDC_CAMERA, camera);
    DDX_Check(dx, IDC_WEATHER_STATION, weatherStation);
    DDX_Text(dx, IDC_SENSOR_BATTERY_WARNING, sensorBatteryWarning);
    DDX_Text(dx, IDC_CONTROLLER_BATTERY_WARNING, controllerBatteryWarning);
    // Names just the first radio, which stands for the whole group.
    DDX_Radio(dx, IDC_POWER_LOCK_INDOOR, powerLockMode);
    DDX_Check(dx, IDC_OUTDOOR_MEAS_MODE, outdoorMeasMode);
}
