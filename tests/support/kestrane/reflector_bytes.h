#pragma once
// Archive bytes built by hand for the record tests of reflectors and of the
// profile model.
#include "kestrane/base/reflector.h"
#include "support/recordbytes.h"

// The base library's Transform record: version 1, then the 3x4 matrix row by
// row.
inline QByteArray TransformRecord(const Transform& t) {
    ByteBuilder bytes;
    bytes.Byte(1);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            bytes.Double(t.GetElement(row, column));
    return bytes;
}

// The base library's log record with no entries.
inline QByteArray EmptyLogRecord() {
    return ByteBuilder().Byte(1).Word(0);
}

// A 6D probe definition with every field away from its default and two face
// offsets, and its record at version 8.
inline Reflector SampleReflector() {
    Reflector r;
    r.name = QStringLiteral("B-Probe~Tip1");
    r.distanceOffset = 0.0125;
    r.radius = 0.003;
    r.shankLength = 0.05;
    r.isMfcr = false;
    r.isActive = true;
    r.version8Value = 8.5;
    r.nestPosition = Vector(1.25, 90.0, 45.0);
    FaceOffset face;
    face.id = 3;
    face.name = QStringLiteral("F3");
    face.transform.SetTranslation(0.5, -1.0, 2.0);
    face.isDefined = true;
    r.faceOffsets->AddOffset(face);
    face.id = 7;
    face.name = QStringLiteral("Not Set");
    face.transform.SetIdentity();
    face.isDefined = false;
    r.faceOffsets->AddOffset(face);
    r.currentFaceId = 7;
    r.is6D = true;
    r.isTProbe = true;
    r.isSelectable = false;
    r.planarOffset = 0.002;
    r.mfcrId = 42;
    r.mfcrSerialNumber = 123456;
    r.version6Text = QStringLiteral("six");
    r.reflectorType = 2;
    r.targetCode = 999;
    r.probeType = 5;
    return r;
}

// The sample's record. The first face offset introduces the class
// FaceOffset; the second refers to it by classIndex, the archive index
// that class takes (1 in an archive of its own).
inline QByteArray SampleReflectorBytes(WORD classIndex = 1) {
    Transform shifted;
    shifted.SetTranslation(0.5, -1.0, 2.0);
    return ByteBuilder()
        .VectorRecord(1.25, 90.0, 45.0)
        .Raw(EmptyLogRecord())
        .Byte(8)
        .String(QStringLiteral("B-Probe~Tip1"))
        .Double(0.003)  // radius
        .Bool(true)     // active
        .Bool(false)    // maker's definition
        .Double(0.0125) // ADM offset
        .Bool(true)     // 6D
        .Double(0.002)  // planar offset
        .Int32(42)      // maker's id
        .Int32(2)       // target type
        .Int32(999)     // first probe code
        .Int32(5)       // second probe code
        .Int32(123456)  // maker's serial number
        .Bool(false)    // selectable
        .Bool(true)     // T-Probe
        .Byte(0)        // face offsets: version, count, elements
        .Word(2)
        .NewClass("FaceOffset")
        .Byte(0)
        .String(QStringLiteral("F3"))
        .Int32(3)
        .Bool(true)
        .Raw(TransformRecord(shifted))
        .ClassRef(classIndex)
        .Byte(0)
        .String(QStringLiteral("Not Set"))
        .Int32(7)
        .Bool(false)
        .Raw(TransformRecord(Transform()))
        .Int32(7) // locked face id
        .String(QStringLiteral("six"))
        .Double(0.05) // shank length
        .Double(8.5); // version-8 value
}
