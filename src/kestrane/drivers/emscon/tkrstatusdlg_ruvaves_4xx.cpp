#include "kestrane/drivers/emscon/tkrstatusdlg_ruvaves_4xx.h"

TkrStatusDlg_RuvavES_4xx::TkrStatusDlg_RuvavES_4xx(RuvavESBase* driver,
                                                   ModelessDialogTracker& tracker, QWidget* parent)
    : TkrStatusDlg_RuvavES_402(IDD, QStringLiteral("emScon 401 Status"),
                               QStringLiteral("kestrane_TkrStatusDlg_RuvavES_4xx"), IDC_INITIALIZE,
                               driver, tracker, parent) {}
