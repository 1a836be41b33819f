#pragma once
// The settings every driver has in common: the ADM search window, the
// time-outs of routine instrument actions, the positions streamed to the
// host while no measurement runs, the stable-point trigger, the beam-break
// behaviour and a few switches. Each driver owns one and archives it first
// in its own record; drivers and the tracker wrapper read the fields
// directly. Lengths are metres, times seconds.
#include "framework/object.h"

#include <QString>
#include <cstdint>

class TrackerLowLevel;

class TkrSettings : public CObject {
    DECLARE_SERIAL(TkrSettings)
public:
    // Editing keeps the rate within these; a stored rate may be anything, so
    // the host's position timer brings it within them before dividing.
    static constexpr double kMaxUpdateRate = 10.0;
    static constexpr double kMinUpdateRate = 0.1;

    TkrSettings() = default;
    TkrSettings(const TkrSettings& other) = default;
    TkrSettings& operator=(const TkrSettings& other) = default;
    ~TkrSettings() override = default;

    // The caller owns the copy.
    TkrSettings* MakeNewCopy() const;

    // Edits the settings in the "General Tracker Settings" dialog of the
    // owning driver; showSpecific above 0 shows the driver's own settings
    // button captioned specificText. Nothing changes unless it ends with OK.
    void PopDlg(TrackerLowLevel* driver, int showSpecific, const QString& specificText);

    // Version byte 6, then the fields; an older record leaves the fields it
    // lacks as they were. Every value is kept as stored, the update rate too.
    void Serialize(CArchive& ar) override;

    // The rate brought into (0, 10]: anything at or below zero (or not a
    // number) becomes the smallest rate, anything above 10 becomes 10.
    static double LimitUpdateRate(double rate);

    std::int32_t beamBreakBehavior = 2;  // 0 no action, 1 automatic IFM, 2 automatic ADM
    double admSearchRadius = 0.0381;     // total station: vertical window, degrees
    double admSearchSeedDistance = 7.62; // total station: horizontal window, degrees
    bool homeAtStartUp = false;
    double updateRateWhenNotMeasuring = 1.5; // positions per second to the host
    bool updateHostWhenNotMeasuring = true;
    bool sendUpdatesInUDPStream = true; // unchecked: only recorded measurements or polls
    bool autoStartWatchUpdate = false;
    double stableTime = 1.0;      // the target must stay still this long
    double stableSpace = 0.00254; // within this distance
    std::int32_t admSearchTimeOut = 40;
    bool waitForTarget = false;
    double getStatusTimeOut = 2.5;
    double getSystemInfoTimeOut = 2.5;
    double readWeatherTimeOut = 2.5;
    double setWeatherTimeOut = 2.5;
};
