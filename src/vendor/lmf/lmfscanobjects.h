#pragma once
// The LMF objects of the scans: the estimate, shapes, perimeters, filters,
// regions, lines and the scan profiles.
#include "vendor/lmf/lmfforward.h"

namespace lmf {

// How long a scan is expected to take.
class LmfDuration : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfDuration";
    inline static const IID kIid{"{D273CCDD-104D-4AF5-BFDE-7A505E5A4962}"};
    virtual double TotalHours() = 0;
    virtual qint32 Minutes() = 0;
    virtual qint32 Seconds() = 0;
    virtual qint32 Milliseconds() = 0;
    virtual double TotalSeconds() = 0;
};

// A point of a perimeter or polyline: Hz, V in the angle unit, Distance in the length unit.
class LmfShapePoint : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfShapePoint";
    inline static const IID kIid{"{EBC0C46D-6CDB-413D-B2DA-5748576A5208}"};
    virtual LmfPtr<LmfDoubleReading> Hz() = 0;
    virtual LmfPtr<LmfDoubleReading> V() = 0;
    virtual LmfPtr<LmfDoubleReading> Distance() = 0;
};

// The points of a perimeter or polyline.
class LmfShapePoints : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfShapePoints";
    inline static const IID kIid{"{0C826D99-CA80-4A1F-97A6-EED1EAE0C1B6}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfShapePoint> Item(int index) = 0;
    virtual LmfPtr<LmfShapePoint> Add(double hz, double v, double distance) = 0;
};

// A perimeter of a scan region; its points are those of its polygon kind.
class LmfScanPerimeter : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanPerimeter";
    inline static const IID kIid{"{4F6A98F3-2352-43DB-87FD-28ED5BF4B507}"};
    virtual VARIANT_BOOL Flag() = 0;
    virtual void SetFlag(VARIANT_BOOL value) = 0;
};

// A perimeter seen as a closed polygon.
class LmfPerimeterPolygon : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPerimeterPolygon";
    inline static const IID kIid{"{CB62229F-3984-466A-B9D9-F02006DEC91E}"};
    virtual LmfPtr<LmfShapePoints> Points() = 0;
};

// A region's perimeters; Add returns the new one as its polygon.
class LmfScanPerimeters : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanPerimeters";
    inline static const IID kIid{"{C6C985F5-7BC4-4D66-AD7D-B58CAAA17D97}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfScanPerimeter> Item(int index) = 0;
    virtual LmfPtr<LmfPerimeterPolygon> Add() = 0;
};

// A filter of the area scan; its kind is found by query.
class LmfScanFilter : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanFilter";
    inline static const IID kIid{"{ABEA2C12-F117-407E-843B-07F58232647A}"};
    virtual QString Name() = 0;
};

// The area scan's filters.
class LmfScanFilters : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanFilters";
    inline static const IID kIid{"{6CB4A5C1-9032-44EF-986A-F0BE30428997}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfScanFilter> Item(int index) = 0;
};

// Drops points seen at a flatter angle than its limit (angle unit).
class LmfAngleOfIncidenceFilter : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfAngleOfIncidenceFilter";
    inline static const IID kIid{"{B8AE9D87-0635-4ABC-AEF0-5A213C92AC15}"};
    virtual LmfPtr<LmfRangedDouble> Limit() = 0;
};

// Drops points whose signal is below its level, when enabled.
class LmfSignalFilter : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfSignalFilter";
    inline static const IID kIid{"{AB997995-9059-40E8-A864-5A64089823EA}"};
    virtual LmfPtr<LmfBoolSetting> Enabled() = 0;
    virtual LmfPtr<LmfRangedDouble> Level() = 0;
};

// A scan region and its settings, metres.
class LmfScanRegion : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanRegion";
    inline static const IID kIid{"{D6067EBE-5340-400F-B9D9-1441B4262E46}"};
    virtual LmfPtr<LmfScanPerimeters> Perimeters() = 0;
    virtual LmfPtr<LmfRangedDouble> PointSpacing() = 0;
    virtual LmfPtr<LmfRangedDouble> LineSpacing() = 0;
    virtual VARIANT_BOOL Flag() = 0;
    virtual void SetFlag(VARIANT_BOOL value) = 0;
    virtual LmfPtr<LmfRangedDouble> GrowShrinkWidth() = 0;
};

// The regions of the "Area Scan" profile; Add returns the new region, Commit stores the list;
// raises LmfScanRegionsEvents.
class LmfScanRegions : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanRegions";
    inline static const IID kIid{"{760EFBFA-A69C-4B0D-B3D7-657428A56E87}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfScanRegion> Item(int index) = 0;
    virtual void Clear() = 0;
    virtual LmfPtr<LmfScanRegion> Add() = 0;
    virtual void Commit() = 0;
};

// One polyline of a scan line.
class LmfPolyline : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPolyline";
    inline static const IID kIid{"{B6462DF6-496E-46AA-BEC4-F9665BE65C05}"};
    virtual LmfPtr<LmfShapePoints> Points() = 0;
};

// A scan line's polylines; Add returns the new one.
class LmfPolylines : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfPolylines";
    inline static const IID kIid{"{08CF1131-5AA1-48BA-9B42-5E16ADC44A37}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfPolyline> Item(int index) = 0;
    virtual LmfPtr<LmfPolyline> Add() = 0;
};

// A scan line and its settings, metres; LineToLineMode 1 when a line-to-line distance is in use.
class LmfScanLine : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanLine";
    inline static const IID kIid{"{90F9AD0F-20C6-4498-96C7-BA3EDDFE6D09}"};
    virtual LmfPtr<LmfPolylines> Polylines() = 0;
    virtual LmfPtr<LmfEnumSetting> LineToLineMode() = 0;
    virtual LmfPtr<LmfRangedDouble> PointSpacing() = 0;
    virtual LmfPtr<LmfRangedDouble> LineToLineDistance() = 0;
    virtual LmfPtr<LmfRangedDouble> LineWidth() = 0;
    virtual VARIANT_BOOL Flag() = 0;
    virtual void SetFlag(VARIANT_BOOL value) = 0;
};

// The lines of the "Line Scan" profile; Add returns the new line, Commit stores the list; raises
// LmfScanLinesEvents.
class LmfScanLines : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanLines";
    inline static const IID kIid{"{D8DEAF2F-8520-45E8-8CAF-07BCA5209B95}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfScanLine> Item(int index) = 0;
    virtual void Clear() = 0;
    virtual LmfPtr<LmfScanLine> Add() = 0;
    virtual void Commit() = 0;
};

// "Area Scan"; Accuracy 0 precise, 1 standard, 2 fast.
class LmfAreaScanProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfAreaScanProfile";
    inline static const IID kIid{"{C7B8BEEA-2267-4EB7-929E-29C5D9BC8889}"};
    virtual LmfPtr<LmfScanRegions> Regions() = 0;
    virtual LmfPtr<LmfDuration> EstimatedDuration() = 0;
    virtual LmfPtr<LmfEnumSetting> Accuracy() = 0;
    virtual LmfPtr<LmfScanFilters> Filters() = 0;
};

// "Line Scan".
class LmfLineScanProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfLineScanProfile";
    inline static const IID kIid{"{AFFD57B7-E30B-4F95-806D-765E41B679DB}"};
    virtual LmfPtr<LmfScanLines> Lines() = 0;
    virtual LmfPtr<LmfDuration> EstimatedDuration() = 0;
};

// "Ring Scan": zenith limits in the angle unit, spacings and reference
// distance in the length unit.
class LmfRingScanProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfRingScanProfile";
    inline static const IID kIid{"{DE949260-547A-4530-9B70-9CE841E8ED06}"};
    virtual LmfPtr<LmfRangedDouble> MinimumZenith() = 0;
    virtual LmfPtr<LmfRangedDouble> MaximumZenith() = 0;
    virtual LmfPtr<LmfRangedDouble> RingSpacing() = 0;
    virtual LmfPtr<LmfRangedDouble> PointSpacing() = 0;
    virtual LmfPtr<LmfRangedDouble> ReferenceDistance() = 0;
    virtual LmfPtr<LmfDuration> EstimatedDuration() = 0;
};

// The features a "Feature Scan" profile scans; only their count is asked for.
class LmfScanFeatures : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfScanFeatures";
    inline static const IID kIid{"{6F1C2E4B-3A7D-4E21-9B58-0D2C7A4F1E63}"};
    virtual qint32 Count() = 0;
};

// "Feature Scan": its features and its estimated duration.
class LmfFeatureScanProfile : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfFeatureScanProfile";
    inline static const IID kIid{"{0A6A16BA-6FA0-4789-9D3F-2B487454F79E}"};
    virtual LmfPtr<LmfScanFeatures> Features() = 0;
    virtual LmfPtr<LmfDuration> EstimatedDuration() = 0;
};

} // namespace lmf
