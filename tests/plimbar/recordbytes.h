#pragma once
// Writing records to bytes and reading them back, and building expected
// bytes by hand, for the record tests of this folder.
#include "framework/archive.h"

#include <QBuffer>
#include <QByteArray>
#include <QtEndian>
#include <cstring>

template <class T> QByteArray Store(T& record) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    record.Serialize(ar);
    return buffer.data();
}

// Loads the bytes into the record; answers the bytes left unread.
template <class T> qint64 Load(const QByteArray& bytes, T& record) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    record.Serialize(ar);
    return buffer.bytesAvailable();
}

// Little-endian pieces of a record, written out by hand.
class Bytes {
public:
    Bytes& Byte(int value) {
        m_data.append(char(value));
        return *this;
    }
    Bytes& Int32(std::int32_t value) {
        char raw[4];
        qToLittleEndian(value, raw);
        m_data.append(raw, 4);
        return *this;
    }
    Bytes& Double(double value) {
        quint64 bits = 0;
        std::memcpy(&bits, &value, 8);
        char raw[8];
        qToLittleEndian(bits, raw);
        m_data.append(raw, 8);
        return *this;
    }
    Bytes& Bool(bool value) { return Byte(value ? 1 : 0); }
    // A short string: the Unicode mark, a one-byte length, UTF-16LE.
    Bytes& String(const QString& text) {
        Byte(0xFF).Byte(0xFE).Byte(0xFF).Byte(int(text.size()));
        for (const QChar c : text)
            Byte(c.unicode() & 0xFF).Byte(c.unicode() >> 8);
        return *this;
    }
    Bytes& Raw(const QByteArray& raw) {
        m_data.append(raw);
        return *this;
    }
    const QByteArray& Data() const { return m_data; }

private:
    QByteArray m_data;
};
