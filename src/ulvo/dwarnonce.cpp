/*
 * Shows a warning unless the settings hold a number other than 0 under its key. Warn looks there
 * first and otherwise runs the dialog modally; OnOK reads the check box and stores 1 when it is
 * ticked.
 */
#include "ulvo/dwarnonce.h"

#include "framework/settings.h"
#include "ulvo/ulvolang.h"

#include <QLabel>

namespace {

const QString kSection = QStringLiteral("WarnOnce");

} // namespace

DWarnOnce::DWarnOnce(const QString& key, const QString& text, QWidget* parent)
    : Dialog(IDD, parent), m_key(key), m_text(text) {
    SetWindowText(QStringLiteral("Warning"));
    addStatic(IDC_TEXT, QString(), Place{0, 0})->setWordWrap(true);
    addCheck(IDC_DONT_SHOW, QStringLiteral("Do not show this warning again"), Place{1, 0});
    addButton(IDOK, QStringLiteral("OK"));
}

void DWarnOnce::Warn(const QString& key, const QString& text, QWidget* parent) {
    if (IsSwitchedOff(key))
        return;
    DWarnOnce dialog(key, text, parent);
    dialog.DoModal();
}

bool DWarnOnce::IsSwitchedOff(const QString& key) {
    return AppSettings::GetProfileInt(kSection, key, 0) != 0;
}

bool DWarnOnce::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    // Filled in after Translate, so the caller's text is shown just as it was given.
    SetDlgItemText(IDC_TEXT, m_text);
    return true;
}

void DWarnOnce::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, IDC_DONT_SHOW, dontShowAgain);
}

void DWarnOnce::OnOK() {
    // The exchange brings the check box into dontShowAgain, so it must run before that field is
    // tested; if it fails, the dialog stays open.
    if (!UpdateData(true))
        return;
    if (dontShowAgain)
        AppSettings::WriteProfileInt(kSection, m_key, 1);
    EndDialog(IDOK);
}
