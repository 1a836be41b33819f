/*
 * Averages level readings taken at the quadrants of a turn into one tilt, turns that tilt into a
 * frame rotation, and reports how far each reading strays from the average. GetGravityFrame stores
 * the average in mean, while ComputeDeviations works from its own local average and writes its
 * results into the readings, maxDeviation and outsideCount. MakeReport prints both, so
 * GetGravityFrame has to run first for the tilt lines to belong to the current readings. Tolerance
 * and tilt sign are read from the driver at each call.
 */
#include "kestrane/core/levelmeaswrapper.h"

#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"

#include <algorithm>

namespace {

constexpr double kArcSecondsPerDegree = 3600.0;

// The display helper takes degrees, hence the division: 36 arc seconds go in as 0.01. It formats a
// pair of angles; the second is a dummy and its output is declined with a null pointer.
QString LevelAngleText(double arcSeconds) {
    QString text;
    Units::MakeLevelAngleDisplayString(arcSeconds / kArcSecondsPerDegree, 0.0, &text, nullptr, 4);
    return text;
}

// A reading as seen from the first quadrant's azimuth, less the mean.
Vector2D DeviationOf(const LevelMeas& reading, const Vector2D& mean, int mode) {
    const double x = reading.reading.x;
    const double y = reading.reading.y;
    // Mode 1 uses one signed axis per quadrant and compares it with mean.x alone. In quadrant 3, y
    // = 12 against mean.x = 10 gives a deviation of 2; the second component stays 0.
    if (mode == 1) {
        switch (reading.quadrant) {
        case 1:
            return {-x - mean.x, 0.0};
        case 2:
            return {-y - mean.x, 0.0};
        case 3:
            return {y - mean.x, 0.0};
        case 4:
            return {x - mean.x, 0.0};
        default:
            break;
        }
    } else {
        // Here both axes count. Quadrant 2 turns the reading by +90 degrees, 3 by -90 and 4 by
        // 180. In quadrant 2, (3, -5) becomes (5, 3), which against a mean of (4, 3) leaves (1,
        // 0).
        switch (reading.quadrant) {
        case 1:
            return {x - mean.x, y - mean.y};
        case 2:
            return {-y - mean.x, x - mean.y};
        case 3:
            return {y - mean.x, -x - mean.y};
        case 4:
            return {-x - mean.x, -y - mean.y};
        default:
            break;
        }
    }
    // The drivers give quadrants 1 to 4 only; any other counts as no deviation.
    return {};
}

} // namespace

LevelMeasWrapper::LevelMeasWrapper(TrackerLowLevel* driver, int mode)
    : m_driver(driver), m_mode(mode) {}

LevelMeasWrapper::~LevelMeasWrapper() = default;

// Only the readings go; mean, maxDeviation and outsideCount keep their last values.
void LevelMeasWrapper::Clear() {
    readings.DeleteAll();
}

void LevelMeasWrapper::ComputeMean(Vector2D& meanOut) const {
    meanOut = Vector2D();
    // An empty set yields a zero mean and avoids dividing by zero.
    if (readings.GetSize() == 0)
        return;
    for (int i = 0; i < readings.GetSize(); ++i)
        meanOut += readings[i]->reading;
    meanOut = meanOut / double(readings.GetSize());
    if (m_mode == 1)
        meanOut *= 2.0;
}

void LevelMeasWrapper::GetGravityFrame(Transform& frame) {
    if (readings.GetSize() == 0)
        return;
    ComputeMean(mean);
    // The sign flips when the driver's reference distance is not zero. The rotation is in degrees,
    // with none about Z: a mean.x of 36 arc seconds gives 0.01 or -0.01.
    const double sign = m_driver->IsReferenceDistanceZero() ? 1.0 : -1.0;
    frame.SetRotation(Vector(mean.x, mean.y, 0.0) * (sign / kArcSecondsPerDegree));
}

bool LevelMeasWrapper::ComputeDeviations() {
    if (readings.GetSize() < 2)
        return false;
    outsideCount = 0;
    maxDeviation = 0.0;
    // A local average keeps the member mean as GetGravityFrame left it.
    Vector2D average;
    ComputeMean(average);
    const double tolerance = m_driver->levelDeviationTolerance;
    for (int i = 0; i < readings.GetSize(); ++i) {
        LevelMeas& reading = *readings[i];
        reading.deviation = DeviationOf(reading, average, m_mode);
        reading.magnitude = reading.deviation.Length();
        // A magnitude exactly at the tolerance still counts as inside; MakeReport flags lines by
        // the same test.
        if (reading.magnitude > tolerance)
            ++outsideCount;
        maxDeviation = std::max(maxDeviation, reading.magnitude);
    }
    return true;
}

bool LevelMeasWrapper::MakeReport(QStringList& lines) {
    // The result is ignored: with fewer than two readings the report is still written, from the
    // deviation values already held.
    ComputeDeviations();
    const double tolerance = m_driver->levelDeviationTolerance;
    const QString unit = Units::AngUnitName(Units::levelangunit);
    lines.append(QStringLiteral("GRAVITY FRAME MEASUREMENT"));
    lines.append(QStringLiteral("Deviations from Average:"));
    lines.append(
        QStringLiteral(" Maximum Magnitude %1 %2").arg(LevelAngleText(maxDeviation), unit));
    lines.append(QString::asprintf("%d measurements outside deviation tolerance of %.1f sec (",
                                   outsideCount, tolerance) +
                 QStringLiteral("%1 %2)").arg(LevelAngleText(tolerance), unit));
    lines.append(QStringLiteral("-----------------------------"));
    double temperatureSum = 0.0;
    for (int i = 0; i < readings.GetSize(); ++i) {
        const LevelMeas& reading = *readings[i];
        QString line =
            QStringLiteral("%1 Quad %2, X Dev %3, Y Dev %4, Magnitude %5 %6")
                .arg(i + 1)
                .arg(reading.quadrant)
                .arg(LevelAngleText(reading.deviation.x), LevelAngleText(reading.deviation.y),
                     LevelAngleText(reading.magnitude), unit);
        if (reading.magnitude > tolerance)
            line += QStringLiteral("   -----  Outside Deviation Limit!");
        lines.append(line);
        temperatureSum += reading.temperature;
    }
    lines.append(QStringLiteral("Tracker Tilt in Level coordinates at Home Position"));
    lines.append(
        QStringLiteral(" X %1, Y %2 %3").arg(LevelAngleText(mean.x), LevelAngleText(mean.y), unit));
    // With no reading the average temperature reads 0.
    const double temperature = readings.GetSize() > 0 ? temperatureSum / readings.GetSize() : 0.0;
    lines.append(QString::asprintf("Average Temperature at Level, %.3f C = %.3f F", temperature,
                                   temperature * 9.0 / 5.0 + 32.0));
    lines.append(QStringLiteral("----------------------------------------------"));
    return true;
}
