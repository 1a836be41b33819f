#pragma once
// "Set Quick Select": which of the four quick-select slots a profile takes.
// The choice is 0 to 3 for slots 1 to 4, -1 for none; after the dialog it
// holds the operator's choice on OK and the initial one otherwise.
#include "vantorel/app/vantoreldialog.h"

class DSetMPQuickSelect : public VantorelDialog {
    Q_OBJECT
public:
    enum { IDD = 204 };
    enum { IDC_SLOT1 = 1081, IDC_SLOT2 = 1082, IDC_SLOT3 = 1083, IDC_SLOT4 = 1084 };
    static constexpr const char* kPersistKey = "vantorel_setmpqsdlg";

    explicit DSetMPQuickSelect(int initialChoice, QWidget* parent = nullptr);

    int choice;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
};
