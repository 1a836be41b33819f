/*
 * Checks the codec that splits a UDP datagram into text fields and joins fields back into one, and
 * the formatting of numbers as text. Apart from the decoder's upper bounds, the cases stand in
 * tables, one row per input with its expected result or exact error text. What the encoder writes
 * is also decoded again, so a change to the quoting rules on one side alone fails here.
 */
#include "ulvo/hostlink/udpmessagecodec.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Reads the literals as UTF-8, so an expected "Änderung" is the same text the decoder makes of the
// bytes c3 84 and what follows them.
QStringList Fields(std::initializer_list<const char*> texts) {
    QStringList fields;
    for (const char* text : texts)
        fields.append(QString::fromUtf8(text));
    return fields;
}

// A quote has meaning only around a whole field, where a doubled one stands for one quote. Spaces,
// line breaks and a leading byte order mark stay part of the text. Each comma starts another
// field, even an empty one: X,,"", gives X and three empty fields.
TEST(UDPMessageCodec, DecodesFieldsWithSpacesCommasAndQuotes) {
    const struct {
        QByteArray datagram;
        QStringList fields;
    } cases[] = {
        {"PUSH-BTN,MEAS", Fields({"PUSH-BTN", "MEAS"})},
        {"SET-OBS-NAMES,Job 12,\"Left, upper\",P 1",
         Fields({"SET-OBS-NAMES", "Job 12", "Left, upper", "P 1"})},
        {"CUR-MEAS-PROFILE,", Fields({"CUR-MEAS-PROFILE", ""})},
        {"X,\"say \"\"hi\"\"\"", Fields({"X", "say \"hi\""})},
        {"X,,\"\",", Fields({"X", "", "", ""})},
        {"\"STOP\"", Fields({"STOP"})},
        {" A , b ", Fields({" A ", " b "})},
        {"A,line\nbreak\t", Fields({"A", "line\nbreak\t"})},
        {"A,\",\"", Fields({"A", ","})},
        {"\xc3\x84nderung,\xe2\x82\xac 5", Fields({"Änderung", "€ 5"})},
        {"\xef\xbb\xbfX", QStringList{QStringLiteral("\ufeffX")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.datagram.toStdString());
        const UDPDecodeResult result = DecodeUDPMessage(c.datagram);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.fields, c.fields);
        EXPECT_TRUE(result.error.isEmpty());
    }
}

// The reasons count fields from 1, the message kind being field 1. In A,"x"" the doubled quote is
// text, so field 2 is still open at the end. One A and 32 commas make 33 fields, one too many.
TEST(UDPMessageCodec, RefusesMalformedDatagramsWithTheReason) {
    const struct {
        QByteArray datagram;
        const char* error;
    } cases[] = {
        {"", "empty datagram"},
        {",A", "no message kind"},
        {"\"\",A", "no message kind"},
        {"A,b\"c", "quote inside unquoted field 2"},
        {"A,\"open", "field 2 has no closing quote"},
        {"A,\"x\"\"", "field 2 has no closing quote"},
        {"A,\"x\"y", "text after the closing quote of field 2"},
        {"A,\xff", "not valid UTF-8"},
        {"A,\xc3", "not valid UTF-8"},
        {"A,\xed\xa0\x80", "not valid UTF-8"},
        {"A,\xc0\xaf", "not valid UTF-8"},
        {QByteArray(1401, 'A'), "datagram of 1401 bytes, more than 1400"},
        {"A" + QByteArray(32, ','), "more than 32 fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.datagram.left(40).toStdString());
        const UDPDecodeResult result = DecodeUDPMessage(c.datagram);
        EXPECT_FALSE(result.ok);
        // Fields read before the fault are not handed out either: A,b"c yields no "A".
        EXPECT_TRUE(result.fields.isEmpty());
        EXPECT_EQ(result.error.toStdString(), c.error);
    }
}

TEST(UDPMessageCodec, AcceptsTheBoundsExactly) {
    EXPECT_TRUE(DecodeUDPMessage(QByteArray(1400, 'A')).ok);
    // 31 commas separate 32 fields, the last 31 of them empty.
    const UDPDecodeResult full = DecodeUDPMessage("A" + QByteArray(31, ','));
    ASSERT_TRUE(full.ok);
    EXPECT_EQ(full.fields.size(), 32);
}

// Only a comma or a quote in the text calls for quoting; a line break or an empty field goes out
// bare.
TEST(UDPMessageCodec, WritesTheShortestDatagram) {
    const struct {
        QStringList fields;
        QByteArray datagram;
    } cases[] = {
        {Fields({"PUSH-BTN", "MEAS"}), "PUSH-BTN,MEAS"},
        {Fields({"SET-OBS-NAMES", "Job 12", "Left, upper", "P 1"}),
         "SET-OBS-NAMES,Job 12,\"Left, upper\",P 1"},
        {Fields({"CUR-MEAS-PROFILE", ""}), "CUR-MEAS-PROFILE,"},
        {Fields({"X", "say \"hi\""}), "X,\"say \"\"hi\"\"\""},
        {Fields({"A", "line\nbreak"}), "A,line\nbreak"},
        {Fields({"Änderung"}), "\xc3\x84nderung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.datagram.toStdString());
        QByteArray datagram;
        ASSERT_TRUE(EncodeUDPMessage(c.fields, datagram));
        EXPECT_EQ(datagram, c.datagram);
        EXPECT_EQ(DecodeUDPMessage(datagram).fields, c.fields);
    }
}

TEST(UDPMessageCodec, RefusesToWriteBeyondTheBounds) {
    const struct {
        QStringList fields;
        const char* error;
    } cases[] = {
        {QStringList(), "no message kind"},
        {Fields({"", "A"}), "no message kind"},
        {QStringList(33, QStringLiteral("A")), "33 fields, more than 32"},
        {QStringList{QString(1401, QLatin1Char('A'))}, "datagram of 1401 bytes, more than 1400"},
        // Quoting makes 1399 characters 1401 bytes.
        {QStringList{QStringLiteral("A,") + QString(1397, QLatin1Char('A'))},
         "datagram of 1401 bytes, more than 1400"},
        // 700 two-byte characters and one more byte.
        {QStringList{QString(700, QChar(0xe9)) + QLatin1Char('A')},
         "datagram of 1401 bytes, more than 1400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // Filled beforehand to show that a refusal leaves the caller's buffer as it was.
        QByteArray datagram("untouched");
        QString error;
        EXPECT_FALSE(EncodeUDPMessage(c.fields, datagram, &error));
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(datagram, "untouched");
    }
    QByteArray datagram;
    // These 32 fields take only 63 bytes, so the field count alone is at its limit.
    EXPECT_TRUE(EncodeUDPMessage(QStringList(32, QStringLiteral("A")), datagram));
    EXPECT_TRUE(EncodeUDPMessage({QString(1400, QLatin1Char('A'))}, datagram));
}

// Large values get no exponent, and 1e-7 rounds to zero.
TEST(UDPMessageCodec, FormatsStreamNumbersWithSixDecimals) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {-1.0, "-1.000000"},
        {12.3456, "12.345600"},
        {0.0, "0.000000"},
        {1e-7, "0.000000"},
        {-2.25, "-2.250000"},
        {1234567.125, "1234567.125000"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatUDPNumber(c.value).toStdString(), c.text);
    }
}

} // namespace
