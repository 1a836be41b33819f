#pragma once
// The simulated scan profiles with their regions and lines on the controller.
#include "vendor/lmf/simmeasurement.h"

namespace lmf::sim {

class Duration : public LmfDuration {
public:
    explicit Duration(double seconds) : m_seconds(seconds) {}
    double TotalHours() override { return m_seconds / 3600.0; }
    qint32 Minutes() override { return qint32(m_seconds / 60.0) % 60; }
    qint32 Seconds() override { return qint32(m_seconds) % 60; }
    qint32 Milliseconds() override { return qint32(m_seconds * 1000.0) % 1000; }
    double TotalSeconds() override { return m_seconds; }

private:
    double m_seconds;
};

class ShapePoint : public LmfShapePoint {
public:
    ShapePoint(double hz, double v, double d)
        : m_hz(std::make_shared<Reading>(hz)), m_v(std::make_shared<Reading>(v)),
          m_d(std::make_shared<Reading>(d)) {}
    LmfPtr<LmfDoubleReading> Hz() override { return m_hz; }
    LmfPtr<LmfDoubleReading> V() override { return m_v; }
    LmfPtr<LmfDoubleReading> Distance() override { return m_d; }

private:
    LmfPtr<LmfDoubleReading> m_hz, m_v, m_d;
};

class ShapePoints : public Node, public LmfShapePoints {
public:
    using Node::Node;
    qint32 Count() override;
    LmfPtr<LmfShapePoint> Item(int index) override;
    LmfPtr<LmfShapePoint> Add(double hz, double v, double distance) override;
    QList<std::shared_ptr<ShapePoint>> items;
};

class Perimeter : public Node, public LmfScanPerimeter {
public:
    explicit Perimeter(std::weak_ptr<SimState> state)
        : Node(state), points(std::make_shared<ShapePoints>(state)) {}
    VARIANT_BOOL Flag() override;
    void SetFlag(VARIANT_BOOL value) override;
    LmfPtr<LmfShapePoints> Points() override;
    bool flag = true;
    std::shared_ptr<ShapePoints> points;
};

class Perimeters : public Node, public LmfScanPerimeters {
public:
    using Node::Node;
    qint32 Count() override;
    LmfPtr<LmfScanPerimeter> Item(int index) override;
    LmfPtr<LmfScanPerimeter> Add() override;
    QList<std::shared_ptr<Perimeter>> items;
};

class Region : public Node, public LmfScanRegion {
public:
    explicit Region(std::weak_ptr<SimState> state);
    LmfPtr<LmfScanPerimeters> Perimeters() override;
    LmfPtr<LmfRangedDouble> PointSpacing() override;
    LmfPtr<LmfRangedDouble> LineSpacing() override;
    VARIANT_BOOL Flag() override;
    void SetFlag(VARIANT_BOOL value) override;
    LmfPtr<LmfRangedDouble> GrowShrinkWidth() override;

    std::shared_ptr<sim::Perimeters> perimeters;
    std::shared_ptr<RangedDouble> pointSpacing, lineSpacing, growShrinkWidth;
    bool flag = true;
};

class Regions : public Source, public LmfScanRegions {
public:
    explicit Regions(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        OfferEvents(LmfScanRegionsEvents::kIid);
    }
    qint32 Count() override;
    LmfPtr<LmfScanRegion> Item(int index) override;
    void Clear() override;
    LmfPtr<LmfScanRegion> Add() override;
    void Commit() override;
    QList<std::shared_ptr<Region>> items;
};

class Polyline : public Node, public LmfPolyline {
public:
    explicit Polyline(std::weak_ptr<SimState> state)
        : Node(state), points(std::make_shared<ShapePoints>(state)) {}
    LmfPtr<LmfShapePoints> Points() override;
    std::shared_ptr<ShapePoints> points;
};

class Polylines : public Node, public LmfPolylines {
public:
    using Node::Node;
    qint32 Count() override;
    LmfPtr<LmfPolyline> Item(int index) override;
    LmfPtr<LmfPolyline> Add() override;
    QList<std::shared_ptr<Polyline>> items;
};

class Line : public Node, public LmfScanLine {
public:
    explicit Line(std::weak_ptr<SimState> state);
    LmfPtr<LmfPolylines> Polylines() override;
    LmfPtr<LmfEnumSetting> LineToLineMode() override;
    LmfPtr<LmfRangedDouble> PointSpacing() override;
    LmfPtr<LmfRangedDouble> LineToLineDistance() override;
    LmfPtr<LmfRangedDouble> LineWidth() override;
    VARIANT_BOOL Flag() override;
    void SetFlag(VARIANT_BOOL value) override;

    std::shared_ptr<sim::Polylines> polylines;
    std::shared_ptr<EnumSetting> lineToLineMode;
    std::shared_ptr<RangedDouble> pointSpacing, lineToLineDistance, lineWidth;
    bool flag = true;
};

class Lines : public Source, public LmfScanLines {
public:
    explicit Lines(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        OfferEvents(LmfScanLinesEvents::kIid);
    }
    qint32 Count() override;
    LmfPtr<LmfScanLine> Item(int index) override;
    void Clear() override;
    LmfPtr<LmfScanLine> Add() override;
    void Commit() override;
    QList<std::shared_ptr<Line>> items;
};

class AreaScanProfile : public Profile, public LmfAreaScanProfile {
public:
    explicit AreaScanProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Area Scan")), regions(Make<sim::Regions>(state)) {}
    LmfPtr<LmfScanRegions> Regions() override;
    LmfPtr<LmfDuration> EstimatedDuration() override;
    std::shared_ptr<sim::Regions> regions;
};

class LineScanProfile : public Profile, public LmfLineScanProfile {
public:
    explicit LineScanProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Line Scan")), lines(Make<sim::Lines>(state)) {}
    LmfPtr<LmfScanLines> Lines() override;
    LmfPtr<LmfDuration> EstimatedDuration() override;
    std::shared_ptr<sim::Lines> lines;
};

class RingScanProfile : public Profile, public LmfRingScanProfile {
public:
    explicit RingScanProfile(std::weak_ptr<SimState> state)
        : Profile(std::move(state), QStringLiteral("Ring Scan")) {}
    LmfPtr<LmfDuration> EstimatedDuration() override;
};

class FeatureScanProfile : public Profile, public LmfFeatureScanProfile {
public:
    explicit FeatureScanProfile(std::weak_ptr<SimState> state)
        : Profile(std::move(state), QStringLiteral("Feature Scan")) {}
};

} // namespace lmf::sim
