#pragma once
// A geometry trigger: points sampled at an increment wherever the moving
// target meets one of the trigger geometries (the acquisition's geometry
// trigger member).
#include "kestrane/model/macquisition.h"

class MGeomTrigger : public MAcquisition {
    DECLARE_SERIAL(MGeomTrigger)
public:
    MGeomTrigger();
    MGeomTrigger(const MGeomTrigger& other);
    ~MGeomTrigger() override;

    // The acquisition's part, "Sampling Increment" and the trigger geometry.
    MGeomTrigger& operator=(const MGeomTrigger& other);
    MGeomTrigger& operator=(const MEntity& other) override;
    MGeomTrigger* MakeNew() const override;
    MGeomTrigger* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    MParamDoubleLength samplingIncrement;
    MParamButton geometryTriggersButton; // edits the trigger geometry

protected:
    void SerializeRecord(EntityRecord& record) override;
};
