#pragma once
// Turns the tracker to its other face under the progress dialog.
#include "kestrane/process/notificationobject.h"

class ChangeFaceNO : public NotificationObject {
public:
    ChangeFaceNO() = default;
    ~ChangeFaceNO() override = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
};
