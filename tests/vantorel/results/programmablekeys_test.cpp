#include "vantorel/results/programmablekeys.h"

#include "support/recordbytes.h"

#include <gtest/gtest.h>

namespace {

const int kDefaultCodes[] = {12, 13, 1, 5, 14, 15, 3, 6, 7, 9, 8, 11};

// The twelve default keys' record, built by hand.
QByteArray DefaultKeysRecord() {
    ByteBuilder bytes;
    bytes.Byte(0).Word(12);
    for (int key = 0; key < 12; ++key) {
        if (key == 0)
            bytes.NewClass("MParamCombo");
        else
            bytes.ClassRef(1);
        bytes.Byte(0)
            .String(QStringLiteral("F%1").arg(key + 1))
            .Byte(0)
            .Int32(kDefaultCodes[key])
            .Int32(0);
    }
    return bytes;
}

} // namespace

TEST(ProgrammableKeys, StartsEmptyWithTheTwentyOneActionNames) {
    const ProgrammableKeys keys;
    EXPECT_TRUE(keys.GetKeys().IsEmpty());
    const QStringList& names = keys.GetActionNames();
    ASSERT_EQ(names.size(), 21);
    EXPECT_EQ(names[0], QStringLiteral("none"));
    EXPECT_EQ(names[1], QStringLiteral("Measure/Resume"));
    EXPECT_EQ(names[14], QStringLiteral("End Acquisition OK"));
    EXPECT_EQ(names[20], QStringLiteral("Iterate Quick Select Target"));
}

TEST(ProgrammableKeys, TwelveDefaultKeys) {
    ProgrammableKeys keys;
    keys.SetDefaultKeys();
    keys.SetDefaultKeys();
    ASSERT_EQ(keys.GetKeys().GetSize(), 12);
    for (int key = 0; key < 12; ++key) {
        SCOPED_TRACE(key);
        const MParamCombo* combo = keys.GetKeys()[key];
        EXPECT_EQ(combo->GetName(), QStringLiteral("F%1").arg(key + 1));
        EXPECT_EQ(combo->GetValue(), kDefaultCodes[key]);
        EXPECT_EQ(combo->GetOptions(), keys.GetActionNames());
    }
    EXPECT_EQ(keys.GetKeys()[4]->GetValAsString(), QStringLiteral("End Acquisition OK"));
}

TEST(ProgrammableKeys, RecordMatchesHandBuiltBytesAndLoadsBack) {
    ProgrammableKeys keys;
    keys.SetDefaultKeys();
    EXPECT_EQ(StoreRecord(keys), DefaultKeysRecord());
    EXPECT_EQ(StoreRecord(ProgrammableKeys()), QByteArray::fromHex("000000"));

    ProgrammableKeys loaded;
    // The version byte is not looked at.
    QByteArray bytes = DefaultKeysRecord();
    bytes[0] = char(7);
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), DefaultKeysRecord());
    for (int i = 0; i < loaded.GetKeys().GetSize(); ++i)
        EXPECT_TRUE(loaded.GetKeys()[i]->GetOptions().isEmpty());
}

TEST(ProgrammableKeys, BadRecordsAreRefusedAndLeaveTheKeysAsTheyWere) {
    const QByteArray foreignClass = ByteBuilder()
                                        .Byte(0)
                                        .Word(1)
                                        .NewClass("MParamBool")
                                        .Byte(0)
                                        .String(QStringLiteral("F1"))
                                        .Byte(0)
                                        .Int32(1);
    const QByteArray countBeyondData = DefaultKeysRecord().replace(1, 2, RecordBytes::Word(13));
    for (const QByteArray& bytes : {foreignClass, countBeyondData}) {
        ProgrammableKeys keys;
        keys.SetDefaultKeys();
        EXPECT_TRUE(LoadError(bytes, [&](CArchive& ar) { keys.Serialize(ar); }).has_value());
        EXPECT_EQ(StoreRecord(keys), DefaultKeysRecord());
        EXPECT_EQ(keys.GetKeys()[0]->GetOptions(), keys.GetActionNames());
    }

    ProgrammableKeys live;
    ExpectEveryCutRefused(DefaultKeysRecord(), live);
}
