#pragma once
// What the remotes and the function keys share: their assignments are lists
// of combo cells, one per button or key, whose name is the label and whose
// selected index is the action code. The cells' option lists are the
// owner's action names; the records keep only names and codes.
#include "kestrane/model/mparam.h"
#include "ulvo/ulvoobarray.h"

#include <QStringList>

class CArchive;
class CGridCtrl;

using ProgrammableComboList = UlvoObArray<MParamCombo>;

// Appends a copy of the combo whose options are the owner's action names.
void AddProgrammableCombo(ProgrammableComboList& list, const QStringList& actionNames,
                          const MParamCombo& combo);

// Reads a combo list record into `loaded` (which must be empty). Only combo
// cells are taken, each once; anything else fails the archive and leaves
// `loaded` empty.
void LoadProgrammableCombos(CArchive& ar, ProgrammableComboList& loaded);

// Replaces the list's cells with those of `loaded`, which ends empty.
void TakeProgrammableCombos(ProgrammableComboList& list, ProgrammableComboList& loaded);

// Empties the grid, lays it out with the key or button layout (editable and
// drag and drop as given), adds one combo row per cell and stretches the
// rows to fill the window.
using ProgrammableGridLayout = int (*)(CGridCtrl& grid, int editable, int dragAndDrop);
void FillProgrammableGrid(const ProgrammableComboList& list, CGridCtrl& grid,
                          ProgrammableGridLayout layout, int editable, int dragAndDrop);

// Reads grid row i back into cell i, for every cell of the list.
void ReadProgrammableGrid(ProgrammableComboList& list, const CGridCtrl& grid);
