#pragma once
// A driver's record of its instrument's identification and capabilities, per
// driver family, with the system-information report.
#include "framework/object.h"

#include <QString>
#include <QStringList>

class TkrSystemInfo : public CObject {
public:
    TkrSystemInfo() = default;
    ~TkrSystemInfo() override = default;

    // The LMF kind writes its compatibility line among its identification
    // lines, so this adds nothing in any kind.
    virtual void AddCompatibilityLines() {}
    // Identification lines, then capability lines.
    virtual bool MakeReport(QStringList& lines) const;
    virtual bool AddIdentificationLines(QStringList& lines) const;
    virtual bool AddCapabilityLines(QStringList& lines) const;
    // Copies the fields this kind shares with other; kind-specific fields only
    // when other is of the same kind.
    virtual void CopyFrom(const TkrSystemInfo& other);

    QString model;
    QString serial;
    QString versionText;
    QString firmware;
    bool admCapable = true;
    bool ifmCapable = true;
    bool overviewCamera = false;
    bool levelEnabled = false;
    bool weatherStationEnabled = true;
};

// The fields both emScon kinds have, and their capability lines.
class RuvavEmsconSystemInfo : public TkrSystemInfo {
public:
    bool AddCapabilityLines(QStringList& lines) const override;

    QString systemSoftwareVersion;
    QString tpBootVersion;
    QString trackerProcessorType;
    QString microprocessorType;
    QString microprocessorSpeed;
    QString trackerSensorType;
    QString admFirmwareVersion;
    QString admSerialNumber;
    QString meteoStation;
    QString meteoStationFirmware;
    QString nivelFirmwareVersion;
    QString nivelSerialNumber;
    QString probeType;
    QString probeFirmwareVersion;
    QString probeSerialNumber;
    QString probeButtonType;
    double nivelMountOffset = 0.0; // radians
    QString atrName;
    QString atrFirmwareVersion;
    QString atrHardwareVersion;
    double atrMaxDistance = 0.0; // m
    double atrMinDistance = 0.0; // m
    double atrFieldOfView = 0.0;
    double atrMaxTrackingSpeed = 0.0; // m/s
    bool probePresent = false;
    bool probeHasWideAngleReceiver = false;
    bool atrPresent = false;
    // A level is fitted and answers; cleared when the tracker reports none.
    bool levelPresent = true;
    // A first extra module is fitted, whose version the information update asks.
    bool moduleInstalled = false;
    // The third number of the tracker's system information.
    QString systemBuild;

protected:
    RuvavEmsconSystemInfo() = default;
    // The fields both kinds copy beyond their own version texts: not the
    // meteo station, the Nivel identification or anything of the ATR.
    void CopyEmsconFields(const RuvavEmsconSystemInfo& from);
};

// The emScon trackers.
class RuvavESSystemInfo : public RuvavEmsconSystemInfo {
public:
    bool AddIdentificationLines(QStringList& lines) const override;
    void CopyFrom(const TkrSystemInfo& other) override;

    QString tpFirmwareVersion;
    QString lcpFirmwareVersion;
};

// The small emScon trackers (AT401 family): the emScon fields without the TP
// and LCP firmware versions.
class RuvavLittleESSystemInfo : public RuvavEmsconSystemInfo {
public:
    bool AddIdentificationLines(QStringList& lines) const override;
    void CopyFrom(const TkrSystemInfo& other) override;
};

// The TP-Link trackers: ten free texts that the driver fills.
class RuvavTPSystemInfo : public TkrSystemInfo {
public:
    static constexpr int kInfoLines = 10;

    bool AddIdentificationLines(QStringList& lines) const override;
    bool AddCapabilityLines(QStringList& lines) const override;
    void CopyFrom(const TkrSystemInfo& other) override;

    QString infoLines[kInfoLines];
};

// The LMF trackers.
class RuvavLMFSystemInfo : public TkrSystemInfo {
public:
    bool AddIdentificationLines(QStringList& lines) const override;
    void CopyFrom(const TkrSystemInfo& other) override;

    bool firmwareCompatible = false;
    // Meaning left to the LMF drivers; neither reported nor copied.
    bool secondFlag = false;
};

// The total stations.
class TotalStationSystemInfo : public TkrSystemInfo {
public:
    bool AddIdentificationLines(QStringList& lines) const override;
    bool AddCapabilityLines(QStringList& lines) const override;

    QString extraText;
    QString geoComRelease;
    int batteryCapacity = 0; // percent
    bool motorized = false;
    bool laserPointer = false;
    bool atr = false;
    bool powerSearch = false;
    bool egl = false;
    bool laserPlumbed = false;
    bool autoCollimationLamp = false;
    bool weatherEnabled = false;
    int port = 0;
    int frequency = 0;
};
