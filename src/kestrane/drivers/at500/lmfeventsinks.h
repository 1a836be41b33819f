#pragma once
// The LMF event sinks of the base family. Each answers its event interfaces
// and turns each event, by the interface's dispatch number, into a call of
// its driver. A sink never outlives its use: the driver detaches it when it
// goes, and a detached sink drops every event.
#include "kestrane/drivers/lmfcommon/lmfdriversink.h"

class RuvavLMFBase;

// Nothing a handler raises leaves the sink.
class LmfSinkBase : public LmfDriverSink<RuvavLMFBase> {
public:
    using LmfDriverSink::LmfDriverSink;
};

// The tracker's own events, on the interface of its model.
class TkrEventSink : public LmfSinkBase {
public:
    TkrEventSink(RuvavLMFBase* driver, const lmf::IID& trackerEvents);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class MeasEventSink : public LmfSinkBase {
public:
    explicit MeasEventSink(RuvavLMFBase* driver);

    // The LMF number of a measurement the tracker gave up: the process stops.
    static constexpr qint32 kMeasurementAborted = 2841320;

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class CustomTriggerEventSink : public LmfSinkBase {
public:
    explicit CustomTriggerEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class MeasStatusEventSink : public LmfSinkBase {
public:
    explicit MeasStatusEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class MeasProfileEventSink : public LmfSinkBase {
public:
    explicit MeasProfileEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID&, int, const lmf::EventArgs&) override {}
};

class TargetEventSink : public LmfSinkBase {
public:
    explicit TargetEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class TargetSearchEventSink : public LmfSinkBase {
public:
    explicit TargetSearchEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class WeatherEventSink : public LmfSinkBase {
public:
    explicit WeatherEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class TriggerEventSink : public LmfSinkBase {
public:
    explicit TriggerEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// The five interfaces of the inclination sensor.
class LevelMontiorEventSink : public LmfSinkBase {
public:
    explicit LevelMontiorEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// The two interfaces of a power state.
class PowerSupplyEventSink : public LmfSinkBase {
public:
    explicit PowerSupplyEventSink(RuvavLMFBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};
