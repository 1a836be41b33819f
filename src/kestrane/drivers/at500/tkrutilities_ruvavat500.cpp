#include "kestrane/drivers/at500/tkrutilities_ruvavat500.h"

#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"

TkrUtilities_RuvavAT500::TkrUtilities_RuvavAT500(RuvavLMFAT500LowLevel* driver, QWidget* parent)
    : LogAndShutDownUtilities(driver,
                              {IDD, "Ruvav 9x0 Utilities", "kestrane_TkrUtilities_RuvavAT500",
                               IDC_GENERATE_LOG_FILE, IDC_SHUT_DOWN},
                              parent),
      m_driver(driver) {}

bool TkrUtilities_RuvavAT500::OnInitDialog() {
    // The template is the AT960/930's; the caption is set before the texts
    // are translated.
    SetWindowText(QStringLiteral("Ruvav AT500 Utilities"));
    return LogAndShutDownUtilities::OnInitDialog();
}

void TkrUtilities_RuvavAT500::GenerateLogFile() {
    if (m_driver)
        m_driver->GenerateLogFile();
}
