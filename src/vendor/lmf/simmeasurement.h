/*
 * Models a tracker's measuring side with two kinds of object. Measurement, its status, conditions
 * and profiles are nodes that hold a weak reference to the tracker's SimState, and the calls
 * answered here go through Enter first. Results instead copy a SimPoint or SimFeatureValues when
 * they are made and answer from that copy, so they need no tracker. Measurement ties the two
 * together: it reads the profile's settings, samples points, wraps them in result objects and
 * hands them over as MeasurementArrived events, while scans and streams move on tick by tick.
 */
#pragma once
// The simulated measurement: its status and unmet conditions, profiles and
// the results it delivers.
#include "vendor/lmf/simobjects.h"
#include "vendor/lmf/simscanplan.h"

#include <array>

namespace lmf::sim {

using Condition = SimMessage<LmfMeasurementCondition>;

// Holds plain condition numbers and makes no condition object until Item is asked for one. Count
// is 0 when nothing is unmet.
class Conditions : public Source, public LmfMeasurementConditions {
public:
    explicit Conditions(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        // The event interface is offered in the constructor so that it is there before a client
        // can try to connect.
        OfferEvents(LmfMeasurementConditionsEvents::kIid);
    }
    qint32 Count() override {
        Enter("LmfMeasurementConditions", "Count");
        return qint32(numbers.size());
    }
    LmfPtr<LmfMeasurementCondition> Item(int index) override;
    // Adds or removes a condition and raises Changed when the list changes.
    void Set(qint32 number, bool unmet);
    // Set is the way to change this list during a run: a direct change alters Count but raises no
    // Changed event.
    QList<qint32> numbers;
};

// Pairs the status value with the conditions behind it. The conditions are a separate event
// source, so a client connects to each of the two on its own.
class Status : public Source, public LmfMeasurementStatus {
public:
    // The state is copied into Source, not moved, because the conditions still need it. Bases are
    // initialised first, so a move would leave Make an empty pointer, and the conditions would
    // become a plain value whose calls are not recorded.
    explicit Status(std::weak_ptr<SimState> state)
        : Source(state), conditions(Make<sim::Conditions>(state)) {
        OfferEvents(LmfMeasurementStatusEvents::kIid);
    }
    short Value() override {
        Enter("LmfMeasurementStatus", "Value");
        return value;
    }
    // Inside Status this method hides the class of the same name, hence the spelling
    // sim::Conditions. Each call returns the same object, so connections made on it last as long
    // as the status does.
    LmfPtr<LmfMeasurementConditions> Conditions() override {
        Enter("LmfMeasurementStatus", "Conditions");
        return conditions;
    }
    void Change(short newValue);
    short value = LmfMeasurementStatusValue::Ready;
    std::shared_ptr<sim::Conditions> conditions;
};

// The common part of the profiles: a name fixed at construction and the selection. Derived
// profiles add their own settings and a second interface beside LmfMeasurementProfile.
class Profile : public Source, public LmfMeasurementProfile {
public:
    Profile(std::weak_ptr<SimState> state, QString name)
        : Source(std::move(state)), m_name(std::move(name)) {}
    QString Name() override {
        Enter("LmfMeasurementProfile", "Name");
        return m_name;
    }
    void Select() override;
    // The name without Enter, for the simulator's own use: the call is not recorded, cannot meet a
    // scripted failure and works without a tracker.
    QString ProfileName() const { return m_name; }

private:
    QString m_name;
};

class StationaryProfile : public Profile, public LmfStationaryProfile {
public:
    // With 3 choices the accuracy setting takes 0, 1 and 2 and throws E_INVALIDARG for 3 or -1.
    // Settings are made with make_shared, not Make, because they raise no events and never pass
    // themselves on.
    explicit StationaryProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Stationary")),
          accuracy(std::make_shared<EnumSetting>(state, LmfAccuracy::Standard, 3)) {}
    LmfPtr<LmfEnumSetting> Accuracy() override {
        Enter("LmfStationaryProfile", "Accuracy");
        return accuracy;
    }
    std::shared_ptr<EnumSetting> accuracy;
};

class ContinuousTimeProfile : public Profile, public LmfContinuousTimeProfile {
public:
    // Starts at 100 ms, which is ten points a second, within limits of 1 ms to 100 s. Passing the
    // setting name is what lets a script replace those limits.
    explicit ContinuousTimeProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Continuous Time")),
          period(std::make_shared<RangedDouble>(state, 1.0, 100000.0, 100.0,
                                                QStringLiteral("TemporalPeriod"))) {}
    LmfPtr<LmfRangedDouble> TemporalPeriod() override {
        Enter("LmfContinuousTimeProfile", "TemporalPeriod");
        return period;
    }
    std::shared_ptr<RangedDouble> period; // milliseconds
};

class ContinuousDistanceProfile : public Profile, public LmfContinuousDistanceProfile {
public:
    // Starts at 0.01, one centimetre, within limits of 0.1 mm and 100 m, which a script may
    // replace under the name SpatialIncrement.
    explicit ContinuousDistanceProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Continuous Distance")),
          increment(std::make_shared<RangedDouble>(state, 0.0001, 100.0, 0.01,
                                                   QStringLiteral("SpatialIncrement"))) {}
    LmfPtr<LmfRangedDouble> SpatialIncrement() override {
        Enter("LmfContinuousDistanceProfile", "SpatialIncrement");
        return increment;
    }
    std::shared_ptr<RangedDouble> increment; // metres
};

// The four choices go through Get and the two ranged settings call Enter themselves. Either way a
// call is entered under its own member name, so a script can tell one setting from another.
class CustomTriggerProfile : public Profile, public LmfCustomTriggerProfile {
public:
    explicit CustomTriggerProfile(std::weak_ptr<SimState> state);
    LmfPtr<LmfEnumSetting> ClockSource() override { return Get("ClockSource", clockSource); }
    LmfPtr<LmfEnumSetting> StartStopActiveLevel() override {
        return Get("StartStopActiveLevel", startStopActiveLevel);
    }
    LmfPtr<LmfEnumSetting> StartStopSource() override {
        return Get("StartStopSource", startStopSource);
    }
    LmfPtr<LmfEnumSetting> ClockTransmission() override {
        return Get("ClockTransmission", clockTransmission);
    }
    LmfPtr<LmfRangedDouble> MinimalTimeDelay() override {
        Enter("LmfCustomTriggerProfile", "MinimalTimeDelay");
        return minimalTimeDelay;
    }
    LmfPtr<LmfRangedInt> PacketRate() override {
        Enter("LmfCustomTriggerProfile", "PacketRate");
        return packetRate;
    }
    std::shared_ptr<EnumSetting> clockSource, startStopActiveLevel, startStopSource,
        clockTransmission;
    std::shared_ptr<RangedDouble> minimalTimeDelay;
    std::shared_ptr<RangedInt> packetRate;

private:
    // Enters the call before handing out the setting. An exception from Enter therefore leaves the
    // caller without a setting, as in the getters written out in full.
    LmfPtr<LmfEnumSetting> Get(const char* member, const std::shared_ptr<EnumSetting>& setting) {
        Enter("LmfCustomTriggerProfile", member);
        return setting;
    }
};

// Has no settings of its own; the extra interface alone tells it from a plain profile.
class TouchTriggerProfile : public Profile, public LmfTouchTriggerProfile {
public:
    explicit TouchTriggerProfile(std::weak_ptr<SimState> state)
        : Profile(std::move(state), QStringLiteral("Touch Trigger")) {}
};

// Owns the profiles together with whoever still holds one: a removed profile lives on while a
// client keeps its pointer.
class Profiles : public Source, public LmfMeasurementProfiles {
public:
    explicit Profiles(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        OfferEvents(LmfMeasurementProfilesEvents::kIid);
    }
    qint32 Count() override {
        Enter("LmfMeasurementProfiles", "Count");
        return qint32(items.size());
    }
    LmfPtr<LmfMeasurementProfile> Item(int index) override;
    LmfPtr<LmfMeasurementProfile> Selected() override {
        Enter("LmfMeasurementProfiles", "Selected");
        return selected;
    }
    void SelectProfile(const std::shared_ptr<Profile>& profile);
    std::shared_ptr<Profile> Find(const QString& name) const;
    QList<std::shared_ptr<Profile>> items;
    // One of the items, or null. It starts null and becomes null again when RemoveProfile takes
    // the last item, so check it before use.
    std::shared_ptr<Profile> selected;
};

// --- results: plain values, readable after the tracker has gone ---

struct SimPoint {
    // Angles and distance are stored already converted. Results pass them on as they are, so
    // changing the units later does not alter a result that has been delivered.
    double h = 0, v = 0, d = 0; // in the units chosen
    double a = 0, b = 0, c = 0; // orientation, in the angle unit
    bool sixD = false;
    // A DATE counts days, so 0.25 stands for six hours. The finer time is kept apart in stamp.
    DATE time = 0;
    // In order: hours, minutes, seconds, milliseconds, microseconds. Stamped reads them by these
    // positions.
    qint32 stamp[5] = {0, 0, 0, 0, 0}; // precise time stamp: the result flags
    // Says whether stamp is filled in. Stamped does not look at it, so whoever picks the result
    // class has to; otherwise the stamp reads as zeros.
    bool precise = false;
    // What the result is, and where a scan point lies in its scan.
    qint32 type = LmfMeasurementType::Stream3D;
    qint32 flag = 0, stripe = 0, region = 0;
    double firstSignal = 0, secondSignal = 0;
    // The default is the identity rotation, so a point without an orientation still gives a valid
    // unit quaternion.
    double q[4] = {1, 0, 0, 0}; // orientation of a triggered point, scalar first
    // A stationary point's standard deviations (distance, horizontal,
    // vertical), its RMS error, and the flag of every result's state.
    double deviations[3] = {1e-6, 1e-6, 1e-6};
    // Mind the order of the deviations above: index 0 belongs to d, 1 to h and 2 to v, whereas the
    // coordinates are declared h, v, d.
    double rms = 1e-6;
    qint32 state = 0;
};

// Keeps its own copy of the point, so it may outlive the result that made it.
class ScanInfo : public LmfScanPointInfo {
public:
    explicit ScanInfo(const SimPoint& p) : m_p(p) {}
    qint32 Type() override { return m_p.type; }
    qint32 Flag() override { return m_p.flag; }
    qint32 StripeNumber() override { return m_p.stripe; }
    qint32 RegionNumber() override { return m_p.region; }
    LmfPtr<LmfDoubleReading> FirstValue() override {
        // A Reading made from a number alone has no tracker state. Its Enter returns at once, so
        // the value can be read after the tracker has gone.
        return std::make_shared<Reading>(m_p.firstSignal);
    }
    LmfPtr<LmfDoubleReading> SecondValue() override {
        return std::make_shared<Reading>(m_p.secondSignal);
    }

private:
    SimPoint m_p;
};

class ResultState : public LmfResultState {
public:
    explicit ResultState(qint32 flag) : m_flag(flag) {}
    qint32 Flag() override { return m_flag; }

private:
    qint32 m_flag;
};

// Builds its value objects once, in the constructor, and returns the same ones on each call. A
// later change to the SimPoint does not reach them.
class PrecisePosition : public LmfPrecisePosition {
public:
    explicit PrecisePosition(const SimPoint& p, double deviation);
    // The point's own deviations and RMS error.
    explicit PrecisePosition(const SimPoint& p);
    LmfPtr<LmfPreciseValue> HorizontalAngle() override { return m_h; }
    LmfPtr<LmfPreciseValue> VerticalAngle() override { return m_v; }
    LmfPtr<LmfPreciseValue> Distance() override { return m_d; }
    LmfPtr<LmfDoubleReading> RmsError() override { return m_rms; }

private:
    LmfPtr<LmfPreciseValue> m_h, m_v, m_d;
    LmfPtr<LmfDoubleReading> m_rms;
};

// The counterpart of PrecisePosition for a, b and c, also built once from the point.
class PreciseAngles : public LmfPreciseAngles {
public:
    explicit PreciseAngles(const SimPoint& p);
    LmfPtr<LmfPreciseValue> FirstAngle() override { return m_a; }
    LmfPtr<LmfPreciseValue> SecondAngle() override { return m_b; }
    LmfPtr<LmfPreciseValue> ThirdAngle() override { return m_c; }

private:
    LmfPtr<LmfPreciseValue> m_a, m_b, m_c;
};

// Streamed results keep their numbers and make the reading objects on demand.
class Position : public LmfPosition {
public:
    explicit Position(const SimPoint& p) : m_p(p) {}
    LmfPtr<LmfDoubleReading> HorizontalAngle() override { return Make(m_p.h); }
    LmfPtr<LmfDoubleReading> VerticalAngle() override { return Make(m_p.v); }
    LmfPtr<LmfDoubleReading> Distance() override { return Make(m_p.d); }

private:
    // Within this class the name hides the Make template of simnodes.h. That is fine here, since a
    // reading raises no events and needs no self pointer.
    static LmfPtr<LmfDoubleReading> Make(double value) { return std::make_shared<Reading>(value); }
    SimPoint m_p;
};

class Angles : public LmfAngles {
public:
    explicit Angles(const SimPoint& p) : m_p(p) {}
    LmfPtr<LmfDoubleReading> FirstAngle() override { return std::make_shared<Reading>(m_p.a); }
    LmfPtr<LmfDoubleReading> SecondAngle() override { return std::make_shared<Reading>(m_p.b); }
    LmfPtr<LmfDoubleReading> ThirdAngle() override { return std::make_shared<Reading>(m_p.c); }

private:
    SimPoint m_p;
};

// A stationary 3D result. Its position is fixed at construction, while state and scan information
// are made from p on each call.
class Point3D : public LmfPointResult3D {
public:
    // In these initialisers p is the parameter, not the member: the member gets the typed copy and
    // the position is built from the point as it was passed in.
    explicit Point3D(SimPoint p) : p(Typed(p)), m_position(std::make_shared<PrecisePosition>(p)) {}
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(p.state); }
    LmfPtr<LmfScanPointInfo> ScanInfo() override { return std::make_shared<sim::ScanInfo>(p); }
    LmfPtr<LmfPrecisePosition> Position() override { return m_position; }
    SimPoint p;

private:
    // Takes the point by value so that the type is set on a copy and the caller's sample can serve
    // for another result.
    static SimPoint Typed(SimPoint p) {
        p.type = LmfMeasurementType::Point3D;
        return p;
    }
    LmfPtr<LmfPrecisePosition> m_position;
};

// Like Point3D, with the orientation angles added; both precise parts are built in the
// constructor, so later changes to p do not show in them.
class Point6D : public LmfPointResult6D {
public:
    explicit Point6D(const SimPoint& p)
        : p(Typed(p)), m_position(std::make_shared<PrecisePosition>(p)),
          m_orientation(std::make_shared<PreciseAngles>(p)) {}
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(p.state); }
    LmfPtr<LmfScanPointInfo> ScanInfo() override { return std::make_shared<sim::ScanInfo>(p); }
    LmfPtr<LmfPrecisePosition> Position() override { return m_position; }
    LmfPtr<LmfPreciseAngles> Orientation() override { return m_orientation; }
    SimPoint p;

private:
    static SimPoint Typed(SimPoint p) {
        p.type = LmfMeasurementType::Point6D;
        return p;
    }
    LmfPtr<LmfPrecisePosition> m_position;
    LmfPtr<LmfPreciseAngles> m_orientation;
};

// A streamed 3D point, or a scan point (its scan information says which).
class Stream3D : public LmfStreamResult3D {
public:
    // Leaves the type alone, unlike the other results: a scan point must keep the type its maker
    // gave it, and a plain point has Stream3D by default.
    explicit Stream3D(const SimPoint& p) : p(p) {}
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(p.state); }
    LmfPtr<LmfScanPointInfo> ScanInfo() override { return std::make_shared<sim::ScanInfo>(p); }
    DATE TimeStamp() override { return p.time; }
    LmfPtr<LmfPosition> Position() override { return std::make_shared<sim::Position>(p); }
    SimPoint p;
};

class Stream6D : public LmfStreamResult6D {
public:
    // this-> is needed because the parameter hides the member, and the parameter is const.
    explicit Stream6D(const SimPoint& p) : p(p) { this->p.type = LmfMeasurementType::Stream6D; }
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(p.state); }
    LmfPtr<LmfScanPointInfo> ScanInfo() override { return std::make_shared<sim::ScanInfo>(p); }
    DATE TimeStamp() override { return p.time; }
    LmfPtr<LmfPosition> Position() override { return std::make_shared<sim::Position>(p); }
    LmfPtr<LmfAngles> Orientation() override { return std::make_shared<Angles>(p); }
    SimPoint p;
};

// A result with a precise time stamp answers LmfTimeStamp as well.
template <class Base> class Stamped : public Base, public LmfTimeStamp {
public:
    // Base must take a SimPoint and have an accessible member p, as the point and stream results
    // above do. For example, Stamped<Stream3D> is a streamed 3D point that also has the precise
    // time.
    explicit Stamped(const SimPoint& p) : Base(p) {}
    // p belongs to a base that depends on the template parameter, so it is found only through
    // this->.
    qint32 Hours() override { return this->p.stamp[0]; }
    qint32 Minutes() override { return this->p.stamp[1]; }
    qint32 Seconds() override { return this->p.stamp[2]; }
    qint32 Milliseconds() override { return this->p.stamp[3]; }
    qint32 Microseconds() override { return this->p.stamp[4]; }
};

// A list that shares ownership of its results: they stay valid for a client that keeps one after
// the list is gone.
class Results : public LmfMeasurementResults {
public:
    qint32 Count() override { return qint32(items.size()); }
    LmfPtr<LmfMeasurementResult> Item(int index) override;
    QList<std::shared_ptr<LmfMeasurementResult>> items;
};

// A triggered point; a probe's carries its orientation, others the identity.
class Triggered : public LmfTriggeredMeasurement {
public:
    // Unlike the other results it returns bare numbers, not reading objects, so nothing is
    // allocated when a value is read.
    explicit Triggered(const SimPoint& p) : p(p) {}
    DATE TimeStamp() override { return p.time; }
    double HorizontalAngle() override { return p.h; }
    double VerticalAngle() override { return p.v; }
    double Distance() override { return p.d; }
    double Q0() override { return p.q[0]; }
    double Q1() override { return p.q[1]; }
    double Q2() override { return p.q[2]; }
    double Q3() override { return p.q[3]; }
    SimPoint p;
};

// The list form for triggered points, filled through items before it is handed over.
class TriggeredList : public LmfTriggeredMeasurements {
public:
    qint32 Count() override { return qint32(items.size()); }
    LmfPtr<LmfTriggeredMeasurement> Item(int index) override;
    QList<std::shared_ptr<LmfTriggeredMeasurement>> items;
};

// --- features ---

class DirectionVector : public LmfDirectionVector {
public:
    // Copies the three components, so the vector does not depend on the feature result it came
    // from.
    explicit DirectionVector(const std::array<double, 3>& v) : m_v(v) {}
    LmfPtr<LmfDoubleReading> First() override { return std::make_shared<Reading>(m_v[0]); }
    LmfPtr<LmfDoubleReading> Second() override { return std::make_shared<Reading>(m_v[1]); }
    LmfPtr<LmfDoubleReading> Third() override { return std::make_shared<Reading>(m_v[2]); }

private:
    std::array<double, 3> m_v;
};

// What every feature result holds, in the units chosen.
struct SimFeatureValues {
    // Only the point's own fields count here; the feature's time is the separate member below,
    // which is what Time returns.
    SimPoint centre;
    DATE time = 0;
    double temperature = 0, pressure = 0, humidity = 0;
    double diameter = 0, firstLength = 0, secondLength = 0;
    // What these mean depends on the feature: a circle uses first as its normal, a slot uses both
    // as its directions, and a sphere reads neither. Unused ones stay zero.
    std::array<double, 3> first{}, second{};
    QString name;
    // Null unless the maker sets it, and Points then returns null.
    std::shared_ptr<LmfMeasurementResults> points;
};

// Implements what the features share on top of whichever result interface is given. The derived
// classes only map their getters to fields of f.
template <class Interface> class FeatureBase : public Interface {
public:
    explicit FeatureBase(SimFeatureValues values) : f(std::move(values)) {
        // Set here so that the scan information reports a feature whatever type the centre sample
        // carried.
        f.centre.type = LmfMeasurementType::Feature;
    }
    // The state flag is 0 whatever centre.state holds; a feature result does not pass on the flag
    // of its centre point.
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(0); }
    LmfPtr<LmfScanPointInfo> ScanInfo() override {
        return std::make_shared<sim::ScanInfo>(f.centre);
    }
    LmfPtr<LmfMeasurementResults> Points() override { return f.points; }

protected:
    LmfPtr<LmfPrecisePosition> Centre() const {
        // Uses the given 1e-6, not the deviations stored in the point, and builds a new object on
        // each call.
        return std::make_shared<PrecisePosition>(f.centre, 1e-6);
    }
    static LmfPtr<LmfDoubleReading> Read(double value) { return std::make_shared<Reading>(value); }
    SimFeatureValues f;
};

// Time, weather and name of the circle, sphere and slot.
template <class Interface> class WeatheredFeature : public FeatureBase<Interface> {
public:
    using FeatureBase<Interface>::FeatureBase;
    // this-> is required throughout this template because f, Read and Centre are members of a
    // dependent base. The feature classes below derive from a concrete type and can name them
    // directly.
    DATE Time() override { return this->f.time; }
    LmfPtr<LmfDoubleReading> Temperature() override { return this->Read(this->f.temperature); }
    LmfPtr<LmfDoubleReading> Pressure() override { return this->Read(this->f.pressure); }
    LmfPtr<LmfDoubleReading> Humidity() override { return this->Read(this->f.humidity); }
    LmfPtr<LmfPrecisePosition> Center() override { return this->Centre(); }
    QString Name() override { return this->f.name; }
};

// Adds the normal, taken from first, and the diameter to the shared weather, name and centre.
class CircleResult : public WeatheredFeature<LmfCircleResult> {
public:
    using WeatheredFeature::WeatheredFeature;
    LmfPtr<LmfDirectionVector> Normal() override {
        return std::make_shared<DirectionVector>(f.first);
    }
    LmfPtr<LmfDoubleReading> Diameter() override { return Read(f.diameter); }
};

class SphereResult : public WeatheredFeature<LmfSphereResult> {
public:
    using WeatheredFeature::WeatheredFeature;
    LmfPtr<LmfDoubleReading> Diameter() override { return Read(f.diameter); }
};

// Adds two directions, each with its length: first goes with firstLength and second with
// secondLength.
class SlotResult : public WeatheredFeature<LmfSlotResult> {
public:
    using WeatheredFeature::WeatheredFeature;
    LmfPtr<LmfDirectionVector> FirstDirection() override {
        return std::make_shared<DirectionVector>(f.first);
    }
    LmfPtr<LmfDirectionVector> SecondDirection() override {
        return std::make_shared<DirectionVector>(f.second);
    }
    LmfPtr<LmfDoubleReading> FirstLength() override { return Read(f.firstLength); }
    LmfPtr<LmfDoubleReading> SecondLength() override { return Read(f.secondLength); }
};

// Derives from FeatureBase directly, so it has no weather, time or name, and its centre is called
// Position.
class PointFeatureResult : public FeatureBase<LmfPointFeatureResult> {
public:
    using FeatureBase::FeatureBase;
    LmfPtr<LmfPrecisePosition> Position() override { return Centre(); }
};

// Runs measurements for the selected profile and owns the status and the profiles. A run's
// progress travels in the arguments of the tick functions, not in members, so a new tick needs to
// be given everything it continues from.
class Measurement : public Source, public LmfMeasurement {
public:
    explicit Measurement(std::weak_ptr<SimState> state);
    ~Measurement() override;
    LmfPtr<LmfMeasurementProfiles> Profiles() override;
    LmfPtr<LmfMeasurementStatus> Status() override;
    void StartMeasurement() override;
    void StopMeasurement() override;
    VARIANT_BOOL IsMeasuring() override;
    LmfPtr<LmfMeasurementResult> GoAndMeasureStationary(double horizontalAngle,
                                                        double verticalAngle, double distance,
                                                        const LmfPtr<LmfTarget>& target) override;

    // A point where the head looks now, with noise, in the units chosen.
    SimPoint Sample(bool sixD) const;
    // Raises MeasurementArrived with these results, or with the exception.
    void Arrive(QList<std::shared_ptr<LmfMeasurementResult>> results);
    // The failing counterpart of Arrive: the event carries an exception with this number in place
    // of results.
    void Fail(qint32 number);
    // Const, as Sample is: making a result does not alter the measurement, and delivering it is
    // left to Arrive.
    std::shared_ptr<LmfMeasurementResult> StreamResult(bool sixD, qint32 flag = 0) const;
    void EndRun(short status);
    // The head locked on its target: the target condition clears and, unless
    // a measurement runs, the tracker is ready.
    void NoteLocked();
    // The beam left the target: the target condition is set, a running
    // measurement fails for it and the tracker is not ready.
    void NoteLost();

    std::shared_ptr<sim::Profiles> profiles;
    std::shared_ptr<sim::Status> status;
    // Separate from the status value, which can also change while nothing runs, for example when
    // the beam is lost.
    bool measuring = false;
    // Null until a result has been kept.
    std::shared_ptr<LmfMeasurementResult> last;

    // A running scan spreads each region's, line's or ring's stripes over
    // its duration and hands each stripe over as soon as it is due, looking
    // every kScanTickMs, then ends with status 0 when its time is up. A part
    // with no shape to follow gives a stripe of kPointsPerStripe points
    // around the head every kStripeMs.
    static constexpr quint32 kStripeMs = 100;
    // Ten looks fit into one kStripeMs. The tick sets how late a due stripe can be noticed, not
    // how many stripes there are.
    static constexpr quint32 kScanTickMs = 10;
    // With kStripeMs this gives 100 points a second for a part without a shape; a part of 1000 ms
    // yields ten stripes of ten points.
    static constexpr int kPointsPerStripe = 10;

private:
    // A region's grid laid out line by line, or a part's stripes planned
    // whole.
    struct ScanPart {
        // When set it takes precedence: Steps counts its lines and ignores stripes. Const and
        // shared, so copies of a part use the same grid.
        std::shared_ptr<const AreaGrid> grid;
        std::vector<PlannedStripe> stripes;
        // The number of steps a cursor goes through in this part. With neither a grid nor stripes
        // it is 0, the case of a part that has no shape to follow.
        qsizetype Steps() const { return grid ? grid->Lines() : qsizetype(stripes.size()); }
    };
    // Worked out once at the start and passed by value from tick to tick.
    struct ScanPlan {
        // False by default, so an empty plan means that the profile does not scan.
        bool scan = false;
        int parts = 0; // regions or lines; 1 for a ring
        // Each part gets the same time, so a plan of 3 parts at 2000 ms each lasts 6000 ms.
        quint32 msPerPart = 0;
        // Behind a pointer to const, so copying the plan for each tick copies a pointer and not
        // the stripes, and no tick can change what a later one reads.
        std::shared_ptr<const std::vector<ScanPart>> partList;
        // A region or line has an edge that could be meant either way round.
        bool refused = false;
    };
    // Where the scan has come to: the part, its next grid line or stripe,
    // and the number of the next stripe of a grid.
    struct ScanCursor {
        // Part and step count from 0, as they index the plan, while number counts from 1, as it is
        // the stripe number reported with the points.
        int part = 0;
        qsizetype step = 0;
        qint32 number = 1;
    };
    ScanPlan PlanScan(const std::shared_ptr<Profile>& profile) const;
    // The plan and the cursor are copies, so this tick can move its cursor freely and pass the
    // result to the next one.
    void ScanTick(quint32 start, ScanPlan plan, ScanCursor at);
    // The points of one planned stripe.
    void AddStripePoints(const PlannedStripe& stripe,
                         QList<std::shared_ptr<LmfMeasurementResult>>& points) const;
    // Start and index together give a point's due time. At a period of 100 ms, index 5 falls 500
    // ms after the start, so lateness of single ticks does not add up.
    void StreamTick(quint32 startTick, quint64 index, double period);
    // Carries the last position along, since the distance moved is measured from there and not
    // from the start of the run.
    void DistanceTick(double lastH, double lastV, double lastD);
    quint64 m_job = 0;
};

} // namespace lmf::sim
