#pragma once
// Manual weather entry: temperature, pressure and humidity. The caller
// fills the values in display units and a note (when they were last set),
// and converts the values back after OK.
#include "framework/ui/dialog.h"

#include <QString>

class WeatherManualInputDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3024 };
    enum {
        IDC_TEMPERATURE = 1030,
        IDC_PRESSURE = 1031,
        IDC_HUMIDITY = 1032,
        IDC_NOTE = 3079,
        IDC_TEMPERATURE_UNITS = 3080,
        IDC_PRESSURE_UNITS = 3081
    };

    explicit WeatherManualInputDlg(QWidget* parent = nullptr);

    double temperature = 0.0; // display unit
    double pressure = 0.0;    // display unit
    double humidity = 0.0;    // percent
    QString note;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
};
