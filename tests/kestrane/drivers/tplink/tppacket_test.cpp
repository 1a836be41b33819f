/*
 * Builds replies by hand and checks how TPReply reads them: the name and its class, error codes,
 * and the decoded status, hardware, position, nivel and measurement replies. Packet wraps a byte
 * array as a TPPacket, Put writes a number at a fixed offset, and the FakeTPController builders
 * supply ready-made error, position and measurement packets. Fields sit at fixed byte offsets, so
 * the numbers used here are the layout the decoders must agree with. Several tests keep the bytes
 * and lower only the received count, which shows that reading ends at what arrived and not at what
 * the buffer holds.
 */
#include "kestrane/drivers/tplink/tppacket.h"

#include "support/tplink/faketpcontroller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>

namespace {

// The copy is not limited to the size of packet.bytes, so the caller's bytes must fit in it. Tests
// that need a cut-off packet lower received afterwards and leave the bytes in place.
TPPacket Packet(const QByteArray& bytes) {
    TPPacket packet;
    std::memcpy(packet.bytes.data(), bytes.constData(), size_t(bytes.size()));
    packet.received = int(bytes.size());
    return packet;
}

// Grows the block with zeros when the value reaches past its end, so a skipped separator byte is
// left as 0. The type T decides how many bytes are written, in the machine's own byte order, and
// memcpy allows offsets that are not aligned, such as 9 or 13.
template <typename T> void Put(QByteArray& block, int offset, T value) {
    if (block.size() < offset + int(sizeof value))
        block.resize(offset + int(sizeof value), '\0');
    std::memcpy(block.data() + offset, &value, sizeof value);
}

} // namespace

TEST(TPReplyTest, ClassOfEveryName) {
    struct Case {
        QByteArray text;
        int replyClass;
    };
    // Class 0 stands for a name that has no class. Matching is case-sensitive, so "t_status/" gets
    // 0, and "MEAS" gets 0 because without a separator its name is empty.
    const Case cases[] = {
        {"MEAS/", 1},
        {"U_GOODNEWS/", 26},
        {"T_POSHZV/", 101},
        {"T_MOVEHZV/", 102},
        {"T_STATUS/", 105},
        {"T_CHANGEFACE/", 106},
        {"C_LANCHECK/", 202},
        {"C_GETTIME/", 210},
        {"M_GET/", 301},
        {"D_HWCFG/", 401},
        {"M_NIVEL/", 501},
        {"C_BOOT/", 601},
        {"C_CALIB/", 602},
        {"C_SETDIST/", 0},
        {"C_RESET/", 0},
        {"C_INIT:ok", 0},
        {"X_UNLISTED/", 0},
        {"t_status/", 0},
        {"T_STATUS:done", 105},
        // The '/' wins over an earlier ':'.
        {"A:B/", 0},
        {"MEAS", 0},
        {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPReply::Classify(TPReply::Name(Packet(c.text))), c.replyClass) << c.text.data();
}

TEST(TPReplyTest, NamesAreReadUpToTheFirstZeroAndTheReceivedBytes) {
    EXPECT_EQ(TPReply::Name(Packet("A:B/")), "A:B");
    // With no '/' in the text, the ':' ends the name.
    EXPECT_EQ(TPReply::Name(Packet("M_GET:x")), "M_GET");
    // Neither separator before the 0 byte: no name, even with one after it.
    EXPECT_EQ(TPReply::Name(Packet(QByteArray("MEAS\0/x", 7))), "");
    // Text needs no separator, so it still returns what stands before the 0 byte when Name finds
    // nothing.
    EXPECT_EQ(TPReply::Text(Packet(QByteArray("MEAS\0/x", 7))), "MEAS");
    TPPacket cut = Packet("T_STATUS/");
    // Only "T_ST" counts as received. The '/' is still in the buffer at byte 8 but must not be
    // found.
    cut.received = 4;
    EXPECT_EQ(TPReply::Name(cut), "");
}

TEST(TPReplyTest, ErrorPacketsAndTheirCodes) {
    EXPECT_TRUE(TPReply::IsError(Packet(FakeTPController::ErrorPacket(701))));
    EXPECT_EQ(TPReply::ErrorCode(Packet(FakeTPController::ErrorPacket(701))), 701);
    EXPECT_EQ(TPReply::ErrorCode(Packet(FakeTPController::ErrorPacket(-5))), -5);
    // "ERROR" inside another packet's text.
    QByteArray meas("MEAS/ERROR:");
    // "MEAS/" takes 5 bytes and "ERROR:" 6, so the code starts at byte 11. ErrorCode must
    // therefore look for it relative to where "ERROR" stands, not at a fixed offset.
    Put<qint32>(meas, 11, 133);
    EXPECT_TRUE(TPReply::IsError(Packet(meas)));
    EXPECT_EQ(TPReply::ErrorCode(Packet(meas)), 133);
    // The code would lie past the received bytes.
    for (int cut = 5; cut < 10; ++cut) {
        TPPacket packet = Packet(FakeTPController::ErrorPacket(702));
        packet.received = cut;
        EXPECT_EQ(TPReply::ErrorCode(packet), 0) << cut;
    }
    // "ERROR" after the first 0 byte is not in the text.
    EXPECT_FALSE(TPReply::IsError(Packet(QByteArray("MEAS/\0ERROR", 11))));
    EXPECT_FALSE(TPReply::IsError(Packet("ERRO")));
}

TEST(TPReplyTest, StatusReply) {
    QByteArray block("T_STATUS/");
    Put<qint32>(block, 9, 4);
    // The last field is a 4-byte number at 35, so 39 bytes is the shortest complete status reply.
    block.resize(39, '\0');
    block[14] = 1;
    // A 2 here, where the other set flags hold 1, shows that a flag byte need not be exactly 1 to
    // read as true.
    block[15] = 2;
    block[17] = 1;
    block[18] = 1;
    block[20] = 1;
    block[21] = 0;
    Put<qint32>(block, 35, 2);
    const auto status = TPReply::DecodeStatus(Packet(block));
    ASSERT_TRUE(status);
    EXPECT_EQ(status->trackingState, 4);
    EXPECT_TRUE(status->onRetro);
    EXPECT_TRUE(status->validDistance);
    EXPECT_TRUE(status->started);
    EXPECT_TRUE(status->calibrationSet);
    EXPECT_TRUE(status->motorsOn);
    EXPECT_FALSE(status->encoderError);
    EXPECT_EQ(status->laserState, 2);
}

// A reply that ends before its last field is refused whole: none of its
// fields is read as 0.
TEST(TPReplyTest, RepliesShorterThanTheirLastFieldAreRefused) {
    QByteArray status("T_STATUS/");
    Put<qint32>(status, 9, 4);
    // Filling with 1 instead of 0 keeps the unset bytes from looking like fields that were read as
    // 0.
    status.resize(39, '\1');
    Put<qint32>(status, 35, 2);
    QByteArray config("D_HWCFG/");
    for (int i = 0; i < 11; ++i) {
        // The name takes 8 bytes and a number with its '/' takes 5, so the eleventh number starts
        // at 8 + 5 * 10 = 58 and ends at 62. The '/' after it is not needed for decoding, which is
        // why whole is 62 and not 63.
        Put<qint32>(config, 8 + 5 * i, i + 1);
        config.append('/');
    }
    QByteArray get("M_GET/");
    // Put leaves the separator bytes at 14 and 23 as 0, so decoding has to rely on the offsets and
    // not on finding a '/'.
    Put(get, 6, 0.5);
    Put(get, 15, 1.25);
    Put(get, 24, 3.75);
    QByteArray nivel("M_NIVEL/");
    Put<qint32>(nivel, 8, 0);
    Put(nivel, 13, 0.0001);
    Put(nivel, 22, -0.0002);
    Put(nivel, 31, 21.5);
    const struct {
        const char* reply;
        QByteArray bytes;
        // The number of bytes up to the end of the last field, which is the smallest count that
        // decodes.
        int whole;
        std::function<bool(const TPPacket&)> decodes;
    } cases[] = {
        {"status", status, 39, [](const TPPacket& p) { return bool(TPReply::DecodeStatus(p)); }},
        {"config", config, 62,
         [](const TPPacket& p) { return bool(TPReply::DecodeHardwareConfig(p)); }},
        {"position", get, 32, [](const TPPacket& p) { return bool(TPReply::DecodePosition(p)); }},
        {"nivel", nivel, 39, [](const TPPacket& p) { return bool(TPReply::DecodeNivel(p)); }},
    };
    for (const auto& c : cases) {
        // The loop below sets received as high as whole, so the sample must really hold that many
        // bytes.
        ASSERT_GE(c.bytes.size(), c.whole) << c.reply;
        for (int received = 0; received <= c.whole; ++received) {
            TPPacket packet = Packet(c.bytes);
            // The complete reply stays in the buffer, so a decoder that ignored received would
            // succeed too early and fail this test.
            packet.received = received;
            EXPECT_EQ(c.decodes(packet), received == c.whole) << c.reply << " " << received;
        }
    }
}

TEST(TPReplyTest, HardwareConfigReply) {
    QByteArray block("D_HWCFG/");
    // The second number packs three fields: the low byte is the controller type 3, the next byte
    // the processor type 2, and the upper 16 bits the clock 733. Eleven numbers on the wire thus
    // give thirteen fields.
    const qint32 values[] = {
        12345, (733 << 16) | (2 << 8) | 3, 6, 101, 202, 303, 404, 55555, 1, 505, 777};
    for (int i = 0; i < 11; ++i) {
        Put<qint32>(block, 8 + 5 * i, values[i]);
        // The '/' fills the byte just before the next offset: the first number covers 8 to 11, the
        // '/' is 12, and the next number starts at 13.
        block.append('/');
    }
    const auto config = TPReply::DecodeHardwareConfig(Packet(block));
    ASSERT_TRUE(config);
    EXPECT_EQ(config->serialNumber, 12345);
    EXPECT_EQ(config->controllerType, 3);
    EXPECT_EQ(config->processorType, 2);
    EXPECT_EQ(config->clockMHz, 733);
    EXPECT_EQ(config->sensorType, 6);
    EXPECT_EQ(config->bootDriverRevision, 101);
    EXPECT_EQ(config->trackerFirmwareRevision, 202);
    EXPECT_EQ(config->laserFirmwareRevision, 303);
    EXPECT_EQ(config->admFirmwareRevision, 404);
    EXPECT_EQ(config->admSerialNumber, 55555);
    EXPECT_EQ(config->camera, 1);
    EXPECT_EQ(config->nivelFirmwareRevision, 505);
    EXPECT_EQ(config->nivelSerialNumber, 777);
}

TEST(TPReplyTest, PositionAndNivelReplies) {
    QByteArray get("M_GET/");
    Put(get, 6, 0.5);
    // A double takes 8 bytes and its '/' one, so the fields start 9 bytes apart, at 6, 15 and 24.
    get.append('/');
    Put(get, 15, 1.25);
    get.append('/');
    Put(get, 24, 3.75);
    const auto position = TPReply::DecodePosition(Packet(get));
    ASSERT_TRUE(position);
    // Exact comparison is right here because the eight bytes are carried over without any
    // arithmetic.
    EXPECT_EQ(position->horizontal, 0.5);
    EXPECT_EQ(position->vertical, 1.25);
    EXPECT_EQ(position->range, 3.75);

    QByteArray nivel("M_NIVEL/");
    Put<qint32>(nivel, 8, 1);
    nivel.append('/');
    Put(nivel, 13, 0.0001);
    nivel.append('/');
    Put(nivel, 22, -0.0002);
    nivel.append('/');
    Put(nivel, 31, 21.5);
    const auto reading = TPReply::DecodeNivel(Packet(nivel));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->state, 1);
    EXPECT_EQ(reading->x, 0.0001);
    EXPECT_EQ(reading->y, -0.0002);
    EXPECT_EQ(reading->temperature, 21.5);
}

// A number that is not finite is never a position, a tilt or a point.
TEST(TPReplyTest, NumbersThatAreNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const double bad : {nan, inf, -inf}) {
        for (const int offset : {6, 15, 24}) {
            QByteArray get("M_GET/");
            Put(get, 6, 0.5);
            Put(get, 15, 1.25);
            Put(get, 24, 3.75);
            // Overwrites one of the three good values, so a refusal can only come from that field.
            Put(get, offset, bad);
            EXPECT_FALSE(TPReply::DecodePosition(Packet(get))) << bad << " at " << offset;
        }
        for (const int offset : {13, 22, 31}) {
            QByteArray nivel("M_NIVEL/");
            Put<qint32>(nivel, 8, 0);
            Put(nivel, 13, 0.0001);
            Put(nivel, 22, 0.0002);
            Put(nivel, 31, 20.0);
            Put(nivel, offset, bad);
            EXPECT_FALSE(TPReply::DecodeNivel(Packet(nivel))) << bad << " at " << offset;
        }
        // The three bad records stand between two good ones. Both good ones must come out, so a
        // bad record is skipped alone and does not end the reading or refuse the packet.
        const QByteArray meas = FakeTPController::MeasPacket({{'0', 0.1, 1.5, 2.0},
                                                              {'0', bad, 1.5, 2.0},
                                                              {'0', 0.1, bad, 2.0},
                                                              {'0', 0.1, 1.5, bad},
                                                              {'0', 0.2, 1.6, 2.5}});
        std::vector<TPReply::MeasRecord> records;
        TPReply::DecodeMeas(Packet(meas), records);
        ASSERT_EQ(records.size(), 2u) << bad;
        EXPECT_EQ(records[0].horizontal, 0.1);
        EXPECT_EQ(records[1].horizontal, 0.2);
    }
}

TEST(TPReplyTest, MeasPointsKeepOnlyRangesATrackerCanReach) {
    // Up to a kilometre a point is kept; above zero is needed, and beyond a
    // kilometre no tracker of the family measured it.
    const QByteArray meas = FakeTPController::MeasPacket({{'0', 0.1, 1.5, 1000.0},
                                                          {'0', 0.1, 1.5, 1000.001},
                                                          {'0', 0.1, 1.5, 1.0e300},
                                                          {'0', 0.1, 1.5, -0.0},
                                                          {'0', 0.2, 1.6, 1.0e-6}});
    std::vector<TPReply::MeasRecord> records;
    TPReply::DecodeMeas(Packet(meas), records);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].range, 1000.0);
    EXPECT_EQ(records[1].range, 1.0e-6);
}

TEST(TPReplyTest, MeasRecordsAsFarAsTheyArrived) {
    const QByteArray block =
        FakeTPController::MeasPacket({{'0', 0.1, 1.5, 2.0}, {'7', 0.2, 1.6, 2.1}, {'4', 0, 0, 0}});
    // The header takes 15 bytes, with the record count at byte 10, and a record takes 33.
    ASSERT_EQ(block.size(), 15 + 3 * 33);
    std::vector<TPReply::MeasRecord> records;
    TPReply::DecodeMeas(Packet(block), records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, '0');
    EXPECT_EQ(records[0].horizontal, 0.1);
    EXPECT_EQ(records[0].vertical, 1.5);
    EXPECT_EQ(records[0].range, 2.0);
    EXPECT_EQ(records[1].kind, '7');
    // This record has range 0 and is kept, while a '0' record with no range above zero is dropped,
    // so the range rule must not be applied to kind '4'.
    EXPECT_EQ(records[2].kind, '4');

    // A count above what arrived reads only the records present; a record
    // whose range arrived is present even without its unread tail.
    QByteArray overCounted = block;
    Put<qint32>(overCounted, 10, 1000);
    for (int received = 0; received <= block.size(); ++received) {
        TPPacket packet = Packet(overCounted);
        packet.received = received;
        // The same vector is used for all lengths, so DecodeMeas has to replace its contents;
        // appending would make the counts too high.
        TPReply::DecodeMeas(packet, records);
        // A record needs its first 25 bytes, the kind and three doubles, so the first is complete
        // at 15 + 25 = 40 and later ones follow every 33 bytes. With 72 received (72 - 40) / 33 +
        // 1 gives 1, with 73 it gives 2, and with 106 it gives 3.
        const int expected = received < 40 ? 0 : std::min(3, (received - 40) / 33 + 1);
        EXPECT_EQ(int(records.size()), expected) << received;
    }
    // A negative count reads nothing.
    QByteArray negative = block;
    Put<qint32>(negative, 10, -1);
    // The vector still holds three records from the loop above, so it is empty afterwards only if
    // the call clears it.
    TPReply::DecodeMeas(Packet(negative), records);
    EXPECT_TRUE(records.empty());
}

// A position with range 0 is the head's direction without a distance; a
// negative range or one beyond reach is no position.
// A range of 0 or below is the head's direction without a distance, read
// as range 0; a range above 0 must be one a beam travelled.
TEST(TPReplyTest, PositionsReadRangesOfZeroOrBelowAsNoDistanceAndRefuseImpossibleOnes) {
    // Finite ranges below zero are kept and read as 0, but minus infinity is refused, so the check
    // for finite numbers has to come before the rule for zero or below. The read value matters
    // only where kept is true.
    const struct {
        double range;
        bool kept;
        double read;
    } cases[] = {{0.0, true, 0.0},
                 {-0.0, true, 0.0},
                 {2.5, true, 2.5},
                 {1000.0, true, 1000.0},
                 {-1.0e-9, true, 0.0},
                 {-3.5, true, 0.0},
                 {1000.001, false, 0.0},
                 {1.0e300, false, 0.0},
                 {-std::numeric_limits<double>::infinity(), false, 0.0},
                 {std::numeric_limits<double>::quiet_NaN(), false, 0.0}};
    for (const auto& c : cases) {
        const auto position =
            TPReply::DecodePosition(Packet(FakeTPController::PositionPacket(0.5, 1.25, c.range)));
        EXPECT_EQ(bool(position), c.kept) << c.range;
        if (position) {
            EXPECT_EQ(position->horizontal, 0.5);
            EXPECT_EQ(position->range, c.read) << c.range;
        }
    }
}
