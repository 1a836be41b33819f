#pragma once
// The controller's replies a TP-Link driver waits for, each within a
// time-out of the clock, as the bits a test clock holds on (ReplyHold).
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "support/tplink/faketpcontroller.h"

#include <initializer_list>

// A wait of the driver, by the class of the reply that ends it (the
// measurement class stands for the running stream), and its command.
struct TPWait {
    int kind;
    const char* command;
};

// The waits of a start, a restart and the day's motions.
inline constexpr std::initializer_list<TPWait> kControllerReplyWaits = {
    {TPReply::classStatus, "T_STATUS"},         {TPReply::classHardwareConfig, "D_HWCFG"},
    {TPReply::classPosition, "M_GET"},          {TPReply::classPositioning, "T_POSHZV"},
    {TPReply::classVelocityDrive, "T_MOVEHZV"}, {TPReply::classChangeFace, "T_CHANGEFACE"}};
inline constexpr TPWait kLevelWait = {TPReply::classNivel, "M_NIVEL"};
inline constexpr TPWait kMeasuringWait = {TPReply::classMeasurement, "M_START"};

inline bool Awaits(const RuvavTPLowLevel& driver, int kind) {
    return kind == TPReply::classMeasurement ? driver.measuring : driver.awaited.Awaiting(kind);
}

// One bit per wait of `waits` that is up while the controller owes its
// reply (FakeTPController::Owes), or while the controller has ended the
// session and the driver has not yet seen it go: a wait whose command the
// controller answers with silence or a cut frame holds nothing and runs
// into its time-out, and a wait left up by an earlier, unanswered command
// holds nothing either.
inline quint32
AwaitedControllerReplies(const RuvavTPLowLevel& driver, const FakeTPController& controller,
                         std::initializer_list<TPWait> waits = kControllerReplyWaits) {
    const bool lossUnseen = controller.EndedTheSession() && !driver.sessionLost;
    quint32 awaited = 0;
    quint32 bit = 1;
    for (const TPWait& wait : waits) {
        if (Awaits(driver, wait.kind) && (lossUnseen || controller.Owes(wait.command)))
            awaited |= bit;
        bit <<= 1;
    }
    return awaited;
}
