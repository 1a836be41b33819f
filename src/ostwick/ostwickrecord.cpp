/*
 * Writes and reads the pieces that larger records are built from. The stream carries no field
 * names, so each Load function must take the same values in the same order and width as its Store
 * partner.
 */
#include "ostwick/ostwickrecord.h"

#include "ulvo/recordversion.h"

namespace OstwickRecord {

BYTE ReadVersion(CArchive& ar, BYTE newest, const char* recordName) {
    return UlvoRecord::ReadVersion(ar, newest, recordName);
}

void StoreVector(CArchive& ar, const Vector& v) {
    ar << v.x << v.y << v.z;
}

Vector LoadVector(CArchive& ar) {
    Vector v;
    ar >> v.x >> v.y >> v.z;
    return v;
}

void StoreFrame(CArchive& ar, const Transform& frame) {
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            ar << frame.GetElement(row, column);
}

Transform LoadFrame(CArchive& ar) {
    // The fourth matrix row is not in the record; it keeps what a default Transform holds.
    Transform frame;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            double value = 0.0;
            ar >> value;
            frame.SetElement(row, column, value);
        }
    }
    return frame;
}

void StorePoints(CArchive& ar, const VectorArray& points) {
    ar.WriteCount(quint32(points.GetSize()));
    for (const Vector& v : points)
        StoreVector(ar, v);
}

VectorArray LoadPoints(CArchive& ar) {
    // The size of one vector bounds the count by the data left: 10 points need 240 more bytes.
    const quint32 count = ar.ReadCount(kVectorBytes);
    VectorArray points;
    for (quint32 i = 0; i < count; ++i)
        points.Add(LoadVector(ar));
    return points;
}

void StoreStrings(CArchive& ar, const QStringList& strings) {
    // SerializeStrings() serves both directions and takes a list it may change, hence the copy of
    // the const argument.
    QStringList copy = strings;
    ar.SerializeStrings(copy);
}

QStringList LoadStrings(CArchive& ar) {
    QStringList strings;
    ar.SerializeStrings(strings);
    return strings;
}

} // namespace OstwickRecord
