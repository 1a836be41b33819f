/*
 * Shows how the tracker is powered, with a battery bar, a text beside it and the name of the
 * source. Update fetches a reading from the driver, ShowPower turns its code into a display, and
 * ShowBattery writes the three controls together so they stay consistent. Derived windows reuse
 * the controls and override ShowPower alone.
 */
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavlmf_9x0.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/trackerdialogs/statusindicators.h"
#include "ulvo/ulvolang.h"

TkrStatusDlg_RuvavLMF_9x0::TkrStatusDlg_RuvavLMF_9x0(TrackerLowLevel* driver,
                                                     ModelessDialogTracker& tracker,
                                                     QWidget* parent)
    : TkrStatusDlg_RuvavLMF_9x0(QStringLiteral("kestrane_TkrStatusDlg_RuvavLMF_9x0"), driver,
                                tracker, parent) {
    SetWindowText(QStringLiteral("Ruvav AT9x0 Status"));
}

// Sets no caption, so each constructor that delegates here or derives from it must set its own.
TkrStatusDlg_RuvavLMF_9x0::TkrStatusDlg_RuvavLMF_9x0(const QString& persistKey,
                                                     TrackerLowLevel* driver,
                                                     ModelessDialogTracker& tracker,
                                                     QWidget* parent)
    : ModelessStatusDlg(IDD, persistKey, driver, tracker, kUpdatePeriodMs, parent) {
    addGroup(IDC_POWER_GROUP, QStringLiteral("Power Supply"), Place{0, 0});
    StatusIndicators::AddBatteryBar(*this, IDC_BATTERY_BAR, Place{0, 0, 2, 1, IDC_POWER_GROUP});
    addStatic(IDC_BATTERY_TEXT, QString(), Place{0, 1, 1, 1, IDC_POWER_GROUP});
    addStatic(IDC_POWER_SOURCE, QStringLiteral("Battery %"), Place{1, 1, 1, 1, IDC_POWER_GROUP});
    addButton(IDCANCEL, QStringLiteral("Close"));
}

// IsClosing is asked after the fetch, because the window may have begun to close by the time the
// driver answers. When a fetch fails, the last reading stays on display.
void TkrStatusDlg_RuvavLMF_9x0::Update() {
    int percent = 0;
    int code = 0;
    if (!m_driver || !m_driver->FetchControllerData(percent, code) || IsClosing())
        return;
    ShowPower(percent, code);
}

// The percentage counts for code 1 alone: 57 with code 1 gives a bar at 57 and the text "57",
// while 57 with code 0 gives an empty bar, no text and "Mains".
void TkrStatusDlg_RuvavLMF_9x0::ShowPower(int percent, int code) {
    switch (code) {
    case 0:
        ShowBattery(0, QString(), "Mains");
        break;
    case 1:
        ShowBattery(percent, QString::asprintf("%d", percent), "Battery %");
        break;
    case 2:
        ShowBattery(0, QString(), "POE");
        break;
    case 3:
        ShowBattery(0, QStringLiteral("!"), "Battery Problem");
        break;
    default:
        break;
    }
}

// The source arrives as the untranslated text and is translated here, so callers pass the English
// wording.
void TkrStatusDlg_RuvavLMF_9x0::ShowBattery(int bar, const QString& text, const char* source) {
    StatusIndicators::SetBatteryBar(*this, IDC_BATTERY_BAR, bar);
    SetDlgItemText(IDC_BATTERY_TEXT, text);
    SetDlgItemText(IDC_POWER_SOURCE, Tr(source));
}
