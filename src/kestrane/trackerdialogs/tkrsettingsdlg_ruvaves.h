#pragma once
// "Ruvav Tracker Settings": the emScon AT9xx tracker's own settings (ADM
// stability, laser temperature range, sensors, beam-break behaviour, home
// exit direction, T-Probe, PowerLock and spiral search, the trigger). The
// opener fills the fields in display units and applies them after OK.
#include "framework/ui/dialog.h"

class TrackerLowLevel;

class TkrSettingsDlg_RuvavES : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3008 };
    enum {
        IDC_ADM_TIME_FRAME = 1149,
        IDC_ADM_RETRIES = 1150,
        IDC_ADM_TOLERANCE = 1208,
        IDC_ADM_TOLERANCE_UNITS = 1209,
        IDC_CAMERA = 1210,
        IDC_NIVEL = 1211,
        IDC_LASER_RANGE_41_68 = 1213,
        IDC_LASER_RANGE_50_86 = 1214,
        IDC_LASER_RANGE_68_104 = 1215,
        IDC_WEATHER_STATION = 1216,
        IDC_GO_TO_SAFE_POSITION = 1231,
        IDC_HOLD_LAST_POSITION = 1232,
        IDC_HOME_CLOCKWISE = 1298,
        IDC_HOME_COUNTER_CLOCKWISE = 1299,
        IDC_MEASURE_WITH_NO_TIP = 3006,
        IDC_PARK_HEAD = 3064,
        IDC_TRIGGER_INTERNAL = 3103,
        IDC_TRIGGER_EXTERNAL_EVENT_MESSAGE = 3133,
        IDC_TRIGGER_EXTERNAL = 3134,
        IDC_INTERNAL_EXT_START_STOP = 3135,
        IDC_PROGRAM_BUTTONS = 3144,
        IDC_LASER_RANGE_AUTO = 3183,
        IDC_SPIRAL_SEARCH = 3234,
        IDC_POWER_LOCK = 3235,
        IDC_EVENT_TRIGGER = 3269,
        IDC_EXTERNAL_START_STOP = 3270,
        IDC_MINIMAL_DELAY = 3306,
        IDC_CLOCK_NEGATIVE = 3307,
        IDC_CLOCK_POSITIVE = 3308,
        IDC_START_LOW = 3309,
        IDC_START_HIGH = 3310,
        IDC_USE_ADM_FOR_FRONT_BACK = 3345,
        IDC_HELP_NOTES = 18217
    };
    enum { kHelpNotesIcon = 18015 };

    // The two flags are the opener's: whether the tracker has PowerLock, and
    // whether it is on (set from the check after OK while available).
    TkrSettingsDlg_RuvavES(TrackerLowLevel* driver, bool* powerLockAvailable, bool* powerLockOn,
                           QWidget* parent = nullptr);

    double admTolerance = 0.0;
    int admRetryTimeFrameMs = 0;
    int admRetries = 0;
    int useAdmForFrontBack = 0;
    // 0 +41 to +68 F, 1 +50 to +86 F, 2 +68 to +104 F, 3 automatic.
    int laserTemperatureRange = 0;
    int camera = 0;
    int nivel = 0;
    int weatherStation = 0;
    // 0 go to the safe position, 1 hold the last position.
    int beamBreak = 0;
    // 0 clockwise, 1 counter-clockwise.
    int homeExitDirection = 0;
    int parkHead = 0;
    int measureWithNoTip = 0;
    int powerLock = 0;
    int spiralSearch = 1;
    // 0 internal, 1 external, 2 external event message.
    int trigger = 0;
    // 0 event trigger, 1 external start/stop, 2 internal external start/stop.
    int externalMode = 0;
    int minimalDelayMs = 0;
    // 0 negative, 1 positive.
    int clockTransition = 0;
    // 0 low, 1 high.
    int startSignal = 0;

    // The five notes "Help Notes" shows, one "- %s\n" line each.
    static QString HelpNotesText();

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    TrackerLowLevel* m_driver;
    bool* m_powerLockAvailable;
    bool* m_powerLockOn;
};
