#pragma once
// "Reflectors and Targets": the tracker's reflector library (the maker's
// definitions and the operator's) and the store's targets, edited on
// private copies that OK hands back to the tracker service and the
// application's store. Reloading, homing, measuring in the nest and the
// checks command the instrument at once; Cancel does not undo them.
//
// Grid rebuilds after edits wait for one-shot timers (1034 the target
// grid, 1035 the user grid), so the grid that reported the edit is not
// rebuilt under it.
#include "framework/grid/imagelist.h"
#include "framework/messenger.h"
#include "framework/ui/dialog.h"
#include "kestrane/model/mtarget.h"

#include <memory>

class CGridCtrl;
class MeasProfileWrapper;
class ReflectorWrapper;
class TkrUserBox;
struct NM_GRIDVIEW;

class DReflectorsAndTargets_TwoRefGrids : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 164 };
    enum {
        IDC_DEF = 1014,
        IDC_MFCR_GRID = 1017,
        IDC_TARGET_GRID = 1018,
        IDC_USER_GRID = 1019,
        IDC_RELOAD = 1020,
        IDC_COPY_MFCR = 1021,
        IDC_ADD_TARGETS = 1022,
        IDC_COPY_TARGET = 1023,
        IDC_IFM_CHECK = 1024,
        IDC_ADM_CHECK = 1025,
        IDC_HELP_NOTES = 1030,
        IDC_MEASURE_IN_NEST = 1031,
        IDC_STATUS = 1130,
        // The group boxes, which code reaches only for layout.
        IDC_REFLECTOR_GROUP = 1131,
        IDC_TARGET_GROUP = 1132,
    };
    enum { kTargetGridTimer = 1034, kUserGridTimer = 1035 };
    static constexpr const char* kPersistKey = "kestrane_DReflectorsAndTargets_TwoRefGrids";

    explicit DReflectorsAndTargets_TwoRefGrids(TkrUserBox* box, QWidget* parent = nullptr);
    ~DReflectorsAndTargets_TwoRefGrids() override;

    // The working copies; null before OnInitDialog.
    MeasProfileWrapper* WorkingStore() const { return m_store.get(); }
    ReflectorWrapper* WorkingLibrary() const { return m_library.get(); }
    CGridCtrl& MfcrGrid() const { return *m_mfcrGrid; }
    CGridCtrl& UserGrid() const { return *m_userGrid; }
    CGridCtrl& TargetGrid() const { return *m_targetGrid; }

    // The LAST definition named like the selected row of the maker's grid,
    // else of the user grid; -1 when none.
    int GetSelectedReflectorIndex() const;
    void RebuildTargetGrid();
    void ActivateTarget(const QString& targetName, const QString& reflectorName);
    // The active probe-tip target's mark was clicked: the tracker lets the
    // tip go and a target of the same probe (else a 1.5 in one) becomes active.
    bool DeselectProbeTipTarget(const QString& targetName);

    // Targets (buttons 1022 and 1023) and the options after a check.
    void OnAddTargets();
    void OnCopyTarget();
    void OfferTargetOptionsForNewReflector(int referenceIndex, int newIndex);
    // Definitions (buttons 1020, 1021, 1031, 1024 and 1025).
    void OnReload();
    void OnCopyMfcrReflector();
    void OnMeasureInNest();
    void OnOpCheck(bool adm);
    void OnHelpNotes();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    // Ctrl+Q anywhere in the dialog ends the program.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnGridNotified(const NM_GRIDVIEW& record);
    void OnMfcrSelChanged(int row);
    void OnMfcrActiveCheck(int row);
    void OnUserEndEdit(int row, int column);
    void DeleteUserDefinition(bool active);
    void OnTargetEndEdit(int row, int column);
    void OnTargetActiveCheck(int row);
    void DeleteTarget(int row);
    void OnTargetClick(int row, int column);
    void ShowHistory(int gridId, int row);
    // Tracker type 11's own probe management for a definition of type 12.
    void RunProbeManagement(const Reflector& reflector);
    void ApplyTargetGridToStore();

    // Fills the maker's grid from the working library.
    void BuildMfcrGrid();
    // The name of a maker's row; on a total station without the constant
    // the row shows after it.
    QString MfcrRowName(int row) const;
    QString UserRowName(int row) const;
    // Marks the rows of both reflector grids and flags the library's
    // definitions named like the reflector.
    void MarkActiveReflector(const QString& reflectorName);
    bool IsTotalStation() const;
    int TrackerType() const;
    void StartRefresh(UINT_PTR timer, UINT ms);
    void OnRefreshTimer(UINT_PTR timer);

    TkrUserBox* m_box;
    std::unique_ptr<MeasProfileWrapper> m_store;
    std::unique_ptr<ReflectorWrapper> m_library;
    CImageList m_reflectorImages;
    CImageList m_targetImages;
    CGridCtrl* m_mfcrGrid;
    CGridCtrl* m_userGrid;
    CGridCtrl* m_targetGrid;
    MessengerWindow m_window;
    QString m_userSnapshot;
    MTarget m_targetSnapshot;
    QString m_targetSnapshotReflector;
    bool m_targetRefreshPending = false;
};
