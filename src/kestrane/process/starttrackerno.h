#pragma once
// Connects and starts the instrument under the progress dialog. The driver's
// own start does the work; the process frames it with texts and tells the
// operator when the instrument will use manually entered weather.
#include "kestrane/process/notificationobject.h"

class StartTrackerNO : public NotificationObject {
public:
    StartTrackerNO() = default;
    ~StartTrackerNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    // The driver's start; with manual weather a modal notice waits for the
    // operator before the dialog closes.
    bool Start() override;
};
