#pragma once
// The import of an ASCII file of polar observations: each line a distance,
// a horizontal and a vertical angle, and under some presets a name. The
// points go to the host as measurements (kind 6), as if the tracker had
// measured them, and may be written as Cartesian coordinates to a second
// text file.
#include "framework/object.h"
#include "ulvo/ulvoobarray.h"
#include "ulvo/vectorarray.h"

#include <QString>
#include <QStringList>

class VXTracker;

// One column preset of the file.
class DataFileProps : public CObject {
    DECLARE_DYNAMIC(DataFileProps)
public:
    DataFileProps(const QString& presetName, int code, int fields)
        : name(presetName), formatCode(code), fieldCount(fields) {}

    QString name;
    int formatCode;
    // The fields a data line must yield.
    int fieldCount;
};

class DataFile : public CObject {
    DECLARE_DYNAMIC(DataFile)
public:
    // What one line gives: a point, nothing (the line is skipped), or the
    // end of the reading (a preset or unit that cannot be read).
    enum class Line { Point, Skip, Fail };
    // The measurement kind the points go to the host as.
    static constexpr int kImportedKind = 6;

    DataFile(const QString& firstTarget, bool azimuthClockwise, bool elevation);
    ~DataFile() override;
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // The whole import for the instrument; false when cancelled, stopped or
    // the file cannot be read. The instrument's collection, group and
    // target names are as before once it returns, whatever the outcome.
    bool Import(VXTracker& instrument);
    // Parses the file into points and names; false when it cannot be
    // opened, a line ends the reading, or the operator stops it.
    bool ReadFile(const QString& path);
    // One line under the current preset and units. The point is (distance
    // in inches, horizontal angle counter-clockwise, zenith angle), in
    // degrees; the name is the line's own under a named preset.
    Line ReadLine(const QString& line, Vector& point, QString& name) const;
    // The points as "name x y z" (named presets) or "x y z" lines in
    // inches, each ended by CR LF.
    QByteArray CartesianText() const;

    bool azimuthClockwise;
    bool elevation;
    UlvoObArray<DataFileProps> presets{RUNTIME_CLASS(DataFileProps)};
    int presetIndex = 0;
    int distanceUnit = 2;
    int angleUnit = 0;
    QString commentCharacters = QStringLiteral("/*'&");
    QString firstTargetName;
    VectorArray points;
    QStringList names;

private:
    const DataFileProps* Preset() const;
    bool NamedPreset() const;
    bool SendPoints(VXTracker& instrument, const QString& path);
    void WriteCartesianFile() const;
};
