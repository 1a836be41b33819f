#pragma once
// "Ruvav 9x0 Utilities": the AT960/930's log file and shut-down.
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/trackerdialogs/logandshutdownutilities.h"

class TkrUtilities_Ruvav9x0 : public LogAndShutDownUtilitiesOf<RuvavLMFLowLevel> {
    Q_OBJECT
public:
    static constexpr int IDD = 286;
    static constexpr int IDC_GENERATE_LOG_FILE = 3387;
    static constexpr int IDC_SHUT_DOWN = 3400;

    explicit TkrUtilities_Ruvav9x0(RuvavLMFLowLevel* driver, QWidget* parent = nullptr);
};
