#pragma once
// The simulated tracker's objects.
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simnodes.h"

#include <QList>
#include <QPair>
#include <deque>
#include <optional>

namespace lmf::sim {

class ErrorObject : public LmfError {
public:
    ErrorObject(qint32 number, SimErrorText text) : m_number(number), m_text(std::move(text)) {}
    QString Title() override { return m_text.title; }
    QString Description() override { return m_text.description; }
    QString Hint() override { return m_text.hint; }
    qint32 Number() override { return m_number; }

private:
    qint32 m_number;
    SimErrorText m_text;
};

class WarningObject : public LmfWarning {
public:
    WarningObject(qint32 number, SimErrorText text) : m_number(number), m_text(std::move(text)) {}
    QString Title() override { return m_text.title; }
    QString Description() override { return m_text.description; }
    QString Hint() override { return m_text.hint; }
    qint32 Number() override { return m_number; }

private:
    qint32 m_number;
    SimErrorText m_text;
};

class InformationObject : public LmfInformation {
public:
    explicit InformationObject(SimErrorText text) : m_text(std::move(text)) {}
    QString Title() override { return m_text.title; }
    QString Description() override { return m_text.description; }
    QString Hint() override { return m_text.hint; }

private:
    SimErrorText m_text;
};

// --- settings and power ---

class Units : public Node, public LmfUnits {
public:
    using Node::Node;
    qint32 LengthUnit() override { return Get("LengthUnit", 0); }
    void SetLengthUnit(qint32 v) override { Put("SetLengthUnit", 0, v); }
    qint32 AngleUnit() override { return Get("AngleUnit", 1); }
    void SetAngleUnit(qint32 v) override { Put("SetAngleUnit", 1, v); }
    qint32 TemperatureUnit() override { return Get("TemperatureUnit", 2); }
    void SetTemperatureUnit(qint32 v) override { Put("SetTemperatureUnit", 2, v); }
    qint32 PressureUnit() override { return Get("PressureUnit", 3); }
    void SetPressureUnit(qint32 v) override { Put("SetPressureUnit", 3, v); }
    qint32 HumidityUnit() override { return Get("HumidityUnit", 4); }
    void SetHumidityUnit(qint32 v) override { Put("SetHumidityUnit", 4, v); }
    qint32 TimeUnit() override { return Get("TimeUnit", 5); }
    void SetTimeUnit(qint32 v) override { Put("SetTimeUnit", 5, v); }
    qint32 PercentUnit() override { return Get("PercentUnit", 6); }
    void SetPercentUnit(qint32 v) override { Put("SetPercentUnit", 6, v); }

private:
    qint32 Get(const char* member, int index) const;
    void Put(const char* member, int index, qint32 value);
};

class Settings : public Node, public LmfSettings {
public:
    explicit Settings(std::weak_ptr<SimState> state)
        : Node(state), m_units(std::make_shared<sim::Units>(state)) {}
    LmfPtr<LmfUnits> Units() override;
    qint32 DateTimeFormat() override;
    void SetDateTimeFormat(qint32 value) override;
    qint32 OrientationFormat() override;
    void SetOrientationFormat(qint32 value) override;

private:
    std::shared_ptr<sim::Units> m_units;
};

class SupplyKind : public Source, public LmfSupplyKind {
public:
    explicit SupplyKind(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        OfferEvents(LmfPowerSupplyKindEvents::kIid);
    }
    qint32 Value() override {
        Enter("LmfSupplyKind", "Value");
        return value;
    }
    qint32 value = LmfSupplyKindValue::Mains;
};

class Battery : public Source, public LmfBattery {
public:
    explicit Battery(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        OfferEvents(LmfBatteryEvents::kIid);
    }
    double Value() override {
        Enter("LmfBattery", "Value");
        return value;
    }
    double value = 100.0;
};

class PowerSupply : public Node, public LmfPowerSupply {
public:
    explicit PowerSupply(std::weak_ptr<SimState> state);
    LmfPtr<LmfSupplyKind> SupplyKind() override {
        Enter("LmfPowerSupply", "SupplyKind");
        return kind;
    }
    LmfPtr<LmfBattery> Battery() override {
        Enter("LmfPowerSupply", "Battery");
        return battery;
    }
    double Level() override {
        Enter("LmfPowerSupply", "Level");
        return battery->value;
    }
    qint32 State() override {
        Enter("LmfPowerSupply", "State");
        return kind->value;
    }
    std::shared_ptr<sim::SupplyKind> kind;
    std::shared_ptr<sim::Battery> battery;
};

class PowerSource : public Node, public LmfPowerSource {
public:
    explicit PowerSource(std::weak_ptr<SimState> state)
        : Node(state), supplies{std::make_shared<sim::PowerSupply>(state),
                                std::make_shared<sim::PowerSupply>(state)} {}
    LmfPtr<LmfPowerSupply> PowerSupply() override {
        Enter("LmfPowerSource", "PowerSupply");
        return supplies[0];
    }
    LmfPtr<LmfPowerSupply> SecondPowerSupply() override {
        Enter("LmfPowerSource", "SecondPowerSupply");
        return supplies[1];
    }
    std::shared_ptr<sim::PowerSupply> supplies[2];
};

// --- weather ---

class MeteoState : public LmfMeteoState {
public:
    MeteoState(qint32 number, QString text) : m_number(number), m_text(std::move(text)) {}
    qint32 Number() override { return m_number; }
    QString Text() override { return m_text; }

private:
    qint32 m_number;
    QString m_text;
};

// Choosing the source raises the station's event with the values now in use.
class MeteoMode : public Node, public LmfMeteoMode {
public:
    using Node::Node;
    qint32 Value() override {
        Enter("LmfMeteoMode", "Value");
        return value;
    }
    void SetValue(qint32 v) override;
    qint32 value = LmfMeteoModeValue::Station;
};

// A manual weather quantity in Celsius, mmHg or percent; the caller reads and
// writes it in the units chosen. Writing it in manual mode raises the
// station's event with the manual values.
class MeteoValue : public Node, public LmfMeteoValue {
public:
    enum Quantity { Temperature, Pressure, Humidity };
    MeteoValue(std::weak_ptr<SimState> state, Quantity quantity, double value, double low,
               double high, QString setting)
        : Node(std::move(state)), value(value), m_quantity(quantity), m_low(low), m_high(high),
          m_setting(std::move(setting)) {}
    double Value() override;
    void SetValue(double value) override;
    double MinValue() override;
    double MaxValue() override;
    double value;

private:
    double ToUnit(double base) const;
    Quantity m_quantity;
    double m_low, m_high;
    QString m_setting;
};

class ObjectTemperature : public Node, public LmfObjectTemperature {
public:
    explicit ObjectTemperature(std::weak_ptr<SimState> state)
        : Node(state), connected(Make<StateFlag>(state, QStringLiteral("Connected"), false)) {}
    double Value() override;
    LmfPtr<LmfStateFlag> Connected() override {
        Enter("LmfObjectTemperature", "Connected");
        return connected;
    }
    std::shared_ptr<StateFlag> connected;
};

class MeteoStation : public Source, public LmfMeteoStation {
public:
    explicit MeteoStation(std::weak_ptr<SimState> state);
    LmfPtr<LmfBoolSetting> Enabled() override;
    LmfPtr<LmfMeteoState> State() override;
    LmfPtr<LmfMeteoMode> Mode() override;
    LmfPtr<LmfDoubleReading> Temperature() override;
    LmfPtr<LmfDoubleReading> Pressure() override;
    LmfPtr<LmfDoubleReading> Humidity() override;
    LmfPtr<LmfMeteoValue> ManualTemperature() override;
    LmfPtr<LmfMeteoValue> ManualPressure() override;
    LmfPtr<LmfMeteoValue> ManualHumidity() override;
    LmfPtr<LmfObjectTemperature> ObjectTemperature() override;
    // The live sensors read new values (Celsius, mmHg, percent); in station
    // mode the event reports them.
    void Change(double temperature, double pressure, double humidity);
    // Raises the event with the values in use: the manual ones in manual mode.
    void Report();

    double temperature = 20.0, pressure = 760.0, humidity = 50.0;
    std::shared_ptr<BoolSetting> enabled;
    std::shared_ptr<MeteoMode> mode;
    std::shared_ptr<MeteoValue> manual[3];
    std::shared_ptr<sim::ObjectTemperature> objectTemperature;
};

// --- level ---

class GravityResult : public LmfGravityResult {
public:
    GravityResult(double first, double second)
        : m_first(std::make_shared<Reading>(first)), m_second(std::make_shared<Reading>(second)) {}
    LmfPtr<LmfDoubleReading> FirstAngle() override { return m_first; }
    LmfPtr<LmfDoubleReading> SecondAngle() override { return m_second; }

private:
    LmfPtr<LmfDoubleReading> m_first, m_second;
};

class InclinationReading : public LmfInclinationReading {
public:
    InclinationReading(double first, double second, std::shared_ptr<StateFlag> accurate,
                       std::shared_ptr<StateFlag> measurable)
        : m_first(std::make_shared<Reading>(first)), m_second(std::make_shared<Reading>(second)),
          m_accurate(std::move(accurate)), m_measurable(std::move(measurable)) {}
    LmfPtr<LmfDoubleReading> FirstAngle() override { return m_first; }
    LmfPtr<LmfDoubleReading> SecondAngle() override { return m_second; }
    LmfPtr<LmfStateFlag> OutsideAccurateRange() override { return m_accurate; }
    LmfPtr<LmfStateFlag> OutsideMeasurableRange() override { return m_measurable; }

private:
    LmfPtr<LmfDoubleReading> m_first, m_second;
    LmfPtr<LmfStateFlag> m_accurate, m_measurable;
};

class Monitoring : public Source, public LmfInclinationMonitoring {
public:
    explicit Monitoring(std::weak_ptr<SimState> state);
    LmfPtr<LmfBoolSetting> Active() override;
    LmfPtr<LmfInclinationReading> CurrentInclination() override;
    LmfPtr<LmfStateFlag> ThresholdExceeded() override;
    LmfPtr<LmfStateFlag> WorkingRangeExceeded() override;
    LmfPtr<LmfDoubleSetting> Threshold() override;
    LmfPtr<LmfDoubleSetting> SecondLimit() override;
    void Reset() override;
    void Change(double first, double second);

    double first = 0, second = 0; // degrees
    std::shared_ptr<BoolSetting> active;
    std::shared_ptr<StateFlag> thresholdExceeded, workingRangeExceeded;
    std::shared_ptr<StateFlag> outsideAccurate, outsideMeasurable;
    std::shared_ptr<DoubleSetting> threshold, secondLimit;
};

class BubbleReadout : public LmfBubbleReadout {
public:
    BubbleReadout(qint32 first, qint32 second, double stamp, bool a, bool b)
        : m_first(first), m_second(second), m_stamp(stamp), m_a(a), m_b(b) {}
    qint32 FirstValue() override { return m_first; }
    qint32 SecondValue() override { return m_second; }
    double TimeStamp() override { return m_stamp; }
    VARIANT_BOOL FirstFlag() override { return ToVariantBool(m_a); }
    VARIANT_BOOL SecondFlag() override { return ToVariantBool(m_b); }

private:
    qint32 m_first, m_second;
    double m_stamp;
    bool m_a, m_b;
};

class ReadoutSource : public Source, public LmfBubbleReadoutSource {
public:
    explicit ReadoutSource(std::weak_ptr<SimState> state);
    ~ReadoutSource() override;
    void Start() override;
    void Stop() override;
    static constexpr quint32 kPeriodMs = 100;

private:
    void Tick();
    quint64 m_job = 0;
};

class InclinationSensor : public Source, public LmfInclinationSensor {
public:
    explicit InclinationSensor(std::weak_ptr<SimState> state);
    LmfPtr<LmfBoolSetting> InclinedToGravity() override;
    LmfPtr<LmfGravityResult> InclinationToGravityResult() override;
    LmfPtr<LmfGravityResult> GetInclinationToGravity() override;
    LmfPtr<LmfInclinationMonitoring> Monitoring() override;
    LmfPtr<LmfBubbleReadoutSource> ReadoutSource() override;

    std::shared_ptr<BoolSetting> inclinedToGravity;
    std::shared_ptr<GravityResult> gravity;
    std::shared_ptr<sim::Monitoring> monitoring;
    std::shared_ptr<sim::ReadoutSource> readout;
};

// --- targets ---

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

// --- triggers, power lock, face, dialogs, compensations ---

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

class TargetDirection : public LmfTargetDirection {
public:
    TargetDirection(double h, double v)
        : m_h(std::make_shared<Reading>(h)), m_v(std::make_shared<Reading>(v)) {}
    LmfPtr<LmfDoubleReading> HorizontalAngle() override { return m_h; }
    LmfPtr<LmfDoubleReading> VerticalAngle() override { return m_v; }

private:
    LmfPtr<LmfDoubleReading> m_h, m_v;
};

class Directions : public LmfDirections {
public:
    qint32 Count() override { return qint32(items.size()); }
    LmfPtr<LmfTargetDirection> Item(int index) override;
    QList<std::shared_ptr<TargetDirection>> items;
};

class PowerLock : public Node, public LmfPowerLock {
public:
    explicit PowerLock(std::weak_ptr<SimState> state)
        : Node(state), enabled(Make<BoolSetting>(state, QStringLiteral("Power Lock"), false)) {}
    LmfPtr<LmfBoolSetting> Enabled() override {
        Enter("LmfPowerLock", "Enabled");
        return enabled;
    }
    LmfPtr<LmfDirections> GetTargetDirections() override;
    std::shared_ptr<BoolSetting> enabled;
    // Scripted directions (degrees) that stand for the target's own.
    std::optional<QList<QPair<double, double>>> directions;
};

class Face : public Node, public LmfFace {
public:
    using Node::Node;
    qint32 Value() override {
        Enter("LmfFace", "Value");
        return value;
    }
    qint32 Change() override;
    qint32 value = 0;
    // Scripted faces the next changes answer, in order.
    std::deque<qint32> nextValues;
};

class CameraDialog : public Source, public LmfCameraDialog {
public:
    explicit CameraDialog(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        OfferEvents(LmfCameraDialogEvents::kIid);
    }
    void Show() override {
        Enter("LmfCameraDialog", "Show");
        open = true;
    }
    void Close() override {
        Enter("LmfCameraDialog", "Close");
        Closed();
    }
    VARIANT_BOOL IsOpen() override {
        Enter("LmfCameraDialog", "IsOpen");
        return ToVariantBool(open);
    }
    void Closed();
    bool open = false;
};

class Dialogs : public Node, public LmfDialogs {
public:
    explicit Dialogs(std::weak_ptr<SimState> state)
        : Node(state), camera(Make<CameraDialog>(state)) {}
    LmfPtr<LmfCameraDialog> CameraViewDialog() override {
        Enter("LmfDialogs", "CameraViewDialog");
        return camera;
    }
    std::shared_ptr<CameraDialog> camera;
};

class Compensation : public Node, public LmfCompensation {
public:
    Compensation(std::weak_ptr<SimState> state, QString name, DATE date)
        : Node(std::move(state)), m_name(std::move(name)), m_date(date) {}
    QString Name() override {
        Enter("LmfCompensation", "Name");
        return m_name;
    }
    DATE Date() override {
        Enter("LmfCompensation", "Date");
        return m_date;
    }
    // The same name gives the same identifier on every run.
    QString Guid() override {
        Enter("LmfCompensation", "Guid");
        return QUuid::createUuidV5(QUuid(), m_name).toString(QUuid::WithBraces).toUpper();
    }
    void Select() override;

private:
    QString m_name;
    DATE m_date;
};

class Compensations : public Node, public LmfCompensations {
public:
    using Node::Node;
    qint32 Count() override {
        Enter("LmfCompensations", "Count");
        return qint32(items.size());
    }
    LmfPtr<LmfCompensation> Item(int index) override;
    LmfPtr<LmfCompensation> Selected() override {
        Enter("LmfCompensations", "Selected");
        return selected;
    }
    QList<std::shared_ptr<Compensation>> items;
    std::shared_ptr<Compensation> selected;
};

class Direction : public LmfDirection {
public:
    Direction(double h, double v)
        : m_h(std::make_shared<Reading>(h)), m_v(std::make_shared<Reading>(v)) {}
    LmfPtr<LmfDoubleReading> HorizontalAngle() override { return m_h; }
    LmfPtr<LmfDoubleReading> VerticalAngle() override { return m_v; }

private:
    LmfPtr<LmfDoubleReading> m_h, m_v;
};

// Throws E_INVALIDARG for an index outside the list.
template <class T> void CheckIndex(const QList<T>& list, int index, const char* iface) {
    if (index < 0 || index >= list.size())
        throw LmfComError(E_INVALIDARG, QString::fromLatin1(iface),
                          QStringLiteral("No item %1.").arg(index));
}

} // namespace lmf::sim
