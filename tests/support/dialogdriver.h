#pragma once
// Runs a dialog modally while a script acts on it, the way an operator
// would: the script gets the dialog as its own type once the dialog is shown.
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"

// Returns what DoModal returns; *ran tells whether the script ran. Another
// dialog with the same id that opens meanwhile is not acted on, and so is
// cancelled like every modal dialog its script leaves open.
template <class D, class Fn> int RunModalWithScript(D& dialog, Fn script, bool* ran = nullptr) {
    bool reached = false;
    DialogScript hook(dialog.GetDialogId(), [&](Dialog& shown) {
        if (&shown != &dialog)
            return;
        reached = true;
        script(dialog);
    });
    const int result = dialog.DoModal();
    if (ran)
        *ran = reached;
    return result;
}
