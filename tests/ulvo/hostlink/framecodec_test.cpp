/*
 * Checks how packets become frames and how a byte stream is turned back into packets.
 * HostFrame::Encode writes a four-byte little-endian length and a body that names its class.
 * FrameDecoder takes bytes in pieces of any size through Append and gives one packet for each call
 * of Next. A complete frame with a bad body is dropped and counted, and decoding goes on behind
 * it. A length over the limit fails the whole stream instead, because no later frame start can be
 * found. The helpers here build good, cut and forged frames for those paths.
 */
#include "framework/archive.h"
#include "framework/log.h"
#include "framework/obarray.h"
#include "support/recordbytes.h"
#include "ulvo/hostlink/framecodec.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/hostlink/packettext.h"

#include <QtEndian>
#include <gtest/gtest.h>

// A registered class that is no packet and counts its constructions, so a
// test sees whether a refused frame created anything.
class HostLinkProbeObject : public CObject {
    // Enters the class in the archive's list under its name, so that only the decoder's own check
    // for packets keeps it from being created.
    DECLARE_SERIAL(HostLinkProbeObject)
public:
    static inline int constructed = 0;
    HostLinkProbeObject() { ++constructed; }
    // Stores nothing, so its body consists of the class header alone.
    void Serialize(CArchive&) override {}
};
IMPLEMENT_SERIAL(HostLinkProbeObject, CObject, 1)

namespace {

QByteArray Hex(const char* text) {
    // Spaces may group the fields of a frame and are removed before the digits are read.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Puts a correct length before any body, good or bad. It counts the body and not its own four
// bytes.
QByteArray Frame(const QByteArray& body) {
    QByteArray frame(4, '\0');
    qToLittleEndian<quint32>(quint32(body.size()), frame.data());
    return frame + body;
}

QByteArray FlagsFrame(int flag1, int flag2) {
    VXIPFlags flags;
    flags.flag1 = flag1;
    flags.flag2 = flag2;
    QByteArray frame;
    EXPECT_TRUE(HostFrame::Encode(flags, frame, nullptr));
    return frame;
}

TEST(HostFrame, FlagsFiveOneMatchesTheDocumentedBytes) {
    // The length 1B is 27: two bytes each for the new-class tag, the schema 1 and the name length
    // 9, nine for the name VXIPFlags, then three values of four bytes each. 6 + 9 + 12 = 27.
    EXPECT_EQ(FlagsFrame(5, 1).toHex(' ').toStdString(),
              Hex("1B000000 FFFF 0100 0900 56 58 49 50 46 6C 61 67 73 00000000 05000000 "
                  "01000000")
                  .toHex(' ')
                  .toStdString());
}

TEST(HostFrame, EncodeRefusesClassesThatAreNoPackets) {
    // CObArray can be stored in an archive, so being serializable is not enough to be sent.
    CObArray array;
    QByteArray frame;
    QString error;
    EXPECT_FALSE(HostFrame::Encode(array, frame, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("CObArray is no packet class")));
}

TEST(FrameDecoder, StreamCutAtEveryByteGivesEveryPacketOnce) {
    VXIPMPConfigureAndMeasure request;
    request.requestNumber = 7;
    request.collection = QStringLiteral("Part A");
    request.wait = true;
    QByteArray second;
    ASSERT_TRUE(HostFrame::Encode(request, second, nullptr));
    const QByteArray stream = FlagsFrame(5, 1) + second;
    // Both ends are included: at cut 0 the first piece is empty, at the full size the second one
    // is.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        FrameDecoder decoder;
        QStringList seen;
        decoder.Append(stream.left(cut));
        // The receiver reads on from its socket until a whole frame waits.
        EXPECT_EQ(decoder.HasFrame(), cut >= FlagsFrame(5, 1).size());
        // Drains what is complete. Next gives nothing while the rest is missing and must keep the
        // partial bytes for the second Append.
        while (std::unique_ptr<CObject> packet = decoder.Next())
            seen.append(PacketText::Readable(*packet));
        decoder.Append(stream.mid(cut));
        while (std::unique_ptr<CObject> packet = decoder.Next())
            seen.append(PacketText::Readable(*packet));
        // Checked before the two entries are read by index. One too many would mean that a packet
        // was given twice.
        ASSERT_EQ(seen.size(), 2);
        EXPECT_EQ(seen[0], QStringLiteral("VXIPFlags flag1=5 flag2=1"));
        EXPECT_TRUE(seen[1].startsWith(QStringLiteral("VXIPMPConfigureAndMeasure #7")));
        EXPECT_EQ(decoder.DroppedFrames(), 0);
        EXPECT_EQ(decoder.BufferedBytes(), 0);
    }
}

TEST(FrameDecoder, BodyCutAtEveryByteIsDroppedAndTheNextFrameStillArrives) {
    // Two lists with texts, so the cuts fall inside the class header, the counts and the
    // characters.
    VXIPGetMeasProfileList list;
    list.targetNames = {QStringLiteral("t1"), QStringLiteral("t2")};
    list.profileNames = {QStringLiteral("p")};
    const QByteArray body = StoreObject(list);
    for (qsizetype length = 1; length < body.size(); ++length) {
        SCOPED_TRACE(length);
        FrameDecoder decoder;
        // The length matches the shortened body, so the frame is complete while its content is
        // not. That keeps the next frame's start known.
        decoder.Append(Frame(body.left(length)) + FlagsFrame(1, 2));
        // A single call passes over the bad frame and returns the good one behind it.
        std::unique_ptr<CObject> packet = decoder.Next();
        ASSERT_TRUE(packet);
        EXPECT_EQ(PacketText::Readable(*packet), QStringLiteral("VXIPFlags flag1=1 flag2=2"));
        EXPECT_EQ(decoder.DroppedFrames(), 1);
        EXPECT_FALSE(decoder.LastError().isEmpty());
        EXPECT_FALSE(decoder.Failed());
    }
}

TEST(FrameDecoder, BadFramesAreDroppedWithAClearReason) {
    VXIPGetMeasProfileList list;
    QByteArray hugeCount = StoreObject(list);
    // The target-name count, set to 0xFFFF followed by a 32-bit count.
    hugeCount.chop(4);
    // FFFF says that a 32-bit count follows, here 7FFFFFFF in little-endian order, or 2147483647
    // texts in a body of a few bytes. The last two bytes are the empty second list.
    hugeCount += Hex("FFFF FFFFFF7F 0000");
    QByteArray otherSchema = StoreObject(VXIPFlags());
    // Byte 2 is the low byte of the schema, right after the two-byte tag, so schema 1 becomes 2.
    otherSchema[2] = 2;
    const struct {
        const char* name;
        QByteArray body;
        // A part of the expected message, enough to tell which check refused the frame.
        const char* reason;
    } cases[] = {
        {"empty body", QByteArray(), "holds no class"},
        {"garbage", Hex("DE AD BE EF 01 02 03 04 05"), "must start with a new class"},
        {"null tag", Hex("0000 0000 0000"), "must start with a new class"},
        {"back-reference", Hex("0100 0000 0000"), "must start with a new class"},
        {"class reference", Hex("0180 0000 0000"), "must start with a new class"},
        {"name longer than body", Hex("FFFF 0100 4000") + QByteArray("VXIPFlags"),
         "longer than the body"},
        {"unknown class", Hex("FFFF 0100 0600") + QByteArray("VXIPNo"), "\"VXIPNo\" is no packet"},
        {"registered non-packet", StoreObject(HostLinkProbeObject()),
         "\"HostLinkProbeObject\" is no packet"},
        {"object array", StoreObject(CObArray()), "\"CObArray\" is no packet"},
        // The longest name a frame can hold is quoted by its beginning and its length.
        {"unknown class of the longest name", Hex("FFFF 0100 FFFF") + QByteArray(65535, 'V'),
         "...\" (65535 characters) is no packet"},
        {"schema mismatch", otherSchema, "schema"},
        {"left-over bytes", StoreObject(VXIPFlags()) + Hex("00"), "leaves 1 bytes"},
        {"count beyond the body", hugeCount, "VXIPGetMeasProfileList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Building the cases has constructed a probe object to store it, so the count starts again
        // here.
        HostLinkProbeObject::constructed = 0;
        FrameDecoder decoder;
        decoder.Append(Frame(c.body));
        EXPECT_FALSE(decoder.Next());
        // The class is refused by its name, before an object of it is made.
        EXPECT_EQ(HostLinkProbeObject::constructed, 0);
        EXPECT_EQ(decoder.DroppedFrames(), 1);
        EXPECT_TRUE(decoder.LastError().contains(QString::fromLatin1(c.reason)))
            << decoder.LastError().toStdString();
        // The 65535-character name must not reach the log whole: the message stays within twice
        // the quoting limit.
        EXPECT_LE(decoder.LastError().size(), 2 * AppLog::kQuoteLimit);
        EXPECT_FALSE(decoder.Failed());
        // The connection lives on: the next frame decodes.
        decoder.Append(FlagsFrame(5, 1));
        EXPECT_TRUE(decoder.Next());
    }
}

TEST(FrameDecoder, LengthOverTheLimitFailsTheStream) {
    FrameDecoder decoder;
    QByteArray header(4, '\0');
    qToLittleEndian<quint32>(HostFrame::kMaxBodySize + 1, header.data());
    decoder.Append(header + FlagsFrame(5, 1));
    // True although the body is not there: the receiver has to call Next, which is where the
    // stream is found to have failed.
    EXPECT_TRUE(decoder.HasFrame());
    EXPECT_FALSE(decoder.Next());
    EXPECT_TRUE(decoder.Failed());
    EXPECT_TRUE(decoder.LastError().contains(QStringLiteral("over the limit")));
    decoder.Append(FlagsFrame(5, 1));
    // A good frame does not revive a failed stream.
    EXPECT_FALSE(decoder.Next());
}

TEST(FrameDecoder, LengthAtTheLimitWaitsForTheBody) {
    FrameDecoder decoder;
    QByteArray header(4, '\0');
    // The limit itself is allowed. Next gives nothing here as in the test above, and Failed tells
    // waiting from failure.
    qToLittleEndian<quint32>(HostFrame::kMaxBodySize, header.data());
    decoder.Append(header);
    EXPECT_FALSE(decoder.HasFrame());
    EXPECT_FALSE(decoder.Next());
    EXPECT_FALSE(decoder.Failed());
}

} // namespace
