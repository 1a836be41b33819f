#pragma once
// The units dialog: the user picks the length, angle, temperature, pressure
// and level-angle units. The caller hands in the current indices and takes
// them back after OK.
#include "framework/ui/dialog.h"

class DSetUnits : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 279 };
    enum {
        IDC_LINEAR_UNITS = 1086,
        IDC_ANGULAR_UNITS = 1087,
        IDC_TEMPERATURE_UNITS = 1088,
        IDC_PRESSURE_UNITS = 1089,
        IDC_LEVEL_ANGULAR_UNITS = 1090
    };

    explicit DSetUnits(QWidget* parent = nullptr);

    int distunit = 1;
    int angunit = 0;
    int tempunit = 1;
    int pressunit = 2;
    int levelangunit = 5;

protected:
    bool OnInitDialog() override;

private:
    // Translated entries in index order, with the current one selected.
    void FillCombo(int id, const QStringList& entries, int current);
    // Remembers a selection the moment it changes; the indices of combos the
    // user leaves alone stay as they came in.
    void Track(int id, int& index);
};
