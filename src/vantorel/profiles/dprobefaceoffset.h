#pragma once
// "<reflector> Face Offsets": the per-face offset frames of one 6D
// definition, one button row per face. Clicking the row of the face the
// tracker is locked onto sets that face's offset (DSetProbeFaceOffsetFrame)
// and tells the host. The dialog edits the caller's copy, which the caller
// keeps only on IDOK.
#include "framework/ui/dialog.h"
#include "kestrane/model/mparam.h"
#include "ulvo/ulvoobarray.h"

class CGridCtrl;
class Reflector;
struct NM_GRIDVIEW;

class DProbeFaceOffset : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 239 };
    enum {
        IDC_CLEAR_ALL = 1051,
        IDC_FACE_GRID = 1123,
        IDC_HELP_NOTES = 1128,
    };

    explicit DProbeFaceOffset(Reflector& reflector, QWidget* parent = nullptr);
    ~DProbeFaceOffset() override;

    CGridCtrl& Grid() const { return *m_grid; }
    void RebuildFaceOffsetGrid();
    void OnClearAll();
    void OnHelpNotes();
    // The row's label names the face: its last two characters.
    void OnFaceRowClick(int row, const QString& label);

protected:
    bool OnInitDialog() override;

private:
    void OnGridNotified(const NM_GRIDVIEW& record);

    Reflector& m_reflector;
    // Every button cell made for the grid, kept until the dialog goes.
    UlvoObArray<MParamButton> m_buttons{RUNTIME_CLASS(MParamButton)};
    CGridCtrl* m_grid;
};
