#pragma once
// A point as an object, for the object arrays that carry points between the
// tracker service and the program (a fitted plane's outline).
#include "framework/object.h"
#include "ulvo/vector.h"

class VectorObject : public CObject {
    DECLARE_DYNAMIC(VectorObject)
public:
    VectorObject() = default;
    explicit VectorObject(const Vector& v) : point(v) {}

    Vector point;
};
