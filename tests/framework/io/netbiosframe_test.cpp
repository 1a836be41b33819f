/*
 * Checks NetBIOS session framing in both directions: frames are built and compared byte for byte
 * with hand-made ones, then decoded back, and damaged input has to yield nothing. A name is tested
 * alone first, then as half of a session request, and a header alone before it leads a message.
 * The later tests feed such frames to a reader in pieces: bytes are appended, Next is called until
 * it gives no packet, and Failed then tells a broken stream from one that only waits for more. No
 * test depends on another, as each builds its own reader.
 */
#include "framework/io/netbiosframe.h"

#include <gtest/gtest.h>

namespace {

// Takes ints so that values above 0x7F can stand in the braces without a narrowing error.
// Appending byte by byte keeps the zeros, which a C string would end at.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Hand-encoded: each byte as 'A' + high nibble, 'A' + low nibble.
const QByteArray kClient00 = "EOECEDEMEJEFEOFEDADA" + QByteArray("CA").repeated(6);
// '0' is 0x30 and gives "DA", '1' is 0x31 and gives "DB", '/' is 0x2F and gives "CP". The 13
// padding spaces (0x20) give "CA" each, so 16 bytes become 32 letters.
const QByteArray kController01 = "DADBCP" + QByteArray("CA").repeated(13);

} // namespace

TEST(NetBiosFrameTest, SessionRequestForClientCallingController) {
    // The called name comes before the calling one, though the test's title has them the other way
    // round. Each takes 34 bytes: the length 0x20, 32 letters and a closing zero. Two make 68, the
    // 0x44 of the header, and its four bytes bring the packet to 72.
    const QByteArray expected = Bytes({0x81, 0x00, 0x00, 0x44}) + char(0x20) + kController01 +
                                char(0) + char(0x20) + kClient00 + char(0);
    EXPECT_EQ(NetBiosFrame::SessionRequest("01/", "NBCLIENT00"), expected);
    EXPECT_EQ(expected.size(), 72);
}

TEST(NetBiosFrameTest, NamesArePaddedOrCutToSixteenBytes) {
    EXPECT_EQ(NetBiosFrame::EncodeName("NBCLIENT00"), char(0x20) + kClient00 + char(0));
    const QByteArray longName = "ABCDEFGHIJKLMNOPQRS";
    const auto decoded = NetBiosFrame::DecodeName(NetBiosFrame::EncodeName(longName));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, longName.first(16));
    EXPECT_EQ(*NetBiosFrame::DecodeName(NetBiosFrame::EncodeName("01/")),
              QByteArray("01/") + QByteArray(13, ' '));
    // Every byte value survives the round trip.
    QByteArray all(16, '\0');
    // These bytes are negative where char is signed, so the nibbles come out right only if sign
    // extension is kept out. The high nibble stays 'P' while the low one runs from 'A' to 'P'.
    for (int i = 0; i < 16; ++i)
        all[i] = char(0xF0 + i);
    EXPECT_EQ(*NetBiosFrame::DecodeName(NetBiosFrame::EncodeName(all)), all);
}

TEST(NetBiosFrameTest, MalformedNamesAreRefused) {
    const QByteArray good = NetBiosFrame::EncodeName("01/");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // Each bad name is a copy of the good one with a single fault, so a refusal can have only that
    // cause.
    QByteArray wrongLength = good;
    wrongLength[0] = char(0x1F);
    QByteArray badLetter = good;
    // 'Q' would be nibble 16, one past the last. Index 5 holds the high half of the third
    // character and index 6 its low half, so both halves get a bad letter.
    badLetter[5] = 'Q';
    QByteArray lowLetter = good;
    lowLetter[6] = '@';
    QByteArray scope = good;
    // Byte 33 is the closing zero; a 3 there would announce a further label.
    scope[33] = char(3);
    const Case cases[] = {{"short", good.first(33)},
                          {"length byte", wrongLength},
                          {"letter past P", badLetter},
                          {"letter before A", lowLetter},
                          {"scope", scope}};
    for (const Case& c : cases)
        EXPECT_FALSE(NetBiosFrame::DecodeName(c.bytes)) << c.what;
}

TEST(NetBiosFrameTest, ResponsesAndKeepAlive) {
    EXPECT_EQ(NetBiosFrame::PositiveResponse(), Bytes({0x82, 0, 0, 0}));
    EXPECT_EQ(NetBiosFrame::NegativeResponse(NetBiosFrame::refusalCalledNameNotPresent),
              Bytes({0x83, 0, 0, 1, 0x82}));
    EXPECT_EQ(NetBiosFrame::KeepAlive(), Bytes({0x85, 0, 0, 0}));
}

TEST(NetBiosFrameTest, SeventeenBitLengths) {
    struct Case {
        quint32 length;
        QByteArray header;
    };
    // 17000 is 0x4268, so the bytes 0x42 and 0x68 show the big-endian order. From 0x10000 on, the
    // 17th bit goes into the lowest bit of the flags byte.
    const Case cases[] = {{0, Bytes({0, 0, 0, 0})},           {7, Bytes({0, 0, 0, 7})},
                          {17000, Bytes({0, 0, 0x42, 0x68})}, {0xFFFF, Bytes({0, 0, 0xFF, 0xFF})},
                          {0x10000, Bytes({0, 1, 0, 0})},     {0x1FFFF, Bytes({0, 1, 0xFF, 0xFF})}};
    for (const Case& c : cases) {
        EXPECT_EQ(NetBiosFrame::EncodeHeader(NetBiosFrame::typeSessionMessage, c.length), c.header)
            << c.length;
        const auto header = NetBiosFrame::DecodeHeader(c.header);
        ASSERT_TRUE(header);
        EXPECT_EQ(header->length, c.length);
        EXPECT_EQ(header->type, NetBiosFrame::typeSessionMessage);
    }
    EXPECT_TRUE(NetBiosFrame::SessionMessage(QByteArray(0x1FFFF, 'x')));
    // 0x20000 needs an 18th bit, so no message is made instead of one with a cut length.
    EXPECT_FALSE(NetBiosFrame::SessionMessage(QByteArray(0x20000, 'x')));
    // Reserved flag bits make the header unreadable.
    EXPECT_FALSE(NetBiosFrame::DecodeHeader(Bytes({0, 2, 0, 0})));
    EXPECT_FALSE(NetBiosFrame::DecodeHeader(Bytes({0, 0x80, 0, 0})));
    EXPECT_FALSE(NetBiosFrame::DecodeHeader(Bytes({0, 0, 0})));
}

TEST(NetBiosFrameTest, SessionRequestBodyDecodes) {
    const QByteArray packet = NetBiosFrame::SessionRequest("01/", "NBCLIENT00");
    const auto names = NetBiosFrame::DecodeSessionRequest(packet.sliced(4));
    ASSERT_TRUE(names);
    EXPECT_EQ(names->called, QByteArray("01/") + QByteArray(13, ' '));
    EXPECT_EQ(names->calling, QByteArray("NBCLIENT00") + QByteArray(6, ' '));
    // One byte too far in, the first letter 'D' stands where the length 0x20 belongs. The next
    // check adds a byte after the second name: the two names must fill the body exactly.
    EXPECT_FALSE(NetBiosFrame::DecodeSessionRequest(packet.sliced(5)));
    EXPECT_FALSE(NetBiosFrame::DecodeSessionRequest(packet.sliced(4) + 'x'));
}

TEST(NetBiosFrameTest, ReaderCutsAStreamAtEveryByteAlike) {
    const QByteArray stream = NetBiosFrame::PositiveResponse() + NetBiosFrame::KeepAlive() +
                              *NetBiosFrame::SessionMessage("T_STATUS/abc") +
                              *NetBiosFrame::SessionMessage(QByteArray(70000, 'm')) +
                              *NetBiosFrame::SessionMessage("");
    // Steps of one byte up to 200 split the first three packets and the fourth's header (offsets
    // 24 to 27) at each position; the long body is then sampled every 997 bytes to keep the test
    // short.
    for (qsizetype cut = 0; cut <= stream.size(); cut += cut < 200 ? 1 : 997) {
        NetBiosFrame::Reader reader;
        std::vector<NetBiosFrame::Packet> packets;
        reader.Append(QByteArrayView(stream).first(cut));
        while (auto p = reader.Next())
            packets.push_back(*p);
        reader.Append(QByteArrayView(stream).sliced(cut));
        while (auto p = reader.Next())
            packets.push_back(*p);
        // The last message has no body, yet it counts as a packet.
        ASSERT_EQ(packets.size(), 5u) << cut;
        EXPECT_EQ(packets[0].type, NetBiosFrame::typePositiveResponse);
        EXPECT_EQ(packets[1].type, NetBiosFrame::typeKeepAlive);
        EXPECT_EQ(packets[2].body, "T_STATUS/abc");
        EXPECT_EQ(packets[3].body.size(), 70000);
        EXPECT_TRUE(packets[4].body.isEmpty());
        EXPECT_EQ(reader.BufferedBytes(), 0);
        EXPECT_FALSE(reader.Failed());
    }
}

TEST(NetBiosFrameTest, ReaderStopsAtAReservedFlag) {
    NetBiosFrame::Reader reader;
    reader.Append(*NetBiosFrame::SessionMessage("one") + Bytes({0, 4, 0, 0}) +
                  *NetBiosFrame::SessionMessage("two"));
    ASSERT_TRUE(reader.Next());
    // The message "two" stays out of reach: after an unreadable header there is no length to find
    // the next packet by.
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.Failed());
    // Failure is lasting; even a well-formed message appended later is not read.
    reader.Append(*NetBiosFrame::SessionMessage("three"));
    EXPECT_FALSE(reader.Next());
}

// A packet begun and not complete is taken out, whether its header or its
// body was cut; whole packets before it stay, and the next byte appended
// starts a header.
TEST(NetBiosFrameTest, ReaderGivesUpABegunPacketAndKeepsTheWholeOnes) {
    const QByteArray whole = *NetBiosFrame::SessionMessage("one");
    const QByteArray cut = *NetBiosFrame::SessionMessage("twenty bytes of body");
    // 1 and 3 cut inside the header, 4 leaves the header with no body, and 10 adds six of the
    // twenty body bytes.
    for (const qsizetype sent : {qsizetype(1), qsizetype(3), qsizetype(4), qsizetype(10)}) {
        NetBiosFrame::Reader reader;
        reader.Append(whole + whole + cut.left(sent));
        ASSERT_TRUE(reader.Next());
        EXPECT_EQ(reader.TakeIncomplete(), cut.left(sent)) << sent;
        // Peek gives the raw packet, header included, and leaves it in place: the loop below still
        // reads "one".
        EXPECT_EQ(reader.Peek(), whole);
        EXPECT_TRUE(reader.TakeIncomplete().isEmpty());
        // Had the cut bytes stayed, this message would be taken for the rest of the begun packet.
        reader.Append(*NetBiosFrame::SessionMessage("next"));
        for (const QByteArray& body : {QByteArray("one"), QByteArray("next")}) {
            const auto packet = reader.Next();
            ASSERT_TRUE(packet) << sent;
            EXPECT_EQ(packet->body, body);
        }
        EXPECT_EQ(reader.BufferedBytes(), 0);
    }
    // A broken header is no begun packet: the reader fails when it reaches it.
    NetBiosFrame::Reader reader;
    // The header names nine body bytes and only one follows, so by length alone it would look like
    // a begun packet; the reserved flag decides.
    reader.Append(Bytes({0, 4, 0, 9}) + "x");
    EXPECT_TRUE(reader.TakeIncomplete().isEmpty());
    EXPECT_FALSE(reader.Next());
    EXPECT_TRUE(reader.Failed());
}
