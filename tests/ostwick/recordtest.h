#pragma once
// Storing and loading the library's records through a memory buffer.
#include "framework/archive.h"

#include <QBuffer>
#include <QByteArray>
#include <bit>
#include <gtest/gtest.h>
#include <initializer_list>

namespace OstwickTest {

template <class T> QByteArray StoreBytes(const T& object) {
    T copy = object;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    copy.Serialize(ar);
    ar.Flush();
    return bytes;
}

// Loads the whole of bytes; fails the test when bytes are left over.
template <class T> void LoadBytes(T& object, const QByteArray& bytes) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    object.Serialize(ar);
    EXPECT_EQ(ar.BytesRemaining(), 0);
}

// The sample's record reads back to the same record over a different live
// object, and every shorter prefix of it is refused, leaving the live
// object as it was.
template <class T> void ExpectRoundTripAndRefusals(const T& sample, const T& live) {
    const QByteArray bytes = StoreBytes(sample);
    const QByteArray before = StoreBytes(live);
    ASSERT_NE(bytes, before) << "the live object must differ from the sample";
    T loaded = live;
    LoadBytes(loaded, bytes);
    EXPECT_EQ(StoreBytes(loaded), bytes);
    for (int size = 0; size < bytes.size(); ++size) {
        T target = live;
        EXPECT_THROW(LoadBytes(target, bytes.left(size)), CArchiveException) << "prefix " << size;
        EXPECT_EQ(StoreBytes(target), before) << "prefix " << size;
    }
}

inline QByteArray Doubles(std::initializer_list<double> values) {
    QByteArray bytes;
    for (const double v : values) {
        const auto bits = std::bit_cast<quint64>(v);
        for (int i = 0; i < 8; ++i)
            bytes.append(char((bits >> (8 * i)) & 0xFF));
    }
    return bytes;
}

} // namespace OstwickTest
