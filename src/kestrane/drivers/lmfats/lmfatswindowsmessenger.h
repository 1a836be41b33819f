#pragma once
// The hidden window of the ATS-L and ATS drivers: the LMF families' window
// with their point delivery, position and scan flush.
#include "kestrane/drivers/lmfcommon/lmfmessengerwindow.h"

class LmfAtsDriverBase;

class LmfAtsWindowsMessenger : public LmfMessengerWindow {
    Q_OBJECT
public:
    LmfAtsWindowsMessenger(LmfAtsDriverBase* driver, const QString& windowName);
};
