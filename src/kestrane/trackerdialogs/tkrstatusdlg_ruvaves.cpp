/*
 * Shows the eight status indicators for one kind of driver status and lets the operator initialise
 * the tracker again. The base class drives the display, and this class supplies the flags and the
 * button.
 */
#include "kestrane/trackerdialogs/tkrstatusdlg_ruvaves.h"

#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"

TkrStatusDlg_RuvavES::TkrStatusDlg_RuvavES(TrackerLowLevel* driver, QWidget* parent)
    : EightIndicatorStatusDlg(IDD, QStringLiteral("kestrane_TkrStatusDlg_RuvavES"), driver,
                              parent) {
    addButton(IDC_INITIALIZE, QStringLiteral("Initialize"));
    addButton(IDCANCEL, QStringLiteral("Close"));
    OnCommand(IDC_INITIALIZE, [this] { OnInitialize(); });
}

std::optional<EightIndicatorStatusDlg::Flags>
TkrStatusDlg_RuvavES::ReadFlags(const TkrStatus& status) const {
    const auto* es = dynamic_cast<const RuvavESStatus*>(&status);
    // A status of another type has none of these three flags, so no reading is returned.
    if (!es)
        return std::nullopt;
    return FlagsOf(status, es->calibrationSet, es->reflectorFound, es->encodersOK);
}

void TkrStatusDlg_RuvavES::OnInitialize() {
    // The timer is stopped around the call so that no timed update falls into the initialisation.
    // It starts again even without a driver.
    m_timer.Stop();
    if (m_driver)
        m_driver->ReInitTracker(true);
    m_timer.Start(kUpdatePeriodMs);
}
