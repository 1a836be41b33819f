#include "kestrane/drivers/atsl/tkrutilities_ruvavatsl.h"

TkrUtilities_RuvavATSL::TkrUtilities_RuvavATSL(RuvavLMFATSLLowLevel* driver, QWidget* parent)
    : LogAndShutDownUtilitiesOf(driver,
                                {IDD, "Utilities Ruvav ATS", "kestrane_TkrUtilities_RuvavATSL",
                                 IDC_GENERATE_LOG_FILE, IDC_SHUT_DOWN},
                                parent) {}
