// The scanner service's records read without state: point records and the
// values of result chunks, byte for byte, and chunks that do not fit.
#include "kestrane/drivers/lmf9x0/rdscodec.h"
#include "support/recordbytes.h"
#include "vendor/rds/rdsservice.h"

#include <gtest/gtest.h>
#include <limits>

using Ruvav::Rds::Api::ValueType;
using Ruvav::Rds::Sim::Service;

using namespace RecordBytes;

namespace {

// The list holds ints because values above 127, such as 0xF8, could not be brace-initialised as
// signed chars without a narrowing error.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int v : values)
        bytes += Byte(v);
    return bytes;
}

} // namespace

TEST(RdsCodecTest, APointRecordHoldsItsCoordinatesAtBytes12To35) {
    // A record is 12 leading bytes and three 8-byte doubles, 36 in all. The filler is not zero, so
    // a read that starts too early picks up 0x55 bytes and gives another value.
    QByteArray record(36, '\x55');
    // 1.5, -2.0 and 1000.25 as little-endian doubles.
    record.replace(12, 8, Bytes({0, 0, 0, 0, 0, 0, 0xF8, 0x3F}));
    record.replace(20, 8, Bytes({0, 0, 0, 0, 0, 0, 0x00, 0xC0}));
    record.replace(28, 8, Bytes({0, 0, 0, 0, 0, 0x42, 0x8F, 0x40}));
    // Ties the Double helper to bytes written out by hand, since later tests build their input
    // with it.
    ASSERT_EQ(record.mid(12, 8), Double(1.5));
    const RdsCodec::ScanPoint point = RdsCodec::ReadPoint(record.constData(), 0);
    EXPECT_EQ(point.x, 1.5);
    EXPECT_EQ(point.y, -2.0);
    EXPECT_EQ(point.z, 1000.25);
    // Compared from byte 12 on, because the leading bytes here are only filler and need not match
    // the service's.
    EXPECT_EQ(Service::PointRecords({{1.5, -2.0, 1000.25}}).mid(12), record.mid(12));
}

TEST(RdsCodecTest, TheServicesRecordsReadBackInOrder) {
    const QByteArray records = Service::PointRecords({{1, 2, 3}, {4, 5, 6}, {-7, 8.5, 9}});
    ASSERT_EQ(records.size(), 3 * 36);
    // Index 2 starts at byte 72, so its coordinates lie at bytes 84 to 107.
    const RdsCodec::ScanPoint last = RdsCodec::ReadPoint(records.constData(), 2);
    EXPECT_EQ(last.x, -7.0);
    EXPECT_EQ(last.y, 8.5);
    EXPECT_EQ(last.z, 9.0);
}

TEST(RdsCodecTest, EveryStepthRecordIsTakenAndOnlyFinitePointsAreKept) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    // x numbers the record; records 2 and 4 hold a coordinate that is not finite.
    const QByteArray records = Service::PointRecords(
        {{0, 0, 0}, {1, 0, 0}, {2, kNaN, 0}, {3, 0, 0}, {4, 0, -kInf}, {5, 0, 0}, {6, 0, 0}});
    struct Case {
        int step;
        std::vector<double> kept;
    };
    // The step counts records before the finite check. Step 2 visits 0, 2, 4 and 6 and drops 2 and
    // 4, leaving 0 and 6; filtering first would have left 0, 3 and 6. Steps 0 and -4 act as 1, and
    // step 9 passes the seventh record at once, so only the first is kept.
    for (const Case& c : {Case{1, {0, 1, 3, 5, 6}}, Case{2, {0, 6}}, Case{3, {0, 3, 6}},
                          Case{0, {0, 1, 3, 5, 6}}, Case{-4, {0, 1, 3, 5, 6}}, Case{9, {0}}}) {
        SCOPED_TRACE(c.step);
        const std::vector<RdsCodec::ScanPoint> points =
            RdsCodec::ReadFinitePoints(records.constData(), 7, c.step);
        std::vector<double> xs;
        for (const RdsCodec::ScanPoint& p : points)
            xs.push_back(p.x);
        // x is finite in every record, so it still names the record where y or z is not.
        EXPECT_EQ(xs, c.kept);
    }
}

TEST(RdsCodecTest, AChunkFitsOnlyWhenItsCountedRecordsLieInItsBytes) {
    struct Case {
        int count;
        qsizetype size;
        bool fits;
    };
    // Three records need 108 bytes: 107 are refused, while 200 pass because surplus bytes do no
    // harm. A count of zero or less is refused whatever the size. The largest int times 36 would
    // overflow an int, so the check must not form that product in 32 bits.
    for (const Case& c : {Case{1, 36, true}, Case{3, 108, true}, Case{3, 107, false},
                          Case{3, 200, true}, Case{0, 36, false}, Case{-1, 36, false},
                          Case{1, 0, false}, Case{std::numeric_limits<int>::max(), 36, false}}) {
        SCOPED_TRACE(testing::Message() << c.count << " in " << c.size);
        EXPECT_EQ(RdsCodec::PointChunkFits(c.count, c.size), c.fits);
    }
}

TEST(RdsCodecTest, AResultValueIsReadByItsTypeOrRefusedWhenItDoesNotFit) {
    // The type comes as a plain number so that the table can also pass 9, which the decoder has to
    // refuse.
    const auto chunk = [](quint32 type, const QByteArray& value) {
        return Service::ResultChunk(ValueType(type), value);
    };
    // 32 bytes; the rows cut it to 8, 7 and 31 to get a whole double and values one byte short.
    const QByteArray four = Double(6.0) + Double(1.0) + Double(0.0) + Double(3.0);
    struct Case {
        const char* name;
        QByteArray chunk;
        // No value means the chunk was refused. An empty string is a successful read of empty
        // text, so the two must stay apart.
        std::optional<QString> value;
    };
    // Wide text is two-byte units closed by a zero unit: '6' and '.' without that unit are
    // refused, as are three bytes, which end inside a unit. Doubles are printed with six decimals
    // and joined by commas. Type 5 needs no value bytes and yields a fixed text.
    const Case cases[] = {
        {"wide text", chunk(1, Service::WideText(QStringLiteral("6.2.0"))),
         QStringLiteral("6.2.0")},
        {"empty wide text", chunk(1, Bytes({0, 0})), QString()},
        {"wide text without its zero", chunk(1, Bytes({'6', 0, '.', 0})), std::nullopt},
        {"wide text cut in a unit", chunk(1, Bytes({'6', 0, 0})), std::nullopt},
        {"integer", chunk(2, Int32(10)), QStringLiteral("10")},
        {"negative integer", chunk(2, Int32(-1)), QStringLiteral("-1")},
        {"integer short of a byte", chunk(2, Bytes({10, 0, 0})), std::nullopt},
        {"double", chunk(3, four.left(8)), QStringLiteral("6.000000")},
        {"double short", chunk(3, four.left(7)), std::nullopt},
        {"four doubles", chunk(4, four), QStringLiteral("6.000000,1.000000,0.000000,3.000000")},
        {"four doubles short", chunk(4, four.left(31)), std::nullopt},
        {"log only", chunk(5, QByteArray()), QStringLiteral("Please check log for result")},
        {"unknown type", chunk(9, four), std::nullopt},
        {"header only", chunk(2, QByteArray()), std::nullopt},
        {"shorter than the header", QByteArray(47, '\0'), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RdsCodec::DecodeResultValue(c.chunk), c.value);
    }
}
