#include "kestrane/base/ipaddressfield.h"
#include "support/recordbytes.h"

#include "framework/archive.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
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
    Table, SetFromStringTest,
    ::testing::Values(
        ParseCase{"192.168.0.1", true, {192, 168, 0, 1}}, ParseCase{"0.0.0.0", true, {0, 0, 0, 0}},
        ParseCase{"255.255.255.255", true, {255, 255, 255, 255}},
        ParseCase{" 10. 0.0.7 ", true, {10, 0, 0, 7}}, ParseCase{"10.0.0.x", false, {1, 2, 3, 4}},
        // An octet above 255 is refused, not wrapped to 44.
        ParseCase{"300.1.1.1", false, {1, 2, 3, 4}}, ParseCase{"1.1.1.256", false, {1, 2, 3, 4}},
        // A failure late in the text leaves the first bytes alone.
        ParseCase{"192.168.1", false, {1, 2, 3, 4}}, ParseCase{"1.2.3.4.5", false, {1, 2, 3, 4}},
        ParseCase{"-1.2.3.4", false, {1, 2, 3, 4}}, ParseCase{"1e2.2.3.4", false, {1, 2, 3, 4}},
        ParseCase{"", false, {1, 2, 3, 4}}, ParseCase{"...", false, {1, 2, 3, 4}}));

TEST(IPAddressFieldTest, ArchiveIsItsVersionByteThenTheOctets) {
    const QByteArray bytes = StoreRecord(IPAddressField(192, 168, 0, 13));
    EXPECT_EQ(bytes, QByteArray::fromHex("00c0a8000d"));

    IPAddressField loaded;
    const qint64 left = LoadRecord(bytes, loaded);
    EXPECT_EQ(loaded.GetAsString(), QStringLiteral("192.168.0.13"));
    EXPECT_EQ(left, 0);
}

TEST(IPAddressFieldTest, ReadingTakesFiveBytesWhateverTheVersion) {
    IPAddressField loaded;
    const qint64 left = LoadRecord(QByteArray::fromHex("070a0b0c0dee"), loaded);
    EXPECT_EQ(loaded.GetAsString(), QStringLiteral("10.11.12.13"));
    EXPECT_EQ(left, 1);
}

} // namespace
