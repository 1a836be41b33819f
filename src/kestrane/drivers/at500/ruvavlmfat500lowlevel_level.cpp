// The AT500's level operations on its inclination sensor: the level
// measurement, orient-to-gravity, the level monitor and its windows, and
// the current inclination.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/checks/dlevelmonitor.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <exception>

using namespace lmf;

namespace {

constexpr double kMeasureExceptionPause = 3.5;

void ReportMeasureFailure(TrackerLowLevel& driver, const char* detail, const char* title) {
    LmfFailure::ReportGeneralFailure(driver, {detail, title});
}

} // namespace

bool RuvavLMFAT500LowLevel::MeasureLevel(Transform& frame, QString& name, QStringList&) {
    if (!m_pTracker)
        return false;
    name = QString::asprintf("LMF %s Level Meas", qUtf8Printable(m_SysInfo.serial));
    using namespace LmfFailure;
    try {
        m_pTracker->InclinationSensor()->GetInclinationToGravity();
    } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
        ReportException(*this, exception, ExceptionForm::Full, kMeasureExceptionPause);
        return false;
    } catch (const LmfComError& error) {
        ReportComError(*this, m_pTracker, error, true);
        return false;
    } catch (const std::exception&) {
        ReportMeasureFailure(*this, "Exception when calling GetInclinationToGravity",
                             "GetInclinationToGravity Failed");
        return false;
    } catch (...) {
        ReportMeasureFailure(*this, "Exception when trying to measure gravity",
                             "Gravity Measurement Failed");
        return false;
    }
    double first = 0.0;
    double second = 0.0;
    try {
        const LmfPtr<LmfGravityResult> result =
            m_pTracker->InclinationSensor()->InclinationToGravityResult();
        second = result->SecondAngle()->Value();
        first = result->FirstAngle()->Value();
    } catch (const LmfComError&) {
        return false;
    } catch (...) {
        ReportMeasureFailure(*this, "Exception when trying to get gravity measurement results",
                             "Gravity Results Failed");
        return false;
    }
    frame.SetRotation(Vector(-second, first, 0.0));
    return true;
}

bool RuvavLMFAT500LowLevel::SetLevelCompOn(bool on, bool, bool) {
    return AtDriverBoundary(QStringLiteral("SetLevelCompOn"), [&] {
        return SetLmfLevelCompOn(*this, m_pTracker, on,
                                 [this] { return ReadLmfOtgState(*this, m_pTracker); });
    });
}

bool RuvavLMFAT500LowLevel::SetLevelCompAndReInitIfNeeded(bool on) {
    if (on == levelCompOn)
        return true;
    return SetLevelCompOn(on, true, false);
}

bool RuvavLMFAT500LowLevel::GetLevelCompStatusAndUpdateButton() {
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
    if (!m_pTracker)
        return;
    bool measured = false;
    if (!ToggleLevelMonitor(true, measured))
        return;
    // Every call opens a window of its own; each closes when the driver goes.
    m_levelMonitorWindows.remove_if(
        [](const ModelessDialogTracker& window) { return !window.GetDlg(); });
    DLevelMonitor::OpenModelessWith(this, 2, resetOptions, m_levelMonitorWindows.emplace_back());
}

bool RuvavLMFAT500LowLevel::BubbleLevel() {
    if (!m_pTracker)
        return false;
    return NotInThisBuild("the inclination value stream window (InclinationStreamDialog)");
}

bool RuvavLMFAT500LowLevel::ReadNivel(double& x, double& y, bool& inAccurateRange,
                                      bool& outOfMeasurableRange) {
    return AtDriverBoundary(QStringLiteral("ReadNivel"), [&] {
        return ReadLmfNivel(*this, m_pTracker, x, y, inAccurateRange, outOfMeasurableRange);
    });
}

void RuvavLMFAT500LowLevel::OnInclinationChanged(double x, double y, bool*, bool*) {
    // Both axes go to the level-X alarm as one magnitude.
    alarms->CheckLevelX(SafeSqrt(x * x + y * y));
    UpdateVXIRCStatus();
}

void RuvavLMFAT500LowLevel::GetInclinationStreamValues(double& l, double& t, double& timeStamp,
                                                       bool& inWorkingRange,
                                                       bool& inValidRange) const {
    l = m_dInclinationX;
    t = m_dInclinationY;
    timeStamp = m_dInclinationThird;
    inWorkingRange = m_bInclinationFlagA;
    inValidRange = m_bInclinationFlagB;
}
