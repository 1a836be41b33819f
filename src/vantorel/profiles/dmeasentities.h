#pragma once
// The modeless profile editor "Meas Profile Parameters": the current
// profile's catalogue acquisition and operation, each chosen in a combo and
// edited in a parameter grid, saved into the catalogue and the profile
// ("Save") or into a new profile ("Save As..."). The rows' commands fetch
// geometry from the host and poll the tracker.
//
// Host selections and the trigger editor wait while events are delivered,
// so the editor may be closed during them: a command holds the editor
// through a guarded pointer and ends when the closing flag is set; the
// object is deleted only once the wait has returned.
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"

#include <QPointer>

class CGridCtrl;
class MAcquisition;
class MOperation;
class MeasProfileWrapper;
class QCloseEvent;
class VXTracker;
struct NM_GRIDVIEW;
struct NM_GRIDVIEWROW;

class DMeasEntities : public Dialog, public ModelessDialogHelper {
    Q_OBJECT
public:
    enum { IDD = 231 };
    enum {
        IDC_DEF = 1014,
        IDC_HELP_NOTES = 1030,
        IDC_ITERATIONS = 1055,
        IDC_ACQUISITION_COMBO = 1265,
        IDC_ACQUISITION_GRID = 1266,
        IDC_OPERATION_COMBO = 1267,
        IDC_OPERATION_GRID = 1268,
        IDC_SAVE = 1295,
        IDC_SAVE_AS = 1296,
        IDC_PROFILE_NAME = 1297,
        // The group boxes and labels, which code reaches only for layout.
        IDC_ACQUISITION_GROUP = 1298,
        IDC_OPERATION_GROUP = 1299,
        IDC_ITERATE_LABEL = 1300,
        IDC_TIMES_LABEL = 1301,
    };
    static constexpr const char* kPersistKey = "vantorel_measentitiesdlg";

    // Create it with new: the object deletes itself once its window has gone.
    DMeasEntities(ModelessDialogTracker& editorTracker, MeasProfileWrapper& store,
                  QWidget* parent = nullptr);
    ~DMeasEntities() override;

    void ShowAcquisition();
    void ShowOperation();
    bool ReadAcquisitionGrid();
    bool ReadOperationGrid();
    int GetIterations();
    // The store's current profile changed, or the store was rebuilt: the
    // editor shows the profile with the store's catalogue.
    void TakeProfile(int iterationCount, int acquisitionIndex, int operationIndex,
                     const QString& name);
    void FlashSaveButtons();

    void OnSave();
    void OnSaveAs();
    void OnHelpNotes();
    void OnAcquisitionGridClick(const NM_GRIDVIEWROW& record);
    void OnOperationGridClick(const NM_GRIDVIEWROW& record);
    void OnOperationGridRightClick(const NM_GRIDVIEWROW& record);

    CGridCtrl& AcquisitionGrid() const { return *m_acquisitionGrid; }
    CGridCtrl& OperationGrid() const { return *m_operationGrid; }

    int selectedAcquisition = 0;
    int selectedOperation = 0;
    int iterations = 0;
    QString profileName;
    bool closing = false;
    bool busy = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // Enter does nothing.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;
    void closeEvent(QCloseEvent* event) override;

private:
    MAcquisition& SelectedAcquisition() const;
    MOperation& SelectedOperation() const;
    void AddAcquisitionComboItem(int index);
    void AddOperationComboItem(int index);
    void FillOperationCombo();
    // Both combos from the store's catalogue.
    void FillCombos();
    void RebuildAcquisitionGrid();
    void RebuildOperationGrid();
    static void FitGrid(CGridCtrl& grid);
    // A question naming the entries a change reaches: the head, one line
    // per name, the question and the alternative, each translated.
    static QString NamesQuestion(const char* head, const QStringList& names, const char* question,
                                 const char* alternative);
    // Whether the row is a cell row of the grid.
    static bool IsCellRow(const CGridCtrl& grid, int row);
    // Runs a wait that delivers events; a deletion asked for meanwhile
    // happens once the last wait has returned. False when the editor is
    // going: the command ends without touching it again.
    template <class Wait> bool Waited(Wait wait, bool* result = nullptr) {
        const QPointer<DMeasEntities> self(this);
        ++m_waiting;
        const bool answer = wait();
        if (!self)
            return false;
        if (result)
            *result = answer;
        if (--m_waiting == 0 && m_deletePending)
            deleteLater();
        return !closing;
    }
    void OnGridNotified(const NM_GRIDVIEW& record);
    // The command's text in column 1 of the row, redrawn.
    static void ShowInValueCell(CGridCtrl& grid, int row, const QString& text);
    bool Labelled(const QString& label, const char* text) const;
    VXTracker* Instrument() const;

    // Acquisition rows.
    void PollDistance(int row, bool zenith);
    void ViewPatches();
    void RunGeometryTriggers(int row);
    // Operation rows.
    void RunOffsetFrame(int row);
    void SelectPlane(int row, const QString& label);
    void RunFitParameters();
    void RunPlaneOptions(const QString& label);
    void ManageFitProfiles(int row);

    MeasProfileWrapper& m_store;
    CGridCtrl* m_acquisitionGrid;
    CGridCtrl* m_operationGrid;
    // A wait inside a command is running; deletion waits for it.
    int m_waiting = 0;
    bool m_deletePending = false;
};
