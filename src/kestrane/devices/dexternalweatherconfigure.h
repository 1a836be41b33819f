#pragma once
// The refraction-reset options of an external weather source: reset when
// the tracker is homed, and every so many minutes.
#include "framework/ui/dialog.h"

class DExternalWeatherConfigure : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3040 };
    enum { IDC_RESET_ON_HOME = 3200, IDC_RESET_PERIODICALLY = 3201, IDC_MINUTES = 3202 };

    explicit DExternalWeatherConfigure(QWidget* parent = nullptr);

    int resetOnHome = 0;
    int resetPeriodically = 0;
    int minutes = 0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    // The minutes count only while the periodic reset is on.
    void EnableMinutes();
};
