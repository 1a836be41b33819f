// The start-up of the ATS-L and ATS drivers and their twenty event
// connections: made in the start's order, undone by DisconnectTracker in its
// own order, and released with the driver or before the next start.
#include "framework/clock.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/common/trackerpilot.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "kestrane/drivers/lmfats/lmfatseventsinks.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "kestrane/drivers/lmfcommon/lmfmotion.h"
#include "kestrane/drivers/lmfcommon/lmfstartupbodies.h"
#include "ulvo/ulvolang.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

namespace {

constexpr double kScannerReleasePoll = 0.1; // seconds
constexpr quint32 kScannerReleaseWaitMs = 10000;

} // namespace

bool LmfAtsDriverBase::StartTracker() {
    return Guarded("StartTracker", [this] { return RunStartUp(); });
}

bool LmfAtsDriverBase::RunStartUp() {
    // A start after an earlier one, given up or not, joins afresh.
    ReleaseConnections();
    m_bSinksAdvised = false;
    // A new start owes no end of a move stopped before it.
    Moves().ForgetOwedEnds();
    // The connection object goes when the start ends; the tracker stays.
    const LmfPtr<LmfConnection> connection = CreateConnection();
    m_bTerminating = false;
    if (!ConnectLmfTracker(*this, connection, m_pLmfTracker, *m_pStartParams,
                           QString::fromLatin1(m_traits.simulatorName),
                           m_pStartParams->useSerialNumber != 0 &&
                               !m_pStartParams->serialNumber.isEmpty(),
                           [this](const QString& text) { return LookupDiscoveredTracker(text); }))
        return false;

    SetTrackerName(m_pLmfTracker->Name());
    if (!CheckTrackerFamily())
        return false;
    if (!s_bSwitchingLmfLas && !CheckLmfFirmwareOnStart(*this, m_pLmfTracker, [this] {
            return OpenAddressInBrowser(QStringLiteral("http://") + GetTrackerIP());
        })) {
        m_bClosingForUpdate = true;
        return false;
    }
    AdviseLmfEventSinks();
    SetLmfUnits(m_pLmfTracker);

    const LmfPtr<LmfMeasurementStatus> status = m_pLmfTracker->Measurement()->Status();
    m_bFrontFace = m_pLmfTracker->Face()->Value() == 0;
    levelCompOn = GetLmfLevelCompensationState();
    m_status.initialized = true;
    m_status.laserWarmedUp = true;
    if (status->Value() == 0)
        m_status.validDistance = true;
    if (status->Conditions()->Count() > 0)
        ReportLmfMeasurementPreconditions();
    ReadLmfInitialWeather(*this, m_pLmfTracker);

    if (!PrepareLmfTracker(*this,
                           m_pMessenger->IsCreated() || m_pMessenger->CreateMessengerWindow(),
                           m_status, m_pStartParams->initializeTracker))
        return false;
    if (status->Value() == 0)
        m_status.validDistance = true;
    if (status->Value() == 0 || !m_traits.handsSelectedTargetOnlyWhenReady)
        ProcessTargetSelectedChanged(m_pLmfTracker->Targets(),
                                     m_pLmfTracker->Targets()->Selected());
    if (!s_bSwitchingLmfLas && !m_bScannerActive) {
        OnMeasStatusChanged(status->Value());
        UpdateLmfPowerSupplyStatus();
    }
    m_lmfVersion = LayerVersion();
    m_status.started = true;
    m_status.secondStateFlag = false;
    return true;
}

bool LmfAtsDriverBase::CheckTrackerFamily() {
    const auto refuse = [this](const char* format) {
        EndLmfStartForWrongTracker(*this, QString::asprintf(qUtf8Printable(Tr(format)),
                                                            qUtf8Printable(trackerName),
                                                            qUtf8Printable(GetTrackerIP())));
        return false;
    };
    // An AT40x answers with "40" after the first character of its name.
    if (trackerName.indexOf(QStringLiteral("40"), 1) > 0)
        return refuse("%s found at ip %s");
    const LmfPtr<LmfTrackerAts600> ats = m_pLmfTracker.Query<LmfTrackerAts600>();
    if (!ats) {
        if (const char* missing = m_traits.missingViewMessage)
            return refuse(missing);
        throw LmfComError(E_POINTER, QStringLiteral("LmfTrackerAts600"));
    }
    if (!IsVariantTrue(ats->QuickRelease()->IsClosed()))
        MessageBox(Tr("Tracker mount Quick Release is Open!\nPlease close it, and press OK."),
                   Tr("Quick Release"), MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND | MB_TOPMOST);
    return true;
}

// ---- The connections ------------------------------------------------------------------

LmfAtsDriverBase::ProfileKinds LmfAtsDriverBase::FindProfileKinds() {
    ProfileKinds found;
    const auto profiles = [this] { return m_pLmfTracker->Measurement()->Profiles(); };
    for (qint32 i = 0; i < profiles()->Count(); ++i) {
        const LmfPtr<LmfUnknown> profile = profiles()->Item(i);
        if (const auto custom = profile.Query<LmfCustomTriggerProfile>())
            found.customTrigger = custom;
        if (const auto area = profile.Query<LmfAreaScanProfile>())
            found.areaScan = area;
        if (const auto line = profile.Query<LmfLineScanProfile>())
            found.lineScan = line;
    }
    return found;
}

void LmfAtsDriverBase::Advise(int row, const LmfPtr<LmfUnknown>& source, const IID& iid,
                              const std::shared_ptr<LmfAtsSinkBase>& sink, bool holdsSink) {
    m_adviseCookies.Advise(row, source, iid, sink, holdsSink);
}

void LmfAtsDriverBase::Unadvise(int row, const LmfPtr<LmfUnknown>& source) {
    m_adviseCookies.Release(row, source);
}

void LmfAtsDriverBase::ReleaseConnections() {
    m_adviseCookies.ReleaseAll();
    m_pTargetSink.reset();
}

void LmfAtsDriverBase::AdviseLmfEventSinks() {
    const auto tracker = std::make_shared<LMFATSLAT9x0EventSink>(this, *m_traits.trackerEvents);
    const auto measurement = std::make_shared<LMFATSLMeasEventSink>(this);
    const auto customTrigger = std::make_shared<LMFATSLCustomTriggerEventSink>(this);
    const auto areaScan = std::make_shared<LMFATSLAreaScanChangedEventSink>(this);
    const auto lineScan = std::make_shared<LMFATSLLineScanChangedEventSink>(this);
    const auto measurementStatus = std::make_shared<LMFATSLMeasStatusEventSink>(this);
    const auto profiles = std::make_shared<LMFATSLMeasProfileEventSink>(this);
    const auto target = std::make_shared<LMFATSLTargetEventSink>(this);
    const auto targetSearch = std::make_shared<LMFATSLTargetSearchEventSink>(this);
    const auto weather = std::make_shared<LMFATSLWeatherEventSink>(this);
    const auto trigger = std::make_shared<LMFATSLTriggerEventSink>(this);
    const auto level = std::make_shared<LMFATSLLevelMontiorEventSink>(this);
    const auto power = std::make_shared<LMFATSLPowerSupplyEventSink>(this);
    const auto dialog = std::make_shared<LMFATSLDlgEventSink>(this);
    for (const std::shared_ptr<LmfAtsSinkBase>& sink :
         std::initializer_list<std::shared_ptr<LmfAtsSinkBase>>{
             tracker, measurement, customTrigger, areaScan, lineScan, measurementStatus, profiles,
             target, targetSearch, weather, trigger, level, power, dialog})
        m_adviseCookies.KeepSink(sink);
    m_pTargetSink = target;

    const LmfPtr<LmfTracker>& t = m_pLmfTracker;
    Advise(1, t, *m_traits.trackerEvents, tracker, false);
    Advise(2, t->Measurement()->Status()->Conditions(), LmfMeasurementConditionsEvents::kIid,
           measurement, true);
    Advise(3, t->Measurement(), LmfMeasurementEvents::kIid, measurement, true);
    const ProfileKinds kinds = FindProfileKinds();
    if (kinds.customTrigger)
        Advise(4, kinds.customTrigger, LmfCustomTriggerProfileEvents::kIid, customTrigger, true);
    if (kinds.areaScan)
        Advise(5, kinds.areaScan->Regions(), LmfScanRegionsEvents::kIid, areaScan, true);
    if (kinds.lineScan)
        Advise(6, kinds.lineScan->Lines(), LmfScanLinesEvents::kIid, lineScan, true);
    Advise(7, t->Measurement()->Status(), LmfMeasurementStatusEvents::kIid, measurementStatus,
           false);
    Advise(8, t->Measurement()->Profiles(), LmfMeasurementProfilesEvents::kIid, profiles, false);
    Advise(9, t->Targets(), LmfTargetsEvents::kIid, target, false);
    Advise(10, t->TargetSearch(), LmfTargetSearchEvents::kIid, targetSearch, false);
    Advise(11, t->MeteoStation(), LmfMeteoStationEvents::kIid, weather, false);
    Advise(12, t->Triggers(), LmfTriggersEvents::kIid, trigger, false);
    const LmfPtr<LmfInclinationSensor> sensor = t->InclinationSensor();
    Advise(13, sensor->InclinedToGravity(), LmfBoolSettingEvents::kIid, level, true);
    Advise(14, sensor->Monitoring()->ThresholdExceeded(), LmfStateFlagEvents::kIid, level, true);
    Advise(15, sensor->Monitoring(), LmfInclinationMonitoringEvents::kIid, level, true);
    Advise(16, sensor, LmfInclinationSensorEvents::kIid, level, true);
    Advise(17, sensor->ReadoutSource(), LmfBubbleReadoutEvents::kIid, level, true);
    const LmfPtr<LmfPowerSupply> supply = t->PowerSource()->PowerSupply();
    Advise(18, supply->SupplyKind(), LmfPowerSupplyKindEvents::kIid, power, true);
    Advise(19, supply->Battery(), LmfBatteryEvents::kIid, power, true);
    Advise(20, t->Dialogs()->CameraViewDialog(), LmfCameraDialogEvents::kIid, dialog, false);
    m_bSinksAdvised = true;
}

bool LmfAtsDriverBase::DisconnectTracker() {
    if (!m_pLmfTracker || m_bClosingForUpdate)
        return true;
    return Guarded("DisconnectTracker", [this] {
        if (m_traits.sharesTrackerWithScanner && m_bScannerActive) {
            const quint32 start = Clock::GetTickCount();
            while (m_bScannerActive && Clock::GetTickCount() - start < kScannerReleaseWaitMs)
                Delay(kScannerReleasePoll, 1);
        }
        if (!m_pLmfTracker || !m_bSinksAdvised)
            return true;
        // Each object is fetched afresh. Where the scanner may take the
        // tracker over, the tracker events' connection (row 1) stays for
        // "Disconnected".
        const auto measurement = [this] { return m_pLmfTracker->Measurement(); };
        const auto sensor = [this] { return m_pLmfTracker->InclinationSensor(); };
        const auto supply = [this] { return m_pLmfTracker->PowerSource()->PowerSupply(); };
        Unadvise(9, m_pLmfTracker->Targets());
        if (!m_traits.sharesTrackerWithScanner)
            Unadvise(1, m_pLmfTracker);
        Unadvise(2, measurement()->Status()->Conditions());
        Unadvise(3, measurement());
        const ProfileKinds kinds = FindProfileKinds();
        if (kinds.customTrigger)
            Unadvise(4, kinds.customTrigger);
        if (kinds.areaScan)
            Unadvise(5, kinds.areaScan->Regions());
        if (kinds.lineScan)
            Unadvise(6, kinds.lineScan->Lines());
        Unadvise(7, measurement()->Status());
        Unadvise(8, measurement()->Profiles());
        Unadvise(10, m_pLmfTracker->TargetSearch());
        Unadvise(11, m_pLmfTracker->MeteoStation());
        Unadvise(12, m_pLmfTracker->Triggers());
        Unadvise(13, sensor()->InclinedToGravity());
        Unadvise(14, sensor()->Monitoring()->ThresholdExceeded());
        Unadvise(15, sensor()->Monitoring());
        Unadvise(16, sensor());
        Unadvise(17, sensor()->ReadoutSource());
        Unadvise(18, supply()->SupplyKind());
        Unadvise(19, supply()->Battery());
        Unadvise(20, m_pLmfTracker->Dialogs()->CameraViewDialog());
        return true;
    });
}
