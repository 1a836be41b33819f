/*
 * Shows a modeless window that polls a shared flag and goes away once the flag drops. OnInitDialog
 * starts the timer, timerEvent passes its ticks to OnTimer, and OnTimer either closes the window
 * or starts the next wait. The dropped flag, the stop button and Esc all lead to Close, and
 * PostNcDestroy then schedules the object's deletion.
 */
#include "kestrane/core/dmodelesstester.h"

#include "framework/ui/sharedicons.h"
#include "kestrane/core/trackerwrapperowner.h"
#include "kestrane/core/ubmessenger.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/ulvolang.h"

#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QTimerEvent>

namespace {

const QString kAppIcon = QStringLiteral(":/icons/128.png");

} // namespace

DModelessTester::DModelessTester(ModelessDialogTracker& tracker, TrackerWrapperOwner* owner,
                                 std::shared_ptr<const bool> running, const QString& caption,
                                 const QString& text, QWidget* parent)
    : Dialog(IDD, parent), ModelessDialogHelper(tracker, this), m_owner(owner),
      m_running(std::move(running)), m_caption(caption), m_text(text) {
    SetPersistKey(QStringLiteral("kestrane_modelesstesterdlg"));
    addStatic(IDC_TEXT, QString(), Place{0, 0})->setWordWrap(true);
    addButton(IDC_STOP_VX_MEASUREMENT, QStringLiteral("Stop VX Measurement"), Place{1, 0});
    OnCommand(IDC_STOP_VX_MEASUREMENT, [this] { OnStopVXMeasurement(); });
}

DModelessTester::~DModelessTester() = default;

bool DModelessTester::Open(QWidget* parent) {
    return DlgFontCode::PreModelessWithFont(this, parent);
}

bool DModelessTester::OnInitDialog() {
    Dialog::OnInitDialog();
    UlvoLang.Translate(this, 1);
    if (QFile::exists(kAppIcon))
        setWindowIcon(SharedIcons::FromFile(kAppIcon));
    SetWindowText(m_caption);
    SetDlgItemText(IDC_TEXT, m_text);
    m_checkTimer.start(kCheckPeriodMs, this);
    return true;
}

void DModelessTester::timerEvent(QTimerEvent* event) {
    // Qt assigns its own timer id, so a matching tick is translated to the fixed id that OnTimer
    // expects.
    if (event->timerId() == m_checkTimer.timerId())
        OnTimer(kCheckTimer);
    else
        Dialog::timerEvent(event);
}

void DModelessTester::OnTimer(UINT_PTR id) {
    if (id != kCheckTimer)
        return;
    // Stopped before the flag is examined, so no further tick can arrive while the window closes.
    m_checkTimer.stop();
    if (!m_running || !*m_running) {
        Close();
        return;
    }
    m_checkTimer.start(kCheckPeriodMs, this);
}

void DModelessTester::OnStopVXMeasurement() {
    m_checkTimer.stop();
    // Without an owner or a messenger nothing is asked to stop, but the window still closes.
    if (UBMessenger* messenger = m_owner ? m_owner->GetMessenger() : nullptr)
        messenger->StopVXMeasurement();
    Close();
}

void DModelessTester::OnOK() {}

void DModelessTester::OnCancel() {
    m_checkTimer.stop();
    Close();
}

void DModelessTester::Close() {
    if (ModelessDialogTracker* tracker = GetTracker())
        tracker->CloseDialog();
    else
        DestroyWindow();
}

void DModelessTester::PostNcDestroy() {
    m_checkTimer.stop();
    // Deletion waits for the event loop, so a handler still on the stack can return through a
    // living object.
    deleteLater();
}
