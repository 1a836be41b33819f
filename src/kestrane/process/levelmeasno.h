#pragma once
// Takes a gravity reference (level) measurement and hands the level frame
// to the caller's result processor.
#include "kestrane/process/notificationobject.h"

class LevelMeasNO : public NotificationObject {
public:
    LevelMeasNO() = default;
    ~LevelMeasNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    // True when the driver measured the frame and the processor took it.
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
};
