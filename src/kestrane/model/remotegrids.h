#pragma once
// Three tables on a CGridCtrl:
//  - the function-key grid and the programmable-remote grid: one combo row
//    per key or button, its name in the fixed column 0 and its function in
//    column 1; no scroll bars, the function column and the rows stretched to
//    fill the window;
//  - the remote-position grid: one row per remote reset position (name,
//    x, y, z, notes, reflector) and, when the caller adds it, the closing
//    "NEAREST" row.
// Data-row index i is grid row i + 1. Results are 1 or 0.
#include <QString>

class CGridCtrl;
class MParamCombo;
class Vector;

namespace RemoteGrids {

// The name of the row that stands for moving to the nearest position.
inline const QString kNearestRowName = QStringLiteral("NEAREST");

// Empties the grid and lays out "  Key  " (or "  Button  ") and
// "       Function        "; 0 when a header text cannot be set.
int InitializeFcnKeyGrid(CGridCtrl& grid, int editable, int dragAndDrop);
int InitializeProgrammableRemoteGrid(CGridCtrl& grid, int editable, int dragAndDrop);
// Appends a key row as CGridCtrl::AddComboRow does (std::invalid_argument
// for a selected index outside the options); 0 when the grid cannot grow.
int AddFcnKeyRow(CGridCtrl& grid, const QString& keyName, MParamCombo& choice);
// As CGridCtrl::GetComboRow, but the last option that matches the cell's
// text is selected.
int GetFcnKeyRow(const CGridCtrl& grid, int index, MParamCombo& choice);

// Empties the grid and lays out "Name" / "X" / "Y" / "Z" / "Notes" /
// "Retro Name"; a header click sorts the rows. 0 when a header cannot be set.
int InitializeRemoteGrid(CGridCtrl& grid);
// Appends a position row: the name (unique-name rule) and notes editable,
// the coordinates (precision 4) and the reflector read-only. 0 when the grid
// cannot grow or a coordinate cell is missing (the row then stays half made).
int AddRemoteRow(CGridCtrl& grid, const QString& name, const QString& reflectorName,
                 const Vector& position, const QString& notes);
// Appends the read-only "NEAREST" row with its editable note; 0 when the
// grid cannot grow.
int AddRemoteNearestRow(CGridCtrl& grid);
// Reads data row index. 0 for an index outside the grid, a missing cell or
// a coordinate cell that is not numeric, and 0 with skip 1 for the
// "NEAREST" row, which is known by its read-only name cell wherever a sort
// put it. A name cleared by the Delete key reads with skip 1. Coordinates
// come back exactly as written unless the cell was edited. Outputs written
// before a failing step keep their values.
int GetRemoteRow(const CGridCtrl& grid, int& index, QString& name, QString& reflectorName,
                 Vector& position, QString& notes, int& nameChanged, int& positionChanged,
                 int& notesChanged, int& skip);

} // namespace RemoteGrids
