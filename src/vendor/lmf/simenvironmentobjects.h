#pragma once
// The simulated tracker's weather: the meteo station with its state, mode,
// manual values and part-temperature sensor.
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simnodes.h"

#include <QList>
#include <QPair>
#include <deque>
#include <optional>

namespace lmf::sim {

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

} // namespace lmf::sim
