/*
 * Turns measured distance, horizontal and vertical values into the host's form and back.
 * FromMeasured passes through TkrData, so metres are converted in the same place as for whole
 * observations; values already in inches only have the horizontal sign flipped. The accessors at
 * the end undo that flip.
 */
#include "kestrane/base/vxdhvinches.h"

#include "ulvo/vectorarray.h"

VXdhvInches VXdhvInches::FromMeasured(const Vector& dhvMetres) {
    TkrData data;
    data.dhv = dhvMetres;
    return FromData(data);
}

// The host's sign as TkrData::GetVXdhvInches gives it, for a distance that
// is in inches already.
VXdhvInches VXdhvInches::FromMeasuredInches(const Vector& dhvInches) {
    return VXdhvInches(Vector(dhvInches.x, -dhvInches.y, dhvInches.z));
}

VXdhvInches VXdhvInches::FromMeasuredXYZInches(const Vector& xyzInches) {
    return FromMeasuredInches(xyzInches.XYZtoRTP());
}

VXdhvInches VXdhvInches::FromData(const TkrData& data) {
    return VXdhvInches(data.GetVXdhvInches());
}

VXdhvInchesArray VXdhvInches::FromDataSet(TkrDataSet& set) {
    VectorArray host;
    set.MakeVectorArrayVXDHVInches(host);
    VXdhvInchesArray out;
    out.reserve(host.GetSize());
    for (int i = 0; i < host.GetSize(); ++i)
        out.append(VXdhvInches(host[i]));
    return out;
}

VXdhvInches VXdhvInches::FromPositionUpdate(const TkrData& update) {
    return update.hasRotation ? FromData(update) : VXdhvInches(update.dhv);
}

Vector VXdhvInches::MeasuredDhvInches() const {
    // Negating again restores the measured sign: a horizontal of 30 is held as -30 and returned as
    // 30.
    return Vector(m_distance, -m_horizontal, m_vertical);
}

Vector VXdhvInches::MeasuredXYZInches() const {
    return MeasuredDhvInches().RTPtoXYZ();
}
