/*
 * Keeps vectors and numbers in Qt lists and computes means, deviations and a well-spread point
 * triple from them. The statistics return false when there are too few values and write their
 * output only on success. The deviations build on Average, so their size check comes first. A
 * VectorArray load fills a separate list and swaps it in after the last vector.
 */
#include "ulvo/vectorarray.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "ulvo/recordversion.h"
#include "ulvo/stringhelper.h"

#include <cmath>

namespace {
constexpr BYTE kVectorArrayVersion = 1;
// Three doubles, 24 bytes: the array stores bare components, without the version byte that
// Vector::Serialize would add to each.
constexpr qint64 kBytesPerStoredVector = 3 * sizeof(double);
} // namespace

int VectorArray::Add(const Vector& v) {
    m_items.append(v);
    return GetUpperBound();
}

void VectorArray::Append(const VectorArray& other) {
    m_items.append(other.m_items);
}

void VectorArray::InsertAt(int index, const Vector& v) {
    m_items.insert(index, v);
}

// The whole range must lie inside the list; QList does not trim it.
void VectorArray::RemoveAt(int index, int count) {
    m_items.remove(index, count);
}

// Growing appends zero vectors, shrinking drops vectors from the end.
void VectorArray::SetSize(int size) {
    m_items.resize(size);
}

bool VectorArray::Average(Vector& mean) const {
    if (m_items.isEmpty())
        return false;
    Vector sum;
    for (const Vector& v : m_items)
        sum += v;
    mean = sum / double(m_items.size());
    return true;
}

Vector VectorArray::Average() const {
    Vector mean;
    // The result can be ignored, because an empty array leaves mean at its initial zero.
    Average(mean);
    return mean;
}

// Deviations are taken about the computed mean, not about zero. For x values 1 and 3 the mean is
// 2, the squares add up to 2, and with divisor 1 the result is about 1.414.
bool VectorArray::StandardDeviationMeanZero(Vector& deviation) const {
    if (m_items.size() < 2)
        return false;
    const Vector mean = Average();
    Vector sumSquares;
    for (const Vector& v : m_items) {
        const Vector d = v - mean;
        sumSquares += Vector(d.x * d.x, d.y * d.y, d.z * d.z);
    }
    const double divisor = double(m_items.size() - 1);
    deviation = Vector(std::sqrt(sumSquares.x / divisor), std::sqrt(sumSquares.y / divisor),
                       std::sqrt(sumSquares.z / divisor));
    return true;
}

// Compares every pair, so the time grows with the square of the number of points. For (0,0,0),
// (4,0,0) and (1,2,0) the squared distances are 16, 5 and 13, which makes i 0, j 1 and k 2. On a
// tie the first pair found is kept.
bool VectorArray::Find3FarthestPoints(int& i, int& j, int& k) const {
    const int n = GetSize();
    if (n < 3)
        return false;
    int bestI = 0;
    int bestJ = 0;
    double bestDistance = 0.0;
    for (int a = 0; a < n; ++a) {
        for (int b = a + 1; b < n; ++b) {
            const double distance = (m_items[a] - m_items[b]).LengthSquared();
            if (distance > bestDistance) {
                bestDistance = distance;
                bestI = a;
                bestJ = b;
            }
        }
    }
    if (bestDistance == 0.0)
        return false;
    const Vector direction = (m_items[bestJ] - m_items[bestI]).Normalized();
    int bestK = -1;
    // Starts below zero so that a point lying exactly on the line can still be chosen. Collinear
    // points therefore also return true, and the caller cannot take the result as proof of a
    // plane.
    double bestOffLine = -1.0;
    for (int c = 0; c < n; ++c) {
        if (c == bestI || c == bestJ)
            continue;
        // The cross product with a unit vector has the length of the perpendicular distance to the
        // line, so comparing squares is enough.
        const double offLine = (m_items[c] - m_items[bestI]).Cross(direction).LengthSquared();
        if (offLine > bestOffLine) {
            bestOffLine = offLine;
            bestK = c;
        }
    }
    i = bestI;
    j = bestJ;
    k = bestK;
    return true;
}

void VectorArray::Debug(const QString& title) const {
    if (!title.isEmpty())
        qCDebug(lcVexlar).noquote() << title;
    for (int index = 0; index < GetSize(); ++index)
        m_items[index].Debug(QString::number(index));
}

void VectorArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kVectorArrayVersion;
        ar.WriteCount(quint32(m_items.size()));
        for (const Vector& v : m_items)
            ar << v.x << v.y << v.z;
        return;
    }
    UlvoRecord::ReadVersion(ar, kVectorArrayVersion, "VectorArray");
    // Passing the size per vector lets the archive check the count against the remaining data
    // before memory is reserved for it.
    const quint32 count = ar.ReadCount(kBytesPerStoredVector);
    QList<Vector> loaded;
    loaded.reserve(qsizetype(count));
    for (quint32 index = 0; index < count; ++index) {
        Vector v;
        ar >> v.x >> v.y >> v.z;
        loaded.append(v);
    }
    m_items = std::move(loaded);
}

int VectorNamedArray::Add(const VectorNamed& v) {
    m_items.append(v);
    return GetSize() - 1;
}

void VectorNamedArray::RemoveAt(int index, int count) {
    m_items.remove(index, count);
}

// Searches in index order, so of several matching names only the first is found.
int VectorNamedArray::FindByName(const QString& name) const {
    for (int index = 0; index < GetSize(); ++index) {
        if (StringHelper::NameCompare(m_items[index].name, name))
            return index;
    }
    return -1;
}

int DoubleArray::Add(double value) {
    m_items.append(value);
    return GetSize() - 1;
}

void DoubleArray::RemoveAt(int index, int count) {
    m_items.remove(index, count);
}

void DoubleArray::SetSize(int size) {
    m_items.resize(size);
}

bool DoubleArray::Average(double& mean) const {
    if (m_items.isEmpty())
        return false;
    double sum = 0.0;
    for (double value : m_items)
        sum += value;
    mean = sum / double(m_items.size());
    return true;
}

bool DoubleArray::StandardDeviationMeanZero(double& deviation) const {
    if (m_items.size() < 2)
        return false;
    double mean = 0.0;
    Average(mean);
    double sumSquares = 0.0;
    for (double value : m_items)
        sumSquares += (value - mean) * (value - mean);
    deviation = std::sqrt(sumSquares / double(m_items.size() - 1));
    return true;
}
