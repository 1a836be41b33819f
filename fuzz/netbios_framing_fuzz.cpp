// The NetBIOS session framing on arbitrary bytes: the stream is fed to the
// reader in pieces whose sizes the input chooses, every packet is checked
// against its header, and session requests and names are decoded from the
// bodies and from the raw input; nothing may read outside what it was given.
#include "framework/io/netbiosframe.h"
#include "fuzztarget.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

FUZZ_TEST_ONE_INPUT(NetBiosFramingFuzz) {
    // A copy of exactly the input, so a read past its end is caught.
    const std::vector<char> bytes(data, data + size);
    const QByteArrayView input(bytes.data(), qsizetype(bytes.size()));
    NetBiosFrame::DecodeName(input);
    NetBiosFrame::DecodeSessionRequest(input);
    NetBiosFrame::DecodeHeader(input);

    NetBiosFrame::Reader reader;
    qsizetype consumed = 0;
    for (qsizetype at = 0; at < input.size();) {
        // The byte at `at` says how many of the following bytes arrive at once.
        const qsizetype piece = std::min<qsizetype>(1 + quint8(input[at]), input.size() - at);
        reader.Append(input.sliced(at, piece));
        at += piece;
        while (auto packet = reader.Next()) {
            if (quint32(packet->body.size()) > NetBiosFrame::kMaxLength)
                std::abort();
            consumed += NetBiosFrame::kHeaderSize + packet->body.size();
            if (packet->type == NetBiosFrame::typeSessionRequest)
                NetBiosFrame::DecodeSessionRequest(packet->body);
        }
        if (consumed > at)
            std::abort();
    }
    return 0;
}
