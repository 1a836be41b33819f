#pragma once
// The modeless window in which the operator views and edits one entity's
// parameters: the entity fills the grid (BuildGrid) and "Save" hands the
// grid's values back (GetDataFromGrid). The entity's dialog tracker knows
// the window while it is open, so an entity has one at most. Enter does
// nothing; Esc and the close box destroy the window, and the object
// deletes itself. No window rectangle is kept.
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"

class CGridCtrl;
class MEntity;

class DEntParams : public Dialog, public ModelessDialogHelper {
    Q_OBJECT
public:
    static constexpr int IDD = 3005;
    static constexpr int IDC_GRID = 3010;
    static constexpr int IDC_SAVE = 3012;
    static constexpr int IDC_DEFAULT = 1110;

    // The entity is not owned and must outlive the window. Create it with
    // new: once its window has gone the object deletes itself.
    DEntParams(ModelessDialogTracker& tracker, MEntity* entity, QWidget* parent = nullptr);
    ~DEntParams() override;

    MEntity* GetEntity() const { return m_entity; }
    CGridCtrl& GetGrid() const { return *m_grid; }

    // Builds the grid again from the entity's values; unsaved edits go.
    void RefreshGrid();
    // The entity takes the grid's values; the value column loses its
    // edited colour. The window stays open.
    void OnBnClickedSave();

protected:
    bool OnInitDialog() override;
    // Enter does nothing: the default button is hidden and disabled.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    MEntity* m_entity;
    CGridCtrl* m_grid;
};
