#pragma once
// Records as bytes for the tests: storing objects through an archive over a
// byte array, loading bytes back, expected bytes built by hand from the
// archive's layout (little-endian values, strings with the Unicode mark and a
// length, class tags), and the check that a cut record leaves the object as
// it was.
#include "framework/archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace RecordBytes {

template <class T> QByteArray LittleEndian(T value) {
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray Byte(int value) {
    return QByteArray(1, char(value));
}
inline QByteArray Bool(bool value) {
    return Byte(value ? 1 : 0);
}
inline QByteArray Word(quint16 value) {
    return LittleEndian(value);
}
inline QByteArray Dword(quint32 value) {
    return LittleEndian(value);
}
inline QByteArray Int32(qint32 value) {
    return LittleEndian(value);
}
inline QByteArray Int64(qint64 value) {
    return LittleEndian(value);
}
inline QByteArray Float(float value) {
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return LittleEndian(bits);
}
inline QByteArray Double(double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return LittleEndian(bits);
}
// A string shorter than 255 UTF-16 units: FF FE FF, the length, the units.
inline QByteArray String(const QString& text) {
    QByteArray bytes = QByteArray::fromHex("FFFEFF") + Byte(int(text.size()));
    for (const QChar c : text)
        bytes += Word(c.unicode());
    return bytes;
}
// A class met for the first time: the new-class tag, schema and name.
inline QByteArray NewClass(const QByteArray& name, quint16 schema = 0) {
    return Word(0xFFFF) + Word(schema) + Word(quint16(name.size())) + name;
}
// A class met before, by its index in the archive's table.
inline QByteArray ClassRef(quint16 index) {
    return Word(quint16(0x8000 | index));
}

// The base library's Vector record: version 1, x, y, z.
inline QByteArray VectorRecord(double x, double y, double z) {
    return Byte(1) + Double(x) + Double(y) + Double(z);
}

} // namespace RecordBytes

// Appends the same pieces one after another.
class ByteBuilder {
public:
    ByteBuilder& Byte(int value) { return Raw(RecordBytes::Byte(value)); }
    ByteBuilder& Bool(bool value) { return Raw(RecordBytes::Bool(value)); }
    ByteBuilder& Word(quint16 value) { return Raw(RecordBytes::Word(value)); }
    ByteBuilder& Dword(quint32 value) { return Raw(RecordBytes::Dword(value)); }
    ByteBuilder& Int32(qint32 value) { return Raw(RecordBytes::Int32(value)); }
    ByteBuilder& Int64(qint64 value) { return Raw(RecordBytes::Int64(value)); }
    ByteBuilder& Float(float value) { return Raw(RecordBytes::Float(value)); }
    ByteBuilder& Double(double value) { return Raw(RecordBytes::Double(value)); }
    ByteBuilder& String(const QString& text) { return Raw(RecordBytes::String(text)); }
    ByteBuilder& NewClass(const QByteArray& name, quint16 schema = 0) {
        return Raw(RecordBytes::NewClass(name, schema));
    }
    ByteBuilder& ClassRef(quint16 index) { return Raw(RecordBytes::ClassRef(index)); }
    ByteBuilder& VectorRecord(double x, double y, double z) {
        return Raw(RecordBytes::VectorRecord(x, y, z));
    }
    ByteBuilder& ObjectRef(quint16 index) { return Word(index); }
    ByteBuilder& Raw(const QByteArray& bytes) {
        m_bytes.append(bytes);
        return *this;
    }

    operator QByteArray() const { return m_bytes; }
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// The bytes that write leaves in a storing archive.
inline QByteArray StoreBytes(const std::function<void(CArchive&)>& write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        write(ar);
        ar.Flush();
    }
    return buffer.data();
}

// A loading archive over a copy of the bytes.
class Loader {
public:
    explicit Loader(const QByteArray& bytes)
        : m_bytes(bytes), m_buffer(&m_bytes),
          m_archive(OpenedForReading(m_buffer), CArchive::load) {}
    CArchive& ar() { return m_archive; }
    qint64 Remaining() const { return m_archive.BytesRemaining(); }

private:
    static QBuffer* OpenedForReading(QBuffer& buffer) {
        buffer.open(QIODevice::ReadOnly);
        return &buffer;
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    CArchive m_archive;
};

// Runs read on a loading archive over the bytes; answers the bytes left.
inline qint64 LoadBytes(const QByteArray& bytes, const std::function<void(CArchive&)>& read) {
    Loader loader(bytes);
    read(loader.ar());
    return loader.Remaining();
}

// The cause of the archive exception that read ends with, or none.
inline std::optional<CArchiveException::Cause>
LoadError(const QByteArray& bytes, const std::function<void(CArchive&)>& read) {
    try {
        LoadBytes(bytes, read);
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return std::nullopt;
}

// The object's own record, without class identification. Storing leaves the
// object as it is.
template <class T> QByteArray StoreRecord(const T& object) {
    return StoreBytes([&](CArchive& ar) { const_cast<T&>(object).Serialize(ar); });
}

// Loads the bytes into the object; answers the bytes left unread.
template <class T> qint64 LoadRecord(const QByteArray& bytes, T& object) {
    return LoadBytes(bytes, [&](CArchive& ar) { object.Serialize(ar); });
}

// An object with its class identification, as WriteObject leaves it.
inline QByteArray StoreObject(const CObject& object) {
    return StoreBytes([&](CArchive& ar) { ar.WriteObject(&object); });
}

// Reads one object with its class identification; fails the test when bytes
// are left over.
inline std::unique_ptr<CObject> LoadObject(const QByteArray& bytes) {
    std::unique_ptr<CObject> object;
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { object.reset(ar.ReadObject(nullptr)); }), 0);
    return object;
}

// Every cut of the record, at each length short of the whole, fails to load
// into the live object and leaves it exactly as it was.
template <class T> void ExpectEveryCutRefused(const QByteArray& full, T& live) {
    const QByteArray liveBytes = StoreRecord(live);
    for (qsizetype length = 0; length < full.size(); ++length) {
        EXPECT_THROW(LoadRecord(full.left(length), live), CArchiveException)
            << "prefix of " << length << " bytes";
        EXPECT_EQ(StoreRecord(live), liveBytes) << "prefix of " << length << " bytes";
    }
}

// The same for the sample's record over a copy of a live object that differs
// from it.
template <class T> void ExpectTransactionalLoad(const T& sample, const T& live) {
    const QByteArray full = StoreRecord(sample);
    ASSERT_NE(full, StoreRecord(live))
        << "the two objects must differ for the test to mean anything";
    T target = live;
    ExpectEveryCutRefused(full, target);
}

// A record written and read back gives the same bytes and consumes them all.
template <class T> T RoundTrip(const T& sample) {
    const QByteArray bytes = StoreRecord(sample);
    T loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), bytes);
    return loaded;
}
