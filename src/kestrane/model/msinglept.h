#pragma once
// Discrete points: one point from a number of samples, and its variants that
// take a measure time, sample on the controller, measure an auto-collimation
// point or repeat the point at a fixed interval.
#include "kestrane/model/macquisition.h"

class MSinglePt : public MAcquisition {
    DECLARE_SERIAL(MSinglePt)
public:
    MSinglePt();
    MSinglePt(const MSinglePt& other);
    ~MSinglePt() override;

    // The acquisition's part, then the five cells below.
    MSinglePt& operator=(const MSinglePt& other);
    MSinglePt& operator=(const MEntity& other) override;
    MSinglePt* MakeNew() const override;
    MSinglePt* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDouble ppmTolerance;
    MParamBool frontBack;
    MParamCombo sendFtBkPointsAs; // "Separate Obs", "Single Avg Pt"
    MParamBool autoOutlierRejection;
    MParamDouble autoOutlierThreshold; // sigma

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MMeasTimeSinglePt : public MSinglePt {
    DECLARE_SERIAL(MMeasTimeSinglePt)
public:
    MMeasTimeSinglePt();
    MMeasTimeSinglePt(const MMeasTimeSinglePt& other);
    ~MMeasTimeSinglePt() override;

    // The discrete point's part; then sampling on the controller at 100 Hz
    // for the copied measure time.
    MMeasTimeSinglePt& operator=(const MMeasTimeSinglePt& other);
    MMeasTimeSinglePt& operator=(const MEntity& other) override;
    MMeasTimeSinglePt* MakeNew() const override;
    MMeasTimeSinglePt* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDouble measureTime; // seconds

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MMeasTimeAutoCollimationPt : public MSinglePt {
    DECLARE_SERIAL(MMeasTimeAutoCollimationPt)
public:
    MMeasTimeAutoCollimationPt();
    MMeasTimeAutoCollimationPt(const MMeasTimeAutoCollimationPt& other);
    ~MMeasTimeAutoCollimationPt() override;

    // The discrete point's part; then both faces averaged into one point,
    // sampled on the controller at 100 Hz for the copied measure time.
    MMeasTimeAutoCollimationPt& operator=(const MMeasTimeAutoCollimationPt& other);
    MMeasTimeAutoCollimationPt& operator=(const MEntity& other) override;
    MMeasTimeAutoCollimationPt* MakeNew() const override;
    MMeasTimeAutoCollimationPt* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDouble measureTime; // seconds

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MTemporallySpacedSinglePts : public MSinglePt {
    DECLARE_SERIAL(MTemporallySpacedSinglePts)
public:
    MTemporallySpacedSinglePts();
    MTemporallySpacedSinglePts(const MTemporallySpacedSinglePts& other);
    ~MTemporallySpacedSinglePts() override;

    // The discrete point's part, then the interval (0 or less becomes 0.5).
    MTemporallySpacedSinglePts& operator=(const MTemporallySpacedSinglePts& other);
    MTemporallySpacedSinglePts& operator=(const MEntity& other) override;
    MTemporallySpacedSinglePts* MakeNew() const override;
    MTemporallySpacedSinglePts* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDouble timeBetweenPts; // seconds

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MMeasTimeTemporallySpacedSinglePts : public MTemporallySpacedSinglePts {
    DECLARE_SERIAL(MMeasTimeTemporallySpacedSinglePts)
public:
    MMeasTimeTemporallySpacedSinglePts();
    MMeasTimeTemporallySpacedSinglePts(const MMeasTimeTemporallySpacedSinglePts& other);
    ~MMeasTimeTemporallySpacedSinglePts() override;

    // The discrete point's part, the interval; then sampling on the
    // controller at 100 Hz for the copied measure time.
    MMeasTimeTemporallySpacedSinglePts& operator=(const MMeasTimeTemporallySpacedSinglePts& other);
    MMeasTimeTemporallySpacedSinglePts& operator=(const MEntity& other) override;
    MMeasTimeTemporallySpacedSinglePts* MakeNew() const override;
    MMeasTimeTemporallySpacedSinglePts* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDouble measureTime; // seconds

protected:
    void SerializeRecord(EntityRecord& record) override;
};
