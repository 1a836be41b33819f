#include "vendor/lmf/simtrackerobject.h"

#include "framework/clock.h"
#include "vendor/lmf/simscheduler.h"

#include <cmath>

namespace lmf::sim {

qint32 Units::Get(const char* member, int index) const {
    Enter("LmfUnits", member);
    return Sim()->units[index];
}

void Units::Put(const char* member, int index, qint32 value) {
    Enter("LmfUnits", member);
    const auto state = Sim();
    state->units[index] = value;
    state->unitWrites.append(value);
    state->Record(QStringLiteral("unit %1").arg(value));
}

LmfPtr<LmfUnits> Settings::Units() {
    Enter("LmfSettings", "Units");
    return m_units;
}

qint32 Settings::DateTimeFormat() {
    Enter("LmfSettings", "DateTimeFormat");
    return Sim()->dateTimeFormat;
}

void Settings::SetDateTimeFormat(qint32 value) {
    Enter("LmfSettings", "SetDateTimeFormat");
    const auto state = Sim();
    state->dateTimeFormat = value;
    state->unitWrites.append(value);
    state->Record(QStringLiteral("unit %1").arg(value));
}

qint32 Settings::OrientationFormat() {
    Enter("LmfSettings", "OrientationFormat");
    return Sim()->orientationFormat;
}

void Settings::SetOrientationFormat(qint32 value) {
    Enter("LmfSettings", "SetOrientationFormat");
    const auto state = Sim();
    state->orientationFormat = value;
    state->unitWrites.append(value);
    state->Record(QStringLiteral("unit %1").arg(value));
}

PowerSupply::PowerSupply(std::weak_ptr<SimState> state)
    : Node(state), kind(Make<sim::SupplyKind>(state)), battery(Make<sim::Battery>(state)) {}

double MeteoValue::ToUnit(double base) const {
    const auto state = Sim();
    switch (m_quantity) {
    case Temperature:
        return state->Temperature(base);
    case Pressure:
        return state->Pressure(base);
    case Humidity:
        break;
    }
    return base;
}

double MeteoValue::Value() {
    Enter("LmfMeteoValue", "Value");
    return ToUnit(value);
}

double MeteoValue::MinValue() {
    Enter("LmfMeteoValue", "MinValue");
    return ToUnit(Sim()->Limits(m_setting, m_low, m_high).first);
}

double MeteoValue::MaxValue() {
    Enter("LmfMeteoValue", "MaxValue");
    return ToUnit(Sim()->Limits(m_setting, m_low, m_high).second);
}

void MeteoValue::SetValue(double newValue) {
    Enter("LmfMeteoValue", "SetValue");
    const auto state = Sim();
    const auto [low, high] = state->Limits(m_setting, m_low, m_high);
    // Back from the unit chosen by the linear map that ToUnit applies.
    const double zero = ToUnit(0.0);
    const double base = (newValue - zero) / (ToUnit(1.0) - zero);
    if (newValue < ToUnit(low) || newValue > ToUnit(high))
        throw LmfComError(E_INVALIDARG, QStringLiteral("LmfMeteoValue"),
                          QStringLiteral("The value is outside its limits."));
    value = base;
    if (state->objects->meteo->mode->value == LmfMeteoModeValue::Manual)
        state->objects->meteo->Report();
}

double ObjectTemperature::Value() {
    Enter("LmfObjectTemperature", "Value");
    const auto state = Sim();
    if (!state->partSensorConnected)
        throw LmfComError(E_FAIL, QStringLiteral("LmfObjectTemperature"),
                          QStringLiteral("No part-temperature sensor is connected."));
    return state->Temperature(state->partTemperature);
}

void MeteoMode::SetValue(qint32 v) {
    Enter("LmfMeteoMode", "SetValue");
    if (v != LmfMeteoModeValue::Manual && v != LmfMeteoModeValue::Station)
        throw LmfComError(E_INVALIDARG, QStringLiteral("LmfMeteoMode"),
                          QStringLiteral("No such weather source."));
    value = v;
    Sim()->objects->meteo->Report();
}

MeteoStation::MeteoStation(std::weak_ptr<SimState> state)
    : Source(state), enabled(Make<BoolSetting>(state, QStringLiteral("Meteo Station"), true)),
      mode(std::make_shared<MeteoMode>(state)),
      manual{std::make_shared<MeteoValue>(state, MeteoValue::Temperature, 20.0, -10.0, 50.0,
                                          QStringLiteral("ManualTemperature")),
             std::make_shared<MeteoValue>(state, MeteoValue::Pressure, 760.0, 375.0, 825.0,
                                          QStringLiteral("ManualPressure")),
             std::make_shared<MeteoValue>(state, MeteoValue::Humidity, 50.0, 0.0, 95.0,
                                          QStringLiteral("ManualHumidity"))},
      objectTemperature(std::make_shared<sim::ObjectTemperature>(state)) {
    OfferEvents(LmfMeteoStationEvents::kIid);
}

LmfPtr<LmfBoolSetting> MeteoStation::Enabled() {
    Enter("LmfMeteoStation", "Enabled");
    return enabled;
}

LmfPtr<LmfMeteoState> MeteoStation::State() {
    Enter("LmfMeteoStation", "State");
    if (mode->value == LmfMeteoModeValue::Manual)
        return std::make_shared<MeteoState>(0, QStringLiteral("Manual"));
    if (!enabled->value)
        return std::make_shared<MeteoState>(2, QStringLiteral("Switched off"));
    return std::make_shared<MeteoState>(1, QStringLiteral("Live"));
}

LmfPtr<LmfMeteoMode> MeteoStation::Mode() {
    Enter("LmfMeteoStation", "Mode");
    return mode;
}

LmfPtr<LmfDoubleReading> MeteoStation::Temperature() {
    Enter("LmfMeteoStation", "Temperature");
    return std::make_shared<Reading>(Node::Sim()->Temperature(temperature));
}

LmfPtr<LmfDoubleReading> MeteoStation::Pressure() {
    Enter("LmfMeteoStation", "Pressure");
    return std::make_shared<Reading>(Node::Sim()->Pressure(pressure));
}

LmfPtr<LmfDoubleReading> MeteoStation::Humidity() {
    Enter("LmfMeteoStation", "Humidity");
    return std::make_shared<Reading>(humidity);
}

LmfPtr<LmfMeteoValue> MeteoStation::ManualTemperature() {
    Enter("LmfMeteoStation", "ManualTemperature");
    return manual[MeteoValue::Temperature];
}

LmfPtr<LmfMeteoValue> MeteoStation::ManualPressure() {
    Enter("LmfMeteoStation", "ManualPressure");
    return manual[MeteoValue::Pressure];
}

LmfPtr<LmfMeteoValue> MeteoStation::ManualHumidity() {
    Enter("LmfMeteoStation", "ManualHumidity");
    return manual[MeteoValue::Humidity];
}

LmfPtr<LmfObjectTemperature> MeteoStation::ObjectTemperature() {
    Enter("LmfMeteoStation", "ObjectTemperature");
    return objectTemperature;
}

void MeteoStation::Change(double t, double p, double h) {
    temperature = t;
    pressure = p;
    humidity = h;
    if (mode->value == LmfMeteoModeValue::Station)
        Report();
}

void MeteoStation::Report() {
    const bool isManual = mode->value == LmfMeteoModeValue::Manual;
    const double t = isManual ? manual[MeteoValue::Temperature]->value : temperature;
    const double p = isManual ? manual[MeteoValue::Pressure]->value : pressure;
    const double h = isManual ? manual[MeteoValue::Humidity]->value : humidity;
    const auto state = Node::Sim();
    Raise(LmfMeteoStationEvents::kIid, LmfMeteoStationEvents::EnvironmentalValuesChanged,
          {SelfArg(), EventArg(state->Temperature(t)), EventArg(h), EventArg(state->Pressure(p))});
}

Monitoring::Monitoring(std::weak_ptr<SimState> state)
    : Source(state), active(Make<BoolSetting>(state, QStringLiteral("Monitoring"), false)),
      thresholdExceeded(Make<StateFlag>(state, QStringLiteral("Threshold Exceeded"), false)),
      workingRangeExceeded(Make<StateFlag>(state, QStringLiteral("Working range exceeded"), false)),
      outsideAccurate(Make<StateFlag>(state, QStringLiteral("Outside accurate range"), false)),
      outsideMeasurable(Make<StateFlag>(state, QStringLiteral("Outside measurable range"), false)),
      threshold(std::make_shared<DoubleSetting>(state, QStringLiteral("Threshold"), 0.01)),
      secondLimit(std::make_shared<DoubleSetting>(state, QStringLiteral("Second Limit"), 4500.0)) {
    OfferEvents(LmfInclinationMonitoringEvents::kIid);
}

LmfPtr<LmfBoolSetting> Monitoring::Active() {
    Enter("LmfInclinationMonitoring", "Active");
    return active;
}

LmfPtr<LmfInclinationReading> Monitoring::CurrentInclination() {
    Enter("LmfInclinationMonitoring", "CurrentInclination");
    const auto state = Sim();
    return std::make_shared<InclinationReading>(state->Angle(first), state->Angle(second),
                                                outsideAccurate, outsideMeasurable);
}

LmfPtr<LmfStateFlag> Monitoring::ThresholdExceeded() {
    Enter("LmfInclinationMonitoring", "ThresholdExceeded");
    return thresholdExceeded;
}

LmfPtr<LmfStateFlag> Monitoring::WorkingRangeExceeded() {
    Enter("LmfInclinationMonitoring", "WorkingRangeExceeded");
    return workingRangeExceeded;
}

LmfPtr<LmfDoubleSetting> Monitoring::Threshold() {
    Enter("LmfInclinationMonitoring", "Threshold");
    return threshold;
}

LmfPtr<LmfDoubleSetting> Monitoring::SecondLimit() {
    Enter("LmfInclinationMonitoring", "SecondLimit");
    return secondLimit;
}

void Monitoring::Reset() {
    Enter("LmfInclinationMonitoring", "Reset");
    thresholdExceeded->Change(false);
}

void Monitoring::Change(double a, double b) {
    first = a;
    second = b;
    Raise(LmfInclinationMonitoringEvents::kIid, LmfInclinationMonitoringEvents::InclinationChanged,
          {SelfArg()});
    if (active->value && std::hypot(a, b) > threshold->value)
        thresholdExceeded->Change(true);
}

ReadoutSource::ReadoutSource(std::weak_ptr<SimState> state) : Source(std::move(state)) {
    OfferEvents(LmfBubbleReadoutEvents::kIid);
}

ReadoutSource::~ReadoutSource() {
    SimScheduler::Instance().Cancel(m_job);
}

void ReadoutSource::Start() {
    Enter("LmfBubbleReadoutSource", "Start");
    if (!m_job)
        m_job = SimScheduler::Instance().After(kPeriodMs, [this] { Tick(); });
}

void ReadoutSource::Stop() {
    Enter("LmfBubbleReadoutSource", "Stop");
    SimScheduler::Instance().Cancel(m_job);
    m_job = 0;
}

void ReadoutSource::Tick() {
    const auto state = m_sim.lock();
    if (!state || !state->connected) {
        m_job = 0;
        return;
    }
    const auto& monitoring = state->objects->inclination->monitoring;
    Raise(LmfBubbleReadoutEvents::kIid, LmfBubbleReadoutEvents::BubbleReadoutArrived,
          {SelfArg(),
           Obj(std::make_shared<BubbleReadout>(qint32(std::lround(monitoring->first * 3600.0)),
                                               qint32(std::lround(monitoring->second * 3600.0)),
                                               SimState::Now(), true, true))});
    m_job = SimScheduler::Instance().After(kPeriodMs, [this] { Tick(); });
}

InclinationSensor::InclinationSensor(std::weak_ptr<SimState> state)
    : Source(state),
      inclinedToGravity(Make<BoolSetting>(state, QStringLiteral("Inclined to gravity"), false)),
      monitoring(Make<sim::Monitoring>(state)), readout(Make<sim::ReadoutSource>(state)) {
    OfferEvents(LmfInclinationSensorEvents::kIid);
}

LmfPtr<LmfBoolSetting> InclinationSensor::InclinedToGravity() {
    Enter("LmfInclinationSensor", "InclinedToGravity");
    return inclinedToGravity;
}

LmfPtr<LmfGravityResult> InclinationSensor::InclinationToGravityResult() {
    Enter("LmfInclinationSensor", "InclinationToGravityResult");
    return gravity;
}

LmfPtr<LmfGravityResult> InclinationSensor::GetInclinationToGravity() {
    Enter("LmfInclinationSensor", "GetInclinationToGravity");
    const auto state = Sim();
    gravity = std::make_shared<GravityResult>(state->Angle(monitoring->first),
                                              state->Angle(monitoring->second));
    const qint32 failure = state->TakeCompletionFailure(QStringLiteral("GetInclinationToGravity"));
    std::weak_ptr<LmfUnknown> weakSelf = self;
    const auto result = gravity;
    SimScheduler::Instance().After(
        state->Duration(QStringLiteral("GetInclinationToGravity")),
        [this, weakSelf, result, failure] {
            if (weakSelf.expired())
                return;
            Raise(LmfInclinationSensorEvents::kIid,
                  LmfInclinationSensorEvents::GetInclinationToGravityFinished,
                  {SelfArg(), failure ? NoObj() : Obj(result),
                   failure ? EventArg(LmfPtr<LmfUnknown>(MakeException(failure))) : NoObj()});
        });
    return gravity;
}

LmfPtr<LmfInclinationMonitoring> InclinationSensor::Monitoring() {
    Enter("LmfInclinationSensor", "Monitoring");
    return monitoring;
}

LmfPtr<LmfBubbleReadoutSource> InclinationSensor::ReadoutSource() {
    Enter("LmfInclinationSensor", "ReadoutSource");
    return readout;
}

Reflector::Reflector(std::weak_ptr<SimState> state, QString name, double radius)
    : Node(state), m_name(std::move(name)), m_radius(std::make_shared<DoubleValue>(state, radius)),
      m_admOffset(std::make_shared<DoubleValue>(state, 0.0)) {}

QString Reflector::Name() {
    Enter("LmfReflector", "Name");
    return m_name;
}

QString Reflector::ProductName() {
    Enter("LmfReflector", "ProductName");
    return m_name;
}

VARIANT_BOOL Reflector::Selectable() {
    Enter("LmfReflector", "Selectable");
    return VARIANT_TRUE;
}

LmfPtr<LmfDoubleValue> Reflector::Radius() {
    Enter("LmfReflector", "Radius");
    return m_radius;
}

LmfPtr<LmfDoubleValue> Reflector::AdmOffset() {
    Enter("LmfReflector", "AdmOffset");
    return m_admOffset;
}

LmfPtr<LmfTarget> Reflector::MeasurementTarget() {
    Enter("LmfReflector", "MeasurementTarget");
    return std::dynamic_pointer_cast<LmfTarget>(self.lock());
}

LmfPtr<LmfProbeGeometry> Probe::Geometry() {
    Enter("LmfProbe", "Geometry");
    return geometry;
}

LmfPtr<LmfTarget> Probe::MeasurementTarget() {
    Enter("LmfProbe", "MeasurementTarget");
    return std::dynamic_pointer_cast<LmfTarget>(self.lock());
}

LmfPtr<LmfStateFlag> SelectableTip::IsActive() {
    Enter("LmfSelectableTip", "IsActive");
    const auto state = Sim();
    const auto me = std::dynamic_pointer_cast<Tip>(self.lock());
    bool active = false;
    for (const auto& target : state->objects->targets->items)
        if (auto probe = std::dynamic_pointer_cast<Probe>(target))
            active = active || probe->tips->selected == me;
    // A reading of the moment, tied to no tracker.
    return std::make_shared<StateFlag>(std::weak_ptr<SimState>(), QStringLiteral("Active"), active);
}

void SelectableTip::Deactivate() {
    Enter("LmfSelectableTip", "Deactivate");
    const auto state = Sim();
    const auto me = std::dynamic_pointer_cast<Tip>(self.lock());
    for (const auto& target : state->objects->targets->items)
        if (auto probe = std::dynamic_pointer_cast<Probe>(target);
            probe && probe->tips->selected == me)
            probe->tips->selected = nullptr;
}

void Reflector::Select() {
    Enter("LmfReflector", "Select");
    Sim()->objects->targets->SelectTarget(std::dynamic_pointer_cast<LmfTarget>(self.lock()));
}

Tip::Tip(std::weak_ptr<SimState> state, QString name, qint32 number)
    : Node(std::move(state)), m_name(std::move(name)),
      m_number(std::make_shared<IntValue>(number)) {}

LmfPtr<LmfStateFlag> Tip::Selectable() {
    Enter("LmfTip", "Selectable");
    return std::make_shared<StateFlag>(std::weak_ptr<SimState>(), QStringLiteral("Selectable"),
                                       selectable);
}

QString Tip::SerialNumber() {
    Enter("LmfTip", "SerialNumber");
    return QString::number(100 + m_number->Value());
}

LmfPtr<LmfDoubleValue> Tip::Diameter() {
    Enter("LmfTip", "Diameter");
    return std::make_shared<DoubleValue>(std::weak_ptr<SimState>(), Sim()->Length(diameter));
}

LmfPtr<LmfStateFlag> Tip::HasShank() {
    Enter("LmfTip", "HasShank");
    return std::make_shared<StateFlag>(std::weak_ptr<SimState>(), QStringLiteral("HasShank"),
                                       shankDiameter > 0.0);
}

LmfPtr<LmfDoubleValue> Tip::ShankDiameter() {
    Enter("LmfTip", "ShankDiameter");
    return std::make_shared<DoubleValue>(std::weak_ptr<SimState>(), Sim()->Length(shankDiameter));
}

void Tip::Select() {
    Enter("LmfTip", "Select");
    const auto state = Sim();
    const auto me = std::dynamic_pointer_cast<Tip>(self.lock());
    for (const auto& target : state->objects->targets->items) {
        auto probe = std::dynamic_pointer_cast<Probe>(target);
        if (!probe || !probe->tips->items.contains(me))
            continue;
        probe->tips->selected = me;
        state->objects->targets->Raise(LmfTargetsEvents::kIid, LmfTargetsEvents::ActiveTipChanged,
                                       {state->objects->targets->SelfArg(), Obj(me)});
    }
}

LmfPtr<LmfTip> Tips::Item(int index) {
    Enter("LmfTips", "Item");
    CheckIndex(items, index, "LmfTips");
    return items.at(index);
}

LmfPtr<LmfProbeFace> ProbeFaces::Item(int index) {
    Enter("LmfProbeFaces", "Item");
    CheckIndex(items, index, "LmfProbeFaces");
    return items.at(index);
}

Probe::Probe(std::weak_ptr<SimState> state, QString name)
    : Node(state), tips(std::make_shared<sim::Tips>(state)),
      faces(std::make_shared<ProbeFaces>(state)), geometry(std::make_shared<ProbeGeometry>(state)),
      m_name(std::move(name)) {}

QString Probe::Name() {
    Enter("LmfProbe", "Name");
    return m_name;
}

QString Probe::ProductName() {
    Enter("LmfProbe", "ProductName");
    return productName.isEmpty() ? m_name : productName;
}

QString Probe::SerialNumber() {
    Enter("LmfProbe", "SerialNumber");
    return QStringLiteral("P-%1").arg(qHash(m_name) % 100000);
}

VARIANT_BOOL Probe::Selectable() {
    Enter("LmfProbe", "Selectable");
    return selectable ? VARIANT_TRUE : VARIANT_FALSE;
}

LmfPtr<LmfIntValue> Probe::Status() {
    Enter("LmfProbe", "Status");
    return std::make_shared<IntValue>(status);
}

LmfPtr<LmfTips> Probe::Tips() {
    Enter("LmfProbe", "Tips");
    return tips;
}

LmfPtr<LmfProbeFaces> Probe::Faces() {
    Enter("LmfProbe", "Faces");
    return faces;
}

void Probe::Select() {
    Enter("LmfProbe", "Select");
    Sim()->objects->targets->SelectTarget(std::dynamic_pointer_cast<LmfTarget>(self.lock()));
}

qint32 Targets::Count() {
    Enter("LmfTargets", "Count");
    return qint32(items.size());
}

LmfPtr<LmfTarget> Targets::Item(int index) {
    Enter("LmfTargets", "Item");
    CheckIndex(items, index, "LmfTargets");
    return items.at(index);
}

LmfPtr<LmfTarget> Targets::Selected() {
    Enter("LmfTargets", "Selected");
    return selected;
}

LmfPtr<LmfTarget> Targets::PreSelected() {
    Enter("LmfTargets", "PreSelected");
    return preSelected ? preSelected : selected;
}

LmfPtr<LmfTarget> Targets::FindByName(const QString& name) {
    Enter("LmfTargets", "FindByName");
    for (const auto& target : items)
        if (target->Name().compare(name, Qt::CaseInsensitive) == 0)
            return target;
    return nullptr;
}

LmfPtr<LmfTarget> Targets::Fallback() {
    Enter("LmfTargets", "Fallback");
    for (const auto& target : items)
        if (std::dynamic_pointer_cast<Reflector>(target))
            return target;
    return nullptr;
}

LmfPtr<LmfTarget> Targets::GetMeasurementTarget(const QString& name, const QString&) {
    Enter("LmfTargets", "GetMeasurementTarget");
    for (const auto& target : items)
        if (target->Name().compare(name, Qt::CaseInsensitive) == 0)
            return target->MeasurementTarget();
    return nullptr;
}

template <class Interface> void ScanTarget<Interface>::SelectSelf() {
    Sim()->objects->targets->SelectTarget(std::dynamic_pointer_cast<LmfTarget>(self.lock()));
}

template void ScanTarget<LmfSurfaceTarget>::SelectSelf();
template void ScanTarget<LmfSphereTarget>::SelectSelf();

void Targets::SelectTarget(const std::shared_ptr<LmfTarget>& target) {
    selected = target;
    Raise(LmfTargetsEvents::kIid, LmfTargetsEvents::SelectedChanged,
          {SelfArg(), target ? Obj(target) : NoObj()});
}

TargetSearch::~TargetSearch() {
    SimScheduler::Instance().Cancel(m_job);
}

void TargetSearch::Start() {
    Enter("LmfTargetSearch", "Start");
    const auto state = Sim();
    const qint32 failure = state->TakeCompletionFailure(QStringLiteral("TargetSearch"));
    std::weak_ptr<SimState> weakState = state;
    SimScheduler::Instance().Cancel(m_job);
    m_job = SimScheduler::Instance().After(
        state->Duration(QStringLiteral("TargetSearch")), [this, weakState, failure] {
            m_job = 0;
            const auto alive = weakState.lock();
            if (!alive || !alive->connected)
                return;
            const double saved = alive->searchRange;
            alive->searchRange = std::max(saved, radius->value * 100.0);
            const bool found = !failure && alive->TryLock();
            alive->searchRange = saved;
            if (found)
                alive->objects->measurement->NoteLocked();
            const qint32 number = failure ? failure : 200060;
            Raise(LmfTargetSearchEvents::kIid, LmfTargetSearchEvents::Finished,
                  {SelfArg(), found ? Obj(alive->objects->tracker->HeadDirection()) : NoObj(),
                   found ? NoObj() : EventArg(LmfPtr<LmfUnknown>(MakeException(number)))});
        });
}

void TargetSearch::Stop() {
    Enter("LmfTargetSearch", "Stop");
    SimScheduler::Instance().Cancel(m_job);
    m_job = 0;
}

Triggers::Triggers(std::weak_ptr<SimState> state) : Source(state) {
    OfferEvents(LmfTriggersEvents::kIid);
    for (const char* name : {"Remote Control", "Probe Button", "B-Probe Button"})
        items.append(std::make_shared<Trigger>(state, QString::fromLatin1(name)));
}

LmfPtr<LmfTrigger> Triggers::Item(int index) {
    Enter("LmfTriggers", "Item");
    CheckIndex(items, index, "LmfTriggers");
    return items.at(index);
}

LmfPtr<LmfTargetDirection> Directions::Item(int index) {
    CheckIndex(items, index, "LmfDirections");
    return items.at(index);
}

LmfPtr<LmfDirections> PowerLock::GetTargetDirections() {
    Enter("LmfPowerLock", "GetTargetDirections");
    auto directions = std::make_shared<Directions>();
    const auto state = Sim();
    if (this->directions) {
        for (const auto& [h, v] : *this->directions)
            directions->items.append(
                std::make_shared<TargetDirection>(state->Angle(h), state->Angle(v)));
        return directions;
    }
    double h = 0, v = 0, d = 0;
    if (!state->beamBroken && state->TargetNow(h, v, d))
        directions->items.append(std::make_shared<TargetDirection>(h, v));
    return directions;
}

qint32 Face::Change() {
    Enter("LmfFace", "Change");
    if (nextValues.empty()) {
        value = value == 0 ? 1 : 0;
    } else {
        value = nextValues.front();
        nextValues.pop_front();
    }
    return value;
}

void CameraDialog::Closed() {
    if (!open)
        return;
    open = false;
    Raise(LmfCameraDialogEvents::kIid, LmfCameraDialogEvents::Closed, {SelfArg()});
}

void Compensation::Select() {
    Enter("LmfCompensation", "Select");
    const auto state = Sim();
    state->objects->compensations->selected = std::dynamic_pointer_cast<Compensation>(self.lock());
}

LmfPtr<LmfCompensation> Compensations::Item(int index) {
    Enter("LmfCompensations", "Item");
    CheckIndex(items, index, "LmfCompensations");
    return items.at(index);
}

} // namespace lmf::sim
