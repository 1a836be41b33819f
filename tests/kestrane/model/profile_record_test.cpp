/*
 * Fixes the byte layout of a stored profile and what loading does with older versions, short part
 * lists, cut records and wrong parts. The expected record is joined from ProfileHead, a part array
 * and ProfileTail, where the version byte decides which fields are present. SampleProfile builds
 * the live object that matches SampleProfileBytes, so a value changed in one must be changed in
 * the other. Loading has to be all or nothing: a record that throws leaves the live profile with
 * the bytes it had.
 */
#include "entity_test_support.h"

#include <gtest/gtest.h>

namespace {

// The profile record's parts before and after the part array.
QByteArray ProfileHead(const QString& name, BYTE version, bool activeTarget) {
    ByteBuilder bytes;
    // The version byte is written for every version, as a reader needs it to know which fields
    // follow.
    bytes.Raw(EntityPart(QStringLiteral("Profile"), name)).Byte(version);
    // A version 0 record has no activeTarget, so the part count follows the version byte at once.
    if (version >= 1)
        bytes.Bool(activeTarget);
    return bytes;
}

// Each version from 2 on adds one field behind the earlier ones. Version 3, for example, gives the
// image index and the iterations and then ends, while versions 0 and 1 have no tail at all.
// Arguments for absent fields are ignored.
QByteArray ProfileTail(BYTE version, int image, int iterations, int toolbar, bool show) {
    ByteBuilder bytes;
    if (version >= 2)
        bytes.Int32(image);
    if (version >= 3)
        bytes.Int32(iterations);
    if (version >= 4)
        bytes.Int32(toolbar);
    if (version >= 5)
        bytes.Bool(show);
    return bytes;
}

// A profile of the three base part classes, or of the first count of them;
// its target carries the sample reflector with two face offsets.
std::unique_ptr<MProfile> SampleProfile(int count = 3) {
    auto profile = std::make_unique<MProfile>();
    profile->name = QStringLiteral("Probe Profile");
    profile->activeTarget = false;
    profile->show = false;
    // All three parts are built whatever the count is; those not added are freed on return.
    auto target = std::make_unique<MTarget>();
    target->name = QStringLiteral("Probe A");
    *target->reflector = SampleReflector();
    auto acquisition = std::make_unique<MAcquisition>();
    acquisition->points.SetValue(3);
    auto operation = std::make_unique<MOperation>();
    operation->probeName = QStringLiteral("B-Probe");
    // The tests of count form a prefix, since AddPart takes the parts only in this order.
    if (count >= 1)
        profile->AddPart(std::move(target));
    if (count >= 2)
        profile->AddPart(std::move(acquisition));
    if (count >= 3)
        profile->AddPart(std::move(operation));
    // The values 3, 4 and 2 differ from the defaults 0, 1 and 0, so a field that was not read can
    // be told from one that was.
    profile->SetImageIndex(3);
    profile->SetIterations(4);
    profile->SetToolbarQSIndex(2);
    return profile;
}

// The sample's part array inside a record of its own, cut to its first
// count parts: MTarget takes index 1 and its object 2, FaceOffset 3 with
// objects 4 and 5, MAcquisition 6 and its object 7, MOperation 8 and its
// object 9.
QByteArray SamplePartsBytes(int count = 3) {
    // Always the full sample, whatever the count, because the acquisition and the operation are
    // stored from it below.
    const auto profile = SampleProfile();
    ByteBuilder bytes;
    bytes.Word(WORD(count));
    // The target is written out field by field because it holds objects. Stored on its own, its
    // FaceOffset class would get a lower index than the 3 it has inside this array, and the bytes
    // would not fit.
    if (count >= 1)
        bytes.NewClass("MTarget")
            .Raw(EntityPart(QStringLiteral("Target"), QStringLiteral("Probe A")))
            .Byte(3)
            .Bool(false)
            .Double(0.01905)
            .Double(0.0)
            .Double(0.01905)
            .Raw(SampleReflectorBytes(3))
            .Raw(EmptyLogRecord())
            .Int32(0)
            .Int32(0);
    // The acquisition takes no index beyond its own object, so its separately stored bytes can be
    // used unchanged.
    if (count >= 2)
        bytes.NewClass("MAcquisition").Raw(StoreRecord(*profile->GetAc()));
    if (count >= 3)
        bytes.NewClass("MOperation").Raw(StoreRecord(*profile->GetOp()));
    return bytes;
}

// The false flags and the values 3, 4 and 2 repeat what SampleProfile sets. The version changes
// only head and tail; the part array is the same for all of them.
QByteArray SampleProfileBytes(BYTE version, int parts = 3) {
    return ByteBuilder()
        .Raw(ProfileHead(QStringLiteral("Probe Profile"), version, false))
        .Raw(SamplePartsBytes(parts))
        .Raw(ProfileTail(version, 3, 4, 2, false));
}

// These defaults matter for loading too: a record of an older version leaves them in place in a
// new profile.
TEST(MProfile, NewProfile) {
    const MProfile profile;
    EXPECT_EQ(profile.GetPartCount(), 0);
    EXPECT_TRUE(profile.activeTarget);
    EXPECT_TRUE(profile.show);
    EXPECT_EQ(profile.GetImageIndex(), 0);
    EXPECT_EQ(profile.GetToolbarQSIndex(), 0);
    EXPECT_EQ(profile.GetIterations(), 1);
    EXPECT_EQ(profile.targetChoice.GetName(), QStringLiteral("Target"));
    EXPECT_EQ(profile.acquisitionChoice.GetName(), QStringLiteral("Acquisition"));
    EXPECT_EQ(profile.operationChoice.GetName(), QStringLiteral("Operation"));
    EXPECT_TRUE(profile.targetChoice.GetOptions().isEmpty());
}

// Checks both directions against the same bytes, so an error made alike in storing and loading
// cannot cancel itself out.
TEST(MProfileRecord, CurrentVersionBytesAsDocumented) {
    auto sample = SampleProfile();
    EXPECT_EQ(StoreRecord(*sample), SampleProfileBytes(5));

    MProfile loaded;
    EXPECT_EQ(LoadRecord(SampleProfileBytes(5), loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), SampleProfileBytes(5));
    EXPECT_FALSE(loaded.activeTarget);
    EXPECT_FALSE(loaded.show);
    ASSERT_EQ(loaded.GetPartCount(), 3);
    EXPECT_EQ(loaded.GetTarg()->reflector->faceOffsets->GetCount(), 2);
    EXPECT_EQ(loaded.GetAc()->points.GetValue(), 3);
    EXPECT_EQ(loaded.GetOp()->probeName, QStringLiteral("B-Probe"));
}

TEST(MProfileRecord, OlderVersionsLeaveAbsentFieldsAtTheirDefaults) {
    // With version 2, for example, the image index becomes 3 while iterations stay at 1 and the
    // toolbar index at 0.
    for (BYTE version : {BYTE(0), BYTE(2), BYTE(4)}) {
        SCOPED_TRACE(version);
        MProfile fresh;
        EXPECT_EQ(LoadRecord(SampleProfileBytes(version), fresh), 0);
        ASSERT_EQ(fresh.GetPartCount(), 3);
        EXPECT_EQ(fresh.GetTarg()->name, QStringLiteral("Probe A"));
        // The sample stores false, so true can only be the untouched default, which remains with
        // version 0.
        EXPECT_EQ(fresh.activeTarget, version < 1);
        EXPECT_EQ(fresh.GetImageIndex(), version >= 2 ? 3 : 0);
        EXPECT_EQ(fresh.GetIterations(), version >= 3 ? 4 : 1);
        EXPECT_EQ(fresh.GetToolbarQSIndex(), version >= 4 ? 2 : 0);
        // The show flag comes with version 5, which is not among the versions tried here.
        EXPECT_TRUE(fresh.show);

        // On a live profile the absent fields keep its values.
        MProfile live;
        live.activeTarget = false;
        // The live values 1, 9 and 1 differ from both the defaults and the stored 3, 4 and 2, so
        // the checks can tell which of the three sources a value came from.
        live.SetImageIndex(1);
        live.SetIterations(9);
        live.SetToolbarQSIndex(1);
        EXPECT_EQ(LoadRecord(SampleProfileBytes(version), live), 0);
        EXPECT_FALSE(live.activeTarget);
        EXPECT_EQ(live.GetImageIndex(), version >= 2 ? 3 : 1);
        EXPECT_EQ(live.GetIterations(), version >= 3 ? 4 : 9);
        EXPECT_EQ(live.GetToolbarQSIndex(), version >= 4 ? 2 : 1);
    }
}

// The last cuts fall in the tail, after all parts have been read. The parts must therefore be held
// aside until the whole record is in, and only then replace those of the profile.
TEST(MProfileRecord, TruncatedRecordLeavesTheProfileAndItsParts) {
    const QByteArray full = SampleProfileBytes(5);
    const auto reference = MakeSampleProfile(QStringLiteral("Live"));
    const QByteArray before = StoreRecord(*reference);
    const int acquisitions = TestPointAcquisition::live;
    for (qsizetype length = 0; length < full.size(); ++length) {
        // A new copy for each cut keeps one failure from affecting the next. The comparison relies
        // on a copy storing the same bytes as its reference.
        MProfile live(*reference);
        // Equal bytes would not reveal parts replaced by equal ones, so the addresses are checked
        // as well.
        const MEntity* parts[] = {live.GetTarg(), live.GetAc(), live.GetOp()};
        EXPECT_THROW(LoadRecord(full.left(length), live), CArchiveException) << length;
        EXPECT_EQ(StoreRecord(live), before) << length;
        EXPECT_EQ(live.GetTarg(), parts[0]);
        EXPECT_EQ(live.GetAc(), parts[1]);
        EXPECT_EQ(live.GetOp(), parts[2]);
    }
    // The record holds a plain MAcquisition, so this counter follows the live copies, which are
    // all gone by now.
    EXPECT_EQ(TestPointAcquisition::live, acquisitions);
}

TEST(MProfileRecord, PartsAreOfTheirKindsAndBelongToTheProfile) {
    // Head and tail are valid, so only the part array between them can cause the failure.
    const QByteArray head = ProfileHead(QStringLiteral("P"), 5, true);
    const QByteArray tail = ProfileTail(5, 0, 1, 0, true);
    MTarget target;
    MAcquisition acquisition;
    MOperation operation;
    // As the first part, MTarget takes class index 1 and its object index 2, which is what the
    // back-reference case below uses.
    const QByteArray targetPart = ByteBuilder().NewClass("MTarget").Raw(StoreRecord(target));
    const QByteArray acquisitionPart =
        ByteBuilder().NewClass("MAcquisition").Raw(StoreRecord(acquisition));
    const QByteArray operationPart =
        ByteBuilder().NewClass("MOperation").Raw(StoreRecord(operation));
    // Most cases spoil the second place, where an acquisition belongs. Object 2 exists but is a
    // target, hence badClass; a null tag and the unassigned index 0x7000 give badIndex. A count of
    // 4 exceeds the three places and gives badLength, although bytes for a fourth part follow.
    const struct {
        const char* what;
        QByteArray parts;
        CArchiveException::Cause cause;
    } cases[] = {
        {"an operation where the acquisition belongs",
         ByteBuilder().Word(3).Raw(targetPart).Raw(operationPart).Raw(operationPart),
         CArchiveException::badClass},
        {"a fourth part",
         ByteBuilder()
             .Word(4)
             .Raw(targetPart)
             .Raw(acquisitionPart)
             .Raw(operationPart)
             .Raw(operationPart),
         CArchiveException::badLength},
        {"a null part", ByteBuilder().Word(3).Raw(targetPart).Word(0).Raw(operationPart),
         CArchiveException::badIndex},
        {"the target again, by back-reference",
         ByteBuilder().Word(3).Raw(targetPart).ObjectRef(2).Raw(operationPart),
         CArchiveException::badClass},
        {"an unknown class",
         ByteBuilder()
             .Word(3)
             .Raw(targetPart)
             .NewClass("MAcquisitionX")
             .Raw(StoreRecord(acquisition)),
         CArchiveException::badClass},
        {"a back-reference to no object", ByteBuilder().Word(3).Raw(targetPart).ObjectRef(0x7000),
         CArchiveException::badIndex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto reference = MakeSampleProfile(QStringLiteral("Live"));
        MProfile live(*reference);
        const QByteArray before = StoreRecord(live);
        try {
            // The load is expected to throw whatever the faulty part is, and the profile's bytes
            // are compared afterwards in each case.
            LoadRecord(ByteBuilder().Raw(head).Raw(c.parts).Raw(tail), live);
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause) << e.what();
        }
        EXPECT_EQ(StoreRecord(live), before);
    }
}

// Profiles with 0 to 3 parts can all be stored, so loading must accept each of these counts and
// not just the full three.
TEST(MProfileRecord, EveryPartCountTheWriterWritesIsReadBackEqual) {
    for (int count = 0; count <= 3; ++count) {
        SCOPED_TRACE(count);
        const auto written = SampleProfile(count);
        const QByteArray bytes = StoreRecord(*written);
        EXPECT_EQ(bytes, SampleProfileBytes(5, count));

        // Read over a whole profile and over a fresh one.
        MProfile overFull = *MakeSampleProfile(QStringLiteral("Full"));
        EXPECT_EQ(LoadRecord(bytes, overFull), 0);
        EXPECT_EQ(overFull.GetPartCount(), count);
        EXPECT_EQ(StoreRecord(overFull), bytes);
        MProfile fresh;
        EXPECT_EQ(LoadRecord(bytes, fresh), 0);
        EXPECT_EQ(StoreRecord(fresh), bytes);
    }
}

// Runs 6 versions by 4 part counts, 24 records, each loaded over a full profile.
TEST(MProfileRecord, EveryVersionWithEveryPartCountIsRead) {
    for (BYTE version = 0; version <= 5; ++version) {
        for (int count = 0; count <= 3; ++count) {
            // BYTE is an unsigned char and would be printed as a character, hence the conversion
            // to int.
            SCOPED_TRACE(testing::Message() << "version " << int(version) << ", parts " << count);
            MProfile loaded = *MakeSampleProfile(QStringLiteral("Full"));
            // Read before loading, because records below version 3 carry no iterations and must
            // leave this value in place.
            const int liveIterations = loaded.GetIterations();
            EXPECT_EQ(LoadRecord(SampleProfileBytes(version, count), loaded), 0);
            EXPECT_EQ(loaded.name, QStringLiteral("Probe Profile"));
            ASSERT_EQ(loaded.GetPartCount(), count);
            // The guards are needed because the getters throw when their part is missing.
            if (count >= 1) {
                EXPECT_EQ(loaded.GetTarg()->name, QStringLiteral("Probe A"));
            }
            if (count >= 2) {
                EXPECT_EQ(loaded.GetAc()->points.GetValue(), 3);
            }
            if (count >= 3) {
                EXPECT_EQ(loaded.GetOp()->probeName, QStringLiteral("B-Probe"));
            }
            EXPECT_EQ(loaded.GetIterations(), version >= 3 ? 4 : liveIterations);
            // Written again, it is the current version of the same profile.
            MProfile again;
            EXPECT_EQ(LoadRecord(StoreRecord(loaded), again), 0);
            EXPECT_EQ(StoreRecord(again), StoreRecord(loaded));
        }
    }
}

TEST(MProfileRecord, AProfileWithoutPartsIsWrittenAndReadBack) {
    MProfile empty;
    const QByteArray bytes = StoreRecord(empty);
    // The record of an untouched profile: its default name, a part count of zero directly followed
    // by the tail, and the default values 0, 1, 0 and true.
    EXPECT_EQ(bytes, ByteBuilder()
                         .Raw(ProfileHead(QStringLiteral("Measurement Profile"), 5, true))
                         .Word(0)
                         .Raw(ProfileTail(5, 0, 1, 0, true))
                         .Bytes());
    // Loading over a full profile shows that a count of zero removes the parts already there.
    MProfile loaded = *MakeSampleProfile(QStringLiteral("Full"));
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), bytes);
    EXPECT_EQ(loaded.GetPartCount(), 0);
}

// Adds the shorter part lists to the truncation check. A cut record must throw even with count 0,
// where just the tail follows the part count, and must not pass for a record with default values.
TEST(MProfileRecord, ACutRecordOfAShortProfileLeavesTheLiveProfile) {
    for (int count = 0; count <= 2; ++count) {
        SCOPED_TRACE(count);
        const QByteArray full = SampleProfileBytes(5, count);
        const auto reference = MakeSampleProfile(QStringLiteral("Live"));
        const QByteArray before = StoreRecord(*reference);
        for (qsizetype length = 0; length < full.size(); ++length) {
            MProfile live(*reference);
            EXPECT_THROW(LoadRecord(full.left(length), live), CArchiveException) << length;
            EXPECT_EQ(StoreRecord(live), before) << length;
            // The record announces at most two parts, so three can only be the live profile's own.
            EXPECT_EQ(live.GetPartCount(), 3);
        }
    }
}

} // namespace
