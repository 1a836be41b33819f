#pragma once
// The profile and target tables on a CGridCtrl:
//  - the profile grid: one row per profile with its acquisition and
//    operation choices, its quick-select index and its Show check; profile
//    rows start at row 1;
//  - the target grid: one row per target with its Active check, name,
//    reflector, probe radius, extra planar offset and lateral offset; row 0
//    holds pictures of the owner's image list, row 1 the headers, and target
//    rows start at row 2.
// Lengths cross in metres and show in the current length unit. An unedited
// length reads back exactly as it went in; an edited one as it is shown.
// Drag and drop is a stored setting of the grid only. Results are 1 or 0.
#include "framework/grid/gridtypes.h"

#include <QString>

class CGridCtrl;
class MParamCombo;

namespace ProfileGrids {

constexpr COLORREF kQuickSelectColour = 0xFFE0E0; // pale blue

// The pictures above the target grid's columns 2 to 5.
constexpr int kReflectorImage = 0;
constexpr int kProbeRadiusImage = 1;
constexpr int kLateralOffsetImage = 2;
constexpr int kExtraPlanarOffsetImage = 3;

// Empties the grid and lays out "Profile" / "Acquisition" / "Operation" /
// "Quick-Select(Right Click)" / "Show"; 0 when a header cannot be set.
int InitializeProfileGrid(CGridCtrl& grid, int editable, int dragAndDrop);
// Appends a profile row; the target choice is neither shown nor changed.
// std::invalid_argument for a choice whose index lies outside its options
// (the row stays with the cells set so far). 0 when the grid cannot grow.
int AddProfileRow(CGridCtrl& grid, const QString& name, MParamCombo& targetChoice,
                  MParamCombo& acquisitionChoice, MParamCombo& operationChoice,
                  int& quickSelectIndex, bool& show);
// Reads the first row named name back into the choices (selected index and
// modified mark) and the show flag. 0 for an empty name, no such row, or an
// acquisition text that names no option (its modified mark is written
// then); an operation text that names no option keeps its index.
int GetProfileRow(const CGridCtrl& grid, QString name, MParamCombo& targetChoice,
                  MParamCombo& acquisitionChoice, MParamCombo& operationChoice, bool& show);

// Empties the grid and lays out the two fixed rows; 0 when a header text or
// picture cannot be set.
int InitializeTargetGrid(CGridCtrl& grid);
// Appends a target row (lengths in metres). 0 when the grid cannot grow or
// a length cell is missing (the row then stays half made).
int AddTargetRow(CGridCtrl& grid, const QString& name, MParamCombo& reflectorChoice,
                 const double& probeRadius, const double& extraPlanarOffset,
                 const double& lateralOffset, const bool& active);
// The readers take target rows only (2 to row count - 1); 0 otherwise.
// reflectorModified is 0x80 when the operator changed the reflector;
// nameEmpty is 1 for a cleared name.
int GetTargetRow(const CGridCtrl& grid, const int& row, QString& name, QString& reflector,
                 double& probeRadius, double& extraPlanarOffset, double& lateralOffset,
                 bool& active, int& reflectorModified, int& nameEmpty);
int GetTargetRowActive(const CGridCtrl& grid, const int& row, int& active);
// 1 also for an empty reflector text.
int GetTargetRowReflectorName(const CGridCtrl& grid, const int& row, QString& reflector);
// 0 for an empty name.
int GetTargetRowTargetName(const CGridCtrl& grid, const int& row, QString& name);
// Sets the Active check of a row and answers the state it had before. A
// row whose first cell is no check cell (the picture and header rows)
// answers 0 and changes nothing.
int SetActiveTargetCheck(CGridCtrl& grid, const int& row, const bool& active);

} // namespace ProfileGrids
