/*
 * Registers the link's packet classes: each entry pairs a class from the header with a PacketKind
 * and the members that form its field list. The classes are plain data, so no protocol step runs
 * here. The kind is chosen per class, with sign-on, completions and heartbeat as link, state
 * changes as notice, the close request as request and the calls the host answers as ask.
 */
#include "ulvo/hostlink/packets_link.h"

// The macro is given only the members named here, so a member added to a class in the header stays
// out of its field list until it is named here too. The names follow the header's declaration
// order. An entry without fields, such as VXIPInterfaceReady, has no data members of its own. Ask
// packets hold question and answer in one class: VXIPLockContainer lists collection and group
// beside result and changed, while VXIPUnLockContainer has only a result.
VEXLAR_IMPLEMENT_PACKET(VXIPSignOn, PacketKind::link, VEXLAR_FIELD(instrumentName),
                        VEXLAR_FIELD(index), VEXLAR_FIELD(capability1), VEXLAR_FIELD(capability2),
                        VEXLAR_FIELD(version))
VEXLAR_IMPLEMENT_PACKET(VXIPSignOnAcknowledged, PacketKind::link, VEXLAR_FIELD(code),
                        VEXLAR_FIELD(number), VEXLAR_FIELD(text1), VEXLAR_FIELD(text2),
                        VEXLAR_FIELD(collection), VEXLAR_FIELD(arrayIndex), VEXLAR_FIELD(fullName))
VEXLAR_IMPLEMENT_PACKET(VXIPFlags, PacketKind::link, VEXLAR_FIELD(flag1), VEXLAR_FIELD(flag2))
VEXLAR_IMPLEMENT_PACKET(VXIPUserInteractionMode, PacketKind::link, VEXLAR_FIELD(mode1),
                        VEXLAR_FIELD(mode2), VEXLAR_FIELD(mode3))
VEXLAR_IMPLEMENT_PACKET(VXIPInstBaseAndWorking, PacketKind::link, VEXLAR_FIELD(base),
                        VEXLAR_FIELD(working), VEXLAR_FIELD(unitFactor), VEXLAR_FIELD(scaleFactor))
VEXLAR_IMPLEMENT_PACKET(VXIPProcessCompleted, PacketKind::link, VEXLAR_FIELD(code))
VEXLAR_IMPLEMENT_PACKET(VXIPMeasurementDone, PacketKind::link, VEXLAR_FIELD(code))
VEXLAR_IMPLEMENT_PACKET(VXIPMeasurementInitiated, PacketKind::notice, VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(group), VEXLAR_FIELD(target), VEXLAR_FIELD(profile))
VEXLAR_IMPLEMENT_PACKET(VXIPAutoMeasFailed, PacketKind::notice)
VEXLAR_IMPLEMENT_PACKET(VXIPInterfaceBusy, PacketKind::notice, VEXLAR_FIELD(busy))
VEXLAR_IMPLEMENT_PACKET(VXIPInterfaceReady, PacketKind::notice)
VEXLAR_IMPLEMENT_PACKET(VXIPInterfaceFailed, PacketKind::notice)
VEXLAR_IMPLEMENT_PACKET(VXIPToolbarVisible, PacketKind::notice, VEXLAR_FIELD(visible))
VEXLAR_IMPLEMENT_PACKET(VXIPHardwareConnected, PacketKind::notice, VEXLAR_FIELD(serialNumber),
                        VEXLAR_FIELD(lines))
VEXLAR_IMPLEMENT_PACKET(VXIPCGTargetNameChanged, PacketKind::notice, VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(group), VEXLAR_FIELD(target))
VEXLAR_IMPLEMENT_PACKET(VXIPHeartbeat, PacketKind::link, VEXLAR_FIELD(sequence))
VEXLAR_IMPLEMENT_PACKET(VXIPCloseRequest, PacketKind::request)
VEXLAR_IMPLEMENT_PACKET(VXIPRemoveLastMeasurement, PacketKind::ask, VEXLAR_FIELD(confirm),
                        VEXLAR_FIELD(removed))
VEXLAR_IMPLEMENT_PACKET(VXIPLockContainer, PacketKind::ask, VEXLAR_FIELD(collection),
                        VEXLAR_FIELD(group), VEXLAR_FIELD(result), VEXLAR_FIELD(changed))
VEXLAR_IMPLEMENT_PACKET(VXIPUnLockContainer, PacketKind::ask, VEXLAR_FIELD(result))
VEXLAR_IMPLEMENT_PACKET(VXIPJumpVXInstrument, PacketKind::ask, VEXLAR_FIELD(instrumentName),
                        VEXLAR_FIELD(index), VEXLAR_FIELD(valid))
