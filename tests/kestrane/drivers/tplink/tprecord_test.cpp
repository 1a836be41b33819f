/*
 * Checks that TPRecord lays out commands byte for byte: the name, then a '/' and the raw
 * little-endian value for each parameter, then one closing 0 byte. Build feeds a list of typed
 * values to the record, while Bytes and Field put together the expected array independently of it.
 * The size limit is checked with a record that fills it exactly.
 */
#include "kestrane/drivers/tplink/tprecord.h"

#include <gtest/gtest.h>

#include <QList>
#include <cmath>
#include <cstring>
#include <variant>

namespace {

// Takes ints so that bytes above 0x7F, such as 0x9C, can be listed without narrowing errors; the
// cast keeps their low 8 bits.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The raw bytes of a value on this (little-endian) machine, with its '/'.
template <typename T> QByteArray Field(T value) {
    QByteArray out(1, '/');
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
    return out;
}

using Value = std::variant<double, qint32, quint16>;

// The type held by the variant picks the call and so the width on the wire: 8 bytes for a double,
// 4 for a qint32, 2 for a quint16. A case must therefore spell out the integer type, since the
// same number in another type gives different bytes.
TPRecord Build(const char* name, const QList<Value>& values) {
    TPRecord record(name);
    for (const Value& v : values) {
        if (const auto* d = std::get_if<double>(&v))
            record.Double(*d);
        else if (const auto* i = std::get_if<qint32>(&v))
            record.Int(*i);
        else
            record.Word(std::get<quint16>(v));
    }
    return record;
}

} // namespace

TEST(TPRecordTest, EveryCommandOfTheLinkByteExact) {
    // Angles are written in degrees and sent in radians. Both the value and the expected bytes use
    // the same expression, so they agree to the last bit.
    const double dtr = M_PI / 180.0;
    struct Case {
        const char* name;
        QList<Value> values;
        int size;
        QByteArray bytes;
    };
    // Sizes count the name, the parameters with their '/' and the closing 0. C_SETCONFIG is 11 + 5
    // + 5 + 9 + 1 = 31. Commands without parameters pass a length one above the name's to take in
    // the literal's own 0 byte.
    const Case cases[] = {
        {"T_PARK", {}, 7, QByteArray("T_PARK", 7)},
        {"T_STATUS", {}, 9, QByteArray("T_STATUS", 9)},
        {"D_HWCFG", {}, 8, QByteArray("D_HWCFG", 8)},
        {"C_SETCONFIG",
         {qint32(1), qint32(102), 1.0},
         31,
         "C_SETCONFIG" +
             Bytes({'/', 1, 0, 0, 0, '/', 102, 0, 0, 0, '/', 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0})},
        {"T_POSHZV",
         {-10.0 * dtr, 85.0 * dtr, 0.0015, quint16(0x0024), 40.0, 0.4, 0.0},
         66,
         "T_POSHZV" + Field(-10.0 * dtr) + Field(85.0 * dtr) + Field(0.0015) +
             Bytes({'/', 0x24, 0x00}) + Field(40.0) + Field(0.4) + Field(0.0) + Bytes({0})},
        {"T_CHANGEFACE",
         {0.0005, quint16(1), 10.0, 0.0254},
         43,
         "T_CHANGEFACE" + Field(0.0005) + Bytes({'/', 1, 0}) + Field(10.0) + Field(0.0254) +
             Bytes({0})},
        {"T_MOVEHZV",
         {qint32(-100), qint32(50), qint32(6)},
         25,
         "T_MOVEHZV" + Bytes({'/', 0x9C, 0xFF, 0xFF, 0xFF, '/', 50, 0, 0, 0, '/', 6, 0, 0, 0, 0})},
        {"C_SETDIST", {1.5}, 19, "C_SETDIST" + Field(1.5) + Bytes({0})},
        {"C_SETTARGET",
         {qint32(2), 0.0, 0.0127, 0.0},
         44,
         "C_SETTARGET" + Bytes({'/', 2, 0, 0, 0}) + Field(0.0) + Field(0.0127) + Field(0.0) +
             Bytes({0})},
        {"M_START",
         {qint32(1000), quint16(1)},
         16,
         "M_START" + Bytes({'/', 0xE8, 0x03, 0, 0, '/', 1, 0, 0})},
        {"M_GET", {qint32(1)}, 11, "M_GET" + Bytes({'/', 1, 0, 0, 0, 0})},
        {"C_REFRACTION",
         {1.00027, 1.000271},
         31,
         "C_REFRACTION" + Field(1.00027) + Field(1.000271) + Bytes({0})},
        {"C_BOOT",
         {qint32(2), qint32(44)},
         17,
         "C_BOOT" + Bytes({'/', 2, 0, 0, 0, '/', 44, 0, 0, 0, 0})},
    };
    for (const Case& c : cases) {
        const TPRecord record = Build(c.name, c.values);
        EXPECT_EQ(record.Size(), c.size) << c.name;
        EXPECT_EQ(record.Bytes(), c.bytes) << c.name;
        // Checks the table itself, so a mistyped size or expected array is told apart from a wrong
        // record.
        EXPECT_EQ(c.bytes.size(), c.size) << c.name;
    }
}

TEST(TPRecordTest, TheLongestRecordFits) {
    // The longest calibration page: a 7-byte name and 221 bytes of parameters.
    TPRecord record("C_CALIB");
    // A double costs 9 bytes with its '/', so 24 of them make 216, and the number after them adds
    // 5 to reach 221.
    for (int i = 0; i < 24; ++i)
        record.Double(i);
    record.Int(7);
    EXPECT_EQ(record.Size(), 7 + 24 * 9 + 5 + 1);
    // Equality, not just an upper bound: 7 + 221 + 1 = 229 must fill the record to its limit, with
    // the closing 0 included.
    EXPECT_EQ(record.Size(), TPRecord::kMaxSize);
    EXPECT_EQ(record.Data()[record.Size() - 1], '\0');
}
