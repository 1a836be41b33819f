#include "kestrane/drivers/lmf9x0/tkrutilities_ruvav9x0.h"

TkrUtilities_Ruvav9x0::TkrUtilities_Ruvav9x0(RuvavLMFLowLevel* driver, QWidget* parent)
    : LogAndShutDownUtilitiesOf(driver,
                                {IDD, "Ruvav 9x0 Utilities", "kestrane_TkrUtilities_Ruvav9x0",
                                 IDC_GENERATE_LOG_FILE, IDC_SHUT_DOWN},
                                parent) {}
