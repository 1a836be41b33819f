#pragma once
// The measurement modes every LMF family starts the same way: the profile
// made the controller's active one, the host's values checked against the
// limits the profile reports and written into it, then the measurement
// started. What differs between the families comes in through LmfModeDriver.
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/vector.h"
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <functional>

class TrackerLowLevel;

// The controller's profile names.
namespace LmfProfileName {
inline const QString kStationary = QStringLiteral("Stationary");
inline const QString kContinuousTime = QStringLiteral("Continuous Time");
inline const QString kContinuousDistance = QStringLiteral("Continuous Distance");
inline const QString kCustomTrigger = QStringLiteral("Custom Trigger");
inline const QString kTouchTrigger = QStringLiteral("Touch Trigger");
} // namespace LmfProfileName

// Selects the first profile of that name; false when none has it. With
// `foundWithoutHardware`, true at once when the host runs without hardware;
// without a tracker the call fails with E_POINTER. A failed selection gives
// false: a COM error or an LMF exception reported, any other failure as the
// selection's general failure unless `otherFailuresSilent`.
bool FindLmfMeasurementProfile(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                               const QString& name, bool foundWithoutHardware = true,
                               bool otherFailuresSilent = false);

// The profile a host acquisition mode measures in; empty for a mode no
// profile serves.
QString LmfProfileForAcquisitionMode(int mode);

// The stationary accuracy for a measure time: 2 below 2000 ms, 1 below
// 5000 ms, else 0.
qint32 LmfStationaryAccuracy(double milliseconds);

// A mode's message: in tool-bar mode the host's status and a 3.5 s pause,
// else an error box.
void ShowLmfModeMessage(TrackerLowLevel& driver, const char* caption, const QString& text);
// The same with the caption translated by the caller.
void ShowLmfModeMessage(TrackerLowLevel& driver, const QString& caption, const QString& text);

// How a failed start is reported: the LMF exception without report lines,
// the COM error through the tracker, anything else as "Measurement Failed".
LmfGuard LmfStartGuard();

// What a mode needs of its driver, and where its family differs.
struct LmfModeDriver {
    TrackerLowLevel& driver;
    lmf::LmfPtr<lmf::LmfTracker> tracker;
    // Reports the measurement's unmet conditions.
    std::function<void()> reportPreconditions;
    int& pointLimit;
    int& pointCount;
    // Without hardware the profile counts as found, the controller unasked.
    bool profileFoundWithoutHardware = true;
    // The temporal scan's start failure report.
    LmfGuard temporalStartGuard = LmfStartGuard();
    // A failed profile selection that is neither a COM error nor an LMF
    // exception goes unreported.
    bool profileOtherFailuresSilent = false;
};

// The first steps of a mode: the unmet conditions reported, the profile
// selected (a missing one ends the mode after 3.5 s, unreported).
bool BeginLmfMode(const LmfModeDriver& mode, const QString& profile);

// The limit and count set, the point set cleared and the measurement
// started; a failed start is reported by the guard and gives false.
bool StartLmfMeasurement(const LmfModeDriver& mode, int pointLimit,
                         const LmfGuard& guard = LmfStartGuard());
// The start alone, under its failure report.
bool RunLmfMeasurementStart(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                            const LmfGuard& guard = LmfStartGuard());

// The host's custom-trigger rows: the four choices by index, the minimal
// time delay (ms), the internal clock's frequency (Hz), the packet rate.
struct LmfCustomTriggerSettings {
    int clockSource = 0;
    int startStopActiveLevel = 0;
    int startStopSource = 0;
    int clockTransmission = 0;
    double minimalTimeDelay = 0.0;
    double internalFrequency = 0.0;
    int packetRate = 0;
    bool noBuffering = false;
};

// The started modes; each leaves the measurement running. The custom
// trigger writes its no-buffering choice into `noBuffering`.
bool MeasureLmfCustomTrigger(const LmfModeDriver& mode, const LmfCustomTriggerSettings& settings,
                             bool& noBuffering);
bool MeasureLmfTemporalScan(const LmfModeDriver& mode, double sampleRateHz, int pointLimit);
bool MeasureLmfSpatialScan(const LmfModeDriver& mode, double incrementMetres, int pointLimit);
bool MeasureLmfTouchTrigger(const LmfModeDriver& mode, int pointLimit);

// The touch probe's trigger: the driver's touch trigger without a limit.
bool SetLmfExternalTriggerForTouchProbe(TrackerLowLevel& driver);

// The selected stationary profile set to the accuracy of the measure time;
// a time that is no number sets nothing.
void SetLmfStationaryAccuracy(const lmf::LmfPtr<lmf::LmfTracker>& tracker, double milliseconds);

// The discrete point after its profile is selected: the accuracy of
// max(0.5 s, samples / rate), a limit of one point, the measurement started,
// then a pumping wait without time-out that ends on the point (the arrival
// clears `measuring`), on a Stop (the driver's stop flag), on the tracker's
// report that the measurement failed (its handler sets `failed`) or at once,
// false, when the lock drops. True only when the point was stored.
bool MeasureLmfDiscretePoint(const LmfModeDriver& mode, double rateHz, int samples, bool& measuring,
                             bool& failed, const bool& validDistance);

// The go-and-measure: the stationary profile (a missing one ends it after
// 2 s), the accuracy of the measure time, then the tracker drives to xyz
// and measures on `target`; its result goes to `onResult`. A COM error is
// reported, any other failure ends it unreported.
bool LmfGoAndMeasure(
    TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
    const lmf::LmfPtr<lmf::LmfTarget>& target, const Vector& xyz, double seconds,
    const std::function<bool(const QString&)>& findProfile,
    const std::function<void(const lmf::LmfPtr<lmf::LmfMeasurementResult>&)>& onResult);

// Drives to every direction the power lock reports, 3 m out, and measures
// there; the last measurement's answer, false when no search locked. With
// `reportProgress` the directions' count is reported and each point named
// in the prompt. With a `substituteReflector` an active reflector of a type
// other than 1 to 5 gives way to that one for the run. The prompt and the
// active reflector are as before whenever the run ends.
bool MeasureLmfAllYouCanSee(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                            bool reportProgress, const QString& substituteReflector = QString());
