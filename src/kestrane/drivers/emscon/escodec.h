#pragma once
// The emScon wire format, apart from any socket or driver state: the command
// packets the drivers send and the packets the server sends back. Every
// number is little-endian and packed (a float64 may start at any offset).
// A received packet is read only within the size it declares: one that ends
// before its last field, counts more records than it holds or carries a
// number that is not finite (NaN, infinite) in a field it reads, is refused.
// A result is made by its angles, distance and rotations: a number that is
// not finite there refuses the result (a record of a record packet is only
// left out); one in the weather or a standard deviation of a result drops
// that value alone and the result stands.
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace EsCodec {

constexpr int kHeaderSize = 8;
// Header, command id and status of a command's answer.
constexpr int kAnswerHeaderSize = 16;
// The longest packet the server may send.
constexpr int kMaxPacketSize = 65536;

enum PacketType : qint32 {
    typeCommand = 0,
    typeError = 1,
    typeSingleMeasurement = 2,
    typeMultiMeasurement = 3,
    typeProbeSingleResult = 4,
    typeProbeMultiResult = 5,
    typeNivelResult = 6,
    typeReflectorPosition = 7,
    typeSystemStatusChange = 8,
    typeSingleMeasurement2 = 9,
    typeMultiMeasurement2 = 10,
    type6DResult = 11,
};

enum CommandId : qint32 {
    cmdGetSystemStatus = 1,
    cmdGetTrackerStatus = 2,
    cmdSetLaserTemperatureRange = 3,
    cmdSetUnits = 5,
    cmdInitialize = 7,
    cmdReleaseMotors = 8,
    cmdOpenCameraView = 9,
    cmdPark = 10,
    cmdSetEnvironment = 20,
    cmdGetEnvironment = 21,
    cmdSetRefractiveIndices = 22,
    cmdSetMeasurementMode = 24,
    cmdGetMeasurementMode = 25,
    cmdSetCoordinateSystem = 26,
    cmdSetStationaryParameters = 28,
    cmdSetContinuousTimeParameters = 30,
    cmdSetContinuousDistanceParameters = 32,
    cmdSetReflector = 40,
    cmdGetReflectors = 42,
    cmdSetSearchParameters = 43,
    cmdGetSearchParameters = 44,
    cmdSetAdmParameters = 45,
    cmdGetAdmParameters = 46,
    cmdSetSystemSettings = 47,
    cmdGetSystemSettings = 48,
    cmdStartMeasurement = 49,
    cmdStartNivelMeasurement = 51,
    cmdStopMeasurement = 52,
    cmdChangeFace = 53,
    cmdGoHome = 54,
    cmdGoToPosition = 56,
    cmdJogByAngles = 57,
    cmdPointAt = 59,
    cmdVelocityDrive = 60,
    cmdMoveNivelToPosition = 61,
    cmdFindReflector = 63,
    cmdGetDirection = 66,
    cmdSetStatisticsMode = 80,
    cmdSetCameraParameters = 83,
    cmdGetCameraParameters = 84,
    cmdGetFirstModuleVersion = 89,
    cmdGetSystemInformation = 90,
    cmdGetSecondModuleVersion = 91,
    cmdGoHomeWithExitDirection = 95,
    cmdSetTriggerSource = 96,
    cmdGetTriggerSource = 97,
    cmdGetFace = 98,
    cmdGetProbes = 103,
    cmdGetTipAdapters = 105,
    cmdGetActiveTipAdapter = 106,
    cmdSetExternalTriggerParameters = 115,
    cmdGetExternalTriggerParameters = 116,
    cmdGetActiveProbe = 119,
    cmdSetSystemParameter = 120,
    cmdGetSystemParameter = 121,
    cmdGetMeasurementStatus = 122,
    cmdGetReflectorPosition = 124,
    cmdGetPartTemperature = 127,
    cmdGetTrackerInformation = 132,
    cmdGoAndMeasure = 135,
    cmdSetProbe = 137,
    cmdGetAtrInformation = 138,
    cmdGetMeteoStation = 139,
    cmdGetVersionText = 142,
    cmdShutDown = 144,
};

// ---- Commands --------------------------------------------------------------

// One command, built whole: header, id and parameters.
struct CommandPacket {
    std::array<char, 48> bytes{};
    int size = 0;

    QByteArrayView View() const { return QByteArrayView(bytes.data(), size); }
    const char* Data() const { return bytes.data(); }
};

// Whole milliseconds of a value given in milliseconds, truncated toward
// zero; nothing when the value is not finite or does not fit an int32.
std::optional<qint32> Milliseconds(double milliseconds);

// Any command without parameters: 12 bytes.
CommandPacket Command(qint32 id);
// The command id a built packet carries (after its size and type).
qint32 CommandIdOf(const CommandPacket& packet);

CommandPacket SetLaserTemperatureRange(qint32 range);
// The unit codes the drivers always use: 0, 0, 0, 3, 0.
CommandPacket SetUnits();
CommandPacket SetEnvironment(double temperature, double pressure, double humidity);
CommandPacket SetRefractiveIndices(double interferometer, double adm);
CommandPacket SetMeasurementMode(qint32 mode);
// Coordinate system 6.
CommandPacket SetCoordinateSystem();
// Measuring time in seconds, sent as milliseconds.
std::optional<CommandPacket> SetStationaryParameters(double seconds, qint32 useAdm);
// Rate in Hz, sent as the interval 1000 / rate in milliseconds.
std::optional<CommandPacket> SetContinuousTimeParameters(double rate, qint32 count);
CommandPacket SetContinuousDistanceParameters(double distance, qint32 first, qint32 second);
CommandPacket SetReflector(qint32 reflectorId);
// Search time in seconds, sent as milliseconds.
std::optional<CommandPacket> SetSearchParameters(double radius, double seconds);
CommandPacket SetAdmParameters(double stabilityTolerance, qint32 retryTimeFrameMs, qint32 retries);

// The switches of the system settings; the other four of its nine fields are
// fixed (0, 0, 1, 0).
struct SystemSettings {
    qint32 weatherMonitor = 0; // 2 on, 0 off
    qint32 holdPositionOnBeamBreak = 0;
    qint32 sendReflectorPositions = 0;
    qint32 nivelEnabled = 0;
    qint32 cameraEnabled = 0;
};
CommandPacket SetSystemSettings(const SystemSettings& settings);

// Angles in radians, distance in metres.
CommandPacket GoToPosition(double horizontal, double vertical, double distance, qint32 withAdm);
CommandPacket JogByAngles(double horizontal, double vertical);
CommandPacket PointAt(double horizontal, double vertical, double distance);
CommandPacket VelocityDrive(qint32 horizontal, qint32 vertical);
CommandPacket MoveNivelToPosition(qint32 positionCode);
CommandPacket FindReflector(double distance);
// Statistics mode 0, 0.
CommandPacket SetStatisticsMode();
CommandPacket SetCameraParameters(qint32 first, qint32 second, qint32 third);
CommandPacket GoHomeWithExitDirection(qint32 direction);
CommandPacket SetTriggerSource(qint32 source);
CommandPacket SetExternalTriggerParameters(qint32 clockTransition, qint32 mode, qint32 startSignal,
                                           qint32 minimalDelayMs);
CommandPacket SetSystemParameter(qint32 parameter, qint32 value);
CommandPacket GetSystemParameter(qint32 parameter);
CommandPacket GoAndMeasure(double horizontal, double vertical, double distance);
CommandPacket SetProbe(qint32 probeId);

// ---- Received packets ------------------------------------------------------

struct PacketHeader {
    qint32 packetSize = 0;
    qint32 packetType = 0;
};
// Reads the first 8 bytes; false when fewer are there.
bool DecodeHeader(const char* data, qsizetype size, PacketHeader& out);

// What the bytes at the head of the received stream hold.
struct Frame {
    enum Kind {
        // Not yet a whole header, or not yet the whole packet it declares.
        incomplete,
        // A whole packet of packetSize bytes.
        packet,
        // A declared size shorter than the header itself.
        invalidSize,
        // A declared size above 65,536 bytes.
        overrun,
    };
    Kind kind = incomplete;
    qint32 packetSize = 0;
};
// `data` holds the `available` bytes received and not yet consumed.
Frame NextFrame(const char* data, qsizetype available);

// Type 1.
struct ErrorPacket {
    qint32 errorCode = 0;
};

// The air a result was measured in, as the server gives it.
struct ResultWeather {
    double temperature = 0, pressure = 0, humidity = 0;
};

// A result's weather: none when one of its three values is not finite.
using OptionalWeather = std::optional<ResultWeather>;
// A standard deviation: none when it is not finite.
using OptionalDeviation = std::optional<double>;

// Types 2 and 9: angles in radians, distance in metres.
struct SingleMeasurement {
    qint32 status = 0;
    double horizontal = 0, vertical = 0, distance = 0;
    OptionalDeviation stdHorizontal, stdVertical, stdDistance, stdTotal;
    OptionalWeather weather;
};

// One record of types 3 and 10.
struct MeasurementRecord {
    qint32 seconds = 0, microseconds = 0;
    double horizontal = 0, vertical = 0, distance = 0;
};

// Types 3 (36-byte records) and 10 (92-byte records).
struct MultiMeasurement {
    qint32 status = 0;
    OptionalWeather weather;
    std::vector<MeasurementRecord> records;
    // The records left out for a number that is not finite.
    qint32 droppedRecords = 0;
};

// Type 4.
struct ProbeSingleResult {
    qint32 status = 0, face = 0;
    double horizontal = 0, vertical = 0, distance = 0;
    OptionalDeviation stdTotal;
    double rotationX = 0, rotationY = 0, rotationZ = 0;
    OptionalDeviation stdRotationX, stdRotationY, stdRotationZ;
    OptionalWeather weather;
};

// One record of type 5.
struct ProbeRecord {
    qint32 triggerMark = 0, seconds = 0, microseconds = 0;
    double horizontal = 0, vertical = 0, distance = 0;
    double rotationX = 0, rotationY = 0, rotationZ = 0;
};

// Type 5.
struct ProbeMultiResult {
    qint32 status = 0;
    OptionalWeather weather;
    std::vector<ProbeRecord> records;
    // The records left out for a number that is not finite.
    qint32 droppedRecords = 0;
};

// Type 6; tilts and temperature as the server gives them.
struct NivelResult {
    qint32 status = 0, nivelStatus = 0;
    double tiltX = 0, tiltY = 0, temperature = 0;
};

// Type 7.
struct ReflectorPosition {
    double horizontal = 0, vertical = 0, distance = 0;
};

// Type 8.
struct SystemStatusChange {
    qint32 event = 0;
};

// Type 11.
struct SixDResult {
    qint32 status = 0;
    double horizontal = 0, vertical = 0, distance = 0;
    double rotationX = 0, rotationY = 0, rotationZ = 0;
};

// ---- Answer payloads, by command -------------------------------------------

// 1.
struct SystemStatusAnswer {
    qint32 laserState = 0, admState = 0;
    qint32 versionMajor = 0, versionMinor = 0, versionBuild = 0;
    qint32 weatherMonitor = 0, statusBits = 0, trackerNumber = 0;
};
// 2, 4, 25, 97, 98: one int32.
struct IntAnswer {
    qint32 value = 0;
};
// 21.
struct EnvironmentAnswer {
    double temperature = 0, pressure = 0, humidity = 0;
};
// 44.
struct SearchParametersAnswer {
    double radius = 0;
    qint32 timeMs = 0;
};
// 46.
struct AdmParametersAnswer {
    double stabilityTolerance = 0;
    qint32 retryTimeFrameMs = 0, retries = 0;
};
// 48: the nine fields of command 47.
struct SystemSettingsAnswer {
    std::array<qint32, 9> fields{};
};
// 66.
struct DirectionAnswer {
    double horizontal = 0, vertical = 0;
};
// 84: the three camera values; 89 and 91: major, minor, number.
struct ThreeIntAnswer {
    qint32 first = 0, second = 0, third = 0;
};
// 90.
struct SystemInformationAnswer {
    std::array<qint32, 10> fields{};
};
// 42, one per reflector.
struct ReflectorAnswer {
    qint32 total = 0, reflectorId = 0, reflectorType = 0;
    double surfaceOffset = 0;
    QString name;
};
// 103, one per probe.
struct ProbeAnswer {
    qint32 total = 0, probeId = 0, serialNumber = 0, probeType = 0, spare = 0;
    QString name, comment;
};
// 105, one per tip adapter.
struct TipAdapterAnswer {
    qint32 total = 0, tipAdapterId = 0, assemblyId = 0, spare1 = 0, spare2 = 0, tipType = 0;
    double tipRadius = 0, tipLength = 0;
    QString name, comment;
};
// 106.
struct ActiveTipAdapterAnswer {
    qint32 tipAdapterId = 0, second = 0;
};
// 116.
struct TriggerParametersAnswer {
    qint32 clockTransition = 0, mode = 0, startSignal = 0, minimalDelayMs = 0;
};
// 119: the fourteen int32 at 16 to 68.
struct ActiveProbeAnswer {
    std::array<qint32, 14> fields{};
    qint32 FirmwareMajor() const { return fields[0]; }
    qint32 FirmwareMinor() const { return fields[1]; }
    qint32 SerialNumber() const { return fields[2]; }
    qint32 ProbeType() const { return fields[3]; }
    qint32 ButtonType() const { return fields[8]; }
    bool WideAngleReceiver() const { return fields[10] != 0; }
};
// 121.
struct SystemParameterAnswer {
    qint32 parameter = 0, value = 0;
};
// 122.
struct MeasurementStatusAnswer {
    qint32 statusBits = 0;
};
// 124.
struct ReflectorPositionAnswer {
    double horizontal = 0, vertical = 0, distance = 0;
};
// 127.
struct DoubleAnswer {
    double value = 0;
};
// 132: the one value the drivers keep.
struct TrackerInformationAnswer {
    double referenceDistance = 0;
};
// 138.
struct AtrAnswer {
    qint32 present = 0;
    QString name;
    qint32 firmwareMajor = 0, firmwareMinor = 0, number = 0;
    double maximumDistance = 0, minimumDistance = 0, fieldOfView = 0, maximumTrackingSpeed = 0;
};
// 139.
struct MeteoStationAnswer {
    qint32 stationType = 0;
    QString name;
    qint32 firmwareMajor = 0, firmwareMinor = 0;
};
// 142.
struct VersionTextAnswer {
    QString text;
};

using AnswerPayload =
    std::variant<std::monostate, SystemStatusAnswer, IntAnswer, EnvironmentAnswer,
                 SearchParametersAnswer, AdmParametersAnswer, SystemSettingsAnswer, DirectionAnswer,
                 ThreeIntAnswer, SystemInformationAnswer, ReflectorAnswer, ProbeAnswer,
                 TipAdapterAnswer, ActiveTipAdapterAnswer, TriggerParametersAnswer,
                 ActiveProbeAnswer, SystemParameterAnswer, MeasurementStatusAnswer,
                 ReflectorPositionAnswer, DoubleAnswer, TrackerInformationAnswer, AtrAnswer,
                 MeteoStationAnswer, VersionTextAnswer>;

// Type 0. A failed answer (status not 0) and an answer to a command without
// a payload carry no payload.
struct CommandAnswer {
    qint32 commandId = 0;
    qint32 status = 0;
    AnswerPayload payload;
};

// ---- Decoders ----------------------------------------------------------------
// Each takes the whole packet (its first byte and its length) and returns
// false, leaving `out` unspecified, when the packet is too short for the
// layout, a float64 it reads is not finite (outside the records of a record
// packet, the weather and the standard deviations of a result) or, for the
// record packets, it holds fewer records than it counts.

bool DecodeCommandAnswer(const char* data, qsizetype size, CommandAnswer& out);
bool DecodeErrorPacket(const char* data, qsizetype size, ErrorPacket& out);
bool DecodeSingleMeasurement(const char* data, qsizetype size, SingleMeasurement& out);
bool DecodeSingleMeasurement2(const char* data, qsizetype size, SingleMeasurement& out);
bool DecodeMultiMeasurement(const char* data, qsizetype size, MultiMeasurement& out);
bool DecodeMultiMeasurement2(const char* data, qsizetype size, MultiMeasurement& out);
bool DecodeProbeSingleResult(const char* data, qsizetype size, ProbeSingleResult& out);
bool DecodeProbeMultiResult(const char* data, qsizetype size, ProbeMultiResult& out);
bool DecodeNivelResult(const char* data, qsizetype size, NivelResult& out);
bool DecodeReflectorPosition(const char* data, qsizetype size, ReflectorPosition& out);
bool DecodeSystemStatusChange(const char* data, qsizetype size, SystemStatusChange& out);
bool DecodeSixDResult(const char* data, qsizetype size, SixDResult& out);

// Any received packet, decoded by its type. Types 2 and 9 share a body, as
// do 3 and 10; the header tells them apart. A type outside 0 to 11 leaves the
// body empty (the packet is valid and carries nothing the drivers read).
struct ReceivedPacket {
    PacketHeader header;
    std::variant<std::monostate, CommandAnswer, ErrorPacket, SingleMeasurement, MultiMeasurement,
                 ProbeSingleResult, ProbeMultiResult, NivelResult, ReflectorPosition,
                 SystemStatusChange, SixDResult>
        body;
    // Set when the packet was refused for a number that is not finite alone:
    // its layout held.
    bool notFinite = false;
};

// False unless the header's size equals `size`, lies between 8 and 65,536
// and the body fits its layout.
bool DecodePacket(const char* data, qsizetype size, ReceivedPacket& out);

} // namespace EsCodec
