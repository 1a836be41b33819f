#pragma once
// Edge points: a ball reflector moved towards the edge plane (the
// acquisition's projection plane) until it touches; the samples of each
// contact give a point on the edge.
#include "kestrane/model/macquisition.h"
#include "ostwick/edgepoints.h"

class MEdgePoints : public MAcquisition {
    DECLARE_SERIAL(MEdgePoints)
public:
    MEdgePoints();
    MEdgePoints(const MEdgePoints& other);
    ~MEdgePoints() override;

    // The acquisition's part, the three cells below, the edge plane and the
    // edge points.
    MEdgePoints& operator=(const MEdgePoints& other);
    MEdgePoints& operator=(const MEntity& other) override;
    MEdgePoints* MakeNew() const override;
    MEdgePoints* MakeNewCopy() const override;
    bool BuildGrid(CGridCtrl& grid, int editable, int dragAndDrop) override;
    bool GetDataFromGrid(CGridCtrl& grid) override;
    bool GetDescription(QStringList& lines) override;
    void SetNamesForTranslation() override;

    EdgePoints edgePoints;
    MParamDouble stableTime; // seconds
    MParamDoubleLength stableSpace;
    MParamButton edgePlaneButton; // defines the edge plane

protected:
    // The edge plane's record stands before the version byte.
    void SerializeRecord(EntityRecord& record) override;
};
