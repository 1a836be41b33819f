#pragma once
// The cells the discrete and the stable point both carry: the PPM tolerance,
// front/back and how its points are sent, and the auto-outlier rejection
// with its threshold. Each class declares them; these bodies copy, name and
// record them once for both.
#include "kestrane/model/entityrecord.h"
#include "kestrane/model/modeltext.h"

namespace PointCells {

template <class Point> void Copy(Point& to, const Point& from) {
    to.ppmTolerance = from.ppmTolerance;
    to.frontBack = from.frontBack;
    to.sendFtBkPointsAs = from.sendFtBkPointsAs;
    to.autoOutlierRejection = from.autoOutlierRejection;
    to.autoOutlierThreshold = from.autoOutlierThreshold;
}

template <class Point> void Name(Point& point) {
    using ModelText::Tr;
    point.ppmTolerance.SetName(Tr("PPM Tolerance"));
    point.frontBack.SetName(Tr("Front/Back"));
    point.autoOutlierRejection.SetName(Tr("Auto-Outlier Rejection"));
    point.autoOutlierThreshold.SetName(Tr("Auto-Outlier Threshold (Sigma)"));
    point.sendFtBkPointsAs.SetText(Tr("Send Ft/Bk Points As "), ModelText::SendFtBkOptions());
}

// The record's first cells after its version: records of version 0 kept
// the point count here (later ones in the acquisition's part), sampling on
// the controller came with version 2.
template <class Point> void RecordLeading(EntityRecord& record, Point& point, BYTE version) {
    if (version == 0)
        record.Cell(point.points);
    record.Cell(point.ppmTolerance);
    record.Cell(point.frontBack);
    if (version >= 2)
        record.Cell(point.sampleOnController);
}

} // namespace PointCells
