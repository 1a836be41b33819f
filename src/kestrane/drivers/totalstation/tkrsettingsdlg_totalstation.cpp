/*
 * Builds the settings dialog and carries the search window between the station and four corner
 * fields. The driver works with a centre and a range for each axis, while the dialog shows left,
 * right, upper and lower edges, so ReadPowerSearchWindow converts one way and OnOK the other. The
 * two read buttons fill one corner each from the station's present angles. SVI values take a
 * separate path and reach the driver as soon as their own dialog is accepted, even if this one is
 * then cancelled. The check box values, apart from the window's enable flag, stay in the public
 * fields.
 */
#include "kestrane/drivers/totalstation/tkrsettingsdlg_totalstation.h"

#include "framework/ui/messagebox.h"
#include "kestrane/base/units.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfats.h"
#include "ulvo/dialoghelper.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <cmath>

namespace {

// Identifiers for the two group boxes, needed only so that Place can name the group a control
// belongs to.
enum { kLaserPointerGroup = 4601, kPowerSearchGroup };

double OneDecimal(double degrees) {
    return TrackerLowLevel::RoundToPrecision(degrees, 1);
}

} // namespace

TkrSettingsDlg_TotalStation::TkrSettingsDlg_TotalStation(RuvavTotalStationLowLevel* driver,
                                                         QWidget* parent)
    : Dialog(IDD, parent), m_driver(driver) {
    SetPersistKey(QStringLiteral("TkrSettingsDlg_TotalStation"));
    SetWindowText(QStringLiteral("Total Station Settings"));

    addCheck(IDC_TILT_COMPENSATOR, QStringLiteral("Tilt Compensator"), Place{0, 0});
    addCheck(IDC_ANGLES_ONLY, QStringLiteral("Angles Only"), Place{1, 0});
    addCheck(IDC_PAUSE_DURING_TWO_FACE, QStringLiteral("Pause During Two Face Measurement"),
             Place{2, 0});
    addCheck(IDC_ATR, QStringLiteral("ATR"), Place{3, 0});

    addGroup(kLaserPointerGroup, QStringLiteral("Laser Pointer"), Place{4, 0});
    addCheck(IDC_LASER_AFTER_TRACKING_LOSS, QStringLiteral("Activate Laser After Tracking Loss"),
             Place{-1, 0, 1, 1, kLaserPointerGroup});
    addCheck(IDC_POINT_AT_WITH_LASER, QStringLiteral("Point at with Laser Pointer"),
             Place{-1, 0, 1, 1, kLaserPointerGroup});

    addGroup(kPowerSearchGroup, QStringLiteral("PowerSearch"), Place{0, 1, 6, 1});
    const Place search{-1, 0, 1, 1, kPowerSearchGroup};
    addStatic(IDC_STATIC, QStringLiteral("Degrees"), Place{0, 1, 1, 2, kPowerSearchGroup});
    addCheck(IDC_WINDOW_ENABLE, QStringLiteral("Window Enable"),
             Place{1, 0, 1, 1, kPowerSearchGroup});
    // The doubled ampersand shows as a single one; a lone one would mark a keyboard shortcut.
    addButton(IDC_READ_SET_LEFT, QStringLiteral("Read && Set Left"),
              Place{2, 0, 1, 2, kPowerSearchGroup});
    addButton(IDC_READ_SET_RIGHT, QStringLiteral("Read && Set Right"),
              Place{2, 2, 1, 2, kPowerSearchGroup});
    addStatic(IDC_STATIC, QStringLiteral("Hz Left:"), Place{3, 0, 1, 1, kPowerSearchGroup});
    addEdit(IDC_HZ_LEFT, Place{3, 1, 1, 1, kPowerSearchGroup});
    addStatic(IDC_STATIC, QStringLiteral("Hz Right:"), Place{3, 2, 1, 1, kPowerSearchGroup});
    addEdit(IDC_HZ_RIGHT, Place{3, 3, 1, 1, kPowerSearchGroup});
    addStatic(IDC_STATIC, QStringLiteral("V Upper:"), Place{4, 0, 1, 1, kPowerSearchGroup});
    addEdit(IDC_V_UPPER, Place{4, 1, 1, 1, kPowerSearchGroup});
    addStatic(IDC_STATIC, QStringLiteral("V Lower:"), Place{4, 2, 1, 1, kPowerSearchGroup});
    addEdit(IDC_V_LOWER, Place{4, 3, 1, 1, kPowerSearchGroup});
    addCheck(IDC_SWING, QStringLiteral("Swing"), search);

    addButton(IDC_SVI_SETTINGS, QStringLiteral("SVI Settings"), Place{5, 0});
    addCheck(IDC_LOCK_FLY_MODE, QStringLiteral("Lock Fly Mode"), Place{6, 0});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    // The two buttons cover opposite corners: left sets Hz Left with V Upper, right sets Hz Right
    // with V Lower. Aiming at those two points is therefore enough to define the whole window.
    OnCommand(IDC_READ_SET_LEFT,
              [this] { ReadAndSetCorner(IDC_HZ_LEFT, hzLeft, IDC_V_UPPER, vUpper); });
    OnCommand(IDC_READ_SET_RIGHT,
              [this] { ReadAndSetCorner(IDC_HZ_RIGHT, hzRight, IDC_V_LOWER, vLower); });
    OnCommand(IDC_SVI_SETTINGS, [this] { EditSviSettings(); });
}

// Also false without a driver, which lets the callers use m_driver unchecked once this has
// returned true.
bool TkrSettingsDlg_TotalStation::HasPowerSearch() const {
    return m_driver && (m_driver->deviceTypeBits & RuvavTotalStationLowLevel::kPowerSearchBit) != 0;
}

// Needs a driver, so call it only after HasPowerSearch. If the station cannot be read, the fields
// keep the values they had.
void TkrSettingsDlg_TotalStation::ReadPowerSearchWindow() {
    double horizontalCentre = 0.0;
    double verticalCentre = 0.0;
    double horizontalRange = 0.0;
    double verticalRange = 0.0;
    bool enabled = false;
    if (!m_driver->ReadSearchArea(horizontalCentre, verticalCentre, horizontalRange, verticalRange,
                                  enabled))
        return;
    windowEnabled = enabled ? 1 : 0;
    // The left edge may fall below 0 and the right edge above 360, hence the unwrapping. Centre 10
    // with range 40 gives -10 and 30 before it.
    hzLeft = OneDecimal(UnwrapAngle360(horizontalCentre - horizontalRange / 2.0));
    hzRight = OneDecimal(UnwrapAngle360(horizontalCentre + horizontalRange / 2.0));
    // Vertical angles grow downwards here, so the upper edge is the smaller number: centre 90 with
    // range 20 gives upper 80 and lower 100.
    vUpper = OneDecimal(verticalCentre - verticalRange / 2.0);
    vLower = OneDecimal(verticalCentre + verticalRange / 2.0);
}

bool TkrSettingsDlg_TotalStation::OnInitDialog() {
    const bool powerSearch = HasPowerSearch();
    // The station is read before the base class initialises the dialog, so that the corner fields
    // already hold its values when the controls are set up.
    if (powerSearch)
        ReadPowerSearchWindow();
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    // Without PowerSearch the controls stay visible but disabled, and OnOK skips the station.
    if (!powerSearch) {
        for (const int id : {IDC_HZ_LEFT, IDC_HZ_RIGHT, IDC_V_UPPER, IDC_V_LOWER, IDC_READ_SET_LEFT,
                             IDC_READ_SET_RIGHT, IDC_WINDOW_ENABLE, IDC_SWING})
            EnableItem(id, false);
    }
    // Disabled for every model; its value still passes through DoDataExchange.
    EnableItem(IDC_LOCK_FLY_MODE, false);
    // Tested apart from PowerSearch, since a station may have either feature without the other. No
    // driver counts as no laser pointer.
    const bool laserPointer =
        m_driver && (m_driver->deviceTypeBits & RuvavTotalStationLowLevel::kLaserPointerBit) != 0;
    if (!laserPointer) {
        EnableItem(IDC_POINT_AT_WITH_LASER, false);
        EnableItem(IDC_LASER_AFTER_TRACKING_LOSS, false);
    }
    DialogHelper::MakeAllGroupBoxesBold(this);
    return true;
}

// The references are this dialog's own corner fields, so field and control change together. A
// missing driver and a failed read give the same message and leave both untouched.
void TkrSettingsDlg_TotalStation::ReadAndSetCorner(int horizontalId, double& horizontal,
                                                   int verticalId, double& vertical) {
    double h = 0.0;
    double v = 0.0;
    if (!m_driver || !m_driver->GetAngle(h, v)) {
        AfxMessageBox(UlvoLang.Translate(QStringLiteral("Unable to get device angles.")));
        return;
    }
    horizontal = OneDecimal(h);
    vertical = OneDecimal(v);
    // Only this corner is shown afresh; the other controls keep what was typed.
    DataExchange show(*this, false);
    // The exchange runs from field to control for these two only. A full update in this direction
    // would overwrite text typed elsewhere but not yet read back.
    DDX_Text(show, horizontalId, horizontal);
    DDX_Text(show, verticalId, vertical);
}

void TkrSettingsDlg_TotalStation::EditSviSettings() {
    if (!m_driver)
        return;
    double deviation = 0.0;
    double threshold = 0.0;
    double rejection = 0.0;
    bool stationary = false;
    double dwell = 0.0;
    // All five values are fetched because SetScanParameters takes all five; dwell is not offered
    // for editing and goes back unchanged.
    m_driver->GetScanParameters(deviation, threshold, rejection, stationary, dwell);
    // The driver's lengths are in metres and the SVI dialog's in the user's distance unit: divide
    // to show, multiply to store. With millimetres the unit is 0.001, so 0.005 shows as 5 and
    // returns as 0.005.
    const double unit = Units::MetersPerUnit(Units::distunit);
    TkrSettingsDlg_RuvavLMFATS svi(this);
    svi.maxPartDeviation = deviation / unit;
    svi.threshold = threshold / unit;
    svi.rejection = rejection / unit;
    svi.stationaryAtEnd = stationary ? 1 : 0;
    svi.hideSpeed = 1;
    DlgFontCode::PreModalWithFont(&svi);
    if (svi.DoModal() != IDOK)
        return;
    m_driver->SetScanParameters(svi.maxPartDeviation * unit, svi.threshold * unit,
                                svi.rejection * unit, svi.stationaryAtEnd != 0, dwell);
}

void TkrSettingsDlg_TotalStation::OnOK() {
    // Input that cannot be taken over keeps the dialog open, and nothing is sent.
    if (!UpdateData(true))
        return;
    // Nothing here has to be sent to a station without PowerSearch, so the dialog can close at
    // once.
    if (!HasPowerSearch()) {
        EndDialog(IDOK);
        return;
    }
    // A negative difference means that the window crosses 0. Left 350 and right 30 give -320,
    // corrected to 40, and the centre is 350 + 20 = 370 before unwrapping. A plain average of the
    // edges would give 190, on the opposite side.
    double horizontalRange = hzRight - hzLeft;
    if (horizontalRange < 0.0)
        horizontalRange += 360.0;
    const double horizontalCentre = UnwrapAngle360(hzLeft + horizontalRange / 2.0);
    // Vertical edges do not wrap, and their order does not matter: 80 and 100 give centre 90 and
    // range 20 either way round.
    const double verticalCentre = vUpper + (vLower - vUpper) / 2.0;
    const double verticalRange = std::abs(vLower - vUpper);
    // The dialog closes only when the station accepts the window; otherwise the entries stay for
    // another try.
    if (m_driver->SetSearchArea(horizontalCentre, verticalCentre, horizontalRange, verticalRange,
                                windowEnabled != 0))
        EndDialog(IDOK);
    else
        AfxMessageBox(UlvoLang.Translate(QStringLiteral("Error setting power search window.")));
}

// Runs in both directions: OnOK calls UpdateData(true) to bring the controls into the fields
// before it computes the window from them.
void TkrSettingsDlg_TotalStation::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_TILT_COMPENSATOR, tiltCompensator);
    DDX_Check(dx, IDC_ANGLES_ONLY, anglesOnly);
    DDX_Check(dx, IDC_PAUSE_DURING_TWO_FACE, pauseDuringTwoFace);
    DDX_Check(dx, IDC_ATR, atr);
    DDX_Check(dx, IDC_LASER_AFTER_TRACKING_LOSS, laserAfterTrackingLoss);
    DDX_Check(dx, IDC_POINT_AT_WITH_LASER, pointAtWithLaser);
    DDX_Check(dx, IDC_WINDOW_ENABLE, windowEnabled);
    DDX_Text(dx, IDC_HZ_LEFT, hzLeft);
    DDX_Text(dx, IDC_V_UPPER, vUpper);
    DDX_Text(dx, IDC_HZ_RIGHT, hzRight);
    DDX_Text(dx, IDC_V_LOWER, vLower);
    DDX_Check(dx, IDC_SWING, swing);
    DDX_Check(dx, IDC_LOCK_FLY_MODE, lockFlyMode);
}
