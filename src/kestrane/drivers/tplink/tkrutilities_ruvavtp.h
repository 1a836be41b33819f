#pragma once
// "Ruvav Utilities" of the TP-Link trackers: park the head, or initialise
// with a self test.
#include "framework/ui/dialog.h"

class RuvavTPLowLevel;

class TkrUtilities_RuvavTP : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3028;
    static constexpr int IDC_PARK = 3081;
    static constexpr int IDC_INIT_SELF_TEST = 3083;

    explicit TkrUtilities_RuvavTP(RuvavTPLowLevel* driver, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    RuvavTPLowLevel* m_driver;
};
