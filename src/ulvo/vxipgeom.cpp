/*
 * Stores and loads the geometry items as archive records. Each record is a version byte, the part
 * shared by all items through StoreItem, and then the fields of the shape, with nested members
 * written by their own Serialize. The loading branch mirrors the storing branch field by field,
 * since nothing in the data names a field. Loading goes through TransactionalLoad, whose function
 * fills a fresh item.
 */
#include "ulvo/vxipgeom.h"

#include "framework/archive.h"
#include "ulvo/recordversion.h"

namespace {

// One version per class, so that the layout of one record can change without affecting the others.
constexpr BYTE kFrameVersion = 1;
constexpr BYTE kPlaneVersion = 1;
constexpr BYTE kLineVersion = 1;
constexpr BYTE kArrayVersion = 1;
constexpr BYTE kCircleVersion = 1;
constexpr BYTE kSlotVersion = 1;
constexpr BYTE kSphereVersion = 1;
constexpr BYTE kCylinderVersion = 1;
// An empty string in its shortest stored form.
constexpr qint64 kMinBytesPerString = 1;

} // namespace

// The base class has run-time type information only, while the eight shapes are serializable and
// can be created by an archive from their stored class. The 1 in those lines is the schema of the
// object header, separate from the version byte inside each record.
IMPLEMENT_DYNAMIC(VXIPGeomItem, CObject)
IMPLEMENT_SERIAL(VXIPGeomFrame, VXIPGeomItem, 1)
IMPLEMENT_SERIAL(VXIPGeomPlane, VXIPGeomItem, 1)
IMPLEMENT_SERIAL(VXIPGeomLine, VXIPGeomItem, 1)
IMPLEMENT_SERIAL(VXIPGeomArray, VXIPGeomItem, 1)
IMPLEMENT_SERIAL(VXIPGeomCircle, VXIPGeomItem, 1)
IMPLEMENT_SERIAL(VXIPGeomSlot, VXIPGeomItem, 1)
IMPLEMENT_SERIAL(VXIPGeomSphere, VXIPGeomItem, 1)
IMPLEMENT_SERIAL(VXIPGeomCylinder, VXIPGeomItem, 1)

void VXIPGeomItem::StoreItem(CArchive& ar) const {
    ar << name << collection;
    // The count goes ahead of the notes because the reader has no other mark for their end. Two
    // notes are stored as name, collection, 2, note, note.
    ar.WriteCount(quint32(notes.size()));
    for (const QString& note : notes)
        ar << note;
}

void VXIPGeomItem::LoadItem(CArchive& ar) {
    ar >> name >> collection;
    // Every note takes at least one byte, so a count larger than the remaining data can be refused
    // before the loop.
    const quint32 count = ar.ReadCount(kMinBytesPerString);
    // The loop appends, so notes already in the item would otherwise stay in front of the loaded
    // ones.
    notes.clear();
    for (quint32 index = 0; index < count; ++index) {
        QString note;
        ar >> note;
        notes << note;
    }
}

// Each load reads into a fresh item and takes it over only when the whole
// record was read.

void VXIPGeomFrame::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kFrameVersion;
        StoreItem(ar);
        transform.Serialize(ar);
        ar << radialOffset << planarOffset << probeModel << update << endStreamRequest
           << removeModelRequest;
        return;
    }
    // The lambda captures only the archive and not this, so a field written without "fresh." does
    // not compile instead of changing the live item early.
    TransactionalLoad(*this, [&ar](VXIPGeomFrame& fresh) {
        UlvoRecord::ReadVersion(ar, kFrameVersion, "VXIPGeomFrame");
        fresh.LoadItem(ar);
        fresh.transform.Serialize(ar);
        // Same six fields in the same order as in the storing branch; a new field has to be added
        // to both.
        ar >> fresh.radialOffset >> fresh.planarOffset >> fresh.probeModel >> fresh.update >>
            fresh.endStreamRequest >> fresh.removeModelRequest;
    });
}

void VXIPGeomPlane::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kPlaneVersion;
        StoreItem(ar);
        frame.Serialize(ar);
        boundary.Serialize(ar);
        return;
    }
    // The frame is read before the boundary, as stored. An exception from either leaves the
    // function before the fresh plane is complete.
    TransactionalLoad(*this, [&ar](VXIPGeomPlane& fresh) {
        UlvoRecord::ReadVersion(ar, kPlaneVersion, "VXIPGeomPlane");
        fresh.LoadItem(ar);
        fresh.frame.Serialize(ar);
        fresh.boundary.Serialize(ar);
    });
}

void VXIPGeomLine::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kLineVersion;
        StoreItem(ar);
        point1.Serialize(ar);
        point2.Serialize(ar);
        // The flag follows both points and is stored as it is, without a check on its value.
        ar << flag;
        return;
    }
    TransactionalLoad(*this, [&ar](VXIPGeomLine& fresh) {
        UlvoRecord::ReadVersion(ar, kLineVersion, "VXIPGeomLine");
        fresh.LoadItem(ar);
        fresh.point1.Serialize(ar);
        fresh.point2.Serialize(ar);
        ar >> fresh.flag;
    });
}

void VXIPGeomArray::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kArrayVersion;
        StoreItem(ar);
        // No length is stored around the points, so their Serialize must read back exactly what it
        // wrote.
        points.Serialize(ar);
        return;
    }
    TransactionalLoad(*this, [&ar](VXIPGeomArray& fresh) {
        UlvoRecord::ReadVersion(ar, kArrayVersion, "VXIPGeomArray");
        fresh.LoadItem(ar);
        fresh.points.Serialize(ar);
    });
}

void VXIPGeomCircle::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kCircleVersion;
        StoreItem(ar);
        frame.Serialize(ar);
        ar << radius;
        return;
    }
    TransactionalLoad(*this, [&ar](VXIPGeomCircle& fresh) {
        UlvoRecord::ReadVersion(ar, kCircleVersion, "VXIPGeomCircle");
        fresh.LoadItem(ar);
        fresh.frame.Serialize(ar);
        ar >> fresh.radius;
    });
}

void VXIPGeomSlot::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kSlotVersion;
        StoreItem(ar);
        frame.Serialize(ar);
        // The values carry no tags: if two fields of the same type changed places in one branch
        // only, the load would succeed with the values exchanged.
        ar << length << width << kind;
        return;
    }
    TransactionalLoad(*this, [&ar](VXIPGeomSlot& fresh) {
        UlvoRecord::ReadVersion(ar, kSlotVersion, "VXIPGeomSlot");
        fresh.LoadItem(ar);
        fresh.frame.Serialize(ar);
        ar >> fresh.length >> fresh.width >> fresh.kind;
    });
}

void VXIPGeomSphere::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kSphereVersion;
        StoreItem(ar);
        centre.Serialize(ar);
        ar << radius;
        return;
    }
    TransactionalLoad(*this, [&ar](VXIPGeomSphere& fresh) {
        UlvoRecord::ReadVersion(ar, kSphereVersion, "VXIPGeomSphere");
        fresh.LoadItem(ar);
        fresh.centre.Serialize(ar);
        ar >> fresh.radius;
    });
}

// The record begins like that of a line, two points after the item part, but ends with a radius.
// The version byte is 1 for both and does not tell them apart, so the reader must already know
// which class it is loading.
void VXIPGeomCylinder::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kCylinderVersion;
        StoreItem(ar);
        point1.Serialize(ar);
        point2.Serialize(ar);
        ar << radius;
        return;
    }
    TransactionalLoad(*this, [&ar](VXIPGeomCylinder& fresh) {
        UlvoRecord::ReadVersion(ar, kCylinderVersion, "VXIPGeomCylinder");
        fresh.LoadItem(ar);
        fresh.point1.Serialize(ar);
        fresh.point2.Serialize(ar);
        ar >> fresh.radius;
    });
}
