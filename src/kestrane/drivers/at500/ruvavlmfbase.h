#pragma once
// The base of the drivers that reach a tracker through the LMF automation
// objects with the un-prefixed event-sink family: the sinks hand the LMF
// events to the extra virtual operations below, which the concrete driver
// overrides, and the completion states and flags the events update.
//
// The driver owns its sinks. Every connection it makes is kept in
// m_adviseCookies, which releases the earlier start's before a new start and
// everything left when the driver goes, detaching the sinks, so that no
// event reaches a deleted driver.
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfcommon/lmfeventconnections.h"
#include "kestrane/drivers/lmfcommon/lmffamilytraits.h"
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/lmfobjects.h"

#include <memory>
#include <vector>

class LmfSinkBase;
struct LmfWizard;
class TkrData;

class RuvavLMFBase : public TrackerLowLevel {
    DECLARE_DYNAMIC(RuvavLMFBase)
public:
    // The tracker model whose event interface the set-up joins.
    static constexpr int kModelAT500 = 500;
    // Who made a connection: the set-up or the concrete driver.
    static constexpr int kSetUpConnection = 0;
    static constexpr int kDriverConnection = 1;

    explicit RuvavLMFBase(TrackerLLCallBack* callback);
    ~RuvavLMFBase() override;

    // How the AT500 differs from the other LMF families.
    static const LmfFamilyTraits& Traits() { return LmfTraitsOf(LmfFamily::AT500); }

    // ---- Operations after the driver interface's, in their order ----------

    virtual void DeliverLmfPointBuffer(bool lockFirst);
    virtual void OnTargetPositionChanged(lmf::LmfPtr<lmf::LmfMeasurementResult> position);
    virtual void OnMeasurementStatusChanged(short status);
    virtual void OnMeasurementArrived(lmf::LmfPtr<lmf::LmfMeasurementResults> results,
                                      lmf::LmfPtr<lmf::LmfMeasurementResult> single);
    virtual void
    OnTriggeredMeasurementsArrived(lmf::LmfPtr<lmf::LmfTriggeredMeasurements> measurements);
    virtual void StopLmfPollTimer();
    virtual void OnTargetSelectedChanged(lmf::LmfPtr<lmf::LmfTargets> targets,
                                         lmf::LmfPtr<lmf::LmfTarget> target);
    virtual void ProcessActiveTipChanged(lmf::LmfPtr<lmf::LmfUnknown> tip);
    virtual void ReportLmfMeasurementPreconditions();
    virtual void UpdateLmfPowerSupplyStatus();
    // The text is the meteo station's state text; the body does not use it.
    virtual void OnLmfEnvironmentalValuesChanged(double temperature, double pressure,
                                                 double humidity, int kind, QString text);
    // Inclinations in arc seconds; whether the monitor's second state flag
    // is up and whether its first is down.
    virtual void OnInclinationChanged(double x, double y, bool* secondFlagUp, bool* firstFlagDown);
    virtual void OnBubbleReadoutArrived(double first, double second, double timeStamp,
                                        bool inWorkingRange, bool inValidRange);
    virtual void ShowTPIErrorDescription(int code, const QString& wizardName, bool quiet);

    // ---- The base's own operations ------------------------------------------

    // Makes the ten sinks and joins them to the tracker's objects. An LMF
    // failure leaves at once: the connections made so far stay in
    // m_adviseCookies and m_bSinksAdvised stays clear.
    void AdviseLmfEventSinks(int model);
    // Releases the set-up's connections while they stand.
    bool DisconnectTracker() override;
    // The last single measurement to the host as a position update.
    void DeliverSingleMeasurement();

    // Joins the sink to the object's interface and keeps the connection,
    // labelled with who made it; a refused join is left out silently.
    void Advise(int maker, const lmf::LmfPtr<lmf::LmfUnknown>& source, const lmf::IID& iid,
                const std::shared_ptr<LmfSinkBase>& sink, bool holdsSink);
    const std::vector<LmfEventConnections::Connection>& AdviseCookies() const {
        return m_adviseCookies.Connections();
    }

    // ---- Tracker Pilot check wizards, run by the check dialog ----------------

    // Runs the wizard with m_strTrackerPilotPath and the tracker's address
    // and reports the result.
    void RunWizard(const LmfWizard& wizard, bool quiet);

    // ---- Members, in their documented order -------------------------------

    lmf::LmfPtr<lmf::LmfTracker> m_pTracker;
    LmfEventConnections m_adviseCookies;
    // The target sink, which the set-up makes.
    std::shared_ptr<lmf::EventSink> m_pTargetSink;
    lmf::LmfPtr<lmf::LmfTarget> m_pActiveTarget;
    double m_dPollPeriod = 0.1; // seconds
    bool m_bInitializePending = false;
    // Completion states: 0 running, 1 finished, 2 failed.
    int m_nGoHomeState = 1;
    int m_nPositionToState = 1;
    int m_nTargetSearchState = 1;
    int m_nGetDirectionState = 1;
    bool m_bTerminating = false;
    bool m_bShuttingDown = false;
    RuvavLMFStatus m_Status;
    QString m_strTrackerPilotPath;
    std::unique_ptr<TkrData> m_pLastMeasurement;
    bool m_bSinksAdvised = false;
    // The tracker reported the running measurement failed: the waiting
    // point ends with it.
    bool m_bMeasurementFailed = false;
};
