/*
 * Builds a command in one fixed buffer: the name first, then each parameter through Append, in
 * call order. The buffer starts zero-filled and Append keeps one byte free, so the closing 0 is
 * there without being written.
 */
#include "kestrane/drivers/tplink/tprecord.h"

#include <QtEndian>
#include <cstring>

TPRecord::TPRecord(const char* name) {
    const int length = int(std::strlen(name));
    Q_ASSERT(length < kMaxSize);
    std::memcpy(m_bytes.data(), name, size_t(length));
    m_size = length;
}

void TPRecord::Append(const void* value, int width) {
    // A command's parameters are fixed: one that overruns is a programming error.
    Q_ASSERT(m_size + 1 + width < kMaxSize);
    // At size 219 a double still fits, ending at 228; at 220 it is left out whole.
    if (m_size + 1 + width >= kMaxSize)
        return;
    m_bytes[size_t(m_size)] = '/';
    std::memcpy(m_bytes.data() + m_size + 1, value, size_t(width));
    m_size += 1 + width;
}

TPRecord& TPRecord::Double(double value) {
    const auto le = qToLittleEndian(value);
    Append(&le, int(sizeof le));
    return *this;
}

TPRecord& TPRecord::Int(qint32 value) {
    const auto le = qToLittleEndian(value);
    Append(&le, int(sizeof le));
    return *this;
}

TPRecord& TPRecord::Word(quint16 value) {
    const auto le = qToLittleEndian(value);
    Append(&le, int(sizeof le));
    return *this;
}
