#pragma once
// Reads the GSI lines a total station sends by itself after a measurement
// on its keyboard: blocks of words, each a two-digit word index, four
// information characters (the last one the unit), a sign and the data
// digits. docs/gsi-lines.md lists the words read and their units.
#include <QList>
#include <QString>

class RuvavGSIProcessor {
public:
    struct GSIName {
        int wordIndex = 0;
        QString name;
        // Degrees for angles, inches for distances.
        double value = 0.0;
    };
    using GSINameVector = QList<GSIName>;

    static constexpr int kHorizontalAngle = 21;
    static constexpr int kVerticalAngle = 22;
    static constexpr int kSlopeDistance = 31;

    // Fills `names` with the words of the line it knows; true when the line
    // is a measurement: a horizontal and a vertical angle and a slope
    // distance, each well formed and in a known unit.
    static bool ProcessGSI(const QString& line, GSINameVector& names);
    // The measurement's values; false when one of the three is missing.
    static bool Measurement(const GSINameVector& names, double& horizontal, double& vertical,
                            double& distanceInches);
};
