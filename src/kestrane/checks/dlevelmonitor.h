#pragma once
// The live window of the tracker's tilt sensor: it polls the level at an
// adjustable rate, shows the tracker azimuth and the level values (or their
// deltas from a baseline) in large text, keeps the largest excursion seen
// with its time, and raises an alarm when the sensor goes out of range or a
// delta passes the threshold. Its alarm switch, threshold, baseline and
// display mode live in the driver between openings.
#include "kestrane/dialogs/watchwindow.h"

#include <QString>

class NewColorStatic;
class QSlider;
class QTimer;
class ModelessDialogTracker;
class TrackerLowLevel;

class DLevelMonitor : public WatchWindow {
    Q_OBJECT
public:
    static constexpr int IDD = 3037;
    static constexpr int IDC_WATCH = 1060;
    static constexpr int IDC_RATE_SLIDER = 1051;
    static constexpr int IDC_RATE_RIGHT = 1128;
    static constexpr int IDC_RATE_LEFT = 1114;
    static constexpr int IDC_DECIMALS = 3085;
    static constexpr int IDC_ALARM = 3064;
    static constexpr int IDC_SET_BASELINE = 3207;
    static constexpr int IDC_BASELINE_X = 3208;
    static constexpr int IDC_BASELINE_Y = 3209;
    static constexpr int IDC_SHOW_VALUES = 3103;
    static constexpr int IDC_SHOW_DELTAS = 3210;
    static constexpr int IDC_THRESHOLD = 3170;
    static constexpr int IDC_MAXIMUM = 3282;
    static constexpr int IDC_MAXIMUM_TIME = 3283;
    static constexpr int IDC_DEFAULT = 3091;
    static constexpr UINT_PTR kUpdateTimer = 1025;

    // One line for the tracker azimuth and one per level axis. With
    // resetOptions the window opens with the alarm and the delta mode off.
    // The driver is not owned and must outlive the window.
    DLevelMonitor(TrackerLowLevel* driver, int axisCount, bool resetOptions,
                  QWidget* parent = nullptr);

    // Opens a modeless monitor for the driver and shows it. The window
    // deletes itself when closed and is closed when the driver goes; one
    // opened before for the driver is closed first.
    static DLevelMonitor* OpenModeless(TrackerLowLevel* driver, int axisCount, bool resetOptions);
    // As OpenModeless, but kept by the given tracker, so that the windows
    // opened before stay open.
    static DLevelMonitor* OpenModelessWith(TrackerLowLevel* driver, int axisCount,
                                           bool resetOptions, ModelessDialogTracker& tracker);
    // Runs a monitor for the driver modally, in the dialog font; returns
    // when the operator closes it.
    static void RunModal(TrackerLowLevel* driver, int axisCount, bool resetOptions);

    // One poll of position and level into the display; false only while
    // another update (of any level monitor) is running.
    bool Update(bool clear);
    void ResetMaxima();
    // The baseline button and labels, the display-mode buttons and the
    // threshold edit, together.
    void EnableAlarmControls(bool enable);
    // Timer 1025: an update, unless the tracker is measuring or busy.
    void OnTimer(UINT_PTR id);
    // The period of the update timer in milliseconds, 0 when it is stopped.
    int UpdatePeriod() const;

    int lineCount;
    int decimals = 4;
    double maxX = 0.0; // signed, arc seconds
    double maxY = 0.0;
    QString observed; // when the last new maximum was seen
    bool outOfRangeSeen = false;
    bool thresholdExceeded = false;
    bool resetOptions;
    bool alarmOn = false;
    double threshold = 3.0; // arc seconds
    double baselineX = 0.0; // arc seconds
    double baselineY = 0.0;
    bool displayDeltas = false;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // Enter in an edit: the hidden default button's command.
    void OnOK() override;
    // Closing the window.
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    // The edits' values, quietly: text that is not a valid number leaves
    // its member as it was.
    void TakeControlValues();
    void StoreSettings();
    void StampObserved();
    void OnAlarm();
    void OnShowValues();
    void OnShowDeltas();
    void OnSetBaseline();
    void OnDefault();

    TrackerLowLevel* m_driver;
    QSlider* m_slider;
    NewColorStatic* m_maximum;
    NewColorStatic* m_maximumTime;
    QTimer* m_timer;
};
