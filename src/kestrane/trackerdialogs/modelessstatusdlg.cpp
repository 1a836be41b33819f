/*
 * Runs a status window that reads its driver once on opening and then tick by tick: a tick stops
 * the timer, updates, and starts it again only if the window still exists. KeepAliveDuring counts
 * the driver calls in progress, and PostNcDestroy looks at that count to delete the object at once
 * or leave the deletion to the last call returning.
 */
#include "kestrane/trackerdialogs/modelessstatusdlg.h"

#include "kestrane/dialogs/trackerdialoglook.h"
#include "ulvo/dlgfontcode.h"

ModelessStatusDlg::ModelessStatusDlg(int idd, const QString& persistKey, TrackerLowLevel* driver,
                                     ModelessDialogTracker& tracker, int periodMs, QWidget* parent)
    : Dialog(idd, parent), ModelessDialogHelper(tracker, this), m_driver(driver),
      m_timer([this] { OnTimer(kUpdateTimer); }), m_period(periodMs) {
    SetPersistKey(persistKey);
}

ModelessStatusDlg::~ModelessStatusDlg() = default;

bool ModelessStatusDlg::Open() {
    return DlgFontCode::PreModelessWithFont(this);
}

bool ModelessStatusDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    ApplyTrackerDialogLook(*this, TrackerDialogLook{true, true, false});
    KeepAliveDuring([this] { Update(); });
    if (m_closing) {
        // Closed inside the first update: the window is not shown.
        EndDialog(IDCANCEL);
        return false;
    }
    StartTimer();
    return true;
}

void ModelessStatusDlg::OnTimer(UINT_PTR id) {
    if (id != kUpdateTimer || m_closing)
        return;
    // Stopped before the update, so that messages pumped by a slow driver call do not bring in
    // further ticks.
    m_timer.Stop();
    // A tick inside driver calls of the window: they start the timer again.
    if (m_driverCalls > 0)
        return;
    KeepAliveDuring([this] { Update(); });
    if (!m_closing)
        StartTimer();
}

void ModelessStatusDlg::KeepAliveDuring(const std::function<void()>& calls) {
    ++m_driverCalls;
    calls();
    // Only the outermost call deletes: with two calls nested the count goes 2, 1, 0, and a window
    // destroyed meanwhile is deleted at 0.
    if (--m_driverCalls == 0 && m_deleteAfterCalls)
        deleteLater();
}

void ModelessStatusDlg::OnOK() {}

void ModelessStatusDlg::OnCancel() {
    if (ModelessDialogTracker* tracker = GetTracker())
        tracker->CloseDialog();
    else
        DestroyWindow();
}

void ModelessStatusDlg::PostNcDestroy() {
    m_closing = true;
    m_timer.Stop();
    if (m_driverCalls > 0)
        m_deleteAfterCalls = true;
    else
        deleteLater();
}
