/*
 * Offers append or replace as two radio buttons and hands the choice back through importMode.
 */
#include "vantorel/profiles/dmeasprofimportoptions.h"

#include "ulvo/ulvolang.h"

DMeasProfImportOptions::DMeasProfImportOptions(QWidget* parent)
    : VantorelDialog(IDD, parent), caption(Tr("Import Measurement Profiles")) {
    KeepWindowRect(QString::fromLatin1(kPersistKey), kFixedSize);
    addRadio(IDC_APPEND, QStringLiteral("Append (Add to Current Profiles)"), true);
    addRadio(IDC_REPLACE, QStringLiteral("Replace (Remove Current Profiles)"));
    addButton(IDOK, QStringLiteral("OK"));
    addButton(IDCANCEL, QStringLiteral("Cancel"));
}

bool DMeasProfImportOptions::OnInitDialog() {
    Dialog::OnInitDialog();
    SetSmallIcon();
    SetWindowText(caption);
    UlvoLang.Translate(this, 1);
    return true;
}

void DMeasProfImportOptions::DoDataExchange(DataExchange& dx) {
    // The group counts from IDC_APPEND, so Append gives 0 and Replace 1, matching kAppend and
    // kReplace; reordering the buttons would break that match.
    DDX_Radio(dx, IDC_APPEND, importMode);
}
