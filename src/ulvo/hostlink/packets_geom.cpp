// The host geometry items travel as packets with their own records; these
// tables only name their members for printing and parsing.
#include "ulvo/hostlink/packet.h"
#include "ulvo/vxipgeom.h"

// VEXLAR_FIELD turns the member's own name into the text key, so renaming a member also changes
// the text that is printed and accepted. The member's type picks the codec, and an inherited
// member may be listed because PacketField::Of takes the declaring class apart from the owner.
// Inside an object list these tables go through FieldsToJson, so the keys come out sorted rather
// than in the order given here: a circle's fields read collection, frame, name, notes, radius.
// When such text is parsed, a key missing from "fields" leaves that member as constructed, while a
// key not listed here rejects the object.
VEXLAR_REGISTER_PACKET_CLASS(VXIPGeomFrame, PacketKind::reply, VEXLAR_FIELD(name),
                             VEXLAR_FIELD(collection), VEXLAR_FIELD(notes), VEXLAR_FIELD(transform),
                             VEXLAR_FIELD(radialOffset), VEXLAR_FIELD(planarOffset),
                             VEXLAR_FIELD(probeModel), VEXLAR_FIELD(update),
                             VEXLAR_FIELD(endStreamRequest), VEXLAR_FIELD(removeModelRequest))
VEXLAR_REGISTER_PACKET_CLASS(VXIPGeomPlane, PacketKind::reply, VEXLAR_FIELD(name),
                             VEXLAR_FIELD(collection), VEXLAR_FIELD(notes), VEXLAR_FIELD(frame),
                             VEXLAR_FIELD(boundary))
VEXLAR_REGISTER_PACKET_CLASS(VXIPGeomLine, PacketKind::reply, VEXLAR_FIELD(name),
                             VEXLAR_FIELD(collection), VEXLAR_FIELD(notes), VEXLAR_FIELD(point1),
                             VEXLAR_FIELD(point2), VEXLAR_FIELD(flag))
VEXLAR_REGISTER_PACKET_CLASS(VXIPGeomArray, PacketKind::reply, VEXLAR_FIELD(name),
                             VEXLAR_FIELD(collection), VEXLAR_FIELD(notes), VEXLAR_FIELD(points))
VEXLAR_REGISTER_PACKET_CLASS(VXIPGeomCircle, PacketKind::reply, VEXLAR_FIELD(name),
                             VEXLAR_FIELD(collection), VEXLAR_FIELD(notes), VEXLAR_FIELD(frame),
                             VEXLAR_FIELD(radius))
VEXLAR_REGISTER_PACKET_CLASS(VXIPGeomSlot, PacketKind::reply, VEXLAR_FIELD(name),
                             VEXLAR_FIELD(collection), VEXLAR_FIELD(notes), VEXLAR_FIELD(frame),
                             VEXLAR_FIELD(length), VEXLAR_FIELD(width), VEXLAR_FIELD(kind))
VEXLAR_REGISTER_PACKET_CLASS(VXIPGeomSphere, PacketKind::reply, VEXLAR_FIELD(name),
                             VEXLAR_FIELD(collection), VEXLAR_FIELD(notes), VEXLAR_FIELD(centre),
                             VEXLAR_FIELD(radius))
VEXLAR_REGISTER_PACKET_CLASS(VXIPGeomCylinder, PacketKind::reply, VEXLAR_FIELD(name),
                             VEXLAR_FIELD(collection), VEXLAR_FIELD(notes), VEXLAR_FIELD(point1),
                             VEXLAR_FIELD(point2), VEXLAR_FIELD(radius))
