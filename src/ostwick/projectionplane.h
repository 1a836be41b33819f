#pragma once
// A plane onto which measured points are projected; also the planes of a
// 3-plane point and the edge plane of an edge-points acquisition.
#include "ostwick/planeholder.h"

class ProjectionPlane : public PlaneHolder {
    DECLARE_SERIAL(ProjectionPlane)
public:
    ProjectionPlane() = default;
    ProjectionPlane(const ProjectionPlane&) = default;
    ProjectionPlane& operator=(const ProjectionPlane&) = default;

    // The record is the shared plane record alone.
    void Serialize(CArchive& ar) override;
};
