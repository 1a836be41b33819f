#pragma once
// "Ruvav AT500 Utilities": the AT500's log file and shut-down, on the
// AT960/930's template under a caption of its own.
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/trackerdialogs/logandshutdownutilities.h"

class TkrUtilities_RuvavAT500 : public LogAndShutDownUtilitiesOf<RuvavLMFAT500LowLevel> {
    Q_OBJECT
public:
    static constexpr int IDD = 286;
    static constexpr int IDC_GENERATE_LOG_FILE = 3387;
    static constexpr int IDC_SHUT_DOWN = 3400;

    explicit TkrUtilities_RuvavAT500(RuvavLMFAT500LowLevel* driver, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
