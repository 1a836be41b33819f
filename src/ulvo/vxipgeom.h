#pragma once
// The host's geometry items: frames, planes, lines, point arrays, circles,
// slots, spheres and cylinders. The model and the drivers hold them as plain
// data; the host link sends and receives them. Lengths are inches unless
// the holder says otherwise.
//
// Each record (Serialize) is bare: a version byte, then the common part
// (name, collection, notes), then the item's own fields.
#include "framework/object.h"
#include "framework/types.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"

#include <QString>
#include <QStringList>

class CArchive;

class VXIPGeomItem : public CObject {
    DECLARE_DYNAMIC(VXIPGeomItem)
public:
    QString name;
    QString collection;
    QStringList notes;

    ~VXIPGeomItem() override = default;

protected:
    VXIPGeomItem() = default;
    VXIPGeomItem(const VXIPGeomItem&) = default;
    VXIPGeomItem& operator=(const VXIPGeomItem&) = default;

    void StoreItem(CArchive& ar) const;
    void LoadItem(CArchive& ar);
};

// A coordinate frame (a measured 6D pose, an offset frame).
class VXIPGeomFrame : public VXIPGeomItem {
    DECLARE_SERIAL(VXIPGeomFrame)
public:
    Transform transform;
    float radialOffset = 0.0f;
    float planarOffset = 0.0f;
    // The host may show the 6D probe's model with this frame.
    bool probeModel = false;
    // A live update rather than a measured frame.
    bool update = false;
    // Set to 1 together: the frame stream has ended and the host drops the
    // 6D target model it shows.
    std::int32_t endStreamRequest = 0;
    std::int32_t removeModelRequest = 0;

    VXIPGeomFrame() = default;
    VXIPGeomFrame(const VXIPGeomFrame&) = default;
    VXIPGeomFrame& operator=(const VXIPGeomFrame&) = default;

    void Serialize(CArchive& ar) override;
};

// A plane: its frame (origin in the plane, z along the normal) and the
// points that bound it.
class VXIPGeomPlane : public VXIPGeomItem {
    DECLARE_SERIAL(VXIPGeomPlane)
public:
    Transform frame;
    VectorArray boundary;

    VXIPGeomPlane() = default;
    VXIPGeomPlane(const VXIPGeomPlane&) = default;
    VXIPGeomPlane& operator=(const VXIPGeomPlane&) = default;

    void Serialize(CArchive& ar) override;
};

// A line through point1 along point2 (a direction).
class VXIPGeomLine : public VXIPGeomItem {
    DECLARE_SERIAL(VXIPGeomLine)
public:
    Vector point1;
    Vector point2;
    BYTE flag = 0;

    VXIPGeomLine() = default;
    VXIPGeomLine(const VXIPGeomLine&) = default;
    VXIPGeomLine& operator=(const VXIPGeomLine&) = default;

    void Serialize(CArchive& ar) override;
};

// A set of points.
class VXIPGeomArray : public VXIPGeomItem {
    DECLARE_SERIAL(VXIPGeomArray)
public:
    VectorArray points;

    VXIPGeomArray() = default;
    VXIPGeomArray(const VXIPGeomArray&) = default;
    VXIPGeomArray& operator=(const VXIPGeomArray&) = default;

    void Serialize(CArchive& ar) override;
};

// A circle in the xy plane of its frame, centred on the frame's origin.
class VXIPGeomCircle : public VXIPGeomItem {
    DECLARE_SERIAL(VXIPGeomCircle)
public:
    Transform frame;
    double radius = 0.0;

    VXIPGeomCircle() = default;
    VXIPGeomCircle(const VXIPGeomCircle&) = default;
    VXIPGeomCircle& operator=(const VXIPGeomCircle&) = default;

    void Serialize(CArchive& ar) override;
};

// A slot in the xy plane of its frame: length along x, width, and its kind.
class VXIPGeomSlot : public VXIPGeomItem {
    DECLARE_SERIAL(VXIPGeomSlot)
public:
    Transform frame;
    double length = 0.0;
    double width = 0.0;
    std::int32_t kind = 0;

    VXIPGeomSlot() = default;
    VXIPGeomSlot(const VXIPGeomSlot&) = default;
    VXIPGeomSlot& operator=(const VXIPGeomSlot&) = default;

    void Serialize(CArchive& ar) override;
};

class VXIPGeomSphere : public VXIPGeomItem {
    DECLARE_SERIAL(VXIPGeomSphere)
public:
    Vector centre;
    double radius = 0.0;

    VXIPGeomSphere() = default;
    VXIPGeomSphere(const VXIPGeomSphere&) = default;
    VXIPGeomSphere& operator=(const VXIPGeomSphere&) = default;

    void Serialize(CArchive& ar) override;
};

// A cylinder from point1 to point2 with its radius.
class VXIPGeomCylinder : public VXIPGeomItem {
    DECLARE_SERIAL(VXIPGeomCylinder)
public:
    Vector point1;
    Vector point2;
    double radius = 0.0;

    VXIPGeomCylinder() = default;
    VXIPGeomCylinder(const VXIPGeomCylinder&) = default;
    VXIPGeomCylinder& operator=(const VXIPGeomCylinder&) = default;

    void Serialize(CArchive& ar) override;
};
