#pragma once
// The AT500 driver's hidden window: the LMF families' window with its point
// delivery and single measurement; it buffers no scans.
#include "kestrane/drivers/lmfcommon/lmfmessengerwindow.h"

class RuvavLMFBase;

class LMFWindowsMessengerBase : public LmfMessengerWindow {
    Q_OBJECT
public:
    explicit LMFWindowsMessengerBase(RuvavLMFBase* driver);
};
