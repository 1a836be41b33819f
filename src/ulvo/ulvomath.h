#pragma once
// Small numeric helpers of the geometry and display code.

// Degrees to radians and back.
inline constexpr double DTR = 3.14159265358979323846 / 180.0;
inline constexpr double RTD = 180.0 / 3.14159265358979323846;

// Square root that answers 0 for a negative argument (rounding can make a
// sum of squares minus a square slightly negative).
double SafeSqrt(double value);

// The angle brought into [0, 360) degrees.
double UnwrapAngle360(double degrees);

// How far angle `a` lies from angle `b`, the shorter way round: a - b brought
// into (-turn / 2, turn / 2], so that H and H ± 360° are one direction.
// `turn` is a whole turn in the angles' unit.
double AngleDifference(double a, double b, double turn = 360.0);

// Prepares a double for fixed-decimal output: representation noise beyond
// 15 significant digits is dropped and the value is moved one step away
// from zero, so that a decimal half such as 2.675 rounds up as written.
double AdjustDoubleForRounding(double value);

// The base library's length-unit code for inches.
inline constexpr int kLengthUnitInches = 5;
// A length in metres expressed in the unit of the code; metres stay metres
// for a code without a factor.
double ConvertLengthFromMeters(double metres, int unitCode);
