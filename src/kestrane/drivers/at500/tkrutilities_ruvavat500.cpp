#include "kestrane/drivers/at500/tkrutilities_ruvavat500.h"

TkrUtilities_RuvavAT500::TkrUtilities_RuvavAT500(RuvavLMFAT500LowLevel* driver, QWidget* parent)
    : LogAndShutDownUtilitiesOf(driver,
                                {IDD, "Ruvav 9x0 Utilities", "kestrane_TkrUtilities_RuvavAT500",
                                 IDC_GENERATE_LOG_FILE, IDC_SHUT_DOWN},
                                parent) {}

bool TkrUtilities_RuvavAT500::OnInitDialog() {
    // The template is the AT960/930's; the caption is set before the texts
    // are translated.
    SetWindowText(QStringLiteral("Ruvav AT500 Utilities"));
    return LogAndShutDownUtilitiesOf::OnInitDialog();
}
