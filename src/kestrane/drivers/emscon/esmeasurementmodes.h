#pragma once
// The measurement modes of command 24 and the target code of a plain
// orientation model, as the measurement and scan bodies use them.
#include <QtGlobal>

namespace EsMeasurementModes {

inline constexpr int kModeStationary = 0;
inline constexpr int kModeContinuousTime = 1;
inline constexpr int kModeContinuousDistance = 2;
inline constexpr int kMode6DStationary = 6;
inline constexpr int kMode6DContinuousTime = 7;
inline constexpr int kMode6DContinuousDistance = 8;
inline constexpr int kModeFast = 20;
inline constexpr int kModeStandard = 21;
inline constexpr int kModePrecise = 22;
inline constexpr int kModeOutdoor = 23;

inline constexpr qint32 kPlainOrientationModel = 999;

} // namespace EsMeasurementModes
