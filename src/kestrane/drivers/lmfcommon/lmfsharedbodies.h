#pragma once
// The bodies every LMF driver family gives its events the same way: the
// tracker's information, warning and error messages, the level sensor's
// on/off and state-flag changes, the meteo station's values, and the
// angles and rotations the drivers compute. Each works on the driver given.
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "vendor/lmf/lmfobjects.h"

#include <functional>

class RuvavLMFStatus;
class TrackerLowLevel;

// The numbers of the tracker's messages the drivers act on.
namespace LmfMessageNumber {
inline constexpr qint32 kLevelChanged = 200023;
inline constexpr qint32 kReleaseOpened = 200037;
inline constexpr qint32 kTrackerNotice = 200097;
inline constexpr qint32 kLevelOutOfRange = 11062;
inline constexpr qint32 kLevelOutOfWorkingRange = 200003;
inline constexpr qint32 kLevelNotMeasured = 11063;
inline constexpr qint32 kLevelThreshold = 11066;
inline constexpr qint32 kOperatorNotice = 200109;
} // namespace LmfMessageNumber

void OnLmfInformationArrived(TrackerLowLevel& driver,
                             const lmf::LmfPtr<lmf::LmfInformation>& information);
void OnLmfWarningArrived(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfWarning>& warning);
// With `showsNotices`, an operator notice goes to the host's status line in
// tool-bar mode, else to a box unless the host runs without an operator.
void OnLmfErrorArrived(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfError>& error,
                       bool showsNotices = false);

// A level sensor's on/off setting or state flag changed. The sensor's
// "Inclined to gravity" switch sets the driver's level compensation (shown
// to the host when `reportLevelComp`); a state flag that went up raises the
// level alarm and resets or stops the level monitor.
void OnLmfLevelSettingChanged(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfUnknown>& sender,
                              bool reportLevelComp);

// New weather of the kind (0 manual, 1 the tracker's station, 2 external);
// nothing while the driver's abort flag is up.
void OnLmfEnvironmentalValuesChanged(TrackerLowLevel& driver, double temperature, double pressure,
                                     double humidity, int kind);

// Reports the tracker's unmet measurement conditions and acts on those the
// driver's status follows: the laser, the initialisation, the target, and a
// failed meteo station, after which the weather is manual. With
// `lostDistanceBreaksBeam` a lost distance breaks the beam as well.
// The conditions are asked for afresh for each one.
void ReportLmfUnmetConditions(
    TrackerLowLevel& driver, RuvavLMFStatus& status,
    const std::function<lmf::LmfPtr<lmf::LmfMeasurementConditions>()>& conditions,
    bool lostDistanceBreaksBeam);

// The angle brought into 0 to 360 by one turn added or taken away.
double AngleInto0To360(double degrees);
// Distance (in the unit of xyz) and the tracker's horizontal and vertical
// angles of a Cartesian point; false, with rtp untouched, for the origin.
bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp);
// The rotation of the unit quaternion (w, x, y, z), the LMF's order.
Transform QuaternionToTransform(double w, double x, double y, double z);
