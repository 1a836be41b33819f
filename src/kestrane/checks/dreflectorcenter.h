#pragma once
// The reflector-centre check's dialog: a baseline in a stationary nest, then
// samples at a fixed interval while the operator turns the reflector, each
// shown as its deltas from the baseline beside the largest seen so far.
#include "kestrane/checks/checkdialog.h"
#include "ulvo/vector.h"

class QTimer;
class ReflectorCenter;
class WatchControl;

class DReflectorCenter : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3044;
    static constexpr int IDC_WATCH = 1060;
    static constexpr int IDC_DECIMALS = 3085;
    static constexpr int IDC_SET_BASELINE = 3138;
    static constexpr int IDC_EDIT_BASELINE = 3078;
    static constexpr int IDC_SAVE = 3139;
    static constexpr int IDC_VIEW = 3141;
    static constexpr int IDC_CLEAR = 3142;
    static constexpr int IDC_START = 3137;
    static constexpr int IDC_HELP = 3140;
    static constexpr int IDC_CARTESIAN = 1108;
    static constexpr int IDC_POLAR = 1109;
    static constexpr int IDC_INTERVAL = 3170;
    static constexpr int IDC_EDIT_MAIN = 3149;
    static constexpr int IDC_DEFAULT = 1110;
    static constexpr UINT_PTR kSampleTimer = 1025;
    static constexpr double kMinInterval = 2.0; // seconds

    DReflectorCenter(TrackerWrapper* wrapper, UBProcessor* processor, ReflectorCenter* check,
                     QWidget* parent = nullptr);
    ~DReflectorCenter() override;

    void OnSetBaseline();
    void OnStartStop();
    // Timer 1025: a sample, unless the tracker is busy.
    void OnTimer(UINT_PTR id);
    // One sample shown against the baseline; false when nothing was
    // measured, or while another sample is in progress.
    bool TakeSample();
    void OnSaveResults();

    bool IsRunning() const { return m_running; }
    // The sample timer's period in milliseconds, 0 when it is stopped.
    int TimerPeriod() const;
    WatchControl* GetWatch() const { return m_watch; }
    const Vector& LargestCartesian() const { return m_largestCartesian; }
    const Vector& LargestPolar() const { return m_largestPolar; }
    double LargestMagnitude() const { return m_largestMagnitude; }
    // The help box's text.
    static QString HelpText();

    // Set while a sample is taken, in any instance: a tick that arrives
    // while a sample pumps messages does nothing.
    static bool sampling;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    // No OK button: Enter does not close the dialog.
    void OnOK() override;
    void done(int result) override;

private:
    void StopSampling();
    void EnableButtons(bool enable);
    // Inches or metres in the display unit, rounded for showing.
    static double InchesShown(double inches);
    static double MetresShown(double metres);
    ReflectorCenter* Check() const;

    WatchControl* m_watch;
    QTimer* m_timer;
    int m_decimals = 6;
    bool m_running = false;
    Vector m_nominal;      // inches
    Vector m_nominalPolar; // metres, degrees
    Vector m_largestCartesian;
    Vector m_largestPolar;
    double m_largestMagnitude = 0.0; // inches
    int m_mode = 0;                  // 0 Cartesian, 1 polar
    double m_interval = 5.0;         // seconds
};
