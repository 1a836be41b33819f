#pragma once
// The AT9xx's camera dialog: jogs by default, searches with the settings'
// radius and stops a drive on closing while the tracker has no distance.
#include "kestrane/drivers/emscon/esvideodlg.h"

class RuvavESVideoDlg : public EsVideoDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 3011;
    static constexpr int IDC_VELOCITY_DRIVE = 3106;
    static constexpr int IDC_FIND_REFLECTOR = 3299;
    static constexpr int IDC_MEASURE = 3300;

    explicit RuvavESVideoDlg(TrackerLowLevel* driver, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    double SearchRadius() const override;
    void OnClosing() override;
};
