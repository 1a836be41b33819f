#pragma once
// A position in the host's convention: distance in inches, the horizontal
// angle with the host's sign, the vertical angle, both in degrees. Only the
// conversions below make one, and nothing turns it back into a Vector in that
// form, so a position bound for the host cannot be converted twice.
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrdataset.h"
#include "ulvo/vector.h"

#include <QList>

class VXdhvInches;
using VXdhvInchesArray = QList<VXdhvInches>;

class VXdhvInches {
public:
    // The one conversion: distance (m) and angles (degrees) as measured.
    static VXdhvInches FromMeasured(const Vector& dhvMetres);
    // The same with the distance already in inches.
    static VXdhvInches FromMeasuredInches(const Vector& dhvInches);
    // A Cartesian point in inches, in the tracker's own frame.
    static VXdhvInches FromMeasuredXYZInches(const Vector& xyzInches);
    // An observation as measured (TkrData::GetVXdhvInches).
    static VXdhvInches FromData(const TkrData& data);
    // Every observation of the set, converted under the set's lock
    // (TkrDataSet::MakeVectorArrayVXDHVInches).
    static VXdhvInchesArray FromDataSet(TkrDataSet& set);
    // A position update as the driver base hands it over: without rotation
    // the record's dhv already holds the host's form, and is taken as it
    // stands.
    static VXdhvInches FromPositionUpdate(const TkrData& update);

    double Distance() const { return m_distance; }
    double Horizontal() const { return m_horizontal; }
    double Vertical() const { return m_vertical; }

    // Distance in inches and the angles as measured, the form a discrete
    // point's sender takes.
    Vector MeasuredDhvInches() const;
    // Where the position lies in the tracker's frame, in inches.
    Vector MeasuredXYZInches() const;

    bool operator==(const VXdhvInches& other) const = default;

private:
    explicit VXdhvInches(const Vector& host)
        : m_distance(host.x), m_horizontal(host.y), m_vertical(host.z) {}

    double m_distance;
    double m_horizontal;
    double m_vertical;
};
