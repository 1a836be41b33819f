#pragma once
// The controller's replies a TP-Link driver waits for, each within a
// time-out of the clock, as the bits a test clock holds on (ReplyHold).
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"

#include <initializer_list>

using TPWaitFlag = bool RuvavTPLowLevel::*;

// The waits of a start, a restart and the day's motions.
inline constexpr std::initializer_list<TPWaitFlag> kControllerReplyWaits = {
    &RuvavTPLowLevel::waitStatus,        &RuvavTPLowLevel::waitHardwareConfig,
    &RuvavTPLowLevel::waitPositionPoll,  &RuvavTPLowLevel::waitPositioning,
    &RuvavTPLowLevel::waitVelocityDrive, &RuvavTPLowLevel::waitChangeFace};

// One bit per flag of `waits` that is set, except `unanswered`: a test whose
// controller never answers that one lets its wait run into the time-out.
inline quint32
AwaitedControllerReplies(const RuvavTPLowLevel& driver,
                         std::initializer_list<TPWaitFlag> waits = kControllerReplyWaits,
                         TPWaitFlag unanswered = nullptr) {
    quint32 awaited = 0;
    quint32 bit = 1;
    for (const TPWaitFlag flag : waits) {
        if (flag != unanswered && driver.*flag)
            awaited |= bit;
        bit <<= 1;
    }
    return awaited;
}
