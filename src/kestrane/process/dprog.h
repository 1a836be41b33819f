#pragma once
// The modal progress dialog in which every tracker process runs. It starts
// the manager's process ten milliseconds after it opens and ends when the
// process, the operator or an outside stop closes it. Caption, prompt and
// status texts, a coloured status line, a progress bar with its count
// labels, a back-and-forth busy slider, a "Buffered Data" bar and label, and
// the buttons Done, Abort, Measure and Pause with their function keys.
#include "framework/grid/gridtypes.h"
#include "framework/ui/dialog.h"

#include <QBasicTimer>
#include <memory>
#include <optional>

class ActiveProcessManager;
class CDialogHotkeyHelper;
class ColorText;
class QProgressBar;
class QSlider;
class TrackerWrapper;

class DProg : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 129;
    static constexpr int IDC_BUSY_SLIDER = 1063;
    static constexpr int IDC_PROMPT = 1062;
    static constexpr int IDC_STATUS = 1061;
    static constexpr int IDC_PROGRESS = 1172;
    static constexpr int IDC_BUFFER_PROGRESS = 1069;
    static constexpr int IDC_BUFFER_TEXT = 1070;
    static constexpr int IDC_RANGE_LOW = 1074;
    static constexpr int IDC_COUNT = 1050;
    static constexpr int IDC_MEASURE = 1290;
    static constexpr int IDC_PAUSE = 1291;
    static constexpr int IDC_COLOR_STATUS = 3136;
    static constexpr int IDC_TRACKER_ID = 3281;
    static constexpr UINT_PTR kStartTimer = 60;
    static constexpr UINT_PTR kBusyTimer = 61;

    // Neither is owned; the wrapper runs the dialog for its manager's process.
    DProg(TrackerWrapper* wrapper, ActiveProcessManager* manager, QWidget* parent = nullptr);
    ~DProg() override;

    // Runs the dialog; when it has closed, tells the host the process stopped
    // and keeps the window's rectangle. IDOK or IDCANCEL.
    int DoModal();

    // Hides "Done [F5]" and the busy slider and shows the main bar.
    void SetProgressRange(int high, int low);
    void SetProgress(int pos);
    // The slider sweeps 0..24 and back, one step every 50 ms.
    void StartBusyIndicator();
    // The bar shows a new value at most every kBufferBarIntervalMs of the
    // clock; one given sooner shows when that time is up, so a scan that
    // reports every point repaints the bar a few times a second only.
    void SetBufferProgress(int pos, int high, int low);
    static constexpr quint32 kBufferBarIntervalMs = 40;
    void SetBufferText(const QString& text);
    // For acquisitions that send every point at once.
    void SetSuppressBufferDisplay(bool suppress) { m_suppressBufferDisplay = suppress; }
    void SetPromptText(const QString& text);
    void SetStatusText(const QString& text);
    // Only while "Pause [F4]" is shown.
    void EnablePause(bool enable);
    // Close with IDOK or IDCANCEL without the button handlers.
    void EndOK();
    void EndCancel();
    // The window has been shown.
    bool IsShown() const { return m_shown; }

    // The coloured status line.
    void SetStatusMeasuring();
    void SetStatusPaused();
    void SetStatusWaitForLock();
    void SetStatusWaitForMove();
    void SetStatusWaitForStable();
    void ClearStatus();
    ColorText* GetColorText() const { return m_colorText; }

    // 60 starts the process once; 61 steps the busy slider.
    void OnTimer(UINT_PTR id);

protected:
    bool OnInitDialog() override;
    // Done [F5] and Abort [F6].
    void OnOK() override;
    void OnCancel() override;
    void closeEvent(QCloseEvent* event) override;
    // A text that wraps onto another line, or a bar or label that shows,
    // makes the window taller: no line is cut (GrowToFit).
    bool event(QEvent* event) override;
    bool ReadyToReturn() const override;
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnPause();
    void OnMeasure();
    // True once the start, awaited since the first ask, is past its bound.
    bool StartGivenUp() const;
    void SetColorStatus(const QString& text, COLORREF colour, bool toRMSMonitor);
    void EndWith(int result);
    bool CanRedraw() const;
    void ShowBufferProgress();
    void GrowToFit();

    TrackerWrapper* m_wrapper;
    ActiveProcessManager* m_manager;
    int m_rangeLow = 0;
    int m_rangeHigh = 24;
    int m_lastBusyPos = 0;
    bool m_suppressBufferDisplay = false;
    bool m_shown = false;
    // The process's start, run on a fiber of its own, has not returned yet;
    // shared with the start, which outlives a dialog that gave it up.
    std::shared_ptr<bool> m_startRunning = std::make_shared<bool>(false);
    // Once the dialog has ended, its start is waited for this long (clock
    // milliseconds): a start still held by a driver that ignores its stop
    // is then given up, logged once, and the dialog returns as cancelled.
    static constexpr quint32 kStartReturnsWithinMs = 5000;
    mutable std::optional<quint32> m_startAwaitedSince;
    mutable bool m_startGivenUp = false;
    // Wakes the wait for the start now and then, should nothing else.
    static constexpr int kStartLookMs = 250;
    QBasicTimer m_startBoundTimer;
    // Start-timer ticks waited for the window system to show the window.
    static constexpr int kMostTicksBeforeShown = 50;
    int m_ticksBeforeShown = 0;
    std::unique_ptr<CDialogHotkeyHelper> m_hotkeys;
    struct BufferBar {
        int pos;
        int high;
        int low;
    };
    std::optional<BufferBar> m_pendingBufferBar;
    std::optional<quint32> m_bufferBarShownAt;

    QSlider* m_busySlider;
    QProgressBar* m_progress;
    QProgressBar* m_bufferProgress;
    ColorText* m_colorText;
    QBasicTimer m_startTimer;
    QBasicTimer m_busyTimer;
    QBasicTimer m_bufferBarTimer;
};
