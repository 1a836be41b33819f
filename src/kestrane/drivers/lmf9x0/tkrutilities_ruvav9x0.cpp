#include "kestrane/drivers/lmf9x0/tkrutilities_ruvav9x0.h"

#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

TkrUtilities_Ruvav9x0::TkrUtilities_Ruvav9x0(RuvavLMFLowLevel* driver, QWidget* parent)
    : LogAndShutDownUtilities(driver,
                              {IDD, "Ruvav 9x0 Utilities", "kestrane_TkrUtilities_Ruvav9x0",
                               IDC_GENERATE_LOG_FILE, IDC_SHUT_DOWN},
                              parent),
      m_driver(driver) {}

void TkrUtilities_Ruvav9x0::GenerateLogFile() {
    if (m_driver)
        m_driver->GenerateLogFile();
}
