#pragma once
// "Ruvav AT500 Utilities": the AT500's log file and shut-down, on the
// AT960/930's template under a caption of its own.
#include "kestrane/trackerdialogs/logandshutdownutilities.h"

class RuvavLMFAT500LowLevel;

class TkrUtilities_RuvavAT500 : public LogAndShutDownUtilities {
    Q_OBJECT
public:
    static constexpr int IDD = 286;
    static constexpr int IDC_GENERATE_LOG_FILE = 3387;
    static constexpr int IDC_SHUT_DOWN = 3400;

    explicit TkrUtilities_RuvavAT500(RuvavLMFAT500LowLevel* driver, QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
    void GenerateLogFile() override;

private:
    RuvavLMFAT500LowLevel* m_driver;
};
