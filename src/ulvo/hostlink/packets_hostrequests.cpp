/*
 * Binds the host's request packets, and two item structs they carry, to their field tables. The
 * listed order is the order of the fields on the wire, and the member names are the keys in text,
 * so reordering or renaming an entry changes a format that the other end shares. Each packet also
 * states its kind, which sets measurement requests apart from other requests. The item tables are
 * reached through the vector codec: VXIPMeasBatchOfVectors holds VXIPBatchVector items and
 * VXIPAutoMeasProximity holds VXIPProximityElement items. An entry without fields names no members
 * to send or print.
 */
#include "ulvo/hostlink/packets_hostrequests.h"

// An item table is a static inside Fields(), built on the first call and then shared by reference.
// The vector codec writes a count and then each item's fields in this order: two batch vectors
// give 2, then collection, group, target, point and direction twice. In text an item may omit a
// key and keep that member's default, but an unlisted key fails the list. VXIPProximityElement
// leaves out measured, so a received element starts with it false and text that names it is
// refused.
VEXLAR_IMPLEMENT_ITEM(VXIPBatchVector, VEXLAR_FIELD(collection), VEXLAR_FIELD(group),
                      VEXLAR_FIELD(target), VEXLAR_FIELD(point), VEXLAR_FIELD(direction))
VEXLAR_IMPLEMENT_ITEM(VXIPProximityElement, VEXLAR_FIELD(name), VEXLAR_FIELD(position),
                      VEXLAR_FIELD(shank), VEXLAR_FIELD(value))
VEXLAR_IMPLEMENT_PACKET(VXIPMPCommandString, PacketKind::request, VEXLAR_FIELD(command),
                        VEXLAR_FIELD(reply))
VEXLAR_IMPLEMENT_PACKET(VXIPMultiMeasVectorInput, PacketKind::measurementRequest,
                        VEXLAR_FIELD(collection), VEXLAR_FIELD(group), VEXLAR_FIELD(target),
                        VEXLAR_FIELD(reflectorParameters1), VEXLAR_FIELD(reflectorParameters2),
                        VEXLAR_FIELD(measureHere), VEXLAR_FIELD(data))
VEXLAR_IMPLEMENT_PACKET(VXIPUpdateRequest, PacketKind::request, VEXLAR_FIELD(requestCode),
                        VEXLAR_FIELD(flag))
VEXLAR_IMPLEMENT_PACKET(VXIPSaveLoadProfiles, PacketKind::request, VEXLAR_FIELD(mode),
                        VEXLAR_FIELD(path))
VEXLAR_IMPLEMENT_PACKET(VXIPInstrumentAction, PacketKind::request, VEXLAR_FIELD(actionCode),
                        VEXLAR_FIELD(position))
VEXLAR_IMPLEMENT_PACKET(VXIPWindowPos, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPWindowState, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIP6DStreamUpdates, PacketKind::request, VEXLAR_FIELD(requestCode))
VEXLAR_IMPLEMENT_PACKET(VXIPMPScanWithinPerimeter, PacketKind::measurementRequest,
                        VEXLAR_FIELD(collection), VEXLAR_FIELD(group), VEXLAR_FIELD(parameterSet),
                        VEXLAR_FIELD(closed), VEXLAR_FIELD(boundary))
VEXLAR_IMPLEMENT_PACKET(VXIPCreateDynamicReference, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPCloudViewControl, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXPPMachineCommand, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPAlignmentProjector, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPDynamicBeamRecovery, PacketKind::request, VEXLAR_FIELD(kind),
                        VEXLAR_FIELD(axisPoint1), VEXLAR_FIELD(axisPoint2),
                        VEXLAR_FIELD(circlePoint), VEXLAR_FIELD(framePoint1),
                        VEXLAR_FIELD(framePoint2), VEXLAR_FIELD(framePoint3))
VEXLAR_IMPLEMENT_PACKET(VXIPADMSearchLock, PacketKind::measurementRequest, VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(group), VEXLAR_FIELD(target))
VEXLAR_IMPLEMENT_PACKET(VXIPADMPointCheck, PacketKind::measurementRequest, VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(group), VEXLAR_FIELD(target), VEXLAR_FIELD(positions))
VEXLAR_IMPLEMENT_PACKET(VXIPGetAirTemperature, PacketKind::request, VEXLAR_FIELD(value))
VEXLAR_IMPLEMENT_PACKET(VXIPReadPartTemperature, PacketKind::request, VEXLAR_FIELD(value))
VEXLAR_IMPLEMENT_PACKET(VXIPSetWeather, PacketKind::request, VEXLAR_FIELD(weather),
                        VEXLAR_FIELD(set), VEXLAR_FIELD(source))
VEXLAR_IMPLEMENT_PACKET(VXIPGetBeamStatus, PacketKind::request, VEXLAR_FIELD(validDistance),
                        VEXLAR_FIELD(reflectorName), VEXLAR_FIELD(faceCount),
                        VEXLAR_FIELD(lockedFace))
VEXLAR_IMPLEMENT_PACKET(VXIPPointGroup, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPMeasBatchOfVectors, PacketKind::measurementRequest,
                        VEXLAR_FIELD(vectors))
VEXLAR_IMPLEMENT_PACKET(VXIPMeasureSpecifiedGeometry, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPConstructMirrorFromPlane, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPImage, PacketKind::request, VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(name), VEXLAR_FIELD(picture))
VEXLAR_IMPLEMENT_PACKET(VXIPProjector, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPProjectorCAL, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPContextSensitiveMeasurement, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPOffsetAzimuthMeasurements, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPAutoMeasProximity, PacketKind::request, VEXLAR_FIELD(stop),
                        VEXLAR_FIELD(collection), VEXLAR_FIELD(group), VEXLAR_FIELD(elements),
                        VEXLAR_FIELD(tolerance1), VEXLAR_FIELD(tolerance2),
                        VEXLAR_FIELD(tolerance3), VEXLAR_FIELD(shank))
VEXLAR_IMPLEMENT_PACKET(VXIPContainerList, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPCollectionList, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPSetMeasMode, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPCloudSendingParameters, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPMPResult, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPOpCheck, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPSetMeasProfile, PacketKind::request, VEXLAR_FIELD(start))
VEXLAR_IMPLEMENT_PACKET(VXIPMPSetOffsetFrame, PacketKind::measurementRequest,
                        VEXLAR_FIELD(probeName), VEXLAR_FIELD(faceId), VEXLAR_FIELD(online),
                        VEXLAR_FIELD(profileName), VEXLAR_FIELD(rawFrame),
                        VEXLAR_FIELD(offsetFrame), VEXLAR_FIELD(timeOut), VEXLAR_FIELD(offsetName))
VEXLAR_IMPLEMENT_PACKET(VXIPLRHardwareConnect, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRHardwareDisconnect, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRVerifyHardwareConnectionRequest, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRSetRedLaserIntensity, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRSelfTest, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRSelfTestLinearization, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRSelfTestFlipTest, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRSelfTestLOSep, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRGetMostRecentSNRInfo, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRActivateMcmCalibration, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPLRGetActiveMcmCalibration, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPCloudInfo, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPMakeVectorGroupSubset, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPWRTLChannel, PacketKind::request, VEXLAR_FIELD(status),
                        VEXLAR_FIELD(channel))
VEXLAR_IMPLEMENT_PACKET(VXIPMPMultiMeasure, PacketKind::measurementRequest, VEXLAR_FIELD(stop),
                        VEXLAR_FIELD(profileName), VEXLAR_FIELD(replyText), VEXLAR_FIELD(result),
                        VEXLAR_FIELD(timeStampOffset))
VEXLAR_IMPLEMENT_PACKET(VXIPGetEstimatedScanTime, PacketKind::request, VEXLAR_FIELD(profileName),
                        VEXLAR_FIELD(time))
