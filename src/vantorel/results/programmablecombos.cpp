/*
 * Keeps the cell lists behind the remotes' buttons and the function keys. A load goes into a
 * separate list, is checked for null or repeated cells, and only then moves into the live one.
 * Grid rows and cells are matched by index alone, so the list must not change between filling a
 * grid and reading it back.
 */
#include "vantorel/results/programmablecombos.h"

#include "framework/archive.h"
#include "kestrane/model/cgridctrl.h"

#include <QSet>

void AddProgrammableCombo(ProgrammableComboList& list, const QStringList& actionNames,
                          const MParamCombo& combo) {
    auto* copy = new MParamCombo;
    *copy = combo;
    copy->SetOptions(actionNames);
    list.Add(copy);
}

void LoadProgrammableCombos(CArchive& ar, ProgrammableComboList& loaded) {
    loaded.Serialize(ar);
    QSet<const CObject*> seen;
    for (const CObject* combo : loaded) {
        // Each button is assigned on its own: one cell in two places, or
        // none in one, would not be.
        if (!combo || seen.contains(combo)) {
            loaded.DeleteAll();
            ar.Fail(CArchiveException::badIndex,
                    QStringLiteral("a button or key list holds a cell twice or a null one"));
        }
        seen.insert(combo);
    }
}

void TakeProgrammableCombos(ProgrammableComboList& list, ProgrammableComboList& loaded) {
    list.DeleteAll();
    // Cells leave `loaded` at the front and join the list at the back, so their order, and with it
    // each cell's button or key index, is kept.
    while (!loaded.IsEmpty())
        list.Add(loaded.TakeAt(0));
}

void FillProgrammableGrid(const ProgrammableComboList& list, CGridCtrl& grid,
                          ProgrammableGridLayout layout, int editable, int dragAndDrop) {
    grid.DeleteAllItems();
    layout(grid, editable, dragAndDrop);
    for (int i = 0; i < list.GetSize(); ++i)
        grid.AddComboRow(*list[i]);
    grid.ExpandRowsToFit(true);
}

void ReadProgrammableGrid(ProgrammableComboList& list, const CGridCtrl& grid) {
    for (int i = 0; i < list.GetSize(); ++i)
        grid.GetComboRow(i, *list[i]);
}
