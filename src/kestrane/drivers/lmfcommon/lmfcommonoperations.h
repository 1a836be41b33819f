#pragma once
// Operations the LMF drivers of every family run the same way on their own
// tracker: firmware versions, the power supply's readings, the system
// information, OLE dates with milliseconds and the level monitor switch.
#include "vendor/lmf/lmfobjects.h"
#include "vendor/lmf/oledate.h"

#include <QString>
#include <QStringList>
#include <functional>

class RuvavLMF1StartParams;
class TrackerLowLevel;

// Reads the first two dot-separated fields as numbers (a field that is no
// number counts as 0): true when they make at least major.minor.
bool IsVersionAtLeast(const QString& version, int major, int minor);

// Writes the tracker's installed and expected firmware versions; true when
// the installed one is the newer by its first two numbers. False without a
// tracker.
bool CheckLmfFirmwareVersion(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                             QString& installed, QString& expected);

// Reads level and kind of the power supply the driver watches (afresh for
// each), checks the battery alarms and reports the level to the host. On
// mains power the level reads 110.
void UpdateLmfPowerSupplyStatus(TrackerLowLevel& driver,
                                const std::function<lmf::LmfPtr<lmf::LmfPowerSupply>()>& supply);

// Refreshes the driver's system information; the lines are dropped.
bool UpdateTkrSystemInfo(TrackerLowLevel& driver);

// floor(value * 10^places + 0.5) / 10^places; 0.0 beyond 4 places either way.
double RoundToDecimalPlaces(double value, int places);

// The date as a calendar time keeping its milliseconds, which the platform's
// conversion rounds away.
bool OleDateToSystemTime(lmf::DATE date, lmf::SYSTEMTIME& time);

// Switches the level monitor. Switching on when the level was never
// measured asks to measure it first (measured then becomes true); switching
// off needs no measurement. LMF failures are reported as the level monitor
// reports them and give false.
bool ToggleLevelMonitor(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                        bool on, bool& measured);

// The trackers a discovery found, one "address name serial" entry each.
QStringList ListFoundTrackers(const lmf::LmfPtr<lmf::LmfFoundTrackers>& found);

// Takes the address of the first discovered entry containing the text.
bool TakeDiscoveredAddress(RuvavLMF1StartParams& params, const QString& text);

// Replaces the discovered trackers with what a finder lists now, so that a
// tracker that moved is not sought at its old address; without a finder the
// list stays.
void DiscoverLmfTrackers(RuvavLMF1StartParams& params);

// The address of the first discovered tracker whose line holds the text,
// discovering first while the list is empty.
bool LookupLmfTracker(RuvavLMF1StartParams& params, const QString& text);

// A dotted address, else the address of the discovered tracker the text
// names; a failed discovery is logged and gives false.
bool SetLmfTrackerIP(RuvavLMF1StartParams& params, const QString& text);

// The driver's name into the parameters, a discovery (a failure is logged),
// then the parameters' dialog offering trackers of the model.
bool EditLmfStartParams(TrackerLowLevel& driver, RuvavLMF1StartParams& params,
                        const QString& model);
