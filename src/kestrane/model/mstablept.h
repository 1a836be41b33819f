#pragma once
// Stable points: a point is taken once the target has stayed within a
// space for a time; the measure-time variant samples on the controller.
#include "kestrane/model/macquisition.h"

class MStablePt : public MAcquisition {
    DECLARE_SERIAL(MStablePt)
public:
    MStablePt();
    MStablePt(const MStablePt& other);
    ~MStablePt() override;

    // The acquisition's part, then all nine cells below.
    MStablePt& operator=(const MStablePt& other);
    MStablePt& operator=(const MEntity& other) override;
    MStablePt* MakeNew() const override;
    MStablePt* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDouble ppmTolerance;
    MParamBool frontBack;
    MParamCombo sendFtBkPointsAs; // "Separate Obs", "Single Avg Pt"
    MParamDouble stableTime;      // seconds
    MParamDoubleLength stableSpace;
    MParamDoubleLength minMoveFromPrevPt;
    MParamBool autoOutlierRejection;
    MParamDouble autoOutlierThreshold; // sigma
    MParamBool measureWhenBeamFound;

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MMeasTimeStablePt : public MStablePt {
    DECLARE_SERIAL(MMeasTimeStablePt)
public:
    MMeasTimeStablePt();
    MMeasTimeStablePt(const MMeasTimeStablePt& other);
    ~MMeasTimeStablePt() override;

    // The stable point's part; then sampling on the controller at 100 Hz
    // for the copied measure time.
    MMeasTimeStablePt& operator=(const MMeasTimeStablePt& other);
    MMeasTimeStablePt& operator=(const MEntity& other) override;
    MMeasTimeStablePt* MakeNew() const override;
    MMeasTimeStablePt* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDouble measureTime; // seconds

protected:
    void SerializeRecord(EntityRecord& record) override;
};
