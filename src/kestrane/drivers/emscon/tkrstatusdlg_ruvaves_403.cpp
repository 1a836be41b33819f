#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_403.h"

TkrStatusDlg_RuvavES_403::TkrStatusDlg_RuvavES_403(RuvavESBase* driver,
                                                   ModelessDialogTracker& tracker, QWidget* parent)
    : TkrStatusDlg_RuvavES_402(IDD, QStringLiteral("emScon 403 Status"),
                               QStringLiteral("kestrane_TkrStatusDlg_RuvavES_403"), IDC_INITIALIZE,
                               driver, tracker, parent) {}
