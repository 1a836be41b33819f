#include "vantorel/profiles/dsetmpquickselect.h"

#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"

#include <QIcon>

DSetMPQuickSelect::DSetMPQuickSelect(int initialChoice, QWidget* parent)
    : Dialog(IDD, parent), choice(initialChoice) {
    SetWindowText(QStringLiteral("Set Quick Select"));
    SetPersistKey(QString::fromLatin1(kPersistKey));
    addRadio(IDC_SLOT1, QStringLiteral("[ 1 ]"), true);
    addRadio(IDC_SLOT2, QStringLiteral("[ 2 ]"));
    addRadio(IDC_SLOT3, QStringLiteral("[ 3 ]"));
    addRadio(IDC_SLOT4, QStringLiteral("[ 4 ]"));
    addButton(IDOK, QStringLiteral("OK"));
}

int DSetMPQuickSelect::DoModal() {
    DlgFontCode::PreModalWithFont(this);
    return Dialog::DoModal();
}

bool DSetMPQuickSelect::OnInitDialog() {
    Dialog::OnInitDialog();
    setWindowIcon(QIcon(QStringLiteral(":/icons/128.png")));
    UlvoLang.Translate(this, 1);
    return true;
}

void DSetMPQuickSelect::DoDataExchange(DataExchange& dx) {
    DDX_Radio(dx, IDC_SLOT1, choice);
}
