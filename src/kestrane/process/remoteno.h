#pragma once
// Drives to a remote IFM reset position, locks there and measures the
// position as the closure baseline named after the remote.
#include "kestrane/process/homeno.h"

class RemoteNO : public HomeNO {
public:
    RemoteNO() = default;

    NotificationObject* MakeNewCopy() const override;
    void InitDialog() override;
    bool Start() override;
    // As the home's, but nothing once the dialog is gone.
    bool OnData(TkrDataSet& data) override;
};
