#pragma once
// Dialogs open in the user-interface font the operator chose with the
// language (UlvoLang). Each dialog still translates its own texts when it
// initialises (UlvoLang.Translate(this, 1)), as some dialogs must not.
#include <QString>

class Dialog;
class QWidget;

namespace DlgFontCode {

// Prepares a dialog for DoModal with the user-interface font, or with the
// face and size (points) given; an empty face or a size of 0 keeps that part
// of the application's font.
void PreModalWithFont(Dialog* dialog);
void PreModalWithFont(Dialog* dialog, int fontSize, const QString& fontName);

// Creates a modeless dialog with the user-interface font (or the one given)
// and shows it beside `parent`; false when it was created before.
bool PreModelessWithFont(Dialog* dialog, QWidget* parent = nullptr);
bool PreModelessWithFont(Dialog* dialog, int fontSize, const QString& fontName,
                         QWidget* parent = nullptr);

} // namespace DlgFontCode
