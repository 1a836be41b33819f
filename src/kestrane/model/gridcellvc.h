#pragma once
// GridCellVC: the numeric grid cell of coordinates and lengths. It keeps the
// value, the last text it was given and a display precision, and shows the
// value with that many decimals.
//
// Beside the value it shows, it keeps the exact value last given to it, so
// that a value that passes through a grid unedited comes back unchanged:
// readers take GetScaledValue, which answers the exact value for a cell not
// marked modified and the shown value only for an edited one.
#include "framework/grid/gridcell.h"

#include <QString>

class GridCellVC : public CGridCell {
    DECLARE_DYNCREATE(GridCellVC)
public:
    GridCellVC();
    ~GridCellVC() override;

    // A text of digits with at most one ".", one "-" and one "+" gives the
    // value read from it (a text without a number keeps the value) and
    // shows it with the precision; an empty text shows empty and keeps the
    // value. Any other text changes nothing. The cell is marked modified.
    void SetText(const QString& text) override;
    // Refuses the texts SetText does not take.
    bool ValidateEdit(const QString& text) override;
    // The value rounded to the precision, as shown; the cell is marked
    // modified. Row writers set the precision first and clear the modified
    // flag afterwards.
    void SetValue(const double& value);
    // SetValue(base / factor), remembering base itself for GetScaledValue.
    void SetScaledValue(double base, double factor);

    double GetValue() const { return m_dValue; }
    QString GetValueText() const { return m_strValue; }
    int GetPrecision() const { return m_nPrecision; }
    void SetPrecision(int precision) { m_nPrecision = precision; }
    // The value last given by SetValue or by a text that changed the value.
    double GetExactValue() const { return m_dExact; }
    // The value times factor: for an edited cell the value shown; otherwise
    // the exact value (base itself when given with this factor).
    double GetScaledValue(double factor) const;

    static bool IsValidText(const QString& text);

private:
    double m_dValue = 0.0;
    QString m_strValue;
    int m_nPrecision = 4;
    double m_dExact = 0.0;
    double m_dBase = 0.0;
    double m_dBaseFactor = 0.0; // 0: no base kept
};
