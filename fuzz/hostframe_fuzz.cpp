// The host link's frame decoder on arbitrary bytes: any stream must be cut,
// refused or decoded without a crash, a leak or undefined behaviour.
#include "ulvo/hostlink/framecodec.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks where the stream is split, so partial frames are
    // exercised as well as whole ones.
    const qsizetype cut = size ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;
    FrameDecoder decoder;
    decoder.Append(bytes.left(cut));
    while (decoder.Next()) {
    }
    decoder.Append(bytes.mid(cut));
    while (decoder.Next()) {
    }
    return 0;
}
