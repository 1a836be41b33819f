#pragma once
// The "Beam Recovery" dialog: the operator steers the tracker along the
// recovery circle with the slider, the spin control or a typed position,
// runs the circle search, or a spiral search where the beam crosses the
// circle's plane. Lengths are shown in inches.
#include "framework/ui/dialog.h"

class BeamRecovery;
class QSlider;
class QSpinBox;

class DRecover : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 1205 };
    enum {
        IDC_SEARCH_RANGE = 1001,
        IDC_SEARCH_INCREMENT = 1002,
        IDC_SPIRAL_RADIUS = 1003,
        IDC_ATTEMPT_RECOVERY = 1085,
        IDC_SLIDER = 1086,
        IDC_DEFAULT = 1087,
        IDC_POSITION = 1090,
        IDC_SPIRAL_SEARCH = 1091,
        IDC_SPIN = 1092,
        IDC_FINE_RESOLUTION = 1094,
        IDC_RESTORE_DEFAULTS = 1095,
        IDC_RELEASE_MOTORS = 1233
    };

    explicit DRecover(BeamRecovery* recovery, QWidget* parent = nullptr);
    ~DRecover() override;

    double searchSegmentRange = 2.0; // degrees
    double searchIncrement = 0.02;   // inches
    double spiralSearchRadius = 2.0; // inches
    double position = 0.0;           // degrees
    double fineResolution = 1.0;     // degrees

    bool IsSearchRunning() const { return m_running; }

    // Enter runs the hidden default button instead of closing.
    void accept() override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    void OnSliderReleased();
    void OnSpin(int step);
    void OnDefaultButton();
    void OnAttemptRecovery();
    void OnSpiralSearch();
    void OnRestoreDefaults();
    void OnReleaseMotors();
    // Points at the position when it is not the angle pointed at last.
    void PointAtPosition();
    // The search increment typed must be above 0; false after telling the
    // operator.
    bool IncrementAccepted();

    BeamRecovery* m_recovery;
    QSlider* m_slider;
    QSpinBox* m_spin;
    int m_spinValue = 0;
    bool m_running = false;
};
