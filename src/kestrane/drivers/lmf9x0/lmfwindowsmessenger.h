#pragma once
// The AT960/930 driver's hidden window: the LMF families' window with its
// point hand-off, latest position and scanner clouds.
#include "kestrane/drivers/lmfcommon/lmfmessengerwindow.h"

class RuvavLMFLowLevel;

class LMFWindowsMessenger : public LmfMessengerWindow {
    Q_OBJECT
public:
    explicit LMFWindowsMessenger(RuvavLMFLowLevel* driver);
};
