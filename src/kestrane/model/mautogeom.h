#pragma once
// Automatic geometry: points taken at a spatial increment until a fit of
// the geometry passes its threshold. The base runs no process of its own;
// the auto-sphere fits a sphere, optionally of a locked radius.
#include "kestrane/model/macquisition.h"

class MAutoGeom : public MAcquisition {
    DECLARE_SERIAL(MAutoGeom)
public:
    MAutoGeom();
    MAutoGeom(const MAutoGeom& other);
    ~MAutoGeom() override;

    // The acquisition's part, then both cells below; either one 0 or less
    // becomes its default.
    MAutoGeom& operator=(const MAutoGeom& other);
    MAutoGeom& operator=(const MEntity& other) override;
    MAutoGeom* MakeNew() const override;
    MAutoGeom* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDoubleLength spatialIncrement;
    MParamDoubleLength fitThreshold;

protected:
    void SerializeRecord(EntityRecord& record) override;
};

class MAutoSphere : public MAutoGeom {
    DECLARE_SERIAL(MAutoSphere)
public:
    MAutoSphere();
    MAutoSphere(const MAutoSphere& other);
    ~MAutoSphere() override;

    // The auto-geometry's part, then both cells below; a locked radius of 0
    // or less becomes the default.
    MAutoSphere& operator=(const MAutoSphere& other);
    MAutoSphere& operator=(const MEntity& other) override;
    MAutoSphere* MakeNew() const override;
    MAutoSphere* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    // The auto-geometry's two cells keep their names.
    void SetNamesForTranslation() override;

    MParamBool lockRadius;
    MParamDoubleLength lockRadValue;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
