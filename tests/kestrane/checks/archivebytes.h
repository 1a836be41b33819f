#pragma once
// Hand-built archive bytes for the record tests, written from the archive's
// documented layout (little-endian values, strings with the Unicode mark and
// a length, class tags), and archives over byte arrays.
#include "framework/archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstring>

namespace ArchiveBytes {

template <class T> QByteArray LittleEndian(T value) {
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

inline QByteArray Byte(int value) {
    return QByteArray(1, char(value));
}
inline QByteArray Word(quint16 value) {
    return LittleEndian(value);
}
inline QByteArray Dword(quint32 value) {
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
// The base library's Vector record: version 1, x, y, z.
inline QByteArray VectorRecord(double x, double y, double z) {
    return Byte(1) + Double(x) + Double(y) + Double(z);
}
// A class met for the first time: the new-class tag, schema and name.
inline QByteArray NewClass(const QByteArray& name, quint16 schema = 0) {
    return Word(0xFFFF) + Word(schema) + Word(quint16(name.size())) + name;
}
// A class met before, by its index in the archive's table.
inline QByteArray ClassRef(quint16 index) {
    return Word(quint16(0x8000 | index));
}

template <class Fn> QByteArray Store(Fn write) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        write(ar);
        ar.Flush();
    }
    return buffer.data();
}

// Runs read on a loading archive over the bytes; answers the bytes left.
template <class Fn> qint64 Load(const QByteArray& bytes, Fn read) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    read(ar);
    return buffer.bytesAvailable();
}

} // namespace ArchiveBytes
