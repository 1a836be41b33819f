#pragma once
// "Utilities Ruvav ATS" of the ATS-L: its log file and shut-down.
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/trackerdialogs/logandshutdownutilities.h"

class TkrUtilities_RuvavATSL : public LogAndShutDownUtilitiesOf<RuvavLMFATSLLowLevel> {
    Q_OBJECT
public:
    static constexpr int IDD = 3474;
    static constexpr int IDC_GENERATE_LOG_FILE = 3388;
    static constexpr int IDC_SHUT_DOWN = 3401;

    explicit TkrUtilities_RuvavATSL(RuvavLMFATSLLowLevel* driver, QWidget* parent = nullptr);
};
