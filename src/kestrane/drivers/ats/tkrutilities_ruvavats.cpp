#include "kestrane/drivers/ats/tkrutilities_ruvavats.h"

TkrUtilities_RuvavATS::TkrUtilities_RuvavATS(RuvavLMFATSLowLevel* driver, QWidget* parent)
    : LogAndShutDownUtilitiesOf(driver,
                                {IDD, "Utilities Ruvav ATS", "kestrane_TkrUtilities_RuvavATS",
                                 IDC_GENERATE_LOG_FILE, IDC_SHUT_DOWN},
                                parent) {}
