#pragma once
// The simulated tracker object and the per-tracker object graph.
#include "vendor/lmf/simmeasurement.h"

namespace lmf::sim {

class TrackerObject;

} // namespace lmf::sim

namespace lmf {

struct SimObjects {
    std::shared_ptr<sim::TrackerObject> tracker;
    std::shared_ptr<sim::Settings> settings;
    std::shared_ptr<sim::PowerSource> power;
    std::shared_ptr<sim::MeteoStation> meteo;
    std::shared_ptr<sim::Measurement> measurement;
    std::shared_ptr<sim::TargetSearch> search;
    std::shared_ptr<sim::Targets> targets;
    std::shared_ptr<sim::Triggers> triggers;
    std::shared_ptr<sim::InclinationSensor> inclination;
    std::shared_ptr<sim::PowerLock> powerLock;
    std::shared_ptr<sim::Face> face;
    std::shared_ptr<sim::Dialogs> dialogs;
    std::shared_ptr<sim::Compensations> compensations;
    std::shared_ptr<sim::StateFlag> quickRelease;
};

} // namespace lmf

namespace lmf::sim {

class TrackerObject : public Source, public LmfTracker {
public:
    TrackerObject(std::weak_ptr<SimState> state, IID eventsIid);
    QString Name() override;
    QString SerialNumber() override;
    QString ProductName() override;
    QString FirmwareVersion() override;
    QString ExpectedFirmwareVersion() override;
    VARIANT_BOOL IsCompatibleWithInstalledFirmware() override;
    LmfPtr<LmfSettings> Settings() override;
    LmfPtr<LmfPowerSource> PowerSource() override;
    LmfPtr<LmfMeteoStation> MeteoStation() override;
    LmfPtr<LmfMeasurement> Measurement() override;
    LmfPtr<LmfTargetSearch> TargetSearch() override;
    LmfPtr<LmfTargets> Targets() override;
    LmfPtr<LmfTriggers> Triggers() override;
    LmfPtr<LmfInclinationSensor> InclinationSensor() override;
    LmfPtr<LmfPowerLock> PowerLock() override;
    LmfPtr<LmfFace> Face() override;
    LmfPtr<LmfDialogs> Dialogs() override;
    LmfPtr<LmfCompensations> Compensations() override;
    void Initialize() override;
    void GoHomePosition() override;
    void PositionTo(bool searchTarget, bool isRelative, double horizontalAngle,
                    double verticalAngle, double distance) override;
    LmfPtr<LmfDirection> PositionToTarget(const LmfPtr<LmfTarget>& target, double horizontalAngle,
                                          double verticalAngle, double distance) override;
    void GetDirection() override;
    LmfPtr<LmfDirection> Direction() override;
    LmfPtr<LmfMeasurementResult> LastMeasurement() override;
    QString GenerateLogFile() override;
    void ShutDown() override;
    void SleepUntil(DATE wakeTime) override;
    void Disconnect() override;
    LmfPtr<LmfError> GetErrorDescription(qint32 number) override;

    // Raises one of the tracker events on this model's interface.
    void RaiseTracker(int dispid, EventArgs args) const {
        Raise(m_events, dispid, std::move(args));
    }
    // The head's direction in the units chosen.
    std::shared_ptr<sim::Direction> HeadDirection() const;
    // Ends the connection; with `pump` the Disconnected event is delivered
    // before the call returns.
    void EndConnection(bool pump);
    SimObjects& Objects() const;

private:
    // Runs `finish` after the command's duration with the completion failure
    // scripted for it (0 for none).
    void Later(const QString& command, std::function<void(qint32 failure)> finish);
    void Move(const QString& command, int dispid, bool search, double h, double v);
    IID m_events;
};

class At500Tracker : public TrackerObject, public LmfAT500Tracker {
public:
    using TrackerObject::TrackerObject;
};

class At9x0Tracker : public TrackerObject, public LmfAT9x0Tracker {
public:
    using TrackerObject::TrackerObject;
    LmfPtr<LmfStateFlag> QuickRelease() override;
};

class QuickRelease : public Node, public LmfQuickRelease {
public:
    using Node::Node;
    VARIANT_BOOL IsClosed() override;
};

class AtsTracker : public TrackerObject, public LmfTrackerAts600 {
public:
    AtsTracker(std::weak_ptr<SimState> state, IID eventsIid)
        : TrackerObject(state, eventsIid), m_release(std::make_shared<sim::QuickRelease>(state)) {}
    LmfPtr<LmfQuickRelease> QuickRelease() override;

private:
    std::shared_ptr<sim::QuickRelease> m_release;
};

} // namespace lmf::sim
