#pragma once
// Steady points: a point is taken once its samples scatter less than the
// RMS requirement, retried a number of times; the measure-time variant
// samples on the controller.
#include "kestrane/model/macquisition.h"

class MSteadyPt : public MAcquisition {
    DECLARE_SERIAL(MSteadyPt)
public:
    MSteadyPt();
    MSteadyPt(const MSteadyPt& other);
    ~MSteadyPt() override;

    // The acquisition's part, then all five cells below.
    MSteadyPt& operator=(const MSteadyPt& other);
    MSteadyPt& operator=(const MEntity& other) override;
    MSteadyPt* MakeNew() const override;
    MSteadyPt* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDoubleLength rmsRequirement;
    MParamInt retries;
    MParamDouble secBetweenRetries;
    MParamBool measureWhenBeamFound;
    MParamBool stableIterations;

protected:
    void SerializeRecord(EntityRecord& record) override;
    // The part both steady points share: "Measure When Beam Found" is
    // stored twice in a row.
    void SerializeSteadyCells(EntityRecord& record);
};

class MMeasTimeSteadyPt : public MSteadyPt {
    DECLARE_SERIAL(MMeasTimeSteadyPt)
public:
    MMeasTimeSteadyPt();
    MMeasTimeSteadyPt(const MMeasTimeSteadyPt& other);
    ~MMeasTimeSteadyPt() override;

    // The steady point's part; then sampling on the controller at 100 Hz
    // for the copied measure time.
    MMeasTimeSteadyPt& operator=(const MMeasTimeSteadyPt& other);
    MMeasTimeSteadyPt& operator=(const MEntity& other) override;
    MMeasTimeSteadyPt* MakeNew() const override;
    MMeasTimeSteadyPt* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDouble measureTime; // seconds

protected:
    // Built on the acquisition's record, not the steady point's: two parts
    // of its own, the steady cells and then the measure time.
    void SerializeRecord(EntityRecord& record) override;
};
