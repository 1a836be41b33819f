/*
 * Edits a set of tracker settings held in public fields. The constructor builds the controls,
 * OnInitDialog settles the PowerLock fields before they reach the screen, and DoDataExchange ties
 * each field to its control. OnOK reads the controls back and writes the PowerLock flag through
 * the opener's pointer. The other settings stay in the fields, and the driver is used here only by
 * the button that programs the remote.
 */
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvaves.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/trackerdialogs/programbuttons.h"
#include "ulvo/picturebutton.h"
#include "ulvo/ulvolang.h"

#include <QPushButton>

namespace {

// Group boxes, reached only to place their controls.
enum {
    // The values run on from 4001 to 4013 and overlap none of the dialog's control ids. Inserting
    // a name shifts those after it, which matters only to the constructor, where they are used.
    kAdmGroup = 4001,
    kLaserGroup,
    kSensorGroup,
    kBeamBreakGroup,
    kHomeExitGroup,
    kShutDownGroup,
    kTProbeGroup,
    kTriggerGroup,
    kExternalModeGroup,
    kDelayGroup,
    kClockGroup,
    kStartSignalGroup,
    kPowerLockGroup
};

} // namespace

// Keeps the two flag pointers rather than their values: they are read in OnInitDialog and again in
// OnOK, so the flags must live as long as the dialog is open. Either pointer may be null.
TkrSettingsDlg_RuvavES::TkrSettingsDlg_RuvavES(TrackerLowLevel* driver, bool* powerLockAvailable,
                                               bool* powerLockOn, QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver), m_powerLockAvailable(powerLockAvailable),
      m_powerLockOn(powerLockOn) {
    SetPersistKey(QStringLiteral("kestrane_TkrSettingsDlg_RuvavES"));
    SetWindowText(QStringLiteral("Ruvav Tracker Settings"));

    // A Place without a group counts rows and columns in the dialog's own grid; one that names a
    // group counts them inside that box. Row 0, column 0 therefore occurs both for this box and
    // for the first label in it.
    addGroup(kAdmGroup, QStringLiteral("ADM"), Place{0, 0});
    addStatic(IDC_STATIC, QStringLiteral("Target Stability Tolerance"),
              Place{0, 0, 1, 1, kAdmGroup});
    addEdit(IDC_ADM_TOLERANCE, Place{0, 1, 1, 1, kAdmGroup});
    // Left empty here, because the unit name is filled in by OnInitDialog.
    addStatic(IDC_ADM_TOLERANCE_UNITS, QString(), Place{0, 2, 1, 1, kAdmGroup});
    addStatic(IDC_STATIC, QStringLiteral("Time Frame for Retry"), Place{1, 0, 1, 1, kAdmGroup});
    addEdit(IDC_ADM_TIME_FRAME, Place{1, 1, 1, 1, kAdmGroup});
    addStatic(IDC_STATIC, QStringLiteral("mSec"), Place{1, 2, 1, 1, kAdmGroup});
    addStatic(IDC_STATIC, QStringLiteral("Number of Retries"), Place{2, 0, 1, 1, kAdmGroup});
    addEdit(IDC_ADM_RETRIES, Place{2, 1, 1, 1, kAdmGroup});
    // Spans the three columns used above for label, edit and unit.
    addCheck(IDC_USE_ADM_FOR_FRONT_BACK, QStringLiteral("Use ADM For Front/Back"),
             Place{3, 0, 1, 3, kAdmGroup});

    addGroup(kLaserGroup, QStringLiteral("Laser Temp. Range"), Place{0, 1});
    // The order of the radios in a group gives the values of its field, as DDX_Radio exchanges a
    // position and not an id. Here +50 to +86 is 1 and Auto is 3, so moving a line changes what a
    // stored number means.
    addRadio(IDC_LASER_RANGE_41_68, QStringLiteral("+41 to +68  F"), true,
             Place{-1, 0, 1, 1, kLaserGroup});
    addRadio(IDC_LASER_RANGE_50_86, QStringLiteral("+50 to +86  F"), false,
             Place{-1, 0, 1, 1, kLaserGroup});
    addRadio(IDC_LASER_RANGE_68_104, QStringLiteral("+68 to +104 F"), false,
             Place{-1, 0, 1, 1, kLaserGroup});
    addRadio(IDC_LASER_RANGE_AUTO, QStringLiteral("Auto (Abs Tkr Only)"), false,
             Place{-1, 0, 1, 1, kLaserGroup});

    addGroup(kSensorGroup, QStringLiteral("Sensor Configuration"), Place{1, 0});
    addCheck(IDC_CAMERA, QStringLiteral("Camera"), Place{-1, 0, 1, 1, kSensorGroup});
    addCheck(IDC_NIVEL, QStringLiteral("Nivel"), Place{-1, 0, 1, 1, kSensorGroup});
    addCheck(IDC_WEATHER_STATION, QStringLiteral("Weather Station"),
             Place{-1, 0, 1, 1, kSensorGroup});

    addGroup(kBeamBreakGroup, QStringLiteral("Beam Break Behavior"), Place{1, 1});
    addRadio(IDC_GO_TO_SAFE_POSITION, QStringLiteral("Go to Safe Position"), true,
             Place{-1, 0, 1, 1, kBeamBreakGroup});
    addRadio(IDC_HOLD_LAST_POSITION, QStringLiteral("Hold Last Position"), false,
             Place{-1, 0, 1, 1, kBeamBreakGroup});

    addGroup(kHomeExitGroup, QStringLiteral("Home Exit Direction (emScon v.1.4.17 to v.3.0)"),
             Place{2, 0});
    addRadio(IDC_HOME_CLOCKWISE, QStringLiteral("Clockwise"), true,
             Place{-1, 0, 1, 1, kHomeExitGroup});
    addRadio(IDC_HOME_COUNTER_CLOCKWISE, QStringLiteral("Counter-Clockwise"), false,
             Place{-1, 0, 1, 1, kHomeExitGroup});

    addGroup(kShutDownGroup, QStringLiteral("Shut Down Operations"), Place{2, 1});
    addCheck(IDC_PARK_HEAD, QStringLiteral("Park Head"), Place{-1, 0, 1, 1, kShutDownGroup});

    addGroup(kTProbeGroup, QStringLiteral("T-Probe"), Place{3, 0});
    addCheck(IDC_MEASURE_WITH_NO_TIP, QStringLiteral("Measure with No Tip"),
             Place{-1, 0, 1, 1, kTProbeGroup});
    // The button gets the driver pointer as it is now, so m_driver has to be set before this call,
    // as the initializer list does.
    AddProgramButtons(*this, IDC_PROGRAM_BUTTONS, Place{-1, 0, 1, 1, kTProbeGroup}, m_driver,
                      QStringLiteral("T-Probe II Buttons"));

    // OnInitDialog disables both checks of this group when the tracker has no PowerLock.
    addGroup(kPowerLockGroup, QStringLiteral("PowerLock"), Place{3, 1});
    addCheck(IDC_POWER_LOCK, QStringLiteral("PowerLock Enabled"),
             Place{-1, 0, 1, 1, kPowerLockGroup});
    addCheck(IDC_SPIRAL_SEARCH, QStringLiteral("Spiral Search Enabled"),
             Place{-1, 0, 1, 1, kPowerLockGroup});

    addGroup(kTriggerGroup, QStringLiteral("Trigger (>/= emScon v. 2.1)"), Place{4, 0});
    addRadio(IDC_TRIGGER_INTERNAL, QStringLiteral("Internal (Default)"), true,
             Place{-1, 0, 1, 1, kTriggerGroup});
    // Comes before ExternalEventMessage although its id, 3134, is the higher of the two: the
    // field's values 1 and 2 follow this order, not the ids.
    addRadio(IDC_TRIGGER_EXTERNAL, QStringLiteral("External"), false,
             Place{-1, 0, 1, 1, kTriggerGroup});
    addRadio(IDC_TRIGGER_EXTERNAL_EVENT_MESSAGE, QStringLiteral("ExternalEventMessage"), false,
             Place{-1, 0, 1, 1, kTriggerGroup});

    addGroup(kExternalModeGroup, QStringLiteral("External Mode"), Place{4, 1});
    addRadio(IDC_EVENT_TRIGGER, QStringLiteral("Event Trigger"), true,
             Place{-1, 0, 1, 1, kExternalModeGroup});
    addRadio(IDC_EXTERNAL_START_STOP, QStringLiteral("External StartStop"), false,
             Place{-1, 0, 1, 1, kExternalModeGroup});
    addRadio(IDC_INTERNAL_EXT_START_STOP, QStringLiteral("Internal Ext. StartStop"), false,
             Place{-1, 0, 1, 1, kExternalModeGroup});

    addGroup(kDelayGroup, QStringLiteral("Minimal Time Delay"), Place{5, 0});
    addEdit(IDC_MINIMAL_DELAY, Place{0, 0, 1, 1, kDelayGroup});
    addStatic(IDC_STATIC, QStringLiteral("ms"), Place{0, 1, 1, 1, kDelayGroup});

    addGroup(kClockGroup, QStringLiteral("Clock Transition"), Place{5, 1});
    addRadio(IDC_CLOCK_NEGATIVE, QStringLiteral("Negative"), true, Place{0, 0, 1, 1, kClockGroup});
    addRadio(IDC_CLOCK_POSITIVE, QStringLiteral("Positive"), false, Place{0, 1, 1, 1, kClockGroup});

    addGroup(kStartSignalGroup, QStringLiteral("Start Signal"), Place{6, 1});
    addRadio(IDC_START_LOW, QStringLiteral("Low"), true, Place{0, 0, 1, 1, kStartSignalGroup});
    addRadio(IDC_START_HIGH, QStringLiteral("High"), false, Place{0, 1, 1, 1, kStartSignalGroup});

    // The dialog is the parent, so Qt deletes the button with it.
    auto* help = new PictureButton(this);
    help->setText(QStringLiteral("Help Notes"));
    help->SetIcon(kHelpNotesIcon);
    addControl(IDC_HELP_NOTES, help, Place{6, 0});
    // The text is built at each click, so it is translated with whatever language is set at that
    // moment.
    connect(help, &QPushButton::clicked, this,
            [] { AfxMessageBox(HelpNotesText(), MB_OK | MB_ICONINFORMATION); });
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

// Builds the text note by note, passing each whole English string to the translation. Editing a
// note, even its spacing or its inner line break, changes the string that is looked up. The last
// note holds a line break of its own, so in English the five notes give six lines.
QString TkrSettingsDlg_RuvavES::HelpNotesText() {
    static const char* const notes[] = {
        "Thommen sensor configuration check is status display only.  Set weather source to "
        "\"Internal\" to enable.",
        "Beam Break Behavior: For AutoADM beam reset to work, this MUST be set to \"Hold Last "
        "Position\".",
        "Beam Break Behavior: When \"Go To Safe Position\" is selected, mirror will go to camera "
        "position if camera is enabled.",
        "Home Exit Direction: This applies ONLY to Ruvav (Mfcr) home definitions.",
        "Allow No Tip Meas: T-Probe with no tip becomes a valid target.  This is used for sending "
        "FRAMES or FRAME UPDATES to VX for\n          operations like Robot Cal/Verification. "
        "(Frame origins at T-Probe Retro center)"};
    QString text;
    for (const char* note : notes)
        text += QStringLiteral("- %1\n").arg(UlvoLang.Translate(QString::fromLatin1(note)));
    return text;
}

// Settles powerLock and spiralSearch first, because the base class's OnInitDialog puts the fields
// into the controls. A null or false availability flag overrides what the opener stored: powerLock
// becomes 0 and spiralSearch 1. With PowerLock available, powerLock follows the opener's flag, a
// null one counting as off, and spiralSearch keeps the opener's value.
bool TkrSettingsDlg_RuvavES::OnInitDialog() {
    const bool available = m_powerLockAvailable && *m_powerLockAvailable;
    // Without PowerLock the tracker searches by spiral only.
    if (available) {
        powerLock = m_powerLockOn && *m_powerLockOn ? 1 : 0;
    } else {
        powerLock = 0;
        spiralSearch = 1;
    }
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    // Names the display unit current at opening; the tolerance itself is not converted here.
    SetDlgItemText(IDC_ADM_TOLERANCE_UNITS,
                   UlvoLang.Translate(Units::DistUnitName(Units::distunit)));
    // Without PowerLock the checks stay visible but cannot be changed, so they show the forced
    // pair, off and on.
    EnableItem(IDC_POWER_LOCK, available);
    EnableItem(IDC_SPIRAL_SEARCH, available);
    return true;
}

void TkrSettingsDlg_RuvavES::OnOK() {
    // When the controls cannot be read into the fields, the dialog stays open and the opener's
    // flag is left alone.
    if (!UpdateData(true))
        return;
    // Written only while PowerLock is available. Otherwise powerLock is the 0 forced by
    // OnInitDialog, not a choice of the user, and storing it would switch off the opener's flag.
    if (m_powerLockAvailable && *m_powerLockAvailable && m_powerLockOn)
        *m_powerLockOn = powerLock != 0;
    // Closes directly, as the fields were already read by UpdateData above.
    EndDialog(IDOK);
}

// Serves both directions: fields to controls at opening, controls to fields on OK. A new setting
// needs its line here, or its control and field stay unconnected.
void TkrSettingsDlg_RuvavES::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_ADM_TOLERANCE, admTolerance);
    DDX_Text(dx, IDC_ADM_TIME_FRAME, admRetryTimeFrameMs);
    DDX_Text(dx, IDC_ADM_RETRIES, admRetries);
    DDX_Check(dx, IDC_USE_ADM_FOR_FRONT_BACK, useAdmForFrontBack);
    // Each radio line names the first button of its group and covers the rest through it, so that
    // button has to remain the first one added.
    DDX_Radio(dx, IDC_LASER_RANGE_41_68, laserTemperatureRange);
    DDX_Check(dx, IDC_CAMERA, camera);
    DDX_Check(dx, IDC_NIVEL, nivel);
    DDX_Check(dx, IDC_WEATHER_STATION, weatherStation);
    DDX_Radio(dx, IDC_GO_TO_SAFE_POSITION, beamBreak);
    DDX_Radio(dx, IDC_HOME_CLOCKWISE, homeExitDirection);
    DDX_Check(dx, IDC_PARK_HEAD, parkHead);
    DDX_Check(dx, IDC_MEASURE_WITH_NO_TIP, measureWithNoTip);
    // On opening this shows the value OnInitDialog worked out; on OK it holds the check's state,
    // which OnOK then turns into the opener's flag.
    DDX_Check(dx, IDC_POWER_LOCK, powerLock);
    DDX_Check(dx, IDC_SPIRAL_SEARCH, spiralSearch);
    DDX_Radio(dx, IDC_TRIGGER_INTERNAL, trigger);
    DDX_Radio(dx, IDC_EVENT_TRIGGER, externalMode);
    DDX_Text(dx, IDC_MINIMAL_DELAY, minimalDelayMs);
    DDX_Radio(dx, IDC_CLOCK_NEGATIVE, clockTransition);
    DDX_Radio(dx, IDC_START_LOW, startSignal);
}
