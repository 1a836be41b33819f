#pragma once
// What the program's dialogs share: they open in the operator's
// user-interface font and show the program's small icon.
#include "framework/ui/dialog.h"

class VantorelDialog : public Dialog {
    Q_OBJECT
public:
    using Dialog::Dialog;

    // Opens in the user-interface font.
    int DoModal();

protected:
    // The program's small icon (resource 128) as the window's icon.
    void SetSmallIcon();
};
