// The AT960/930's start-up and stop: reaching the tracker, checking its
// model, quick release and firmware, joining the sinks, setting the units,
// reading the tracker's state and ending the connection.
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/lmf9x0/lmf9x0eventsinks.h"
#include "kestrane/drivers/lmf9x0/lmfwindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/rdswindowsmessenger.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfcommonoperations.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfevents.h"

#include <QDesktopServices>
#include <QUrl>

using namespace lmf;

namespace {

constexpr UINT kOnTop = MB_SETFOREGROUND | MB_TOPMOST;
constexpr int kNoOperator = 2;

} // namespace

bool RuvavLMFLowLevel::StartTracker() {
    return Unguarded("StartTracker", [this] { return RunStartUp(); });
}

bool RuvavLMFLowLevel::RunStartUp() {
    // What an earlier start left joined would hear the tracker twice.
    sinkConnections.ReleaseAll();
    sinksAdvised = false;
    // A new start owes no end of a move stopped before it.
    Moves().ForgetOwedEnds();

    const LmfPtr<LmfConnection> connection = CreateConnection();
    terminating = false;
    if (!ConnectLmfTracker(
            *this, connection, lmfTracker, *startParams,
            QString::fromLatin1(Traits().simulatorName),
            startParams->useSerialNumber != 0 && !startParams->serialNumber.isEmpty(),
            [this](const QString& serialNumber) { return LookupDiscoveredTracker(serialNumber); }))
        return false;

    trackerName = lmfTracker->Name();
    if (trackerName.indexOf(QStringLiteral("40"), 1) >= 1) {
        EndLmfStartForWrongTracker(*this, QString::asprintf(qUtf8Printable(Tr("%s found at ip %s")),
                                                            qUtf8Printable(trackerName),
                                                            qUtf8Printable(GetTrackerIP())));
        return false;
    }
    const LmfPtr<LmfAT9x0Tracker> at9x0 = lmfTracker.Query<LmfAT9x0Tracker>();
    if (!at9x0) {
        EndLmfStartForWrongTracker(
            *this,
            QString::asprintf(
                qUtf8Printable(Tr("Expecting AT9x0, connected to tracker %s at ipaddress %s")),
                qUtf8Printable(trackerName), qUtf8Printable(GetTrackerIP())));
        return false;
    }
    if (!IsVariantTrue(at9x0->QuickRelease()->Value()))
        MessageBox(Tr("Tracker mount Quick Release is Open!\nPlease close it, and press OK."),
                   Tr("Quick Release"), MB_ICONWARNING | kOnTop);
    if (!CheckFirmwareOnStart())
        return false;

    AdviseEventSinks();
    SetLmfUnits(lmfTracker);
    inFace1 = lmfTracker->Face()->Value() == 0;
    ReadLmfLevelCompState();
    m_Status.initialized = true;
    m_Status.laserWarmedUp = true;
    if (lmfTracker->Measurement()->Status()->Value() == 0)
        m_Status.validDistance = true;
    if (lmfTracker->Measurement()->Status()->Conditions()->Count() > 0)
        ReportLmfMeasurementPreconditions();
    ReadLmfInitialWeather(*this, lmfTracker);

    if (!messenger->IsCreated() && !messenger->CreateMessengerWindow()) {
        if (GetUserInteractionMode() != kNoOperator)
            AfxMessageBox(Tr("Critical Error.\nCould not start RuvavES Message "
                             "Window.\n\nPlease try again."),
                          MB_ICONERROR);
        return false;
    }
    if (!m_Status.laserWarmedUp && !WaitForLmfLaser(*this, m_Status.laserWarmedUp))
        return false;
    if (startParams->initializeTracker || !m_Status.initialized)
        InitTracker();
    ReloadMfcrReflectorsAndProbes(true);
    if (lmfTracker->Measurement()->Status()->Value() == 0) {
        m_Status.validDistance = true;
        if (const LmfPtr<LmfTarget> selected = lmfTracker->Targets()->Selected())
            OnLmfTargetSelected(nullptr, selected);
        if (startParams->connectToTracker && (returningToLmf || !lmfRdsSwitching) && !scannerActive)
            TakeOverSelectedProbe();
    }
    // A scanner that took the tracker over holds it now: the tracker's side
    // has nothing more to read.
    if (scannerActive) {
        lmfAssemblyVersion = LayerVersion();
        m_Status.started = true;
        return true;
    }
    if (LmfGuardPasses())
        OnLmfTrackingStateChanged(lmfTracker->Measurement()->Status()->Value());
    UpdateLmfPowerSupplyStatus();
    if (lmfTracker->Measurement()->Status()->Value() != 0) {
        if (const LmfPtr<LmfTarget> selected = lmfTracker->Targets()->Selected())
            OnLmfTargetSelected(nullptr, selected);
    }
    lmfAssemblyVersion = LayerVersion();
    m_Status.started = true;
    return true;
}

void RuvavLMFLowLevel::ParseFirmwareVersion(const QString& installed) {
    // The fourth number is what follows the third point.
    const QStringList fields = installed.split(QLatin1Char('.'));
    for (int i = 0; i < int(firmwareVersion.size()); ++i) {
        const QString field =
            i < 3 ? fields.value(i) : QStringList(fields.mid(3)).join(QLatin1Char('.'));
        firmwareVersion[std::size_t(i)] = field.toInt();
    }
}

bool RuvavLMFLowLevel::CheckFirmwareOnStart() {
    QString installed, expected;
    const bool newer = CheckLmfFirmwareVersion(*this, lmfTracker, installed, expected);
    ParseFirmwareVersion(installed);
    if (lmfRdsSwitching || IsVariantTrue(lmfTracker->IsCompatibleWithInstalledFirmware()))
        return true;
    return AskLmfFirmwareUpdate(installed, expected, newer, [this] {
        if (!OpenFirmwareDownloadPage()) {
            MessageBox(Tr("Could not open ") +
                           AppSettings::GetProfileString(QString::fromLatin1(kSettingsSection),
                                                         QString::fromLatin1(kDownloadPageEntry)),
                       Tr("Connection Failed"), MB_ICONERROR | kOnTop);
            return false;
        }
        firmwareUpdateLaunched = true;
        return true;
    });
}

bool RuvavLMFLowLevel::OpenFirmwareDownloadPage() {
    const QString page = AppSettings::GetProfileString(QString::fromLatin1(kSettingsSection),
                                                       QString::fromLatin1(kDownloadPageEntry));
    if (page.isEmpty())
        return false;
    const QUrl url(page, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
}

void RuvavLMFLowLevel::AdviseEventSinks() {
    const auto level = std::make_shared<LMFLevelMontiorEventSink>(this);
    const auto tracker = std::make_shared<LMFAT9x0EventSink>(this);
    const auto measurement = std::make_shared<LMFMeasEventSink>(this);
    const auto customTrigger = std::make_shared<LMFCustomTriggerEventSink>(this);
    const auto measurementStatus = std::make_shared<LMFMeasStatusEventSink>(this);
    const auto profiles = std::make_shared<LMFMeasProfileEventSink>(this);
    const auto target = std::make_shared<LMFTargetEventSink>(this);
    const auto targetSearch = std::make_shared<LMFTargetSearchEventSink>(this);
    const auto weather = std::make_shared<LMFWeatherEventSink>(this);
    const auto trigger = std::make_shared<LMFTriggerEventSink>(this);
    const auto power = std::make_shared<LMFPowerSupplyEventSink>(this);
    const auto dialog = std::make_shared<LMF9x0DlgEventSink>(this);
    for (const std::shared_ptr<Lmf9x0SinkBase>& sink :
         std::initializer_list<std::shared_ptr<Lmf9x0SinkBase>>{
             level, tracker, measurement, customTrigger, measurementStatus, profiles, target,
             targetSearch, weather, trigger, power, dialog})
        sinkConnections.KeepSink(sink);
    levelSinkDispatch = level;
    targetSinkDispatch = target;

    const LmfPtr<LmfInclinationSensor> sensor = GetLmfInclinationSensor();
    const LmfPtr<LmfInclinationMonitoring> monitoring = sensor->Monitoring();
    Advise(sensor->InclinedToGravity(), LmfBoolSettingEvents::kIid, level, true, CookieKind::Main);
    Advise(monitoring->ThresholdExceeded(), LmfStateFlagEvents::kIid, level, true,
           CookieKind::Main);
    Advise(monitoring->WorkingRangeExceeded(), LmfStateFlagEvents::kIid, level, true,
           CookieKind::Main);
    Advise(monitoring, LmfInclinationMonitoringEvents::kIid, level, true, CookieKind::Main);
    Advise(sensor, LmfInclinationSensorEvents::kIid, level, true, CookieKind::Main);
    Advise(sensor->ReadoutSource(), LmfBubbleReadoutEvents::kIid, level, true, CookieKind::Main);

    const LmfPtr<LmfMeasurement> lmfMeasurement = lmfTracker->Measurement();
    Advise(lmfTracker, *Traits().trackerEvents, tracker, true, CookieKind::Main);
    Advise(lmfMeasurement->Status()->Conditions(), LmfMeasurementConditionsEvents::kIid,
           measurement, true, CookieKind::Measurement);
    Advise(lmfMeasurement, LmfMeasurementEvents::kIid, measurement, true, CookieKind::Measurement);
    {
        // The last profile that is a custom-trigger profile.
        const LmfPtr<LmfMeasurementProfiles> list = lmfMeasurement->Profiles();
        LmfPtr<LmfCustomTriggerProfile> found;
        for (qint32 i = 0; i < list->Count(); ++i) {
            if (const auto profile = list->Item(i).Query<LmfCustomTriggerProfile>())
                found = profile;
        }
        if (found)
            Advise(found, LmfCustomTriggerProfileEvents::kIid, customTrigger, true,
                   CookieKind::Measurement);
    }
    Advise(lmfMeasurement->Status(), LmfMeasurementStatusEvents::kIid, measurementStatus, true,
           CookieKind::Main);
    Advise(lmfMeasurement->Profiles(), LmfMeasurementProfilesEvents::kIid, profiles, true,
           CookieKind::Main);
    Advise(lmfTracker->Targets(), LmfTargetsEvents::kIid, target, true, CookieKind::Target);
    Advise(lmfTracker->TargetSearch(), LmfTargetSearchEvents::kIid, targetSearch, true,
           CookieKind::Target);
    Advise(lmfTracker->MeteoStation(), LmfMeteoStationEvents::kIid, weather, false,
           CookieKind::Main);
    Advise(lmfTracker->Triggers(), LmfTriggersEvents::kIid, trigger, false, CookieKind::Main);
    const LmfPtr<LmfPowerSupply> supply = PowerSupply();
    Advise(supply->SupplyKind(), LmfPowerSupplyKindEvents::kIid, power, true, CookieKind::Main);
    Advise(supply->Battery(), LmfBatteryEvents::kIid, power, true, CookieKind::Main);
    Advise(lmfTracker->Dialogs()->CameraViewDialog(), LmfCameraDialogEvents::kIid, dialog, false,
           CookieKind::Dialog);
    sinksAdvised = true;
}

// ---- The end of the connection -------------------------------------------------------------

bool RuvavLMFLowLevel::TerminateTracker() {
    if (scannerActive)
        return false;
    if (!lmfTracker)
        return true;
    return Unguarded("TerminateTracker", [this] {
        terminating = true;
        LmfGuard guard;
        guard.exception = LmfGuard::OnException::Lines;
        guard.comError = LmfGuard::OnComError::Report;
        guard.other = LmfGuard::OnOther::General;
        guard.texts = {"Exception when calling Disconnect", "Disconnect Failed"};
        if (RunGuarded(*this, lmfTracker, guard, [this] { lmfTracker->Disconnect(); }) !=
            LmfGuardOutcome::Done)
            return false;
        return WaitForLmfDisconnect(
            [this] { return !m_Status.started || !startParams->connectToTracker; });
    });
}

bool RuvavLMFLowLevel::ShutDownTracker() {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("ShutDownTracker", [this] {
        LmfGuard guard;
        guard.exception = LmfGuard::OnException::Lines;
        // The tracker is let go inside the call, by its Disconnected event.
        const LmfPtr<LmfTracker> tracker = lmfTracker;
        return WhileShuttingDown(shuttingDown, [&] {
            return RunGuarded(*this, tracker, guard, [&] { tracker->ShutDown(); }) ==
                   LmfGuardOutcome::Done;
        });
    });
}

bool RuvavLMFLowLevel::TrackerSleep(const QDateTime& until) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("TrackerSleep", [&] {
        // A copy: the call may replace the driver's tracker.
        const LmfPtr<LmfTracker> tracker = lmfTracker;
        return SleepLmfTracker(*this, tracker, until, shuttingDown);
    });
}

bool RuvavLMFLowLevel::Stop(int endState) {
    if (!LmfGuardPasses())
        return false;
    return Unguarded("Stop", [&] {
        stopFlag = true;
        if (endState != 2)
            abortFlag = true;
        if (continuousMeasuring) {
            messenger->KillTimer(LMFWindowsMessenger::kPointTimer);
            lmfTracker->Measurement()->StopMeasurement();
            measuring = false;
        }
        if (const LmfPtr<LmfTargetSearch> search = lmfTracker->TargetSearch())
            search->Stop();
        return true;
    });
}

bool RuvavLMFLowLevel::TogglePowerLock(bool on) {
    if (lmfRdsSwitching)
        return false;
    if (scannerActive) {
        if (rdsMessenger)
            rdsMessenger->SetPowerLock(on);
        return true;
    }
    if (!lmfTracker)
        return false;
    return Unguarded("TogglePowerLock", [&] {
        lmfTracker->PowerLock()->Enabled()->SetValue(ToVariantBool(on));
        return true;
    });
}
