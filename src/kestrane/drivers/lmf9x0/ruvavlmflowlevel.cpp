/*
 * Runs the tracker side of the driver: settings record, address lookup, initialisation, event
 * connections, status queries and the camera view. The tracker shares the driver with a line
 * scanner, and the state both sides use is scannerActive and lmfRdsSwitching: while either is set,
 * operations that ask LmfGuardPasses refuse, and UpdateTkrStatus turns to the scanner's messenger
 * when the scanner is active. Calls to the tracker run inside RunGuarded, whose outcome is turned
 * into a plain true or false. Disconnecting lets the scanner go first and releases the tracker's
 * event sinks after that.
 */
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"

#include "framework/archive.h"
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/ui/dataexchange.h"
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
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfstatusbodies.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

IMPLEMENT_SERIAL(RuvavLMFLowLevel, TrackerLowLevel, 0)

namespace {

constexpr int kNoOperator = 2;
constexpr double kReInitPause = 0.5;         // seconds
constexpr double kNoPartTemperature = -42.0; // Celsius, left when there is no sensor
// Given to the alarm check in place of a reading when a sensor that was there before is no longer
// connected.
constexpr double kLostPartTemperature = -100.0;
constexpr quint32 kRdsDisconnectWaitMs = 10000;
constexpr double kRdsDisconnectStep = 0.1; // seconds

} // namespace

// IMPLEMENT_SERIAL creates objects without arguments when an archive is loaded, so this
// constructor has to stay.
RuvavLMFLowLevel::RuvavLMFLowLevel() : RuvavLMFLowLevel(nullptr) {}

RuvavLMFLowLevel::RuvavLMFLowLevel(TrackerLLCallBack* callback)
    : TrackerLowLevel(callback), lastObservation(std::make_unique<TkrData>()),
      cloud(std::make_unique<VXIPCloud>()), stripeCloud(std::make_unique<VXIPScanStripeCloud>()),
      messenger(std::make_unique<LMFWindowsMessenger>(this)),
      startParams(std::make_unique<RuvavLMF1StartParams>()) {
    // Holds until a loaded record or SetTrackerIP replaces it.
    startParams->address = IPAddressField(192, 168, 0, 1);
    SetTrackerName(Tr("Ruvav LMF"));
    cameraViewOpen = false;
}

RuvavLMFLowLevel::~RuvavLMFLowLevel() {
    // The monitor windows stop the monitor on the tracker as they close.
    levelMonitorWindows.clear();
    // No event may reach the driver once it is gone, the camera dialog's
    // included.
    sinkConnections.ReleaseAll();
    messenger->DestroyWindow();
    // The constructor creates the tracker's messenger, but the scanner's may never have been made.
    if (rdsMessenger)
        rdsMessenger->DestroyWindow();
}

bool RuvavLMFLowLevel::LmfGuardPasses() const {
    // Keeps calls off the tracker when there is none, while the scanner is in use, and while a
    // switch between the two is under way.
    return lmfTracker && !scannerActive && !lmfRdsSwitching;
}

// Leaves out the LmfGuardPasses test, which callers make themselves where they need it, but still
// runs the body under RunGuarded. The body's own result counts only when the guard reports Done;
// any other outcome gives false.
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

// LoadRecord reads in exactly this order. A new field belongs at the end, with a higher
// kRecordVersion and its own version test there.
void RuvavLMFLowLevel::StoreRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    startParams->Serialize(ar);
    // The version is read back as a single BYTE and the factor as 32 bits, so the widths written
    // here are part of the format.
    ar << kRecordVersion << BYTE(autoIncrementCloudName ? 1 : 0)
       << std::int32_t(LineScanThinningFactor);
}

void RuvavLMFLowLevel::LoadRecord(CArchive& ar) {
    TrackerLowLevel::Serialize(ar);
    startParams->Serialize(ar);
    BYTE version = 0;
    ar >> version;
    // A record of version 1 ends after the flag, so the thinning factor keeps its present value;
    // version 0 changes neither.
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
    // A text that parses as an address is taken at once; anything else is looked up among the
    // discovered trackers.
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
    // Without a finder the list of an earlier search stays; otherwise the new result replaces it
    // whole.
    if (!finder)
        return;
    const LmfPtr<LmfFoundTrackers> found = finder->Trackers();
    // A tracker that moved must not keep its old address ahead of its new one.
    startParams->discoveredTrackers = ListFoundTrackers(found);
}

bool RuvavLMFLowLevel::LookupDiscoveredTracker(const QString& text) {
    // The search runs only while the list is empty, so a tracker switched on later is not found
    // until DiscoverLmfTrackers is called again.
    if (startParams->discoveredTrackers.isEmpty())
        DiscoverLmfTrackers();
    return TakeDiscoveredAddress(*startParams, text);
}

// ---- Initialisation --------------------------------------------------------------------------

bool RuvavLMFLowLevel::InitTracker() {
    if (scannerActive)
        return false;
    return AtDriverBoundary(QStringLiteral("InitTracker"), [this] {
        // Raised before Initialize is called, so that an end reported early is not overwritten and
        // then waited for in vain. VelocityDrive lowers it too, which ends the wait.
        initializePending = true;
        stopFlag = false;
        LmfGuard guard;
        guard.exception = LmfGuard::OnException::Full;
        guard.comError = LmfGuard::OnComError::Report;
        guard.comErrorBox = true;
        guard.nullExceptionGoesOn = true;
        // Only Failed ends the attempt here; with any other outcome the wait below decides.
        if (RunGuarded(*this, lmfTracker, guard, [this] { lmfTracker->Initialize(); }) ==
            LmfGuardOutcome::Failed)
            return false;
        return WaitForProcessDoneOrUserStop(&initializePending, Tr("Initialize Tracker"),
                                            Tr("Initializing Tracker......"), QString(), false);
    });
}

bool RuvavLMFLowLevel::ReInitTracker(bool full) {
    // The short form starts the initialisation and returns without waiting for its end; the full
    // form waits in InitTracker.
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
        // Status 0 counts as ready. The flag is set at once, but the beam is announced only after
        // the pause.
        const bool ready = lmfTracker->Measurement()->Status()->Value() == 0;
        m_Status.validDistance = ready;
        Delay(kReInitPause, 1);
        if (ready)
            OnBeamValidIFMDistance();
        else
            OnBeamBroken();
        ResetStatusPollCount();
        UpdateBeamState();
        // Returns whether the initialisation worked, not whether the tracker is ready: an
        // initialised tracker that is not ready gives true with its beam reported broken. An error
        // in this block gives false.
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
    // The kind is stored as the connection's tag, by which DisconnectTracker later tells the
    // camera dialog's connection from the others.
    sinkConnections.Advise(int(kind), source, iid, sink, holdsSink);
}

void RuvavLMFLowLevel::Unadvise(
    const std::function<bool(const LmfEventConnections::Connection&)>& which) {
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
    // The place in kOrder is the connection's rank in the release. An interface missing from the
    // list gets -1, so each newly advised one needs an entry.
    sinkConnections.Release(which, [](const LmfEventConnections::Connection& connection) {
        return int(kOrder.indexOf(connection.iid));
    });
}

bool RuvavLMFLowLevel::DisconnectTracker() {
    // With no tracker there is nothing to release, and once a firmware update is launched the
    // connections are left alone; both count as success.
    if (!lmfTracker || firmwareUpdateLaunched)
        return true;
    if (scannerActive) {
        if (rdsMessenger)
            rdsMessenger->Disconnect();
        const quint32 start = Clock::GetTickCount();
        // The flag falls in RDSWindowsMessenger::OnServiceStatus, which has to run during Delay.
        // After 10 s the disconnection goes on even if the scanner has not reported its end.
        while (scannerActive && Clock::GetTickCount() - start < kRdsDisconnectWaitMs)
            Delay(kRdsDisconnectStep, 1);
    }
    // The tracker is tested again because handlers that run during the wait may have changed it.
    if (!lmfTracker || !sinksAdvised)
        return true;
    // The camera dialog's connection stays, so its closing can still be reported; the destructor
    // releases it with ReleaseAll.
    Unadvise([](const LmfEventConnections::Connection& connection) {
        return connection.tag != int(CookieKind::Dialog);
    });
    return true;
}

// ---- System information and state -------------------------------------------------------------

bool RuvavLMFLowLevel::GetSysInfo(QStringList& lines) {
    // On a refusal `lines` is left as the caller passed it.
    if (!LmfGuardPasses() || !m_Status.started)
        return false;
    return Unguarded("GetSysInfo", [&] {
        FillLmfSystemInfo(*this, lmfTracker, Traits().modelText, m_SysInfo, lines);
        return true;
    });
}

TkrStatus& RuvavLMFLowLevel::GetTkrStatus() {
    // A reference to the live record, not a copy: later changes by the driver or the scanner's
    // callbacks show through it.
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
    // Only the mode changes here; no position is sent by this call.
    fastPollMode = on;
    return true;
}

bool RuvavLMFLowLevel::VelocityDrive(int&, int&, bool) {
    // It drives nothing, so it says so: it only ends the motions' waits.
    initializePending = false;
    // A stopped move's end stays owed: the head may still be turning.
    ClearLmfMoveState(goHomeState);
    ClearLmfMoveState(positionToState);
    return false;
}

bool RuvavLMFLowLevel::UpdateTkrStatus() {
    if (scannerActive) {
        // This can block for up to 6 s, the time GetMeasurementStatus waits for its answer. A
        // missing messenger or no answer makes the distance invalid, yet the call returns true,
        // since the outcome stands in m_Status.
        m_Status.validDistance = rdsMessenger && rdsMessenger->GetMeasurementStatus();
        return true;
    }
    // On the tracker's side nothing is fetched; the result only tells whether the tracker can be
    // used now.
    return lmfTracker && !lmfRdsSwitching;
}

void RuvavLMFLowLevel::GenerateLogFile() {
    if (!LmfGuardPasses())
        return;
    Unguarded("GenerateLogFile", [this] {
        GenerateLmfLogFile(*this, lmfTracker);
        return true;
    });
}

bool RuvavLMFLowLevel::FetchControllerData(int& level, int& state) {
    // On a refusal `level` and `state` keep the caller's values.
    if (!LmfGuardPasses())
        return false;
    return Unguarded("FetchControllerData", [&] {
        ReadLmfControllerData(lmfTracker, level, state);
        return true;
    });
}

LmfPtr<LmfPowerSupply> RuvavLMFLowLevel::PowerSupply() {
    // The tracker is used without a check, so a caller has to be sure there is one.
    // UpdateLmfPowerSupplyStatus passes this on as a function, which leaves the moment of the
    // lookup to the function it calls.
    return lmfTracker->PowerSource()->PowerSupply();
}

void RuvavLMFLowLevel::UpdateLmfPowerSupplyStatus() {
    ::UpdateLmfPowerSupplyStatus(*this, [this] { return PowerSupply(); });
}

bool RuvavLMFLowLevel::ReadPartTemperature(double& value) {
    if (!LmfGuardPasses())
        return false;
    // Set before the read, so that a missing sensor or an error leaves -42 in `value`. When the
    // guard above refuses, `value` is not touched at all.
    value = kNoPartTemperature;
    return Unguarded("ReadPartTemperature", [&] {
        const LmfPtr<LmfObjectTemperature> sensor = lmfTracker->MeteoStation()->ObjectTemperature();
        if (!IsVariantTrue(sensor->Connected()->Value())) {
            // A loss is reported only if a sensor has been read before, so a setup that never had
            // one raises no alarm. The flag is not cleared here, so each further read without the
            // sensor repeats the check.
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
    // Kept in metres and shown in the user's unit: at 0.001 metres per unit, 0.15 is shown as 150.
    fields.maxDistance = lineScanMaxDistance / Units::UnitToMeters[Units::distunit];
    return fields;
}

void RuvavLMFLowLevel::StoreSettingsDialogFields(const SettingsDialogFields& fields) {
    autoIncrementCloudName = fields.autoIncrementCloudName;
    LineScanThinningFactor = fields.thinningFactor;
    LineScanMinAngleFilter = fields.minAngleFilter;
    lineScanMinAngle = fields.minAngle;
    // A distance as the dialog showed it keeps its stored value.
    const double perUnit = Units::UnitToMeters[Units::distunit];
    // The shown value is worked out by the same division as in LoadSettingsDialogFields, so an
    // untouched field compares equal and picks up no rounding error. At 0.001 metres per unit an
    // entered 200 is stored as 0.2. The unit must not change between loading and storing.
    lineScanMaxDistance =
        KeptUnlessEdited(lineScanMaxDistance, lineScanMaxDistance / perUnit, fields.maxDistance,
                         [perUnit](double entered) { return entered * perUnit; });
}

void RuvavLMFLowLevel::PopAlarmsDlg() {
    if (LmfGuardPasses())
        TrackerLowLevel::PopAlarmsDlg();
}

bool RuvavLMFLowLevel::PopCameraView() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("PopCameraView", [this] {
        // Raised before Show, so that a close reported during the call is not overwritten
        // afterwards.
        cameraViewOpen = true;
        // A second guard inside that of Unguarded, so that a failure is reported with the camera
        // dialog's own texts. Only Done counts as success.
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
    // Without hardware the call succeeds before the tracker's dialog is asked for.
    if (IsRunWithoutHardwareSet())
        return true;
    return Unguarded("CloseCameraView", [this] {
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.other = LmfGuard::OnOther::General;
        guard.texts = {"Exception when trying to show camera dialog", "Close Camera View Failed",
                       "Camera View Failed"};
        return RunGuarded(*this, lmfTracker, guard, [this] {
                   // The open flag is not lowered here; OnCameraViewClosed does that.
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
