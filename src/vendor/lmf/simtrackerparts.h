#pragma once
// The simulated tracker's own parts: its messages, units, settings and
// power, the directions, the power lock, the face, the dialogs and the
// compensations.
#include "vendor/lmf/lmfevents.h"
#include "vendor/lmf/simnodes.h"

#include <QList>
#include <QPair>
#include <deque>
#include <optional>

namespace lmf::sim {

using ErrorObject = SimMessage<LmfError>;
using WarningObject = SimMessage<LmfWarning>;

class InformationObject : public LmfInformation {
public:
    explicit InformationObject(SimErrorText text) : m_text(std::move(text)) {}
    QString Title() override { return m_text.title; }
    QString Description() override { return m_text.description; }
    QString Hint() override { return m_text.hint; }

private:
    SimErrorText m_text;
};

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

} // namespace lmf::sim
