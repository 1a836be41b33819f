/*
 * Edits how a batch of vectors is measured: three distances, an optional stationary measurement at
 * the end and its speed. The distances travel through DoDataExchange, the check box writes its
 * field on each click, and the speed is read in OnOK. The speed list depends on the check box,
 * which enables it, and on hideSpeed, which must be set before the dialog opens because
 * OnInitDialog decides by it whether to fill or hide the list.
 */
#include "kestrane/trackerdialogs/tkrsettingsdlg_ruvavlmfats.h"

#include "kestrane/base/units.h"
#include "kestrane/dialogs/trackerdialoglook.h"
#include "ulvo/ulvolang.h"

namespace {

enum { kSviGroup = 4301 };

} // namespace

// Delegates to the protected constructor, so this dialog and a derived one build the same controls
// and differ in id, caption and placement key.
TkrSettingsDlg_RuvavLMFATS::TkrSettingsDlg_RuvavLMFATS(QWidget* parent)
    : TkrSettingsDlg_RuvavLMFATS(IDD, QStringLiteral("Ruvav SVI Settings"),
                                 QStringLiteral("kestrane_lmfatsstgsdlg"), parent) {}

TkrSettingsDlg_RuvavLMFATS::TkrSettingsDlg_RuvavLMFATS(int idd, const QString& caption,
                                                       const QString& persistKey, QWidget* parent)
    : Dialog(idd, parent) {
    SetPersistKey(persistKey);
    SetWindowText(caption);

    addGroup(kSviGroup, QStringLiteral("SVI (Measure Batch of Vectors)"), Place{0, 0});
    // One row per distance: the edit field, the label that will show its unit, and the text in
    // front. The unit labels start empty and are filled in OnInitDialog.
    const struct {
        int edit;
        int units;
        const char* label;
    } distances[] = {
        {IDC_MAX_PART_DEVIATION, IDC_MAX_PART_DEVIATION_UNITS, "Max Expected Part Deviation"},
        {IDC_THRESHOLD, IDC_THRESHOLD_UNITS, "Threshold (distance from meas to vector)"},
        {IDC_REJECTION, IDC_REJECTION_UNITS, "Rejection (max distance, meas to vector)"}};
    int row = 0;
    for (const auto& [edit, units, label] : distances) {
        addStatic(IDC_STATIC, QString::fromLatin1(label), Place{row, 0, 1, 1, kSviGroup});
        addEdit(edit, Place{row, 1, 1, 1, kSviGroup});
        addStatic(units, QString(), Place{row, 2, 1, 1, kSviGroup});
        ++row;
    }
    // After the loop row is 3, one below the three distances in rows 0 to 2, so the check box and
    // the speed list move down by themselves if a distance is added.
    addCheck(IDC_STATIONARY_AT_END, QStringLiteral("Do Stationary Meas at End"),
             Place{row, 0, 1, 1, kSviGroup});
    addCombo(IDC_SPEED, false, Place{row, 1, 1, 2, kSviGroup});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    // Keeps stationaryAtEnd in step with the box, which is why DoDataExchange has no line for it.
    // The speed applies to the stationary measurement alone, so its list is disabled while the box
    // is clear.
    OnCommand(IDC_STATIONARY_AT_END, [this] {
        stationaryAtEnd = IsDlgButtonChecked(IDC_STATIONARY_AT_END);
        EnableItem(IDC_SPEED, stationaryAtEnd != 0);
    });
}

bool TkrSettingsDlg_RuvavLMFATS::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this);
    const QString unit = UlvoLang.Translate(Units::DistUnitName(Units::distunit));
    for (const int id : {IDC_MAX_PART_DEVIATION_UNITS, IDC_THRESHOLD_UNITS, IDC_REJECTION_UNITS})
        SetDlgItemText(id, unit);
    // The strings go in by the order of the speed values, since the list index is stored directly:
    // "Precise" is entry 2 and gives speed 2. They must be added before the selection below can
    // find its entry.
    if (hideSpeed == 0) {
        for (const char* choice : {"Fast", "Standard", "Precise"})
            ComboAddString(IDC_SPEED, UlvoLang.Translate(QString::fromLatin1(choice)));
    } else {
        ShowItem(IDC_SPEED, false);
    }
    ComboSetCurSel(IDC_SPEED, speed);
    CheckDlgButton(IDC_STATIONARY_AT_END, stationaryAtEnd);
    // Clicks alone run the command handler's logic, so the initial enabled state is set here from
    // the field.
    EnableItem(IDC_SPEED, stationaryAtEnd != 0);
    return true;
}

// The distances are read first. If one of them is refused, the dialog stays open and speed keeps
// its old value.
void TkrSettingsDlg_RuvavLMFATS::OnOK() {
    if (!UpdateData(true))
        return;
    // A hidden speed has no choices to read: the opener's value stays.
    if (hideSpeed == 0)
        speed = ComboGetCurSel(IDC_SPEED);
    EndDialog(IDOK);
}

// The numbers are exchanged as they stand, with no unit conversion, so the opener must supply and
// expect them in the display unit.
void TkrSettingsDlg_RuvavLMFATS::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_MAX_PART_DEVIATION, maxPartDeviation);
    DDX_Text(dx, IDC_THRESHOLD, threshold);
    DDX_Text(dx, IDC_REJECTION, rejection);
}
