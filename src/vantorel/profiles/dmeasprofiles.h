#pragma once
// "Measurement Profiles": the whole list of profiles in one grid, with
// Add, Delete, Import, Export, Export Selected and Restore Defaults. It works
// on a working copy of the store; only OK puts the copy back (or, after
// Restore Defaults, rebuilds the store's defaults), Cancel drops it.
#include "ulvo/dialoganchormgr.h"
#include "vantorel/app/vantoreldialog.h"

#include <QRect>
#include <memory>
#include <optional>

class CGridCtrl;
class GFitProfileWrapper;
class MeasProfileWrapper;
class QResizeEvent;
struct NM_GRIDVIEW;

class DMeasProfiles : public VantorelDialog {
    Q_OBJECT
public:
    enum { IDD = 230 };
    enum {
        IDC_DEF = 1014,
        IDC_TRANSLATE_NAMES = 1031,
        IDC_EXPORT_SELECTED = 1051,
        IDC_PROFILE_GRID = 1284,
        IDC_ADD = 1285,
        IDC_DELETE = 1286,
        IDC_EXPORT = 1287,
        IDC_IMPORT = 1288,
        IDC_RESTORE_DEFAULTS = 1293,
        IDC_CLICK_NOTE = 1343,
    };
    static constexpr const char* kPersistKey = "vantorel_measprofilesdlg";

    // The store is the program's: the dialog edits a copy of it.
    explicit DMeasProfiles(MeasProfileWrapper& store, QWidget* parent = nullptr);
    ~DMeasProfiles() override;

    void OnAdd();
    void OnDelete();
    void OnRestoreDefaults();
    void OnImport();
    void OnExport();
    void OnExportSelected();
    void OnTranslateProfileNames();

    CGridCtrl& ProfileGrid() const { return *m_grid; }
    // Null before OnInitDialog and after the dialog ended.
    MeasProfileWrapper* WorkingCopy() const { return m_workingCopy.get(); }
    // The working copy's fit profiles: the program's as the dialog opened,
    // with what the working copy's defaults add.
    GFitProfileWrapper* WorkingFitProfiles() const { return m_workingFits.get(); }
    bool DefaultsRestored() const { return m_defaultsRestored; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnGridNotified(const NM_GRIDVIEW& record);
    void OnGridRightClick(int row);
    void RebuildGrid();
    // The profile index of the grid's current row, -1 when the row holds none.
    int SelectedProfile() const;
    // The profile file the operator chooses to write; nothing on Cancel.
    std::optional<QString> ChooseExportPath();
    void DropWorkingCopy();
    // The opening size, tall enough for the rows where the screen has room;
    // from there the window may grow taller only.
    void HoldInitialWidth();

    MeasProfileWrapper& m_store;
    std::unique_ptr<GFitProfileWrapper> m_workingFits;
    std::unique_ptr<MeasProfileWrapper> m_workingCopy;
    bool m_defaultsRestored = false;
    DialogAnchorMgr m_anchors;
    QRect m_initialRect;
    CGridCtrl* m_grid;
};
