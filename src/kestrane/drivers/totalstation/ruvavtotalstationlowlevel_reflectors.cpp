// The total-station driver's prism library, its tilt compensator and the
// atmospheric correction that follows the weather source.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/devices/auxdataweatherstation.h"
#include "kestrane/drivers/common/weatherrecord.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationwindowsmessenger.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"

namespace {

struct UserPrism {
    const char* name;
    double constant; // metres
};
const UserPrism kUserPrisms[] = {
    {"Ruvav TBR 0.5", 0.0292}, {"Ruvav RRR 1.5", 0.0346}, {"Ruvav BRR 1.5", 0.0346}};

constexpr int kKindPrism = 0;
constexpr int kKindReflectorless = 10;
constexpr int kKindTape = 14;
constexpr int kUserPrismType = 9;
constexpr int kReflectorlessPrismType = 4;
constexpr int kBuiltInPrismTypes = 13;
constexpr int kExtendedRangeBit = 0x400;
constexpr double kSimulatedReflectorlessConstant = 0.0344;
constexpr double kNoWavelength = -999999.0;
constexpr double kMmHgPerHPa = 0.7500616827041697;
constexpr double kHPaPerMmHg = 1.3332236842105263;
constexpr UINT kWeatherPollMs = 10000;

// The kind of a reflector type of the instrument's prism definitions; 0
// when the type has none.
int KindOfReflectorType(int reflectorType, int otherwise) {
    switch (reflectorType) {
    case 1:
        return kKindPrism;
    case 2:
        return kKindTape;
    case 3:
        return kKindReflectorless;
    default:
        return otherwise;
    }
}

Reflector Definition(const QString& name, double constant, double radius, int prismType, int kind) {
    Reflector definition;
    definition.name = name;
    definition.distanceOffset = constant;
    definition.radius = radius;
    definition.isMfcr = true;
    definition.is6D = false;
    definition.isSelectable = true;
    definition.mfcrId = prismType;
    definition.reflectorType = kind;
    return definition;
}

// The name of a built-in prism as the instrument selects it: cut before the
// character that precedes its first "(".
QString SelectionName(const QString& name) {
    const qsizetype bracket = name.indexOf(QLatin1Char('('));
    return bracket > 0 ? name.left(bracket - 1) : name;
}

} // namespace

// ---- The prism library ---------------------------------------------------------

bool RuvavTotalStationLowLevel::ReloadMfcrReflectorsAndProbes(bool notify) {
    ReflectorWrapper& library = *reflectors;
    QStringList oldNames;
    library.GetMfcrDefNames(oldNames);
    const QString activeName = library.GetActiveReflectorName();
    library.ClearMfcrDefsThatDontHavePerFaceOffsets();
    LoadPrismDefinitions();
    QStringList gone;
    for (const QString& name : oldNames) {
        bool exists = false;
        for (int i = 0; i < library.GetCount() && !exists; ++i)
            exists = StringHelper::NameCompare(library.GetAt(i)->name, name) == 0;
        if (!exists)
            gone.append(name);
    }
    if (!activeName.isEmpty() && library.SameNameInArray(activeName, -1))
        library.SetActiveReflectorByName(activeName);
    library.Debug();
    if (notify)
        OnMfcrRetrosReloaded(gone);
    return true;
}

void RuvavTotalStationLowLevel::LoadPrismDefinitions() {
    ReflectorWrapper& library = *reflectors;
    library.ClearMfcrDefs();
    for (const UserPrism& prism : kUserPrisms) {
        const QString name = QString::fromLatin1(prism.name);
        double constant = prism.constant;
        int reflectorType = 1;
        bool known = false;
        if (!RunInSimulation()) {
            const Reply reply = Request(GeoCom::UserPrism(name));
            GeoCom::FieldReader fields(reply.fields);
            double constantRead = 0.0;
            int typeRead = 0;
            known = reply.Ok() && fields.NextReal(constantRead) && fields.NextInt(typeRead);
            if (known) {
                constant = constantRead;
                reflectorType = typeRead;
            } else {
                Request(GeoCom::DefineUserPrism(name, prism.constant, 1,
                                                QStringLiteral("Ruvav Geosystems")));
            }
        }
        const double radius = name.contains(QStringLiteral("1.5")) ? 0.01905 : 0.00635;
        Reflector definition = Definition(name, constant, radius, kUserPrismType,
                                          reflectorType == 2 ? kKindTape : kKindPrism);
        ReportReflectorAdded(definition);
    }
    if ((deviceTypeBits & kExtendedRangeBit) != 0 || reflectorlessClass != 0) {
        double constant = 0.0;
        if (!ReadReflectorlessConstant(constant))
            constant = 0.0;
        Reflector definition = Definition(QStringLiteral("Reflectorless"), constant, 0.0,
                                          kReflectorlessPrismType, kKindReflectorless);
        ReportReflectorAdded(definition);
    }
    int kind = kKindPrism;
    for (int prismType = 0; prismType < kBuiltInPrismTypes; ++prismType) {
        const Reply reply = Request(GeoCom::PrismDefinition(prismType));
        GeoCom::FieldReader fields(reply.fields);
        QString name;
        double constant = 0.0;
        int reflectorType = 0;
        if (!reply.Ok() || !fields.NextText(name) || !fields.NextReal(constant) ||
            !fields.NextInt(reflectorType))
            continue;
        kind = KindOfReflectorType(reflectorType, kind);
        Reflector definition = Definition(name, constant, 0.0, prismType, kind);
        ReportReflectorAdded(definition);
    }
    const Reply count = Request(GeoCom::UserPrismCount());
    int userPrisms = 0;
    if (!count.Ok() || !GeoCom::FieldReader(count.fields).NextInt(userPrisms))
        userPrisms = 0;
    for (int index = 1; index <= userPrisms; ++index) {
        const Reply reply = Request(GeoCom::UserPrismAt(index));
        GeoCom::FieldReader fields(reply.fields);
        QString name;
        double constant = 0.0;
        int reflectorType = 0;
        if (!reply.Ok() || !fields.NextText(name) || !fields.NextReal(constant) ||
            !fields.NextInt(reflectorType) || library.SameNameInArray(name, -1))
            continue;
        Reflector definition = Definition(name, constant, 0.0, kUserPrismType,
                                          KindOfReflectorType(reflectorType, kKindPrism));
        ReportReflectorAdded(definition);
    }
}

bool RuvavTotalStationLowLevel::ReadTargetType() {
    if (RunInSimulation()) {
        targetType = 0;
        return true;
    }
    const Reply reply = Request(GeoCom::TargetType());
    int type = 0;
    if (!reply.Ok() || !GeoCom::FieldReader(reply.fields).NextInt(type))
        return false;
    targetType = type;
    return true;
}

bool RuvavTotalStationLowLevel::SetTargetType(const int& type) {
    if (!Request(GeoCom::SetTargetType(type)).Ok())
        return false;
    targetType = type;
    return true;
}

bool RuvavTotalStationLowLevel::ReadReflectorlessConstant(double& constant) {
    if (RunInSimulation()) {
        constant = kSimulatedReflectorlessConstant;
        return true;
    }
    constant = 0.0;
    if ((deviceTypeBits & kExtendedRangeBit) == 0 && reflectorlessClass == 0)
        return false;
    const Reply type = Request(GeoCom::TargetType());
    int current = 0;
    if (type.Ok())
        GeoCom::FieldReader(type.fields).NextInt(current);
    const bool changed = current != 1;
    if (changed && !Request(GeoCom::SetTargetType(1)).Ok())
        return false;
    const Reply reply = Request(GeoCom::ReflectorlessConstant());
    const bool read = reply.Ok() && GeoCom::FieldReader(reply.fields).NextReal(constant);
    if (changed)
        Request(GeoCom::SetTargetType(current));
    return read;
}

bool RuvavTotalStationLowLevel::SetActiveReflector(const Reflector& reflector) {
    if (reflector.name == activePrismName)
        return true;
    ClearDistance();
    status.validDistance = false;
    measuringState = stateBusy;
    bool set = false;
    if (!reflector.IsMfcrDef() || reflector.mfcrId == kReflectorlessPrismType) {
        const int kind = reflector.reflectorType;
        set = SetTargetType(kind == kKindReflectorless ? 1 : 0);
        if (set && kind != kKindReflectorless) {
            const QString fill = kind == kKindPrism  ? QStringLiteral("Prism")
                                 : kind == kKindTape ? QStringLiteral("Tape")
                                                     : QString();
            const QString name = QStringLiteral("%1 Def").arg(fill);
            const int reflectorType = kind == kKindPrism  ? 1
                                      : kind == kKindTape ? 2
                                                          : reflectorKind;
            set = Request(GeoCom::DefineUserPrism(name, reflector.distanceOffset, reflectorType,
                                                  QStringLiteral("Vexlar")))
                      .Ok();
            if (set)
                set = Request(GeoCom::SelectPrism(kUserPrismType, name)).Ok();
        }
    } else {
        set = Request(GeoCom::SelectPrism(reflector.mfcrId, SelectionName(reflector.name))).Ok();
        ReadTargetType();
    }
    if (set) {
        if (reflector.reflectorType == kKindPrism)
            reflectorKind = 1;
        else if (reflector.reflectorType == kKindReflectorless)
            reflectorKind = -1;
        else if (reflector.reflectorType == kKindTape)
            reflectorKind = 2;
        activePrismName = reflector.name;
    }
    measuringState = stateIdle;
    if (tracking)
        StartLock();
    else
        UpdateTkrStatus();
    UpdateBeamState();
    return set;
}

bool RuvavTotalStationLowLevel::PollActiveReflector() {
    if (!ReadTargetType())
        return false;
    QString name;
    if (Reflectorless()) {
        name = QStringLiteral("Reflectorless");
    } else {
        const Reply reply = Request(GeoCom::ActivePrism());
        GeoCom::FieldReader fields(reply.fields);
        QString first;
        if (!reply.Ok() || !fields.Next(first) || !fields.NextText(name))
            return false;
    }
    if (name == activePrismName)
        return true;
    if (!reflectors->SetActiveReflectorByName(name))
        return true;
    SetActiveTargetToMatchActiveReflector(true);
    if (messenger)
        messenger->PostMessage(RuvavTotalStationWindowsMessenger::kMatchReflector);
    Delay(1.0, 1);
    if (!RunInSimulation())
        Request(GeoCom::MeasurementProgram());
    return true;
}

bool RuvavTotalStationLowLevel::SetReflectorParametersViaRemoteMeasCommand(const QString& name,
                                                                           const QString& value) {
    reflectors->SetActiveReflectorByName(name);
    SetActiveReflectorAndTargetInUI(name, value);
    return true;
}

bool RuvavTotalStationLowLevel::SetInstForSVIMeas() {
    if (!Reflectorless()) {
        if (!reflectors->SetActiveReflectorByName(QStringLiteral("Reflectorless")))
            return false;
        if (messenger)
            messenger->PostMessage(RuvavTotalStationWindowsMessenger::kMatchReflector);
    }
    if (!tracking)
        ToggleTracking(true);
    return true;
}

// ---- The tilt compensator --------------------------------------------------------

bool RuvavTotalStationLowLevel::SetLevelCompOn(bool on, bool, bool) {
    if (Request(GeoCom::TiltCompensator(on ? 1 : 0)).Ok()) {
        levelCompOn = on;
        UpdateVXIRCLevelCompStatus(on);
        SetLevelCompButtonStatus(on, true);
    }
    return true;
}

bool RuvavTotalStationLowLevel::LevelCompFlagIsOn() {
    const Reply reply = Request(GeoCom::TiltCompensatorState());
    int on = 0;
    return reply.Ok() && GeoCom::FieldReader(reply.fields).NextInt(on) && on == 1;
}

bool RuvavTotalStationLowLevel::GetLevelCompStatusAndUpdateButton() {
    SetLevelCompButtonStatus(levelCompOn, levelCompValid);
    return true;
}

bool RuvavTotalStationLowLevel::MeasureLevel(Transform&, QString& name, QStringList&) {
    if (LevelCompFlagIsOn()) {
        name = QString::asprintf("Ruvav %s Total Station Level Meas",
                                 qUtf8Printable(tsSystemInfo.serial));
        return true;
    }
    SetStatusText(Tr("Level Compensator is OFF, it must be turned ON."));
    Delay(3.5, 1);
    return false;
}

// ---- Weather -------------------------------------------------------------------------

bool RuvavTotalStationLowLevel::SetWeatherSource(int& kind, QString& error) {
    error.clear();
    // Any source outside the known ones changes nothing.
    if (kind < weatherManual || kind > weatherExternalLost) {
        error = Tr("Cannot set weather source.  Unsupported type");
        return false;
    }
    if (kind != weatherExternal && weatherSource == weatherExternal)
        CloseExternalWeatherSource();
    if (kind == weatherInternal) {
        ReadInternalWeather();
        if (messenger)
            messenger->SetTimer(kWeatherTimer, kWeatherPollMs);
    } else if (messenger) {
        messenger->KillTimer(kWeatherTimer);
    }
    if (kind == weatherExternal && !PopExternalWeatherSourceDlg())
        return false;
    TrackerLowLevel::SetWeatherSource(kind, error);
    return true;
}

bool RuvavTotalStationLowLevel::ReadAtmosphericCorrection(double& pressure, double& dry,
                                                          double& wet) {
    const Reply reply = Request(GeoCom::AtmosphericCorrection());
    GeoCom::FieldReader fields(reply.fields);
    double wavelength = 0.0;
    if (!reply.Ok() || !fields.NextReal(wavelength) || !fields.NextReal(pressure) ||
        !fields.NextReal(dry) || !fields.NextReal(wet))
        return false;
    edmWavelength = wavelength;
    return true;
}

void RuvavTotalStationLowLevel::ReadInternalWeather() {
    double pressure = 0.0;
    double dry = 0.0;
    double wet = 0.0;
    if (!ReadAtmosphericCorrection(pressure, dry, wet))
        return;
    const double humidity = AuxDataWeatherStation::RelativeHumidityFromWetBulb(dry, wet, pressure);
    internalWeather.SetTemperature(float(dry));
    internalWeather.SetPressure(float(pressure * kMmHgPerHPa));
    internalWeather.SetHumidity(float(humidity));
    internalWeather.StampNow();
}

bool RuvavTotalStationLowLevel::ReadWeatherSourceStatus(double& temperature, double& pressure,
                                                        double& humidity, QString& source) {
    const WeatherMan* record = nullptr;
    if (weatherSource == weatherInternal) {
        record = &internalWeather;
        source = Tr("Internal");
    } else if (weatherSource == weatherManual) {
        record = &manualWeather;
        source = Tr("Manual");
    }
    return ReadWeatherRecord(record, temperature, pressure, humidity);
}

bool RuvavTotalStationLowLevel::SetWeather(const double& temperatureIn, const double& pressureIn,
                                           const double& humidityIn, QStringList& lines) {
    bool result = true;
    double temperature = temperatureIn;
    double pressure = pressureIn;
    double humidity = humidityIn;
    QString stationName;
    if (weatherSource == weatherInternal) {
        ReadInternalWeather();
        temperature = internalWeather.GetTemperature();
        pressure = internalWeather.GetPressure();
        humidity = internalWeather.GetHumidity();
    } else if (weatherSource == weatherManual || weatherSource == weatherExternal) {
        bool externalRead = true;
        if (weatherSource == weatherExternal &&
            !ReadExternalWeatherSource(temperature, pressure, humidity, stationName)) {
            lines.append(Tr("Could read environment parameters from External Weather Source."));
            externalRead = false;
            result = false;
        }
        if (edmWavelength == kNoWavelength) {
            double p = 0.0;
            double dry = 0.0;
            double wet = 0.0;
            ReadAtmosphericCorrection(p, dry, wet);
        }
        const double hPa = pressure * kHPaPerMmHg;
        const double wetBulb =
            AuxDataWeatherStation::WetBulbFromRelativeHumidity(temperature, humidity, hPa);
        if (!Request(GeoCom::SetAtmosphericCorrection(10, edmWavelength, hPa, temperature, wetBulb))
                 .Ok()) {
            AfxMessageBox(Tr("Failed to set atmospheric correction."), MB_OK | MB_ICONSTOP);
            // The correction the instrument keeps is not the one asked for.
            return false;
        }
        if (!externalRead)
            return false;
    }
    lines.append(Tr("Environmental Conditions Set"));
    if (weatherSource == weatherManual)
        lines.append(Tr("Manually entered conditions:"));
    else if (weatherSource == weatherInternal)
        lines.append(Tr("Temperature and pressure conditions read from Total Station:"));
    else if (weatherSource == weatherExternal)
        lines.append(QString::asprintf(qUtf8Printable(Tr("Conditions Read from %s (external):")),
                                       qUtf8Printable(stationName)));
    lines.append(QString::asprintf(qUtf8Printable(Tr("Temperature %f %s, Pressure %f %s, Humidity "
                                                     "%f pct.")),
                                   Units::GetTempinDisplayUnits(temperature),
                                   qUtf8Printable(Units::TempUnitNames[Units::tempunit]),
                                   pressure / Units::UnitTommHg[Units::pressunit],
                                   qUtf8Printable(Units::PressUnitNames[Units::pressunit]),
                                   humidity));
    return result;
}
