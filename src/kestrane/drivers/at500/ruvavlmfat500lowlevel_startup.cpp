// The AT500's start-up and stop: connecting, attaching the sinks, setting
// the units, reading the tracker's state and ending the connection.
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/at500/lmfeventsinks.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfevents.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>

using namespace lmf;

bool RuvavLMFAT500LowLevel::StartTracker() {
    return AtDriverBoundary(QStringLiteral("StartTracker"), [this] { return RunStartUp(); });
}

bool RuvavLMFAT500LowLevel::RunStartUp() {
    const LmfPtr<LmfConnection> connection = CreateConnection();
    m_bTerminating = false;
    if (!ConnectToTarget(connection))
        return false;

    trackerName = m_pTracker->Name();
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

    m_pPowerSupplySink = std::make_shared<PowerSupplyEventSink>(this);
    m_pLevelSinkDispatch = std::make_shared<LevelMontiorEventSink>(this);
    m_sinks.push_back(m_pPowerSupplySink);
    m_sinks.push_back(m_pLevelSinkDispatch);
    AdviseLmfEventSinks(kModelAT500);
    ConnectOwnSinks();
    SetLmfUnits(m_pTracker);

    const LmfPtr<LmfFace> face = m_pTracker->Face();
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
    if (m_pTracker->Measurement()->Status()->Value() == 0) {
        m_Status.validDistance = true;
        OnTargetSelectedChanged(nullptr, m_pTracker->Targets()->Selected());
    }
    OnMeasurementStatusChanged(m_pTracker->Measurement()->Status()->Value());
    UpdateLmfPowerSupplyStatus();
    m_Status.started = true;
    return true;
}

bool RuvavLMFAT500LowLevel::ConnectToTarget(const LmfPtr<LmfConnection>& connection) {
    return ConnectLmfTracker(*this, connection, m_pTracker, *m_pStartParams,
                             QStringLiteral("at500simulator"),
                             !m_pStartParams->serialNumber.isEmpty(),
                             [this](const QString& text) { return LookupDiscoveredTracker(text); });
}

bool RuvavLMFAT500LowLevel::CheckFirmwareOnStart() {
    if (CheckLmfFirmwareOnStart(*this, m_pTracker, [this] { return OpenFirmwareDownloadPage(); }))
        return true;
    m_bConnectAborted = true;
    return false;
}

bool RuvavLMFAT500LowLevel::OpenFirmwareDownloadPage() {
    if (m_strFirmwareDownloadPage.isEmpty())
        return false;
    return QDesktopServices::openUrl(QUrl(m_strFirmwareDownloadPage, QUrl::StrictMode));
}

std::vector<RuvavLMFAT500LowLevel::OwnConnection> RuvavLMFAT500LowLevel::OwnConnections() {
    const LmfPtr<LmfPowerSupply> supply = ReadPowerSupply();
    const LmfPtr<LmfInclinationSensor> sensor = m_pTracker->InclinationSensor();
    return {
        {supply->SupplyKind(), LmfPowerSupplyKindEvents::kIid, m_pPowerSupplySink},
        {supply->Battery(), LmfBatteryEvents::kIid, m_pPowerSupplySink},
        {sensor->InclinedToGravity(), LmfBoolSettingEvents::kIid, m_pLevelSinkDispatch},
        {sensor->Monitoring()->ThresholdExceeded(), LmfStateFlagEvents::kIid, m_pLevelSinkDispatch},
        {sensor->Monitoring(), LmfInclinationMonitoringEvents::kIid, m_pLevelSinkDispatch},
        {sensor, LmfInclinationSensorEvents::kIid, m_pLevelSinkDispatch},
        {sensor->ReadoutSource(), LmfBubbleReadoutEvents::kIid, m_pLevelSinkDispatch},
    };
}

void RuvavLMFAT500LowLevel::ConnectOwnSinks() {
    for (const OwnConnection& connection : OwnConnections())
        Advise(connection.source, connection.iid, connection.sink, true);
}

bool RuvavLMFAT500LowLevel::DisconnectTracker() {
    if (!m_pTracker || m_bConnectAborted)
        return true;
    return AtDriverBoundary(QStringLiteral("DisconnectTracker"), [this] {
        for (const OwnConnection& own : OwnConnections()) {
            const auto found = std::find_if(m_adviseCookies.begin(), m_adviseCookies.end(),
                                            [&](const AdviseCookie& made) {
                                                return made.sink == own.sink && made.iid == own.iid;
                                            });
            if (found == m_adviseCookies.end())
                continue;
            const AdviseCookie made = *found;
            m_adviseCookies.erase(found);
            AfxConnectionUnadvise(own.source, made.iid, made.sink, made.holdsSink, made.cookie);
        }
        return true;
    });
}

bool RuvavLMFAT500LowLevel::TerminateTracker() {
    if (!m_pTracker)
        return true;
    return AtDriverBoundary(QStringLiteral("TerminateTracker"), [this] {
        m_bTerminating = true;
        m_pTracker->Disconnect();
        return WaitForLmfDisconnect([this] { return !m_Status.started; });
    });
}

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
            m_bLmfMeasurementInProgress = false;
        }
        m_pTracker->TargetSearch()->Stop();
        return true;
    });
}

bool RuvavLMFAT500LowLevel::InitTracker() {
    return AtDriverBoundary(QStringLiteral("InitTracker"), [this] {
        return InitializeLmfTracker(*this, m_pTracker, m_bInitializePending);
    });
}

bool RuvavLMFAT500LowLevel::ReInitTracker(bool full) {
    return AtDriverBoundary(QStringLiteral("ReInitTracker"), [&] {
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
        m_bShuttingDown = true;
        if (RunGuarded(*this, m_pTracker, guard, [this] { m_pTracker->ShutDown(); }) !=
            LmfGuardOutcome::Done)
            return false;
        m_bShuttingDown = false;
        return true;
    });
}
