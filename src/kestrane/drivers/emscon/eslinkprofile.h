#pragma once
// What differs between the four emScon driver classes, one record per class.
#include "framework/types.h"

#include <QtGlobal>

// The four driver classes. The AT9xx driver has its own start-up and
// initialisation; the three AT40x drivers share theirs with small
// differences that the drivers' predicates below name.
enum class EsModel { at9xx, at403, at401, at402 };

// The link differences of one driver class.
struct EsLinkProfile {
    EsModel model;
    const char* trackerName;
    // The controller type the tracker must report, until it has answered.
    qint32 trackerTypeCode;
    double stationaryMeasTime; // seconds
    const char* messengerName;
    UINT socketNotice;
    UINT dataReady;
    const char* windowFailureText;
    // The highest packet type the driver handles; higher and negative types
    // are consumed and ignored.
    qint32 lastPacketType;
    // Closing the link parks the head first (command 10) when the stored
    // setting asks for it.
    bool parksHeadOnClose;
    // Stop, the overrun recovery and the stop command wait for the stop's
    // answer and the busy server (AT401, AT402).
    bool waitsForStop;
    // The waits of commands 24, 96 and 115 end on status events, command 47
    // is confirmed by the answer to 48, and the initialisation waits on a
    // flag rather than a tri-state (the AT9xx driver).
    bool eventsEndSettingWaits;
    // Commands refused to an emScon server older than 2.0.
    bool trackerStatusNeedsVersion2;
    bool measurementStatusNeedsVersion2;
    // Senders that answer true, unsent, while there is no socket.
    bool setSystemParameterTrueWithoutSocket;
    bool setSystemSettingsTrueWithoutSocket;
    // A failed set-probe answer ends its wait (not on the AT401).
    bool setProbeFailureEndsWait;
    // Time-outs in seconds that differ between the drivers.
    double weatherSetTimeout;       // 20, 22
    double setReflectorTimeout;     // 40
    double searchParametersTimeout; // 43
    double changeFaceTimeout;       // 53
    double jogTimeout;              // 57
    double findReflectorTimeout;    // 63
    double directionTimeout;        // 66
    double stopCommandTimeout;      // 52 when waited
    // Command 122; below 0 the command time-out setting.
    double measurementStatusTimeout;
    // Live socket objects of the class; a second one is refused.
    int* socketInstances;
    // The camera view: the seconds its opening (command 9) is waited for,
    // and whether the control shows the colour camera.
    double cameraViewTimeout;
    bool colourCamera;
};
