#pragma once
// "Utilities Ruvav ATS": the ATS's log file and shut-down.
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "kestrane/trackerdialogs/logandshutdownutilities.h"

class TkrUtilities_RuvavATS : public LogAndShutDownUtilitiesOf<RuvavLMFATSLowLevel> {
    Q_OBJECT
public:
    static constexpr int IDD = 287;
    static constexpr int IDC_GENERATE_LOG_FILE = 3388;
    static constexpr int IDC_SHUT_DOWN = 3401;

    explicit TkrUtilities_RuvavATS(RuvavLMFATSLowLevel* driver, QWidget* parent = nullptr);
};
