/*
 * Numeric helpers without shared state; each result depends on the arguments alone.
 */
#include "ulvo/ulvomath.h"

#include <charconv>
#include <cmath>
#include <limits>

double SafeSqrt(double value) {
    return value < 0.0 ? 0.0 : std::sqrt(value);
}

double UnwrapAngle360(double degrees) {
    // fmod keeps the sign of its first argument: -90 stays -90 and becomes 270 below, while 725
    // gives 5.
    double angle = std::fmod(degrees, 360.0);
    if (angle < 0.0)
        angle += 360.0;
    // A tiny negative remainder plus 360 can round to 360 itself.
    if (angle >= 360.0)
        angle = 0.0;
    return angle;
}

double AngleDifference(double a, double b, double turn) {
    const double half = turn / 2.0;
    // For 350 and 10 this is 340, above half a turn, so the result is -20. Exactly -180 turns into
    // 180.
    double difference = std::fmod(a - b, turn);
    if (difference > half)
        difference -= turn;
    else if (difference <= -half)
        difference += turn;
    return difference;
}

double AdjustDoubleForRounding(double value) {
    if (value == 0.0 || !std::isfinite(value))
        return value;
    // to_chars and from_chars ignore the locale, which the application sets
    // from the environment.
    char text[64];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    double rounded = value;
    std::from_chars(text, written.ptr, rounded);
    // Zero was returned earlier, so the sign alone decides the direction.
    const double awayFromZero = rounded > 0.0 ? std::numeric_limits<double>::infinity()
                                              : -std::numeric_limits<double>::infinity();
    return std::nextafter(rounded, awayFromZero);
}

double ConvertLengthFromMeters(double metres, int unitCode) {
    // 0.0508 m gives 2 inches.
    return unitCode == kLengthUnitInches ? metres / 0.0254 : metres;
}
