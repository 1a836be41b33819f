// The emScon codec on arbitrary bytes: the stream is cut into frames as the
// drivers' link cuts it (a size below the header or above 65,536 bytes ends
// the stream), every frame is decoded, and every decoder also reads the raw
// input; nothing may read outside the bytes it was given. A packet taken
// hands on only finite numbers: a record with one that is not finite is left
// out, any other such number refuses the packet.
#include "fuzztarget.h"
#include "kestrane/drivers/emscon/escodec.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace EsCodec;

namespace {

template <typename Body, typename Decode>
void Try(const char* data, qsizetype size, Decode decode) {
    Body body;
    decode(data, size, body);
}

void EveryDecoder(const char* data, qsizetype size) {
    Try<CommandAnswer>(data, size, DecodeCommandAnswer);
    Try<ErrorPacket>(data, size, DecodeErrorPacket);
    Try<SingleMeasurement>(data, size, DecodeSingleMeasurement);
    Try<SingleMeasurement>(data, size, DecodeSingleMeasurement2);
    Try<MultiMeasurement>(data, size, DecodeMultiMeasurement);
    Try<MultiMeasurement>(data, size, DecodeMultiMeasurement2);
    Try<ProbeSingleResult>(data, size, DecodeProbeSingleResult);
    Try<ProbeMultiResult>(data, size, DecodeProbeMultiResult);
    Try<NivelResult>(data, size, DecodeNivelResult);
    Try<ReflectorPosition>(data, size, DecodeReflectorPosition);
    Try<SystemStatusChange>(data, size, DecodeSystemStatusChange);
    Try<SixDResult>(data, size, DecodeSixDResult);
}

// A weather the packet hands on is finite; one that was not is handed on as none.
bool WeatherFinite(const OptionalWeather& weather) {
    return !weather || (std::isfinite(weather->temperature) && std::isfinite(weather->pressure) &&
                        std::isfinite(weather->humidity));
}

// Every value a record packet hands on is finite, and the records kept and
// left out are those it counts.
bool AllFinite(const MultiMeasurement& packet) {
    for (const MeasurementRecord& r : packet.records) {
        if (!std::isfinite(r.horizontal) || !std::isfinite(r.vertical) ||
            !std::isfinite(r.distance))
            return false;
    }
    return WeatherFinite(packet.weather) && packet.droppedRecords >= 0;
}

bool AllFinite(const ProbeMultiResult& packet) {
    for (const ProbeRecord& r : packet.records) {
        for (const double value :
             {r.horizontal, r.vertical, r.distance, r.rotationX, r.rotationY, r.rotationZ}) {
            if (!std::isfinite(value))
                return false;
        }
    }
    return WeatherFinite(packet.weather) && packet.droppedRecords >= 0;
}

} // namespace

FUZZ_TEST_ONE_INPUT(EsFramingFuzz) {
    // A copy of exactly the input, so a read past its end is caught.
    const std::vector<char> bytes(data, data + size);
    const char* stream = bytes.data();
    const qsizetype length = qsizetype(bytes.size());
    EveryDecoder(stream, length);

    ReceivedPacket packet;
    for (qsizetype at = 0; at < length;) {
        const Frame frame = NextFrame(stream + at, length - at);
        if (frame.kind == Frame::overrun && frame.packetSize <= kMaxPacketSize)
            std::abort();
        if (frame.kind != Frame::packet)
            break;
        if (frame.packetSize < kHeaderSize || frame.packetSize > kMaxPacketSize ||
            frame.packetSize > length - at)
            std::abort();
        EveryDecoder(stream + at, frame.packetSize);
        if (DecodePacket(stream + at, frame.packetSize, packet)) {
            if (packet.notFinite)
                std::abort();
            const auto* multi = std::get_if<MultiMeasurement>(&packet.body);
            if (multi && 48 + qsizetype(multi->records.size()) * 36 > frame.packetSize)
                std::abort();
            if (multi && !AllFinite(*multi))
                std::abort();
            const auto* probe = std::get_if<ProbeMultiResult>(&packet.body);
            if (probe && 72 + qsizetype(probe->records.size()) * 212 > frame.packetSize)
                std::abort();
            if (probe && !AllFinite(*probe))
                std::abort();
        }
        at += frame.packetSize;
    }
    return 0;
}
