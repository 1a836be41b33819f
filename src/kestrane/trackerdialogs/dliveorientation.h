#pragma once
// "6D Target Position/Orientation": the latest position and orientation of
// a 6D target in large text, read from the driver's continuous measurement
// five times a second. It shows both, the orientation only or the position
// only (polar or Cartesian, as the driver gives it), to the operator's
// number of decimal places. Modeless; the tracker it is registered with
// keeps it, and it deletes itself when closed.
#include "kestrane/dialogs/watchwindow.h"

#include <QString>

class QTimer;
class TrackerLowLevel;

class DLiveOrientation : public WatchWindow {
    Q_OBJECT
public:
    static constexpr int IDD = 3035;
    static constexpr int IDC_WATCH = 1060;
    static constexpr int IDC_DECIMALS = 3085;
    static constexpr int IDC_SHOW_BOTH = 3103;
    static constexpr int IDC_NOTE = 3204;
    static constexpr int IDC_ORIENTATION_ONLY = 3205;
    static constexpr int IDC_POSITION_ONLY = 3206;
    static constexpr int IDC_DEFAULT = 1110;
    static constexpr UINT_PTR kUpdateTimer = 1025;
    static constexpr UINT_PTR kStartTimer = 1026;

    // The driver is not owned and must outlive the window.
    DLiveOrientation(TrackerLowLevel* driver, ModelessDialogTracker& tracker, const QString& note,
                     QWidget* parent = nullptr);

    // Shows the window; it deletes itself once its window is gone.
    using WatchWindow::ShowModeless;

    // One continuous measurement into the lines; false when it fails, when
    // the window closed meanwhile, and while another update (of any such
    // window) runs.
    bool Update();
    // Timer 1026 hands over to timer 1025, whose ticks update and repaint.
    void OnTimer(UINT_PTR id);
    // The period of the timer in milliseconds, 0 while it is stopped.
    int TimerPeriod(UINT_PTR id) const;

    QString decimalPlaces = QStringLiteral("4");
    int mode = 1; // 0 both, 1 orientation only, 2 position only
    bool closing = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // Enter in the edit: the hidden default button, which reads the controls.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    QTimer* Timer(UINT_PTR id) const;
    // The text box's lines for this many rows; the mode follows at the
    // next update.
    void ShowLines(int count);

    TrackerLowLevel* m_driver;
    QString m_note;
    QTimer* m_startTimer;
    QTimer* m_updateTimer;
};
