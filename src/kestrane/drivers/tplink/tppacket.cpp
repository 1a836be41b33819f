/*
 * Turns a received block into a name, a class, an error code or a decoded struct. The text
 * functions look only at the bytes before the first 0, while the decoders read little-endian
 * values at fixed offsets through ReadAt. Decoders that return an optional check the full size
 * with Holds first, because ReadAt gives zero for a value that did not arrive and the caller could
 * not tell it from a real zero. No state is shared, so the receive thread and the window can both
 * call them.
 */
#include "kestrane/drivers/tplink/tppacket.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace TPReply {

namespace {

// Gives zero unless the whole value lies within the received bytes: a qint32 at 35 needs 39 of
// them. The count itself must not exceed the block. The pointer form of qFromLittleEndian accepts
// the unaligned offsets this layout has.
template <typename T> T ReadAt(const TPPacket& packet, qint64 offset) {
    if (offset < 0 || offset + qint64(sizeof(T)) > packet.received)
        return T{};
    return qFromLittleEndian<T>(packet.bytes.data() + offset);
}

bool FlagAt(const TPPacket& packet, int offset) {
    return ReadAt<quint8>(packet, offset) != 0;
}

// Whether every byte up to `end` (exclusive) arrived.
bool Holds(const TPPacket& packet, int end) {
    return packet.received >= end;
}

bool Finite(std::initializer_list<double> values) {
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

int TextLength(const TPPacket& packet) {
    // The clamp keeps memchr inside the block whatever the count says; text without a 0 byte ends
    // where the received bytes end.
    const int limit = std::clamp(packet.received, 0, kTPPacketSize);
    const void* end = std::memchr(packet.bytes.data(), 0, size_t(limit));
    return end ? int(static_cast<const char*>(end) - packet.bytes.data()) : limit;
}

} // namespace

QByteArray Text(const TPPacket& packet) {
    return QByteArray(packet.bytes.data(), TextLength(packet));
}

QByteArray Name(const TPPacket& packet) {
    const QByteArrayView text(packet.bytes.data(), TextLength(packet));
    // A '/' wins even when a ':' comes before it, so "A:B/" gives "A:B".
    qsizetype end = text.indexOf('/');
    if (end < 0)
        end = text.indexOf(':');
    return end < 0 ? QByteArray() : text.first(end).toByteArray();
}

int Classify(const QByteArray& name) {
    struct Row {
        const char* name;
        int replyClass;
    };
    static constexpr Row kRows[] = {
        {"MEAS", classMeasurement},     {"U_GOODNEWS", classGoodNews},
        {"T_POSHZV", classPositioning}, {"T_MOVEHZV", classVelocityDrive},
        {"T_STATUS", classStatus},      {"T_CHANGEFACE", classChangeFace},
        {"C_LANCHECK", classLanCheck},  {"C_GETTIME", classGetTime},
        {"M_GET", classPosition},       {"D_HWCFG", classHardwareConfig},
        {"M_NIVEL", classNivel},        {"C_BOOT", classBoot},
        {"C_CALIB", classCalibration},
    };
    for (const Row& row : kRows) {
        if (name == row.name)
            return row.replyClass;
    }
    // An empty name ends here too, so a packet without a separator is handled as an
    // acknowledgement.
    return classAcknowledgement;
}

bool IsError(const TPPacket& packet) {
    return QByteArrayView(packet.bytes.data(), TextLength(packet)).contains("ERROR");
}

qint32 ErrorCode(const TPPacket& packet) {
    const qsizetype at = QByteArrayView(packet.bytes.data(), TextLength(packet)).indexOf("ERROR");
    // The five letters and one more byte come before the code. It is read from the packet, not
    // from the text, because the code's own bytes may be 0 and would end the text early.
    return at < 0 ? 0 : ReadAt<qint32>(packet, at + 6);
}

std::optional<Status> DecodeStatus(const TPPacket& packet) {
    if (!Holds(packet, kStatusSize))
        return std::nullopt;
    Status status;
    status.trackingState = ReadAt<qint32>(packet, 9);
    status.onRetro = FlagAt(packet, 14);
    status.validDistance = FlagAt(packet, 15);
    status.started = FlagAt(packet, 17);
    status.calibrationSet = FlagAt(packet, 18);
    status.motorsOn = FlagAt(packet, 20);
    status.encoderError = FlagAt(packet, 21);
    status.laserState = ReadAt<qint32>(packet, 35);
    return status;
}

std::optional<HardwareConfig> DecodeHardwareConfig(const TPPacket& packet) {
    if (!Holds(packet, kHardwareConfigSize))
        return std::nullopt;
    HardwareConfig config;
    config.serialNumber = ReadAt<qint32>(packet, 8);
    // Three values share this field: 0x00640201 gives controller type 1, processor type 2 and a
    // clock of 100. It is read unsigned so that the shift by 16 brings in no sign bits.
    const auto types = ReadAt<quint32>(packet, 13);
    config.controllerType = qint32(types & 0xFF);
    config.processorType = qint32((types >> 8) & 0xFF);
    config.clockMHz = qint32(types >> 16);
    config.sensorType = ReadAt<qint32>(packet, 18);
    config.bootDriverRevision = ReadAt<qint32>(packet, 23);
    config.trackerFirmwareRevision = ReadAt<qint32>(packet, 28);
    config.laserFirmwareRevision = ReadAt<qint32>(packet, 33);
    config.admFirmwareRevision = ReadAt<qint32>(packet, 38);
    config.admSerialNumber = ReadAt<qint32>(packet, 43);
    config.camera = ReadAt<qint32>(packet, 48);
    config.nivelFirmwareRevision = ReadAt<qint32>(packet, 53);
    config.nivelSerialNumber = ReadAt<qint32>(packet, 58);
    return config;
}

bool PossibleRange(double range) {
    return range > 0.0 && range <= kMostRange;
}

std::optional<Position> DecodePosition(const TPPacket& packet) {
    if (!Holds(packet, kPositionSize))
        return std::nullopt;
    // The name takes 5 bytes and a separator one, so the first double is at 6; each further one is
    // 8 + 1 bytes on, at 15 and 24, and the last ends at 32, which is kPositionSize.
    Position position{ReadAt<double>(packet, 6), ReadAt<double>(packet, 15),
                      ReadAt<double>(packet, 24)};
    // Tested before the range is adjusted, or a range of minus infinity would pass as 0.
    if (!Finite({position.horizontal, position.vertical, position.range}))
        return std::nullopt;
    // No range at all, or one below zero: the controller has no distance.
    if (position.range <= 0.0)
        position.range = 0.0;
    else if (!PossibleRange(position.range))
        return std::nullopt;
    return position;
}

std::optional<Nivel> DecodeNivel(const TPPacket& packet) {
    if (!Holds(packet, kNivelSize))
        return std::nullopt;
    const Nivel nivel{ReadAt<qint32>(packet, 8), ReadAt<double>(packet, 13),
                      ReadAt<double>(packet, 22), ReadAt<double>(packet, 31)};
    if (!Finite({nivel.x, nivel.y, nivel.temperature}))
        return std::nullopt;
    return nivel;
}

void DecodeMeas(const TPPacket& packet, std::vector<MeasRecord>& records) {
    records.clear();
    constexpr int kReadPart = 25; // kind, two angles, range
    const qint64 announced = std::max<qint32>(ReadAt<qint32>(packet, kMeasCountOffset), 0);
    const qint64 room = packet.received - kMeasFirstRecord - kReadPart;
    // With 73 bytes received, room is 73 - 15 - 25 = 33 and two records are present: the second
    // starts at 48 and its range ends at 73. The rest of the last record need not have arrived. A
    // negative room needs its own case, since -1 / 33 + 1 would give 1.
    const qint64 present = room < 0 ? 0 : room / kMeasRecordSize + 1;
    const qint64 count = std::min(announced, present);
    records.reserve(size_t(count));
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = kMeasFirstRecord + i * kMeasRecordSize;
        const MeasRecord record{char(ReadAt<quint8>(packet, at)), ReadAt<double>(packet, at + 1),
                                ReadAt<double>(packet, at + 9), ReadAt<double>(packet, at + 17)};
        // Only points must have a possible range; an end record with range 0 is kept, so the
        // caller still sees the end of the data.
        const bool impossible = record.kind == '0' && !PossibleRange(record.range);
        if (Finite({record.horizontal, record.vertical, record.range}) && !impossible)
            records.push_back(record);
    }
}

} // namespace TPReply
