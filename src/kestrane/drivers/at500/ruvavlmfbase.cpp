/*
 * Joins LMF event sinks to the tracker's objects and supplies default bodies for the operations of
 * the LMF drivers. AdviseLmfEventSinks makes the sinks, hands them to m_adviseCookies and joins
 * them one by one through Advise, which tags each connection with its maker. DisconnectTracker
 * later uses that tag to release the set-up's connections alone. Most event operations are empty
 * here, so a driver that does not override one ignores that event. m_pTracker has to be set before
 * the sinks are joined, and m_bSinksAdvised records that the whole set-up went through.
 */
#include "kestrane/drivers/at500/ruvavlmfbase.h"

#include "kestrane/base/tkrdata.h"
#include "kestrane/drivers/at500/lmfeventsinks.h"
#include "kestrane/drivers/common/tpierrortext.h"
#include "kestrane/drivers/lmfcommon/lmfsharedbodies.h"
#include "vendor/lmf/lmfevents.h"

using namespace lmf;

IMPLEMENT_DYNAMIC(RuvavLMFBase, TrackerLowLevel)

RuvavLMFBase::RuvavLMFBase(TrackerLLCallBack* callback)
    : TrackerLowLevel(callback), m_pLastMeasurement(std::make_unique<TkrData>()) {}

// Defaulted here and not in the header, where TkrData is only declared: destroying the unique_ptr
// needs the complete type.
RuvavLMFBase::~RuvavLMFBase() = default;

// ---- The base bodies of the added operations -------------------------------------------

void RuvavLMFBase::DeliverLmfPointBuffer(bool) {}

void RuvavLMFBase::OnTargetPositionChanged(LmfPtr<LmfMeasurementResult>) {}

void RuvavLMFBase::OnMeasurementStatusChanged(short) {}

void RuvavLMFBase::OnMeasurementArrived(LmfPtr<LmfMeasurementResults>,
                                        LmfPtr<LmfMeasurementResult>) {}

void RuvavLMFBase::OnTriggeredMeasurementsArrived(LmfPtr<LmfTriggeredMeasurements>) {}

void RuvavLMFBase::StopLmfPollTimer() {}

void RuvavLMFBase::OnTargetSelectedChanged(LmfPtr<LmfTargets>, LmfPtr<LmfTarget>) {}

void RuvavLMFBase::ProcessActiveTipChanged(LmfPtr<LmfUnknown>) {}

void RuvavLMFBase::ReportLmfMeasurementPreconditions() {}

void RuvavLMFBase::UpdateLmfPowerSupplyStatus() {}

void RuvavLMFBase::OnLmfEnvironmentalValuesChanged(double temperature, double pressure,
                                                   double humidity, int kind, QString) {
    ::OnLmfEnvironmentalValuesChanged(*this, temperature, pressure, humidity, kind);
}

void RuvavLMFBase::OnInclinationChanged(double, double, bool*, bool*) {}

void RuvavLMFBase::OnBubbleReadoutArrived(double, double, double, bool, bool) {}

void RuvavLMFBase::ShowTPIErrorDescription(int code, const QString& wizardName, bool quiet) {
    ::ShowTPIErrorDescription(*this, code, wizardName, quiet, false);
}

// ---- Event connections --------------------------------------------------------------------

void RuvavLMFBase::Advise(int maker, const LmfPtr<LmfUnknown>& source, const IID& iid,
                          const std::shared_ptr<LmfSinkBase>& sink, bool holdsSink) {
    m_adviseCookies.Advise(maker, source, iid, sink, holdsSink);
}

// Every join made here carries kSetUpConnection. The method can throw halfway, so a caller must be
// ready for a set-up that is only partly joined.
void RuvavLMFBase::AdviseLmfEventSinks(int model) {
    // Checked first, so an unsupported model throws before any sink is made.
    if (model != kModelAT500)
        throw LmfComError(E_INVALIDARG, QStringLiteral("RuvavLMFBase"),
                          QStringLiteral("No tracker events for model %1.").arg(model));
    // The only sink given an interface id. It comes from the family's traits, and the join below
    // has to use the same one.
    const auto tracker = std::make_shared<TkrEventSink>(this, *Traits().trackerEvents);
    const auto measurement = std::make_shared<MeasEventSink>(this);
    const auto customTrigger = std::make_shared<CustomTriggerEventSink>(this);
    const auto measurementStatus = std::make_shared<MeasStatusEventSink>(this);
    const auto profiles = std::make_shared<MeasProfileEventSink>(this);
    const auto target = std::make_shared<TargetEventSink>(this);
    const auto targetSearch = std::make_shared<TargetSearchEventSink>(this);
    const auto weather = std::make_shared<WeatherEventSink>(this);
    const auto trigger = std::make_shared<TriggerEventSink>(this);
    const auto level = std::make_shared<LevelMontiorEventSink>(this);
    // The local pointers end with this method, so the sinks are handed to m_adviseCookies, which
    // stays with the driver. This comes before the first join, since several joins pass holdsSink
    // as false.
    for (const std::shared_ptr<LmfSinkBase>& sink :
         std::initializer_list<std::shared_ptr<LmfSinkBase>>{tracker, measurement, customTrigger,
                                                             measurementStatus, profiles, target,
                                                             targetSearch, weather, trigger, level})
        m_adviseCookies.KeepSink(sink);
    m_pTargetSink = target;

    // A missing tracker ends the set-up with E_POINTER after the sinks are kept but before any is
    // joined.
    if (!m_pTracker)
        throw LmfComError(E_POINTER, QStringLiteral("LmfTracker"));
    Advise(kSetUpConnection, m_pTracker, *Traits().trackerEvents, tracker, false);
    // One measurement sink serves two sources, the measurement conditions here and the measurement
    // itself in the next join.
    Advise(kSetUpConnection, m_pTracker->Measurement()->Status()->Conditions(),
           LmfMeasurementConditionsEvents::kIid, measurement, true);
    Advise(kSetUpConnection, m_pTracker->Measurement(), LmfMeasurementEvents::kIid, measurement,
           true);
    {
        // The last profile that is a custom-trigger profile.
        const auto list = m_pTracker->Measurement()->Profiles();
        LmfPtr<LmfCustomTriggerProfile> found;
        // The loop runs to the end without stopping at a match. With custom-trigger profiles at 0
        // and 2 of three, found ends as the one at 2. With none it stays null, and the
        // custom-trigger sink is kept but not joined.
        for (qint32 i = 0; i < list->Count(); ++i) {
            if (const auto profile = list->Item(i).Query<LmfCustomTriggerProfile>())
                found = profile;
        }
        if (found)
            Advise(kSetUpConnection, found, LmfCustomTriggerProfileEvents::kIid, customTrigger,
                   true);
    }
    Advise(kSetUpConnection, m_pTracker->Measurement()->Status(), LmfMeasurementStatusEvents::kIid,
           measurementStatus, false);
    Advise(kSetUpConnection, m_pTracker->Measurement()->Profiles(),
           LmfMeasurementProfilesEvents::kIid, profiles, false);
    Advise(kSetUpConnection, m_pTracker->Targets(), LmfTargetsEvents::kIid, target, false);
    Advise(kSetUpConnection, m_pTracker->TargetSearch(), LmfTargetSearchEvents::kIid, targetSearch,
           false);
    Advise(kSetUpConnection, m_pTracker->MeteoStation(), LmfMeteoStationEvents::kIid, weather,
           false);
    Advise(kSetUpConnection, m_pTracker->Triggers(), LmfTriggersEvents::kIid, trigger, false);
    // The same level sink is joined to five sources from here on: the inclined-to-gravity setting,
    // the threshold flag, the monitoring, the sensor and its readout source.
    Advise(kSetUpConnection, m_pTracker->InclinationSensor()->InclinedToGravity(),
           LmfBoolSettingEvents::kIid, level, true);
    Advise(kSetUpConnection, m_pTracker->InclinationSensor()->Monitoring()->ThresholdExceeded(),
           LmfStateFlagEvents::kIid, level, true);
    Advise(kSetUpConnection, m_pTracker->InclinationSensor()->Monitoring(),
           LmfInclinationMonitoringEvents::kIid, level, false);
    Advise(kSetUpConnection, m_pTracker->InclinationSensor(), LmfInclinationSensorEvents::kIid,
           level, true);
    Advise(kSetUpConnection, m_pTracker->InclinationSensor()->ReadoutSource(),
           LmfBubbleReadoutEvents::kIid, level, true);
    // Set only after the last join. If an earlier line throws, the base's DisconnectTracker finds
    // the flag down and releases nothing, and the connections made so far wait for the ReleaseAll
    // of the next start.
    m_bSinksAdvised = true;
}

bool RuvavLMFBase::DisconnectTracker() {
    if (!m_pTracker || !m_bSinksAdvised)
        return true;
    // The set-up's connections, in the order it made them.
    m_adviseCookies.Release([](const LmfEventConnections::Connection& connection) {
        // Connections tagged kDriverConnection are left standing; a driver that makes some has to
        // release them itself.
        return connection.tag == kSetUpConnection;
    });
    return true;
}

void RuvavLMFBase::DeliverSingleMeasurement() {
    // The constructor creates m_pLastMeasurement, so it can be dereferenced even before a first
    // point has arrived.
    SendPosUpdate(*m_pLastMeasurement, true, false);
}
