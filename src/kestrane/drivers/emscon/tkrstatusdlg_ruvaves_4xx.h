#pragma once
// "emScon 401 Status": the 402 window on the AT401's template.
#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_402.h"

class TkrStatusDlg_RuvavES_4xx : public TkrStatusDlg_RuvavES_402 {
    Q_OBJECT

public:
    enum { IDD = 3055 };
    enum { IDC_INITIALIZE = 3268 };

    TkrStatusDlg_RuvavES_4xx(RuvavESBase* driver, ModelessDialogTracker& tracker,
                             QWidget* parent = nullptr);
};
