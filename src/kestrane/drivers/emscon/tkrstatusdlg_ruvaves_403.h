#pragma once
// "emScon 403 Status": the 402 window on the AT403's template.
#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_402.h"

class TkrStatusDlg_RuvavES_403 : public TkrStatusDlg_RuvavES_402 {
    Q_OBJECT

public:
    enum { IDD = 285 };
    enum { IDC_INITIALIZE = 3378 };

    TkrStatusDlg_RuvavES_403(RuvavESBase* driver, ModelessDialogTracker& tracker,
                             QWidget* parent = nullptr);
};
