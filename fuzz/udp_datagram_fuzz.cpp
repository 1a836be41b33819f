// libFuzzer target for the UDP datagram decoder: any bytes are refused or
// decoded within the bounds, and a decoded message written again reads back
// as the same fields in no more bytes.
#include "fuzztarget.h"
#include "ulvo/hostlink/udpmessagecodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

FUZZ_TEST_ONE_INPUT(UdpDatagramFuzz) {
    const QByteArrayView datagram(reinterpret_cast<const char*>(data), qsizetype(size));
    const UDPDecodeResult decoded = DecodeUDPMessage(datagram);
    if (!decoded.ok) {
        if (decoded.error.isEmpty() || !decoded.fields.isEmpty())
            std::abort();
        return 0;
    }
    if (size > size_t(kUDPMaxDatagramSize) || decoded.fields.isEmpty() ||
        decoded.fields.size() > kUDPMaxFieldCount || decoded.fields.first().isEmpty() ||
        !decoded.error.isEmpty())
        std::abort();
    QByteArray written;
    if (!EncodeUDPMessage(decoded.fields, written) || size_t(written.size()) > size)
        std::abort();
    const UDPDecodeResult again = DecodeUDPMessage(written);
    if (!again.ok || again.fields != decoded.fields)
        std::abort();
    return 0;
}
