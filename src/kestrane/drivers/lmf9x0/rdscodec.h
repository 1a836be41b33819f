#pragma once
// The scanner service's records, read without any state: the 36-byte point
// records of a point chunk and the value of a result chunk. Neither trusts
// the lengths it is given: records or a value that do not fit in the bytes
// are refused. Neither does it trust the numbers: a point or a pose with one
// that is not finite is no place and no orientation.
#include "vendor/rds/rdsclient.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace RdsCodec {

constexpr int kPointRecordSize = 36;
constexpr int kPointXOffset = 12;
constexpr int kResultValueOffset = 48;

// A scanner point in millimetres, in the service's frame.
struct ScanPoint {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// True when `count` records (at least one) lie within `size` bytes.
inline bool PointChunkFits(int count, qsizetype size) {
    return count > 0 && qsizetype(count) <= size / kPointRecordSize;
}

inline double ReadDouble(const char* at) {
    const quint64 bits = qFromLittleEndian<quint64>(at);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Record `index` of a chunk that PointChunkFits accepted.
inline ScanPoint ReadPoint(const char* records, int index) {
    const char* at = records + qsizetype(index) * kPointRecordSize + kPointXOffset;
    return {ReadDouble(at), ReadDouble(at + 8), ReadDouble(at + 16)};
}

// Every `step`-th record (every one for a step below 1) of a chunk that
// PointChunkFits accepted, counted over all records, with only the points
// whose coordinates are all finite kept: a record that is not a number
// measures no place the host could use.
inline std::vector<ScanPoint> ReadFinitePoints(const char* records, int count, int step) {
    std::vector<ScanPoint> points;
    const int stride = step < 1 ? 1 : step;
    points.reserve(std::size_t(count / stride + 1));
    for (int i = 0; i < count; i += stride) {
        const ScanPoint point = ReadPoint(records, i);
        if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z))
            points.push_back(point);
    }
    return points;
}

// Whether a pose's position and all nine values of its rotation are finite.
inline bool PoseIsFinite(const Ruvav::Rds::Api::PoseRecord& pose) {
    if (!std::isfinite(pose.x) || !std::isfinite(pose.y) || !std::isfinite(pose.z))
        return false;
    for (const double value : pose.rotation) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// The value of a result chunk as text, by the value type in its first
// word: 1 wide text ("%ws"), 2 integer ("%ld"), 3 double ("%lf"), 4 four
// doubles ("%lf,%lf,%lf,%lf"), 5 "Please check log for result". Empty when
// the chunk is shorter than its header, the type is unknown, or the value
// runs past the chunk's end (a text without its terminating zero).
std::optional<QString> DecodeResultValue(const QByteArray& chunk);

} // namespace RdsCodec
