#include "kestrane/process/dprog.h"

#include "framework/clock.h"
#include "framework/fiber.h"
#include "framework/ui/sharedicons.h"

#include "framework/log.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/dialogs/colortext.h"
#include "kestrane/dialogs/textbox.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/notificationobject.h"
#include "ulvo/dialoghotkeyhelper.h"
#include "ulvo/dlgfontcode.h"
#include "ulvo/persistentwnd.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

#include <QCloseEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QTimerEvent>
#include <QWindow>

namespace {

const QString kWindowsSection = QStringLiteral("windows");
const QString kRectKey = QStringLiteral("kestrane_progdlg");
constexpr int kRectOptions = PersistentWnd::kPosition | PersistentWnd::kOnScreen;
constexpr int kSmallIcon = 128;

} // namespace

DProg::DProg(TrackerWrapper* wrapper, ActiveProcessManager* manager, QWidget* parent)
    : Dialog(IDD, parent), m_wrapper(wrapper), m_manager(manager) {
    SetWindowText(QStringLiteral("Progress"));
    // The process closes the dialog; no operator is needed for that.
    SetEndsItself(true);

    addStatic(IDC_PROMPT, QString(), {0, 0, 1, 3})->setWordWrap(true);

    m_busySlider = new QSlider(Qt::Horizontal, this);
    m_busySlider->setTickPosition(QSlider::NoTicks);
    addControl(IDC_BUSY_SLIDER, m_busySlider, {1, 0, 1, 3});
    m_busySlider->setEnabled(false);
    m_busySlider->hide();
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    addControl(IDC_PROGRESS, m_progress, {1, 0, 1, 3});
    m_progress->hide();

    addStatic(IDC_RANGE_LOW, QString(), {2, 0});
    QLabel* status = addStatic(IDC_STATUS, QString(), {2, 1});
    status->setAlignment(Qt::AlignCenter);
    status->setWordWrap(true);
    // The status takes the room between the range's ends, so that its text
    // wraps only where the window is too narrow for it.
    QSizePolicy wide = status->sizePolicy();
    wide.setHorizontalPolicy(QSizePolicy::Expanding);
    status->setSizePolicy(wide);
    addStatic(IDC_COUNT, QString(), {2, 2})->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_colorText = new ColorText(this);
    // One status line.
    m_colorText->GetBox()->SetLines(1);
    addControl(IDC_COLOR_STATUS, m_colorText, {3, 0, 1, 3});

    m_bufferProgress = new QProgressBar(this);
    m_bufferProgress->setTextVisible(false);
    addControl(IDC_BUFFER_PROGRESS, m_bufferProgress, {4, 0, 1, 3});
    m_bufferProgress->hide();
    addStatic(IDC_BUFFER_TEXT, QStringLiteral("Buffered Data"), {5, 1, 1, 2})->hide();

    addButton(IDC_MEASURE, QStringLiteral("Measure [F3]"), {6, 0})->hide();
    addButton(IDC_PAUSE, QStringLiteral("Pause [F4]"), {7, 0})->hide();
    addButton(IDOK, QStringLiteral("Done [F5]"), {7, 1});
    addButton(IDCANCEL, QStringLiteral("Abort [F6]"), {7, 2});
    addStatic(IDC_TRACKER_ID, QString(), {8, 0, 1, 3});

    OnCommand(IDC_PAUSE, [this] { OnPause(); });
    OnCommand(IDC_MEASURE, [this] { OnMeasure(); });
}

DProg::~DProg() {
    // A start still waiting apart runs on to its end in place: what it uses
    // goes with the dialog. One given up stays where its driver holds it.
    if (!m_startGivenUp)
        Fiber::EndAll(this);
}

int DProg::DoModal() {
    DlgFontCode::PreModalWithFont(this);
    int result = Dialog::DoModal();
    if (m_startGivenUp)
        result = IDCANCEL;
    // A process that outlives this dialog must not reach it.
    if (NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr) {
        if (process->GetDialog() == this)
            process->SetDialog(nullptr);
    }
    if (m_wrapper) {
        if (UBMessenger* messenger = m_wrapper->GetHostMessenger())
            messenger->OnProcessStopped();
    }
    PersistentWnd::SaveWndRect(kWindowsSection, kRectKey, this, kRectOptions);
    return result;
}

bool DProg::OnInitDialog() {
    Dialog::OnInitDialog();
    if (NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr) {
        process->SetDialog(this);
        process->InitDialog();
    }
    const QString icon = QStringLiteral(":/icons/%1.png").arg(kSmallIcon);
    if (QFile::exists(icon))
        setWindowIcon(SharedIcons::FromFile(icon));
    if (!Units::toolBarModeOn)
        UlvoLang.Translate(this, 1);
    m_hotkeys = std::make_unique<CDialogHotkeyHelper>();
    m_hotkeys->Init(this);
    m_startTimer.start(10, this);
    return true;
}

bool DProg::event(QEvent* event) {
    // The layout has taken the controls' new sizes before this runs.
    const bool handled = Dialog::event(event);
    if (event->type() == QEvent::LayoutRequest)
        GrowToFit();
    return handled;
}

bool DProg::ReadyToReturn() const {
    // The code waiting on the dialog releases the process and what its
    // steps use (the processor): no step of it may still run beneath.
    // A start still waiting apart counts even once the process was cleared.
    const NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr;
    const bool running = *m_startRunning || (process && process->IsRunning());
    return !running || StartGivenUp();
}

bool DProg::StartGivenUp() const {
    if (m_startGivenUp)
        return true;
    const quint32 now = Clock::GetTickCount();
    if (!m_startAwaitedSince)
        m_startAwaitedSince = now;
    if (now - *m_startAwaitedSince < kStartReturnsWithinMs)
        return false;
    m_startGivenUp = true;
    // The request that waits on the dialog ends now and takes what it lent
    // the process: whatever the driver returns later ends there.
    if (NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr)
        process->CutOff();
    // The start still runs in the driver, which goes with the wrapper: the
    // wrapper sees to it before the driver goes, whether this dialog is
    // there then or not.
    if (m_wrapper)
        Fiber::HandOver(this, m_wrapper);
    AppLog::Warning(QStringLiteral("The tracker process's start did not return within %1 ms of "
                                   "its end (the driver ignored its stop); it is given up")
                        .arg(kStartReturnsWithinMs));
    return true;
}

void DProg::done(int result) {
    Dialog::done(result);
    m_startBoundTimer.start(kStartLookMs, this);
}

void DProg::GrowToFit() {
    // The wrapped texts need the height they take at the window's width; the
    // layout leaves that to the window, whose minimum ignores it.
    QLayout* main = layout();
    if (!main)
        return;
    const int need = main->hasHeightForWidth() ? main->totalHeightForWidth(width())
                                               : main->totalSizeHint().height();
    if (height() < need)
        resize(width(), need);
}

void DProg::showEvent(QShowEvent* event) {
    Dialog::showEvent(event);
    if (Units::toolBarModeOn)
        setWindowState(windowState() | Qt::WindowMinimized);
    else if (!event->spontaneous())
        PersistentWnd::RestoreWndRect(kWindowsSection, kRectKey, this, kRectOptions);
    m_shown = true;
}

void DProg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_startTimer.timerId())
        OnTimer(kStartTimer);
    else if (event->timerId() == m_busyTimer.timerId())
        OnTimer(kBusyTimer);
    else if (event->timerId() == m_bufferBarTimer.timerId())
        ShowBufferProgress();
    else if (event->timerId() == m_startBoundTimer.timerId()) {
        // The wait for the start looks again at every event; this is one.
        if (ReadyToReturn())
            m_startBoundTimer.stop();
    } else
        Dialog::timerEvent(event);
}

void DProg::OnTimer(UINT_PTR id) {
    if (id == kStartTimer) {
        // The process may end the dialog at once, which only counts once it shows.
        if (!m_shown)
            return;
        // The process's first steps may pause without delivering events, so
        // the window is painted before it starts: once the window system
        // shows it, or after some ticks should it never say so.
        const QWindow* window = windowHandle();
        if (!isMinimized() && window && !window->isExposed() &&
            ++m_ticksBeforeShown < kMostTicksBeforeShown)
            return;
        m_startTimer.stop();
        repaint();
        if (!Units::toolBarModeOn && m_wrapper) {
            const QString host = m_wrapper->GetHostIdentification();
            const QString tracker = m_wrapper->GetTrackerDescription();
            SetDlgItemText(IDC_TRACKER_ID,
                           host.isEmpty() ? tracker : host + QStringLiteral("  ") + tracker);
        }
        if (m_wrapper) {
            if (UBMessenger* messenger = m_wrapper->GetHostMessenger())
                messenger->OnProcessStarted();
        }
        if (NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr) {
            process->MarkBegun();
            // The start runs on a stack of its own, where its waits (a
            // sample's time, the tracker's answer) leave the loop to whatever
            // comes: a box the operator opens meanwhile never holds the
            // process's end, nor the request that waits on it.
            const std::shared_ptr<bool> running = m_startRunning;
            *running = true;
            Fiber::Start(
                [running, process] {
                    {
                        const NotificationObject::RunningStep step(process);
                        process->Start();
                    }
                    *running = false;
                },
                this, nullptr);
        }
    } else if (id == kBusyTimer) {
        const int pos = m_busySlider->value();
        const bool down = (pos <= m_lastBusyPos || pos >= m_rangeHigh) && pos != m_rangeLow;
        m_busySlider->setValue(down ? pos - 1 : pos + 1);
        m_lastBusyPos = pos;
    }
}

void DProg::SetProgressRange(int high, int low) {
    m_rangeHigh = high;
    m_rangeLow = low;
    ShowItem(IDOK, false);
    m_busySlider->hide();
    m_progress->show();
    m_progress->setRange(low, high);
    SetDlgItemText(IDC_RANGE_LOW, QString::asprintf("%d", low));
}

void DProg::SetProgress(int pos) {
    if (!m_progress->isVisibleTo(this))
        return;
    m_progress->setValue(pos);
    SetDlgItemText(IDC_COUNT, QString::asprintf("%d", pos));
}

void DProg::StartBusyIndicator() {
    m_progress->hide();
    ShowItem(IDC_RANGE_LOW, false);
    ShowItem(IDC_COUNT, false);
    m_rangeLow = 0;
    m_rangeHigh = 24;
    m_busySlider->setRange(0, 24);
    m_lastBusyPos = 0;
    m_busySlider->setValue(12);
    m_busyTimer.start(50, this);
    m_busySlider->show();
}

void DProg::SetBufferProgress(int pos, int high, int low) {
    if (m_suppressBufferDisplay)
        return;
    m_pendingBufferBar = BufferBar{pos, high, low};
    // A scan reports after every point: while the timer is due to show the
    // last value, the clock need not be read again.
    if (m_bufferBarTimer.isActive())
        return;
    if (m_bufferBarShownAt) {
        const quint32 since = Clock::GetTickCount() - *m_bufferBarShownAt;
        if (since < kBufferBarIntervalMs) {
            m_bufferBarTimer.start(int(kBufferBarIntervalMs - since), this);
            return;
        }
    }
    ShowBufferProgress();
}

void DProg::ShowBufferProgress() {
    m_bufferBarTimer.stop();
    if (!m_pendingBufferBar)
        return;
    const BufferBar bar = *m_pendingBufferBar;
    m_pendingBufferBar.reset();
    m_bufferBarShownAt = Clock::GetTickCount();
    m_bufferProgress->setRange(bar.low, bar.high);
    m_bufferProgress->show();
    ShowItem(IDC_BUFFER_TEXT, true);
    m_bufferProgress->setValue(bar.pos);
}

void DProg::SetBufferText(const QString& text) {
    if (m_suppressBufferDisplay)
        return;
    ShowItem(IDC_BUFFER_TEXT, true);
    SetDlgItemText(IDC_BUFFER_TEXT, text);
}

void DProg::SetPromptText(const QString& text) {
    SetDlgItemText(IDC_PROMPT, text);
}

void DProg::SetStatusText(const QString& text) {
    SetDlgItemText(IDC_STATUS, text);
    // Each of the status's lines stays one line: the window widens for the
    // longest (up to half the screen) rather than breaking it into words,
    // and keeps that width, so that it does not jump as the counts change.
    QWidget* status = GetDlgItem(IDC_STATUS);
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, status->fontMetrics().horizontalAdvance(line));
    if (const QScreen* shown = screen())
        widest = qMin(widest, shown->availableGeometry().width() / 2);
    if (widest > status->minimumWidth())
        status->setMinimumWidth(widest);
}

void DProg::EnablePause(bool enable) {
    if (GetDlgItem(IDC_PAUSE)->isVisibleTo(this))
        EnableItem(IDC_PAUSE, enable);
}

void DProg::EndOK() {
    EndWith(IDOK);
}

void DProg::EndCancel() {
    EndWith(IDCANCEL);
}

void DProg::EndWith(int result) {
    try {
        EndDialog(result);
    } catch (...) {
        AppLog::Error(StringHelper::GetLastErrorTrace(QStringLiteral("DProg::EndDialog")));
    }
}

void DProg::SetStatusMeasuring() {
    SetColorStatus(QStringLiteral("     Measuring"), 0x50FF00, true);
}

void DProg::SetStatusPaused() {
    SetColorStatus(QStringLiteral("      Paused"), 0x5000FF, true);
}

void DProg::SetStatusWaitForLock() {
    SetColorStatus(QStringLiteral("Wait for Lock"), 0x6969FF, true);
}

void DProg::SetStatusWaitForMove() {
    SetColorStatus(QStringLiteral("Wait for Move"), 0x00FFFF, false);
}

void DProg::SetStatusWaitForStable() {
    SetColorStatus(QStringLiteral("Wait for Stable"), 0xFFFF64, true);
}

void DProg::ClearStatus() {
    SetColorStatus(QString(), RefFromColor(palette().color(QPalette::Button)), true);
}

void DProg::SetColorStatus(const QString& text, COLORREF colour, bool toRMSMonitor) {
    m_colorText->SetText(text, colour, true);
    if (CanRedraw())
        m_colorText->Redraw();
    if (!toRMSMonitor || !m_wrapper)
        return;
    NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr;
    if (process && process->ShowsStatusInRMSMonitor())
        m_wrapper->UpdateRMSMonitor(text, colour);
}

bool DProg::CanRedraw() const {
    return isVisible() && !isMinimized();
}

void DProg::OnOK() {
    // The operator's Done and Abort are stops of the service like any other.
    if (m_wrapper)
        m_wrapper->RaiseStop();
    if (m_manager)
        m_manager->OnUserEnd(true);
    EndDialog(IDOK);
    if (NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr)
        process->SetDialog(nullptr);
}

void DProg::OnCancel() {
    if (m_wrapper)
        m_wrapper->RaiseStop();
    if (m_manager)
        m_manager->OnUserEnd(false);
    EndDialog(IDCANCEL);
    if (NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr)
        process->SetDialog(nullptr);
}

void DProg::closeEvent(QCloseEvent* event) {
    // The close box counts as Abort.
    OnCancel();
    event->accept();
}

void DProg::OnPause() {
    if (!m_manager)
        return;
    if (m_manager->IsProcessPaused())
        m_manager->ResumeProcess(0, 0, 0);
    else
        m_manager->PauseProcess();
}

void DProg::OnMeasure() {
    if (!m_wrapper || !m_wrapper->ValidDist())
        return;
    NotificationObject* process = m_manager ? m_manager->GetProcess() : nullptr;
    if (UBProcessor* processor = process ? process->GetProcessor() : nullptr)
        processor->OnRequestMeasureDuringUpdate();
}
