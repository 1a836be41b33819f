// The TP-Link reply decoders on arbitrary bytes: the input is one received
// packet, decoded once in a zero-filled block and once in a block whose
// bytes past the received ones are garbage. Every answer must be the same:
// nothing may read past what was received. No decoded number may be other
// than finite.
#include "fuzztarget.h"
#include "kestrane/drivers/tplink/tppacket.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

struct Decoded {
    QByteArray text;
    QByteArray name;
    int replyClass = 0;
    bool error = false;
    qint32 code = 0;
    std::optional<TPReply::Status> status;
    std::optional<TPReply::HardwareConfig> config;
    std::optional<TPReply::Position> position;
    std::optional<TPReply::Nivel> nivel;
    std::vector<TPReply::MeasRecord> records;
};

Decoded Decode(const TPPacket& packet) {
    Decoded d;
    d.text = TPReply::Text(packet);
    d.name = TPReply::Name(packet);
    d.replyClass = TPReply::Classify(d.name);
    d.error = TPReply::IsError(packet);
    d.code = TPReply::ErrorCode(packet);
    d.status = TPReply::DecodeStatus(packet);
    d.config = TPReply::DecodeHardwareConfig(packet);
    d.position = TPReply::DecodePosition(packet);
    d.nivel = TPReply::DecodeNivel(packet);
    TPReply::DecodeMeas(packet, d.records);
    return d;
}

// Field by field: the structures have padding.
bool Same(const TPReply::Status& a, const TPReply::Status& b) {
    return a.trackingState == b.trackingState && a.onRetro == b.onRetro &&
           a.validDistance == b.validDistance && a.started == b.started &&
           a.calibrationSet == b.calibrationSet && a.motorsOn == b.motorsOn &&
           a.encoderError == b.encoderError && a.laserState == b.laserState;
}

// Doubles as bits, so a NaN read from the input equals itself.
bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Same(const TPReply::HardwareConfig& a, const TPReply::HardwareConfig& b) {
    return std::memcmp(&a, &b, sizeof a) == 0; // thirteen ints, no padding
}

bool Same(const TPReply::Position& a, const TPReply::Position& b) {
    return SameBits(a.horizontal, b.horizontal) && SameBits(a.vertical, b.vertical) &&
           SameBits(a.range, b.range);
}

bool Same(const TPReply::Nivel& a, const TPReply::Nivel& b) {
    return a.state == b.state && SameBits(a.x, b.x) && SameBits(a.y, b.y) &&
           SameBits(a.temperature, b.temperature);
}

bool Same(const TPReply::MeasRecord& a, const TPReply::MeasRecord& b) {
    return a.kind == b.kind && SameBits(a.horizontal, b.horizontal) &&
           SameBits(a.vertical, b.vertical) && SameBits(a.range, b.range);
}

// Both absent, or both there and the same.
template <typename T> bool Same(const std::optional<T>& a, const std::optional<T>& b) {
    return a.has_value() == b.has_value() && (!a || Same(*a, *b));
}

bool Finite(const Decoded& d) {
    bool finite = (!d.position ||
                   (std::isfinite(d.position->horizontal) && std::isfinite(d.position->vertical) &&
                    std::isfinite(d.position->range))) &&
                  (!d.nivel || (std::isfinite(d.nivel->x) && std::isfinite(d.nivel->y) &&
                                std::isfinite(d.nivel->temperature)));
    for (const TPReply::MeasRecord& r : d.records)
        finite = finite && std::isfinite(r.horizontal) && std::isfinite(r.vertical) &&
                 std::isfinite(r.range);
    return finite;
}

bool Same(const Decoded& a, const Decoded& b) {
    if (a.text != b.text || a.name != b.name || a.replyClass != b.replyClass ||
        a.error != b.error || a.code != b.code || !Same(a.status, b.status) ||
        !Same(a.config, b.config) || !Same(a.position, b.position) || !Same(a.nivel, b.nivel) ||
        a.records.size() != b.records.size())
        return false;
    for (size_t i = 0; i < a.records.size(); ++i) {
        if (!Same(a.records[i], b.records[i]))
            return false;
    }
    return true;
}

} // namespace

FUZZ_TEST_ONE_INPUT(TpLinkRepliesFuzz) {
    const int received = int(std::min<std::size_t>(size, kTPPacketSize));
    auto clean = std::make_unique<TPPacket>();
    auto dirty = std::make_unique<TPPacket>();
    std::memset(dirty->bytes.data(), 0xA5, dirty->bytes.size());
    std::memcpy(clean->bytes.data(), data, size_t(received));
    std::memcpy(dirty->bytes.data(), data, size_t(received));
    clean->received = dirty->received = received;
    const Decoded a = Decode(*clean);
    if (!Same(a, Decode(*dirty)) || !Finite(a))
        std::abort();
    if (a.records.size() > size_t(kTPPacketSize / TPReply::kMeasRecordSize))
        std::abort();
    return 0;
}
