#pragma once
// The plain fields the records of this library are made of (see
// docs/ostwick-records.md): vectors and frames as doubles, point lists with
// a bounded count, and the version byte that opens every record.
#include "framework/archive.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"

#include <QStringList>

namespace OstwickRecord {

// Bytes of one stored vector: x, y, z.
constexpr qint64 kVectorBytes = 3 * sizeof(double);

// A version above newest throws badSchema: a newer record is refused, not misread.
BYTE ReadVersion(CArchive& ar, BYTE newest, const char* recordName);

void StoreVector(CArchive& ar, const Vector& v);
Vector LoadVector(CArchive& ar);

// The top three rows of the matrix, row by row: 12 doubles.
void StoreFrame(CArchive& ar, const Transform& frame);
Transform LoadFrame(CArchive& ar);

// Count (16 bits, or 0xFFFF and 32 bits), then each vector.
void StorePoints(CArchive& ar, const VectorArray& points);
VectorArray LoadPoints(CArchive& ar);

// Count, then each string.
void StoreStrings(CArchive& ar, const QStringList& strings);
QStringList LoadStrings(CArchive& ar);

} // namespace OstwickRecord
