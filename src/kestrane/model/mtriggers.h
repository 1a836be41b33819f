#pragma once
// Externally triggered acquisitions: the custom trigger, clocked by the
// tracker or by an outside source with its own levels and rates, and the
// touch trigger of a probe.
#include "kestrane/model/macquisition.h"

class MExternalTrigger : public MAcquisition {
    DECLARE_SERIAL(MExternalTrigger)
public:
    MExternalTrigger();
    MExternalTrigger(const MExternalTrigger& other);
    ~MExternalTrigger() override;

    // The acquisition's part, then all eight cells below.
    MExternalTrigger& operator=(const MExternalTrigger& other);
    MExternalTrigger& operator=(const MEntity& other) override;
    MExternalTrigger* MakeNew() const override;
    MExternalTrigger* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamCombo clockSource;          // "Internal", "External"
    MParamCombo startStopActiveLevel; // "Low", "High"
    MParamCombo startStopSource;      // "Ignored", "Active"
    MParamCombo clockTransmission;    // "Negative", "Positive"
    MParamDouble minimalTimeDelay;    // milliseconds
    MParamDouble internalSourceMeasFreq;
    MParamInt packetRate;
    MParamBool noBuffering;

protected:
    // The projection plane's record stands before the version byte.
    void SerializeRecord(EntityRecord& record) override;
};

class MTouchTrigger : public MAcquisition {
    DECLARE_SERIAL(MTouchTrigger)
public:
    MTouchTrigger();
    MTouchTrigger(const MTouchTrigger& other);
    ~MTouchTrigger() override;

    // The acquisition's part only.
    MTouchTrigger& operator=(const MTouchTrigger& other);
    MTouchTrigger& operator=(const MEntity& other) override;
    MTouchTrigger* MakeNew() const override;
    MTouchTrigger* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;

protected:
    // The projection plane's record, then a lone version byte.
    void SerializeRecord(EntityRecord& record) override;
};
