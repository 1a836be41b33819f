#pragma once
// The one record every command to a TP-Link controller uses: the command's
// name in ASCII, then for each parameter a '/' and its raw little-endian
// value, then a 0 byte. Records are built in place and sent whole.
#include <QByteArray>
#include <QtGlobal>
#include <array>

class TPRecord {
public:
    // The longest record a command makes.
    static constexpr int kMaxSize = 229;

    explicit TPRecord(const char* name);

    TPRecord& Double(double value);
    TPRecord& Int(qint32 value);
    TPRecord& Word(quint16 value);

    const char* Data() const { return m_bytes.data(); }
    // The whole record with its closing 0 byte.
    int Size() const { return m_size + 1; }
    QByteArray Bytes() const { return QByteArray(Data(), Size()); }

private:
    void Append(const void* value, int width);

    std::array<char, kMaxSize> m_bytes{};
    int m_size = 0;
};
