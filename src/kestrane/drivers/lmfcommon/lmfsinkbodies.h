#pragma once
// The sink bodies the AT500 and AT9x0 families share: each reads its event's
// arguments by position and hands them on to what the family names, so that
// the two families' sinks differ only in where an event goes.
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <functional>
#include <optional>

class TrackerLowLevel;

// Where the targets' events go.
struct LmfTargetRoutes {
    std::function<void(const lmf::LmfPtr<lmf::LmfTargets>& targets,
                       const lmf::LmfPtr<lmf::LmfTarget>& target)>
        selected;
    std::function<void(const lmf::LmfPtr<lmf::LmfMeasurementResult>& position)> position;
    std::function<void(const lmf::LmfPtr<lmf::LmfUnknown>& tip)> activeTip;
};

// A selected or pre-selected target (none: the beam broke), a target's
// position and the mounted tip.
void HandleLmfTargetsEvent(TrackerLowLevel& driver, int dispid, const lmf::EventArgs& args,
                           const LmfTargetRoutes& routes);

// Where the measurement's events go; the preconditions' change goes to the
// shared body with the driver's status text and warm-up flag.
struct LmfMeasurementRoutes {
    std::function<void(const lmf::LmfPtr<lmf::LmfMeasurementResults>& results)> arrived;
    std::function<void(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception)> failed;
    QString& statusText;
    bool& laserWarmedUp;
    std::function<void()> reportPreconditions;
};

// A collection of at least one result arrived, or the measurement failed
// with its exception; or the unmet preconditions changed.
void HandleLmfMeasurementEvent(const lmf::IID& iid, int dispid, const lmf::EventArgs& args,
                               const LmfMeasurementRoutes& routes);

// The points of a triggered run, when there are any.
void HandleLmfTriggeredMeasurementsEvent(
    int dispid, const lmf::EventArgs& args,
    const std::function<void(const lmf::LmfPtr<lmf::LmfTriggeredMeasurements>&)>& arrived);

// The target search's end completes its state.
void HandleLmfTargetSearchEvent(TrackerLowLevel& driver, int dispid, const lmf::EventArgs& args,
                                int& state);

// The remote control's and the probe's buttons.
void HandleLmfTriggerEvent(TrackerLowLevel& driver, int dispid, const lmf::EventArgs& args);

// The tracker's information and error messages, which every family takes
// alike; false for any other event.
bool HandleLmfMessageEvent(TrackerLowLevel& driver, int dispid, const lmf::EventArgs& args);
// A level sensor's setting or state flag that changed, which every family
// takes alike; false for any other event.
bool HandleLmfLevelSettingEvent(TrackerLowLevel& driver, int dispid, const lmf::EventArgs& args);

// The battery's level or the power source's kind changed.
bool IsLmfPowerSupplyChange(int dispid);

// The weather the meteo station reported, the event's humidity and pressure
// put in order; kind 0 for a station whose state reads 0, else 1.
struct LmfWeatherReading {
    double temperature;
    double pressure;
    double humidity;
    int kind;
    QString stateText;
};
std::optional<LmfWeatherReading> ReadLmfWeatherEvent(int dispid, const lmf::EventArgs& args);
