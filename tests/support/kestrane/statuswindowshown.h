#pragma once
// What a tracker status window shows, as tests compare it.
#include "framework/ui/dialog.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavlmf_9x0.h"

#include <QProgressBar>
#include <QString>

// The value a battery bar shows, -1 for no bar.
inline int BatteryBarValue(const Dialog& dialog, int id) {
    const auto* bar = qobject_cast<const QProgressBar*>(dialog.GetDlgItem(id));
    return bar ? bar->value() : -1;
}

// 1 the pair's yes icon shows, 0 its no icon, -1 neither or both.
inline int PairShown(const Dialog& dialog, int yesId, int noId) {
    const bool yes = !dialog.GetDlgItem(yesId)->isHidden();
    const bool no = !dialog.GetDlgItem(noId)->isHidden();
    return yes != no ? int(yes) : -1;
}

// A power-supply window's bar, 'text' and power source.
inline QString PowerShown(const Dialog& window) {
    using Window = TkrStatusDlg_RuvavLMF_9x0;
    return QStringLiteral("%1 '%2' %3")
        .arg(BatteryBarValue(window, Window::IDC_BATTERY_BAR))
        .arg(window.GetDlgItemText(Window::IDC_BATTERY_TEXT),
             window.GetDlgItemText(Window::IDC_POWER_SOURCE));
}
