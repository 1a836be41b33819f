#pragma once
// The fourteen LMF event sinks of the ATS-L and ATS drivers. Each answers
// its event interfaces and hands every event, by the interface's dispatch
// number, to one operation of the driver base; the driver overrides what
// its family does otherwise. A detached sink drops every event, so that
// nothing reaches a driver that is gone or a start that was given up.
#include "kestrane/drivers/lmfcommon/lmfdriversink.h"

class LmfAtsDriverBase;

class LmfAtsSinkBase : public LmfDriverSink<LmfAtsDriverBase> {
public:
    using LmfDriverSink::LmfDriverSink;
};

// The tracker's own events, on the interface of its model.
class LMFATSLAT9x0EventSink : public LmfAtsSinkBase {
public:
    LMFATSLAT9x0EventSink(LmfAtsDriverBase* driver, const lmf::IID& trackerEvents);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// Measurements and the unmet preconditions.
class LMFATSLMeasEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLMeasEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFATSLCustomTriggerEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLCustomTriggerEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFATSLAreaScanChangedEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLAreaScanChangedEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFATSLLineScanChangedEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLLineScanChangedEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFATSLMeasStatusEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLMeasStatusEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// A changed profile selection needs nothing of the driver.
class LMFATSLMeasProfileEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLMeasProfileEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID&, int, const lmf::EventArgs&) override {}
};

class LMFATSLTargetEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLTargetEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFATSLTargetSearchEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLTargetSearchEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFATSLWeatherEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLWeatherEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

class LMFATSLTriggerEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLTriggerEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// The five interfaces of the inclination sensor.
class LMFATSLLevelMontiorEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLLevelMontiorEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// The supply kind and the battery of the power supply.
class LMFATSLPowerSupplyEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLPowerSupplyEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};

// The camera dialog.
class LMFATSLDlgEventSink : public LmfAtsSinkBase {
public:
    explicit LMFATSLDlgEventSink(LmfAtsDriverBase* driver);

protected:
    void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) override;
};
