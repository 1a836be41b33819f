/*
 * Declares the objects that carry inclination data from the simulator to the host through the Lmf
 * interfaces. InclinationSensor is the entry point and holds the gravity result, the monitor and
 * the readout stream by shared pointer, so a caller may keep one of them longer than the sensor.
 * GravityResult, InclinationReading and BubbleReadout are filled by their constructors and have no
 * setters, while the classes derived from Source stay in place and change.
 */
#pragma once
// The simulated tracker's level: the inclination sensor, its gravity
// result, the level monitor and the bubble-level stream.
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simnodes.h"

#include <QList>
#include <QPair>
#include <deque>
#include <optional>

namespace lmf::sim {

class GravityResult : public LmfGravityResult {
public:
    GravityResult(double first, double second)
        : m_first(std::make_shared<Reading>(first)), m_second(std::make_shared<Reading>(second)) {}
    LmfPtr<LmfDoubleReading> FirstAngle() override { return m_first; }
    LmfPtr<LmfDoubleReading> SecondAngle() override { return m_second; }

private:
    LmfPtr<LmfDoubleReading> m_first, m_second;
};

// The angles get Reading objects of their own, but the two range flags are the caller's objects,
// shared and not copied. A reading that the host keeps therefore follows later changes of the
// flags while its angles stay those it was built with.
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
    // Held as concrete types, where the interface methods return LmfBoolSetting, LmfStateFlag and
    // LmfDoubleSetting, so simulator code can reach more of them than the host sees.
    std::shared_ptr<BoolSetting> active;
    std::shared_ptr<StateFlag> thresholdExceeded, workingRangeExceeded;
    std::shared_ptr<StateFlag> outsideAccurate, outsideMeasurable;
    std::shared_ptr<DoubleSetting> threshold, secondLimit;
};

// A snapshot: the values are copied in and cannot change afterwards, so a host may keep a readout
// while later ones are made. The flags stay bool inside and become VARIANT_BOOL only when read.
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
    // In milliseconds, so 100 makes ten periods a second.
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
    // Since a GravityResult cannot be changed, a new result has to replace the object here; a
    // caller holding the previous one keeps its angles.
    std::shared_ptr<GravityResult> gravity;
    // The sim:: qualifier is needed here and below, because the Monitoring() and ReadoutSource()
    // methods hide the classes of the same names in this scope.
    std::shared_ptr<sim::Monitoring> monitoring;
    std::shared_ptr<sim::ReadoutSource> readout;
};

} // namespace lmf::sim
