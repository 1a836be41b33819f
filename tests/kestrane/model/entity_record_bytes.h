#pragma once
// Hand-built record bytes of the acquisition and operation parts and of the
// embedded objects' default records, for the golden vectors.
#include "entity_test_support.h"

inline QByteArray ButtonCell(const QString& caption, const QString& label) {
    return ByteBuilder().Byte(0).String(caption).Byte(1).String(label);
}

// The identity frame: 12 doubles, row by row.
inline ByteBuilder& IdentityFrame(ByteBuilder& bytes) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            bytes.Double(row == column ? 1.0 : 0.0);
    return bytes;
}

// A default plane of the measurement library: 113 bytes.
inline QByteArray DefaultPlane() {
    ByteBuilder bytes;
    bytes.Byte(0).Bool(false).Int32(3).Bool(false).Bool(false).Bool(false).String(QString());
    IdentityFrame(bytes);
    return bytes.Word(0).Word(0);
}

struct AcquisitionValues {
    int image = -1;
    int samples = 50;
    double delay = 0.0;
    double rate = 100.0;
    int start = 0;
    int stop = 0;
    int points = 50;
    bool pause = false;
    bool recovery = true;
    bool loop = false;
};

// The acquisition's part at version 4.
inline QByteArray AcquisitionPart(const AcquisitionValues& v) {
    return ByteBuilder()
        .Byte(4)
        .Int32(v.image)
        .Raw(IntCell(QStringLiteral("Samples/Pt."), v.samples))
        .Raw(DoubleCell(QStringLiteral("Delay Before Meas"), v.delay))
        .Raw(DoubleCell(QStringLiteral("Sample Rate (Hz)"), v.rate))
        .Raw(ComboCell(QStringLiteral("Start Trigger"), v.start, 1))
        .Raw(ComboCell(QStringLiteral("Stop Trigger"), v.stop, 2))
        .Raw(IntCell(QStringLiteral("Points"), v.points))
        .Raw(BoolCell(QStringLiteral("Pause @ BeamBreak"), v.pause))
        .Raw(BoolCell(QStringLiteral("Stable Recovery"), v.recovery))
        .Bool(v.loop);
}

// The default offset frame: version, name, collection, no notes, the
// identity, offsets 0 and flags clear.
inline QByteArray DefaultOffsetFrame() {
    ByteBuilder bytes;
    bytes.Byte(1).String(QStringLiteral("None Set")).String(QString()).Word(0);
    bytes.Raw(TransformRecord(Transform()));
    return bytes.Int32(0).Int32(0).Bool(false).Bool(false).Int32(0).Int32(0);
}

struct OperationValues {
    int image = 1;
    int fitKind = -1;
    bool useShank = false;
    double patchShift = 0.0;
    const char* patchShiftName = "Patch Shift";
};

// The operation's part at version 6, of an operation as constructed.
inline QByteArray OperationPart(const OperationValues& v) {
    return ByteBuilder()
        .Byte(6)
        .Int32(v.image)
        .Int32(v.fitKind)
        .Raw(DefaultOffsetFrame())
        .Raw(TransformRecord(Transform()))
        .Raw(TransformRecord(Transform()))
        .String(QStringLiteral("none set"))
        .Raw(ComboCell(QStringLiteral("Frames To Send "), 0, 0))
        .Double(0.0)
        .Raw(BoolCell(QStringLiteral("Lock Radius"), false))
        .Raw(DoubleCell(QStringLiteral("Locked Radius"), 0.00635))
        .Raw(DoubleCell(QString::fromLatin1(v.patchShiftName), v.patchShift))
        .Raw(BoolCell(QStringLiteral("Use Shank"), v.useShank))
        .Raw(BoolCell(QStringLiteral("Override Shank Rad"), false))
        .Raw(DoubleCell(QStringLiteral("Shank Radius"), 0.003));
}
