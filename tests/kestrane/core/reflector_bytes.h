#pragma once
// Archive bytes built by hand for the record tests of reflectors and of the
// profile model, and helpers that store and load objects over byte arrays.
#include "framework/archive.h"
#include "kestrane/core/reflector.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <cstring>
#include <functional>

// Appends archive primitives in their documented byte form.
class RecordBytes {
public:
    RecordBytes& Byte(BYTE value) {
        m_bytes.append(char(value));
        return *this;
    }
    RecordBytes& Bool(bool value) { return Byte(value ? 1 : 0); }
    RecordBytes& Word(WORD value) { return Byte(BYTE(value & 0xFF)).Byte(BYTE(value >> 8)); }
    RecordBytes& Int(std::int32_t value) {
        const auto bits = std::uint32_t(value);
        for (int shift = 0; shift < 32; shift += 8)
            Byte(BYTE(bits >> shift));
        return *this;
    }
    RecordBytes& Double(double value) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int shift = 0; shift < 64; shift += 8)
            Byte(BYTE(bits >> shift));
        return *this;
    }
    // The Unicode form: FF FE FF, a one-byte length, UTF-16LE characters.
    RecordBytes& Text(const QString& text) {
        Byte(0xFF).Word(0xFFFE).Byte(BYTE(text.size()));
        for (QChar c : text)
            Word(c.unicode());
        return *this;
    }
    // A class written for the first time: FFFF, schema 0, name length, name.
    RecordBytes& NewClass(const char* className) {
        Word(0xFFFF).Word(0).Word(WORD(std::strlen(className)));
        m_bytes.append(className);
        return *this;
    }
    RecordBytes& ClassRef(WORD index) { return Word(WORD(0x8000 | index)); }
    RecordBytes& ObjectRef(WORD index) { return Word(index); }
    RecordBytes& Raw(const QByteArray& bytes) {
        m_bytes.append(bytes);
        return *this;
    }
    // The base library's records.
    RecordBytes& VectorRecord(double x, double y, double z) {
        return Byte(1).Double(x).Double(y).Double(z);
    }
    RecordBytes& TransformRecord(const Transform& t) {
        Byte(1);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                Double(t.GetElement(row, column));
        return *this;
    }
    RecordBytes& EmptyLogRecord() { return Byte(1).Word(0); }

    operator QByteArray() const { return m_bytes; }
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The bytes that write leaves in a storing archive.
inline QByteArray StoredBytes(const std::function<void(CArchive&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    write(ar);
    return buffer.data();
}

// Runs read over a loading archive on the bytes; answers the bytes left.
inline qint64 LoadBytes(const QByteArray& bytes, const std::function<void(CArchive&)>& read) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    read(ar);
    return buffer.bytesAvailable();
}

// A bare record: the object's own Serialize, without class identification.
// Storing leaves the object as it is.
inline QByteArray BareRecord(const CObject& object) {
    return StoredBytes([&](CArchive& ar) { const_cast<CObject&>(object).Serialize(ar); });
}
inline qint64 LoadBareRecord(const QByteArray& bytes, CObject& object) {
    return LoadBytes(bytes, [&](CArchive& ar) { object.Serialize(ar); });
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
    return RecordBytes()
        .VectorRecord(1.25, 90.0, 45.0)
        .EmptyLogRecord()
        .Byte(8)
        .Text(QStringLiteral("B-Probe~Tip1"))
        .Double(0.003)  // radius
        .Bool(true)     // active
        .Bool(false)    // maker's definition
        .Double(0.0125) // ADM offset
        .Bool(true)     // 6D
        .Double(0.002)  // planar offset
        .Int(42)        // maker's id
        .Int(2)         // target type
        .Int(999)       // first probe code
        .Int(5)         // second probe code
        .Int(123456)    // maker's serial number
        .Bool(false)    // selectable
        .Bool(true)     // T-Probe
        .Byte(0)        // face offsets: version, count, elements
        .Word(2)
        .NewClass("FaceOffset")
        .Byte(0)
        .Text(QStringLiteral("F3"))
        .Int(3)
        .Bool(true)
        .TransformRecord(shifted)
        .ClassRef(classIndex)
        .Byte(0)
        .Text(QStringLiteral("Not Set"))
        .Int(7)
        .Bool(false)
        .TransformRecord(Transform())
        .Int(7) // locked face id
        .Text(QStringLiteral("six"))
        .Double(0.05) // shank length
        .Double(8.5); // version-8 value
}
