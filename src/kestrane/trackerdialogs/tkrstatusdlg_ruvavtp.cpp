/*
 * Supplies the flags of one kind of driver status to the shared eight-indicator window, which does
 * the displaying. Its one button is Close.
 */
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvavtp.h"

#include "kestrane/core/tkrstatus.h"

TkrStatusDlg_RuvavTP::TkrStatusDlg_RuvavTP(TrackerLowLevel* driver, QWidget* parent)
    : EightIndicatorStatusDlg(IDD, QStringLiteral("kestrane_TkrStatusDlg_RuvavTP"), driver,
                              parent) {
    addButton(IDCANCEL, QStringLiteral("Close"));
}

std::optional<EightIndicatorStatusDlg::Flags>
TkrStatusDlg_RuvavTP::ReadFlags(const TkrStatus& status) const {
    const auto* tp = dynamic_cast<const RuvavTPStatus*>(&status);
    // A status of another type yields no flags instead of being read as this one.
    if (!tp)
        return std::nullopt;
    return FlagsOf(status, tp->calibrationSet, tp->reflectorFound, tp->encodersOK);
}
