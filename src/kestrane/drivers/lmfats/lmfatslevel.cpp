// The ATS-L and ATS drivers' level: the level measurement and the current
// inclination on the tracker's inclination sensor, the level monitor with
// its threshold, reset and windows, the level compensation (OTG) and the
// tilts the level monitor reports. Every operation keeps away from a tracker
// that is not connected or belongs to the LAS scanner.
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

using namespace lmf;

namespace {

constexpr int kLevelFirmwareMajor = 1;
constexpr int kLevelFirmwareMinor = 1;

} // namespace

// ---- The level measurement and the current inclination ------------------------------------

bool LmfAtsDriverBase::MeasureLevel(Transform& frame, QString& name, QStringList&) {
    // The line and ring scans' flags stay: a level measurement ends no scan.
    m_bAreaScanActive = false;
    ClearFamilyScanFlags();
    if (!IsIdleConnected())
        return false;
    return Guarded("MeasureLevel", [&] {
        name = QString::asprintf("LMF %s Level Meas", qUtf8Printable(m_sysInfo.serial));
        return RequestLmfGravityMeasurement(*this, m_pLmfTracker) &&
               ReadLmfLevelFrame(*this, m_pLmfTracker, frame, m_traits.levelFrameAxes);
    });
}

bool LmfAtsDriverBase::ReadNivel(double& x, double& y, bool& inAccurateRange,
                                 bool& outOfMeasurableRange) {
    if (!IsIdleConnected())
        return false;
    return Guarded("ReadNivel", [&] {
        return ReadLmfNivel(*this, m_pLmfTracker, x, y, inAccurateRange, outOfMeasurableRange,
                            m_traits.nivelAxes);
    });
}

void LmfAtsDriverBase::ReportLevelTilt(double first, double second) {
    alarms->CheckLevelX(SafeSqrt(first * first + second * second));
    UpdateVXIRCStatus();
}

void LmfAtsDriverBase::OnInclinationChanged(const LmfPtr<LmfInclinationMonitoring>& monitor) {
    if (!monitor)
        return;
    Guarded("OnInclinationChanged", [&] {
        const LmfPtr<LmfInclinationReading> reading = monitor->CurrentInclination();
        ReportLevelTilt(reading->FirstAngle()->Value() * kArcSecondsPerDegree,
                        reading->SecondAngle()->Value() * kArcSecondsPerDegree);
        return true;
    });
}

void LmfAtsDriverBase::OnInclinationToGravityFinished(const LmfPtr<ILmfExceptionCOM>&) {
    // The level measurement reads its result itself; its end needs nothing.
}

// ---- The level monitor ------------------------------------------------------------------------

bool LmfAtsDriverBase::LevelMonitorFirmwareSupported() {
    if (IsVersionAtLeast(m_pLmfTracker->FirmwareVersion(), kLevelFirmwareMajor,
                         kLevelFirmwareMinor))
        return true;
    ReportOperationException(
        "Exception when trying to toggle level monitor. A firmware update is required.",
        "Toggle Level Monitor Failed", "Toggle Level Monitor Failed",
        "Toggle Level Monitor Failed");
    return false;
}

bool LmfAtsDriverBase::LevelCompFirmwareSupported() {
    if (!m_traits.levelCompNeedsFirmware11)
        return true;
    const QString installed = m_pLmfTracker->FirmwareVersion();
    if (IsVersionAtLeast(installed, kLevelFirmwareMajor, kLevelFirmwareMinor))
        return true;
    MessageBox(QString::asprintf("Your Installed Firmware, v.%s\nDoes not support this function.",
                                 qUtf8Printable(installed)),
               Tr("Upgrade Firmware"), MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    return false;
}

bool LmfAtsDriverBase::ToggleLevelMonitor(bool on, bool& measured) {
    if (!IsIdleConnected())
        return false;
    return Guarded("ToggleLevelMonitor", [&] {
        return LevelMonitorFirmwareSupported() &&
               ::ToggleLevelMonitor(*this, m_pLmfTracker, on, measured);
    });
}

bool LmfAtsDriverBase::SetLevelMonitorThreshold(double auxiliaryValue, double thresholdDegrees) {
    if (!IsIdleConnected())
        return false;
    return Guarded("SetLevelMonitorThreshold", [&] {
        return LevelMonitorFirmwareSupported() &&
               SetLmfLevelMonitorThreshold(*this, m_pLmfTracker, auxiliaryValue, thresholdDegrees);
    });
}

bool LmfAtsDriverBase::ResetLevelMonitor() {
    if (!IsIdleConnected())
        return false;
    return Guarded("ResetLevelMonitor", [this] {
        return LevelMonitorFirmwareSupported() && ResetLmfLevelMonitor(*this, m_pLmfTracker);
    });
}

void LmfAtsDriverBase::StopLevelMonitor() {
    StopLmfLevelMonitor(*this);
}

void LmfAtsDriverBase::MonitorLevel(bool resetOptions) {
    if (IsIdleConnected())
        OpenLmfLevelMonitor(*this, m_levelMonitorWindows, resetOptions);
}

void LmfAtsDriverBase::LevelSetUp() {
    if (!IsIdleConnected())
        return;
    Guarded("LevelSetUp", [this] {
        LmfLevelSetUp(*this, m_pLmfTracker);
        return true;
    });
}

// ---- Level compensation ----------------------------------------------------------------------

bool LmfAtsDriverBase::SetLevelCompOn(bool on, bool, bool) {
    if (!IsIdleConnected())
        return false;
    return Guarded("SetLevelCompOn", [&] {
        if (!LevelCompFirmwareSupported())
            return false;
        return SetLmfLevelCompOn(
            *this, m_pLmfTracker, on, [this] { return ReadLmfOtgState(*this, m_pLmfTracker); },
            m_traits.otgSwitch);
    });
}

bool LmfAtsDriverBase::SetLevelCompAndReInitIfNeeded(bool on) {
    return SetLmfLevelCompAndReInitIfNeeded(*this, on);
}

bool LmfAtsDriverBase::GetLevelCompStatusAndUpdateButton() {
    levelCompOn = Guarded("GetLevelCompStatusAndUpdateButton",
                          [this] { return GetLmfLevelCompensationState(); });
    SetLevelCompButtonStatus(levelCompOn, true);
    UpdateVXIRCLevelCompStatus(levelCompOn);
    return true;
}
