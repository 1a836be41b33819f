#pragma once
// The fit dialog: shows a fit's points with their deviations, lets the
// operator leave points out, pick and edit the fit profile (from the
// compatible profiles of the store) and fit again, and accept the result.
// OK needs a successful fit; it then copies the profile the fit used back
// into the store's profile of that name and selects it there. Cancel leaves
// the store as it was (the fit keeps the operator's changes).
#include "framework/ui/dialog.h"

class GeomFit;
class GFitProfileWrapper;
class QPlainTextEdit;
class QTableWidget;

class DBaseFitDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3100 };
    enum {
        IDC_FIT_PROFILE = 3131,
        IDC_PROFILE_SETTINGS = 3132,
        IDC_POINTS = 3133,
        IDC_FIT = 3134,
        IDC_RESULTS = 3135,
    };
    // Columns of the point table.
    enum { ColumnUse = 0, ColumnName, ColumnX, ColumnY, ColumnZ, ColumnDeviation, ColumnCount };

    DBaseFitDlg(GeomFit& fit, GFitProfileWrapper& profiles, QWidget* parent = nullptr);

    // Runs the dialog modally. fitOnOpen fits before the dialog shows;
    // profileIndex names the store's profile to start with (-1: the fit's
    // own profile). Answers 1 when the operator accepted, 0 otherwise.
    int PopDialogModal(bool fitOnOpen, int profileIndex);

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillProfiles();
    void OnProfileChosen();
    void OnProfileSettings();
    void RunFit();
    void ShowPoints();
    void ShowResults();
    void OnPointChanged(int row, int column);
    // The store's index of the chosen profile, -1 for the fit's own.
    int ChosenProfile() const;

    GeomFit& m_fit;
    GFitProfileWrapper& m_profiles;
    QTableWidget* m_points;
    QPlainTextEdit* m_results;
    bool m_fitOnOpen = true;
    bool m_filling = false;
};
