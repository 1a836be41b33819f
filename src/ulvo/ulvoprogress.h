#pragma once
// A modeless progress window for long operations: a heading, a message and
// a bar, with a Stop button. Its operations handle the waiting events, so the
// window paints and the operator's Stop arrives while the caller's loop runs;
// the caller looks at StopNow between its steps.
#include "framework/ui/dialog.h"

class QLabel;
class QProgressBar;

class UlvoProgress : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 29000;
    static constexpr int IDC_HEADING = 29001;
    static constexpr int IDC_MESSAGE = 29002;
    static constexpr int IDC_BAR = 29003;
    static constexpr int IDC_STOP = IDCANCEL;

    // `canStop` 0 hides the Stop button; `keepOnTop` 1 keeps the window above
    // the others. The window shows from Start on.
    explicit UlvoProgress(const QString& title = QString(), int canStop = 1, int keepOnTop = 0,
                          QWidget* parent = nullptr);

    // Shows the window with the heading, the bar at 0, and StopNow cleared.
    void Start(const QString& heading);
    void SetMsg(const QString& message);
    // The bar at `position` of `total` steps; a total below 1 keeps the last.
    void Update(int position, int total = 0);
    // Closes the window.
    void Kill();

    void SetKeepOnTop(bool onTop);
    // Shows (1) or hides (0) the window; `activate` 1 also brings it forward.
    void ChangeVisibility(int visible, int activate);

    // Non-zero once the operator has pressed Stop or closed the window.
    int StopNow = 0;

protected:
    void OnCancel() override;

private:
    void Pump();

    QLabel* m_heading;
    QLabel* m_message;
    QProgressBar* m_bar;
};
