#pragma once
// Where the tracker may be sent. The facade's pointing and driving entries
// ask here before anything reaches the tracker, whatever road the target
// came by: a host's position, a circle of beam recovery, a search along a
// vector, a dialog. Lengths are inches, as the facade speaks them.
#include "ulvo/vector.h"

#include <QString>

class Transform;
class VectorArray;

namespace TrackerTarget {

// No tracker measures closer than 1 mm, and from about that length on a
// position keeps its direction through the conversion to a Cartesian point.
inline constexpr double kNearestInches = 1.0 / 25.4;
// Nothing a tracker reaches is 100000 inches away; the ADM seed distance,
// which every pointed distance ends in, has the same bound.
inline constexpr double kFarthestInches = 100000.0;

// Why a distance the tracker is sent to or searches at cannot be one; empty
// when it can.
QString DistanceRefusal(double inches);
// Why the tracker cannot be sent to the Cartesian point: a coordinate that
// is not finite, or a length the distance rule refuses; empty when it can.
QString PointRefusal(const Vector& xyz);
// Why a host's shape cannot bound a scan: the point rule for the first of
// its points (working frame, inches) it refuses as the instrument sees it
// (`instrumentToWorking` places the instrument; a point that is not finite
// is named as sent); empty when every point passes. `index` gets the
// refused point's index.
QString ShapeRefusal(const VectorArray& points, const Transform& instrumentToWorking, int& index);

} // namespace TrackerTarget
