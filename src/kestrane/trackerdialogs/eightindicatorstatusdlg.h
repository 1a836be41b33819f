#pragma once
// What the two modal tracker status windows share: eight yes/no indicators
// that follow the driver's status record, refreshed every 1.5 s while the
// window is open.
#include "framework/ui/dialog.h"
#include "kestrane/trackerdialogs/clocktimer.h"

#include <QString>
#include <array>
#include <optional>

class TkrStatus;
class TrackerLowLevel;

class EightIndicatorStatusDlg : public Dialog {
    Q_OBJECT

public:
    enum {
        IDC_INITIALIZED_YES = 3040,
        IDC_INITIALIZED_NO = 3041,
        IDC_CALIBRATION_YES = 3042,
        IDC_CALIBRATION_NO = 3043,
        IDC_TRACKING_YES = 3044,
        IDC_TRACKING_NO = 3045,
        IDC_REFLECTOR_YES = 3046,
        IDC_REFLECTOR_NO = 3047,
        IDC_INTERFEROMETER_YES = 3048,
        IDC_INTERFEROMETER_NO = 3049,
        IDC_MOTORS_YES = 3052,
        IDC_MOTORS_NO = 3053,
        IDC_ENCODERS_YES = 3054,
        IDC_ENCODERS_NO = 3055,
        IDC_LASER_NO = 3038,
        IDC_LASER_YES = 3039
    };
    static constexpr UINT_PTR kUpdateTimer = 1025;
    static constexpr int kUpdatePeriodMs = 1500;

    // The state in the rows' order: initialized, calibration set, tracking,
    // laser ready, reflector found, interferometer locked, motors on,
    // encoders OK.
    using Flags = std::array<bool, 8>;

    // Timer 1025: a refresh from the driver.
    void OnTimer(UINT_PTR id);
    // The period of the refresh timer in milliseconds, 0 when it is stopped.
    int UpdatePeriod() const { return m_timer.Period(); }

    void done(int result) override;

protected:
    EightIndicatorStatusDlg(int idd, const QString& persistKey, TrackerLowLevel* driver,
                            QWidget* parent);

    bool OnInitDialog() override;
    // The flags of the driver's record, none when it is not of the kind the
    // window shows.
    virtual std::optional<Flags> ReadFlags(const TkrStatus& status) const = 0;
    // The flags the two status kinds share, with the three of their own.
    static Flags FlagsOf(const TkrStatus& status, bool calibrationSet, bool reflectorFound,
                         bool encodersOK);

    TrackerLowLevel* m_driver;
    ClockTimer m_timer;
};
