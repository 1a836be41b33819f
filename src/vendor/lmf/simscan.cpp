#include "vendor/lmf/simscan.h"

#include "vendor/lmf/simtrackerobject.h"

namespace lmf::sim {

qint32 ShapePoints::Count() {
    Enter("LmfShapePoints", "Count");
    return qint32(items.size());
}

LmfPtr<LmfShapePoint> ShapePoints::Item(int index) {
    Enter("LmfShapePoints", "Item");
    CheckIndex(items, index, "LmfShapePoints");
    return items.at(index);
}

LmfPtr<LmfShapePoint> ShapePoints::Add(double hz, double v, double distance) {
    Enter("LmfShapePoints", "Add");
    items.append(std::make_shared<ShapePoint>(hz, v, distance));
    return items.last();
}

VARIANT_BOOL Perimeter::Flag() {
    Enter("LmfScanPerimeter", "Flag");
    return ToVariantBool(flag);
}

void Perimeter::SetFlag(VARIANT_BOOL value) {
    Enter("LmfScanPerimeter", "SetFlag");
    flag = value != VARIANT_FALSE;
}

LmfPtr<LmfShapePoints> Perimeter::Points() {
    Enter("LmfPerimeterPolygon", "Points");
    return points;
}

qint32 Perimeters::Count() {
    Enter("LmfScanPerimeters", "Count");
    return qint32(items.size());
}

LmfPtr<LmfScanPerimeter> Perimeters::Item(int index) {
    Enter("LmfScanPerimeters", "Item");
    CheckIndex(items, index, "LmfScanPerimeters");
    return items.at(index);
}

LmfPtr<LmfPerimeterPolygon> Perimeters::Add() {
    Enter("LmfScanPerimeters", "Add");
    items.append(std::make_shared<Perimeter>(m_sim));
    return items.last();
}

Region::Region(std::weak_ptr<SimState> state)
    : Node(state), perimeters(std::make_shared<sim::Perimeters>(state)),
      pointSpacing(std::make_shared<RangedDouble>(state, 0.0001, 0.1, 0.001,
                                                  QStringLiteral("RegionPointSpacing"))),
      lineSpacing(std::make_shared<RangedDouble>(state, 0.0001, 0.1, 0.001,
                                                 QStringLiteral("RegionLineSpacing"))),
      growShrinkWidth(std::make_shared<RangedDouble>(state, -0.5, 0.5, 0.0,
                                                     QStringLiteral("GrowShrinkWidth"))) {}

LmfPtr<LmfScanPerimeters> Region::Perimeters() {
    Enter("LmfScanRegion", "Perimeters");
    return perimeters;
}

LmfPtr<LmfRangedDouble> Region::PointSpacing() {
    Enter("LmfScanRegion", "PointSpacing");
    return pointSpacing;
}

LmfPtr<LmfRangedDouble> Region::LineSpacing() {
    Enter("LmfScanRegion", "LineSpacing");
    return lineSpacing;
}

VARIANT_BOOL Region::Flag() {
    Enter("LmfScanRegion", "Flag");
    return ToVariantBool(flag);
}

void Region::SetFlag(VARIANT_BOOL value) {
    Enter("LmfScanRegion", "SetFlag");
    flag = value != VARIANT_FALSE;
}

LmfPtr<LmfRangedDouble> Region::GrowShrinkWidth() {
    Enter("LmfScanRegion", "GrowShrinkWidth");
    return growShrinkWidth;
}

qint32 Regions::Count() {
    Enter("LmfScanRegions", "Count");
    return qint32(items.size());
}

LmfPtr<LmfScanRegion> Regions::Item(int index) {
    Enter("LmfScanRegions", "Item");
    CheckIndex(items, index, "LmfScanRegions");
    return items.at(index);
}

void Regions::Clear() {
    Enter("LmfScanRegions", "Clear");
    items.clear();
}

LmfPtr<LmfScanRegion> Regions::Add() {
    Enter("LmfScanRegions", "Add");
    items.append(std::make_shared<Region>(m_sim));
    return items.last();
}

void Regions::Commit() {
    Enter("LmfScanRegions", "Commit");
    Raise(LmfScanRegionsEvents::kIid, LmfScanRegionsEvents::Changed, {SelfArg(), NoObj()});
}

LmfPtr<LmfShapePoints> Polyline::Points() {
    Enter("LmfPolyline", "Points");
    return points;
}

qint32 Polylines::Count() {
    Enter("LmfPolylines", "Count");
    return qint32(items.size());
}

LmfPtr<LmfPolyline> Polylines::Item(int index) {
    Enter("LmfPolylines", "Item");
    CheckIndex(items, index, "LmfPolylines");
    return items.at(index);
}

LmfPtr<LmfPolyline> Polylines::Add() {
    Enter("LmfPolylines", "Add");
    items.append(std::make_shared<Polyline>(m_sim));
    return items.last();
}

Line::Line(std::weak_ptr<SimState> state)
    : Node(state), polylines(std::make_shared<sim::Polylines>(state)),
      lineToLineMode(std::make_shared<EnumSetting>(state, 0, 2)),
      pointSpacing(std::make_shared<RangedDouble>(state, 0.0001, 0.1, 0.001,
                                                  QStringLiteral("LinePointSpacing"))),
      lineToLineDistance(std::make_shared<RangedDouble>(state, 0.0001, 0.5, 0.01,
                                                        QStringLiteral("LineToLineDistance"))),
      lineWidth(std::make_shared<RangedDouble>(state, 0.0, 0.5, 0.0, QStringLiteral("LineWidth"))) {
}

LmfPtr<LmfPolylines> Line::Polylines() {
    Enter("LmfScanLine", "Polylines");
    return polylines;
}

LmfPtr<LmfEnumSetting> Line::LineToLineMode() {
    Enter("LmfScanLine", "LineToLineMode");
    return lineToLineMode;
}

LmfPtr<LmfRangedDouble> Line::PointSpacing() {
    Enter("LmfScanLine", "PointSpacing");
    return pointSpacing;
}

LmfPtr<LmfRangedDouble> Line::LineToLineDistance() {
    Enter("LmfScanLine", "LineToLineDistance");
    return lineToLineDistance;
}

LmfPtr<LmfRangedDouble> Line::LineWidth() {
    Enter("LmfScanLine", "LineWidth");
    return lineWidth;
}

VARIANT_BOOL Line::Flag() {
    Enter("LmfScanLine", "Flag");
    return ToVariantBool(flag);
}

void Line::SetFlag(VARIANT_BOOL value) {
    Enter("LmfScanLine", "SetFlag");
    flag = value != VARIANT_FALSE;
}

qint32 Lines::Count() {
    Enter("LmfScanLines", "Count");
    return qint32(items.size());
}

LmfPtr<LmfScanLine> Lines::Item(int index) {
    Enter("LmfScanLines", "Item");
    CheckIndex(items, index, "LmfScanLines");
    return items.at(index);
}

void Lines::Clear() {
    Enter("LmfScanLines", "Clear");
    items.clear();
}

LmfPtr<LmfScanLine> Lines::Add() {
    Enter("LmfScanLines", "Add");
    items.append(std::make_shared<Line>(m_sim));
    return items.last();
}

void Lines::Commit() {
    Enter("LmfScanLines", "Commit");
    Raise(LmfScanLinesEvents::kIid, LmfScanLinesEvents::Changed, {SelfArg(), NoObj()});
}

LmfPtr<LmfScanRegions> AreaScanProfile::Regions() {
    Enter("LmfAreaScanProfile", "Regions");
    return regions;
}

// Each region takes the "AreaScanRegion" duration, each line "LineScanLine",
// a ring scan "RingScan".
LmfPtr<LmfDuration> AreaScanProfile::EstimatedDuration() {
    Enter("LmfAreaScanProfile", "EstimatedDuration");
    if (Sim()->answersNothing.remove(QStringLiteral("LmfAreaScanProfile.EstimatedDuration")))
        return nullptr;
    const double perRegion = Sim()->Duration(QStringLiteral("AreaScanRegion")) / 1000.0;
    return std::make_shared<Duration>(perRegion * double(regions->items.size()));
}

LmfPtr<LmfScanLines> LineScanProfile::Lines() {
    Enter("LmfLineScanProfile", "Lines");
    return lines;
}

LmfPtr<LmfDuration> LineScanProfile::EstimatedDuration() {
    Enter("LmfLineScanProfile", "EstimatedDuration");
    const double perLine = Sim()->Duration(QStringLiteral("LineScanLine")) / 1000.0;
    return std::make_shared<Duration>(perLine * double(lines->items.size()));
}

LmfPtr<LmfDuration> RingScanProfile::EstimatedDuration() {
    Enter("LmfRingScanProfile", "EstimatedDuration");
    return std::make_shared<Duration>(Sim()->Duration(QStringLiteral("RingScan")) / 1000.0);
}

LmfPtr<LmfScanFeatures> FeatureScanProfile::Features() {
    Enter("LmfFeatureScanProfile", "Features");
    if (Sim()->answersNothing.remove(QStringLiteral("LmfFeatureScanProfile.Features")))
        return nullptr;
    return features;
}

LmfPtr<LmfDuration> FeatureScanProfile::EstimatedDuration() {
    Enter("LmfFeatureScanProfile", "EstimatedDuration");
    return std::make_shared<Duration>(Sim()->Duration(QStringLiteral("FeatureScan")) / 1000.0);
}

} // namespace lmf::sim
