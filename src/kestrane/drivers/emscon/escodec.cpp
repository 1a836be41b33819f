#include "kestrane/drivers/emscon/escodec.h"

#include <QtEndian>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace EsCodec {

namespace {

// Appends packed little-endian fields to a command and fixes its size.
class CommandWriter {
public:
    explicit CommandWriter(qint32 id) {
        Int(0);
        Int(typeCommand);
        Int(id);
    }
    CommandWriter& Int(qint32 value) {
        qToLittleEndian(value, m_packet.bytes.data() + m_packet.size);
        m_packet.size += 4;
        return *this;
    }
    CommandWriter& Double(double value) {
        qToLittleEndian(std::bit_cast<quint64>(value), m_packet.bytes.data() + m_packet.size);
        m_packet.size += 8;
        return *this;
    }
    CommandPacket Finish() {
        qToLittleEndian(qint32(m_packet.size), m_packet.bytes.data());
        return m_packet;
    }

private:
    CommandPacket m_packet;
};

// Whether the readers below refuse numbers that are not finite; switched off
// only to learn whether a refused packet held its layout.
thread_local bool t_refuseNotFinite = true;

class FiniteCheck {
public:
    explicit FiniteCheck(bool refuse) : m_before(t_refuseNotFinite) { t_refuseNotFinite = refuse; }
    ~FiniteCheck() { t_refuseNotFinite = m_before; }
    FiniteCheck(const FiniteCheck&) = delete;
    FiniteCheck& operator=(const FiniteCheck&) = delete;

private:
    bool m_before;
};

// Reads fields of a received packet at their offsets; the decoders check the
// packet's length against the layout before they read. Double remembers a
// number that is not finite, which refuses the packet: no such value is a
// reading. Optional reads a value that drops alone instead.
class Reader {
public:
    explicit Reader(const char* data) : m_data(data) {}
    qint32 Int(qsizetype offset) const { return qFromLittleEndian<qint32>(m_data + offset); }
    double Double(qsizetype offset) const {
        const double value = Raw(offset);
        if (t_refuseNotFinite && !std::isfinite(value))
            m_allFinite = false;
        return value;
    }
    bool AllFinite() const { return m_allFinite; }
    // A value that drops alone when it is not finite.
    std::optional<double> Optional(qsizetype offset) const {
        const double value = Raw(offset);
        if (!std::isfinite(value))
            return std::nullopt;
        return value;
    }
    // Temperature, pressure and humidity from `offset`: taken together or
    // not at all.
    OptionalWeather Weather(qsizetype offset) const {
        const std::optional<double> temperature = Optional(offset);
        const std::optional<double> pressure = Optional(offset + 8);
        const std::optional<double> humidity = Optional(offset + 16);
        if (!temperature || !pressure || !humidity)
            return std::nullopt;
        return ResultWeather{*temperature, *pressure, *humidity};
    }
    // UTF-16 characters up to the first zero or the array's end.
    QString Text(qsizetype offset, qsizetype characters) const {
        QString text;
        for (qsizetype i = 0; i < characters; ++i) {
            const char16_t c = qFromLittleEndian<quint16>(m_data + offset + 2 * i);
            if (c == 0)
                break;
            text.append(QChar(c));
        }
        return text;
    }

private:
    double Raw(qsizetype offset) const {
        return std::bit_cast<double>(qFromLittleEndian<quint64>(m_data + offset));
    }

    const char* m_data;
    mutable bool m_allFinite = true;
};

constexpr qsizetype kNameCharacters = 32;
constexpr qsizetype kCommentCharacters = 128;
constexpr qsizetype kTextBytes = 2 * kNameCharacters;
constexpr qsizetype kCommentBytes = 2 * kCommentCharacters;

// The records of a record packet: false when the count is negative or the
// packet holds fewer records than it counts. A record with a number that is
// not finite is left out and counted in `dropped`; the others are kept.
template <typename Record, typename ReadRecord>
bool ReadRecords(const char* data, qsizetype size, qsizetype first, qsizetype stride,
                 std::vector<Record>& records, qint32& dropped, ReadRecord read) {
    if (size < first)
        return false;
    const qint32 count = Reader(data).Int(12);
    if (count < 0 || count > (size - first) / stride)
        return false;
    records.clear();
    records.reserve(size_t(count));
    dropped = 0;
    for (qint32 k = 0; k < count; ++k) {
        const Reader record(data + first + stride * k);
        Record value = read(record);
        if (record.AllFinite())
            records.push_back(value);
        else
            ++dropped;
    }
    return true;
}

bool DecodeSingle(const char* data, qsizetype size, qsizetype weatherOffset,
                  SingleMeasurement& out) {
    if (size < weatherOffset + 24)
        return false;
    const Reader r(data);
    out.status = r.Int(8);
    out.horizontal = r.Double(20);
    out.vertical = r.Double(28);
    out.distance = r.Double(36);
    out.stdHorizontal = r.Optional(44);
    out.stdVertical = r.Optional(52);
    out.stdDistance = r.Optional(60);
    out.stdTotal = r.Optional(68);
    out.weather = r.Weather(weatherOffset);
    return r.AllFinite();
}

bool DecodeMulti(const char* data, qsizetype size, qsizetype stride, MultiMeasurement& out) {
    constexpr qsizetype kFirstRecord = 48;
    if (size < kFirstRecord)
        return false;
    const Reader r(data);
    out.status = r.Int(8);
    out.weather = r.Weather(24);
    return ReadRecords(data, size, kFirstRecord, stride, out.records, out.droppedRecords,
                       [](const Reader& record) {
                           MeasurementRecord m;
                           m.seconds = record.Int(4);
                           m.microseconds = record.Int(8);
                           m.horizontal = record.Double(12);
                           m.vertical = record.Double(20);
                           m.distance = record.Double(28);
                           return m;
                       });
}

// The bytes an answer needs for the payload of its command; -1 for a command
// whose answer carries none.
qsizetype AnswerSize(qint32 id) {
    switch (id) {
    case cmdGetSystemStatus:
    case cmdGetSystemInformation:
        return 56;
    case cmdGetTrackerStatus:
    case 4:
    case cmdGetMeasurementMode:
    case cmdGetTriggerSource:
    case cmdGetFace:
        return 20;
    case cmdGetEnvironment:
    case cmdGetReflectorPosition:
        return 40;
    case cmdGetSearchParameters:
        return 28;
    case cmdGetAdmParameters:
    case cmdGetDirection:
    case cmdGetExternalTriggerParameters:
        return 32;
    case cmdGetSystemSettings:
        return 52;
    case cmdGetCameraParameters:
    case cmdGetFirstModuleVersion:
    case cmdGetSecondModuleVersion:
        return 28;
    case cmdGetReflectors:
        return 36 + kTextBytes;
    case cmdGetProbes:
        return 100 + kCommentBytes;
    case cmdGetTipAdapters:
        return 120 + kCommentBytes;
    case cmdGetActiveTipAdapter:
    case cmdGetSystemParameter:
    case cmdGetMeasurementStatus:
    case cmdGetPartTemperature:
        return 24;
    case cmdGetActiveProbe:
        return 72;
    case cmdGetTrackerInformation:
        return 112;
    case cmdGetAtrInformation:
        return 140;
    case cmdGetMeteoStation:
        return 92;
    case cmdGetVersionText:
        return 16 + kTextBytes;
    default:
        return -1;
    }
}

AnswerPayload DecodePayload(qint32 id, const Reader& r) {
    switch (id) {
    case cmdGetSystemStatus:
        return SystemStatusAnswer{r.Int(24), r.Int(28), r.Int(32), r.Int(36),
                                  r.Int(40), r.Int(44), r.Int(48), r.Int(52)};
    case cmdGetTrackerStatus:
    case 4:
    case cmdGetMeasurementMode:
    case cmdGetTriggerSource:
    case cmdGetFace:
        return IntAnswer{r.Int(16)};
    case cmdGetEnvironment:
        return EnvironmentAnswer{r.Double(16), r.Double(24), r.Double(32)};
    case cmdGetSearchParameters:
        return SearchParametersAnswer{r.Double(16), r.Int(24)};
    case cmdGetAdmParameters:
        return AdmParametersAnswer{r.Double(16), r.Int(24), r.Int(28)};
    case cmdGetSystemSettings: {
        SystemSettingsAnswer a;
        for (size_t i = 0; i < a.fields.size(); ++i)
            a.fields[i] = r.Int(16 + 4 * qsizetype(i));
        return a;
    }
    case cmdGetDirection:
        return DirectionAnswer{r.Double(16), r.Double(24)};
    case cmdGetCameraParameters:
    case cmdGetFirstModuleVersion:
    case cmdGetSecondModuleVersion:
        return ThreeIntAnswer{r.Int(16), r.Int(20), r.Int(24)};
    case cmdGetSystemInformation: {
        SystemInformationAnswer a;
        for (size_t i = 0; i < a.fields.size(); ++i)
            a.fields[i] = r.Int(16 + 4 * qsizetype(i));
        return a;
    }
    case cmdGetReflectors:
        return ReflectorAnswer{r.Int(16), r.Int(20), r.Int(24), r.Double(28),
                               r.Text(36, kNameCharacters)};
    case cmdGetProbes:
        return ProbeAnswer{r.Int(16),
                           r.Int(20),
                           r.Int(24),
                           r.Int(28),
                           r.Int(32),
                           r.Text(36, kNameCharacters),
                           r.Text(100, kCommentCharacters)};
    case cmdGetTipAdapters:
        return TipAdapterAnswer{r.Int(16),
                                r.Int(20),
                                r.Int(24),
                                r.Int(28),
                                r.Int(32),
                                r.Int(36),
                                r.Double(40),
                                r.Double(48),
                                r.Text(56, kNameCharacters),
                                r.Text(120, kCommentCharacters)};
    case cmdGetActiveTipAdapter:
        return ActiveTipAdapterAnswer{r.Int(16), r.Int(20)};
    case cmdGetExternalTriggerParameters:
        return TriggerParametersAnswer{r.Int(16), r.Int(20), r.Int(24), r.Int(28)};
    case cmdGetActiveProbe: {
        ActiveProbeAnswer a;
        for (size_t i = 0; i < a.fields.size(); ++i)
            a.fields[i] = r.Int(16 + 4 * qsizetype(i));
        return a;
    }
    case cmdGetSystemParameter:
        return SystemParameterAnswer{r.Int(16), r.Int(20)};
    case cmdGetMeasurementStatus:
        return MeasurementStatusAnswer{r.Int(20)};
    case cmdGetReflectorPosition:
        return ReflectorPositionAnswer{r.Double(16), r.Double(24), r.Double(32)};
    case cmdGetPartTemperature:
        return DoubleAnswer{r.Double(16)};
    case cmdGetTrackerInformation:
        return TrackerInformationAnswer{r.Double(104)};
    case cmdGetAtrInformation:
        return AtrAnswer{r.Int(16),     r.Text(20, kNameCharacters),
                         r.Int(84),     r.Int(88),
                         r.Int(96),     r.Double(108),
                         r.Double(116), r.Double(124),
                         r.Double(132)};
    case cmdGetMeteoStation:
        return MeteoStationAnswer{r.Int(16), r.Text(20, kNameCharacters), r.Int(84), r.Int(88)};
    case cmdGetVersionText:
        return VersionTextAnswer{r.Text(16, kNameCharacters)};
    default:
        return std::monostate();
    }
}

} // namespace

std::optional<qint32> Milliseconds(double milliseconds) {
    if (!std::isfinite(milliseconds))
        return std::nullopt;
    const double whole = std::trunc(milliseconds);
    if (whole < double(std::numeric_limits<qint32>::min()) ||
        whole > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(whole);
}

CommandPacket Command(qint32 id) {
    return CommandWriter(id).Finish();
}

qint32 CommandIdOf(const CommandPacket& packet) {
    return qFromLittleEndian<qint32>(packet.bytes.data() + 8);
}

CommandPacket SetLaserTemperatureRange(qint32 range) {
    return CommandWriter(cmdSetLaserTemperatureRange).Int(range).Finish();
}

CommandPacket SetUnits() {
    return CommandWriter(cmdSetUnits).Int(0).Int(0).Int(0).Int(3).Int(0).Finish();
}

CommandPacket SetEnvironment(double temperature, double pressure, double humidity) {
    return CommandWriter(cmdSetEnvironment)
        .Double(temperature)
        .Double(pressure)
        .Double(humidity)
        .Finish();
}

CommandPacket SetRefractiveIndices(double interferometer, double adm) {
    return CommandWriter(cmdSetRefractiveIndices).Double(interferometer).Double(adm).Finish();
}

CommandPacket SetMeasurementMode(qint32 mode) {
    return CommandWriter(cmdSetMeasurementMode).Int(mode).Finish();
}

CommandPacket SetCoordinateSystem() {
    return CommandWriter(cmdSetCoordinateSystem).Int(6).Finish();
}

std::optional<CommandPacket> SetStationaryParameters(double seconds, qint32 useAdm) {
    const std::optional<qint32> ms = Milliseconds(seconds * 1000.0);
    if (!ms)
        return std::nullopt;
    return CommandWriter(cmdSetStationaryParameters).Int(*ms).Int(useAdm).Finish();
}

std::optional<CommandPacket> SetContinuousTimeParameters(double rate, qint32 count) {
    const std::optional<qint32> ms = Milliseconds(1000.0 / rate);
    if (!ms)
        return std::nullopt;
    return CommandWriter(cmdSetContinuousTimeParameters).Int(*ms).Int(count).Int(0).Int(1).Finish();
}

CommandPacket SetContinuousDistanceParameters(double distance, qint32 first, qint32 second) {
    return CommandWriter(cmdSetContinuousDistanceParameters)
        .Double(distance)
        .Int(first)
        .Int(second)
        .Int(1)
        .Finish();
}

CommandPacket SetReflector(qint32 reflectorId) {
    return CommandWriter(cmdSetReflector).Int(reflectorId).Finish();
}

std::optional<CommandPacket> SetSearchParameters(double radius, double seconds) {
    const std::optional<qint32> ms = Milliseconds(seconds * 1000.0);
    if (!ms)
        return std::nullopt;
    return CommandWriter(cmdSetSearchParameters).Double(radius).Int(*ms).Finish();
}

CommandPacket SetAdmParameters(double stabilityTolerance, qint32 retryTimeFrameMs, qint32 retries) {
    return CommandWriter(cmdSetAdmParameters)
        .Double(stabilityTolerance)
        .Int(retryTimeFrameMs)
        .Int(retries)
        .Finish();
}

CommandPacket SetSystemSettings(const SystemSettings& s) {
    return CommandWriter(cmdSetSystemSettings)
        .Int(s.weatherMonitor)
        .Int(0)
        .Int(0)
        .Int(s.holdPositionOnBeamBreak)
        .Int(1)
        .Int(s.sendReflectorPositions)
        .Int(0)
        .Int(s.nivelEnabled)
        .Int(s.cameraEnabled)
        .Finish();
}

CommandPacket GoToPosition(double horizontal, double vertical, double distance, qint32 withAdm) {
    return CommandWriter(cmdGoToPosition)
        .Double(horizontal)
        .Double(vertical)
        .Double(distance)
        .Int(withAdm)
        .Finish();
}

CommandPacket JogByAngles(double horizontal, double vertical) {
    return CommandWriter(cmdJogByAngles).Double(horizontal).Double(vertical).Finish();
}

CommandPacket PointAt(double horizontal, double vertical, double distance) {
    return CommandWriter(cmdPointAt).Double(horizontal).Double(vertical).Double(distance).Finish();
}

CommandPacket VelocityDrive(qint32 horizontal, qint32 vertical) {
    return CommandWriter(cmdVelocityDrive).Int(horizontal).Int(vertical).Finish();
}

CommandPacket MoveNivelToPosition(qint32 positionCode) {
    return CommandWriter(cmdMoveNivelToPosition).Int(positionCode).Finish();
}

CommandPacket FindReflector(double distance) {
    return CommandWriter(cmdFindReflector).Double(distance).Finish();
}

CommandPacket SetStatisticsMode() {
    return CommandWriter(cmdSetStatisticsMode).Int(0).Int(0).Finish();
}

CommandPacket SetCameraParameters(qint32 first, qint32 second, qint32 third) {
    return CommandWriter(cmdSetCameraParameters).Int(first).Int(second).Int(third).Finish();
}

CommandPacket GoHomeWithExitDirection(qint32 direction) {
    return CommandWriter(cmdGoHomeWithExitDirection).Int(direction).Finish();
}

CommandPacket SetTriggerSource(qint32 source) {
    return CommandWriter(cmdSetTriggerSource).Int(source).Finish();
}

CommandPacket SetExternalTriggerParameters(qint32 clockTransition, qint32 mode, qint32 startSignal,
                                           qint32 minimalDelayMs) {
    return CommandWriter(cmdSetExternalTriggerParameters)
        .Int(clockTransition)
        .Int(mode)
        .Int(startSignal)
        .Int(minimalDelayMs)
        .Finish();
}

CommandPacket SetSystemParameter(qint32 parameter, qint32 value) {
    return CommandWriter(cmdSetSystemParameter).Int(parameter).Int(value).Finish();
}

CommandPacket GetSystemParameter(qint32 parameter) {
    return CommandWriter(cmdGetSystemParameter).Int(parameter).Finish();
}

CommandPacket GoAndMeasure(double horizontal, double vertical, double distance) {
    return CommandWriter(cmdGoAndMeasure)
        .Double(horizontal)
        .Double(vertical)
        .Double(distance)
        .Finish();
}

CommandPacket SetProbe(qint32 probeId) {
    return CommandWriter(cmdSetProbe).Int(probeId).Finish();
}

bool DecodeHeader(const char* data, qsizetype size, PacketHeader& out) {
    if (size < kHeaderSize)
        return false;
    const Reader r(data);
    out.packetSize = r.Int(0);
    out.packetType = r.Int(4);
    return true;
}

Frame NextFrame(const char* data, qsizetype available) {
    PacketHeader header;
    if (!DecodeHeader(data, available, header))
        return {Frame::incomplete, 0};
    if (header.packetSize < kHeaderSize)
        return {Frame::invalidSize, header.packetSize};
    if (header.packetSize > kMaxPacketSize)
        return {Frame::overrun, header.packetSize};
    if (available < header.packetSize)
        return {Frame::incomplete, header.packetSize};
    return {Frame::packet, header.packetSize};
}

bool DecodeCommandAnswer(const char* data, qsizetype size, CommandAnswer& out) {
    if (size < kAnswerHeaderSize)
        return false;
    const Reader r(data);
    out.commandId = r.Int(8);
    out.status = r.Int(12);
    out.payload = std::monostate();
    if (out.status != 0)
        return true;
    const qsizetype needed = AnswerSize(out.commandId);
    if (needed < 0)
        return true;
    if (size < needed)
        return false;
    out.payload = DecodePayload(out.commandId, r);
    return r.AllFinite();
}

bool DecodeErrorPacket(const char* data, qsizetype size, ErrorPacket& out) {
    if (size < 16)
        return false;
    out.errorCode = Reader(data).Int(12);
    return true;
}

bool DecodeSingleMeasurement(const char* data, qsizetype size, SingleMeasurement& out) {
    return DecodeSingle(data, size, 132, out);
}

bool DecodeSingleMeasurement2(const char* data, qsizetype size, SingleMeasurement& out) {
    return DecodeSingle(data, size, 180, out);
}

bool DecodeMultiMeasurement(const char* data, qsizetype size, MultiMeasurement& out) {
    return DecodeMulti(data, size, 36, out);
}

bool DecodeMultiMeasurement2(const char* data, qsizetype size, MultiMeasurement& out) {
    return DecodeMulti(data, size, 92, out);
}

bool DecodeProbeSingleResult(const char* data, qsizetype size, ProbeSingleResult& out) {
    if (size < 376)
        return false;
    const Reader r(data);
    out.status = r.Int(8);
    out.face = r.Int(32);
    out.horizontal = r.Double(48);
    out.vertical = r.Double(56);
    out.distance = r.Double(64);
    out.stdTotal = r.Optional(96);
    out.rotationX = r.Double(216);
    out.rotationY = r.Double(224);
    out.rotationZ = r.Double(232);
    out.stdRotationX = r.Optional(240);
    out.stdRotationY = r.Optional(248);
    out.stdRotationZ = r.Optional(256);
    out.weather = r.Weather(352);
    return r.AllFinite();
}

bool DecodeProbeMultiResult(const char* data, qsizetype size, ProbeMultiResult& out) {
    constexpr qsizetype kFirstRecord = 72;
    if (size < kFirstRecord)
        return false;
    const Reader r(data);
    out.status = r.Int(8);
    out.weather = r.Weather(44);
    return ReadRecords(data, size, kFirstRecord, 212, out.records, out.droppedRecords,
                       [](const Reader& record) {
                           ProbeRecord p;
                           p.triggerMark = record.Int(0);
                           p.seconds = record.Int(8);
                           p.microseconds = record.Int(12);
                           p.horizontal = record.Double(16);
                           p.vertical = record.Double(24);
                           p.distance = record.Double(32);
                           p.rotationX = record.Double(128);
                           p.rotationY = record.Double(136);
                           p.rotationZ = record.Double(144);
                           return p;
                       });
}

bool DecodeNivelResult(const char* data, qsizetype size, NivelResult& out) {
    if (size < 40)
        return false;
    const Reader r(data);
    out.status = r.Int(8);
    out.nivelStatus = r.Int(12);
    out.tiltX = r.Double(16);
    out.tiltY = r.Double(24);
    out.temperature = r.Double(32);
    return r.AllFinite();
}

bool DecodeReflectorPosition(const char* data, qsizetype size, ReflectorPosition& out) {
    if (size < 36)
        return false;
    const Reader r(data);
    out.horizontal = r.Double(12);
    out.vertical = r.Double(20);
    out.distance = r.Double(28);
    return r.AllFinite();
}

bool DecodeSystemStatusChange(const char* data, qsizetype size, SystemStatusChange& out) {
    if (size < 12)
        return false;
    out.event = Reader(data).Int(8);
    return true;
}

bool DecodeSixDResult(const char* data, qsizetype size, SixDResult& out) {
    if (size < 108)
        return false;
    const Reader r(data);
    out.status = r.Int(8);
    out.horizontal = r.Double(28);
    out.vertical = r.Double(36);
    out.distance = r.Double(44);
    out.rotationX = r.Double(84);
    out.rotationY = r.Double(92);
    out.rotationZ = r.Double(100);
    return r.AllFinite();
}

namespace {

template <typename Body, typename Decode>
bool DecodeInto(const char* data, qsizetype size, ReceivedPacket& out, Decode decode) {
    Body* body = std::get_if<Body>(&out.body);
    if (!body)
        body = &out.body.emplace<Body>();
    return decode(data, size, *body);
}

// The body of a packet whose header was read, by its type.
bool DecodeBody(const char* data, qsizetype size, ReceivedPacket& out, bool finiteOnly = true) {
    const FiniteCheck check(finiteOnly);
    switch (out.header.packetType) {
    case typeCommand:
        return DecodeInto<CommandAnswer>(data, size, out, DecodeCommandAnswer);
    case typeError:
        return DecodeInto<ErrorPacket>(data, size, out, DecodeErrorPacket);
    case typeSingleMeasurement:
        return DecodeInto<SingleMeasurement>(data, size, out, DecodeSingleMeasurement);
    case typeMultiMeasurement:
        return DecodeInto<MultiMeasurement>(data, size, out, DecodeMultiMeasurement);
    case typeProbeSingleResult:
        return DecodeInto<ProbeSingleResult>(data, size, out, DecodeProbeSingleResult);
    case typeProbeMultiResult:
        return DecodeInto<ProbeMultiResult>(data, size, out, DecodeProbeMultiResult);
    case typeNivelResult:
        return DecodeInto<NivelResult>(data, size, out, DecodeNivelResult);
    case typeReflectorPosition:
        return DecodeInto<ReflectorPosition>(data, size, out, DecodeReflectorPosition);
    case typeSystemStatusChange:
        return DecodeInto<SystemStatusChange>(data, size, out, DecodeSystemStatusChange);
    case typeSingleMeasurement2:
        return DecodeInto<SingleMeasurement>(data, size, out, DecodeSingleMeasurement2);
    case typeMultiMeasurement2:
        return DecodeInto<MultiMeasurement>(data, size, out, DecodeMultiMeasurement2);
    case type6DResult:
        return DecodeInto<SixDResult>(data, size, out, DecodeSixDResult);
    default:
        out.body = std::monostate();
        return true;
    }
}

} // namespace

bool DecodePacket(const char* data, qsizetype size, ReceivedPacket& out) {
    out.notFinite = false;
    if (!DecodeHeader(data, size, out.header) || out.header.packetSize != size ||
        size > kMaxPacketSize)
        return false;
    if (DecodeBody(data, size, out))
        return true;
    // Read again with every number taken as it stands: a packet that then
    // holds its layout was refused for a number alone.
    out.notFinite = DecodeBody(data, size, out, false);
    return false;
}

} // namespace EsCodec
