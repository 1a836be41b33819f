#pragma once
// "RuvavES Utilities" of the AT9xx emScon trackers: park the head, initialise
// with a self test, and watch a 6D target's position and orientation in a
// window of its own, one at a time, that closes with the menu.
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"

class RuvavESBase;

class TkrUtilities_RuvavES : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3029;
    static constexpr int IDC_PARK = 3081;
    static constexpr int IDC_INIT_SELF_TEST = 3083;
    static constexpr int IDC_6D_DATA_WATCH = 3143;

    explicit TkrUtilities_RuvavES(RuvavESBase* driver, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    void On6DDataWatch();

    RuvavESBase* m_driver;
    // Keeps the 6D watch; its window closes when the menu goes.
    ModelessDialogTracker m_watchTracker;
};
