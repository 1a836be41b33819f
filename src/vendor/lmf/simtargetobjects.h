#pragma once
// The simulated tracker's targets: reflectors, scan targets, tips, probes,
// the target list and search, and the triggers.
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simnodes.h"

#include <QList>
#include <QPair>
#include <deque>
#include <optional>

namespace lmf::sim {

// A target as the simulator itself knows it: its name read without a call,
// so that the script reaches it whether or not a driver is connected.
class OwnNamed {
public:
    virtual ~OwnNamed() = default;
    virtual const QString& OwnName() const = 0;
};

class Reflector : public Node, public LmfReflector, public OwnNamed {
public:
    Reflector(std::weak_ptr<SimState> state, QString name, double radius);
    const QString& OwnName() const override { return m_name; }
    QString Name() override;
    QString ProductName() override;
    VARIANT_BOOL Selectable() override;
    LmfPtr<LmfDoubleValue> Radius() override;
    LmfPtr<LmfDoubleValue> AdmOffset() override;
    LmfPtr<LmfTarget> MeasurementTarget() override;
    void Select() override;

private:
    QString m_name;
    std::shared_ptr<DoubleValue> m_radius, m_admOffset;
};

class Tip : public Node, public LmfTip {
public:
    Tip(std::weak_ptr<SimState> state, QString name, qint32 number);
    QString Name() override {
        Enter("LmfTip", "Name");
        return m_name;
    }
    LmfPtr<LmfIntValue> Number() override {
        Enter("LmfTip", "Number");
        return m_number;
    }
    void Select() override;
    LmfPtr<LmfStateFlag> Selectable() override;
    QString SerialNumber() override;
    LmfPtr<LmfDoubleValue> Diameter() override;
    LmfPtr<LmfStateFlag> HasShank() override;
    LmfPtr<LmfDoubleValue> ShankDiameter() override;

    bool selectable = true;
    double diameter = 0.0;      // metres
    double shankDiameter = 0.0; // metres; 0: no shank
    // The name, read without a recorded call.
    const QString& OwnName() const { return m_name; }

private:
    QString m_name;
    std::shared_ptr<IntValue> m_number;
};

// A tip the operator selects on the probe; Deactivate leaves the probe without one.
class SelectableTip : public Tip, public LmfSelectableTip {
public:
    using Tip::Tip;
    QString Name() override { return Tip::Name(); }
    void Select() override { Tip::Select(); }
    LmfPtr<LmfStateFlag> IsActive() override;
    void Deactivate() override;
};

// What a scan target hands to measurements and positioning: an object of its
// own, named as the target, which is not the target in the tracker's list.
class MeasuredTarget : public Node, public LmfTarget {
public:
    MeasuredTarget(std::weak_ptr<SimState> state, QString name)
        : Node(std::move(state)), m_name(std::move(name)) {}
    QString Name() override {
        Enter("LmfTarget", "Name");
        return m_name;
    }
    LmfPtr<LmfTarget> MeasurementTarget() override {
        Enter("LmfTarget", "MeasurementTarget");
        return std::dynamic_pointer_cast<LmfTarget>(self.lock());
    }

private:
    QString m_name;
};

// A target of the scan kinds: surface, sphere, plain and valued scan targets
// and the feature scan's camera target.
template <class Interface> class ScanTarget : public Node, public Interface, public OwnNamed {
public:
    ScanTarget(std::weak_ptr<SimState> state, QString name, double value)
        : Node(state), m_name(std::move(name)), m_number(value),
          m_value(std::make_shared<DoubleValue>(state, value)),
          m_measured(Make<MeasuredTarget>(state, m_name)) {}
    const QString& OwnName() const override { return m_name; }
    QString Name() override {
        Enter(Interface::kName, "Name");
        return m_name;
    }
    LmfPtr<LmfTarget> MeasurementTarget() override {
        Enter(Interface::kName, "MeasurementTarget");
        return m_measured;
    }

protected:
    // Becomes the tracker's selected target, with its event.
    void SelectSelf();

    QString m_name;
    double m_number; // a sphere's diameter, metres
    std::shared_ptr<DoubleValue> m_value;
    std::shared_ptr<MeasuredTarget> m_measured;
};

class SurfaceTarget : public ScanTarget<LmfSurfaceTarget> {
public:
    using ScanTarget::ScanTarget;
    void Select() override {
        Enter("LmfSurfaceTarget", "Select");
        SelectSelf();
    }
};

class SphereTarget : public ScanTarget<LmfSphereTarget> {
public:
    using ScanTarget::ScanTarget;
    LmfPtr<LmfDoubleReading> Diameter() override {
        Enter("LmfSphereTarget", "Diameter");
        return std::make_shared<Reading>(Sim()->Length(m_number));
    }
    void Select() override {
        Enter("LmfSphereTarget", "Select");
        SelectSelf();
    }
};

class PlainScanTarget : public ScanTarget<LmfPlainScanTarget> {
public:
    using ScanTarget::ScanTarget;
};

class ValueScanTarget : public ScanTarget<LmfValueScanTarget> {
public:
    using ScanTarget::ScanTarget;
    LmfPtr<LmfDoubleValue> Parameter() override {
        Enter("LmfValueScanTarget", "Parameter");
        return m_value;
    }
};

class CameraScanTarget : public ScanTarget<LmfCameraScanTarget> {
public:
    using ScanTarget::ScanTarget;
};

class TipKind2 : public Tip, public LmfTipType2 {
public:
    using Tip::Tip;
};

class TipKind3 : public Tip, public LmfTipType3 {
public:
    using Tip::Tip;
};

class Tips : public Node, public LmfTips {
public:
    using Node::Node;
    qint32 Count() override {
        Enter("LmfTips", "Count");
        return qint32(items.size());
    }
    LmfPtr<LmfTip> Item(int index) override;
    LmfPtr<LmfTip> Selected() override {
        Enter("LmfTips", "Selected");
        return selected;
    }
    QList<std::shared_ptr<Tip>> items;
    std::shared_ptr<Tip> selected;
};

class ProbeFace : public LmfProbeFace {
public:
    explicit ProbeFace(qint32 id) : m_id(std::make_shared<IntValue>(id)) {}
    LmfPtr<LmfIntValue> Id() override { return m_id; }

private:
    std::shared_ptr<IntValue> m_id;
};

class ProbeFaces : public Node, public LmfProbeFaces {
public:
    using Node::Node;
    qint32 Count() override {
        Enter("LmfProbeFaces", "Count");
        return qint32(items.size());
    }
    LmfPtr<LmfProbeFace> Item(int index) override;
    LmfPtr<LmfProbeFace> Selected() override {
        Enter("LmfProbeFaces", "Selected");
        return items.isEmpty() ? nullptr : LmfPtr<LmfProbeFace>(items.first());
    }
    QList<std::shared_ptr<ProbeFace>> items;
};

class ProbeGeometry : public Node, public LmfProbeGeometry {
public:
    explicit ProbeGeometry(std::weak_ptr<SimState> state)
        : Node(state), radius(std::make_shared<DoubleValue>(state, 0.003)) {}
    LmfPtr<LmfDoubleValue> Radius() override {
        Enter("LmfProbeGeometry", "Radius");
        return radius;
    }
    std::shared_ptr<DoubleValue> radius;
};

class Probe : public Node, public LmfProbe, public OwnNamed {
public:
    Probe(std::weak_ptr<SimState> state, QString name);
    QString Name() override;
    QString ProductName() override;
    QString SerialNumber() override;
    VARIANT_BOOL Selectable() override;
    LmfPtr<LmfIntValue> Status() override;
    LmfPtr<LmfTips> Tips() override;
    LmfPtr<LmfProbeFaces> Faces() override;
    LmfPtr<LmfProbeGeometry> Geometry() override;
    LmfPtr<LmfTarget> MeasurementTarget() override;
    void Select() override;

    std::shared_ptr<sim::Tips> tips;
    std::shared_ptr<ProbeFaces> faces;
    std::shared_ptr<ProbeGeometry> geometry;
    qint32 status = 0;
    QString productName; // empty: the name
    bool selectable = true;
    const QString& OwnName() const override { return m_name; }

private:
    QString m_name;
};

class Targets : public Source, public LmfTargets {
public:
    explicit Targets(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        OfferEvents(LmfTargetsEvents::kIid);
    }
    qint32 Count() override;
    LmfPtr<LmfTarget> Item(int index) override;
    LmfPtr<LmfTarget> Selected() override;
    LmfPtr<LmfTarget> PreSelected() override;
    LmfPtr<LmfTarget> FindByName(const QString& name) override;
    LmfPtr<LmfTarget> Fallback() override;
    LmfPtr<LmfTarget> GetMeasurementTarget(const QString& name, const QString& key) override;
    // Makes the target the selected one and raises SelectedChanged.
    void SelectTarget(const std::shared_ptr<LmfTarget>& target);

    QList<std::shared_ptr<LmfTarget>> items;
    std::shared_ptr<LmfTarget> selected;
    // Null: PreSelected answers the selected target.
    std::shared_ptr<LmfTarget> preSelected;
};

class TargetSearch : public Source, public LmfTargetSearch {
public:
    explicit TargetSearch(std::weak_ptr<SimState> state)
        : Source(state), seedDistance(std::make_shared<RangedDouble>(
                             state, 0.0, 80.0, 5.0, QStringLiteral("SeedDistance"))),
          radius(
              std::make_shared<RangedDouble>(state, 0.0, 1.0, 0.1, QStringLiteral("SearchRadius"))),
          timeout(std::make_shared<RangedDouble>(state, 500.0, 60000.0, 10000.0,
                                                 QStringLiteral("SearchTimeout"))) {
        OfferEvents(LmfTargetSearchEvents::kIid);
    }
    ~TargetSearch() override;
    LmfPtr<LmfRangedDouble> SeedDistance() override {
        Enter("LmfTargetSearch", "SeedDistance");
        return seedDistance;
    }
    LmfPtr<LmfRangedDouble> Radius() override {
        Enter("LmfTargetSearch", "Radius");
        return radius;
    }
    LmfPtr<LmfRangedDouble> Timeout() override {
        Enter("LmfTargetSearch", "Timeout");
        return timeout;
    }
    void Start() override;
    void Stop() override;
    std::shared_ptr<RangedDouble> seedDistance, radius, timeout;

private:
    quint64 m_job = 0;
};

class TriggerEvent : public LmfTriggerEvent {
public:
    TriggerEvent(qint32 state, qint32 button) : m_value(state), m_button(button) {}
    qint32 State() override { return m_value; }
    qint32 ButtonIndex() override { return m_button; }

private:
    qint32 m_value, m_button;
};

class Trigger : public Node, public LmfTrigger {
public:
    Trigger(std::weak_ptr<SimState> state, QString name)
        : Node(state), m_name(std::move(name)),
          enabled(Make<BoolSetting>(state, QStringLiteral("Enabled"), true)) {}
    QString Name() override {
        Enter("LmfTrigger", "Name");
        return m_name;
    }
    LmfPtr<LmfBoolSetting> Enabled() override {
        Enter("LmfTrigger", "Enabled");
        return enabled;
    }

private:
    QString m_name;

public:
    std::shared_ptr<BoolSetting> enabled;
};

class Triggers : public Source, public LmfTriggers {
public:
    explicit Triggers(std::weak_ptr<SimState> state);
    qint32 Count() override {
        Enter("LmfTriggers", "Count");
        return qint32(items.size());
    }
    LmfPtr<LmfTrigger> Item(int index) override;
    QList<std::shared_ptr<Trigger>> items;
};

} // namespace lmf::sim
