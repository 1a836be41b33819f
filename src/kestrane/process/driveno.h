#pragma once
// Points or drives the tracker as its drive instructions say: point without
// lock, point and lock with or without waiting for the target, an ADM drive
// and search, an ADM search where the beam points, or the driver's service
// step for the process that runs. One driver call.
#include "kestrane/process/notificationobject.h"

class DriveNO : public NotificationObject {
public:
    DriveNO() = default;
    ~DriveNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    // The host's pause while the drive runs: waits until the driver reports
    // the position stable. False without a dialog, or when the dialog closes
    // during the wait; the end then stays as whoever closed it set it.
    bool PauseProcessAndWaitForStable() override;
};
