// The AT500's short operations: sleep, power lock, the level monitor switch
// and its orient-to-gravity reading, and the system information.
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"

using namespace lmf;

bool RuvavLMFAT500LowLevel::TrackerSleep(const QDateTime& until) {
    if (!m_pTracker)
        return false;
    return AtDriverBoundary(QStringLiteral("TrackerSleep"), [&] {
        return SleepLmfTracker(*this, m_pTracker, until, m_bShuttingDown);
    });
}

bool RuvavLMFAT500LowLevel::TogglePowerLock(bool on) {
    return AtDriverBoundary(QStringLiteral("TogglePowerLock"), [&] {
        if (!m_pTracker)
            return false;
        // Automation booleans use -1 for true, so the C++ bool is converted before it is set.
        m_pTracker->PowerLock()->Enabled()->SetValue(ToVariantBool(on));
        return true;
    });
}

// Starts no motion: the arguments are ignored and the answer is false in every case. The effect
// lies in the state it resets, a pending initialization and the home and position-to moves among
// it.
bool RuvavLMFAT500LowLevel::VelocityDrive(int&, int&, bool) {
    m_bInitializePending = false;
    // A stopped move's end stays owed: the head may still be turning.
    ClearLmfMoveState(m_nGoHomeState);
    ClearLmfMoveState(m_nPositionToState);
    m_nGetDirectionState = 0;
    return false;
}

bool RuvavLMFAT500LowLevel::UpdateTkrSystemInfo() {
    // The leading :: is needed, because the bare name would find this member, which takes no
    // argument, and the call would not compile.
    return ::UpdateTkrSystemInfo(*this);
}

TkrSystemInfo& RuvavLMFAT500LowLevel::GetTkrSystemInfo() {
    return m_SysInfo;
}

bool RuvavLMFAT500LowLevel::ToggleLevelMonitor(bool on, bool& measured) {
    return AtDriverBoundary(QStringLiteral("ToggleLevelMonitor"),
                            [&] { return ::ToggleLevelMonitor(*this, m_pTracker, on, measured); });
}

bool RuvavLMFAT500LowLevel::ReadOtgState() {
    // A reading that yields no value counts as off, so RunStartUp, which stores the answer in
    // levelCompOn, cannot tell "off" from "not readable".
    return ReadLmfOtgState(*this, m_pTracker).value_or(false);
}
