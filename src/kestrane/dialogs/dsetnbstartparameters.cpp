/*
 * Edits the adapter numbers and start options of a tracker connection. The radio pair works on
 * choice, which OnInitDialog derives from usePCLana and a saving DoDataExchange turns back.
 * ApplyEnabling follows the Connect box and the radio pair.
 */
#include "kestrane/dialogs/dsetnbstartparameters.h"

#include "ulvo/ulvolang.h"

DSetNBStartParameters::DSetNBStartParameters(const QString& caption, QWidget* parent)
    : Dialog(IDD, parent) {
    SetWindowText(caption);
    addStatic(IDC_STATIC, QStringLiteral("Tracker Lana"), Place{0, 0});
    addEdit(IDC_TRACKER_LANA, Place{0, 1});
    addRadio(IDC_USE_PC_LANA, QStringLiteral("Use PC Lana"), true, Place{1, 0});
    addRadio(IDC_AUTO_CONNECT, QStringLiteral("Auto-Connect from PC"), false, Place{2, 0});
    addEdit(IDC_PC_LANA, Place{1, 1});
    addCheck(IDC_CONNECT, QStringLiteral("Connect To Tracker"), Place{3, 0, 1, 2});
    addCheck(IDC_INITIALIZE, QStringLiteral("Initialize Tracker"), Place{4, 0, 1, 2});
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));

    OnCommand(IDC_CONNECT, [this] { ApplyEnabling(); });
    OnCommand(IDC_USE_PC_LANA, [this] { ApplyEnabling(); });
    OnCommand(IDC_AUTO_CONNECT, [this] { ApplyEnabling(); });
}

bool DSetNBStartParameters::OnInitDialog() {
    // The two count in opposite directions: usePCLana 1 becomes choice 0, the first radio button,
    // and any other value becomes 1. This must come before data goes to the controls, as DDX_Radio
    // reads choice.
    choice = usePCLana == 1 ? 0 : 1;
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 0);
    ApplyEnabling();
    return true;
}

void DSetNBStartParameters::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_TRACKER_LANA, trackerLana);
    DDX_Text(dx, IDC_PC_LANA, PCLana);
    DDX_Radio(dx, IDC_USE_PC_LANA, choice);
    DDX_Check(dx, IDC_CONNECT, connect);
    DDX_Check(dx, IDC_INITIALIZE, initialize);
    if (dx.SaveAndValidate())
        usePCLana = choice == 0 ? 1 : 0;
}

void DSetNBStartParameters::ApplyEnabling() {
    const bool on = IsDlgButtonChecked(IDC_CONNECT) == 1;
    EnableItem(IDC_TRACKER_LANA, on);
    EnableItem(IDC_USE_PC_LANA, on);
    EnableItem(IDC_AUTO_CONNECT, on);
    EnableItem(IDC_INITIALIZE, on);
    // The computer's number applies only with "Use PC Lana"; under auto-connect the box is locked,
    // but its value is still exchanged.
    EnableItem(IDC_PC_LANA, on && IsDlgButtonChecked(IDC_USE_PC_LANA) == 1);
}
