#pragma once
// How a driver reaches its instrument: one kind per connection style. Each
// driver owns the kind it needs, archives it inside its own settings, and
// lets the operator edit it through the kind's dialog.
#include "framework/object.h"
#include "kestrane/base/ipaddressfield.h"

#include <QString>
#include <QStringList>

class TkrStartParams : public CObject {
    DECLARE_SERIAL(TkrStartParams)
public:
    static constexpr std::int32_t kTcpPort = 1212; // the port value that stands for TCP/IP

    TkrStartParams() = default;

    // Only a version byte; the name and the flags are not archived here.
    void Serialize(CArchive& ar) override;
    virtual void AssertValid() const {}
    virtual void Dump() const {}
    // Opens the kind's dialog; on OK stores its values and answers true.
    // Each kind's override is defined beside its dialog, in dialogs/tkrstartparams_edit.cpp.
    virtual bool EditWithDialog(QString filter);
    virtual bool AssignFrom(const TkrStartParams& other);
    virtual void CopyFieldsFrom(const TkrStartParams& other);
    // A new object of the same kind; the caller owns it. The name is not copied.
    virtual TkrStartParams* MakeNewCopy() const;
    virtual void OnEdited() {}

    // The caption of the kind's dialog: the name followed by " Connection".
    QString DialogCaption() const;

    QString name;
    bool connectToTracker = true;
    std::int32_t port = 0; // serial port number, or kTcpPort; total-station kind only

protected:
    static void SerializeBaseVersion(CArchive& ar);
};

class IPStartParams : public TkrStartParams {
    DECLARE_SERIAL(IPStartParams)
public:
    IPStartParams() = default;

    void Serialize(CArchive& ar) override;
    bool EditWithDialog(QString filter) override;
    bool AssignFrom(const TkrStartParams& other) override;
    void CopyFieldsFrom(const TkrStartParams& other) override;
    TkrStartParams* MakeNewCopy() const override;

    IPAddressField address{192, 168, 0, 1};
    bool initializeTracker = false;
};

class Ruvav4xxStartParams : public IPStartParams {
    DECLARE_SERIAL(Ruvav4xxStartParams)
public:
    Ruvav4xxStartParams() = default;

    void Serialize(CArchive& ar) override;
    bool EditWithDialog(QString filter) override;
    bool AssignFrom(const TkrStartParams& other) override;
    void CopyFieldsFrom(const TkrStartParams& other) override;
    TkrStartParams* MakeNewCopy() const override;

    bool inclinationOn = true; // level compensation enabled
    bool offerIPDiscovery = false;
};

class RuvavLMF1StartParams : public IPStartParams {
    DECLARE_SERIAL(RuvavLMF1StartParams)
public:
    RuvavLMF1StartParams() = default;

    void Serialize(CArchive& ar) override;
    // The filter narrows the discovered trackers offered ("9x0", "ATS", "AT500").
    bool EditWithDialog(QString filter) override;
    bool AssignFrom(const TkrStartParams& other) override;
    void CopyFieldsFrom(const TkrStartParams& other) override;
    TkrStartParams* MakeNewCopy() const override;

    // Each "address description... serial".
    QStringList discoveredTrackers;
    // When not empty the driver looks the tracker's address up by it.
    QString serialNumber;
    // 1 serial-number mode, 0 address mode; read only with a serial number.
    std::int32_t useSerialNumber = 0;
};

class RuvavTotalStationStartParams : public IPStartParams {
    DECLARE_SERIAL(RuvavTotalStationStartParams)
public:
    RuvavTotalStationStartParams();

    void Serialize(CArchive& ar) override;
    bool EditWithDialog(QString filter) override;
    bool AssignFrom(const TkrStartParams& other) override;
    void CopyFieldsFrom(const TkrStartParams& other) override;
    TkrStartParams* MakeNewCopy() const override;

    // Whether the port list offers TCP/IP; the default port is TCP/IP.
    bool offerTCPIP = true;
};

class NBStartParams : public TkrStartParams {
    DECLARE_SERIAL(NBStartParams)
public:
    NBStartParams() = default;

    void Serialize(CArchive& ar) override;
    bool EditWithDialog(QString filter) override;
    bool AssignFrom(const TkrStartParams& other) override;
    void CopyFieldsFrom(const TkrStartParams& other) override;
    TkrStartParams* MakeNewCopy() const override;

    std::int32_t usePCLana = 0; // 1: use the PC adapter given, 0: connect automatically
    std::int32_t PCLana = 0;
    std::int32_t trackerLana = 1;
    bool initializeTracker = false;
};
