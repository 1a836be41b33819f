#include "vantorel/app/vantoreldialog.h"

#include "ulvo/dlgfontcode.h"

#include <QIcon>

int VantorelDialog::DoModal() {
    DlgFontCode::PreModalWithFont(this);
    return Dialog::DoModal();
}

void VantorelDialog::SetSmallIcon() {
    setWindowIcon(QIcon(QStringLiteral(":/icons/128.png")));
}
