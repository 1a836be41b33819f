#pragma once
// A vector of any number of doubles (a quaternion, for example).
#include <QList>

class GenVec {
public:
    explicit GenVec(int size = 0) : m_values(size, 0.0) {}

    int GetSize() const { return int(m_values.size()); }
    void SetSize(int size) { m_values.resize(size); }
    double operator[](int index) const { return m_values.at(index); }
    double& operator[](int index) { return m_values[index]; }

private:
    QList<double> m_values;
};
