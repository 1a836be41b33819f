// The host link's frame decoder on arbitrary bytes: any stream must be cut,
// refused or decoded without a crash, a leak or undefined behaviour; the
// decoder holds no more than it was given; and every packet decoded,
// encoded again, decodes to a packet that encodes to the same frame.
#include "fuzztarget.h"
#include "ulvo/hostlink/framecodec.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void CheckRoundTrip(const CObject& packet) {
    QByteArray frame;
    if (!HostFrame::Encode(packet, frame, nullptr))
        std::abort();
    const std::unique_ptr<CObject> again = HostFrame::DecodeBody(frame.mid(4), nullptr);
    QByteArray frameAgain;
    if (!again || !HostFrame::Encode(*again, frameAgain, nullptr) || frameAgain != frame)
        std::abort();
}

} // namespace

FUZZ_TEST_ONE_INPUT(HostFrameFuzz) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte picks where the stream is split, so partial frames are
    // exercised as well as whole ones.
    const qsizetype cut = size ? qsizetype(data[0]) % (qsizetype(size) + 1) : 0;
    FrameDecoder decoder;
    decoder.Append(bytes.left(cut));
    while (const std::unique_ptr<CObject> packet = decoder.Next())
        CheckRoundTrip(*packet);
    decoder.Append(bytes.mid(cut));
    while (const std::unique_ptr<CObject> packet = decoder.Next())
        CheckRoundTrip(*packet);
    if (decoder.BufferedBytes() > qsizetype(size))
        std::abort();
    return 0;
}
