#pragma once
// The two tables of a tracker's reflector library on a CGridCtrl:
//  - the maker's grid: read-only rows of an active mark and a name (for a
//    total station the name carries the reflector constant);
//  - the user grid: editable rows of an active mark, a name and the ADM
//    offset, shown in millimetres for a total station and in the current
//    length unit otherwise.
// The active mark is image 4 (active) or 3 (inactive) of the owner's image
// list in column 0; any image but 3 reads as active. Definition rows start
// at row 1. Results are 1 or 0.
#include <QString>

class CGridCtrl;

namespace ReflectorGrids {

// The images of the owner's image list that the grids use.
constexpr int kNameHeaderImage = 0;
constexpr int kLengthHeaderImage = 1;
constexpr int kInactiveImage = 3;
constexpr int kActiveImage = 4;

// Empties the grid and lays out "Active" / "Name" (or "Name (Ruvav Const)"
// for a total station); 0 when a header text or picture cannot be set.
int InitializeMfcrReflectorGrid(CGridCtrl& grid, bool totalStation);
// Appends a read-only row; the ADM offset is not shown. 0 when the grid
// cannot grow.
int AddMfcrReflectorRow(CGridCtrl& grid, const QString& name, const double& admOffset,
                        const bool& active);
// Always answers ADM offset 0.0 and name empty 0.
int GetMfcrReflectorRow(const CGridCtrl& grid, const int& row, QString& name, double& admOffset,
                        bool& active, int& nameEmpty);

// Empties the grid and lays out "Active" / "Name" / the length column:
// "Ruvav Const (mm)" for a total station, "Added ADM Offset" otherwise.
int InitializeUserReflectorGrid(CGridCtrl& grid, bool totalStation);
// Appends an editable row; the ADM offset is in metres. 0 when the grid
// cannot grow or the length cell is missing (the row then stays half made).
int AddUserReflectorRow(CGridCtrl& grid, const QString& name, const double& admOffset,
                        const bool& active, bool totalStation);
// The ADM offset comes back in metres: exactly as it went in for a length
// the operator did not edit, else as shown. nameEmpty is 1 for a cleared name.
int GetUserReflectorRow(const CGridCtrl& grid, const int& row, QString& name, double& admOffset,
                        bool& active, int& nameEmpty, bool totalStation);

// Both grids: the name of a definition row; 0 when it is empty.
int GetReflectorRowReflectorName(const CGridCtrl& grid, const int& row, QString& name);
// Both grids: moves the active mark of a row (row 0 marks the header cell).
int SetActiveReflectorCheck(CGridCtrl& grid, const int& row, const bool& active);

} // namespace ReflectorGrids
