#pragma once
// Selections from the host: the instrument asks the host to pick geometry,
// points or perimeters, and the host's answers.
#include "ulvo/hostlink/packet.h"
#include "ulvo/vectorarray.h"
#include "ulvo/vxipgeom.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

// Kinds of host object a selection asks for.
enum HostObjectType : std::int32_t {
    hostObjectFrame = 0,
    hostObjectPlane = 1,
    hostObjectCylinder = 3,
    hostObjectSphere = 5
};

// Asks the host to pick one object of a type (the answer is the object).
class VXIPRequestObject : public VXIPPacket {
    DECLARE_SERIAL(VXIPRequestObject)
public:
    std::int32_t objectType = hostObjectFrame;
    std::int32_t number = 0;
};

// Asks the host to pick several objects of a type, and the answer with them.
class VXIPRequestMultipleObjects : public VXIPPacket {
    DECLARE_SERIAL(VXIPRequestMultipleObjects)
public:
    std::int32_t objectType = hostObjectPlane;
    std::vector<std::unique_ptr<VXIPGeomItem>> objects;
};

// Asks the host to pick points, and the answer with them.
class VXIPRequestPoints : public VXIPPacket {
    DECLARE_SERIAL(VXIPRequestPoints)
public:
    VectorArray points;
};

// One perimeter the host selected; its name is a named parameter set. The
// points are the working frame's, inches.
struct VXIPSelectedPerimeter {
    QString name;
    QString collection;
    QString group;
    VectorArray points;
    bool closed = true;

    static const FieldTable& Fields();
};

// Asks the host to pick perimeters, and the answer with them; an answer
// that comes unasked is a command to scan within them or, with a profile
// name, to edit that profile's perimeters.
class VXIPRequestPerimeters : public VXIPPacket {
    DECLARE_SERIAL(VXIPRequestPerimeters)
public:
    std::vector<VXIPSelectedPerimeter> perimeters;
    QString profileName;
    bool create = false;
};
