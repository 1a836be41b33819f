#pragma once
// The "Remote Reset Positions" dialog: the operator measures, names, edits,
// tries and selects the remote reset positions. It works on a copy of the
// wrapper's positions and puts the copy in place on OK. The grid shows the
// positions in the display unit; the positions are metres.
#include "framework/ui/dialog.h"

#include <QList>
#include <memory>

class CGridCtrl;
class QTimer;
class RemoteIFMReset;
class RemoteIFMResetSet;
class TrackerWrapper;

class RemoteIFMResetsDlg : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3015;
    static constexpr int IDC_EDIT_ACQUISITION = 3011;
    static constexpr int IDC_ADD = 3057;
    static constexpr int IDC_SET_ACTIVE = 3059;
    static constexpr int IDC_LOCK = 3058;
    static constexpr int IDC_DEF = 1110;
    static constexpr int IDC_GRID = 3056;
    static constexpr int kRefillTimer = 1034;

    // Takes the working set; the wrapper is not owned.
    RemoteIFMResetsDlg(TrackerWrapper* wrapper, RemoteIFMResetSet* workingSet,
                       QWidget* parent = nullptr);
    ~RemoteIFMResetsDlg() override;

    void FillGrid();
    // The working set from the grid's rows; activeGone tells that no row
    // names the driver's active remote.
    void ReadGrid(bool& activeGone);
    // The position of the grid's current row, after reading the grid. The
    // "NEAREST" row selects the first position with nearest set. False
    // without a position row or the "NEAREST" row selected.
    bool GetSelected(RemoteIFMReset& selected, bool& nearest);
    // One point and no front/back for the remote-reset acquisition.
    bool ValidateAcquisition(bool showMessage);

    // Timer 1034 refills the grid after a row was emptied.
    void OnTimer(int id);
    bool RefillTimerRunning() const;

    CGridCtrl* GetGrid() const { return m_grid; }
    const RemoteIFMResetSet& GetWorkingSet() const { return *m_workingSet; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool event(QEvent* event) override;

private:
    bool SelectedAt(int row, RemoteIFMReset& selected, bool& nearest);
    void OnAdd();
    void OnSetActive();
    void OnLock();
    void OnEndEdit(int row, int column);

    CGridCtrl* m_grid;
    TrackerWrapper* m_wrapper;
    std::unique_ptr<RemoteIFMResetSet> m_workingSet;
    // The grid row each position of the working set was read from.
    QList<int> m_positionRows;
    QTimer* m_refill;
};
