// The emScon packet codec against hand-built bytes: every command of the
// catalogue, every received layout, and the packets it must refuse.
#include "kestrane/drivers/emscon/escodec.h"
#include "support/emscon/fakeemsconserver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

using namespace EsCodec;

namespace {

// Gives the codec's packet as a QByteArray, so that a test can compare it whole with the expected
// bytes or print it as hex.
QByteArray Bytes(const CommandPacket& packet) {
    return packet.View().toByteArray();
}

// The command as the catalogue lays it out: size, type 0, id, parameters.
QByteArray Expected(qint32 id, const EsWire& parameters = EsWire()) {
    // The body starts at the id. The size and the type 0 are put before it, so a command without
    // parameters comes to 4 + 4 + 4 = 12 bytes and one with a single int32, such as command 24, to
    // 16.
    EsWire body;
    body.Int(id).Bytes(parameters.Data());
    return EsWire::Packet(0, body.Data());
}

// One row of the catalogue test: `packet` comes from the codec, `expected` from the test's own
// wire builder, and `name` is the command number that a failure prints.
struct CommandCase {
    const char* name;
    CommandPacket packet;
    QByteArray expected;
};

// A double that marks its field: the field's offset plus a fraction.
double Mark(int offset) {
    // A quarter is exact in binary, so the marks can be compared with EXPECT_EQ and no tolerance.
    // The fraction also tells a float64 field from an int32 field: offset 20 gives 20.25 as a
    // double and 20 as an int.
    return offset + 0.25;
}

// A packet body whose int32 fields at `ints` and float64 fields at
// `doubles` hold their own offsets (doubles: offset + 0.25); zeros elsewhere.
QByteArray Laid(qint32 type, int size, std::initializer_list<int> ints,
                std::initializer_list<int> doubles) {
    // Offsets count from the packet's first byte, header included, so the first field after the
    // size and the type is at 8. A decoder that reads the wrong place gets another field's offset
    // or a zero, and the failure shows which.
    QByteArray packet = EsWire::Sized(type, size);
    for (const int offset : ints) {
        EsWire w;
        w.Int(offset);
        // Four bytes replace four, so the packet keeps its length and later offsets stay true.
        // That holds only for a field that lies wholly inside `size`.
        packet.replace(offset, 4, w.Data());
    }
    for (const int offset : doubles) {
        EsWire w;
        w.Double(Mark(offset));
        // A float64 takes eight bytes from its offset, so the offsets listed for a packet must
        // leave room for one another: a double at 20 runs to 27 and the next field can start at
        // 28.
        packet.replace(offset, 8, w.Data());
    }
    return packet;
}

} // namespace

TEST(EsCodecCommands, ACommandWithoutParametersIsTwelveBytes) {
    // The bytes are written out by hand and not built with EsWire, so this check does not lean on
    // the builder that the catalogue test uses. Numbers are little-endian: 0c is the size 12 and
    // 34 is the id 52.
    const QByteArray expected = QByteArray::fromHex("0c000000"
                                                    "00000000"
                                                    "34000000");
    EXPECT_EQ(Bytes(Command(cmdStopMeasurement)), expected);
}

TEST(EsCodecCommands, FloatsArePackedWithoutAlignment) {
    // 43: float64 radius at 12, int32 milliseconds at 20.
    const QByteArray expected = QByteArray::fromHex("18000000"
                                                    "00000000"
                                                    "2b000000"
                                                    "000000000000f03f"
                                                    "88130000");
    // The result may be empty, so it is checked before it is dereferenced. The size is 12 + 8 + 4
    // = 24, or 18 in hex. The double starts at 12, where an aligned struct would have moved it to
    // 16, and 5.0 seconds become 5000 milliseconds, written 88 13.
    ASSERT_TRUE(SetSearchParameters(1.0, 5.0));
    EXPECT_EQ(Bytes(*SetSearchParameters(1.0, 5.0)), expected);
}

TEST(EsCodecCommands, EveryCatalogueCommandHasItsLayout) {
    // Several rows show a conversion. In 28, 2.0019 seconds make 2001.9 and are cut to 2001 ms; in
    // 30, a rate of 3.0 makes 1000 / 3, cut to 333 ms. In 47, five settings spread over nine int32
    // fields with zeros between them. Rows 5, 26 and 80 call their functions without arguments and
    // so pin the default values. The starred calls are dereferenced while the table is built, so
    // their arguments must be ones the codec accepts.
    const std::vector<CommandCase> cases = {
        {"1", Command(1), Expected(1)},
        {"2", Command(2), Expected(2)},
        {"3", SetLaserTemperatureRange(2), Expected(3, EsWire().Int(2))},
        {"5", SetUnits(), Expected(5, EsWire().Int(0).Int(0).Int(0).Int(3).Int(0))},
        {"7", Command(7), Expected(7)},
        {"8", Command(8), Expected(8)},
        {"9", Command(9), Expected(9)},
        {"10", Command(10), Expected(10)},
        {"20", SetEnvironment(20.5, 760.0, 45.0),
         Expected(20, EsWire().Double(20.5).Double(760.0).Double(45.0))},
        {"21", Command(21), Expected(21)},
        {"22", SetRefractiveIndices(1.0002, 1.0003),
         Expected(22, EsWire().Double(1.0002).Double(1.0003))},
        {"24", SetMeasurementMode(21), Expected(24, EsWire().Int(21))},
        {"25", Command(25), Expected(25)},
        {"26", SetCoordinateSystem(), Expected(26, EsWire().Int(6))},
        {"28", *SetStationaryParameters(2.0019, 1), Expected(28, EsWire().Int(2001).Int(1))},
        {"30", *SetContinuousTimeParameters(3.0, 7),
         Expected(30, EsWire().Int(333).Int(7).Int(0).Int(1))},
        {"32", SetContinuousDistanceParameters(0.005, 4, 9),
         Expected(32, EsWire().Double(0.005).Int(4).Int(9).Int(1))},
        {"40", SetReflector(12), Expected(40, EsWire().Int(12))},
        {"42", Command(42), Expected(42)},
        {"43", *SetSearchParameters(0.05, 2.5), Expected(43, EsWire().Double(0.05).Int(2500))},
        {"45", SetAdmParameters(7.62e-05, 5000, 5),
         Expected(45, EsWire().Double(7.62e-05).Int(5000).Int(5))},
        {"46", Command(46), Expected(46)},
        {"47", SetSystemSettings({2, 1, 1, 1, 1}),
         Expected(47, EsWire().Int(2).Int(0).Int(0).Int(1).Int(1).Int(1).Int(0).Int(1).Int(1))},
        {"48", Command(48), Expected(48)},
        {"49", Command(49), Expected(49)},
        {"51", Command(51), Expected(51)},
        {"52", Command(52), Expected(52)},
        {"53", Command(53), Expected(53)},
        {"54", Command(54), Expected(54)},
        {"56", GoToPosition(0.1, 1.5, 3.25, 1),
         Expected(56, EsWire().Double(0.1).Double(1.5).Double(3.25).Int(1))},
        {"57", JogByAngles(-0.01, 0.02), Expected(57, EsWire().Double(-0.01).Double(0.02))},
        {"59", PointAt(0.1, 1.5, 3.25),
         Expected(59, EsWire().Double(0.1).Double(1.5).Double(3.25))},
        {"60", VelocityDrive(-30, 40), Expected(60, EsWire().Int(-30).Int(40))},
        {"61", MoveNivelToPosition(3), Expected(61, EsWire().Int(3))},
        {"63", FindReflector(4.5), Expected(63, EsWire().Double(4.5))},
        {"66", Command(66), Expected(66)},
        {"80", SetStatisticsMode(), Expected(80, EsWire().Int(0).Int(0))},
        {"83", SetCameraParameters(1, 2, 3), Expected(83, EsWire().Int(1).Int(2).Int(3))},
        {"84", Command(84), Expected(84)},
        {"89", Command(89), Expected(89)},
        {"90", Command(90), Expected(90)},
        {"91", Command(91), Expected(91)},
        {"95", GoHomeWithExitDirection(1), Expected(95, EsWire().Int(1))},
        {"96", SetTriggerSource(3), Expected(96, EsWire().Int(3))},
        {"97", Command(97), Expected(97)},
        {"98", Command(98), Expected(98)},
        {"103", Command(103), Expected(103)},
        {"105", Command(105), Expected(105)},
        {"106", Command(106), Expected(106)},
        {"115", SetExternalTriggerParameters(0, 0, 1, 100),
         Expected(115, EsWire().Int(0).Int(0).Int(1).Int(100))},
        {"116", Command(116), Expected(116)},
        {"119", Command(119), Expected(119)},
        {"120", SetSystemParameter(5002, 2), Expected(120, EsWire().Int(5002).Int(2))},
        {"121", GetSystemParameter(450), Expected(121, EsWire().Int(450))},
        {"122", Command(122), Expected(122)},
        {"124", Command(124), Expected(124)},
        {"127", Command(127), Expected(127)},
        {"132", Command(132), Expected(132)},
        {"135", GoAndMeasure(0.3, 1.2, 5.0),
         Expected(135, EsWire().Double(0.3).Double(1.2).Double(5.0))},
        {"137", SetProbe(4), Expected(137, EsWire().Int(4))},
        {"138", Command(138), Expected(138)},
        {"142", Command(142), Expected(142)},
        {"144", Command(144), Expected(144)},
    };
    // Comparing as hex makes a failure readable byte by byte, and EXPECT lets the loop go on, so
    // one wrong layout does not hide the next.
    for (const CommandCase& c : cases)
        EXPECT_EQ(Bytes(c.packet).toHex(), c.expected.toHex()) << "command " << c.name;
}

// The setters take seconds or a rate and send an int32 of milliseconds. A value that cannot be
// held gives an empty result in place of a packet, so callers must test the result before they use
// it.
TEST(EsCodecCommands, MillisecondFieldsAreRefusedUnlessTheyFitAnInt32) {
    // NaN compares false with every number, so a range check written as "too small or too large"
    // would let it through. It needs cases of its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(SetStationaryParameters(nan, 1));
    EXPECT_FALSE(SetStationaryParameters(inf, 1));
    // The int32 maximum is 2,147,483,647, so this is 353 ms too many. The next line does the same
    // at the negative end, where the minimum is -2,147,483,648.
    EXPECT_FALSE(SetStationaryParameters(2147484.0, 1)); // 2,147,484,000 ms
    EXPECT_FALSE(SetStationaryParameters(-2147484.0, 1));
    // Here the argument is a rate, turned into an interval by division. A rate of zero gives
    // infinity, and a very small one gives a finite interval that is still too long.
    EXPECT_FALSE(SetContinuousTimeParameters(0.0, 1)); // 1000 / 0
    EXPECT_FALSE(SetContinuousTimeParameters(nan, 1));
    EXPECT_FALSE(SetContinuousTimeParameters(1e-7, 1)); // 1e10 ms
    // The radius is an ordinary number in both calls, so the refusal comes from the time alone.
    EXPECT_FALSE(SetSearchParameters(0.1, inf));
    EXPECT_FALSE(SetSearchParameters(0.1, -inf));
    // Truncated toward zero, the largest value kept.
    EXPECT_EQ(Milliseconds(2147483647.9), 2147483647);
    // Milliseconds takes a count of milliseconds, not seconds. A small negative value is cut to
    // zero and is not refused.
    EXPECT_EQ(Milliseconds(-0.9), 0);
    // Truncation comes before the limit matters: the half is cut off and the int32 minimum is
    // left, which fits. The LL suffix makes the literal 64-bit, since 2147483648 does not fit an
    // int before the minus sign is applied.
    EXPECT_EQ(Milliseconds(-2147483648.5), -2147483648LL);
    // The first whole number past the maximum. Together with 2147483647.9 above it fixes the upper
    // bound exactly.
    EXPECT_FALSE(Milliseconds(2147483648.0));
}

TEST(EsCodecReceived, HeaderNeedsEightBytes) {
    PacketHeader header;
    // The packet declares 36 bytes, yet eight are enough to read its header. DecodeHeader does not
    // hold the declared size against the length it is given; that is left to DecodePacket.
    const QByteArray packet = EsWire::Sized(7, 36);
    EXPECT_FALSE(DecodeHeader(packet.constData(), 7, header));
    ASSERT_TRUE(DecodeHeader(packet.constData(), 8, header));
    EXPECT_EQ(header.packetSize, 36);
    EXPECT_EQ(header.packetType, 7);
}

TEST(EsCodecReceived, SingleMeasurementForms) {
    // The bytes from 76 to 131 are left at zero, because the test reads nothing from them. The
    // last field starts at 148 and ends at 156, which is the packet size, so even one byte less
    // cuts it.
    const std::initializer_list<int> doubles2 = {20, 28, 36, 44, 52, 60, 68, 132, 140, 148};
    const QByteArray type2 = Laid(2, 156, {8}, doubles2);
    SingleMeasurement m;
    ASSERT_TRUE(DecodeSingleMeasurement(type2.constData(), type2.size(), m));
    // The status was marked with its own offset, so the number 8 means "read from offset 8" and is
    // no real status code. The int32 checks in the tests below read the same way.
    EXPECT_EQ(m.status, 8);
    EXPECT_EQ(m.horizontal, Mark(20));
    EXPECT_EQ(m.vertical, Mark(28));
    EXPECT_EQ(m.distance, Mark(36));
    EXPECT_EQ(m.stdHorizontal, Mark(44));
    EXPECT_EQ(m.stdVertical, Mark(52));
    EXPECT_EQ(m.stdDistance, Mark(60));
    EXPECT_EQ(m.stdTotal, Mark(68));
    // The weather is optional even in a result that decodes, so its presence is asserted before
    // the pointer access that follows.
    ASSERT_TRUE(m.weather);
    EXPECT_EQ(m.weather->temperature, Mark(132));
    EXPECT_EQ(m.weather->pressure, Mark(140));
    EXPECT_EQ(m.weather->humidity, Mark(148));
    // The buffer is still whole; just the length passed to the decoder is one short. The decoder
    // must go by that length.
    EXPECT_FALSE(DecodeSingleMeasurement(type2.constData(), 155, m));

    // The second form keeps the leading fields where they were and has its weather 48 bytes later,
    // at 180 in place of 132. Its last field ends at 196 + 8 = 204.
    const QByteArray type9 = Laid(9, 204, {8}, {20, 28, 36, 44, 52, 60, 68, 180, 188, 196});
    // `m` still holds the first form's values. The weather marks differ between the two forms, so
    // values left from the earlier decode would fail the checks below.
    ASSERT_TRUE(DecodeSingleMeasurement2(type9.constData(), type9.size(), m));
    EXPECT_EQ(m.horizontal, Mark(20));
    ASSERT_TRUE(m.weather);
    EXPECT_EQ(m.weather->temperature, Mark(180));
    EXPECT_EQ(m.weather->pressure, Mark(188));
    EXPECT_EQ(m.weather->humidity, Mark(196));
    EXPECT_FALSE(DecodeSingleMeasurement2(type9.constData(), 203, m));
}

TEST(EsCodecReceived, ProbeSingleResult) {
    // The angles start at 48 here, not at 20, and the rotations follow much later. Three rotations
    // from 216 come first and their three deviations from 240 after them, so a decoder that took
    // them in pairs would fail. The last field ends at 368 + 8 = 376.
    const QByteArray p =
        Laid(4, 376, {8, 32}, {48, 56, 64, 96, 216, 224, 232, 240, 248, 256, 352, 360, 368});
    ProbeSingleResult r;
    ASSERT_TRUE(DecodeProbeSingleResult(p.constData(), p.size(), r));
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.face, 32);
    EXPECT_EQ(r.horizontal, Mark(48));
    EXPECT_EQ(r.vertical, Mark(56));
    EXPECT_EQ(r.distance, Mark(64));
    EXPECT_EQ(r.stdTotal, Mark(96));
    EXPECT_EQ(r.rotationX, Mark(216));
    EXPECT_EQ(r.rotationY, Mark(224));
    EXPECT_EQ(r.rotationZ, Mark(232));
    EXPECT_EQ(r.stdRotationX, Mark(240));
    EXPECT_EQ(r.stdRotationY, Mark(248));
    EXPECT_EQ(r.stdRotationZ, Mark(256));
    ASSERT_TRUE(r.weather);
    EXPECT_EQ(r.weather->temperature, Mark(352));
    EXPECT_EQ(r.weather->pressure, Mark(360));
    EXPECT_EQ(r.weather->humidity, Mark(368));
    EXPECT_FALSE(DecodeProbeSingleResult(p.constData(), 375, r));
}

TEST(EsCodecReceived, SixDResult) {
    // The angles and the distance start at 28 and the rotations at 84, with the bytes between left
    // at zero. The last rotation ends at 100 + 8 = 108, the size of the packet.
    const QByteArray p = Laid(11, 108, {8}, {28, 36, 44, 84, 92, 100});
    SixDResult r;
    ASSERT_TRUE(DecodeSixDResult(p.constData(), p.size(), r));
    EXPECT_EQ(r.status, 8);
    EXPECT_EQ(r.horizontal, Mark(28));
    EXPECT_EQ(r.vertical, Mark(36));
    EXPECT_EQ(r.distance, Mark(44));
    EXPECT_EQ(r.rotationX, Mark(84));
    EXPECT_EQ(r.rotationY, Mark(92));
    EXPECT_EQ(r.rotationZ, Mark(100));
    EXPECT_FALSE(DecodeSixDResult(p.constData(), 107, r));
}

namespace {

// A record packet: header fields, then `count` records of `stride` bytes
// whose fields hold the record number plus the field's offset.
QByteArray RecordPacket(qint32 type, int first, int stride, qint32 declaredCount, int heldCount,
                        std::initializer_list<int> ints, std::initializer_list<int> doubles) {
    // The length follows from the records really held, while the count field gets `declaredCount`.
    // Keeping the two apart lets a test build a packet that promises more records than it carries,
    // or a negative number of them.
    QByteArray packet = EsWire::Sized(type, first + stride * heldCount);
    EsWire count;
    count.Int(declaredCount);
    // The record count stands at offset 12 in each of the three packet types built here.
    packet.replace(12, 4, count.Data());
    for (int k = 0; k < heldCount; ++k) {
        for (const int offset : ints) {
            EsWire w;
            // Each value names both its record and its field: record 2, offset 4 holds 2004. With
            // a first record at 48 and a stride of 36 it is written at 48 + 72 + 4 = 124. The
            // strides used are below 1000, so no two records share a value.
            w.Int(1000 * k + offset);
            packet.replace(first + stride * k + offset, 4, w.Data());
        }
        for (const int offset : doubles) {
            EsWire w;
            // The same scheme for doubles: record 2, offset 12 holds 2012.25. The sum is exact, so
            // the tests can compare without a tolerance.
            w.Double(1000.0 * k + Mark(offset));
            packet.replace(first + stride * k + offset, 8, w.Data());
        }
    }
    return packet;
}

} // namespace

TEST(EsCodecReceived, MultiMeasurementForms) {
    // Both forms have the same 48 bytes before the records and the same leading fields in a
    // record. They differ in the stride, so one body tests both and the type goes into the failure
    // text.
    for (const auto& [type, stride] : {std::pair{3, 36}, std::pair{10, 92}}) {
        QByteArray p = RecordPacket(type, 48, stride, 3, 3, {4, 8}, {12, 20, 28});
        // Three doubles fill the bytes from 24 to 47, right up to the first record at 48.
        p.replace(24, 24, EsWire().Double(Mark(24)).Double(Mark(32)).Double(Mark(40)).Data());
        MultiMeasurement m;
        // The two decoders have the same signature, so the choice yields one function pointer for
        // the calls below.
        const auto decode = type == 3 ? DecodeMultiMeasurement : DecodeMultiMeasurement2;
        ASSERT_TRUE(decode(p.constData(), p.size(), m)) << type;
        ASSERT_TRUE(m.weather) << type;
        EXPECT_EQ(m.weather->temperature, Mark(24));
        EXPECT_EQ(m.weather->pressure, Mark(32));
        EXPECT_EQ(m.weather->humidity, Mark(40));
        // The size is asserted before records[2] is touched. The last record is the one examined
        // because a wrong stride moves it furthest.
        ASSERT_EQ(m.records.size(), 3u);
        EXPECT_EQ(m.records[2].seconds, 2004);
        EXPECT_EQ(m.records[2].microseconds, 2008);
        EXPECT_EQ(m.records[2].horizontal, 2000 + Mark(12));
        EXPECT_EQ(m.records[2].vertical, 2000 + Mark(20));
        EXPECT_EQ(m.records[2].distance, 2000 + Mark(28));
        // One byte short of the last record, more records counted than held,
        // a negative count: refused.
        EXPECT_FALSE(decode(p.constData(), p.size() - 1, m)) << type;
        // Four records are counted, but the length is that of three. Trusting the count would lead
        // to reads past the end of the buffer.
        const QByteArray excess = RecordPacket(type, 48, stride, 4, 3, {}, {});
        EXPECT_FALSE(decode(excess.constData(), excess.size(), m)) << type;
        // A length check alone would not catch this: with a stride of 36, 48 + 36 * -1 is 12, and
        // the packet has 48 bytes. The sign needs a check of its own.
        const QByteArray negative = RecordPacket(type, 48, stride, -1, 0, {}, {});
        EXPECT_FALSE(decode(negative.constData(), negative.size(), m)) << type;
        // No records is a valid measurement, and the packet is then just its 48 leading bytes.
        const QByteArray none = RecordPacket(type, 48, stride, 0, 0, {}, {});
        ASSERT_TRUE(decode(none.constData(), none.size(), m)) << type;
        // `m` is reused through the whole pass, so records from an earlier decode must not remain.
        EXPECT_TRUE(m.records.empty());
        // With no records the leading part is the whole need, and 47 bytes are one short of it.
        EXPECT_FALSE(decode(none.constData(), 47, m)) << type;
    }
}

TEST(EsCodecReceived, ProbeMultiResult) {
    // The records start at 72 and the weather at 44, ending at 67, so four bytes lie between them.
    // Two records of 212 bytes bring the packet to 72 + 424 = 496 bytes. The trigger mark is at
    // the very start of a record, so in record 1 it reads 1000.
    QByteArray p = RecordPacket(5, 72, 212, 2, 2, {0, 8, 12}, {16, 24, 32, 128, 136, 144});
    p.replace(44, 24, EsWire().Double(Mark(44)).Double(Mark(52)).Double(Mark(60)).Data());
    ProbeMultiResult r;
    ASSERT_TRUE(DecodeProbeMultiResult(p.constData(), p.size(), r));
    ASSERT_TRUE(r.weather);
    EXPECT_EQ(r.weather->temperature, Mark(44));
    EXPECT_EQ(r.weather->pressure, Mark(52));
    EXPECT_EQ(r.weather->humidity, Mark(60));
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[1].triggerMark, 1000);
    EXPECT_EQ(r.records[1].seconds, 1008);
    EXPECT_EQ(r.records[1].microseconds, 1012);
    EXPECT_EQ(r.records[1].horizontal, 1000 + Mark(16));
    EXPECT_EQ(r.records[1].vertical, 1000 + Mark(24));
    EXPECT_EQ(r.records[1].distance, 1000 + Mark(32));
    // The rotations are far into the record, at 128 and after. Record 1 therefore has the first
    // one at 72 + 212 + 128 = 412 in the packet.
    EXPECT_EQ(r.records[1].rotationX, 1000 + Mark(128));
    EXPECT_EQ(r.records[1].rotationY, 1000 + Mark(136));
    EXPECT_EQ(r.records[1].rotationZ, 1000 + Mark(144));
    EXPECT_FALSE(DecodeProbeMultiResult(p.constData(), p.size() - 1, r));
    // Three records counted and two held. The packet is well formed apart from the count, so the
    // count is what refuses it.
    const QByteArray excess = RecordPacket(5, 72, 212, 3, 2, {}, {});
    EXPECT_FALSE(DecodeProbeMultiResult(excess.constData(), excess.size(), r));
}

TEST(EsCodecReceived, SmallPackets) {
    // Two int32 fields lie side by side at 8 and 12, and giving each its own offset shows a swap.
    // The last double ends at 32 + 8 = 40.
    const QByteArray nivel = Laid(6, 40, {8, 12}, {16, 24, 32});
    NivelResult n;
    ASSERT_TRUE(DecodeNivelResult(nivel.constData(), nivel.size(), n));
    EXPECT_EQ(n.status, 8);
    EXPECT_EQ(n.nivelStatus, 12);
    EXPECT_EQ(n.tiltX, Mark(16));
    EXPECT_EQ(n.tiltY, Mark(24));
    EXPECT_EQ(n.temperature, Mark(32));
    EXPECT_FALSE(DecodeNivelResult(nivel.constData(), 39, n));

    // The doubles start at 12, not at 8, and no int32 is marked because the decoded result is
    // checked for three numbers alone.
    const QByteArray position = Laid(7, 36, {}, {12, 20, 28});
    ReflectorPosition r;
    ASSERT_TRUE(DecodeReflectorPosition(position.constData(), position.size(), r));
    EXPECT_EQ(r.horizontal, Mark(12));
    EXPECT_EQ(r.vertical, Mark(20));
    EXPECT_EQ(r.distance, Mark(28));
    EXPECT_FALSE(DecodeReflectorPosition(position.constData(), 35, r));

    // The error code is the last int32 of the 16 bytes, at 12 and not directly after the header,
    // so a reader that took offset 8 would get zero.
    const QByteArray error = Laid(1, 16, {12}, {});
    ErrorPacket e;
    ASSERT_TRUE(DecodeErrorPacket(error.constData(), error.size(), e));
    EXPECT_EQ(e.errorCode, 12);
    EXPECT_FALSE(DecodeErrorPacket(error.constData(), 15, e));

    // The smallest layout with a body: the eight header bytes and one int32, 12 bytes in all. One
    // byte less is refused.
    const QByteArray change = EsWire::StatusChange(852);
    SystemStatusChange c;
    ASSERT_TRUE(DecodeSystemStatusChange(change.constData(), change.size(), c));
    EXPECT_EQ(c.event, 852);
    EXPECT_FALSE(DecodeSystemStatusChange(change.constData(), 11, c));
}

namespace {

// An answer of `size` bytes to the command whose int32 fields at `ints` and
// float64 fields at `doubles` hold their offsets.
QByteArray AnswerLaid(qint32 id, int size, std::initializer_list<int> ints,
                      std::initializer_list<int> doubles) {
    QByteArray packet = Laid(0, size, ints, doubles);
    // Written after Laid, so it wins over anything placed at 8 to 15: the fields passed in must
    // start at 16 or later. The id decides which payload is decoded, and the status 0 is needed
    // because an answer with another status has no payload read.
    packet.replace(8, 8, EsWire().Int(id).Int(0).Data());
    return packet;
}

// Decodes an answer and returns its payload, checking on the way that the codec chose the expected
// alternative. The packet must have exactly the least size its layout allows, or the check with
// one byte less would fail.
template <typename Payload> Payload Decoded(const QByteArray& packet) {
    CommandAnswer answer;
    // The fatal ASSERT macros return without a value and so cannot be used in a function that
    // returns one. EXPECT records the failure and the code below copes with it.
    EXPECT_TRUE(DecodeCommandAnswer(packet.constData(), packet.size(), answer));
    const Payload* payload = std::get_if<Payload>(&answer.payload);
    EXPECT_NE(payload, nullptr);
    // The pointer leads into `answer`, which the next decode may write to, so the payload is
    // copied first. After a wrong alternative an empty payload is returned and the caller's own
    // checks fail instead of a null pointer being read.
    const Payload decoded = payload ? *payload : Payload{};
    // A byte less than the layout needs is refused.
    EXPECT_FALSE(DecodeCommandAnswer(packet.constData(), packet.size() - 1, answer));
    return decoded;
}

QByteArray WithText(QByteArray packet, int offset, const QString& text, int characters) {
    // A character takes two bytes, so an array of 32 takes 64: in the 100-byte reflector answer
    // the name runs from 36 to 99. The packet is taken by value, which lets calls be nested to
    // fill a second text.
    packet.replace(offset, 2 * characters, EsWire().Text(text, characters).Data());
    return packet;
}

} // namespace

TEST(EsCodecAnswers, HeaderAndFailure) {
    // Command 25 brings an int when it succeeds, as the layout test below shows. With a status
    // other than zero the 16 bytes of the answer header are enough and the payload stays empty, so
    // a caller must look at the status before it looks for a value.
    const QByteArray failed = EsWire::Answer(25, 722);
    CommandAnswer answer;
    ASSERT_TRUE(DecodeCommandAnswer(failed.constData(), failed.size(), answer));
    EXPECT_EQ(answer.commandId, 25);
    EXPECT_EQ(answer.status, 722);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(answer.payload));
    EXPECT_FALSE(DecodeCommandAnswer(failed.constData(), 15, answer));
    // A command without an answer payload needs only the 16 bytes.
    const QByteArray plain = EsWire::Answer(7, 0);
    ASSERT_TRUE(DecodeCommandAnswer(plain.constData(), plain.size(), answer));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(answer.payload));
}

TEST(EsCodecAnswers, EveryAnswerLayout) {
    // The payload could start at 16, but the first field read is at 24. A decoder that started
    // right after the answer header would report 16 or 0 for the laser state, not 24.
    const auto status =
        Decoded<SystemStatusAnswer>(AnswerLaid(1, 56, {24, 28, 32, 36, 40, 44, 48, 52}, {}));
    EXPECT_EQ(status.laserState, 24);
    EXPECT_EQ(status.admState, 28);
    EXPECT_EQ(status.versionMajor, 32);
    EXPECT_EQ(status.versionMinor, 36);
    EXPECT_EQ(status.versionBuild, 40);
    EXPECT_EQ(status.weatherMonitor, 44);
    EXPECT_EQ(status.statusBits, 48);
    EXPECT_EQ(status.trackerNumber, 52);

    // Five commands share the one-int layout. Each is tried, because the codec picks the layout by
    // the id and any of them could be missing from that choice.
    for (const qint32 id : {2, 4, 25, 97, 98})
        EXPECT_EQ(Decoded<IntAnswer>(AnswerLaid(id, 20, {16}, {})).value, 16) << id;

    const auto weather = Decoded<EnvironmentAnswer>(AnswerLaid(21, 40, {}, {16, 24, 32}));
    EXPECT_EQ(weather.temperature, Mark(16));
    EXPECT_EQ(weather.pressure, Mark(24));
    EXPECT_EQ(weather.humidity, Mark(32));

    // The double comes before the int32, so the int32 is at 16 + 8 = 24 and the packet ends at 28.
    const auto search = Decoded<SearchParametersAnswer>(AnswerLaid(44, 28, {24}, {16}));
    EXPECT_EQ(search.radius, Mark(16));
    EXPECT_EQ(search.timeMs, 24);

    const auto adm = Decoded<AdmParametersAnswer>(AnswerLaid(46, 32, {24, 28}, {16}));
    EXPECT_EQ(adm.stabilityTolerance, Mark(16));
    EXPECT_EQ(adm.retryTimeFrameMs, 24);
    EXPECT_EQ(adm.retries, 28);

    // Nine int32 fields in a row, so field k is at 16 + 4 * k. The first and the last are checked:
    // fields[8] at 16 + 32 = 48.
    const auto switches =
        Decoded<SystemSettingsAnswer>(AnswerLaid(48, 52, {16, 20, 24, 28, 32, 36, 40, 44, 48}, {}));
    EXPECT_EQ(switches.fields[0], 16);
    EXPECT_EQ(switches.fields[8], 48);

    const auto direction = Decoded<DirectionAnswer>(AnswerLaid(66, 32, {}, {16, 24}));
    EXPECT_EQ(direction.horizontal, Mark(16));
    EXPECT_EQ(direction.vertical, Mark(24));

    for (const qint32 id : {84, 89, 91}) {
        const auto three = Decoded<ThreeIntAnswer>(AnswerLaid(id, 28, {16, 20, 24}, {}));
        EXPECT_EQ(three.first, 16);
        EXPECT_EQ(three.second, 20);
        EXPECT_EQ(three.third, 24) << id;
    }

    // Ten fields in a row by the same rule: fields[6] is at 16 + 24 = 40 and fields[9] at 52,
    // which ends the packet at 56.
    const auto info = Decoded<SystemInformationAnswer>(
        AnswerLaid(90, 56, {16, 20, 24, 28, 32, 36, 40, 44, 48, 52}, {}));
    EXPECT_EQ(info.fields[0], 16);
    EXPECT_EQ(info.fields[6], 40);
    EXPECT_EQ(info.fields[9], 52);

    // The double at 28 is again not on an 8-byte boundary, since it follows the three int32 fields
    // without a gap. The name is shorter than its 32 characters, so the decoded text must stop at
    // its end and not bring the padding along.
    const auto reflector = Decoded<ReflectorAnswer>(
        WithText(AnswerLaid(42, 100, {16, 20, 24}, {28}), 36, QStringLiteral("CCR 1.5in"), 32));
    EXPECT_EQ(reflector.total, 16);
    EXPECT_EQ(reflector.reflectorId, 20);
    EXPECT_EQ(reflector.reflectorType, 24);
    EXPECT_EQ(reflector.surfaceOffset, Mark(28));
    EXPECT_EQ(reflector.name, QStringLiteral("CCR 1.5in"));

    // The two texts follow each other without a gap: 36 + 64 = 100 for the comment, and 100 + 256
    // = 356 for the end. The comment fills all 128 characters and so has no terminator. A decoder
    // that searched on for one would leave the packet.
    const auto probe = Decoded<ProbeAnswer>(
        WithText(WithText(AnswerLaid(103, 356, {16, 20, 24, 28, 32}, {}), 36, "T-Probe", 32), 100,
                 QString(128, QChar(u'c')), 128));
    EXPECT_EQ(probe.total, 16);
    EXPECT_EQ(probe.probeId, 20);
    EXPECT_EQ(probe.serialNumber, 24);
    EXPECT_EQ(probe.probeType, 28);
    EXPECT_EQ(probe.name, QStringLiteral("T-Probe"));
    // A text that fills its array ends with the array.
    EXPECT_EQ(probe.comment, QString(128, QChar(u'c')));

    // Two doubles come before the texts here, which moves the name to 56. The comment follows at
    // 56 + 64 = 120 and ends at 120 + 256 = 376.
    const auto tip = Decoded<TipAdapterAnswer>(WithText(
        WithText(AnswerLaid(105, 376, {16, 20, 24, 28, 32, 36}, {40, 48}), 56, "Tip 3mm", 32), 120,
        "long", 128));
    EXPECT_EQ(tip.total, 16);
    EXPECT_EQ(tip.tipAdapterId, 20);
    EXPECT_EQ(tip.assemblyId, 24);
    EXPECT_EQ(tip.tipType, 36);
    EXPECT_EQ(tip.tipRadius, Mark(40));
    EXPECT_EQ(tip.tipLength, Mark(48));
    EXPECT_EQ(tip.name, QStringLiteral("Tip 3mm"));
    EXPECT_EQ(tip.comment, QStringLiteral("long"));

    const auto active = Decoded<ActiveTipAdapterAnswer>(AnswerLaid(106, 24, {16, 20}, {}));
    EXPECT_EQ(active.tipAdapterId, 16);
    EXPECT_EQ(active.second, 20);

    const auto trigger =
        Decoded<TriggerParametersAnswer>(AnswerLaid(116, 32, {16, 20, 24, 28}, {}));
    EXPECT_EQ(trigger.clockTransition, 16);
    EXPECT_EQ(trigger.minimalDelayMs, 28);

    // Fourteen int32 fields kept as an array, with accessors for some of them. The marks tie each
    // accessor to its index: ButtonType gives 48, which is field (48 - 16) / 4 = 8.
    const auto activeProbe = Decoded<ActiveProbeAnswer>(
        AnswerLaid(119, 72, {16, 20, 24, 28, 32, 36, 40, 44, 48, 52, 56, 60, 64, 68}, {}));
    EXPECT_EQ(activeProbe.FirmwareMajor(), 16);
    EXPECT_EQ(activeProbe.FirmwareMinor(), 20);
    EXPECT_EQ(activeProbe.SerialNumber(), 24);
    EXPECT_EQ(activeProbe.ProbeType(), 28);
    EXPECT_EQ(activeProbe.ButtonType(), 48);
    EXPECT_TRUE(activeProbe.WideAngleReceiver());
    EXPECT_EQ(activeProbe.fields[13], 68);

    const auto parameter = Decoded<SystemParameterAnswer>(AnswerLaid(121, 24, {16, 20}, {}));
    EXPECT_EQ(parameter.parameter, 16);
    EXPECT_EQ(parameter.value, 20);

    // The bits are read from the second int32, at 20. The first, at 16, is left at zero, so
    // reading that one would give 0.
    EXPECT_EQ(Decoded<MeasurementStatusAnswer>(AnswerLaid(122, 24, {20}, {})).statusBits, 20);

    const auto position = Decoded<ReflectorPositionAnswer>(AnswerLaid(124, 40, {}, {16, 24, 32}));
    EXPECT_EQ(position.horizontal, Mark(16));
    EXPECT_EQ(position.vertical, Mark(24));
    EXPECT_EQ(position.distance, Mark(32));

    EXPECT_EQ(Decoded<DoubleAnswer>(AnswerLaid(127, 24, {}, {16})).value, Mark(16));
    // Just the last eight bytes of this long answer are checked, 104 to 111, yet the whole 112
    // bytes must be there.
    EXPECT_EQ(Decoded<TrackerInformationAnswer>(AnswerLaid(132, 112, {}, {104})).referenceDistance,
              Mark(104));

    // The name stands in the middle, from 20 to 83, with numbers on both sides. The marks at 84,
    // 88 and 96 leave out 92, so the three int32 fields after it are not all in a row.
    const auto atr = Decoded<AtrAnswer>(
        WithText(AnswerLaid(138, 140, {16, 84, 88, 96}, {108, 116, 124, 132}), 20, "ATR", 32));
    EXPECT_EQ(atr.present, 16);
    EXPECT_EQ(atr.name, QStringLiteral("ATR"));
    EXPECT_EQ(atr.firmwareMajor, 84);
    EXPECT_EQ(atr.firmwareMinor, 88);
    EXPECT_EQ(atr.number, 96);
    EXPECT_EQ(atr.maximumDistance, Mark(108));
    EXPECT_EQ(atr.minimumDistance, Mark(116));
    EXPECT_EQ(atr.fieldOfView, Mark(124));
    EXPECT_EQ(atr.maximumTrackingSpeed, Mark(132));

    const auto meteo =
        Decoded<MeteoStationAnswer>(WithText(AnswerLaid(139, 92, {16, 84, 88}, {}), 20, "AT", 32));
    EXPECT_EQ(meteo.stationType, 16);
    EXPECT_EQ(meteo.name, QStringLiteral("AT"));
    EXPECT_EQ(meteo.firmwareMajor, 84);
    EXPECT_EQ(meteo.firmwareMinor, 88);

    // The text starts directly after the answer header and is the whole payload: 16 + 64 = 80
    // bytes.
    const auto version =
        Decoded<VersionTextAnswer>(WithText(AnswerLaid(142, 80, {}, {}), 16, "2.1.4", 32));
    EXPECT_EQ(version.text, QStringLiteral("2.1.4"));
}

TEST(EsCodecPackets, DecodePacketChecksTheDeclaredSize) {
    ReceivedPacket packet;
    // DecodePacket chooses the body by the type in the header, so the tests from here on read the
    // result through the variant. std::get throws if another alternative was chosen, which fails
    // the test too.
    const QByteArray nivel = Laid(6, 40, {12}, {});
    ASSERT_TRUE(DecodePacket(nivel.constData(), nivel.size(), packet));
    EXPECT_EQ(std::get<NivelResult>(packet.body).nivelStatus, 12);
    // The declared size must be the length given.
    EXPECT_FALSE(DecodePacket(nivel.constData(), nivel.size() - 1, packet));
    // The nivel body with its own header cut off and a new one put in front. The packet has 40
    // bytes and declares 41, so this is the opposite case to the cut one above: the buffer is
    // whole and the header is wrong.
    const QByteArray liar = EsWire::PacketDeclaring(41, 6, nivel.mid(8));
    EXPECT_FALSE(DecodePacket(liar.constData(), liar.size(), packet));
    // An unknown type is valid and carries nothing.
    const QByteArray unknown = EsWire::Sized(12, 20);
    // A type the codec has no layout for must not count as damage. The caller gets an empty body
    // and can go on to the next packet.
    ASSERT_TRUE(DecodePacket(unknown.constData(), unknown.size(), packet));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(packet.body));
    // Nothing above 65,536 bytes.
    const QByteArray huge = EsWire::Sized(12, 65537);
    EXPECT_FALSE(DecodePacket(huge.constData(), huge.size(), packet));
    // The limit itself is allowed. Type 12 has no layout, so in both calls the size is what
    // decides.
    const QByteArray largest = EsWire::Sized(12, 65536);
    EXPECT_TRUE(DecodePacket(largest.constData(), largest.size(), packet));
}

// NextFrame looks at the bytes received so far and tells whether a packet can be cut from their
// front.
TEST(EsCodecPackets, Framing) {
    const QByteArray packet = EsWire::StatusChange(17);
    struct Case {
        QByteArray bytes;
        Frame::Kind kind;
        qint32 size;
    };
    // Under eight bytes the size is unknown and given as 0; with 11 of 12 it is known, but the
    // packet is not whole. Extra bytes do not count towards the frame: 12 + 3 still gives 12.
    // Sizes below 8 are invalid because the header alone takes eight, so 8 is the smallest valid
    // one. 65536 only waits for more bytes, while 65537 is reported as an overrun at once, without
    // waiting for the rest.
    const std::vector<Case> cases = {
        {{}, Frame::incomplete, 0},
        {packet.left(7), Frame::incomplete, 0},
        {packet.left(11), Frame::incomplete, 12},
        {packet, Frame::packet, 12},
        {packet + packet.left(3), Frame::packet, 12},
        {EsWire::PacketDeclaring(-1, 8, {}), Frame::invalidSize, -1},
        {EsWire::PacketDeclaring(0, 8, {}), Frame::invalidSize, 0},
        {EsWire::PacketDeclaring(7, 8, {}), Frame::invalidSize, 7},
        {EsWire::PacketDeclaring(8, 8, {}), Frame::packet, 8},
        {EsWire::PacketDeclaring(65536, 8, {}), Frame::incomplete, 65536},
        {EsWire::PacketDeclaring(65537, 8, {}), Frame::overrun, 65537},
    };
    for (const Case& c : cases) {
        const Frame frame = NextFrame(c.bytes.constData(), c.bytes.size());
        EXPECT_EQ(frame.kind, c.kind) << c.bytes.toHex().constData();
        EXPECT_EQ(frame.packetSize, c.size) << c.bytes.toHex().constData();
    }
}

TEST(EsCodecPackets, NumbersThatAreNotFiniteRefuseThePacketWhereTheyMakeIt) {
    struct Case {
        const char* name;
        QByteArray packet;
        // Every float64 the decoder reads, from the packet's first byte.
        std::vector<int> doubles;
    };
    // The packets hold zeros, which are finite, so each decodes until a number is put in. The
    // offsets listed for the measurement results leave out their weather and deviations, because
    // those do not refuse the packet.
    const std::vector<Case> cases = {
        // The angles, distance and rotations that make a result.
        {"single", Laid(2, 156, {}, {}), {20, 28, 36}},
        {"single 2", Laid(9, 204, {}, {}), {20, 28, 36}},
        {"probe single", Laid(4, 376, {}, {}), {48, 56, 64, 216, 224, 232}},
        {"6D", Laid(11, 108, {}, {}), {28, 36, 44, 84, 92, 100}},
        {"nivel", Laid(6, 40, {}, {}), {16, 24, 32}},
        {"reflector position", Laid(7, 36, {}, {}), {12, 20, 28}},
        {"environment", AnswerLaid(21, 40, {}, {}), {16, 24, 32}},
        {"direction", AnswerLaid(66, 32, {}, {}), {16, 24}},
        {"reflector", AnswerLaid(42, 100, {}, {}), {28}},
        {"tip adapter", AnswerLaid(105, 376, {}, {}), {40, 48}},
        {"reflector centre", AnswerLaid(124, 40, {}, {}), {16, 24, 32}},
        {"part temperature", AnswerLaid(127, 24, {}, {}), {16}},
        {"tracker information", AnswerLaid(132, 112, {}, {}), {104}},
        {"ATR", AnswerLaid(138, 140, {}, {}), {108, 116, 124, 132}},
        {"search parameters", AnswerLaid(44, 28, {}, {}), {16}},
        {"ADM parameters", AnswerLaid(46, 32, {}, {}), {16}},
    };
    // NaN, both infinities and 1e400 as a reader of text gives it.
    const double refused[] = {
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), std::strtod("1e400", nullptr)};
    // Shared by all the decodes below, so each call must set `notFinite` afresh.
    ReceivedPacket decoded;
    for (const Case& c : cases) {
        // The untouched packet must pass first. After that, a refusal can be put down to the one
        // number changed.
        ASSERT_TRUE(DecodePacket(c.packet.constData(), c.packet.size(), decoded)) << c.name;
        for (const int offset : c.doubles) {
            for (const double value : refused) {
                // A fresh copy for each value, so that there is one bad number at a time and every
                // listed field is shown to refuse the packet by itself.
                QByteArray bad = c.packet;
                bad.replace(offset, 8, EsWire().Double(value).Data());
                EXPECT_FALSE(DecodePacket(bad.constData(), bad.size(), decoded))
                    << c.name << " at " << offset << ": " << value;
                // Refused for the number alone: the layout held.
                EXPECT_TRUE(decoded.notFinite) << c.name << " at " << offset;
            }
        }
    }
    // A cut packet is refused for its layout.
    const QByteArray cut = Laid(2, 156, {}, {}).left(100);
    QByteArray cutDeclared = cut;
    // The declared size is set to the cut length of 100. Otherwise the packet would be refused
    // because size and length differ, and the layout that needs 156 bytes would never be tried.
    cutDeclared.replace(0, 4, EsWire().Int(100).Data());
    EXPECT_FALSE(DecodePacket(cutDeclared.constData(), cutDeclared.size(), decoded));
    // The loop above ended with a refusal for a number, which set this flag. It must be cleared
    // here, or a caller would take a broken layout for a bad reading.
    EXPECT_FALSE(decoded.notFinite);
    // The largest finite number is a number.
    QByteArray largest = Laid(7, 36, {}, {});
    // The upper edge of the rule: the test is whether a number is finite, not whether it is
    // plausible.
    largest.replace(28, 8, EsWire().Double(std::numeric_limits<double>::max()).Data());
    EXPECT_TRUE(DecodePacket(largest.constData(), largest.size(), decoded));
    // A failed answer carries no payload: nothing of it is read.
    QByteArray failed = EsWire::Answer(21, 5, EsWire().Double(std::nan("")).Zeros(16).Data());
    // With status 0 this body would be refused twice over: 8 + 16 bytes are the 24 that an
    // environment answer needs, but the first of its doubles is NaN. The status 5 stops the
    // decoder before it gets there.
    EXPECT_TRUE(DecodePacket(failed.constData(), failed.size(), decoded));
}

namespace {

// The weather and the standard deviations of a result, as decoded.
struct DroppableValues {
    // The weather is one optional for its three numbers, while each deviation is an optional of
    // its own. That is why one bad weather number costs all three and one bad deviation costs only
    // itself.
    OptionalWeather weather;
    std::vector<OptionalDeviation> deviations;
};

// Brings the different result types to one form, so that the test below can check them with the
// same code. The order of the deviations matters: it must match the offsets in the test's table,
// since the two are compared by index.
DroppableValues DroppableOf(const ReceivedPacket& decoded) {
    if (const auto* single = std::get_if<SingleMeasurement>(&decoded.body))
        return {
            single->weather,
            {single->stdHorizontal, single->stdVertical, single->stdDistance, single->stdTotal}};
    if (const auto* probe = std::get_if<ProbeSingleResult>(&decoded.body))
        return {probe->weather,
                {probe->stdTotal, probe->stdRotationX, probe->stdRotationY, probe->stdRotationZ}};
    // The packets with many records have a single weather for all of them. No deviations are
    // gathered for them, so the list stays empty.
    if (const auto* multi = std::get_if<MultiMeasurement>(&decoded.body))
        return {multi->weather, {}};
    if (const auto* probeMulti = std::get_if<ProbeMultiResult>(&decoded.body))
        return {probeMulti->weather, {}};
    // A body of some other type gives no weather and no deviations. In the test that would fail
    // the checks that expect weather.
    return {};
}

} // namespace

// A result's weather or one of its standard deviations that is not finite
// drops alone: the result, its records and its other values stand.
TEST(EsCodecPackets, AWeatherOrDeviationThatIsNotFiniteDropsAloneAndTheResultStands) {
    struct Case {
        const char* name;
        QByteArray packet;
        std::vector<int> weather;
        // In the order DroppableOf gives them.
        std::vector<int> deviations;
        // The number of records the packet holds. It is 0 for the single results, which have none,
        // and is not looked at for them.
        int records;
    };
    // The angles and the distance carry marks, so it can be seen that they survive. The weather
    // and the deviations start as zeros, which are finite and so count as present until one is
    // replaced.
    const std::vector<Case> cases = {
        {"single", Laid(2, 156, {}, {20, 28, 36}), {132, 140, 148}, {44, 52, 60, 68}, 0},
        {"single 2", Laid(9, 204, {}, {20, 28, 36}), {180, 188, 196}, {44, 52, 60, 68}, 0},
        {"probe single", Laid(4, 376, {}, {48, 56, 64}), {352, 360, 368}, {96, 240, 248, 256}, 0},
        {"multi", RecordPacket(3, 48, 36, 3, 3, {}, {12, 20, 28}), {24, 32, 40}, {}, 3},
        {"multi 2", RecordPacket(10, 48, 92, 3, 3, {}, {12, 20, 28}), {24, 32, 40}, {}, 3},
        {"probe multi", RecordPacket(5, 72, 212, 3, 3, {}, {16, 24, 32}), {44, 52, 60}, {}, 3},
    };
    const double dropped[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const Case& c : cases) {
        ReceivedPacket decoded;
        ASSERT_TRUE(DecodePacket(c.packet.constData(), c.packet.size(), decoded)) << c.name;
        // Taken from the packet before it is changed, so that a decode which lost a deviation from
        // the list, and did not just empty it, would show.
        const size_t deviationCount = DroppableOf(decoded).deviations.size();
        // Puts one value at one offset and checks what is left. `droppedDeviation` is the index of
        // the deviation that was hit, or -1 when the offset belongs to the weather.
        const auto check = [&](int offset, double value, int droppedDeviation) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(offset));
            QByteArray bad = c.packet;
            bad.replace(offset, 8, EsWire().Double(value).Data());
            // The fatal check leaves the lambda alone, so the loops below go on with the next
            // offset.
            ASSERT_TRUE(DecodePacket(bad.constData(), bad.size(), decoded));
            EXPECT_FALSE(decoded.notFinite);
            const DroppableValues values = DroppableOf(decoded);
            // True for a deviation and false for the weather: any one of the three weather numbers
            // takes the whole weather away, and a bad deviation leaves it.
            EXPECT_EQ(values.weather.has_value(), droppedDeviation >= 0);
            ASSERT_EQ(values.deviations.size(), deviationCount);
            for (size_t k = 0; k < deviationCount; ++k) {
                // With -1 no index matches, so all deviations must be there. With 2, the third one
                // must be missing and the others present.
                EXPECT_EQ(values.deviations[k].has_value(), int(k) != droppedDeviation) << k;
            }
            if (const auto* single = std::get_if<SingleMeasurement>(&decoded.body)) {
                EXPECT_EQ(single->distance, Mark(36));
            } else if (const auto* probe = std::get_if<ProbeSingleResult>(&decoded.body)) {
                EXPECT_EQ(probe->distance, Mark(64));
            } else if (const auto* multi = std::get_if<MultiMeasurement>(&decoded.body)) {
                EXPECT_EQ(multi->records.size(), size_t(c.records));
                // Losing the weather is not losing a record: the count of left-out records stays 0
                // and all three are kept.
                EXPECT_EQ(multi->droppedRecords, 0);
            } else if (const auto* probeMulti = std::get_if<ProbeMultiResult>(&decoded.body)) {
                EXPECT_EQ(probeMulti->records.size(), size_t(c.records));
                EXPECT_EQ(probeMulti->droppedRecords, 0);
            }
        };
        for (const double value : dropped) {
            for (const int offset : c.weather)
                check(offset, value, -1);
            // The results with many records have an empty list here, so for them just the weather
            // is tried.
            for (size_t k = 0; k < c.deviations.size(); ++k)
                check(c.deviations[k], value, int(k));
        }
    }
}

TEST(EsCodecPackets, ARecordWithANumberThatIsNotFiniteIsLeftOutAndCounted) {
    struct Case {
        const char* name;
        QByteArray packet;
        // Where record 0 begins, and how far the next is from it. With these two, the test can
        // place a bad number in any record.
        qsizetype firstRecord;
        qsizetype stride;
        // Every float64 of a record, from the record's first byte.
        std::vector<int> doubles;
    };
    const std::vector<Case> cases = {
        {"multi", RecordPacket(3, 48, 36, 3, 3, {}, {}), 48, 36, {12, 20, 28}},
        {"multi 2", RecordPacket(10, 48, 92, 3, 3, {}, {}), 48, 92, {12, 20, 28}},
        {"probe multi",
         RecordPacket(5, 72, 212, 3, 3, {}, {}),
         72,
         212,
         {16, 24, 32, 128, 136, 144}},
    };
    const double refused[] = {std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    for (const Case& c : cases) {
        for (const int offset : c.doubles) {
            // In a single result such a number refuses the whole packet. Here the packet holds
            // further measurements that are still good, so it is accepted and the bad record alone
            // is lost.
            for (const double value : refused) {
                SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(offset));
                // The middle record of three is the bad one.
                QByteArray bad = c.packet;
                // One stride past the first record is record 1. For "multi" at offset 12 that is
                // 48 + 36 + 12 = 96; for "probe multi" at offset 16 it is 72 + 212 + 16 = 300. A
                // bad record in the middle also shows that decoding does not stop there, since the
                // one after it must be kept.
                bad.replace(c.firstRecord + c.stride + offset, 8, EsWire().Double(value).Data());
                ReceivedPacket decoded;
                ASSERT_TRUE(DecodePacket(bad.constData(), bad.size(), decoded));
                // Starting values that no correct decode gives. If the body is of neither type,
                // both checks below fail.
                qint32 dropped = -1;
                size_t kept = 0;
                if (const auto* multi = std::get_if<MultiMeasurement>(&decoded.body)) {
                    dropped = multi->droppedRecords;
                    kept = multi->records.size();
                } else if (const auto* probe = std::get_if<ProbeMultiResult>(&decoded.body)) {
                    dropped = probe->droppedRecords;
                    kept = probe->records.size();
                }
                // The two numbers add up to the three records sent, so a caller can tell from
                // `droppedRecords` that the list has a gap.
                EXPECT_EQ(dropped, 1);
                EXPECT_EQ(kept, 2u);
            }
        }
    }
}
