#pragma once
// "Utilities Ruvav Total Station": power the station off, or reopen its
// line.
#include "framework/ui/dialog.h"

class RuvavTotalStationLowLevel;

class TkrUtilities_RuvavTotalStation : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3427;
    static constexpr int IDC_POWER_OFF = 3428;
    static constexpr int IDC_RESET_SERIAL_PORT = 3429;

    explicit TkrUtilities_RuvavTotalStation(RuvavTotalStationLowLevel* driver,
                                            QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;

private:
    RuvavTotalStationLowLevel* m_driver;
};
