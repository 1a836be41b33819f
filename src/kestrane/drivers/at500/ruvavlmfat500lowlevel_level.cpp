// The AT500's level operations on its inclination sensor: the level
// measurement, orient-to-gravity, the level monitor and its windows, and
// the current inclination.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/inclinationstreamdialog.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <exception>

using namespace lmf;

// Level work is split between requests to the tracker's inclination sensor, made through the lmf
// functions, and state kept in the driver. levelCompOn caches whether compensation is on:
// SetLevelCompAndReInitIfNeeded compares against it and GetLevelCompStatusAndUpdateButton
// refreshes it. Inclination readings take a separate path, with a stream switched on and off, a
// handler that checks the alarm, and a getter that copies the stored values. In MeasureLevel the
// gravity request must succeed before the frame is read, and name is filled in even if either step
// then fails.
bool RuvavLMFAT500LowLevel::MeasureLevel(Transform& frame, QString& name, QStringList&) {
    if (!m_pTracker)
        return false;
    name = QString::asprintf("LMF %s Level Meas", qUtf8Printable(m_SysInfo.serial));
    return RequestLmfGravityMeasurement(*this, m_pTracker) &&
           ReadLmfLevelFrame(*this, m_pTracker, frame, Traits().levelFrameAxes);
}

bool RuvavLMFAT500LowLevel::SetLevelCompOn(bool on, bool, bool) {
    return AtDriverBoundary(QStringLiteral("SetLevelCompOn"), [&] {
        // The current state is passed as a callable, not as a value, so the lmf function can read
        // it from the tracker at the moment it needs it.
        return SetLmfLevelCompOn(
            *this, m_pTracker, on, [this] { return ReadLmfOtgState(*this, m_pTracker); },
            Traits().otgSwitch);
    });
}

bool RuvavLMFAT500LowLevel::SetLevelCompAndReInitIfNeeded(bool on) {
    // A request for the state already cached sends nothing and counts as success. The true and
    // false passed below land in parameters that SetLevelCompOn leaves unnamed, so they do not
    // change what it does here.
    if (on == levelCompOn)
        return true;
    return SetLevelCompOn(on, true, false);
}

bool RuvavLMFAT500LowLevel::GetLevelCompStatusAndUpdateButton() {
    // The lambda returns the compensation state itself, not a success flag. A false result is
    // therefore cached and shown as off, and the method returns true whichever state it got.
    const bool state = AtDriverBoundary(QStringLiteral("GetLevelCompStatusAndUpdateButton"),
                                        [this] { return ReadOtgState(); });
    levelCompOn = state;
    SetLevelCompButtonStatus(state, true);
    UpdateVXIRCLevelCompStatus(state);
    return true;
}

void RuvavLMFAT500LowLevel::LevelSetUp() {
    AtDriverBoundary(QStringLiteral("LevelSetUp"), [this] {
        LmfLevelSetUp(*this, m_pTracker);
        return true;
    });
}

bool RuvavLMFAT500LowLevel::SetLevelMonitorThreshold(double secondLimit, double thresholdDegrees) {
    return AtDriverBoundary(QStringLiteral("SetLevelMonitorThreshold"), [&] {
        return SetLmfLevelMonitorThreshold(*this, m_pTracker, secondLimit, thresholdDegrees);
    });
}

bool RuvavLMFAT500LowLevel::ResetLevelMonitor() {
    return AtDriverBoundary(QStringLiteral("ResetLevelMonitor"),
                            [this] { return ResetLmfLevelMonitor(*this, m_pTracker); });
}

void RuvavLMFAT500LowLevel::StopLevelMonitor() {
    StopLmfLevelMonitor(*this);
}

void RuvavLMFAT500LowLevel::MonitorLevel(bool resetOptions) {
    if (m_pTracker)
        OpenLmfLevelMonitor(*this, m_levelMonitorWindows, resetOptions);
}

bool RuvavLMFAT500LowLevel::BubbleLevel() {
    if (!m_pTracker)
        return false;
    // A new dialog is opened only if the dialog tracker does not report one already up. Both cases
    // return true, so the result means that a tracker is present, not that a window was created.
    if (!m_BubbleDlgTracker.IsAlreadyPopped(true))
        InclinationStreamDialog::OpenModeless(this);
    return true;
}

void RuvavLMFAT500LowLevel::EnableInclinationStream(bool on) {
    AtDriverBoundary(QStringLiteral("EnableInclinationStream"), [&] {
        const LmfPtr<LmfBubbleReadoutSource> stream =
            m_pTracker->InclinationSensor()->ReadoutSource();
        if (on)
            stream->Start();
        else
            stream->Stop();
        return true;
    });
}

bool RuvavLMFAT500LowLevel::ReadNivel(double& x, double& y, bool& inAccurateRange,
                                      bool& outOfMeasurableRange) {
    return AtDriverBoundary(QStringLiteral("ReadNivel"), [&] {
        return ReadLmfNivel(*this, m_pTracker, x, y, inAccurateRange, outOfMeasurableRange);
    });
}

// The signs drop out of the check: x = 3 and y = -4 give the square root of 9 + 16, so 5 reaches
// the alarm. The two flag pointers are unnamed and play no part here.
void RuvavLMFAT500LowLevel::OnInclinationChanged(double x, double y, bool*, bool*) {
    // Both axes go to the level-X alarm as one magnitude.
    alarms->CheckLevelX(SafeSqrt(x * x + y * y));
    UpdateVXIRCStatus();
}

void RuvavLMFAT500LowLevel::GetInclinationStreamValues(double& l, double& t, double& timeStamp,
                                                       bool& inWorkingRange,
                                                       bool& inValidRange) const {
    // These are copies of members, with no request to the tracker, so they are as recent as the
    // last write to those members.
    l = m_dInclinationX;
    t = m_dInclinationY;
    timeStamp = m_dInclinationThird;
    inWorkingRange = m_bInclinationFlagA;
    inValidRange = m_bInclinationFlagB;
}
