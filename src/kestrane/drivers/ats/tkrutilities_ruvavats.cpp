#include "kestrane/drivers/ats/tkrutilities_ruvavats.h"

#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"

TkrUtilities_RuvavATS::TkrUtilities_RuvavATS(RuvavLMFATSLowLevel* driver, QWidget* parent)
    : LogAndShutDownUtilities(driver,
                              {IDD, "Utilities Ruvav ATS", "kestrane_TkrUtilities_RuvavATS",
                               IDC_GENERATE_LOG_FILE, IDC_SHUT_DOWN},
                              parent),
      m_driver(driver) {}

void TkrUtilities_RuvavATS::GenerateLogFile() {
    if (m_driver)
        m_driver->GenerateLogFile();
}
