#pragma once
// The main dialog's picture buttons with a second job on the right mouse
// button, on press or on release as each says. A left click is the dialog's
// command for the control, run by the dialog. Each finds the main dialog it
// sits in and does nothing outside one.
#include "ulvo/picturebutton.h"

class CVantorelDlg;

// Deletes the host's last point.
class DeleteLastPtButton : public PictureButton {
    DECLARE_DYNCREATE(DeleteLastPtButton)
public:
    explicit DeleteLastPtButton(QWidget* parent = nullptr);
};

// Advances the group name; a right click steps it back.
class GroupInc : public PictureButton {
    DECLARE_DYNCREATE(GroupInc)
public:
    explicit GroupInc(QWidget* parent = nullptr);
    void HandleRButton() override;
};

// Advances the target name; a right click steps it back.
class TargInc : public PictureButton {
    DECLARE_DYNCREATE(TargInc)
public:
    explicit TargInc(QWidget* parent = nullptr);
    void HandleRButton() override;
};

// The host's inspection navigation: previous, stop, next.
class InspectLastButton : public PictureButton {
    DECLARE_DYNCREATE(InspectLastButton)
public:
    explicit InspectLastButton(QWidget* parent = nullptr);
};

class InspectStopButton : public PictureButton {
    DECLARE_DYNCREATE(InspectStopButton)
public:
    explicit InspectStopButton(QWidget* parent = nullptr);
};

class InspectNextButton : public PictureButton {
    DECLARE_DYNCREATE(InspectNextButton)
public:
    explicit InspectNextButton(QWidget* parent = nullptr);
};

// A power search; a right click opens the tracker-specific settings.
class PowerSearchButton : public PictureButton {
    DECLARE_DYNCREATE(PowerSearchButton)
public:
    explicit PowerSearchButton(QWidget* parent = nullptr);
    void HandleRButton() override;
};

// A profile quick select (its click makes the profile of its slot current):
// releasing the right button chooses that profile from a popup menu.
class MPQuickSelectPictureButton : public PictureButton {
    DECLARE_DYNCREATE(MPQuickSelectPictureButton)
public:
    explicit MPQuickSelectPictureButton(QWidget* parent = nullptr, int slot = 1);
    int GetSlot() const { return m_slot; }
    void HandleRButtonUp() override;

private:
    int m_slot;
};

// A target quick select (its click makes the target of its slot active):
// releasing the right button chooses that target from a popup menu.
class TargetQuickSelectPictureButton : public PictureButton {
    DECLARE_DYNCREATE(TargetQuickSelectPictureButton)
public:
    explicit TargetQuickSelectPictureButton(QWidget* parent = nullptr, int slot = 1);
    int GetSlot() const { return m_slot; }
    void HandleRButtonUp() override;

private:
    int m_slot;
};
