#pragma once
// "Select Auto-Proximity Profile": which profile the auto-proximity scans
// measure with, among the store's profiles of operation type "Auto
// Proximity".
#include "vantorel/profiles/dprofilechoice.h"

class DVXRequestAutoProxSelect : public DProfileChoice {
    Q_OBJECT
public:
    enum { IDD = 178 };
    enum { IDC_PROFILE_LIST = 1059 };
    static constexpr const char* kPersistKey = "vantorel_DVXRequestAutoProxSelect";

    explicit DVXRequestAutoProxSelect(QWidget* parent = nullptr);

    void FillProfileList() override;

protected:
    QString& ChosenName(MeasProfileWrapper& store) const override;
};
