/*
 * Registers the selection packets and the perimeter item with their field lists.
 */
#include "ulvo/hostlink/packets_selections.h"

// This one is a notice because its answer is the picked object itself; the other three are
// replies, whose class also carries the picked objects, points or perimeters.
VEXLAR_IMPLEMENT_PACKET(VXIPRequestObject, PacketKind::notice, VEXLAR_FIELD(objectType),
                        VEXLAR_FIELD(number))
VEXLAR_IMPLEMENT_PACKET(VXIPRequestMultipleObjects, PacketKind::reply, VEXLAR_FIELD(objectType),
                        VEXLAR_FIELD(objects))
VEXLAR_IMPLEMENT_PACKET(VXIPRequestPoints, PacketKind::reply, VEXLAR_FIELD(points))
VEXLAR_IMPLEMENT_ITEM(VXIPSelectedPerimeter, VEXLAR_FIELD(name), VEXLAR_FIELD(collection),
                      VEXLAR_FIELD(group), VEXLAR_FIELD(points), VEXLAR_FIELD(closed))
VEXLAR_IMPLEMENT_PACKET(VXIPRequestPerimeters, PacketKind::reply, VEXLAR_FIELD(perimeters),
                        VEXLAR_FIELD(profileName), VEXLAR_FIELD(create))
