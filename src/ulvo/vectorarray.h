#pragma once
// Value arrays of vectors and numbers with the statistics the measurement
// code takes from them.
#include "ulvo/vector.h"

#include <QList>

class CArchive;

class VectorArray {
public:
    VectorArray() = default;

    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    int GetUpperBound() const { return GetSize() - 1; }
    const Vector& GetAt(int index) const { return m_items.at(index); }
    Vector& ElementAt(int index) { return m_items[index]; }
    const Vector& operator[](int index) const { return m_items.at(index); }
    Vector& operator[](int index) { return m_items[index]; }
    void SetAt(int index, const Vector& v) { m_items[index] = v; }

    // Appends a copy; returns its index.
    int Add(const Vector& v);
    void Append(const VectorArray& other);
    void InsertAt(int index, const Vector& v);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_items.clear(); }
    void SetSize(int size);

    // Component-wise mean; false (and mean unchanged) when empty.
    bool Average(Vector& mean) const;
    // The mean, or the zero vector when empty.
    Vector Average() const;
    // Per-axis standard deviation about the mean (divisor n - 1); false (and
    // deviation unchanged) with fewer than two vectors.
    bool StandardDeviationMeanZero(Vector& deviation) const;
    // Three points far apart for a first plane: i and j the farthest pair,
    // k the point farthest from the line through them. False with fewer than
    // three points or when every point coincides.
    bool Find3FarthestPoints(int& i, int& j, int& k) const;

    void Debug(const QString& title = QString()) const;

    // Record: version byte, count, then x, y, z of each vector.
    void Serialize(CArchive& ar);

    QList<Vector>::const_iterator begin() const { return m_items.cbegin(); }
    QList<Vector>::const_iterator end() const { return m_items.cend(); }
    const QList<Vector>& Items() const { return m_items; }

private:
    QList<Vector> m_items;
};

class VectorNamedArray {
public:
    VectorNamedArray() = default;

    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const VectorNamed& GetAt(int index) const { return m_items.at(index); }
    const VectorNamed& operator[](int index) const { return m_items.at(index); }
    VectorNamed& operator[](int index) { return m_items[index]; }
    void SetAt(int index, const VectorNamed& v) { m_items[index] = v; }

    int Add(const VectorNamed& v);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_items.clear(); }
    // Index of the first vector with this name (StringHelper::NameCompare), or -1.
    int FindByName(const QString& name) const;

    QList<VectorNamed>::const_iterator begin() const { return m_items.cbegin(); }
    QList<VectorNamed>::const_iterator end() const { return m_items.cend(); }

private:
    QList<VectorNamed> m_items;
};

class DoubleArray {
public:
    DoubleArray() = default;

    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    double GetAt(int index) const { return m_items.at(index); }
    double operator[](int index) const { return m_items.at(index); }
    double& operator[](int index) { return m_items[index]; }
    void SetAt(int index, double value) { m_items[index] = value; }

    int Add(double value);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { m_items.clear(); }
    void SetSize(int size);

    // Mean; false (and mean unchanged) when empty.
    bool Average(double& mean) const;
    // Standard deviation about the mean (divisor n - 1); false with fewer
    // than two values.
    bool StandardDeviationMeanZero(double& deviation) const;

    QList<double>::const_iterator begin() const { return m_items.cbegin(); }
    QList<double>::const_iterator end() const { return m_items.cend(); }

private:
    QList<double> m_items;
};
