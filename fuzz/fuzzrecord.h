#pragma once
// An object's archive record in memory, for the targets of the readers of
// stored records.
#include "framework/archive.h"

#include <QBuffer>
#include <QByteArray>

namespace FuzzRecord {

// The record the object writes.
template <class T> QByteArray Stored(T& object) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        object.Serialize(ar);
        ar.Flush();
    }
    return buffer.data();
}

// Reads the bytes into the object; false when its reader refuses them.
template <class T> bool Read(const QByteArray& bytes, T& object) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    try {
        object.Serialize(ar);
    } catch (const CArchiveException&) {
        return false;
    }
    return true;
}

} // namespace FuzzRecord
