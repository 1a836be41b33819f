#pragma once
// The AT40x camera dialog: drives by velocity by default and searches with
// no radius. In retry-init mode the tracker is not started: the operator
// points the beam and closes the window for the start-up to try again.
#include "kestrane/drivers/emscon/esvideodlg.h"

class RuvavES4xxVideoDlg : public EsVideoDlg {
    Q_OBJECT
public:
    static constexpr int IDD = 3057;
    static constexpr int IDC_VELOCITY_DRIVE = 3248;
    static constexpr int IDC_FIND_REFLECTOR = 3255;
    static constexpr int IDC_MEASURE = 3256;

    RuvavES4xxVideoDlg(TrackerLowLevel* driver, bool colourCamera, bool retryInit,
                       QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    double SearchRadius() const override { return 0.0; }
    // The right button on the title bar stops a drive.
    void OnNonClientRightButton() override;

private:
    bool m_colourCamera;
    bool m_retryInit;
};
