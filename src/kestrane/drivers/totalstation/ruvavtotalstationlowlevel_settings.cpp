// The station's own settings: the tilt compensator as the station reports it
// and the driver's options, edited in "Total Station Settings".
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/drivers/totalstation/tkrsettingsdlg_totalstation.h"

void RuvavTotalStationLowLevel::PopTrackerSpecificSettingsDlg() {
    const Reply reply = Request(GeoCom::TiltCompensatorState());
    int on = 0;
    // If the station does not answer, the last known state is kept and shown. Only the value 1
    // counts as on.
    if (reply.Ok() && GeoCom::FieldReader(reply.fields).NextInt(on))
        levelCompOn = on == 1;

    TkrSettingsDlg_TotalStation dialog(this);
    dialog.tiltCompensator = levelCompOn ? 1 : 0;
    dialog.anglesOnly = anglesOnly;
    dialog.lockFlyMode = lockFlyMode;
    dialog.laserAfterTrackingLoss = laserAfterTrackingLoss;
    dialog.pointAtWithLaser = pointAtWithLaser;
    dialog.pauseDuringTwoFace = pauseDuringTwoFace ? 1 : 0;
    dialog.swing = swing;
    dialog.atr = atr ? 1 : 0;
    // Cancelling copies nothing back, but the compensator state just read from the station stays
    // in levelCompOn.
    if (dialog.DoModal() != IDOK)
        return;
    laserAfterTrackingLoss = dialog.laserAfterTrackingLoss;
    pointAtWithLaser = dialog.pointAtWithLaser;
    lockFlyMode = dialog.lockFlyMode;
    swing = dialog.swing;
    pauseDuringTwoFace = dialog.pauseDuringTwoFace != 0;
    atr = dialog.atr != 0;
    // These two options go through their setters, unlike the fields above, which are plain
    // assignments. They come last, after the other options have taken their new values.
    SetLevelCompOn(dialog.tiltCompensator != 0, false, true);
    SetAnglesOnly(dialog.anglesOnly != 0);
}
