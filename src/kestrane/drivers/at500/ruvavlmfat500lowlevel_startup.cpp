// The AT500's start-up and stop: connecting, attaching the sinks, setting
// the units, reading the tracker's state and ending the connection.
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/at500/lmfeventsinks.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfevents.h"

#include <QDesktopServices>
#include <QUrl>

using namespace lmf;

bool RuvavLMFAT500LowLevel::StartTracker() {
    return AtDriverBoundary(QStringLiteral("StartTracker"), [this] { return RunStartUp(); });
}

// Runs inside StartTracker's driver boundary. The model and the firmware are checked before any
// sink is made, and the sinks are joined before the tracker's state is read. m_Status.started is
// set last, so a start that gives up on the way never sets it.
bool RuvavLMFAT500LowLevel::RunStartUp() {
    // What an earlier start joined, given up or not, would hear the tracker
    // twice.
    m_adviseCookies.ReleaseAll();
    m_bSinksAdvised = false;
    // A new start owes no end of a move stopped before it.
    Moves().ForgetOwedEnds();
    // CheckFirmwareOnStart sets this flag and DisconnectTracker does nothing while it is up, so
    // one left from an earlier start would block the release of this start's connections.
    m_bConnectAborted = false;
    const LmfPtr<LmfConnection> connection = CreateConnection();
    // Cleared before connecting, since OnTargetPositionChanged discards positions as long as it is
    // set.
    m_bTerminating = false;
    if (!ConnectToTarget(connection))
        return false;

    trackerName = m_pTracker->Name();
    // The query gives null when the connected tracker lacks the AT500 interface. The decision
    // rests on that, and the name serves the message only.
    const LmfPtr<LmfAT500Tracker> at500 = m_pTracker.Query<LmfAT500Tracker>();
    if (!at500) {
        EndLmfStartForWrongTracker(
            *this, QString::asprintf(qUtf8Printable(Tr("Expecting AT500, connected to tracker %s "
                                                       "at ipaddress %s")),
                                     qUtf8Printable(trackerName), qUtf8Printable(GetTrackerIP())));
        return false;
    }
    if (!CheckFirmwareOnStart())
        return false;

    // Both sinks have to exist before ConnectOwnSinks, which joins them to the power supply and
    // the inclination sensor. They are made anew for each start, as ReleaseAll has dropped the
    // earlier connections.
    m_pPowerSupplySink = std::make_shared<PowerSupplyEventSink>(this);
    m_pLevelMonitorSink = std::make_shared<LevelMontiorEventSink>(this);
    m_adviseCookies.KeepSink(m_pPowerSupplySink);
    m_adviseCookies.KeepSink(m_pLevelMonitorSink);
    AdviseLmfEventSinks(kModelAT500);
    ConnectOwnSinks();
    SetLmfUnits(m_pTracker);

    const LmfPtr<LmfFace> face = m_pTracker->Face();
    // Face value 0 is the front face; any other value leaves the flag false.
    m_bFrontFace = face->Value() == 0;
    levelCompOn = ReadOtgState();
    m_Status.initialized = true;
    m_Status.laserWarmedUp = true;
    if (m_pTracker->Measurement()->Status()->Value() == 0)
        m_Status.validDistance = true;
    if (m_pTracker->Measurement()->Status()->Conditions()->Count() > 0)
        ReportLmfMeasurementPreconditions();
    ReadLmfInitialWeather(*this, m_pTracker);

    if (!PrepareLmfTracker(*this,
                           m_pMessenger->IsCreated() || m_pMessenger->CreateMessengerWindow(),
                           m_Status, m_pStartParams->initializeTracker))
        return false;
    // The status is read again because PrepareLmfTracker has run since the first reading and the
    // tracker may have become ready meanwhile. The target selected now is passed on by hand, with
    // no target list, so OnTargetSelectedChanged has to cope with a null first argument.
    if (m_pTracker->Measurement()->Status()->Value() == 0) {
        m_Status.validDistance = true;
        OnTargetSelectedChanged(nullptr, m_pTracker->Targets()->Selected());
    }
    // Sends the current status through the event handler, so the start ends in the state an event
    // would have left. If the first reading was 0 and this one is 2, for example, the handler
    // clears validDistance again.
    OnMeasurementStatusChanged(m_pTracker->Measurement()->Status()->Value());
    UpdateLmfPowerSupplyStatus();
    m_Status.started = true;
    return true;
}

// The last flag tells ConnectLmfTracker whether the start parameters carry a serial number.
// RunStartUp uses m_pTracker without a further check once this returns true.
bool RuvavLMFAT500LowLevel::ConnectToTarget(const LmfPtr<LmfConnection>& connection) {
    return ConnectLmfTracker(*this, connection, m_pTracker, *m_pStartParams,
                             QString::fromLatin1(Traits().simulatorName),
                             !m_pStartParams->serialNumber.isEmpty(),
                             [this](const QString& text) { return LookupDiscoveredTracker(text); });
}

bool RuvavLMFAT500LowLevel::CheckFirmwareOnStart() {
    if (CheckLmfFirmwareOnStart(*this, m_pTracker, [this] { return OpenFirmwareDownloadPage(); }))
        return true;
    // m_pTracker is already set at this point, so this flag is what makes DisconnectTracker return
    // early. No sink has been joined yet in this start.
    m_bConnectAborted = true;
    return false;
}

bool RuvavLMFAT500LowLevel::OpenFirmwareDownloadPage() {
    // Without a configured page nothing is opened, and the caller learns it from the false.
    if (m_strFirmwareDownloadPage.isEmpty())
        return false;
    // Strict mode makes a malformed address an invalid QUrl instead of having Qt repair it.
    return QDesktopServices::openUrl(QUrl(m_strFirmwareDownloadPage, QUrl::StrictMode));
}

void RuvavLMFAT500LowLevel::ConnectOwnSinks() {
    const LmfPtr<LmfPowerSupply> supply = ReadPowerSupply();
    const LmfPtr<LmfInclinationSensor> sensor = m_pTracker->InclinationSensor();
    // Gives each join below the kDriverConnection tag, which keeps them apart from the connections
    // AdviseLmfEventSinks makes under kSetUpConnection.
    const auto own = [this](const LmfPtr<LmfUnknown>& source, const IID& iid,
                            const std::shared_ptr<LmfSinkBase>& sink) {
        Advise(kDriverConnection, source, iid, sink, true);
    };
    own(supply->SupplyKind(), LmfPowerSupplyKindEvents::kIid, m_pPowerSupplySink);
    own(supply->Battery(), LmfBatteryEvents::kIid, m_pPowerSupplySink);
    own(sensor->InclinedToGravity(), LmfBoolSettingEvents::kIid, m_pLevelMonitorSink);
    own(sensor->Monitoring()->ThresholdExceeded(), LmfStateFlagEvents::kIid, m_pLevelMonitorSink);
    own(sensor->Monitoring(), LmfInclinationMonitoringEvents::kIid, m_pLevelMonitorSink);
    own(sensor, LmfInclinationSensorEvents::kIid, m_pLevelMonitorSink);
    own(sensor->ReadoutSource(), LmfBubbleReadoutEvents::kIid, m_pLevelMonitorSink);
}

bool RuvavLMFAT500LowLevel::DisconnectTracker() {
    // Having nothing to release counts as success.
    if (!m_pTracker || m_bConnectAborted)
        return true;
    // Every connection of the start but the tracker's own events, which
    // carry "Disconnected" to TerminateTracker; the next start or the
    // driver's end releases that one.
    m_adviseCookies.Release([](const LmfEventConnections::Connection& connection) {
        // The choice goes by interface and not by tag, so the set-up's connections and the
        // driver's own are both released, unlike in the base's version.
        return connection.iid != *Traits().trackerEvents;
    });
    return true;
}

bool RuvavLMFAT500LowLevel::TerminateTracker() {
    if (!m_pTracker)
        return true;
    return AtDriverBoundary(QStringLiteral("TerminateTracker"), [this] {
        // Set before the disconnect, so that positions still arriving during it are ignored.
        m_bTerminating = true;
        m_pTracker->Disconnect();
        // The wait ends when m_Status.started goes false, which nothing in this method does. It
        // depends on the tracker's own event connection, the one DisconnectTracker spares.
        return WaitForLmfDisconnect([this] { return !m_Status.started; });
    });
}

// stopFlag is raised on every stop, abortFlag only when keepRunning is false. Without a tracker
// neither is touched and the result is false.
bool RuvavLMFAT500LowLevel::StopLmfMeasurement(bool keepRunning) {
    return AtDriverBoundary(QStringLiteral("StopLmfMeasurement"), [&] {
        if (!m_pTracker)
            return false;
        stopFlag = true;
        if (!keepRunning)
            abortFlag = true;
        if (m_bMeasuring) {
            m_pMessenger->KillTimer(LMFWindowsMessengerBase::kPointTimer);
            m_pTracker->Measurement()->StopMeasurement();
            // With the flag down, a status 2 or 3 arriving afterwards does not stop the
            // measurement a second time in OnMeasurementStatusChanged.
            m_bLmfMeasurementInProgress = false;
        }
        // Outside the condition, because a target search can be under way while no measurement is.
        m_pTracker->TargetSearch()->Stop();
        return true;
    });
}

bool RuvavLMFAT500LowLevel::InitTracker() {
    return AtDriverBoundary(QStringLiteral("InitTracker"), [this] {
        // m_bInitializePending is the flag VelocityDrive clears, so a drive command also withdraws
        // an initialization still pending.
        return InitializeLmfTracker(*this, m_pTracker, m_bInitializePending);
    });
}

bool RuvavLMFAT500LowLevel::ReInitTracker(bool full) {
    return AtDriverBoundary(QStringLiteral("ReInitTracker"), [&] {
        // InitTracker is passed as a callback and opens a driver boundary of its own inside this
        // one.
        return ReInitializeLmfTracker(*this, m_pTracker, full, m_Status.validDistance,
                                      [this] { return InitTracker(); });
    });
}

bool RuvavLMFAT500LowLevel::ShutDownTracker() {
    if (!m_pTracker)
        return false;
    return AtDriverBoundary(QStringLiteral("ShutDownTracker"), [this] {
        LmfGuard guard;
        guard.exception = LmfGuard::OnException::Lines;
        return WhileShuttingDown(m_bShuttingDown, [&] {
            // Only the outcome Done gives true; every other outcome of the guarded call is
            // reported as a failed shut-down.
            return RunGuarded(*this, m_pTracker, guard, [this] { m_pTracker->ShutDown(); }) ==
                   LmfGuardOutcome::Done;
        });
    });
}
