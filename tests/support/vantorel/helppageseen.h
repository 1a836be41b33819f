#pragma once
// While alive, closes every help dialog that opens and records its caption
// and page.
#include "framework/ui/dialogscript.h"
#include "vantorel/results/htmlhelpdlg.h"

#include <QString>

struct HelpPageSeen {
    QString caption;
    QString page;
    DialogScript script{HTMLHelpDlg::IDD, [this](Dialog& shown) {
                            caption = shown.GetWindowText();
                            page = static_cast<HTMLHelpDlg&>(shown).page;
                            shown.reject();
                        }};
};
