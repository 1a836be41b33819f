/*
 * Holds the settings of the simulated scans as a tree of shared objects: a profile owns its
 * regions or lines, these own perimeters or polylines, and those own the shape points. The
 * accessors defined here return the object held in the member, not a new one, so a caller and the
 * simulator work on the same settings. The planning code, AreaGrid and LineStripes, walks the
 * public fields directly instead of going through the interface methods. Classes with a Node,
 * Source or Profile base carry a weak pointer to the SimState, and their inline methods call Enter
 * before they answer.
 */
#pragma once
// The simulated scan profiles with their regions and lines on the controller.
#include "vendor/lmf/simmeasurement.h"

namespace lmf::sim {

// TotalHours and TotalSeconds give the whole length, while the other three give only the part left
// within the next larger unit. For 3725.5 seconds, TotalHours is about 1.035, Minutes is 62 % 60 =
// 2, Seconds is 5 and Milliseconds is 500.
class Duration : public LmfDuration {
public:
    explicit Duration(double seconds) : m_seconds(seconds) {}
    double TotalHours() override { return m_seconds / 3600.0; }
    qint32 Minutes() override { return qint32(m_seconds / 60.0) % 60; }
    qint32 Seconds() override { return qint32(m_seconds) % 60; }
    // The whole length in milliseconds has to fit a qint32 before the remainder is taken, so this
    // holds for lengths up to about 2,147,483 seconds, or 24 days.
    qint32 Milliseconds() override { return qint32(m_seconds * 1000.0) % 1000; }
    double TotalSeconds() override { return m_seconds; }

private:
    double m_seconds;
};

// Has no link to the SimState, so its accessors make no Enter call. The three readings are made
// once, and every call returns the same ones.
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
    // The order is the shape: each edge runs from one item to the next. A perimeter needs three
    // points and a polyline two, or the planning passes over it.
    QList<std::shared_ptr<ShapePoint>> items;
};

// One object serves two interfaces: Perimeters::Add returns it as a polygon to be filled with
// points, Perimeters::Item as a perimeter of the list.
class Perimeter : public Node, public LmfScanPerimeter, public LmfPerimeterPolygon {
public:
    // The state is copied into Node, not moved, because the points need it afterwards.
    explicit Perimeter(std::weak_ptr<SimState> state)
        : Node(state), points(std::make_shared<ShapePoints>(state)) {}
    VARIANT_BOOL Flag() override;
    void SetFlag(VARIANT_BOOL value) override;
    LmfPtr<LmfShapePoints> Points() override;
    // AreaGrid skips a perimeter whose flag is false, so its points count neither for the grid's
    // extent nor for the mean distance.
    bool flag = true;
    std::shared_ptr<ShapePoints> points;
};

class Perimeters : public Node, public LmfScanPerimeters {
public:
    using Node::Node;
    qint32 Count() override;
    LmfPtr<LmfScanPerimeter> Item(int index) override;
    LmfPtr<LmfPerimeterPolygon> Add() override;
    // A grid point is scanned when at least one of the perimeters covers it. The order matters
    // too: AreaGrid lays each shape on from the last vertex of the one used before it, so after a
    // vertex at 350 degrees a next one at 5 is taken as 365.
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

    // The sim:: is needed because the method Perimeters hides the class of the same name inside
    // this scope.
    std::shared_ptr<sim::Perimeters> perimeters;
    // Spacings are lengths. AreaGrid turns them into angles at the mean distance of the vertices,
    // so 0.01 m at 10 m becomes a step of 0.001 rad; pointSpacing steps the horizontal angle and
    // lineSpacing the vertical one. If either is zero, the region gets no grid lines.
    std::shared_ptr<RangedDouble> pointSpacing, lineSpacing, growShrinkWidth;
    bool flag = true;
};

class Regions : public Source, public LmfScanRegions {
public:
    explicit Regions(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        // Names the event interface that sinks can connect to on this collection.
        OfferEvents(LmfScanRegionsEvents::kIid);
    }
    qint32 Count() override;
    LmfPtr<LmfScanRegion> Item(int index) override;
    void Clear() override;
    LmfPtr<LmfScanRegion> Add() override;
    void Commit() override;
    QList<std::shared_ptr<Region>> items;
};

// An open path: unlike a perimeter, it has no edge from the last point back to the first, and
// LineStripes lays out each polyline without regard to the one before.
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
    // Each polyline with at least two points becomes one stripe, numbered in list order; shorter
    // ones use up no number.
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
    // LineStripes walks the path in steps of pointSpacing, and plans nothing when it is zero or
    // less. Long paths get a wider step: 500 m at 0.001 m would be 500,000 points, so the step
    // becomes 500 / 250,000 = 0.002 m.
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

// The filter list hands this out as a plain LmfScanFilter; the limit is reached through the second
// interface of the same object.
class AngleOfIncidenceFilter : public Node, public LmfScanFilter, public LmfAngleOfIncidenceFilter {
public:
    // The limit starts at 80 within a range of 0 to 90.
    explicit AngleOfIncidenceFilter(std::weak_ptr<SimState> state)
        : Node(state), limit(std::make_shared<RangedDouble>(state, 0.0, 90.0, 80.0,
                                                            QStringLiteral("IncidenceLimit"))) {}
    QString Name() override {
        Enter("LmfScanFilter", "Name");
        return QStringLiteral("Angle of Incidence");
    }
    LmfPtr<LmfRangedDouble> Limit() override {
        Enter("LmfAngleOfIncidenceFilter", "Limit");
        return limit;
    }
    std::shared_ptr<RangedDouble> limit;
};

// Works like the incidence filter, with a switch of its own beside the level, which starts at 10
// within 0 to 100.
class SignalFilter : public Node, public LmfScanFilter, public LmfSignalFilter {
public:
    explicit SignalFilter(std::weak_ptr<SimState> state)
        : Node(state), enabled(Make<BoolSetting>(state, QStringLiteral("Signal Filter"), false)),
          level(std::make_shared<RangedDouble>(state, 0.0, 100.0, 10.0,
                                               QStringLiteral("SignalLevel"))) {}
    QString Name() override {
        Enter("LmfScanFilter", "Name");
        return QStringLiteral("Signal");
    }
    LmfPtr<LmfBoolSetting> Enabled() override {
        Enter("LmfSignalFilter", "Enabled");
        return enabled;
    }
    LmfPtr<LmfRangedDouble> Level() override {
        Enter("LmfSignalFilter", "Level");
        return level;
    }
    std::shared_ptr<BoolSetting> enabled;
    std::shared_ptr<RangedDouble> level;
};

class Filters : public Node, public LmfScanFilters {
public:
    // The set of filters is fixed here: index 0 is the incidence filter and index 1 the signal
    // filter, so changing this order changes what Item returns.
    explicit Filters(std::weak_ptr<SimState> state)
        : Node(state), items{std::make_shared<AngleOfIncidenceFilter>(state),
                             std::make_shared<SignalFilter>(state)} {}
    qint32 Count() override {
        Enter("LmfScanFilters", "Count");
        return qint32(items.size());
    }
    LmfPtr<LmfScanFilter> Item(int index) override {
        Enter("LmfScanFilters", "Item");
        // Has to come before at(), which gives the caller no error it could handle for an index
        // outside the list.
        CheckIndex(items, index, "LmfScanFilters");
        return items.at(index);
    }
    QList<std::shared_ptr<LmfScanFilter>> items;
};

class AreaScanProfile : public Profile, public LmfAreaScanProfile {
public:
    // The state is passed on by copy throughout, since each later initializer still needs it after
    // the base class has taken its own.
    explicit AreaScanProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Area Scan")), regions(Make<sim::Regions>(state)),
          accuracy(std::make_shared<EnumSetting>(state, LmfAccuracy::Standard, 3)),
          filters(std::make_shared<sim::Filters>(state)) {}
    LmfPtr<LmfScanRegions> Regions() override;
    LmfPtr<LmfDuration> EstimatedDuration() override;
    LmfPtr<LmfEnumSetting> Accuracy() override {
        Enter("LmfAreaScanProfile", "Accuracy");
        return accuracy;
    }
    LmfPtr<LmfScanFilters> Filters() override {
        Enter("LmfAreaScanProfile", "Filters");
        return filters;
    }
    std::shared_ptr<sim::Regions> regions;
    std::shared_ptr<EnumSetting> accuracy;
    std::shared_ptr<sim::Filters> filters;
};

class LineScanProfile : public Profile, public LmfLineScanProfile {
public:
    explicit LineScanProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Line Scan")), lines(Make<sim::Lines>(state)) {}
    LmfPtr<LmfScanLines> Lines() override;
    LmfPtr<LmfDuration> EstimatedDuration() override;
    std::shared_ptr<sim::Lines> lines;
};

// Needs no drawn shape: the scan is described by a zenith band and spacings alone. The band starts
// as 30 to 150, which is 60 either side of the horizontal at 90.
class RingScanProfile : public Profile, public LmfRingScanProfile {
public:
    explicit RingScanProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Ring Scan")),
          minimumZenith(Ranged(state, 0.0, 180.0, 30.0, "MinimumZenith")),
          maximumZenith(Ranged(state, 0.0, 180.0, 150.0, "MaximumZenith")),
          ringSpacing(Ranged(state, 0.0001, 1.0, 0.01, "RingSpacing")),
          pointSpacing(Ranged(state, 0.0001, 0.1, 0.001, "RingPointSpacing")),
          referenceDistance(Ranged(state, 0.0, 80.0, 5.0, "ReferenceDistance")) {}
    LmfPtr<LmfRangedDouble> MinimumZenith() override {
        Enter("LmfRingScanProfile", "MinimumZenith");
        return minimumZenith;
    }
    LmfPtr<LmfRangedDouble> MaximumZenith() override {
        Enter("LmfRingScanProfile", "MaximumZenith");
        return maximumZenith;
    }
    LmfPtr<LmfRangedDouble> RingSpacing() override {
        Enter("LmfRingScanProfile", "RingSpacing");
        return ringSpacing;
    }
    LmfPtr<LmfRangedDouble> PointSpacing() override {
        Enter("LmfRingScanProfile", "PointSpacing");
        return pointSpacing;
    }
    LmfPtr<LmfRangedDouble> ReferenceDistance() override {
        Enter("LmfRingScanProfile", "ReferenceDistance");
        return referenceDistance;
    }
    LmfPtr<LmfDuration> EstimatedDuration() override;
    std::shared_ptr<RangedDouble> minimumZenith, maximumZenith, ringSpacing, pointSpacing,
        referenceDistance;

private:
    // Static, so the constructor can call it while the members are still being initialized. The
    // arguments go low, high, then starting value; swapping them would still compile.
    static std::shared_ptr<RangedDouble> Ranged(const std::weak_ptr<SimState>& state, double low,
                                                double high, double value, const char* setting) {
        return std::make_shared<RangedDouble>(state, low, high, value,
                                              QString::fromLatin1(setting));
    }
};

class ScanFeatures : public Node, public LmfScanFeatures {
public:
    explicit ScanFeatures(std::weak_ptr<SimState> state) : Node(std::move(state)) {}
    qint32 Count() override {
        Enter("LmfScanFeatures", "Count");
        return count;
    }
    // Just a number to report: no feature objects stand behind it.
    qint32 count = 1;
};

// Its measurement takes the "FeatureScan" duration and delivers nothing.
class FeatureScanProfile : public Profile, public LmfFeatureScanProfile {
public:
    explicit FeatureScanProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Feature Scan")),
          features(std::make_shared<ScanFeatures>(state)) {}
    LmfPtr<LmfScanFeatures> Features() override;
    LmfPtr<LmfDuration> EstimatedDuration() override;
    std::shared_ptr<ScanFeatures> features;
};

} // namespace lmf::sim
