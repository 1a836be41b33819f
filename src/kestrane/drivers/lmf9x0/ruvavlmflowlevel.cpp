#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

#include "framework/archive.h"
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/base/recordrollback.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/drivers/common/tpierrortext.h"
#include "kestrane/drivers/lmf9x0/lmf9x0eventsinks.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/rdswindowsmessenger.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"
#include "vendor/lmf/lmfevents.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace lmf;

IMPLEMENT_SERIAL(RuvavLMFLowLevel, TrackerLowLevel, 0)

namespace {

constexpr int kNoOperator = 2;
constexpr double kReInitPause = 0.5;         // seconds
constexpr double kNoPartTemperature = -42.0; // Celsius, left when there is no sensor
constexpr double kLostPartTemperature = -100.0;
constexpr quint32 kRdsDisconnectWaitMs = 10000;
constexpr double kRdsDisconnectStep = 0.1; // seconds

} // namespace

RuvavLMFLowLevel::RuvavLMFLowLevel() : RuvavLMFLowLevel(nullptr) {}

RuvavLMFLowLevel::RuvavLMFLowLevel(TrackerLLCallBack* callback)
    : TrackerLowLevel(callback), lastObservation(std::make_unique<TkrData>()),
      cloud(std::make_unique<VXIPCloud>()), stripeCloud(std::make_unique<VXIPScanStripeCloud>()),
      messenger(std::make_unique<LMFWindowsMessenger>(this)),
      startParams(std::make_unique<RuvavLMF1StartParams>()) {
    startParams->address = IPAddressField(192, 168, 0, 1);
    SetTrackerName(Tr("Ruvav LMF"));
    cameraViewOpen = false;
}

RuvavLMFLowLevel::~RuvavLMFLowLevel() {
    // The monitor windows stop the monitor on the tracker as they close.
    levelMonitorWindows.clear();
    // No event may reach the driver once it is gone, the camera dialog's
    // included.
    Unadvise([](const SinkConnection&) { return true; });
    for (const auto& sink : m_sinks)
        sink->Detach();
    messenger->DestroyWindow();
    if (rdsMessenger)
        rdsMessenger->DestroyWindow();
}

bool RuvavLMFLowLevel::NotInThisBuild(const char* operation) {
    AppLog::Info(QStringLiteral("%1: %2 is not part of this build")
                     .arg(trackerName, QString::fromUtf8(operation)));
    return false;
}

bool RuvavLMFLowLevel::LmfGuardPasses() const {
    return lmfTracker && !scannerActive && !lmfRdsSwitching;
}

bool RuvavLMFLowLevel::Unguarded(const char* operation, const std::function<bool()>& body) {
    return AtDriverBoundary(QString::fromUtf8(operation), [&] {
        LmfGuard guard;
        guard.exception = LmfGuard::OnException::Full;
        guard.comError = LmfGuard::OnComError::Report;
        bool result = false;
        if (RunGuarded(*this, lmfTracker, guard, [&] { result = body(); }) != LmfGuardOutcome::Done)
            return false;
        return result;
    });
}

// ---- Settings record -------------------------------------------------------------------

void RuvavLMFLowLevel::Serialize(CArchive& ar) {
    SerializeAllOrNothing(
        ar, [this](CArchive& record) { StoreRecord(record); },
        [this](CArchive& record) { LoadRecord(record); });
}

void RuvavLMFLowLevel::StoreRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    startParams->Serialize(ar);
    ar << kRecordVersion << BYTE(autoIncrementCloudName ? 1 : 0)
       << std::int32_t(LineScanThinningFactor);
}

void RuvavLMFLowLevel::LoadRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    startParams->Serialize(ar);
    BYTE version = 0;
    ar >> version;
    if (version >= 1) {
        BYTE flag = 0;
        ar >> flag;
        autoIncrementCloudName = flag != 0;
    }
    if (version >= 2) {
        std::int32_t thinning = 0;
        ar >> thinning;
        LineScanThinningFactor = thinning;
    }
}

// ---- Start parameters and discovery ---------------------------------------------------------

bool RuvavLMFLowLevel::SetTrackerIP(const QString& address) {
    if (startParams->address.SetFromString(address))
        return true;
    return Unguarded("SetTrackerIP", [&] { return LookupDiscoveredTracker(address); });
}

QString RuvavLMFLowLevel::GetTrackerIP() {
    return startParams->address.GetAsString();
}

bool RuvavLMFLowLevel::SetRunInSimulation() {
    startParams->connectToTracker = false;
    return true;
}

void RuvavLMFLowLevel::DiscoverLmfTrackers() {
    const LmfPtr<LmfTrackerFinder> finder = CreateTrackerFinder();
    if (!finder)
        return;
    const LmfPtr<LmfFoundTrackers> found = finder->Trackers();
    // A tracker that moved must not keep its old address ahead of its new one.
    startParams->discoveredTrackers = ListFoundTrackers(found);
}

bool RuvavLMFLowLevel::LookupDiscoveredTracker(const QString& text) {
    if (startParams->discoveredTrackers.isEmpty())
        DiscoverLmfTrackers();
    return TakeDiscoveredAddress(*startParams, text);
}

// ---- Initialisation --------------------------------------------------------------------------

bool RuvavLMFLowLevel::InitTracker() {
    if (scannerActive)
        return false;
    return AtDriverBoundary(QStringLiteral("InitTracker"), [this] {
        initializePending = true;
        stopFlag = false;
        LmfGuard guard;
        guard.exception = LmfGuard::OnException::Full;
        guard.comError = LmfGuard::OnComError::Report;
        guard.comErrorBox = true;
        guard.nullExceptionGoesOn = true;
        if (RunGuarded(*this, lmfTracker, guard, [this] { lmfTracker->Initialize(); }) ==
            LmfGuardOutcome::Failed)
            return false;
        return WaitForProcessDoneOrUserStop(&initializePending, Tr("Initialize Tracker"),
                                            Tr("Initializing Tracker......"), QString(), false);
    });
}

bool RuvavLMFLowLevel::ReInitTracker(bool full) {
    if (!full) {
        if (scannerActive)
            return false;
        return AtDriverBoundary(QStringLiteral("ReInitTracker"), [this] {
            LmfGuard guard;
            guard.exception = LmfGuard::OnException::Full;
            guard.comError = LmfGuard::OnComError::Report;
            guard.nullExceptionGoesOn = true;
            return RunGuarded(*this, lmfTracker, guard, [this] { lmfTracker->Initialize(); }) !=
                   LmfGuardOutcome::Failed;
        });
    }
    if (Units::toolBarModeOn) {
        OnSetVXIRCBeamStateWaiting();
        UpdateVXIRCStatusErrorMsg(Tr("Re-Initializing"), true);
    }
    const bool initialized = InitTracker();
    if (!Units::toolBarModeOn)
        return initialized;
    return Unguarded("ReInitTracker", [&] {
        const bool ready = lmfTracker->Measurement()->Status()->Value() == 0;
        m_Status.validDistance = ready;
        Delay(kReInitPause, 1);
        if (ready)
            OnBeamValidIFMDistance();
        else
            OnBeamBroken();
        ResetStatusPollCount();
        UpdateBeamState();
        return initialized;
    });
}

bool RuvavLMFLowLevel::IsScannerActive() {
    return scannerActive;
}

// ---- Event connections ------------------------------------------------------------------

void RuvavLMFLowLevel::Advise(const LmfPtr<LmfUnknown>& source, const IID& iid,
                              const std::shared_ptr<Lmf9x0SinkBase>& sink, bool holdsSink,
                              CookieKind kind) {
    quint32 cookie = 0;
    if (AfxConnectionAdvise(source, iid, sink, holdsSink, cookie))
        sinkConnections.push_back({source.shared(), iid, sink, holdsSink, cookie, kind});
}

void RuvavLMFLowLevel::Unadvise(const std::function<bool(const SinkConnection&)>& which) {
    // The order of the disconnection: targets, the tracker, the measurement
    // and its parts, the target search, the meteo station, the triggers,
    // the inclination sensor and its parts, the power supply, and last the
    // camera dialog.
    static const QList<IID> kOrder = {
        LmfTargetsEvents::kIid,
        LmfTrackerEvents::kAt9x0Iid,
        LmfMeasurementConditionsEvents::kIid,
        LmfMeasurementEvents::kIid,
        LmfCustomTriggerProfileEvents::kIid,
        LmfMeasurementStatusEvents::kIid,
        LmfMeasurementProfilesEvents::kIid,
        LmfTargetSearchEvents::kIid,
        LmfMeteoStationEvents::kIid,
        LmfTriggersEvents::kIid,
        LmfBoolSettingEvents::kIid,
        LmfStateFlagEvents::kIid,
        LmfInclinationMonitoringEvents::kIid,
        LmfInclinationSensorEvents::kIid,
        LmfBubbleReadoutEvents::kIid,
        LmfPowerSupplyKindEvents::kIid,
        LmfBatteryEvents::kIid,
        LmfCameraDialogEvents::kIid,
    };
    std::vector<SinkConnection> kept;
    std::vector<SinkConnection> ending;
    for (SinkConnection& connection : sinkConnections)
        (which(connection) ? ending : kept).push_back(std::move(connection));
    sinkConnections = std::move(kept);
    for (const IID& iid : kOrder) {
        for (const SinkConnection& connection : ending) {
            if (connection.iid != iid)
                continue;
            // A source already gone has ended its connections itself.
            if (const auto source = connection.source.lock())
                AfxConnectionUnadvise(LmfPtr<LmfUnknown>(source), connection.iid, connection.sink,
                                      connection.holdsSink, connection.cookie);
        }
    }
}

bool RuvavLMFLowLevel::DisconnectTracker() {
    if (!lmfTracker || firmwareUpdateLaunched)
        return true;
    if (scannerActive) {
        if (rdsMessenger)
            rdsMessenger->Disconnect();
        const quint32 start = Clock::GetTickCount();
        while (scannerActive && Clock::GetTickCount() - start < kRdsDisconnectWaitMs)
            Delay(kRdsDisconnectStep, 1);
    }
    if (!lmfTracker || !sinksAdvised)
        return true;
    Unadvise(
        [](const SinkConnection& connection) { return connection.kind != CookieKind::Dialog; });
    return true;
}

// ---- System information and state -------------------------------------------------------------

bool RuvavLMFLowLevel::GetSysInfo(QStringList& lines) {
    if (!LmfGuardPasses() || !m_Status.started)
        return false;
    return Unguarded("GetSysInfo", [&] {
        RuvavLMFSystemInfo info;
        info.model = lmfTracker->ProductName();
        info.serial = lmfTracker->SerialNumber();
        info.firmware = lmfTracker->FirmwareVersion();
        info.versionText = Tr("LMF DLL Version: ") + LayerVersion();
        info.admCapable = true;
        info.ifmCapable = false;
        info.overviewCamera = true;
        info.levelEnabled = true;
        info.weatherStationEnabled = true;
        info.firmwareCompatible = IsVariantTrue(lmfTracker->IsCompatibleWithInstalledFirmware());
        info.secondFlag = levelCompOn;
        m_SysInfo = info;
        m_SysInfo.MakeReport(lines);
        GetTkrSystemInfo().CopyFrom(m_SysInfo);
        return true;
    });
}

TkrStatus& RuvavLMFLowLevel::GetTkrStatus() {
    return m_Status;
}

TkrSystemInfo& RuvavLMFLowLevel::GetTkrSystemInfo() {
    return m_SysInfo;
}

bool RuvavLMFLowLevel::IsLaserWarmedUp() {
    return m_Status.started && m_Status.laserWarmedUp;
}

bool RuvavLMFLowLevel::GetCloudDataSendingPeriod(double& period) {
    period = pointHandOffPeriod;
    return true;
}

bool RuvavLMFLowLevel::GetMeasurementImpedimentList(QString& list) {
    list = m_Status.statusText;
    return true;
}

bool RuvavLMFLowLevel::IsLMFRDSAutoSwitchingOn() {
    return rdsAutoSwitching;
}

bool RuvavLMFLowLevel::ToggleSendReflectorPositions(bool on) {
    fastPollMode = on;
    return true;
}

bool RuvavLMFLowLevel::VelocityDrive(int&, int&, bool) {
    // It drives nothing: it only ends the motions' waits.
    initializePending = false;
    goHomeState = 0;
    positionToState = 0;
    return true;
}

bool RuvavLMFLowLevel::UpdateTkrStatus() {
    if (scannerActive) {
        m_Status.validDistance = rdsMessenger && rdsMessenger->GetMeasurementStatus();
        return true;
    }
    return lmfTracker && !lmfRdsSwitching;
}

void RuvavLMFLowLevel::GenerateLogFile() {
    if (!LmfGuardPasses())
        return;
    Unguarded("GenerateLogFile", [this] {
        UlvoProgress progress(Tr("Generating Log File"), 0, 1);
        progress.Start(Tr("Generating Log File"));
        progress.SetMsg(Tr("Will open file location when done.\n\nPlease Wait..."));
        progress.Update(0);
        const QString folder = QFileInfo(lmfTracker->GenerateLogFile()).absolutePath();
        if (QDir(folder).exists())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        progress.Kill();
        return true;
    });
}

bool RuvavLMFLowLevel::FetchControllerData(int& level, int& state) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("FetchControllerData", [&] {
        const LmfPtr<LmfPowerSupply> supply = PowerSupply();
        const double charge = supply->Level();
        const qint32 kind = supply->State();
        level = int(charge);
        state = kind;
        return true;
    });
}

LmfPtr<LmfPowerSupply> RuvavLMFLowLevel::PowerSupply() {
    return lmfTracker->PowerSource()->PowerSupply();
}

void RuvavLMFLowLevel::UpdateLmfPowerSupplyStatus() {
    ::UpdateLmfPowerSupplyStatus(*this, [this] { return PowerSupply(); });
}

bool RuvavLMFLowLevel::ReadPartTemperature(double& value) {
    if (!LmfGuardPasses())
        return false;
    value = kNoPartTemperature;
    return Unguarded("ReadPartTemperature", [&] {
        const LmfPtr<LmfObjectTemperature> sensor = lmfTracker->MeteoStation()->ObjectTemperature();
        if (!IsVariantTrue(sensor->Connected()->Value())) {
            if (partTemperatureSeen)
                alarms->CheckPartTemperature(kLostPartTemperature, true);
            return false;
        }
        value = sensor->Value();
        partTemperatureSeen = true;
        alarms->CheckPartTemperature(value, false);
        return true;
    });
}

// ---- Dialogs and the camera view ---------------------------------------------------------------

void RuvavLMFLowLevel::EditTrackerSettings() {
    settings.PopDlg(this, 1, Tr("Ruvav AT960/930"));
}

RuvavLMFLowLevel::SettingsDialogFields RuvavLMFLowLevel::LoadSettingsDialogFields() const {
    SettingsDialogFields fields;
    fields.autoIncrementCloudName = autoIncrementCloudName;
    fields.thinningFactor = LineScanThinningFactor;
    fields.minAngleFilter = LineScanMinAngleFilter;
    fields.minAngle = lineScanMinAngle;
    fields.maxDistance = lineScanMaxDistance / Units::UnitToMeters[Units::distunit];
    return fields;
}

void RuvavLMFLowLevel::StoreSettingsDialogFields(const SettingsDialogFields& fields) {
    autoIncrementCloudName = fields.autoIncrementCloudName;
    LineScanThinningFactor = fields.thinningFactor;
    LineScanMinAngleFilter = fields.minAngleFilter;
    lineScanMinAngle = fields.minAngle;
    lineScanMaxDistance = fields.maxDistance * Units::UnitToMeters[Units::distunit];
}

void RuvavLMFLowLevel::PopAlarmsDlg() {
    if (LmfGuardPasses())
        TrackerLowLevel::PopAlarmsDlg();
}

bool RuvavLMFLowLevel::PopCameraView() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("PopCameraView", [this] {
        cameraViewOpen = true;
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.other = LmfGuard::OnOther::General;
        guard.texts = {"Exception when trying to show camera dialog", "Camera View Failed"};
        return RunGuarded(*this, lmfTracker, guard, [this] {
                   lmfTracker->Dialogs()->CameraViewDialog()->Show();
               }) == LmfGuardOutcome::Done;
    });
}

bool RuvavLMFLowLevel::CloseCameraView() {
    if (!LmfGuardPasses())
        return false;
    if (IsRunWithoutHardwareSet())
        return true;
    return Unguarded("CloseCameraView", [this] {
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.other = LmfGuard::OnOther::General;
        guard.texts = {"Exception when trying to show camera dialog", "Close Camera View Failed",
                       "Camera View Failed"};
        return RunGuarded(*this, lmfTracker, guard, [this] {
                   lmfTracker->Dialogs()->CameraViewDialog()->Close();
               }) == LmfGuardOutcome::Done;
    });
}

bool RuvavLMFLowLevel::OnCameraViewClosed() {
    cameraViewOpen = false;
    return true;
}

void RuvavLMFLowLevel::ShowTPIErrorDescription(int code, const QString& wizardName, bool quiet) {
    // Without an operator the texts go to the host only.
    ::ShowTPIErrorDescription(*this, code, wizardName, quiet, true);
}
