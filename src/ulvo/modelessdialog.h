#pragma once
// One modeless dialog per owner: the owner keeps a ModelessDialogTracker, and
// the dialog derives from ModelessDialogHelper as well, which ties it to the
// tracker for as long as the dialog object lives.
class Dialog;
class ModelessDialogHelper;

class ModelessDialogTracker {
public:
    ModelessDialogTracker() = default;
    // Closes the dialog it keeps: that dialog shows what the owner holds,
    // and the owner is going.
    ~ModelessDialogTracker();
    ModelessDialogTracker(const ModelessDialogTracker&) = delete;
    ModelessDialogTracker& operator=(const ModelessDialogTracker&) = delete;

    // True when the tracked dialog is on the screen; with `bringForward` it is
    // also raised, restored when minimised, and activated.
    bool IsAlreadyPopped(bool bringForward) const;
    // The tracked dialog while its object lives, else null.
    Dialog* GetDlg() const;
    // Destroys the tracked dialog's window (a dialog that owns itself then
    // deletes itself); the tracker is empty afterwards.
    void CloseDialog();

private:
    friend class ModelessDialogHelper;
    void Register(ModelessDialogHelper* helper);
    void Unregister(ModelessDialogHelper* helper);

    ModelessDialogHelper* m_helper = nullptr;
};

class ModelessDialogHelper {
public:
    // Registers `dialog` with `tracker`; a dialog registered before is no
    // longer tracked.
    ModelessDialogHelper(ModelessDialogTracker& tracker, Dialog* dialog);
    virtual ~ModelessDialogHelper();
    ModelessDialogHelper(const ModelessDialogHelper&) = delete;
    ModelessDialogHelper& operator=(const ModelessDialogHelper&) = delete;

    // Null once the tracker has let the dialog go.
    ModelessDialogTracker* GetTracker() const { return m_tracker; }

private:
    friend class ModelessDialogTracker;
    ModelessDialogTracker* m_tracker;
    Dialog* m_dialog;
};
