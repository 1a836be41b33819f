#pragma once
// What a tracker status window shows, as tests compare it.
#include "framework/ui/dialog.h"
#include "kestrane/trackerdialogs/eightindicatorstatusdlg.h"
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavlmf_9x0.h"

#include <QList>
#include <QProgressBar>
#include <QString>
#include <utility>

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

// The eight indicators of a modal status window in their rows' order:
// initialized, calibration set, tracking, laser ready, reflector found,
// interferometer locked, motors on, encoders OK.
inline QList<int> EightShown(const Dialog& dialog) {
    using Dlg = EightIndicatorStatusDlg;
    const std::pair<int, int> pairs[] = {{Dlg::IDC_INITIALIZED_YES, Dlg::IDC_INITIALIZED_NO},
                                         {Dlg::IDC_CALIBRATION_YES, Dlg::IDC_CALIBRATION_NO},
                                         {Dlg::IDC_TRACKING_YES, Dlg::IDC_TRACKING_NO},
                                         {Dlg::IDC_LASER_YES, Dlg::IDC_LASER_NO},
                                         {Dlg::IDC_REFLECTOR_YES, Dlg::IDC_REFLECTOR_NO},
                                         {Dlg::IDC_INTERFEROMETER_YES, Dlg::IDC_INTERFEROMETER_NO},
                                         {Dlg::IDC_MOTORS_YES, Dlg::IDC_MOTORS_NO},
                                         {Dlg::IDC_ENCODERS_YES, Dlg::IDC_ENCODERS_NO}};
    QList<int> shown;
    for (const auto& [yes, no] : pairs)
        shown.append(PairShown(dialog, yes, no));
    return shown;
}
