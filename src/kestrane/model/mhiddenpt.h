#pragma once
// A hidden point: a point out of the beam's sight, measured through a probe
// of known length and offsets and sampled on the controller for a measure
// time.
#include "kestrane/model/msinglept.h"

class MHiddenPt : public MSinglePt {
    DECLARE_SERIAL(MHiddenPt)
public:
    MHiddenPt();
    MHiddenPt(const MHiddenPt& other);
    ~MHiddenPt() override;

    // The discrete point's part, the three offsets and the measure time,
    // sampling at 100 Hz for that time, then "Send Measured Pts.".
    MHiddenPt& operator=(const MHiddenPt& other);
    MHiddenPt& operator=(const MEntity& other) override;
    MHiddenPt* MakeNew() const override;
    MHiddenPt* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    // The discrete point's own cells keep their names.
    void SetNamesForTranslation() override;

    MParamDoubleLength bToMeasPoint; // shown as "Bottom Pt. Offset" once translated
    MParamDoubleLength planarOffset;
    MParamDoubleLength radialOffset;
    MParamDouble measureTime; // seconds
    MParamBool sendMeasuredPts;

protected:
    void SerializeRecord(EntityRecord& record) override;
};
