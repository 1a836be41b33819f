#pragma once
// "External Weather Source": chooses one of the three external stations and
// connects it through the driver. Each row shows whether its station is the
// driver's connected one.
#include "framework/ui/dialog.h"

class TrackerLowLevel;

class DExternalWeatherSource : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3039 };
    enum {
        IDC_PERCEPTION_II = 3190,
        IDC_THOMMEN_HM30 = 3191,
        IDC_AT_METEO_STATION = 3192,
        IDC_PERCEPTION_II_STATUS = 3193,
        IDC_THOMMEN_HM30_STATUS = 3194,
        IDC_AT_METEO_STATION_STATUS = 3195,
        IDC_CONNECT = 3196
    };

    explicit DExternalWeatherSource(TrackerLowLevel* driver, QWidget* parent = nullptr);

    // The station kind selected, -1 for none; the driver presets the kind
    // of its connected station.
    int selectedKind = -1;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnConnect();
    void ShowConnectionStates();

    TrackerLowLevel* m_driver;
};
