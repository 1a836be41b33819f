#pragma once
// The LMF objects of the targets: reflectors, scan targets, tips, probes,
// the target list, the target search and the triggers.
#include "vendor/lmf/lmfforward.h"

namespace lmf {

// A target the tracker knows; its kind is found by query. MeasurementTarget is
// the object a measurement or a positioning command takes for it.
class LmfTarget : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTarget";
    inline static const IID kIid{"{F7870B5C-FAA7-40C3-882B-FEA3EB846C54}"};
    virtual QString Name() = 0;
    virtual LmfPtr<LmfTarget> MeasurementTarget() = 0;
};

// A surface measured without a reflector.
class LmfSurfaceTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfSurfaceTarget";
    inline static const IID kIid{"{C4F2498B-0A69-4E03-BD6F-9C75C53504BF}"};
    virtual void Select() = 0;
};

// A sphere of known diameter (length unit).
class LmfSphereTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfSphereTarget";
    inline static const IID kIid{"{5C68156E-9573-4D3E-9A4B-76B4DB947C57}"};
    virtual LmfPtr<LmfDoubleReading> Diameter() = 0;
    virtual void Select() = 0;
};

// A scan target known by its name only.
class LmfPlainScanTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfPlainScanTarget";
    inline static const IID kIid{"{1CD9F146-9F10-4CF2-B52C-A74167F13A22}"};
};

// A scan target with one numeric parameter.
class LmfValueScanTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfValueScanTarget";
    inline static const IID kIid{"{480299CA-1F87-46D7-ABF2-EBFAAF01E111}"};
    virtual LmfPtr<LmfDoubleValue> Parameter() = 0;
};

// The target the feature scan works with.
class LmfCameraScanTarget : public LmfTarget {
public:
    static constexpr const char* kName = "LmfCameraScanTarget";
    inline static const IID kIid{"{53A59B85-4CEB-469C-8FF6-3FD1D1CFE08D}"};
};

// A reflector.
class LmfReflector : public LmfTarget {
public:
    static constexpr const char* kName = "LmfReflector";
    inline static const IID kIid{"{123F643C-A54C-494E-8323-C97A7278B246}"};
    virtual QString ProductName() = 0;
    virtual VARIANT_BOOL Selectable() = 0;
    virtual LmfPtr<LmfDoubleValue> Radius() = 0;
    virtual LmfPtr<LmfDoubleValue> AdmOffset() = 0;
    virtual void Select() = 0;
};

// A probe tip; kinds 2 and 3 answer LmfTipType2 and LmfTipType3. Diameters
// are in the length unit.
class LmfTip : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTip";
    inline static const IID kIid{"{4793FBED-D91D-4BCD-B411-AEE39CFCE9A6}"};
    virtual QString Name() = 0;
    virtual LmfPtr<LmfIntValue> Number() = 0;
    virtual void Select() = 0;
    virtual LmfPtr<LmfStateFlag> Selectable() = 0;
    virtual QString SerialNumber() = 0;
    virtual LmfPtr<LmfDoubleValue> Diameter() = 0;
    virtual LmfPtr<LmfStateFlag> HasShank() = 0;
    virtual LmfPtr<LmfDoubleValue> ShankDiameter() = 0;
};

// A tip the operator selects on the probe (kind 999 to the callers); IsActive
// while it is the probe's selected tip.
class LmfSelectableTip : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfSelectableTip";
    inline static const IID kIid{"{E014F50E-6C09-4667-8834-6BCC320B325A}"};
    virtual QString Name() = 0;
    virtual LmfPtr<LmfStateFlag> IsActive() = 0;
    virtual void Select() = 0;
    virtual void Deactivate() = 0;
};

// Marks a tip of kind 2.
class LmfTipType2 : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTipType2";
    inline static const IID kIid{"{080CCF8F-A4A3-4998-80A5-329368E8715D}"};
};

// Marks a tip of kind 3.
class LmfTipType3 : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTipType3";
    inline static const IID kIid{"{B68ACEB7-4FFB-43FE-8A11-F1E8B8C23353}"};
};

// A probe's tips.
class LmfTips : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTips";
    inline static const IID kIid{"{542EDE51-FD78-448E-A890-D04DA9B1743D}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTip> Item(int index) = 0;
    virtual LmfPtr<LmfTip> Selected() = 0;
};

// A probe's face.
class LmfProbeFace : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfProbeFace";
    inline static const IID kIid{"{C8524EC1-58A8-4BC0-8A42-7BB98CFD4E86}"};
    virtual LmfPtr<LmfIntValue> Id() = 0;
};

// A probe's faces.
class LmfProbeFaces : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfProbeFaces";
    inline static const IID kIid{"{93508599-B4A5-43E9-9A28-B4CC171D549A}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfProbeFace> Item(int index) = 0;
    virtual LmfPtr<LmfProbeFace> Selected() = 0;
};

// A probe's geometry: its ball radius in the length unit.
class LmfProbeGeometry : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfProbeGeometry";
    inline static const IID kIid{"{E6E4818D-861D-4576-813D-2629F0B223FB}"};
    virtual LmfPtr<LmfDoubleValue> Radius() = 0;
};

// A probe.
class LmfProbe : public LmfTarget {
public:
    static constexpr const char* kName = "LmfProbe";
    inline static const IID kIid{"{E46075B2-C598-4BA0-846E-0A82BF9ACB3D}"};
    virtual QString ProductName() = 0;
    virtual QString SerialNumber() = 0;
    virtual VARIANT_BOOL Selectable() = 0;
    virtual LmfPtr<LmfIntValue> Status() = 0;
    virtual LmfPtr<LmfTips> Tips() = 0;
    virtual LmfPtr<LmfProbeFaces> Faces() = 0;
    virtual LmfPtr<LmfProbeGeometry> Geometry() = 0;
    virtual void Select() = 0;
};

// The tracker's targets; raises LmfTargetsEvents.
class LmfTargets : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTargets";
    inline static const IID kIid{"{8577E078-7AEC-4171-BAAA-5DE164233891}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTarget> Item(int index) = 0;
    virtual LmfPtr<LmfTarget> Selected() = 0;
    virtual LmfPtr<LmfTarget> PreSelected() = 0;
    virtual LmfPtr<LmfTarget> FindByName(const QString& name) = 0;
    // The target the tracker falls back on (its standard reflector), or null.
    virtual LmfPtr<LmfTarget> Fallback() = 0;
    // The measurement target of the target of that name, or null; the key is
    // passed on to the controller.
    virtual LmfPtr<LmfTarget> GetMeasurementTarget(const QString& name, const QString& key) = 0;
};

// Searches for a target around the head's direction, the seed distance and radius in
// the length unit, the time-out in milliseconds; raises LmfTargetSearchEvents.
class LmfTargetSearch : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTargetSearch";
    inline static const IID kIid{"{0D8EB859-3C00-4457-AF7F-E0E9E81339FF}"};
    virtual LmfPtr<LmfRangedDouble> SeedDistance() = 0;
    virtual LmfPtr<LmfRangedDouble> Radius() = 0;
    virtual LmfPtr<LmfRangedDouble> Timeout() = 0;
    virtual void Start() = 0;
    virtual void Stop() = 0;
};

// What a trigger reports: State 2 pressed, the button's index.
class LmfTriggerEvent : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTriggerEvent";
    inline static const IID kIid{"{1EF47644-EC1C-4176-9F17-C27A21F4E93D}"};
    virtual qint32 State() = 0;
    virtual qint32 ButtonIndex() = 0;
};

// A trigger source.
class LmfTrigger : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTrigger";
    inline static const IID kIid{"{26E8427E-05B2-46D0-94FA-DE96C424304E}"};
    virtual QString Name() = 0;
    virtual LmfPtr<LmfBoolSetting> Enabled() = 0;
};

// The trigger sources; raises LmfTriggersEvents.
class LmfTriggers : public virtual LmfUnknown {
public:
    static constexpr const char* kName = "LmfTriggers";
    inline static const IID kIid{"{311E3539-8CBC-42DD-9F9B-2BE05BC9B98C}"};
    virtual qint32 Count() = 0;
    virtual LmfPtr<LmfTrigger> Item(int index) = 0;
};

} // namespace lmf
