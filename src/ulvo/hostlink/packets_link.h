#pragma once
// The link's own packets: sign-on, completions, notices, heartbeat, the
// host's close request and the calls the host answers.
#include "ulvo/hostlink/packet.h"
#include "ulvo/transform.h"

#include <QString>
#include <cstdint>

// The instrument introduces itself right after connecting.
class VXIPSignOn : public VXIPPacket {
    DECLARE_SERIAL(VXIPSignOn)
public:
    QString instrumentName;
    std::int32_t index = 0;
    std::int32_t capability1 = 0;
    std::int32_t capability2 = 0;
    QString version;
};

// The host's answer to the sign-on.
class VXIPSignOnAcknowledged : public VXIPPacket {
    DECLARE_SERIAL(VXIPSignOnAcknowledged)
public:
    WORD code = 0; // the host's instrument-type code
    WORD number = 0;
    QString text1;
    QString text2;
    QString collection;
    std::int32_t arrayIndex = 0;
    QString fullName;
};

// Two flags; (5, 1) answers the sign-on acknowledgement.
class VXIPFlags : public VXIPPacket {
    DECLARE_SERIAL(VXIPFlags)
public:
    std::int32_t flag1 = 0;
    std::int32_t flag2 = 0;
};

// How the host lets the instrument interact with the operator; mode3 == 2
// means no message boxes.
class VXIPUserInteractionMode : public VXIPPacket {
    DECLARE_SERIAL(VXIPUserInteractionMode)
public:
    std::int32_t mode1 = 0;
    std::int32_t mode2 = 0;
    std::int32_t mode3 = 0;
};

// The instrument's place in the host: base and instrument-to-working
// transforms, inches per host length unit, and the scale factor.
class VXIPInstBaseAndWorking : public VXIPPacket {
    DECLARE_SERIAL(VXIPInstBaseAndWorking)
public:
    Transform base;
    Transform working;
    double unitFactor = 1.0;
    double scaleFactor = 1.0;
};

// Completion codes of both completion packets.
enum CompletionCode : std::int32_t {
    completionDone = 2,
    completionFailed = 3,
    completionNegative = 4
};

// Ends a request (ProcessCompleted); request number 0 when unsolicited.
class VXIPProcessCompleted : public VXIPPacket {
    DECLARE_SERIAL(VXIPProcessCompleted)
public:
    std::int32_t code = 0;
};

// Ends a measurement request (OnMeasurementDone).
class VXIPMeasurementDone : public VXIPPacket {
    DECLARE_SERIAL(VXIPMeasurementDone)
public:
    std::int32_t code = 0;
};

// One measurement is about to be taken.
class VXIPMeasurementInitiated : public VXIPPacket {
    DECLARE_SERIAL(VXIPMeasurementInitiated)
public:
    QString collection;
    QString group;
    QString target;
    QString profile;
};

// The action the host asked for failed.
class VXIPAutoMeasFailed : public VXIPPacket {
    DECLARE_SERIAL(VXIPAutoMeasFailed)
};

class VXIPInterfaceBusy : public VXIPPacket {
    DECLARE_SERIAL(VXIPInterfaceBusy)
public:
    bool busy = false;
};

class VXIPInterfaceReady : public VXIPPacket {
    DECLARE_SERIAL(VXIPInterfaceReady)
};

class VXIPInterfaceFailed : public VXIPPacket {
    DECLARE_SERIAL(VXIPInterfaceFailed)
};

class VXIPToolbarVisible : public VXIPPacket {
    DECLARE_SERIAL(VXIPToolbarVisible)
public:
    bool visible = false;
};

// The instrument's hardware is up: its serial number and what it reports
// of itself, a line each.
class VXIPHardwareConnected : public VXIPPacket {
    DECLARE_SERIAL(VXIPHardwareConnected)
public:
    QString serialNumber;
    QStringList lines;
};

// The collection, group or target name changed; the host rereads them.
class VXIPCGTargetNameChanged : public VXIPPacket {
    DECLARE_SERIAL(VXIPCGTargetNameChanged)
public:
    QString collection;
    QString group;
    QString target;
};

// Sent both ways every second while the link is up.
class VXIPHeartbeat : public VXIPPacket {
    DECLARE_SERIAL(VXIPHeartbeat)
public:
    std::uint32_t sequence = 0;
};

// The host asks the instrument program to close.
class VXIPCloseRequest : public VXIPPacket {
    DECLARE_SERIAL(VXIPCloseRequest)
};

// Asks (confirm) and answers (removed) RemoveLastMeasurementInVX.
class VXIPRemoveLastMeasurement : public VXIPPacket {
    DECLARE_SERIAL(VXIPRemoveLastMeasurement)
public:
    bool confirm = false;
    bool removed = false;
};

// Asks (collection, group) and answers (result, changed) LockContainer.
class VXIPLockContainer : public VXIPPacket {
    DECLARE_SERIAL(VXIPLockContainer)
public:
    QString collection;
    QString group;
    std::int32_t result = 0;
    std::int32_t changed = 0;
};

class VXIPUnLockContainer : public VXIPPacket {
    DECLARE_SERIAL(VXIPUnLockContainer)
public:
    std::int32_t result = 0;
};

// Asks the host to move the link to another instrument, and its answer.
class VXIPJumpVXInstrument : public VXIPPacket {
    DECLARE_SERIAL(VXIPJumpVXInstrument)
public:
    QString instrumentName;
    std::int32_t index = 0;
    bool valid = false;
};
