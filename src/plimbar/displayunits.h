#pragma once
// The length unit the fit-profile dialogs show, set through
// GFitProfileWrapper::SetLinearDisplayUnits; private to the library.
#include <QString>

struct FitDisplayUnits {
    double perInch = 1.0;
    QString name = QStringLiteral("in");
};

// The program's one setting (user-interface thread only).
FitDisplayUnits& CurrentFitDisplayUnits();
