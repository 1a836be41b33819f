#pragma once
// The twelve event sinks of the AT960/930 driver. Each answers its event
// interfaces and turns each event, by its dispatch number, into the
// driver's reaction. The driver detaches every sink when it goes; a
// detached sink drops every event.
#include "kestrane/drivers/lmfcommon/lmfdriversink.h"

class RuvavLMFLowLevel;

class Lmf9x0SinkBase : public LmfDriverSink<RuvavLMFLowLevel> {
public:
    using LmfDriverSink::LmfDriverSink;

protected:
    // A failed LMF call is reported as the driver reports it and goes no
    // further.
    void RunHandler(const QString& where, const std::function<void()>& handler) override;
};

// The five interfaces of the inclination sensor and its parts.
class LMFLevelMontiorEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFLevelMontiorEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFAT9x0EventSink : public Lmf9x0SinkBase {
public:
    explicit LMFAT9x0EventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;

private:
    void OnWarningArrived(const lmf::EventArgs& args);
    void OnDisconnected();
};

// The measurement and its preconditions.
class LMFMeasEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFMeasEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFCustomTriggerEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFCustomTriggerEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFMeasStatusEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFMeasStatusEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// A new profile chosen on the tracker needs nothing of the driver.
class LMFMeasProfileEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFMeasProfileEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID&, int, const lmf::EventArgs&) override {}
};

class LMFTargetEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFTargetEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFTargetSearchEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFTargetSearchEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFWeatherEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFWeatherEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFTriggerEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFTriggerEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// The two value objects of the power supply.
class LMFPowerSupplyEventSink : public Lmf9x0SinkBase {
public:
    explicit LMFPowerSupplyEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMF9x0DlgEventSink : public Lmf9x0SinkBase {
public:
    explicit LMF9x0DlgEventSink(RuvavLMFLowLevel* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};
