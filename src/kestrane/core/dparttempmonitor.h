#pragma once
// The "Part Temperature" window: reads the tracker's part-temperature
// sensor at an adjustable slow rate, shows the value or its delta from a
// baseline in large text, raises an alarm when it leaves the low/high
// thresholds, and reports every reading to the host. Its alarm switch,
// thresholds, baseline and display mode live in the driver between
// openings; at most one is open per driver (the driver's tracker keeps it).
#include "kestrane/dialogs/watchwindow.h"

class QSlider;
class QTimer;
class TrackerLowLevel;

class DPartTempMonitor : public WatchWindow {
    Q_OBJECT
public:
    static constexpr int IDD = 3053;
    static constexpr int IDC_WATCH = 1060;
    static constexpr int IDC_RATE_SLIDER = 3221;
    static constexpr int IDC_DECIMALS = 3222;
    static constexpr int IDC_ALARM = 3223;
    static constexpr int IDC_SET_BASELINE = 3224;
    static constexpr int IDC_SHOW_VALUE = 3225;
    static constexpr int IDC_SHOW_DELTAS = 3226;
    static constexpr int IDC_LOW = 3227;
    static constexpr int IDC_BASELINE = 3228;
    static constexpr int IDC_HIGH = 3229;
    static constexpr int IDC_RATE_LEFT = 3231;
    static constexpr int IDC_RATE_RIGHT = 3232;
    static constexpr int IDC_RATE = 3233;
    static constexpr int IDC_DEFAULT = 3091;
    static constexpr UINT_PTR kUpdateTimer = 1025;

    // With resetOptions the window opens with the alarm and the delta mode
    // off. The driver is not owned and must outlive the window.
    DPartTempMonitor(TrackerLowLevel* driver, ModelessDialogTracker& tracker, bool resetOptions,
                     QWidget* parent = nullptr);

    // Opens a modeless monitor for the driver, kept by the driver's
    // part-temperature tracker, and shows it; the window deletes itself
    // when closed.
    static DPartTempMonitor* OpenModeless(TrackerLowLevel* driver, bool resetOptions);

    // One reading into the display and a report to the host; false only
    // while another update (of any part-temperature monitor) is running.
    bool Update(bool clear);
    // Timer 1025: an update, unless the tracker is measuring or busy.
    void OnTimer(UINT_PTR id);
    // The period of the update timer in milliseconds, 0 when it is stopped.
    int UpdatePeriod() const;
    // The baseline button and label, both display buttons and both
    // threshold edits, together.
    void EnableAlarmControls(bool enable);

    int lineCount = 1;
    int decimals = 4;
    bool resetOptions;
    bool alarmOn = false;
    double low = 15.0;      // Celsius
    double high = 25.0;     // Celsius
    double baseline = 20.0; // Celsius
    bool displayDeltas = false;
    double lowShown = 15.0; // display unit
    double highShown = 25.0;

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
    // Takes the controls and copies the settings into the driver.
    void StoreSettings();

    // The thresholds as the window opened with them, in Celsius and shown: a
    // threshold whose edit shows what it was given keeps its Celsius value
    // to the bit.
    double m_lowGiven = 15.0;
    double m_highGiven = 25.0;
    double m_lowGivenShown = 15.0;
    double m_highGivenShown = 25.0;
    void ShowBaseline();
    void SetRateLabel(double periodMs);
    void OnAlarm();
    void OnShowValue();
    void OnShowDeltas();
    void OnSetBaseline();
    void OnDefault();

    TrackerLowLevel* m_driver;
    QSlider* m_slider;
    QTimer* m_timer;
};
