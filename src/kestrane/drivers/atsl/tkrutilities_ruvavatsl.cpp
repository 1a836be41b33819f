#include "kestrane/drivers/atsl/tkrutilities_ruvavatsl.h"

#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"

TkrUtilities_RuvavATSL::TkrUtilities_RuvavATSL(RuvavLMFATSLLowLevel* driver, QWidget* parent)
    : LogAndShutDownUtilities(driver,
                              {IDD, "Utilities Ruvav ATS", "kestrane_TkrUtilities_RuvavATSL",
                               IDC_GENERATE_LOG_FILE, IDC_SHUT_DOWN},
                              parent),
      m_driver(driver) {}

void TkrUtilities_RuvavATSL::GenerateLogFile() {
    if (m_driver)
        m_driver->GenerateLogFile();
}
