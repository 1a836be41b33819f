/*
 * Registers the packets that carry the host's requests, each with its PacketKind and field list,
 * plus the batch point item nested in one of them.
 */
#include "ulvo/hostlink/packets_requests.h"

// Only this packet is a measurementRequest; the others here are plain requests. Its list mixes
// what is asked (names, measure, wait, measuringTime) with replyText and result.
// VXIPGetMeasProfileList likewise holds its answer, the two name lists, in the request's own
// class.
VEXLAR_IMPLEMENT_PACKET(VXIPMPConfigureAndMeasure, PacketKind::measurementRequest,
                        VEXLAR_FIELD(collection), VEXLAR_FIELD(group), VEXLAR_FIELD(target),
                        VEXLAR_FIELD(profileName), VEXLAR_FIELD(replyText), VEXLAR_FIELD(result),
                        VEXLAR_FIELD(measure), VEXLAR_FIELD(wait), VEXLAR_FIELD(measuringTime))
VEXLAR_IMPLEMENT_PACKET(VXIPSetCollectionGroupTarget, PacketKind::request, VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(group), VEXLAR_FIELD(target))
VEXLAR_IMPLEMENT_PACKET(VXIPPointAt, PacketKind::request, VEXLAR_FIELD(distance),
                        VEXLAR_FIELD(horizontalAngle), VEXLAR_FIELD(verticalAngle))
VEXLAR_IMPLEMENT_PACKET(VXIPTriggerProbeMeasurement, PacketKind::request, VEXLAR_FIELD(kind))
VEXLAR_IMPLEMENT_PACKET(VXIPSetUnits, PacketKind::request, VEXLAR_FIELD(distanceCode),
                        VEXLAR_FIELD(temperatureCode))
VEXLAR_IMPLEMENT_PACKET(VXIPGetMeasProfileList, PacketKind::request, VEXLAR_FIELD(targetNames),
                        VEXLAR_FIELD(profileNames))
VEXLAR_IMPLEMENT_ITEM(VXIPBatchPoint, VEXLAR_FIELD(group), VEXLAR_FIELD(target),
                      VEXLAR_FIELD(position))
VEXLAR_IMPLEMENT_PACKET(VXIPMeasureBatchOfPoints, PacketKind::request, VEXLAR_FIELD(groupSuffix),
                        VEXLAR_FIELD(targetSuffix), VEXLAR_FIELD(tolerance),
                        VEXLAR_FIELD(tolerance2), VEXLAR_FIELD(points))
