/*
 * Checks how IPAddressField reads dotted text and how it is archived. The parsing cases run as one
 * parameterised test that starts from a known address, so a refused text can be seen to leave that
 * address alone. The archive tests compare the record with bytes written by hand and count the
 * bytes a load leaves unread.
 */
#include "kestrane/base/ipaddressfield.h"
#include "support/recordbytes.h"

#include "framework/archive.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The name becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
struct ParseCase {
    const char* name;
    const char* text;
    bool ok;
    IPAddressField expected; // the address after the call, from 1.2.3.4
};

class SetFromStringTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(SetFromStringTest, ParsesOrLeavesAddressUnchanged) {
    const ParseCase& c = GetParam();
    IPAddressField address(1, 2, 3, 4);
    EXPECT_EQ(address.SetFromString(QString::fromLatin1(c.text)), c.ok) << c.text;
    EXPECT_EQ(address.GetAsString(), c.expected.GetAsString()) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SetFromStringTest,
    ::testing::Values(ParseCase{"Private", "192.168.0.1", true, {192, 168, 0, 1}},
                      ParseCase{"AllZero", "0.0.0.0", true, {0, 0, 0, 0}},
                      ParseCase{"AllOnes", "255.255.255.255", true, {255, 255, 255, 255}},
                      ParseCase{"SpacesAroundOctets", " 10. 0.0.7 ", true, {10, 0, 0, 7}},
                      ParseCase{"LetterOctet", "10.0.0.x", false, {1, 2, 3, 4}},
                      // An octet above 255 is refused, not wrapped to 44.
                      ParseCase{"FirstOctetAbove255", "300.1.1.1", false, {1, 2, 3, 4}},
                      ParseCase{"LastOctetAbove255", "1.1.1.256", false, {1, 2, 3, 4}},
                      // A failure late in the text leaves the first bytes alone.
                      ParseCase{"ThreeOctets", "192.168.1", false, {1, 2, 3, 4}},
                      ParseCase{"FiveOctets", "1.2.3.4.5", false, {1, 2, 3, 4}},
                      ParseCase{"NegativeOctet", "-1.2.3.4", false, {1, 2, 3, 4}},
                      ParseCase{"ExponentOctet", "1e2.2.3.4", false, {1, 2, 3, 4}},
                      ParseCase{"Empty", "", false, {1, 2, 3, 4}},
                      ParseCase{"DotsOnly", "...", false, {1, 2, 3, 4}}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(IPAddressFieldTest, ArchiveIsItsVersionByteThenTheOctets) {
    const QByteArray bytes = StoreRecord(IPAddressField(192, 168, 0, 13));
    // 00 is the version, then c0 is 192, a8 is 168, 00 is 0 and 0d is 13.
    EXPECT_EQ(bytes, QByteArray::fromHex("00c0a8000d"));

    IPAddressField loaded;
    const qint64 left = LoadRecord(bytes, loaded);
    EXPECT_EQ(loaded.GetAsString(), QStringLiteral("192.168.0.13"));
    EXPECT_EQ(left, 0);
}

TEST(IPAddressFieldTest, ReadingTakesFiveBytesWhateverTheVersion) {
    IPAddressField loaded;
    // The version byte is 07 here, and the octets 0a 0b 0c 0d are still read after it. The sixth
    // byte, ee, belongs to whatever follows and must stay unread, hence one byte left.
    const qint64 left = LoadRecord(QByteArray::fromHex("070a0b0c0dee"), loaded);
    EXPECT_EQ(loaded.GetAsString(), QStringLiteral("10.11.12.13"));
    EXPECT_EQ(left, 1);
}

} // namespace
