/*
 * Restores a dialog's rectangle as it appears and saves it as it disappears, once KeepWindowRect
 * has given a key.
 */
#include "vantorel/app/vantoreldialog.h"

#include "framework/ui/sharedicons.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/persistentwnd.h"

#include <QIcon>

namespace {

const QString kWindowsSection = QStringLiteral("windows");

} // namespace

int VantorelDialog::DoModal() {
    DlgFontCode::PreModalWithFont(this);
    return Dialog::DoModal();
}

void VantorelDialog::setVisible(bool visible) {
    // A call that repeats the current state is skipped, so showing a visible dialog again does not
    // throw it back to its saved place.
    if (!m_rectKey.isEmpty() && visible != isVisible()) {
        if (visible)
            PersistentWnd::RestoreWndRect(kWindowsSection, m_rectKey, this, m_rectOptions);
        else
            PersistentWnd::SaveWndRect(kWindowsSection, m_rectKey, this, m_rectOptions);
    }
    Dialog::setVisible(visible);
}

void VantorelDialog::SetSmallIcon() {
    setWindowIcon(SharedIcons::FromFile(QStringLiteral(":/icons/128.png")));
}

void VantorelDialog::KeepWindowRect(const QString& key, int options) {
    m_rectKey = key;
    m_rectOptions = options;
}
