// The camera's parameters, its view and the camera dialogs.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvaves4xxvideodlg.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/drivers/emscon/ruvavesvideodlg.h"
#include "ulvo/ulvolang.h"
#include "vendor/ltvideo/ltvideo2ctrl.h"

using namespace EsCodec;

// The tracker answers the camera values in the order the sliders do not
// use: the first two change places both ways, so each value goes back to
// the place on the wire it came from.
bool RuvavESBase::QueryControllerState(int& first, int& second, int& third) {
    if (!EsGetCameraParameters())
        return false;
    first = cameraValues[1];
    second = cameraValues[0];
    third = cameraValues[2];
    return true;
}

bool RuvavESBase::SendControllerSetting(int& first, int& second, int& third) {
    return EsSetCameraParameters(second, first, third);
}

bool RuvavESBase::QueryControllerFlag() {
    abortFlag = false;
    return EsOpenCameraView(3.0);
}

// The video control plays through a library loaded on first use; nothing is
// installed or registered here.
bool RuvavESBase::EnsureVideoControlRegistered(bool showErrors) {
    QString reason;
    if (CLtvideo2ctrl1::CanLoadPlayer(&reason))
        return true;
    AppLog::Warning(QStringLiteral("%1: the camera's video player cannot be loaded: %2")
                        .arg(trackerName, reason));
    if (showErrors)
        AfxMessageBox(Tr("Could not register the current LTVideo2.ocx."), MB_ICONERROR);
    return false;
}

void RuvavESBase::RunCameraDialog(bool retryInit) {
    if (m_profile.hasMouseDrive) {
        RuvavESVideoDlg dialog(this);
        dialog.DoModal();
    } else {
        RuvavES4xxVideoDlg dialog(this, m_profile.colourCamera, retryInit);
        dialog.DoModal();
    }
}

bool RuvavESBase::PopCameraView() {
    if (!EnsureVideoControlRegistered(true))
        return false;
    if (m_profile.cameraViewSwitchesCameraOn) {
        if (systemSettings.cameraEnabled == 0) {
            // The camera is switched on with the tracker holding its
            // position at a beam break, whatever it did before.
            SystemSettings switches = SwitchesToSend();
            switches.holdPositionOnBeamBreak = 1;
            switches.cameraEnabled = 1;
            if (!SendSwitches(switches))
                return false;
        }
    } else if (lastGoodPosition.x > 0.0) {
        settings.admSearchSeedDistance = lastGoodPosition.x;
    }
    abortFlag = false;
    cameraViewOpen = true;
    if (!EsOpenCameraView(m_profile.cameraViewTimeout)) {
        cameraViewOpen = false;
        return false;
    }
    RunCameraDialog(false);
    cameraViewOpen = false;
    return true;
}

bool RuvavESBase::PopDriveADMUI() {
    if (m_profile.hasMouseDrive)
        return PopMouseDriveDialog();
    if (!EnsureVideoControlRegistered(true))
        return false;
    if (lastGoodPosition.x > 0.0)
        settings.admSearchSeedDistance = lastGoodPosition.x;
    abortFlag = false;
    cameraViewOpen = true;
    // Unlike the camera view, a command that cannot be sent ends it at once.
    if (!WaitOnFlag(Command(cmdOpenCameraView), PendingFlag(cmdOpenCameraView),
                    m_profile.cameraViewTimeout, true, true)) {
        cameraViewOpen = false;
        return false;
    }
    RunCameraDialog(!GetTkrStatus().started);
    cameraViewOpen = false;
    return GetTkrStatus().validDistance;
}
