// The drivers' settings record, the start parameters and the small
// operations on status, system information and power lock.
#include "framework/archive.h"
#include "framework/waits.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"

#include <cstdint>

using namespace EsCodec;

namespace {

constexpr qint32 kParamPowerLockAvailable = 410;
constexpr qint32 kParamPowerLockOn = 411;
constexpr qint32 kParamControllerBattery = 5000;
constexpr qint32 kParamSensorBattery = 5001;

// The double that ends the AT40x record: written as 0.0, skipped on reading.
constexpr double kReservedDouble = 0.0;

} // namespace

// ---- Settings record ------------------------------------------------------------------

void RuvavESBase::Serialize(CArchive& ar) {
    // A record that ends early leaves the driver's settings as they were.
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { StoreRecord(record); },
        [this](CArchive& record) { LoadRecord(record); });
}

void RuvavESBase::StoreRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    m_startParams->Serialize(ar);
    ar << kRecordVersion;
    ar << holdPositionOnBeamBreak << admTargetStabilityTolerance
       << std::int32_t(admRetryTimeFrameMs) << std::int32_t(admNumberOfRetries)
       << std::int32_t(laserTemperatureRange) << homeExitDirection << parkHeadAtShutDown
       << measureWithNoTip << cameraInstalled << nivelInstalled << weatherStationInstalled
       << spiralSearchEnabled;
    if (IsAT9xx())
        ar << useAdmForFrontBack << stationaryMeasTime;
    else
        ar << std::int32_t(controllerBatteryWarning) << std::int32_t(sensorBatteryWarning)
           << kReservedDouble;
}

void RuvavESBase::LoadRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    m_startParams->Serialize(ar);
    BYTE version = 0;
    ar >> version;
    std::int32_t retryTimeFrame = 0;
    std::int32_t retries = 0;
    std::int32_t temperatureRange = 0;
    ar >> holdPositionOnBeamBreak >> admTargetStabilityTolerance >> retryTimeFrame >> retries >>
        temperatureRange >> homeExitDirection;
    admRetryTimeFrameMs = retryTimeFrame;
    admNumberOfRetries = retries;
    laserTemperatureRange = temperatureRange;
    if (version >= 1)
        ar >> parkHeadAtShutDown;
    if (version >= 2)
        ar >> measureWithNoTip;
    if (version >= 3)
        ar >> cameraInstalled >> nivelInstalled >> weatherStationInstalled;
    if (version >= 4)
        ar >> spiralSearchEnabled;
    if (IsAT9xx()) {
        if (version >= 5)
            ar >> useAdmForFrontBack;
        if (version >= 6)
            ar >> stationaryMeasTime;
        return;
    }
    if (version >= 5) {
        std::int32_t controller = 0;
        std::int32_t sensor = 0;
        ar >> controller >> sensor;
        controllerBatteryWarning = controller;
        sensorBatteryWarning = sensor;
    }
    if (version >= 6) {
        double reserved = 0.0;
        ar >> reserved;
    }
}

// ---- Start parameters ----------------------------------------------------------------

void RuvavESBase::TellTkrToInitAtStartUp() {
    m_startParams->initializeTracker = true;
}

void RuvavESBase::SetToRunWithoutInitRequirements() {
    if (!IsAT9xx())
        runWithoutInitRequirements = true;
}

bool RuvavESBase::RunInSimulation() {
    return !m_startParams->connectToTracker;
}

bool RuvavESBase::SetTrackerIP(const QString& address) {
    return m_startParams->address.SetFromString(address);
}

QString RuvavESBase::GetTrackerIP() {
    return m_startParams->address.GetAsString();
}

QString RuvavESBase::GetDefaultTrackerIP() {
    return m_startParams->address.GetAsString();
}

bool RuvavESBase::SetStartParams(TkrStartParams&) {
    m_startParams->name = trackerName;
    if (IsAT403() || m_profile.model == EsModel::at402)
        static_cast<Ruvav4xxStartParams&>(*m_startParams).offerIPDiscovery = true;
    return m_startParams->EditWithDialog(QString());
}

// ---- Status and system information ------------------------------------------------------

TkrStatus& RuvavESBase::GetTkrStatus() {
    return *m_status;
}

TkrSystemInfo& RuvavESBase::GetTkrSystemInfo() {
    return *m_systemInfo;
}

bool RuvavESBase::GetDriverStateFlag() {
    if (IsSmallAT40x())
        return newerFirmware;
    return TrackerLowLevel::GetDriverStateFlag();
}

bool RuvavESBase::UpdateTkrStatus() {
    if (!m_status->started)
        return false;
    if (IsAT9xx())
        return EsGetSystemStatus();
    return GetControllerFlag() && EsGetSystemStatus();
}

bool RuvavESBase::UpdateTkrSystemInfo() {
    if (!m_status->started)
        return false;
    const auto failed = [] {
        Delay(0.1, 1);
        return false;
    };
    if (IsAT9xx()) {
        if (!EsGetSystemSettings())
            return failed();
        if (m_systemInfo->moduleInstalled)
            EsGetFirstModuleVersion();
        if (nivelInstalled)
            EsGetSecondModuleVersion();
        return EsGetSystemInformation() || failed();
    }
    if (!EsGetSystemStatus() || !EsGetSystemSettings() || !EsGetTrackerStatus() ||
        !EsGetVersionText())
        return failed();
    if (m_profile.model == EsModel::at401)
        return EsGetSystemInformation() || failed();
    return true;
}

bool RuvavESBase::ShutDownTracker() {
    closing = true;
    SendCommand(cmdShutDown);
    return true;
}

bool RuvavESBase::IsLaserWarmedUp() {
    return m_status->started && m_status->laserWarmedUp;
}

bool RuvavESBase::IsValid6DStatus() {
    if (IsAT9xx())
        return *m_flags.status6DValid;
    return TrackerLowLevel::IsValid6DStatus();
}

bool RuvavESBase::IsOKtoSet6dTargetActive() {
    if (!IsAT403())
        return TrackerLowLevel::IsOKtoSet6dTargetActive();
    // Without an answer the mode is taken to allow it.
    if (!WaitOnFlag(Command(cmdGetMeasurementMode), busyFlag, 5.0, false))
        return true;
    return measurementMode != 1 && measurementMode != 2;
}

// ---- Power lock, measurement status and batteries ------------------------------------

bool RuvavESBase::IsPowerLockAvailable() {
    return EsGetSystemParameter(kParamPowerLockAvailable) && powerLockAvailable;
}

bool RuvavESBase::IsPowerLockOn() {
    return EsGetSystemParameter(kParamPowerLockOn) && powerLockOn;
}

bool RuvavESBase::GetControllerFlag() {
    return EsGetMeasurementStatus();
}

bool RuvavESBase::FetchControllerData(int& sensor, int& controller) {
    if (IsAT9xx())
        return TrackerLowLevel::FetchControllerData(sensor, controller);
    const bool sensorRead = EsGetSystemParameter(kParamSensorBattery);
    if (sensorRead) {
        sensor = sensorBatteryLevel;
        if (sensor > 0)
            sensorBatteryPresent = true;
        alarms->CheckSensorBattery(double(sensor));
    }
    const bool controllerRead = EsGetSystemParameter(kParamControllerBattery);
    if (controllerRead) {
        controller = controllerBatteryLevel;
        alarms->CheckControllerBattery(double(controller));
    }
    // A level that was not read raises no alarm and does not reach the host.
    if (sensorRead && controllerRead)
        OnBatteryStatus(double(sensor), double(controller));
    return sensorRead;
}

bool RuvavESBase::HasLevelComp() {
    return !IsAT9xx();
}

// ---- Operations of later parts of this build ------------------------------------------

bool RuvavESBase::SetWeatherSource(int&, QString&) {
    NotInThisBuild("Setting the emScon weather source");
    return false;
}

void RuvavESBase::PopTrackerSpecificSettingsDlg() {
    NotInThisBuild("The emScon tracker-specific settings dialog");
}
