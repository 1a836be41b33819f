/*
 * Shows live readings from an Alarms owner beside the limits and switches the operator can edit.
 * Opening fills the controls, applies each switch to its limit edits and starts a timer that
 * refreshes readings but leaves the limits alone. Limits stay in stored units; ExchangeShown
 * converts the level limits on the way to and from the edits and keeps the stored digits behind an
 * untouched one. Part temperature and level X need the owner's cooperation, and their switches
 * fall back to off when it fails.
 */
#include "kestrane/checks/dalarms.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/trackertypes.h"
#include "ulvo/ulvoddx.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <QLineEdit>
#include <QTimer>

namespace {

// Index into Units::LevelAngUnitNames, used when the current level unit cannot be expressed as one
// factor.
constexpr int kArcSecondsUnit = 5;

} // namespace

// The owner may be null: the code that reads from it checks first. The tracker type decides which
// rows are visible. The timer is a child of the dialog, so Qt deletes it with the dialog.
DAlarms::DAlarms(Alarms* owner, int trackerType, QWidget* parent)
    : Dialog(IDD, parent), owner(owner), trackerType(trackerType), m_timer(new QTimer(this)) {
    SetWindowText(QStringLiteral("Alarms"));
    SetPersistKey(QStringLiteral("kestrane_alarmsdlg"));

    addStatic(IDC_VALUE_HEADING, QStringLiteral("Value"), Place{0, 1});
    addStatic(IDC_STATIC, QStringLiteral("Alarm On"), Place{0, 2});
    addStatic(IDC_STATIC, QStringLiteral("Low"), Place{0, 3});
    addStatic(IDC_STATIC, QStringLiteral("High"), Place{0, 4});

    struct Row {
        int label;
        QString text;
        int value;
        int on;
        int low;
        int high;
        int unit;
        QString unitText;
    };
    // An id of 0 marks a cell the row does not have: the two battery rows have a low limit only
    // and no unit.
    const Row rows[] = {
        {IDC_AIR_TEMP_LABEL, QStringLiteral("Air Temp"), IDC_AIR_TEMP, IDC_AIR_TEMP_ON,
         IDC_AIR_TEMP_LOW, IDC_AIR_TEMP_HIGH, IDC_AIR_TEMP_UNIT, QStringLiteral("deg F")},
        {IDC_PRESSURE_LABEL, QStringLiteral("Air Pressure"), IDC_PRESSURE, IDC_PRESSURE_ON,
         IDC_PRESSURE_LOW, IDC_PRESSURE_HIGH, IDC_PRESSURE_UNIT, QStringLiteral("inHg")},
        {IDC_STATIC, QStringLiteral("Humidity"), IDC_HUMIDITY, IDC_HUMIDITY_ON, IDC_HUMIDITY_LOW,
         IDC_HUMIDITY_HIGH, IDC_HUMIDITY_UNIT, QStringLiteral("Pct")},
        {IDC_STATIC, QStringLiteral("Part Temp"), IDC_PART_TEMP, IDC_PART_TEMP_ON,
         IDC_PART_TEMP_LOW, IDC_PART_TEMP_HIGH, IDC_PART_TEMP_UNIT, QStringLiteral("deg F")},
        {IDC_CONTROLLER_BATTERY_LABEL,
         QStringLiteral("Controller Battery"),
         IDC_CONTROLLER_BATTERY,
         IDC_CONTROLLER_BATTERY_ON,
         IDC_CONTROLLER_BATTERY_LOW,
         0,
         0,
         {}},
        {IDC_SENSOR_BATTERY_LABEL,
         QStringLiteral("Sensor Battery"),
         IDC_SENSOR_BATTERY,
         IDC_SENSOR_BATTERY_ON,
         IDC_SENSOR_BATTERY_LOW,
         0,
         0,
         {}},
        {IDC_LEVEL_X_LABEL, QStringLiteral("Level"), IDC_LEVEL_X, IDC_LEVEL_X_ON, IDC_LEVEL_X_LOW,
         IDC_LEVEL_X_HIGH, IDC_LEVEL_X_UNIT, QStringLiteral("Sec")},
        {IDC_LEVEL_Y_LABEL, QStringLiteral(" Level Y"), IDC_LEVEL_Y, IDC_LEVEL_Y_ON,
         IDC_LEVEL_Y_LOW, IDC_LEVEL_Y_HIGH, IDC_LEVEL_Y_UNIT, QStringLiteral("Sec")},
    };
    int line = 1;
    for (const Row& row : rows) {
        addStatic(row.label, row.text, Place{line, 0});
        // Readings are written by RefreshReadings, so the operator cannot type into them.
        addEdit(row.value, Place{line, 1})->setReadOnly(true);
        addCheck(row.on, QString(), Place{line, 2});
        addEdit(row.low, Place{line, 3});
        if (row.high)
            addEdit(row.high, Place{line, 4});
        if (row.unit)
            addStatic(row.unit, row.unitText, Place{line, 5});
        ++line;
    }
    addStatic(IDC_STATIC, QStringLiteral("Warning Level"), Place{line, 3});
    addStatic(IDC_STATIC, QStringLiteral("Out Level"), Place{line, 4});
    ++line;
    addStatic(IDC_STATIC, QStringLiteral("Discrete Point RMS Monitor"), Place{line, 0, 1, 2});
    addCheck(IDC_RMS_ON, QString(), Place{line, 2});
    addEdit(IDC_RMS_WARNING, Place{line, 3});
    addEdit(IDC_RMS_OUT, Place{line, 4});
    addStatic(IDC_RMS_UNIT, QStringLiteral("inches"), Place{line, 5});
    ++line;
    addStatic(IDC_LEVEL_STATE_LABEL, QStringLiteral("Tilt Sensor"), Place{line, 0});
    addEdit(IDC_LEVEL_STATE, Place{line, 1, 1, 2})->setReadOnly(true);
    addButton(IDOK, QStringLiteral("OK"));

    // Each entry pairs a check box with its switch and its low and high edits, 0 standing for no
    // high edit. Part temperature and level X are absent because their handlers must also consult
    // the owner.
    const std::pair<int, std::pair<Switch, std::pair<int, int>>> rowSwitches[] = {
        {IDC_AIR_TEMP_ON, {airTemperatureOn, {IDC_AIR_TEMP_LOW, IDC_AIR_TEMP_HIGH}}},
        {IDC_PRESSURE_ON, {airPressureOn, {IDC_PRESSURE_LOW, IDC_PRESSURE_HIGH}}},
        {IDC_HUMIDITY_ON, {humidityOn, {IDC_HUMIDITY_LOW, IDC_HUMIDITY_HIGH}}},
        {IDC_CONTROLLER_BATTERY_ON, {controllerBatteryOn, {IDC_CONTROLLER_BATTERY_LOW, 0}}},
        {IDC_SENSOR_BATTERY_ON, {sensorBatteryOn, {IDC_SENSOR_BATTERY_LOW, 0}}},
        {IDC_LEVEL_Y_ON, {levelYOn, {IDC_LEVEL_Y_LOW, IDC_LEVEL_Y_HIGH}}},
        {IDC_RMS_ON, {rmsMonitorOn, {IDC_RMS_WARNING, IDC_RMS_OUT}}},
    };
    for (const auto& [id, row] : rowSwitches) {
        // Plain copies are captured below, since id and row refer to elements of a local array
        // that is gone by the time a command fires.
        const Switch which = row.first;
        const int low = row.second.first;
        const int high = row.second.second;
        OnCommand(id, [this, which, low, high] {
            // The handler reads the switches member and not the check box, so the click must be
            // brought into the members first.
            UpdateData(true);
            OnRowSwitch(which, low, high);
        });
    }
    OnCommand(IDC_PART_TEMP_ON, [this] {
        UpdateData(true);
        OnPartTemperature();
    });
    OnCommand(IDC_LEVEL_X_ON, [this] {
        UpdateData(true);
        // False tells the handler that the operator clicked, which allows the limits to be centred
        // on the current level.
        LevelXSwitched(false);
    });
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(kRefreshTimer); });
}

double DAlarms::ArcSecondsPerLevelUnit() {
    double degrees = 0.0;
    // Degrees per unit times 3600 gives arc seconds: a unit of one degree yields 3600. Without a
    // single factor the result is 1, so values are shown in plain arc seconds.
    if (Units::CurrentLevelAngleUnitToDegrees(1.0, degrees))
        return degrees * 3600.0;
    return 1.0;
}

QString DAlarms::LevelUnitName() {
    double degrees = 0.0;
    const bool oneNumber = Units::CurrentLevelAngleUnitToDegrees(1.0, degrees);
    // This makes the same choice as ArcSecondsPerLevelUnit, so that the name agrees with the
    // number shown. An index outside the table falls back to the first name.
    const int unit = oneNumber ? Units::levelangunit : kArcSecondsUnit;
    if (unit < 0 || unit >= Units::kAngUnits)
        return Units::LevelAngUnitNames[0];
    return Units::LevelAngUnitNames[unit];
}

// The value passes through single precision first, which can change the last digits of a large
// number: the float nearest 12345.6789 is about 12345.6787. PlainNumber skips that step, so the
// two texts for one value may differ.
QString DAlarms::FormatNumber(double value) const {
    return QString::asprintf(
        "%.*f", precision, AdjustDoubleForRounding(static_cast<double>(static_cast<float>(value))));
}

bool DAlarms::OnInitDialog() {
    Dialog::OnInitDialog();
    // The precision must be set before the next two calls, since both format their numbers with
    // it.
    precision = 4;
    RefreshReadings();
    ShowLimits();

    OnRowSwitch(airTemperatureOn, IDC_AIR_TEMP_LOW, IDC_AIR_TEMP_HIGH);
    OnRowSwitch(airPressureOn, IDC_PRESSURE_LOW, IDC_PRESSURE_HIGH);
    OnRowSwitch(humidityOn, IDC_HUMIDITY_LOW, IDC_HUMIDITY_HIGH);
    // With the switch stored as on, this already tries to read the sensor and turns the switch off
    // if that fails.
    OnPartTemperature();
    OnRowSwitch(controllerBatteryOn, IDC_CONTROLLER_BATTERY_LOW, 0);
    OnRowSwitch(sensorBatteryOn, IDC_SENSOR_BATTERY_LOW, 0);
    // True marks the opening of the dialog: stored limits are then kept unless turning the monitor
    // on reports a measurement.
    LevelXSwitched(true);
    OnRowSwitch(levelYOn, IDC_LEVEL_Y_LOW, IDC_LEVEL_Y_HIGH);
    OnRowSwitch(rmsMonitorOn, IDC_RMS_WARNING, IDC_RMS_OUT);

    SetDlgItemText(IDC_RMS_UNIT, Units::DistUnitName(Units::distunit));
    ApplyVisibility();
    if (Units::toolBarModeOn)
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Runs after ApplyVisibility, which sets some labels, such as "Tilt Sensor", without passing
    // them through Tr.
    UlvoLang.Translate(this, 1);
    m_timer->start(1500);
    return true;
}

void DAlarms::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    using UlvoDDXFunctions::DDX_TextUlvo;
    // A factor of 1 shows the stored number unscaled; the call is still useful because it protects
    // digits beyond the dialog's precision.
    ExchangeShown(dx, IDC_AIR_TEMP_LOW, limits[airTemperatureLow], 1.0);
    ExchangeShown(dx, IDC_AIR_TEMP_HIGH, limits[airTemperatureHigh], 1.0);
    ExchangeShown(dx, IDC_PRESSURE_LOW, limits[airPressureLow], 1.0);
    ExchangeShown(dx, IDC_PRESSURE_HIGH, limits[airPressureHigh], 1.0);
    DDX_TextUlvo(dx, IDC_HUMIDITY_LOW, limits[humidityLow]);
    DDX_TextUlvo(dx, IDC_HUMIDITY_HIGH, limits[humidityHigh]);
    ExchangeShown(dx, IDC_PART_TEMP_LOW, limits[partTemperatureLow], 1.0);
    ExchangeShown(dx, IDC_PART_TEMP_HIGH, limits[partTemperatureHigh], 1.0);
    // Fetched once, so that all four level limits are converted with the same factor.
    const double perUnit = ArcSecondsPerLevelUnit();
    ExchangeShown(dx, IDC_LEVEL_X_LOW, limits[levelXLow], perUnit);
    ExchangeShown(dx, IDC_LEVEL_X_HIGH, limits[levelXHigh], perUnit);
    ExchangeShown(dx, IDC_LEVEL_Y_LOW, limits[levelYLow], perUnit);
    ExchangeShown(dx, IDC_LEVEL_Y_HIGH, limits[levelYHigh], perUnit);
    DDX_TextUlvo(dx, IDC_CONTROLLER_BATTERY_LOW, limits[controllerBatteryLow]);
    DDX_TextUlvo(dx, IDC_SENSOR_BATTERY_LOW, limits[sensorBatteryLow]);
    DDX_TextUlvo(dx, IDC_RMS_WARNING, warningLevel);
    DDX_TextUlvo(dx, IDC_RMS_OUT, outLevel);
    // The position in this table is the index into switches, so the order must follow the values
    // of Switch; a swapped pair would tie a check box to another row's alarm.
    const int switchIds[kSwitches] = {IDC_AIR_TEMP_ON,
                                      IDC_PRESSURE_ON,
                                      IDC_HUMIDITY_ON,
                                      IDC_PART_TEMP_ON,
                                      IDC_CONTROLLER_BATTERY_ON,
                                      IDC_SENSOR_BATTERY_ON,
                                      IDC_LEVEL_X_ON,
                                      IDC_LEVEL_Y_ON,
                                      IDC_RMS_ON};
    for (int i = 0; i < kSwitches; ++i)
        DDX_Check(dx, switchIds[i], switches[static_cast<std::size_t>(i)]);
}

// The edits written with the dialog's precision: one the operator left as
// it was shown keeps its value, so OK does not round the limit. The edit
// shows value / perUnit; the member keeps value.
void DAlarms::ExchangeShown(DataExchange& dx, int id, double& value, double perUnit) {
    // Both spellings count as untouched because ShowLimits writes FormatNumber's text and
    // WriteLevelLimit writes PlainNumber's. With a factor of 1, a limit of 12.34567 shown as
    // 12.3457 and left alone stays 12.34567.
    if (dx.SaveAndValidate() && (GetDlgItemText(id) == FormatNumber(value / perUnit) ||
                                 GetDlgItemText(id) == PlainNumber(value / perUnit)))
        return;
    // The number before the exchange is kept beside the one after it, so that an edit can be told
    // from an unchanged value.
    const double given = value / perUnit;
    double shown = given;
    UlvoDDXFunctions::DDX_TextUlvo(dx, id, shown);
    // The member changes only after a successful save. With 3600 arc seconds per unit, an edited
    // 0.5 is stored as 1800.
    if (dx.SaveAndValidate() && !dx.Failed())
        value = KeptUnlessEdited(value, given, shown, [perUnit](double s) { return s * perUnit; });
}

QString DAlarms::PlainNumber(double value) const {
    return QString::asprintf("%.*f", precision, AdjustDoubleForRounding(value));
}

void DAlarms::OnTimer(int id) {
    if (id == kRefreshTimer)
        RefreshReadings();
}

bool DAlarms::RefreshTimerRunning() const {
    return m_timer->isActive();
}

void DAlarms::RefreshReadings() {
    // Without an owner the reading fields stay as they are.
    if (!owner)
        return;
    // The raw reading is tested against the marker before the converted number is used, since unit
    // conversion would alter the marker and hide it.
    const auto weather = [this](double reading, double shown) {
        return reading == Alarms::kNoWeatherReading ? QStringLiteral("-----") : FormatNumber(shown);
    };
    const QString tempUnit = Units::TempUnitName(Units::tempunit);
    SetDlgItemText(IDC_AIR_TEMP, weather(owner->GetAirTemperature(),
                                         Units::GetTempinDisplayUnits(owner->GetAirTemperature())));
    SetDlgItemText(IDC_AIR_TEMP_UNIT, tempUnit);
    // Stored pressure is in mmHg: at 25.4 mmHg per unit, 760 is shown as 29.9213.
    SetDlgItemText(IDC_PRESSURE,
                   weather(owner->GetAirPressure(),
                           owner->GetAirPressure() / Units::MmHgPerUnit(Units::pressunit)));
    SetDlgItemText(IDC_PRESSURE_UNIT, Units::PressUnitName(Units::pressunit));
    SetDlgItemText(IDC_HUMIDITY, weather(owner->GetHumidity(), owner->GetHumidity()));
    SetDlgItemText(IDC_PART_TEMP,
                   weather(owner->GetPartTemperature(),
                           Units::GetTempinDisplayUnits(owner->GetPartTemperature())));
    SetDlgItemText(IDC_PART_TEMP_UNIT, tempUnit);

    // Batteries have their own "no reading" marker, so the weather helper cannot serve them.
    const auto battery = [this](double reading) {
        return reading == Alarms::kNoBatteryReading ? QStringLiteral("-----")
                                                    : FormatNumber(reading);
    };
    SetDlgItemText(IDC_SENSOR_BATTERY, battery(owner->GetSensorBattery()));
    SetDlgItemText(IDC_CONTROLLER_BATTERY, battery(owner->GetControllerBattery()));

    static const char* const states[] = {"All OK", "Out of Good Range", "Out of Range!",
                                         "No Sensor"};
    // The status indexes the four texts above; a value outside 0 to 3 leaves the field blank
    // instead of reading past the table.
    const int state = owner->GetLevelMonitorStatus();
    SetDlgItemText(IDC_LEVEL_STATE, state >= 0 && state < 4 ? Tr(states[state]) : QString());

    const double perUnit = ArcSecondsPerLevelUnit();
    // Level readings are in arc seconds, and the marker is again tested before the division.
    const auto level = [this, perUnit](double reading) {
        return reading == Alarms::kNoLevelReading ? QStringLiteral("-----")
                                                  : FormatNumber(reading / perUnit);
    };
    SetDlgItemText(IDC_LEVEL_X, level(owner->GetLevelX()));
    SetDlgItemText(IDC_LEVEL_Y, level(owner->GetLevelY()));
    SetDlgItemText(IDC_LEVEL_X_UNIT, LevelUnitName());
    SetDlgItemText(IDC_LEVEL_Y_UNIT, LevelUnitName());
}

// Uses FormatNumber so that ExchangeShown can recognise the text as unedited. Humidity, battery
// and RMS limits are not written here; they reach their edits through the data exchange.
void DAlarms::ShowLimits() {
    for (const auto& [id, limit] : {std::pair{IDC_AIR_TEMP_LOW, airTemperatureLow},
                                    std::pair{IDC_AIR_TEMP_HIGH, airTemperatureHigh},
                                    std::pair{IDC_PRESSURE_LOW, airPressureLow},
                                    std::pair{IDC_PRESSURE_HIGH, airPressureHigh},
                                    std::pair{IDC_PART_TEMP_LOW, partTemperatureLow},
                                    std::pair{IDC_PART_TEMP_HIGH, partTemperatureHigh}})
        SetDlgItemText(id, FormatNumber(limits[limit]));
    const double perUnit = ArcSecondsPerLevelUnit();
    for (const auto& [id, limit] :
         {std::pair{IDC_LEVEL_X_HIGH, levelXHigh}, std::pair{IDC_LEVEL_X_LOW, levelXLow},
          std::pair{IDC_LEVEL_Y_HIGH, levelYHigh}, std::pair{IDC_LEVEL_Y_LOW, levelYLow}})
        SetDlgItemText(id, FormatNumber(limits[limit] / perUnit));
}

void DAlarms::ApplyVisibility() {
    const TrackerTypeTraits& traits = TrackerTraits(trackerType);
    const QList<int> levelX = {IDC_LEVEL_X_LABEL, IDC_LEVEL_X,      IDC_LEVEL_X_ON,
                               IDC_LEVEL_X_LOW,   IDC_LEVEL_X_HIGH, IDC_LEVEL_X_UNIT};
    const QList<int> levelY = {IDC_LEVEL_Y_LABEL, IDC_LEVEL_Y,      IDC_LEVEL_Y_ON,
                               IDC_LEVEL_Y_LOW,   IDC_LEVEL_Y_HIGH, IDC_LEVEL_Y_UNIT};
    const auto show = [this](const QList<int>& ids, bool visible) {
        for (const int id : ids)
            ShowItem(id, visible);
    };
    show(levelX, traits.alarmsLevelRows != AlarmsLevelRows::None);
    show(levelY, traits.alarmsLevelRows == AlarmsLevelRows::XAndY);
    // A tracker with one level row uses the X controls under the plain name "Level"; the axis is
    // named only when both rows are shown.
    SetDlgItemText(IDC_LEVEL_X_LABEL, traits.alarmsLevelRows == AlarmsLevelRows::XAndY
                                          ? Tr("Level X")
                                          : QStringLiteral("Level"));

    show({IDC_CONTROLLER_BATTERY_LABEL, IDC_CONTROLLER_BATTERY, IDC_CONTROLLER_BATTERY_ON,
          IDC_CONTROLLER_BATTERY_LOW},
         traits.alarmsControllerBatteryRow);

    show({IDC_LEVEL_STATE_LABEL, IDC_LEVEL_STATE},
         traits.alarmsLevelMonitorRow != AlarmsLevelMonitorRow::Hidden);
    if (traits.alarmsLevelMonitorRow == AlarmsLevelMonitorRow::LevelRange)
        SetDlgItemText(IDC_LEVEL_STATE_LABEL, Tr("Level Range"));
    else if (traits.alarmsLevelMonitorRow == AlarmsLevelMonitorRow::TiltSensor)
        SetDlgItemText(IDC_LEVEL_STATE_LABEL, QStringLiteral("Tilt Sensor"));

    show({IDC_SENSOR_BATTERY_LABEL, IDC_SENSOR_BATTERY, IDC_SENSOR_BATTERY_ON,
          IDC_SENSOR_BATTERY_LOW},
         traits.alarmsSensorBatteryRow != AlarmsSensorBatteryRow::Hidden);
    // The same controls and reading serve both cases; only the caption tells a power source from a
    // sensor battery.
    if (traits.alarmsSensorBatteryRow == AlarmsSensorBatteryRow::PowerSource)
        SetDlgItemText(IDC_SENSOR_BATTERY_LABEL, Tr("Power Source"));
    else if (traits.alarmsSensorBatteryRow == AlarmsSensorBatteryRow::SensorBattery)
        SetDlgItemText(IDC_SENSOR_BATTERY_LABEL, QStringLiteral("Sensor Battery"));
}

// Enables the limit edits according to the stored switch, so the member must be current before the
// call. A highId of 0 skips the second edit, as for the batteries.
void DAlarms::OnRowSwitch(Switch which, int lowId, int highId) {
    const bool on = switches[which] != 0;
    EnableItem(lowId, on);
    if (highId)
        EnableItem(highId, on);
}

void DAlarms::OnPartTemperature() {
    if (!switches[partTemperatureOn]) {
        OnRowSwitch(partTemperatureOn, IDC_PART_TEMP_LOW, IDC_PART_TEMP_HIGH);
        return;
    }
    OnRowSwitch(partTemperatureOn, IDC_PART_TEMP_LOW, IDC_PART_TEMP_HIGH);
    double value = 0.0;
    // The value itself is not used here; a successful read is the condition for leaving the alarm
    // on. A missing owner counts as a failure.
    if (owner && owner->ReadPartTemperature(value))
        return;
    switches[partTemperatureOn] = 0;
    OnRowSwitch(partTemperatureOn, IDC_PART_TEMP_LOW, IDC_PART_TEMP_HIGH);
    // Puts the cleared switch back into its check box. This rewrites the other exchanged controls
    // too, so the click handler must have saved them with UpdateData(true) beforehand.
    UpdateData(false);
}

void DAlarms::WriteLevelLimit(int id, double arcSeconds) {
    SetDlgItemText(id, PlainNumber(arcSeconds / ArcSecondsPerLevelUnit()));
}

void DAlarms::LevelXSwitched(bool opening) {
    if (!switches[levelXOn]) {
        OnRowSwitch(levelXOn, IDC_LEVEL_X_LOW, IDC_LEVEL_X_HIGH);
        bool measured = false;
        if (owner) {
            // The call requires the measured argument, but its result plays no part when switching
            // off.
            owner->ToggleLevelMonitor(false, measured);
            owner->levelMonitorStatus = 0;
        }
        return;
    }
    OnRowSwitch(levelXOn, IDC_LEVEL_X_LOW, IDC_LEVEL_X_HIGH);
    bool measured = false;
    // A null owner and a refused monitor both skip this block and end at the error message below.
    if (owner && owner->ToggleLevelMonitor(true, measured)) {
        // The readings may refresh meanwhile.
        Delay(0.5, 1);
        // A reading is taken after the wait and before the monitor is reset, so that the level
        // fetched next is recent enough to centre the limits on.
        owner->ReadLevelOnce();
        owner->ResetLevelMonitor();
        owner->levelMonitorStatus = 0;
        const double x = owner->GetLevelX();
        // Without a reading the level holds the "none" value: nothing to centre on.
        if ((!opening || measured) && x != Alarms::kNoLevelReading) {
            // The band is 3 arc seconds either side of the level: a reading of 12.5 gives limits
            // of 9.5 and 15.5. These are stored units, whatever unit is displayed.
            limits[levelXLow] = x - 3.0;
            limits[levelXHigh] = x + 3.0;
        }
        // Written even when the limits did not change. PlainNumber's text is one that
        // ExchangeShown accepts as unedited, so OK keeps the full value.
        WriteLevelLimit(IDC_LEVEL_X_LOW, limits[levelXLow]);
        WriteLevelLimit(IDC_LEVEL_X_HIGH, limits[levelXHigh]);
        return;
    }
    // The untranslated text is also the key given to Tr, so changing its wording here means
    // changing the translation entry as well.
    const QString text =
        opening ? QStringLiteral("Level alarm was set on, but cannot set Level Monitoring Active "
                                 "on the tracker.\nCheck the level condition on the tracker "
                                 "controller and try again.")
                : QStringLiteral("Cannot set Level Monitoring Active on the tracker.\nCheck the "
                                 "level condition on the tracker controller and try again.");
    // The box has no parent window, so the foreground and topmost flags keep it from opening
    // behind the dialog.
    MessageBox(nullptr, Tr(text.toUtf8().constData()), Tr("Level Error"),
               MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST);
    // The switch must be cleared before the next two calls: the first disables the limit edits
    // from it and the second unticks the check box from it.
    switches[levelXOn] = 0;
    OnRowSwitch(levelXOn, IDC_LEVEL_X_LOW, IDC_LEVEL_X_HIGH);
    UpdateData(false);
}
