// Indexes read from a record that their setters would refuse: each use takes
// the default, the record writes them back as stored, and a measurement
// over such a combo runs.
#include "entity_test_support.h"
#include "framework/log.h"
#include "kestrane/model/mparam.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The record with the int32 at `fromEnd` bytes before its end replaced.
QByteArray Patched(QByteArray bytes, qsizetype fromEnd, qint32 value) {
    qToLittleEndian(value, bytes.data() + bytes.size() - fromEnd);
    return bytes;
}

TEST(StoredIndexes, QuickSelectToolbarAndImageIndexesOutsideTheirRangeAreUsedAsZero) {
    // Offsets from the record's end: the target ends with its quick-select
    // and toolbar indexes; the profile (with its three parts, or it is not
    // read) with image, iterations, toolbar and the show flag.
    const struct {
        const char* name;
        std::function<std::unique_ptr<MEntity>()> make;
        qsizetype fromEnd;
        std::function<int(const MEntity&)> get;
        std::function<bool(MEntity&, int)> set;
    } cases[] = {
        {"target quick-select", [] { return std::make_unique<MTarget>(); }, 8,
         [](const MEntity& e) { return static_cast<const MTarget&>(e).GetQSIndex(); },
         [](MEntity& e, int i) { return static_cast<MTarget&>(e).SetQSIndex(i); }},
        {"target toolbar", [] { return std::make_unique<MTarget>(); }, 4,
         [](const MEntity& e) { return static_cast<const MTarget&>(e).GetToolbarQSIndex(); },
         [](MEntity& e, int i) { return static_cast<MTarget&>(e).SetToolbarQSIndex(i); }},
        {"profile image",
         [] { return std::unique_ptr<MEntity>(MakeSampleProfile(QStringLiteral("Indexed"))); }, 13,
         [](const MEntity& e) { return static_cast<const MProfile&>(e).GetImageIndex(); },
         [](MEntity& e, int i) { return static_cast<MProfile&>(e).SetImageIndex(i); }},
        {"profile toolbar",
         [] { return std::unique_ptr<MEntity>(MakeSampleProfile(QStringLiteral("Indexed"))); }, 5,
         [](const MEntity& e) { return static_cast<const MProfile&>(e).GetToolbarQSIndex(); },
         [](MEntity& e, int i) { return static_cast<MProfile&>(e).SetToolbarQSIndex(i); }},
    };
    for (const auto& c : cases) {
        for (const qint32 stored : {5, 99, -1}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(stored));
            const std::unique_ptr<MEntity> fresh = c.make();
            EXPECT_FALSE(c.set(*fresh, stored)) << "the setter refuses it";
            const QByteArray bytes = Patched(StoreRecord(*fresh), c.fromEnd, stored);

            const std::unique_ptr<MEntity> loaded = c.make();
            AppLog::TakeRecentLines();
            ASSERT_EQ(LoadRecord(bytes, *loaded), 0);
            EXPECT_EQ(c.get(*loaded), 0);
            EXPECT_EQ(c.get(*loaded), 0);
            EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("lies outside")).size(), 1)
                << "logged once";
            EXPECT_EQ(StoreRecord(*loaded), bytes) << "written back as stored";
            // A valid index set afterwards is used as it is.
            EXPECT_TRUE(c.set(*loaded, 3));
            EXPECT_EQ(c.get(*loaded), 3);
        }
    }
}

TEST(StoredIndexes, AComboIndexOutsideItsOptionsIsUsedAsTheConstructorsIndex) {
    MParamCombo written(QStringLiteral("Send Ft/Bk Points As "), 1, 0);
    written.SetOptions({QStringLiteral("Separate Obs"), QStringLiteral("Single Avg Pt")});
    written.SetValue(99);
    const QByteArray bytes = StoreRecord(written);

    MParamCombo read(QStringLiteral("Send Ft/Bk Points As "), 1, 0);
    read.SetOptions({QStringLiteral("Separate Obs"), QStringLiteral("Single Avg Pt")});
    AppLog::TakeRecentLines();
    ASSERT_EQ(LoadRecord(bytes, read), 0);
    EXPECT_EQ(read.GetValue(), 1);
    EXPECT_EQ(read.GetValAsString(), QStringLiteral("Single Avg Pt"));
    EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("lies outside")).size(), 1);
    EXPECT_EQ(StoreRecord(read), bytes);

    // A copy keeps the stored index and uses it the same way.
    MParamCombo copy(QStringLiteral("Send Ft/Bk Points As "), 1, 0);
    copy = read;
    EXPECT_EQ(copy.GetValue(), 1);
    EXPECT_EQ(StoreRecord(copy), bytes);
}

} // namespace
