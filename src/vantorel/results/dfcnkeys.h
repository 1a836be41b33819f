#pragma once
// Edits the function keys' assignments. The dialog works on a copy of the
// keys: OK reads the grid into the copy and gives its keys to the edited
// list; "Restore Defaults" puts the default keys into the copy only.
#include "framework/ui/dialog.h"

#include <memory>

class CGridCtrl;
class ProgrammableKeys;
class QHideEvent;
class QShowEvent;

class DFcnKeys : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 1029 };
    // 1007 holds the animation; its picture is no resource of this build, so
    // the control stays an empty place.
    enum { IDC_ANIMATION = 1007, IDC_GRID = 1017, IDC_RESTORE_DEFAULTS = 1043 };

    explicit DFcnKeys(ProgrammableKeys& keys, QWidget* parent = nullptr);
    ~DFcnKeys() override;

    CGridCtrl* GetGrid() const;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void OnRestoreDefaults();

    ProgrammableKeys& m_keys;
    std::unique_ptr<ProgrammableKeys> m_copy;
};
