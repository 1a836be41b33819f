#pragma once
// The simulated measurement: its status and unmet conditions, profiles and
// the results it delivers.
#include "vendor/lmf/simobjects.h"

namespace lmf::sim {

class Condition : public LmfMeasurementCondition {
public:
    explicit Condition(qint32 number) : m_number(number), m_text(SimErrorTexts(number)) {}
    qint32 Number() override { return m_number; }
    QString Title() override { return m_text.title; }
    QString Description() override { return m_text.description; }
    QString Hint() override { return m_text.hint; }

private:
    qint32 m_number;
    SimErrorText m_text;
};

class Conditions : public Source, public LmfMeasurementConditions {
public:
    explicit Conditions(std::weak_ptr<SimState> state) : Source(std::move(state)) {
        OfferEvents(LmfMeasurementConditionsEvents::kIid);
    }
    qint32 Count() override {
        Enter("LmfMeasurementConditions", "Count");
        return qint32(numbers.size());
    }
    LmfPtr<LmfMeasurementCondition> Item(int index) override;
    // Adds or removes a condition and raises Changed when the list changes.
    void Set(qint32 number, bool unmet);
    QList<qint32> numbers;
};

class Status : public Source, public LmfMeasurementStatus {
public:
    explicit Status(std::weak_ptr<SimState> state)
        : Source(state), conditions(Make<sim::Conditions>(state)) {
        OfferEvents(LmfMeasurementStatusEvents::kIid);
    }
    short Value() override {
        Enter("LmfMeasurementStatus", "Value");
        return value;
    }
    LmfPtr<LmfMeasurementConditions> Conditions() override {
        Enter("LmfMeasurementStatus", "Conditions");
        return conditions;
    }
    void Change(short newValue);
    short value = LmfMeasurementStatusValue::Ready;
    std::shared_ptr<sim::Conditions> conditions;
};

class Profile : public Source, public LmfMeasurementProfile {
public:
    Profile(std::weak_ptr<SimState> state, QString name)
        : Source(std::move(state)), m_name(std::move(name)) {}
    QString Name() override {
        Enter("LmfMeasurementProfile", "Name");
        return m_name;
    }
    void Select() override;
    QString ProfileName() const { return m_name; }

private:
    QString m_name;
};

class StationaryProfile : public Profile, public LmfStationaryProfile {
public:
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
    explicit ContinuousTimeProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Continuous Time")),
          period(std::make_shared<RangedDouble>(state, 1.0, 100000.0, 100.0)) {}
    LmfPtr<LmfRangedDouble> TemporalPeriod() override {
        Enter("LmfContinuousTimeProfile", "TemporalPeriod");
        return period;
    }
    std::shared_ptr<RangedDouble> period; // milliseconds
};

class ContinuousDistanceProfile : public Profile, public LmfContinuousDistanceProfile {
public:
    explicit ContinuousDistanceProfile(std::weak_ptr<SimState> state)
        : Profile(state, QStringLiteral("Continuous Distance")),
          increment(std::make_shared<RangedDouble>(state, 0.0001, 100.0, 0.01)) {}
    LmfPtr<LmfRangedDouble> SpatialIncrement() override {
        Enter("LmfContinuousDistanceProfile", "SpatialIncrement");
        return increment;
    }
    std::shared_ptr<RangedDouble> increment; // metres
};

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
    LmfPtr<LmfEnumSetting> Get(const char* member, const std::shared_ptr<EnumSetting>& setting) {
        Enter("LmfCustomTriggerProfile", member);
        return setting;
    }
};

class TouchTriggerProfile : public Profile, public LmfTouchTriggerProfile {
public:
    explicit TouchTriggerProfile(std::weak_ptr<SimState> state)
        : Profile(std::move(state), QStringLiteral("Touch Trigger")) {}
};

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
    std::shared_ptr<Profile> selected;
};

// --- results: plain values, readable after the tracker has gone ---

struct SimPoint {
    double h = 0, v = 0, d = 0; // in the units chosen
    double a = 0, b = 0, c = 0; // orientation, in the angle unit
    bool sixD = false;
    DATE time = 0;
    qint32 stamp[5] = {0, 0, 0, 0, 0}; // precise time stamp: the result flags
    bool precise = false;
};

class ResultState : public LmfResultState {
public:
    explicit ResultState(qint32 flag) : m_flag(flag) {}
    qint32 Flag() override { return m_flag; }

private:
    qint32 m_flag;
};

class PrecisePosition : public LmfPrecisePosition {
public:
    explicit PrecisePosition(const SimPoint& p, double deviation);
    LmfPtr<LmfPreciseValue> HorizontalAngle() override { return m_h; }
    LmfPtr<LmfPreciseValue> VerticalAngle() override { return m_v; }
    LmfPtr<LmfPreciseValue> Distance() override { return m_d; }
    LmfPtr<LmfDoubleReading> RmsError() override { return m_rms; }

private:
    LmfPtr<LmfPreciseValue> m_h, m_v, m_d;
    LmfPtr<LmfDoubleReading> m_rms;
};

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

class Point3D : public LmfPointResult3D {
public:
    explicit Point3D(const SimPoint& p) : m_position(std::make_shared<PrecisePosition>(p, 1e-6)) {}
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(0); }
    LmfPtr<LmfPrecisePosition> Position() override { return m_position; }

private:
    LmfPtr<LmfPrecisePosition> m_position;
};

class Point6D : public LmfPointResult6D {
public:
    explicit Point6D(const SimPoint& p)
        : m_position(std::make_shared<PrecisePosition>(p, 1e-6)),
          m_orientation(std::make_shared<PreciseAngles>(p)) {}
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(0); }
    LmfPtr<LmfPrecisePosition> Position() override { return m_position; }
    LmfPtr<LmfPreciseAngles> Orientation() override { return m_orientation; }

private:
    LmfPtr<LmfPrecisePosition> m_position;
    LmfPtr<LmfPreciseAngles> m_orientation;
};

class Stream3D : public LmfStreamResult3D {
public:
    explicit Stream3D(const SimPoint& p) : p(p) {}
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(0); }
    DATE TimeStamp() override { return p.time; }
    LmfPtr<LmfPosition> Position() override { return std::make_shared<sim::Position>(p); }
    SimPoint p;
};

class Stream6D : public LmfStreamResult6D {
public:
    explicit Stream6D(const SimPoint& p) : p(p) {}
    LmfPtr<LmfResultState> State() override { return std::make_shared<ResultState>(0); }
    DATE TimeStamp() override { return p.time; }
    LmfPtr<LmfPosition> Position() override { return std::make_shared<sim::Position>(p); }
    LmfPtr<LmfAngles> Orientation() override { return std::make_shared<Angles>(p); }
    SimPoint p;
};

// A result with a precise time stamp answers LmfTimeStamp as well.
template <class Base> class Stamped : public Base, public LmfTimeStamp {
public:
    explicit Stamped(const SimPoint& p) : Base(p) {}
    qint32 Hours() override { return this->p.stamp[0]; }
    qint32 Minutes() override { return this->p.stamp[1]; }
    qint32 Seconds() override { return this->p.stamp[2]; }
    qint32 Milliseconds() override { return this->p.stamp[3]; }
    qint32 Microseconds() override { return this->p.stamp[4]; }
};

class Results : public LmfMeasurementResults {
public:
    qint32 Count() override { return qint32(items.size()); }
    LmfPtr<LmfMeasurementResult> Item(int index) override;
    QList<std::shared_ptr<LmfMeasurementResult>> items;
};

class Triggered : public LmfTriggeredMeasurement {
public:
    explicit Triggered(const SimPoint& p) : m_p(p) {}
    DATE TimeStamp() override { return m_p.time; }
    double HorizontalAngle() override { return m_p.h; }
    double VerticalAngle() override { return m_p.v; }
    double Distance() override { return m_p.d; }
    double Q0() override { return 1.0; }
    double Q1() override { return 0.0; }
    double Q2() override { return 0.0; }
    double Q3() override { return 0.0; }

private:
    SimPoint m_p;
};

class TriggeredList : public LmfTriggeredMeasurements {
public:
    qint32 Count() override { return qint32(items.size()); }
    LmfPtr<LmfTriggeredMeasurement> Item(int index) override;
    QList<std::shared_ptr<Triggered>> items;
};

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
    void Fail(qint32 number);
    std::shared_ptr<LmfMeasurementResult> StreamResult(bool sixD) const;
    void EndRun(short status);

    std::shared_ptr<sim::Profiles> profiles;
    std::shared_ptr<sim::Status> status;
    bool measuring = false;

private:
    void StreamTick(quint32 startTick, quint64 index, double period);
    void DistanceTick(double lastH, double lastV, double lastD);
    quint64 m_job = 0;
};

} // namespace lmf::sim
