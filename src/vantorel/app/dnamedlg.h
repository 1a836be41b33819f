#pragma once
// Asks the operator for a name. The caller may set the caption, the prompt
// and a preset name before running it, and reads the name afterwards: OK
// takes the edited text, any other ending keeps the name as it was set.
#include "framework/ui/dialog.h"

class QHideEvent;
class QShowEvent;

class DNameDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 229 };
    enum { IDC_NAME = 18453, IDC_PROMPT = 1122 };

    explicit DNameDlg(QWidget* parent = nullptr);

    // Opens in the user-interface font.
    int DoModal();

    QString caption;
    QString prompt;
    QString name;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
