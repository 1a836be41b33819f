/*
 * Offers four slots as radio buttons and hands the picked one back through choice, which the data
 * exchange ties to the group.
 */
#include "vantorel/profiles/dsetmpquickselect.h"

#include "ulvo/ulvolang.h"

DSetMPQuickSelect::DSetMPQuickSelect(int initialChoice, QWidget* parent)
    : VantorelDialog(IDD, parent), choice(initialChoice) {
    SetWindowText(QStringLiteral("Set Quick Select"));
    KeepWindowRect(QString::fromLatin1(kPersistKey), kFixedSize);
    addRadio(IDC_SLOT1, QStringLiteral("[ 1 ]"), true);
    addRadio(IDC_SLOT2, QStringLiteral("[ 2 ]"));
    addRadio(IDC_SLOT3, QStringLiteral("[ 3 ]"));
    addRadio(IDC_SLOT4, QStringLiteral("[ 4 ]"));
    addButton(IDOK, QStringLiteral("OK"));
}

bool DSetMPQuickSelect::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon();
    UlvoLang.Translate(this, 1);
    return true;
}

void DSetMPQuickSelect::DoDataExchange(DataExchange& dx) {
    // Counts from IDC_SLOT1 in the order the buttons were added, so 2 stands for "[ 3 ]".
    DDX_Radio(dx, IDC_SLOT1, choice);
}
