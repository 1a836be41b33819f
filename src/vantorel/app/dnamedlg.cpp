/*
 * Builds a one-field prompt whose texts are applied when the dialog starts, so a caption or prompt
 * set between construction and DoModal still takes effect. The window's place is restored on show
 * and stored on hide.
 */
#include "vantorel/app/dnamedlg.h"

#include "framework/ui/sharedicons.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/persistentwnd.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QHideEvent>
#include <QIcon>
#include <QShowEvent>

namespace {

const QString kWindowsSection = QStringLiteral("windows");
const QString kRectKey = QStringLiteral("vantorel_namedlg");
// A dialog of fixed size: its position only, kept on a screen.
constexpr int kRectOptions = PersistentWnd::kPosition | PersistentWnd::kOnScreen;
constexpr int kSmallIcon = 128;

} // namespace

DNameDlg::DNameDlg(QWidget* parent)
    : Dialog(IDD, parent), caption(Tr("Name")), prompt(Tr("Enter Name")) {
    addStatic(IDC_PROMPT, QStringLiteral("Enter name"));
    addEdit(IDC_NAME);
    addButton(IDOK, QStringLiteral("OK"));
}

int DNameDlg::DoModal() {
    DlgFontCode::PreModalWithFont(this);
    return Dialog::DoModal();
}

bool DNameDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    const QString icon = QStringLiteral(":/icons/%1.png").arg(kSmallIcon);
    if (QFile::exists(icon))
        setWindowIcon(SharedIcons::FromFile(icon));
    // The caller's caption and prompt are written after the translation, so they are the last
    // texts set and replace the constructor's placeholder.
    UlvoLang.Translate(this, 1);
    SetWindowText(caption);
    SetDlgItemText(IDC_PROMPT, prompt);
    return true;
}

void DNameDlg::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_NAME, name);
}

void DNameDlg::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    // Spontaneous events come from the window system, for example on minimizing; skipping them
    // limits restoring and saving to shows and hides the program itself makes.
    if (!event->spontaneous())
        PersistentWnd::RestoreWndRect(kWindowsSection, kRectKey, this, kRectOptions);
}

void DNameDlg::hideEvent(QHideEvent* event) {
    if (!event->spontaneous())
        PersistentWnd::SaveWndRect(kWindowsSection, kRectKey, this, kRectOptions);
    Dialog::hideEvent(event);
}
