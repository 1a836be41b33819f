/*
 * Builds whole result packets from plain test values. Each builder appends its fields to an EsWire
 * in wire order, with runs of zeros for the stretches it leaves unset, and EsWire::Packet then
 * puts the 8-byte header in front. Nothing checks an offset, so changing the width of one run
 * moves every field after it. Offsets here count from the start of the packet, which puts the
 * first body byte at 8.
 */
#pragma once
// The emScon server's result packets as the tests send them, written field
// by field at their offsets with the fake server's own writer.
#include "support/emscon/fakeemsconserver.h"

#include <QList>
#include <numbers>

namespace EsResults {

constexpr double kDegree = std::numbers::pi / 180.0;

// One result in the tracker's terms: angles in degrees here, radians on the wire.
struct Shot {
    double horizontal = 30.0;
    double vertical = 80.0;
    double distance = 5.0;
};

struct Weather {
    double temperature = 21.5;
    double pressure = 755.0;
    double humidity = 40.0;
};

// Type 2 (weather at 132) or type 9 (weather at 180).
inline QByteArray Single(qint32 type, const Shot& shot, qint32 status = 0,
                         const Weather& weather = {},
                         const double (&deviations)[4] = {0.0001, 0.0002, 0.0003, 0.0004}) {
    EsWire body;
    body.Int(status).Zeros(8);
    body.Double(shot.horizontal * kDegree)
        .Double(shot.vertical * kDegree)
        .Double(shot.distance)
        .Double(deviations[0])
        .Double(deviations[1])
        .Double(deviations[2])
        .Double(deviations[3]);
    // The angles start at 20 and the four deviations end at 76, so 56 zeros put the weather at 132
    // and 104 put it at 180. Any type other than 9 gets the shorter gap.
    body.Zeros(type == 9 ? 104 : 56);
    body.Double(weather.temperature).Double(weather.pressure).Double(weather.humidity);
    return EsWire::Packet(type, body.Data());
}

struct Rotations {
    double x = 10.0, y = 20.0, z = 30.0; // degrees
};

// Type 4: the probe's single result.
inline QByteArray ProbeSingle(const Shot& shot, const Rotations& rotations, qint32 face = 1,
                              qint32 status = 0, const Weather& weather = {}) {
    EsWire body;
    body.Int(status).Zeros(20).Int(face).Zeros(12);
    body.Double(shot.horizontal * kDegree).Double(shot.vertical * kDegree).Double(shot.distance);
    // The shot ends at 72, so 0.00025 lands at 96 and the rotations start at 216.
    body.Zeros(24).Double(0.00025).Zeros(112);
    body.Double(rotations.x * kDegree).Double(rotations.y * kDegree).Double(rotations.z * kDegree);
    body.Double(0.5 * kDegree).Double(0.25 * kDegree).Double(0.125 * kDegree);
    // The rotations and the three fixed angles end at 264; these zeros put the weather at 352, in
    // a packet of 376 bytes.
    body.Zeros(88);
    body.Double(weather.temperature).Double(weather.pressure).Double(weather.humidity);
    return EsWire::Packet(4, body.Data());
}

// Type 11: a 6D result.
inline QByteArray SixD(const Shot& shot, const Rotations& rotations, qint32 status = 0) {
    EsWire body;
    body.Int(status).Zeros(16);
    body.Double(shot.horizontal * kDegree).Double(shot.vertical * kDegree).Double(shot.distance);
    // The shot ends at 52, which puts the rotations at 84 and the end of the packet at 108.
    body.Zeros(32);
    body.Double(rotations.x * kDegree).Double(rotations.y * kDegree).Double(rotations.z * kDegree);
    return EsWire::Packet(11, body.Data());
}

// Multi leaves out the trigger mark and the rotations; ProbeMulti writes every field.
struct Record {
    Shot shot;
    qint32 seconds = 0, microseconds = 0;
    qint32 triggerMark = 0;
    Rotations rotations;
};

// Type 3 (36-byte records) or type 10 (92-byte records).
inline QByteArray Multi(qint32 type, const QList<Record>& records, qint32 status = 0,
                        const Weather& weather = {}) {
    EsWire body;
    // The count is taken from the list, so an empty list gives a valid 48-byte packet with weather
    // and no records.
    body.Int(status).Int(qint32(records.size())).Zeros(8);
    body.Double(weather.temperature).Double(weather.pressure).Double(weather.humidity);
    for (const Record& r : records) {
        body.Int(0).Int(r.seconds).Int(r.microseconds);
        body.Double(r.shot.horizontal * kDegree)
            .Double(r.shot.vertical * kDegree)
            .Double(r.shot.distance);
        // Three integers and three doubles make 36 bytes, and 56 zeros bring that to 92.
        if (type == 10)
            body.Zeros(56);
    }
    return EsWire::Packet(type, body.Data());
}

// Type 5: the probe's multi result, 212-byte records.
inline QByteArray ProbeMulti(const QList<Record>& records, qint32 status = 0,
                             const Weather& weather = {}) {
    EsWire body;
    body.Int(status).Int(qint32(records.size())).Zeros(28);
    body.Double(weather.temperature).Double(weather.pressure).Double(weather.humidity);
    // The weather ends at 68, so the records start at 72 and record i at 72 + 212 * i.
    body.Zeros(4);
    for (const Record& r : records) {
        body.Int(r.triggerMark).Zeros(4).Int(r.seconds).Int(r.microseconds);
        body.Double(r.shot.horizontal * kDegree)
            .Double(r.shot.vertical * kDegree)
            .Double(r.shot.distance);
        // Within a record the shot ends at 40, the rotations run from 128 to 152, and the last 60
        // zeros close it at 212.
        body.Zeros(88);
        body.Double(r.rotations.x * kDegree)
            .Double(r.rotations.y * kDegree)
            .Double(r.rotations.z * kDegree);
        body.Zeros(60);
    }
    return EsWire::Packet(5, body.Data());
}

// Type 7: a streamed reflector position.
inline QByteArray Position(const Shot& shot) {
    EsWire body;
    // The 4 zeros put the angles at 12 and 20, in a packet of 36 bytes.
    body.Zeros(4).Double(shot.horizontal * kDegree).Double(shot.vertical * kDegree);
    body.Double(shot.distance);
    return EsWire::Packet(7, body.Data());
}

} // namespace EsResults
