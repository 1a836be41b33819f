// What the server's answers leave in the driver, and how a failed answer is
// told and handled.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"

#include <QDateTime>
#include <numbers>

using namespace EsCodec;

namespace {

// StoreSystemParameter matches its answers against these parameter ids. OnInitializeFailure also
// uses kParamInitRetry, to ask the tracker for that parameter before it decides how a failed start
// goes on.
constexpr qint32 kParamReflectorStreaming = 10;
constexpr qint32 kParamPowerLockAvailable = 410;
constexpr qint32 kParamPowerLockOn = 411;
constexpr qint32 kParamControllerBattery = 5000;
constexpr qint32 kParamSensorBattery = 5001;
constexpr qint32 kParamTiltDetection = 5003;
constexpr qint32 kParamInitRetry = 5020;

// The position answer carries its angles in radians, while lastGoodPosition holds them in degrees.
constexpr double kRadiansToDegrees = 180.0 / std::numbers::pi;
// Stands in partTemperature for a missing reading after a failed query on the profiles that treat
// the failure so. Code that reads partTemperature has to tell this value from a measured one.
constexpr double kNoPartTemperature = -42.0;
constexpr UINT kErrorBox = MB_ICONERROR | MB_SETFOREGROUND | MB_TOPMOST;

// The numbers are joined without padding: 3 and 8 give "3.8", 3 and 10 give "3.10".
QString VersionText(qint32 major, qint32 minor) {
    return QStringLiteral("%1.%2").arg(major).arg(minor);
}

// Gives null when the answer holds another payload type. The callers test for that, so an answer
// with an unexpected payload changes nothing. The pointer leads into the answer itself and must
// not outlive it.
template <typename Payload> const Payload* PayloadOf(const CommandAnswer& answer) {
    return std::get_if<Payload>(&answer.payload);
}

// An empty text means the type is unknown, and SetIfKnown then leaves the field as it was. Type 0
// is known: its "Undefined" does replace an earlier text.
QString ControllerText(qint32 type) {
    switch (type) {
    case 0:
        return QStringLiteral("Undefined");
    case 1:
        return QStringLiteral("Smart 310");
    case 2:
        return QStringLiteral("LT Controller");
    case 3:
        return QStringLiteral("Embedded Controller");
    case 4:
        return QStringLiteral("Embedded Controller 600");
    case 6:
        return QStringLiteral("Absolute Tracker Controller 900");
    case 20:
        return QStringLiteral("Absolute Tracker Controller 400");
    default:
        return {};
    }
}

QString ProcessorText(qint32 type) {
    switch (type) {
    case 0:
        return QStringLiteral("Undefined");
    case 1:
        return QStringLiteral("i486");
    case 2:
        return QStringLiteral("686");
    case 20:
        return QStringLiteral("PXA250");
    case 21:
        return QStringLiteral("PXA250_PCB_V4");
    default:
        return {};
    }
}

// The types 0 to 15 are positions in the table, so an entry put in or moved shifts the meaning of
// those after it: type 6 is "LTD 800", type 13 "LTS AT901 B". The types 70, 72 and 73 have a name
// just for profiles that know the AT40x sensors; otherwise they give an empty text like any
// unknown type.
QString SensorText(qint32 type, bool knowsAT40x) {
    static const char* const kSensors[] = {
        "Undefined", "SMART Optodyne", "SMART Ruvav",  "LTD 500",      "LT 300",  "LT 301",
        "LTD 800",   "LTD 700",        "LTD 600",      "LTD 640",      "LTD 706", "LTD 709",
        "LTD 840",   "LTS AT901 B",    "LTS AT901 MR", "LTS AT901 LR",
    };
    // The negative test comes first because the type is used as an index straight from the answer.
    if (type >= 0 && type < qint32(std::size(kSensors)))
        return QString::fromUtf8(kSensors[type]);
    if (type == 99)
        return QStringLiteral("Undefined");
    if (knowsAT40x) {
        switch (type) {
        case 70:
            return QStringLiteral("LTS AT401");
        case 72:
            return QStringLiteral("LTS AT402");
        case 73:
            return QStringLiteral("LTS AT403");
        default:
            break;
        }
    }
    return {};
}

void SetIfKnown(QString& field, const QString& text) {
    if (!text.isEmpty())
        field = text;
}

} // namespace

// ---- Successful answers --------------------------------------------------------------

void RuvavESBase::OnCommandAnswerPacket(const CommandAnswer& answer) {
    // The command id picks the case, and the payload is then checked on its own, so both have to
    // fit before anything is stored. Larger answers go on to their own handlers, some of them
    // virtual, so a driver class can replace these without touching the switch.
    switch (answer.commandId) {
    case cmdGetSystemStatus:
        if (const auto* status = PayloadOf<SystemStatusAnswer>(answer))
            OnSystemStatusAnswer(*status);
        break;
    case cmdGetTrackerStatus:
        if (const auto* state = PayloadOf<IntAnswer>(answer))
            OnTrackerStateAnswer(state->value);
        break;
    case 4:
        if (const auto* range = PayloadOf<IntAnswer>(answer))
            laserTemperatureRange = range->value;
        break;
    case cmdGetEnvironment:
        if (const auto* weather = PayloadOf<EnvironmentAnswer>(answer)) {
            // A temperature of exactly 0.0 is no reading.
            if (weather->temperature == 0.0)
                break;
            // The old readings are dropped before the new ones go in, so a value of an earlier
            // answer cannot stay beside them under the new time stamp.
            internalWeather.InvalidateAll();
            internalWeather.SetTemperature(float(weather->temperature));
            internalWeather.SetTimeStamp(QDateTime::currentSecsSinceEpoch());
            internalWeather.SetPressure(float(weather->pressure));
            internalWeather.SetHumidity(float(weather->humidity));
            // The alarms check what was stored, after the narrowing to float, and not the doubles
            // of the packet. The readings must therefore be set before these calls.
            alarms->CheckAirTemperature(internalWeather.GetTemperature());
            alarms->CheckAirPressure(internalWeather.GetPressure());
            alarms->CheckHumidity(internalWeather.GetHumidity());
        }
        break;
    case cmdGetSearchParameters:
        if (const auto* search = PayloadOf<SearchParametersAnswer>(answer)) {
            searchRadius = search->radius;
            searchSeconds = double(search->timeMs / 1000);
        }
        break;
    case cmdGetAdmParameters:
        if (const auto* adm = PayloadOf<AdmParametersAnswer>(answer)) {
            admStabilityToleranceOnServer = adm->stabilityTolerance;
            admRetryTimeFrameOnServer = adm->retryTimeFrameMs;
            admRetriesOnServer = adm->retries;
        }
        break;
    case cmdGetSystemSettings:
        if (const auto* switches = PayloadOf<SystemSettingsAnswer>(answer)) {
            // The switches are kept twice: in systemSettings as the numbers the server sent, and
            // in m_systemInfo as flags for weather station, level and camera. A change to one set
            // of fields needs the same change in the other.
            systemSettings.weatherMonitor = switches->fields[0];
            systemSettings.holdPositionOnBeamBreak = switches->fields[3];
            systemSettings.nivelEnabled = switches->fields[7];
            systemSettings.cameraEnabled = switches->fields[8];
            m_systemInfo->weatherStationEnabled = switches->fields[0] != 0;
            m_systemInfo->levelEnabled = switches->fields[7] != 0;
            m_systemInfo->overviewCamera = switches->fields[8] != 0;
            // The AT403's initialisation always switches its weather
            // station on.
            if (m_profile.weatherStationAlwaysInstalled)
                weatherStationInstalled = true;
        }
        break;
    case 79:
        // The answer carries nothing to store; its arrival is the result. OnCommandFailure sets
        // the flag back to false when the same command fails.
        setCompensationDone = true;
        break;
    case cmdGetCameraParameters:
        // Kept in the order of the packet, which is not the order the header gives for the sliders
        // in QueryControllerState.
        if (const auto* camera = PayloadOf<ThreeIntAnswer>(answer))
            cameraValues = {camera->first, camera->second, camera->third};
        break;
    case cmdGetFirstModuleVersion:
        if (const auto* module = PayloadOf<ThreeIntAnswer>(answer)) {
            m_systemInfo->admFirmwareVersion = VersionText(module->first, module->second);
            m_systemInfo->admSerialNumber = QString::number(module->third);
        }
        break;
    case cmdGetSystemInformation:
        if (const auto* information = PayloadOf<SystemInformationAnswer>(answer))
            OnSystemInformationAnswer(*information);
        break;
    case cmdGetSecondModuleVersion:
        if (const auto* module = PayloadOf<ThreeIntAnswer>(answer)) {
            m_systemInfo->nivelFirmwareVersion = VersionText(module->first, module->second);
            m_systemInfo->nivelSerialNumber = QString::number(module->third);
        }
        break;
    case cmdGetTriggerSource:
        if (const auto* source = PayloadOf<IntAnswer>(answer)) {
            // Profiles that keep the trigger set-up store the source unchanged. Any source but 2
            // also clears ExternalTTLTrigger, while 2 leaves that flag as it stands and does not
            // set it. The other profiles fold source 20 into 1.
            if (m_profile.keepsTriggerSetUp) {
                triggerSource = source->value;
                if (source->value != 2)
                    ExternalTTLTrigger = false;
            } else {
                triggerSource = source->value == 20 ? 1 : source->value;
            }
        }
        break;
    case cmdGetFace:
        // Any value but 2 counts as face 1.
        if (const auto* face = PayloadOf<IntAnswer>(answer))
            face1 = face->value != 2;
        break;
    case cmdGetReflectors:
        if (const auto* reflector = PayloadOf<ReflectorAnswer>(answer))
            OnGetReflectorsAnswer(*reflector);
        break;
    case cmdGetProbes:
        if (const auto* probe = PayloadOf<ProbeAnswer>(answer))
            OnGetProbesAnswer(*probe);
        break;
    case cmdGetTipAdapters:
        if (const auto* tip = PayloadOf<TipAdapterAnswer>(answer))
            OnGetTipAdaptersAnswer(*tip);
        break;
    case cmdGetActiveTipAdapter:
        if (const auto* tip = PayloadOf<ActiveTipAdapterAnswer>(answer))
            OnActiveTipAdapterAnswer(*tip);
        break;
    case cmdGetActiveProbe:
        if (const auto* probe = PayloadOf<ActiveProbeAnswer>(answer))
            OnActiveProbeAnswer(*probe);
        break;
    case cmdGetExternalTriggerParameters:
        if (const auto* trigger = PayloadOf<TriggerParametersAnswer>(answer);
            trigger && m_profile.keepsTriggerSetUp)
            triggerParameters = {trigger->clockTransition, trigger->mode, trigger->startSignal,
                                 trigger->minimalDelayMs};
        break;
    case cmdGetSystemParameter:
        if (const auto* parameter = PayloadOf<SystemParameterAnswer>(answer))
            StoreSystemParameter(*parameter);
        break;
    case cmdGetMeasurementStatus:
        if (const auto* status = PayloadOf<MeasurementStatusAnswer>(answer))
            OnMeasurementStatusAnswer(status->statusBits);
        break;
    case cmdGetReflectorPosition:
        if (const auto* position = PayloadOf<ReflectorPositionAnswer>(answer)) {
            // The horizontal angle is turned to the driver's sense of rotation: a quarter turn of
            // pi/2 becomes 360 - 90 = 270 degrees. The result is not wrapped, so an angle of 0 is
            // stored as 360. The vertical angle is just converted.
            lastGoodPosition.Set(position->distance,
                                 360.0 - position->horizontal * kRadiansToDegrees,
                                 position->vertical * kRadiansToDegrees);
            // The active reflector's offset comes off the distance, the x of the position, unless
            // IsMfcrDef holds for the reflector. A distance of 5.0 with an offset of 0.1 becomes
            // 4.9; the angles stay.
            Reflector active;
            GetActiveReflector(active);
            if (!active.IsMfcrDef())
                lastGoodPosition.x -= active.distanceOffset;
        }
        break;
    case cmdGetDirection:
        if (const auto* direction = PayloadOf<DirectionAnswer>(answer))
            OnDirectionAnswer(*direction);
        break;
    case cmdGetPartTemperature:
        if (const auto* temperature = PayloadOf<DoubleAnswer>(answer))
            partTemperature = temperature->value;
        break;
    case cmdGetTrackerInformation:
        if (const auto* information = PayloadOf<TrackerInformationAnswer>(answer))
            referenceDistance = information->referenceDistance;
        break;
    case cmdGetAtrInformation:
        if (const auto* atr = PayloadOf<AtrAnswer>(answer)) {
            // Without the device just this flag changes; the name, versions and limits below keep
            // what an earlier answer left in them.
            m_systemInfo->atrPresent = atr->present != 0;
            if (atr->present == 0)
                break;
            m_systemInfo->atrName = atr->name;
            m_systemInfo->atrFirmwareVersion = VersionText(atr->firmwareMajor, atr->firmwareMinor);
            m_systemInfo->atrHardwareVersion = QString::number(atr->number);
            m_systemInfo->atrMaxDistance = atr->maximumDistance;
            m_systemInfo->atrMinDistance = atr->minimumDistance;
            m_systemInfo->atrFieldOfView = atr->fieldOfView;
            m_systemInfo->atrMaxTrackingSpeed = atr->maximumTrackingSpeed;
        }
        break;
    case cmdGetMeteoStation:
        if (const auto* meteo = PayloadOf<MeteoStationAnswer>(answer)) {
            // Type 0 clears the firmware text and marks the station off. Types 1 and 2 set a name
            // and fall through to share the version step with any other type, which keeps the name
            // stored before. weatherStationEnabled is also written by the system settings answer,
            // so the later of the two answers counts.
            switch (meteo->stationType) {
            case 0:
                m_systemInfo->meteoStation = QStringLiteral("No");
                m_systemInfo->meteoStationFirmware.clear();
                m_systemInfo->weatherStationEnabled = false;
                break;
            case 1:
            case 2:
                m_systemInfo->meteoStation =
                    meteo->stationType == 1 ? QStringLiteral("Thommen") : QStringLiteral("AT");
                [[fallthrough]];
            default:
                m_systemInfo->meteoStationFirmware =
                    VersionText(meteo->firmwareMajor, meteo->firmwareMinor);
                m_systemInfo->weatherStationEnabled = true;
                break;
            }
        }
        break;
    case cmdGetVersionText:
        if (const auto* version = PayloadOf<VersionTextAnswer>(answer)) {
            m_systemInfo->firmware = version->text;
            // The generation is the first character of the version text: "3.8" gives 3, and a text
            // that starts with a letter gives 0. An empty text leaves the generation as it was,
            // and the test also protects the call to front().
            if (m_profile.firmwareGenerationFromVersion && !version->text.isEmpty()) {
                const QChar first = version->text.front();
                firmwareGeneration = first.isDigit() ? first.digitValue() : 0;
            }
        }
        break;
    default:
        break;
    }
}

// The profile decides which parameters mean anything to the model; one it does not have is dropped
// and the field keeps its value. For the on/off parameters exactly 1 means on, and any other
// number means off.
void RuvavESBase::StoreSystemParameter(const SystemParameterAnswer& answer) {
    const qint32 value = answer.value;
    switch (answer.parameter) {
    case kParamReflectorStreaming:
        break;
    case kParamPowerLockAvailable:
        powerLockAvailable = value == 1;
        break;
    case kParamPowerLockOn:
        powerLockOn = value == 1;
        break;
    case kParamControllerBattery:
        if (m_profile.hasBatteries)
            controllerBatteryLevel = value;
        break;
    case kParamSensorBattery:
        if (m_profile.hasBatteries)
            sensorBatteryLevel = value;
        break;
    case kParamTiltDetection:
        if (m_profile.hasTiltDetection)
            tiltDetection = value == 1;
        break;
    case kParamInitRetry:
        // Values other than 0 and 1 are ignored, so the last usable one stays. OnInitializeFailure
        // gives up its retry when this is 0.
        if (m_profile.knowsInitRetry && (value == 0 || value == 1))
            initRetryParameter = value;
        break;
    default:
        break;
    }
}

// The fields are taken by position, and field 5 is not used. Note the targets:
// trackerProcessorType receives the controller's text and microprocessorType the processor's.
// Types without a text leave the earlier one standing.
void RuvavESBase::OnSystemInformationAnswer(const SystemInformationAnswer& answer) {
    const auto& f = answer.fields;
    m_systemInfo->systemSoftwareVersion = VersionText(f[0], f[1]);
    m_systemInfo->tpBootVersion = VersionText(f[2], f[3]);
    m_systemInfo->systemBuild = QString::number(f[4]);
    SetIfKnown(m_systemInfo->trackerProcessorType, ControllerText(f[6]));
    SetIfKnown(m_systemInfo->microprocessorType, ProcessorText(f[7]));
    m_systemInfo->microprocessorSpeed = QString::number(f[8]);
    SetIfKnown(m_systemInfo->trackerSensorType, SensorText(f[9], m_profile.knowsAT40xSensors));
}

// Version, laser and ADM are taken for every model. After that the profile splits the way: one
// kind reports laser and weather and returns, the other decodes the status bits into the beam,
// motor and encoder flags.
void RuvavESBase::OnSystemStatusAnswer(const SystemStatusAnswer& answer) {
    // Version 3.6 becomes the number 3.6. The parts are also kept as whole numbers, and the
    // decoding of the status bits below compares those, which avoids testing a floating-point
    // value for equality.
    emsconVersion = answer.versionMajor + 0.1 * answer.versionMinor;
    emsconVersionMajor = answer.versionMajor;
    emsconVersionMinor = answer.versionMinor;
    emsconVersionBuild = answer.versionBuild;
    m_systemInfo->versionText = QStringLiteral("%1.%2.%3")
                                    .arg(answer.versionMajor)
                                    .arg(answer.versionMinor)
                                    .arg(answer.versionBuild);
    trackerNumberText = QString::number(answer.trackerNumber);
    m_status->laserWarmedUp = answer.laserState == 3;
    *m_flags.laserProcessorState = answer.laserState;
    // Both flags start out false and are set again for the states 2 and 3. admReady follows a
    // different rule: state 0 clears it, while a state such as 1 leaves it as it was although the
    // two status flags are now false.
    m_status->admLaserOn = false;
    m_status->admOK = false;
    if (answer.admState == 2 || answer.admState == 3) {
        m_status->admLaserOn = true;
        m_status->admOK = true;
        admReady = true;
    } else if (answer.admState == 0) {
        admReady = false;
    }

    // This branch returns, so for these profiles the status bits below are not evaluated and this
    // answer changes neither started nor the on-reflector and distance flags.
    if (m_profile.statusReportsLaserAndWeather) {
        m_systemInfo->serial = trackerNumberText;
        static const char* const kLaserTexts[] = {
            "LCP Comm Failed!", "LCP Not Available!",         "Laser is Heating Up",
            "Laser is Ready",   "Laser Unable to Stabilize!", "Laser is OFF!",
        };
        const qint32 state = answer.laserState;
        const QString laserText =
            Tr(state >= 0 && state < qint32(std::size(kLaserTexts)) ? kLaserTexts[state]
                                                                    : "Unknown laser status");
        OnReportDataAvailable({Tr("Laser Status"), laserText});
        // A value outside 0 to 2 leaves the monitor's state alone. Once the monitor is off, the
        // internal source has nothing to deliver, so the weather falls back to manual; a source
        // other than internal is kept.
        if (answer.weatherMonitor == 0)
            weatherMonitorOn = false;
        else if (answer.weatherMonitor == 1 || answer.weatherMonitor == 2)
            weatherMonitorOn = true;
        if (!weatherMonitorOn && weatherSource == weatherInternal)
            weatherSource = weatherManual;
        m_status->tracking = false;
        return;
    }

    if (answer.laserState == 3)
        laserWarmUpPending = false;
    // The monitor's state is taken from one answer per request. The request is cleared here, so
    // the status answers that follow leave weatherMonitorOn unchanged until it is set again.
    if (weatherMonitorRequested) {
        weatherMonitorOn = answer.weatherMonitor != 0;
        weatherMonitorRequested = false;
    }
    // Bit n stands for 2^(n-1); the server of version 1.4 sends the bits as
    // the decimal digits of the number instead.
    const qint32 word = answer.statusBits;
    const bool digits = emsconVersionMajor == 1 && emsconVersionMinor == 4;
    // Bits are counted from 1. For bit 4 the binary form tests the mask 8, so a word of 9 has bits
    // 1 and 4 set. In the decimal form the same state is the number 1001: three divisions by 10
    // leave 1, and the last digit decides.
    const auto bit = [&](int n) {
        if (!digits)
            return (word & (1 << (n - 1))) != 0;
        qint32 rest = word;
        for (int i = 1; i < n; ++i)
            rest /= 10;
        return rest % 10 == 1;
    };
    TkrStatus& status = *m_status;
    status.started = bit(4);
    // The old flags are read before the new ones are written, because the light and the beam state
    // are to change on a transition and not with every status answer.
    const bool wasOnRetro = status.onRetro;
    const bool wasValid = status.validDistance;
    // Bits 1 and 2 together mean on the reflector with a valid distance. The flags are set before
    // UpdateBeamState, so it runs with the new state in place.
    if (bit(1) && bit(2)) {
        status.onRetro = true;
        status.validDistance = true;
        status.tracking = true;
        if (!wasValid)
            UpdateBeamState();
    } else if (bit(1)) {
        // Bit 1 alone is a reflector without a confirmed distance: yellow when it was just found.
        // validDistance is not touched in this case.
        if (!wasOnRetro)
            SetTrafficLightYellow();
        status.onRetro = true;
    } else {
        if (wasOnRetro || wasValid)
            SetTrafficLightRed();
        status.onRetro = false;
        status.validDistance = false;
    }
    // Bit 8 has the opposite sense of the others: when it is set, the encoders are not OK.
    status.motorsOn = bit(7);
    *m_flags.calibrationSet = bit(5);
    *m_flags.reflectorFound = bit(1);
    *m_flags.encodersOK = !bit(8);
}

// State 0 is not ready, 1 busy, 2 ready with a valid distance, and 3 withdraws the 6D status where
// the profile tracks it. Other states change no flags, but are still kept in trackerState where
// the profile asks for that.
void RuvavESBase::OnTrackerStateAnswer(qint32 state) {
    TkrStatus& status = *m_status;
    // Taken before the switch changes the flags, so UpdateBeamState is called when the pair really
    // changes: in state 0 if both were set, in state 2 if they were not.
    const bool bothSet = status.onRetro && status.validDistance;
    switch (state) {
    case 0:
        *m_flags.ready = false;
        // Without this profile setting a not-ready answer leaves serverBusy as it was, and it is
        // state 2 that clears it here.
        if (m_profile.notReadyClearsBusy)
            status.serverBusy = false;
        status.onRetro = false;
        status.validDistance = false;
        if (bothSet)
            UpdateBeamState();
        break;
    case 1:
        status.serverBusy = true;
        break;
    case 2:
        status.onRetro = true;
        status.validDistance = true;
        if (!bothSet)
            UpdateBeamState();
        *m_flags.ready = true;
        status.serverBusy = false;
        break;
    case 3:
        if (m_profile.tracks6DStatus) {
            *m_flags.status6DValid = false;
            On6DStatusChange(false);
        }
        break;
    default:
        break;
    }
    if (m_profile.keepsTrackerState)
        trackerState = state;
}

// The raw bits are stored for every model; the decoding after the return is for profiles that keep
// the tracker state. Each of the three bits is good when set, so 0x1C000 reports nothing, while
// 0x18000 reports the missing battery. A message is repeated with each answer for as long as its
// bit is clear.
void RuvavESBase::OnMeasurementStatusAnswer(qint32 bits) {
    measurementStatusBits = bits;
    if (!m_profile.keepsTrackerState)
        return;
    sensorBatteryPresent = (bits & 0x4000) != 0;
    m_status->sensorBatteryMounted = sensorBatteryPresent;
    if (!sensorBatteryPresent)
        UpdateVXIRCStatusErrorMsg(Tr("No Sensor Battery"), true);
    levelInRange = (bits & 0x8000) != 0;
    m_status->levelInWorkingRange = levelInRange;
    // The alarms take 0 for a level in range and 2 for one outside it.
    alarms->levelMonitorStatus = levelInRange ? 0 : 2;
    if (!levelInRange)
        UpdateVXIRCStatusErrorMsg(Tr("Level Out of Range"), true);
    initializedOnServer = (bits & 0x10000) != 0;
    if (!initializedOnServer)
        UpdateVXIRCStatusErrorMsg(Tr("Tracker NOT Initialized"), true);
}

// ---- Failed answers ----------------------------------------------------------------------

void RuvavESBase::ShowStartupError(const QString& text, const char* caption) {
    MessageBox(text, Tr(caption), kErrorBox);
}

// Decides what follows a failed initialisation and leaves the decision in the wait state of the
// command. `beep` goes in true; cleared, it makes OnCommandFailure skip both the beep and the
// remote message.
void RuvavESBase::OnInitializeFailure(const CommandAnswer& answer, const QString& errorText,
                                      bool& beep) {
    TkrStatus& status = *m_status;
    // A reference into the driver's wait state, so writing it is what tells the start-up how to go
    // on: 1 on the paths that try again, 2 on those that do not.
    int& initState = WaitState(cmdInitialize);
    // The text is filled by asprintf, so a translation has to keep the one %s of the original.
    const QString text =
        QString::asprintf(qPrintable(Tr("Could not Start Tracker...\n%s")), qPrintable(errorText));
    switch (answer.status) {
    case 113318:
    case 10013:
        // The answer reaches initRetryParameter through StoreSystemParameter. At 0 the start is
        // given up. At any other value the method returns with the wait state and the start flags
        // unchanged, and the caller still beeps and reports.
        EsGetSystemParameter(kParamInitRetry);
        if (initRetryParameter == 0) {
            status.started = false;
            status.initialized = false;
            OnReportDataAvailable({Tr("Initialization Error"), text});
            SetBufferText(QString());
            if (GetUserInteractionMode() != 2)
                ShowStartupError(text, "Initialization Error");
            initState = 2;
            beep = false;
        }
        return;
    case 23: {
        status.started = false;
        QString found;
        ReflectorWrapper* library = GetCurrentReflectors();
        bool have = false;
        // The kinds are tried in this order and the first 1.5 reflector found wins, so a library
        // with both a CCR and a TBR of that size gives the CCR.
        for (const char* kind : {"CCR", "RRR", "TBR"}) {
            have = library->FindReflectorWithStringsInName(QString::fromUtf8(kind),
                                                           QStringLiteral("1.5"), found);
            if (have)
                break;
        }
        status.initialized = false;
        SetBufferText(QString());
        // A reflector the tracker does not take is no way out either.
        if (have && library->SetActiveReflectorByName(found)) {
            // The target has to follow the newly active reflector before the wait state allows
            // another try.
            SetActiveTargetToMatchActiveReflector(true);
            BeepUser(64);
            ShowStartupError(
                QString::asprintf(qPrintable(Tr("Could not Start Tracker...\n%s\nReflector "
                                                "has now been set to %s.\n\nWill try "
                                                "again.")),
                                  qPrintable(errorText), qPrintable(found)),
                "Startup Error");
            initState = 1;
        } else {
            ShowStartupError(
                QString::asprintf(qPrintable(Tr("Could not Start Tracker...\n%s\nYou must "
                                                "set a valid reflector in TrackerPilot and "
                                                "try again.")),
                                  qPrintable(errorText)),
                "Startup Error");
            initState = 2;
        }
        return;
    }
    case 10016:
        status.started = false;
        ShowStartupError(text, "Startup Error");
        status.initialized = false;
        initState = 2;
        SetBufferText(QString());
        return;
    default:
        break;
    }
    OnReportDataAvailable({Tr("Startup Failed"), text});
    // In interaction mode 2 no box or dialog may hold up the start: the tracker counts as started
    // but not initialised, and the retry follows at once.
    if (GetUserInteractionMode() == 2) {
        SetBufferText(QString());
        status.started = true;
        status.initialized = false;
    } else {
        ShowStartupError(text, "Startup Error");
        SetBufferText(QString());
        status.initialized = false;
        // These codes open the tool that can cure them, the level monitor or the drive dialog,
        // before the retry. serverBusy is cleared before the level monitor opens.
        if (answer.status == 10010 || answer.status == 10019) {
            status.serverBusy = false;
            MonitorLevel(true);
        } else if (answer.status == 108710 || answer.status == 100008 || answer.status == 705) {
            PopDriveADMUI();
        }
        // Read after the dialogs on purpose: a distance gained there makes the tracker count as
        // initialised, and without one it stays uninitialised.
        status.initialized = status.validDistance;
    }
    // The start-up tries again.
    initState = 1;
}

// Works from the special cases to the general one. Some codes and commands return early, without
// the common texts; the rest set the buffer and status text, react by command, and end with the
// beep and the remote message.
void RuvavESBase::OnCommandFailure(const CommandAnswer& answer) {
    const qint32 id = answer.commandId;
    const qint32 code = answer.status;
    TkrStatus& status = *m_status;
    const QString errorText = FormatTPIErrorText(code);
    // A code without a description still gives the operator something to quote: command 65 with
    // status 12 reads "c 65, stat 12".
    const QString fallback =
        errorText.isEmpty() ? QString::asprintf("c %d, stat %d", int(id), int(code)) : errorText;

    if (code == 722)
        status.laserWarmedUp = false;
    // The missing value is stored for every failure of this query, but just code 35 ends quietly
    // here; other codes go on and are told like any failure.
    if (m_profile.partTemperatureFailureMarksNoSensor && id == cmdGetPartTemperature) {
        partTemperature = kNoPartTemperature;
        if (code == 35)
            return;
    }
    // The tracker is stopped and the operator gets three seconds with the message before the
    // program ends. Nothing after this point may run, hence the return.
    if (code == 10011) {
        SetStatusText(errorText);
        SetBufferText(Tr("Identify prior connection."));
        Stop(0);
        if (m_profile.remoteShowsPriorConnection)
            UpdateVXIRCStatusErrorMsg(errorText, true);
        Delay(3.0, 1);
        QuitProgram();
        return;
    }
    // Returns before any text is set, so a failure of this command is not shown, beeped or sent to
    // the remote.
    if (id == 65) {
        status.onRetro = false;
        return;
    }

    QString text;
    // The text stays empty for a beam break told directly and for code 706. The steps below then
    // set an empty buffer and status text.
    if (code == 1) {
        text = Tr("Server Busy...");
    } else if (m_profile.reportsBeamBreakDirectly && code == 37) {
        // Kept before the flags are cleared, so the break is reported once, when a valid distance
        // is lost, and not again for each further failure with this code.
        const bool wasValid = status.validDistance;
        status.onRetro = false;
        status.validDistance = false;
        if (wasValid && callback)
            OnBeamBroken();
    } else if (code == 706) {
        // Told without a text.
    } else if ((code >= 600 && code <= 699) || (code >= 900 && code <= 999) || code == 3300) {
        // The measurement is stopped before the box opens, as it would otherwise run on until the
        // operator closes it.
        if (m_profile.stopWaitsForAnswer)
            EsStopMeasurement();
        else
            SendCommand(cmdStopMeasurement);
        SetBufferText(fallback);
        SetStatusText(fallback);
        const char* box = code == 3300
                              ? "%s\n\nTest by rebooting tracker without cable or T-Cam attached."
                              : "%s\n\nRequires service personnel";
        AfxMessageBox(QString::asprintf(qPrintable(Tr(box)), qPrintable(fallback)), MB_ICONERROR);
        QuitProgram();
        return;
    } else {
        text = fallback;
    }

    // The failure is left to the texts alone: the return skips the beep and the remote message.
    if (m_profile.goAndMeasure && id == cmdGoAndMeasure) {
        SetBufferText(text);
        SetStatusText(text);
        return;
    }
    SetBufferText(text);
    SetStatusText(text);

    bool beep = true;
    switch (id) {
    case cmdStartMeasurement:
        SetStatusText(text);
        // Set before the delay below, so that code looking at the flag during those seconds
        // already sees the failed start.
        startFailed = true;
        if (m_profile.startFailureEndsProbeMeasurement) {
            if (!Units::toolBarModeOn)
                Delay(4.0, 1);
            Reflector active;
            GetActiveReflector(active);
            if (active.isTProbe || active.is6D) {
                measurementRunning = false;
                SendUnsolicitedMeasurementNotificationToVXIRC(false);
            }
            BeepUser(16);
        }
        break;
    case 78:
        // Two flags, because a cleared "done" alone cannot be told from a compensation that is
        // still running.
        intermediateCompensationDone = false;
        intermediateCompensationFailed = true;
        AfxMessageBox(
            QString::asprintf(qPrintable(Tr("Could not perform Intermediate Compensation...\n%s")),
                              qPrintable(text)));
        break;
    case 86:
        AfxMessageBox(QString::asprintf(
            qPrintable(Tr("Could not perform Get Compensations...\n%s")), qPrintable(text)));
        break;
    case 79:
        setCompensationDone = false;
        AfxMessageBox(QString::asprintf(qPrintable(Tr("Could not perform Set Compensation...\n%s")),
                                        qPrintable(text)));
        break;
    case cmdInitialize:
        // Such a profile knows no retry: the return passes over OnInitializeFailure, which could
        // otherwise set the wait state for another try.
        if (m_profile.initFailureEndsProgram) {
            status.started = false;
            ShowStartupError(QString::asprintf(qPrintable(Tr("Could not Start Tracker...\n%s")),
                                               qPrintable(text)),
                             "Startup Error");
            QuitProgram();
            return;
        }
        OnInitializeFailure(answer, text, beep);
        break;
    default:
        break;
    }
    if (!beep)
        return;
    BeepUser(16);
    UpdateVXIRCStatusErrorMsg(text, true);
}
