#pragma once
// The controller's replies a TP-Link driver waits for, each within a
// time-out of the clock, as the bits a test clock holds on (ReplyHold).
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "support/tplink/faketpcontroller.h"

#include <initializer_list>

using TPWaitFlag = bool RuvavTPLowLevel::*;

// A wait of the driver and the command whose reply ends it.
struct TPWait {
    TPWaitFlag flag;
    const char* command;
};

// The waits of a start, a restart and the day's motions.
inline constexpr std::initializer_list<TPWait> kControllerReplyWaits = {
    {&RuvavTPLowLevel::waitStatus, "T_STATUS"},
    {&RuvavTPLowLevel::waitHardwareConfig, "D_HWCFG"},
    {&RuvavTPLowLevel::waitPositionPoll, "M_GET"},
    {&RuvavTPLowLevel::waitPositioning, "T_POSHZV"},
    {&RuvavTPLowLevel::waitVelocityDrive, "T_MOVEHZV"},
    {&RuvavTPLowLevel::waitChangeFace, "T_CHANGEFACE"}};
inline constexpr TPWait kLevelWait = {&RuvavTPLowLevel::waitLevel, "M_NIVEL"};
inline constexpr TPWait kMeasuringWait = {&RuvavTPLowLevel::waitMeasuring, "M_START"};

// One bit per wait of `waits` that is up while the controller owes its
// reply (FakeTPController::Owes): a wait whose command the controller
// answers with silence, a closed session or a cut frame holds nothing and
// runs into its time-out, and a wait left up by an earlier, unanswered
// command holds nothing either. A reply the driver refuses leaves its wait
// up: a test whose controller sends one names that wait `refused`, and it
// holds nothing while the test says so.
inline quint32 AwaitedControllerReplies(const RuvavTPLowLevel& driver,
                                        const FakeTPController& controller,
                                        std::initializer_list<TPWait> waits = kControllerReplyWaits,
                                        TPWaitFlag refused = nullptr) {
    quint32 awaited = 0;
    quint32 bit = 1;
    for (const TPWait& wait : waits) {
        if (wait.flag != refused && driver.*wait.flag && controller.Owes(wait.command))
            awaited |= bit;
        bit <<= 1;
    }
    return awaited;
}
