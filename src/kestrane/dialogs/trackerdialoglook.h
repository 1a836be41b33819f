#pragma once
// What the tracker dialogs do as they open: the module's small icon, their
// texts through the language object and, while the host runs in tool-bar
// mode, staying above its windows. Some dialogs leave a step out.
class Dialog;

struct TrackerDialogLook {
    bool icon = true;
    bool translate = true;
    bool topmost = true;
};

// Called from a dialog's OnInitDialog, after the base class's.
void ApplyTrackerDialogLook(Dialog& dialog, const TrackerDialogLook& look = {});
