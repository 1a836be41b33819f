// The AT500's start-up and stop: connecting, attaching the sinks, setting
// the units, reading the tracker's state and ending the connection.
#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/base/units.h"
#include "kestrane/drivers/at500/lmfeventsinks.h"
#include "kestrane/drivers/at500/lmfwindowsmessengerbase.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfstartupsteps.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfevents.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <cstdlib>

using namespace lmf;

namespace {

constexpr UINT kOnTop = MB_SETFOREGROUND | MB_TOPMOST;
constexpr double kStatusPause = 1.5;     // seconds
constexpr double kNotAnAT500Pause = 3.5; // seconds
constexpr double kDisconnectPoll = 0.05; // seconds
constexpr quint32 kDisconnectWaitMs = 10000;

} // namespace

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
        const QString message =
            QString::asprintf(qUtf8Printable(Tr("Expecting AT500, connected to tracker %s "
                                                "at ipaddress %s")),
                              qUtf8Printable(trackerName), qUtf8Printable(GetTrackerIP()));
        SetPromptText(Tr("Connection Failed"));
        SetStatusText(message);
        SetBufferText(Tr("App will close."));
        UpdateVXIRCStatusErrorMsg(Tr("Connection Failed"), true);
        OnReportDataAvailable({Tr("Connection Failed"), message});
        Delay(kNotAnAT500Pause, 1);
        PostQuitMessage(0);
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
    SetLmfUnits();

    const LmfPtr<LmfFace> face = m_pTracker->Face();
    m_bFrontFace = face->Value() == 0;
    levelCompOn = ReadOtgState();
    m_Status.initialized = true;
    m_Status.laserWarmedUp = true;
    if (m_pTracker->Measurement()->Status()->Value() == 0)
        m_Status.validDistance = true;
    if (m_pTracker->Measurement()->Status()->Conditions()->Count() > 0)
        ReportLmfMeasurementPreconditions();
    ReadInitialWeather();

    if (!m_pMessenger->IsCreated() && !m_pMessenger->CreateMessengerWindow()) {
        if (GetUserInteractionMode() != 2)
            AfxMessageBox(Tr("Critical Error.\nCould not start RuvavES Message "
                             "Window.\n\nPlease try again."),
                          MB_ICONERROR);
        return false;
    }
    if (!m_Status.laserWarmedUp && !WaitForLaser())
        return false;
    if (m_pStartParams->initializeTracker || !m_Status.initialized)
        InitTracker();
    ReloadMfcrReflectorsAndProbes(true);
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
    if (!m_pStartParams->connectToTracker) {
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.comErrorBox = true;
        const LmfGuardOutcome outcome = RunGuarded(*this, m_pTracker, guard, [&] {
            m_pTracker = connection->Connect(QStringLiteral("at500simulator"));
        });
        if (outcome == LmfGuardOutcome::Failed)
            return false;
        // A simulator that does not answer fails at the first use.
        if (!m_pTracker)
            throw LmfComError(E_POINTER, QStringLiteral("LmfTracker"));
        return true;
    }
    if (!m_pStartParams->serialNumber.isEmpty() &&
        !LookupDiscoveredTracker(m_pStartParams->serialNumber)) {
        SetStatusText(QString::asprintf(qUtf8Printable(Tr("Serial number %s not found ")),
                                        qUtf8Printable(m_pStartParams->serialNumber)));
        Delay(kStatusPause, 0);
        return false;
    }
    const QString address = GetTrackerIP();
    try {
        m_pTracker = connection->Connect(address);
    } catch (const LmfPtr<ILmfExceptionCOM>& exception) {
        // Without the exception object the connect goes on.
        if (exception) {
            LmfFailure::ReportException(*this, exception, LmfFailure::ExceptionForm::Full,
                                        kNotAnAT500Pause);
            MessageBox(QString::asprintf("%s\n%s", qUtf8Printable(exception->Description()),
                                         qUtf8Printable(exception->Hint())),
                       exception->Title(), MB_ICONERROR | kOnTop);
            return false;
        }
    } catch (const LmfComError& error) {
        const qint32 number = qint32(std::abs(qint64(error.Error())));
        QString text = error.Description();
        if (text.size() <= 6)
            text = QString::asprintf(
                qUtf8Printable(Tr("_com_error exception '%ld' from Connect. Check "
                                  "installed .net versions, network security, "
                                  "anti-virus.")),
                long(number));
        if (!m_pTracker) {
            SetStatusText(text);
            UpdateVXIRCStatusErrorMsg(text, true);
            OnReportDataAvailable({text});
            if (GetUserInteractionMode() != 2)
                MessageBox(text, Tr("Connection Failed"), MB_ICONERROR | kOnTop);
        } else {
            LmfFailure::ReportComError(*this, m_pTracker, error, true);
        }
        return false;
    } catch (...) {
        LmfFailure::ReportGeneralFailure(
            *this,
            {"Exception when trying to connect to LMF tracker at ip %s", "Connection Failed"},
            address);
        return false;
    }
    if (!m_pTracker) {
        SetStatusText(Tr("Could not establish connection to address ") + address);
        Delay(kStatusPause, 0);
        return false;
    }
    return true;
}

bool RuvavLMFAT500LowLevel::CheckFirmwareOnStart() {
    if (IsVariantTrue(m_pTracker->IsCompatibleWithInstalledFirmware()))
        return true;
    QString installed, expected;
    const bool newer = CheckLmfFirmwareVersion(*this, m_pTracker, installed, expected);
    const QString versions = Tr("Installed firmware v. ") + installed + "\n" +
                             Tr("Expected firmware v. ") + expected + ".x.xxxx" + "\n\n";
    if (newer) {
        MessageBox(Tr("Tracker Interface update recommended.") + "\n" + versions +
                       Tr("You will need to update VX to the latest version."),
                   Tr("Version Mismatch"), MB_ICONINFORMATION | kOnTop);
        return true;
    }
    const int answer = MessageBox(Tr("Tracker Firmware update recommended") + "\n" + versions +
                                      Tr("Would you like to update tracker firmware now?"),
                                  Tr("Version Mismatch"), MB_YESNO | MB_ICONQUESTION | kOnTop);
    if (answer != IDYES || !OpenFirmwareDownloadPage())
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

void RuvavLMFAT500LowLevel::SetLmfUnits() {
    SetLmfDriverUnits(m_pTracker);
}

void RuvavLMFAT500LowLevel::ReadInitialWeather() {
    ReadLmfInitialWeather(*this, m_pTracker);
}

bool RuvavLMFAT500LowLevel::WaitForLaser() {
    return WaitForLmfLaser(*this);
}

bool RuvavLMFAT500LowLevel::TerminateTracker() {
    if (!m_pTracker)
        return true;
    return AtDriverBoundary(QStringLiteral("TerminateTracker"), [this] {
        m_bTerminating = true;
        m_pTracker->Disconnect();
        const quint32 start = Clock::GetTickCount();
        while (Clock::GetTickCount() - start < kDisconnectWaitMs) {
            Delay(kDisconnectPoll, 1);
            if (!m_Status.started)
                return true;
        }
        return false;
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
        m_bInitializePending = true;
        abortFlag = false;
        LmfGuard guard;
        guard.comError = LmfGuard::OnComError::Report;
        guard.comErrorBox = true;
        guard.exception = LmfGuard::OnException::Full;
        guard.nullExceptionGoesOn = true;
        if (RunGuarded(*this, m_pTracker, guard, [this] { m_pTracker->Initialize(); }) ==
            LmfGuardOutcome::Failed)
            return false;
        return WaitForProcessDoneOrUserStop(&m_bInitializePending, Tr("Initialize Tracker"),
                                            Tr("Initializing Tracker......"), QString(), false);
    });
}

bool RuvavLMFAT500LowLevel::ReInitTracker(bool full) {
    return AtDriverBoundary(QStringLiteral("ReInitTracker"), [&] {
        if (!full) {
            LmfGuard guard;
            guard.comError = LmfGuard::OnComError::Report;
            guard.comErrorBox = true;
            guard.exception = LmfGuard::OnException::Full;
            guard.nullExceptionGoesOn = true;
            return RunGuarded(*this, m_pTracker, guard, [this] { m_pTracker->Initialize(); }) !=
                   LmfGuardOutcome::Failed;
        }
        if (Units::toolBarModeOn) {
            OnSetVXIRCBeamStateWaiting();
            UpdateVXIRCStatusErrorMsg(Tr("Re-Initializing"), true);
        }
        const bool initialized = InitTracker();
        if (Units::toolBarModeOn) {
            const bool ready = m_pTracker->Measurement()->Status()->Value() == 0;
            m_Status.validDistance = ready;
            Delay(0.5, 1);
            if (ready)
                OnBeamValidIFMDistance();
            else
                OnBeamBroken();
            ResetStatusPollCount();
            UpdateBeamState();
        }
        return initialized;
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
