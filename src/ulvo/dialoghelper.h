#pragma once
// Small touches on a dialog's controls that several dialogs share.
class QWidget;

namespace DialogHelper {

// Sets the titles of every group box inside `dialog` in bold, leaving the
// controls inside them in the dialog's own font.
void MakeAllGroupBoxesBold(QWidget* dialog);
// Sets one control's text in bold.
void MakeControlBold(QWidget* control);

} // namespace DialogHelper
