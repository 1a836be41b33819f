/*
 * Registers the toolbar's packet classes with the packet system, giving each its kind (request or
 * notice) and the table of members that make up its content. Code that handles packets in general,
 * such as PacketText, finds a class's table through PacketRegistry and then reads or fills the
 * members through it, so it needs no code of its own for a toolbar class. Classes registered
 * without fields carry no data: their arrival is the whole message. VXIRCAttributeItem is an item,
 * not a packet; it has no kind and travels only as an element of the target and profile lists of
 * VXIRCAttributesTracker.
 */
#include "ulvo/hostlink/packets_toolbar.h"

// A member takes part only if it is listed here: one that is declared in the header but left out
// keeps its default on the receiving side of a text line and does not show in Readable or Json.
// Both write the fields in the order of this list, which follows the declarations, so moving an
// entry changes their output. Parse looks a field up by its name and does not depend on the order.
VEXLAR_IMPLEMENT_PACKET(VXIRCActionTracker, PacketKind::request, VEXLAR_FIELD(actionCode),
                        VEXLAR_FIELD(index), VEXLAR_FIELD(value), VEXLAR_FIELD(secondValue),
                        VEXLAR_FIELD(firstFlag), VEXLAR_FIELD(secondFlag), VEXLAR_FIELD(actionName),
                        VEXLAR_FIELD(stringValue))
VEXLAR_IMPLEMENT_PACKET(VXIRCVisibility, PacketKind::request, VEXLAR_FIELD(value1),
                        VEXLAR_FIELD(value2))
VEXLAR_IMPLEMENT_PACKET(VXIPAttributesRequest, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPToolbarModeChanged, PacketKind::request, VEXLAR_FIELD(leave))
VEXLAR_IMPLEMENT_PACKET(VXIPOVCScan, PacketKind::request, VEXLAR_FIELD(profileName),
                        VEXLAR_FIELD(loadOnly))
VEXLAR_IMPLEMENT_PACKET(VXIRCStatusTracker, PacketKind::notice, VEXLAR_FIELD(trafficLight),
                        VEXLAR_FIELD(impediments), VEXLAR_FIELD(alarm),
                        VEXLAR_FIELD(levelCompensation), VEXLAR_FIELD(changed),
                        VEXLAR_FIELD(motors), VEXLAR_FIELD(weather), VEXLAR_FIELD(measureStopped),
                        VEXLAR_FIELD(beamLocked), VEXLAR_FIELD(rms), VEXLAR_FIELD(rmsState),
                        VEXLAR_FIELD(battery1), VEXLAR_FIELD(battery2), VEXLAR_FIELD(statusFlag0),
                        VEXLAR_FIELD(statusFlag1), VEXLAR_FIELD(statusFlag2),
                        VEXLAR_FIELD(statusFlag3), VEXLAR_FIELD(error), VEXLAR_FIELD(errorText),
                        VEXLAR_FIELD(measureText), VEXLAR_FIELD(probeDiameter))
VEXLAR_IMPLEMENT_ITEM(VXIRCAttributeItem, VEXLAR_FIELD(name), VEXLAR_FIELD(imageIndex),
                      VEXLAR_FIELD(number), VEXLAR_FIELD(planarOffset), VEXLAR_FIELD(radialOffset))
VEXLAR_IMPLEMENT_PACKET(VXIRCAttributesTracker, PacketKind::notice, VEXLAR_FIELD(targets),
                        VEXLAR_FIELD(profiles), VEXLAR_FIELD(activeTargetIndex),
                        VEXLAR_FIELD(currentProfileIndex), VEXLAR_FIELD(sixD),
                        VEXLAR_FIELD(sixDSecond), VEXLAR_FIELD(singlePointTime),
                        VEXLAR_FIELD(singlePointSamples), VEXLAR_FIELD(singlePointRate),
                        VEXLAR_FIELD(stablePointTime), VEXLAR_FIELD(stablePoints),
                        VEXLAR_FIELD(stablePointSamples), VEXLAR_FIELD(stablePointRate),
                        VEXLAR_FIELD(spatialScanIncrement), VEXLAR_FIELD(spatialScanStartTrigger),
                        VEXLAR_FIELD(spatialScanLoop), VEXLAR_FIELD(toolingBallPoints),
                        VEXLAR_FIELD(toolingBallIncrement), VEXLAR_FIELD(toolingBallStartTrigger),
                        VEXLAR_FIELD(toolingBallLockRadius), VEXLAR_FIELD(toolingBallLockRadiusOn),
                        VEXLAR_FIELD(capability1), VEXLAR_FIELD(capability2),
                        VEXLAR_FIELD(capability3), VEXLAR_FIELD(capability4),
                        VEXLAR_FIELD(capability5))
VEXLAR_IMPLEMENT_PACKET(VXIRCMeasureStoppedAndUpdateBeamState, PacketKind::notice)
VEXLAR_IMPLEMENT_PACKET(VXIRCBeamStateWaiting, PacketKind::notice)
VEXLAR_IMPLEMENT_PACKET(VXIRCLevelCompStatus, PacketKind::notice, VEXLAR_FIELD(on))
VEXLAR_IMPLEMENT_PACKET(VXIRCStatusErrorMsg, PacketKind::notice, VEXLAR_FIELD(text),
                        VEXLAR_FIELD(error))
VEXLAR_IMPLEMENT_PACKET(VXIRCStatusFlag, PacketKind::notice, VEXLAR_FIELD(value),
                        VEXLAR_FIELD(index))
VEXLAR_IMPLEMENT_PACKET(VXIRCStatus, PacketKind::notice)
