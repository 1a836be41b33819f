/*
 * Drives a progress window from inside the caller's own loop. Start, SetMsg and Update each change
 * the widgets and then call Pump, which handles the waiting events, so painting and button clicks
 * happen only as often as the caller reports. A Stop click therefore arrives during one of these
 * calls, runs OnCancel and leaves StopNow set for the caller to test.
 */
#include "ulvo/ulvoprogress.h"

#include "framework/waits.h"
#include "ulvo/ulvolang.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

UlvoProgress::UlvoProgress(const QString& title, int canStop, int keepOnTop, QWidget* parent)
    : Dialog(IDD, parent) {
    SetEndsItself(true);
    SetWindowText(title);
    m_heading = addStatic(IDC_HEADING, QString());
    m_message = addStatic(IDC_MESSAGE, QString());
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(280);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    addControl(IDC_BAR, m_bar);
    QPushButton* stop = addButton(IDC_STOP, UlvoLang.Translate(QStringLiteral("Stop")));
    stop->setVisible(canStop != 0);
    SetKeepOnTop(keepOnTop != 0);
}

void UlvoProgress::Start(const QString& heading) {
    // Cleared before Pump runs, so a Stop handled during this call is still seen by the caller.
    StopNow = 0;
    m_heading->setText(heading);
    m_bar->setValue(m_bar->minimum());
    if (isHidden())
        ChangeVisibility(1, 0);
    Pump();
}

void UlvoProgress::SetMsg(const QString& message) {
    m_message->setText(message);
    Pump();
}

void UlvoProgress::Update(int position, int total) {
    if (total > 0)
        m_bar->setRange(0, total);
    // QProgressBar ignores a value outside its range, so the position is clamped first: 60 of 50
    // shows a full bar.
    m_bar->setValue(std::clamp(position, m_bar->minimum(), m_bar->maximum()));
    Pump();
}

void UlvoProgress::Kill() {
    DestroyWindow();
}

void UlvoProgress::SetKeepOnTop(bool onTop) {
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Changing the flags hides a window; it comes back where it was.
    if (shown)
        show();
}

void UlvoProgress::ChangeVisibility(int visible, int activate) {
    if (!visible) {
        hide();
        return;
    }
    if (isHidden())
        Create(parentWidget());
    show();
    if (activate) {
        raise();
        activateWindow();
    }
}

void UlvoProgress::OnCancel() {
    StopNow = 1;
    DestroyWindow();
}

void UlvoProgress::Pump() {
    ProcessWaitingMessages();
}
