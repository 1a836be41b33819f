#pragma once
// The LMF objects of the I/O box: its channels, inputs and outputs.
#include "vendor/lmf/lmfforward.h"

namespace lmf {

// A named channel of the I/O Control Box; its kind is found by query.
class LmfIoChannel : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIoChannel";
    inline static const IID kIid{"{359C0A9A-5D82-4DE3-87AF-6E4F8FAA0715}"};
    virtual QString Name() = 0;
};

// A digital input channel.
class LmfDigitalInput : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDigitalInput";
    inline static const IID kIid{"{100F59B8-37CD-47E7-BB73-DC6D637C4BE0}"};
    virtual VARIANT_BOOL State() = 0;
};

// The robot's position-reached input.
class LmfPositionReachedInput : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPositionReachedInput";
    inline static const IID kIid{"{7F92F0E3-0E48-455D-ADB8-3396D785AE06}"};
    virtual VARIANT_BOOL State() = 0;
};

// A digital output channel.
class LmfDigitalOutput : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDigitalOutput";
    inline static const IID kIid{"{A555A986-9AE8-4D79-9F5F-B90B6273BDA8}"};
    virtual VARIANT_BOOL State() = 0;
    virtual void SetState(VARIANT_BOOL value) = 0;
};

// The I/O Control Box's channels.
class LmfIoChannels : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIoChannels";
    inline static const IID kIid{"{449DDC7C-7655-4AB2-866D-6760394F4485}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfIoChannel> Item(int index) = 0;
};

// The I/O Control Box that hand-shakes with a robot.
class LmfIoControlBox : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIoControlBox";
    inline static const IID kIid{"{93BE610E-A141-4D93-802E-A7DFE3330CF0}"};
    virtual QString Name() = 0;
    virtual QString SerialNumber() = 0;
    virtual VARIANT_BOOL IsCompatibleWithInstalledFirmware() = 0;
    virtual LmfPtr<LmfIoChannels> Channels() = 0;
    // The box's success code (S_OK when it let go); a failure code throws.
    virtual HRESULT Disconnect() = 0;
};

// Connects to an I/O Control Box by address; null when none answers.
class LmfIoConnector : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfIoConnector";
    inline static const IID kIid{"{D6A34C2D-0189-45BA-AF27-D45537F2C86E}"};
    virtual LmfPtr<LmfIoControlBox> Connect(const QString& address, qint32 options) = 0;
};

// Creates the LMF components; null when creation fails.
LmfPtr<LmfConnection> CreateConnection();
LmfPtr<LmfTrackerFinder> CreateTrackerFinder();
LmfPtr<LmfIoConnector> CreateIoConnector();

} // namespace lmf
