#pragma once
// Writing a record to bytes and reading it back, for the record tests.
#include "framework/archive.h"

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

template <class T> QByteArray StoreRecord(const T& record) {
    T copy = record;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CArchive ar(&buffer, CArchive::store);
    copy.Serialize(ar);
    return buffer.data();
}

// Loads the bytes into the record; answers the bytes left unread.
template <class T> qint64 LoadRecord(const QByteArray& bytes, T& record) {
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    record.Serialize(ar);
    return buffer.bytesAvailable();
}

// Every truncation of the sample's record fails to load and leaves the live
// object exactly as it was.
template <class T> void ExpectTransactionalLoad(const T& sample, const T& live) {
    const QByteArray full = StoreRecord(sample);
    const QByteArray liveBytes = StoreRecord(live);
    ASSERT_NE(full, liveBytes) << "the two objects must differ for the test to mean anything";
    for (qsizetype length = 0; length < full.size(); ++length) {
        T target = live;
        EXPECT_THROW(LoadRecord(full.left(length), target), CArchiveException)
            << "prefix of " << length << " bytes";
        EXPECT_EQ(StoreRecord(target), liveBytes) << "prefix of " << length << " bytes";
    }
}

// A record written and read back gives the same bytes and consumes them all.
template <class T> T RoundTrip(const T& sample) {
    const QByteArray bytes = StoreRecord(sample);
    T loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), bytes);
    return loaded;
}
