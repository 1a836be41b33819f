/*
 * Copies a dialog's font, changes the parts that were given and sets it back before the dialog is
 * run or created. The overloads without a font take face and size from UlvoLang and pass them on.
 */
#include "ulvo/dlgfontcode.h"

#include "framework/ui/dialog.h"
#include "ulvo/ulvolang.h"

namespace {

void ApplyFont(Dialog& dialog, int fontSize, const QString& fontName) {
    QFont font = dialog.font();
    if (!fontName.isEmpty())
        font.setFamily(fontName);
    // setPointSize needs a number above zero, so other sizes leave the font's own.
    if (fontSize > 0)
        font.setPointSize(fontSize);
    dialog.setFont(font);
}

} // namespace

namespace DlgFontCode {

void PreModalWithFont(Dialog* dialog) {
    PreModalWithFont(dialog, UlvoLang.GetFontSize(), UlvoLang.GetFontName());
}

void PreModalWithFont(Dialog* dialog, int fontSize, const QString& fontName) {
    if (dialog)
        ApplyFont(*dialog, fontSize, fontName);
}

bool PreModelessWithFont(Dialog* dialog, QWidget* parent) {
    return PreModelessWithFont(dialog, UlvoLang.GetFontSize(), UlvoLang.GetFontName(), parent);
}

bool PreModelessWithFont(Dialog* dialog, int fontSize, const QString& fontName, QWidget* parent) {
    if (!dialog)
        return false;
    // The font changes even when Create then answers false.
    ApplyFont(*dialog, fontSize, fontName);
    return dialog->Create(parent);
}

} // namespace DlgFontCode
