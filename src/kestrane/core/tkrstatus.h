#pragma once
// A driver's record of its instrument's current state, per driver family,
// with the status report the status light and the status dialog show.
#include "framework/object.h"

#include <QString>
#include <QStringList>

class TkrStatus : public CObject {
public:
    TkrStatus() = default;
    ~TkrStatus() override = default;

    // Appends the report lines; the problems-only form (the red light's tool
    // tip) leaves out what is in order.
    virtual bool MakeReport(QStringList& lines, bool problemsOnly) const;
    // Copies the flags this kind shares with other; kind-specific flags only
    // when other is of the same kind.
    virtual void CopyFrom(const TkrStatus& other);

    bool started = false;
    // Meaning left to the drivers that fill it; only copied.
    bool secondStateFlag = false;
    bool validPeripheralStarted = false;
    bool laserWarmedUp = true;
    bool ifmLaserOn = true;
    bool admLaserOn = false;
    bool onRetro = false;
    bool validDistance = false;
    bool distanceLastSetWithADM = false;
    bool initialized = true;
    bool sensorBatteryMounted = true;
    bool levelInWorkingRange = true;
    bool motorsOn = true;
    bool tracking = false;
    bool admOK = false;
    // The server answered that it is busy; its busy waits watch this.
    bool serverBusy = false;
};

// The emScon trackers and the simulator.
class RuvavESStatus : public TkrStatus {
public:
    bool MakeReport(QStringList& lines, bool problemsOnly) const override;
    void CopyFrom(const TkrStatus& other) override;

    bool ready = false;
    bool calibrationSet = true;
    bool reflectorFound = false;
    bool encodersOK = true;
    bool status6DValid = false;
    // 0 LCPCommFailed, 1 LCPNotAvail, 2 LaserHeatingUp, 3 LaserReady,
    // 4 UnableToStabilize, 5 LaserOff.
    int laserProcessorState = 2;
};

// The small emScon trackers (AT401 family).
class RuvavLittleESStatus : public TkrStatus {
public:
    bool MakeReport(QStringList& lines, bool problemsOnly) const override;
    void CopyFrom(const TkrStatus& other) override;

    bool ready = false;
    bool calibrationSet = true;
    bool reflectorFound = false;
    bool encodersOK = true;
    bool status6DValid = false;
    // As RuvavESStatus's.
    int laserProcessorState = 2;
};

// The TP-Link trackers.
class RuvavTPStatus : public TkrStatus {
public:
    RuvavTPStatus() { distanceLastSetWithADM = true; }

    bool MakeReport(QStringList& lines, bool problemsOnly) const override;
    void CopyFrom(const TkrStatus& other) override;

    bool calibrationSet = true;
    bool reflectorFound = false;
    bool encodersOK = true;
};

// The LMF trackers; reports and copies as the base.
class RuvavLMFStatus : public TkrStatus {
public:
    QString statusText;
};
