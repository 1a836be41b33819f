/*
 * Adapts the shared camera dialog to the AT40x: its own control ids, a colour picture where the
 * camera has one, and a reduced form for retrying the start-up.
 */
#include "kestrane/drivers/emscon/ruvaves4xxvideodlg.h"

#include "ulvo/ulvolang.h"
#include "vendor/ltvideo/ltvideo2ctrl.h"

RuvavES4xxVideoDlg::RuvavES4xxVideoDlg(TrackerLowLevel* driver, bool colourCamera, bool retryInit,
                                       QWidget* parent)
    : EsVideoDlg(IDD, driver, {IDC_VELOCITY_DRIVE, IDC_FIND_REFLECTOR, IDC_MEASURE}, velocityDrive,
                 parent),
      m_colourCamera(colourCamera), m_retryInit(retryInit) {}

bool RuvavES4xxVideoDlg::OnInitDialog() {
    // Runs before the base fills in the unit name and the title is set; those texts are translated
    // separately.
    UlvoLang.Translate(this, 1);
    EsVideoDlg::OnInitDialog();
    if (m_colourCamera)
        VideoControl()->SetColour(1);
    // Search and measurement are hidden here, which leaves pointing the beam.
    if (m_retryInit) {
        ShowItem(IDC_FIND_REFLECTOR, false);
        ShowItem(IDC_MEASURE, false);
        SetWindowText(Tr("Point Beam then Close Window to Retry Init"));
    } else {
        SetWindowText(Tr("AT40x Overview Camera"));
    }
    return true;
}

void RuvavES4xxVideoDlg::OnNonClientRightButton() {
    StopDrive();
}
