#pragma once
// Every number the host sends, whether as text in a command or as a field of
// a packet, is read and checked here against the range of its use: a value
// that is not finite, or that its use cannot hold, is refused before
// anything changes.
#include "kestrane/core/trackertarget.h"

#include <QString>

#include <optional>

namespace HostNumbers {

// The range one use of a host number can hold.
struct Field {
    // How a refusal names the value.
    const char* name;
    double low;
    bool lowIncluded;
    double high;
    // A count: only whole values.
    bool whole = false;
};

// Waits and time-outs the host sets, in seconds; an hour is the longest any
// of them is meant to run.
inline constexpr Field kCommandTimeOut{"Time Out", 0.0, false, 3600.0};
inline constexpr Field kRetryWait{"Retry Wait", 0.0, false, 3600.0};
inline constexpr Field kADMTimeout{"ADM Timeout", 0.0, false, 3600.0};
inline constexpr Field kIVisionSeconds{"seconds", 0.0, false, 3600.0};
inline constexpr Field kRobotWaitSeconds{"seconds", 0.0, true, 3600.0};
// Lengths in inches: nothing a tracker reaches is 100000 inches away.
inline constexpr Field kADMSearchRadius{"ADM Search Radius", 0.0, false, 100000.0};
inline constexpr Field kJogDistance{"Jog", 0.0, false, 100000.0};
// The ADM seed distance: every distance the host points at ends in it (a
// pointing request's, an instrument action's, "ADM Reset"'s), so the bounds
// of where the tracker may be sent hold for all of them.
inline constexpr Field kADMSeedDistance{"distance", TrackerTarget::kNearestInches, true,
                                        TrackerTarget::kFarthestInches};
// An angle of a pointing request, degrees.
inline constexpr Field kPointingAngle{"angle", -720.0, true, 720.0};
// A profile's "Increment" in the shown length unit.
inline constexpr Field kProfileIncrement{"Increment", 0.0, false, 100000.0};
// The minimum-angle filter: degrees, and a distance in millimetres or inches.
inline constexpr Field kFilterAngle{"angle", 0.0, true, 360.0};
inline constexpr Field kFilterDistance{"distance", 0.0, true, 100000000.0};
// The span of a sleep: days, then hours, minutes and seconds, each at most
// what 60 days hold, so their sum stays far inside 64 bits.
inline constexpr Field kSleepDays{"days", 0.0, true, 60.0, true};
inline constexpr Field kSleepHours{"hours", -1440.0, true, 1440.0, true};
inline constexpr Field kSleepMinutes{"minutes", -86400.0, true, 86400.0, true};
inline constexpr Field kSleepSeconds{"seconds", -5184000.0, true, 5184000.0, true};
inline constexpr Field kTeachIterations{"iterations", 1.0, true, 100000.0, true};
inline constexpr Field kThinningFactor{"factor", 1.0, true, 1000000.0, true};
inline constexpr Field kRobotGo{"number", 0.0, true, 2147483647.0};
// The toolbar's sampling values.
inline constexpr Field kSamplesPerPoint{"Samples/Pt.", 1.0, true, 2147483647.0, true};
inline constexpr Field kSampleRate{"Sample Rate (Hz)", 0.0, false, 1000000.0};
inline constexpr Field kScanIncrement{"Increment", 0.0, false, 100000.0};

// Whether the field can hold the value: finite, in range, and whole where
// the field counts.
bool Holds(const Field& field, double value);

// The leading number of a command's text, as a wide-string conversion reads
// it, rounded as every host number is (a count is not rounded); nothing when
// the text does not start with a number or the field cannot hold it.
std::optional<double> Read(const QString& text, const Field& field);

// The value checked against the field; nothing when the field cannot hold it.
std::optional<double> Checked(const Field& field, double value);

// One line that tells the host why the value was refused.
QString RefusalLine(const Field& field, double value);

} // namespace HostNumbers
