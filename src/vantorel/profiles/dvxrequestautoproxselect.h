#pragma once
// "Select Auto-Proximity Profile": which profile the auto-proximity scans
// measure with, among the store's profiles of operation type "Auto
// Proximity". OK keeps the chosen name in the store.
#include "framework/ui/dialog.h"

class DVXRequestAutoProxSelect : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 178 };
    enum { IDC_PROFILE_LIST = 1059 };
    static constexpr const char* kPersistKey = "vantorel_DVXRequestAutoProxSelect";

    explicit DVXRequestAutoProxSelect(QWidget* parent = nullptr);

    // Opens in the user-interface font.
    int DoModal();
    void FillProfileList();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
};
