/*
 * Checks how a profile takes, replaces, clears and copies its parts. AddPart fills it in the order
 * target, acquisition, operation, and the getters and setters work only on parts that are already
 * there. Setters and assignment store copies, so the tests compare addresses, stored bytes and the
 * live counter of TestPointAcquisition to tell kept, replaced and deleted objects apart. Calls
 * that throw must leave the profile as it was.
 */
#include "entity_test_support.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A profile that stops after its first part. AddPart allows this state, but such a profile cannot
// be the source of a copy.
std::unique_ptr<MProfile> TargetOnlyProfile() {
    auto profile = std::make_unique<MProfile>();
    profile->name = QStringLiteral("Partial");
    auto target = std::make_unique<MTarget>();
    target->name = QStringLiteral("Only");
    profile->AddPart(std::move(target));
    return profile;
}

// A missing part makes the getters throw instead of returning null. The setters replace a part and
// do not add one: SetTarg on an empty profile throws and the count stays 0.
TEST(MProfileParts, AccessorsNeedTheirParts) {
    MProfile empty;
    EXPECT_THROW(empty.GetTarg(), std::invalid_argument);
    EXPECT_THROW(empty.GetAc(), std::invalid_argument);
    EXPECT_THROW(empty.GetOp(), std::invalid_argument);
    MTarget target;
    MAcquisition acquisition;
    MOperation operation;
    EXPECT_THROW(empty.SetTarg(target), std::invalid_argument);
    EXPECT_EQ(empty.GetPartCount(), 0);

    const auto partial = TargetOnlyProfile();
    // The address shows that the failed calls leave the very same target object in place.
    const MTarget* kept = partial->GetTarg();
    EXPECT_THROW(partial->GetAc(), std::invalid_argument);
    EXPECT_THROW(partial->SetAc(acquisition), std::invalid_argument);
    EXPECT_THROW(partial->OnOpChange(operation), std::invalid_argument);
    EXPECT_EQ(partial->GetPartCount(), 1);
    EXPECT_EQ(partial->GetTarg(), kept);
}

// What AddPart accepts depends on how many parts are there: with none an acquisition is refused,
// with one a second target, with three anything more. A derived class such as TestPointAcquisition
// passes for its base kind.
TEST(MProfileParts, AddPartTakesTargetAcquisitionOperationInOrder) {
    MProfile profile;
    EXPECT_THROW(profile.AddPart(std::make_unique<MAcquisition>()), std::invalid_argument);
    EXPECT_THROW(profile.AddPart(nullptr), std::invalid_argument);
    profile.AddPart(std::make_unique<MTarget>());
    EXPECT_THROW(profile.AddPart(std::make_unique<MTarget>()), std::invalid_argument);
    // The counter must end exactly one higher, so adding the part leaves no second copy behind.
    const int before = TestPointAcquisition::live;
    profile.AddPart(std::make_unique<TestPointAcquisition>());
    profile.AddPart(std::make_unique<MOperation>());
    EXPECT_THROW(profile.AddPart(std::make_unique<MOperation>()), std::invalid_argument);
    EXPECT_EQ(profile.GetPartCount(), 3);
    EXPECT_EQ(TestPointAcquisition::live, before + 1);
}

TEST(MProfileParts, SettingAPartReplacesItByACopy) {
    auto profile = MakeSampleProfile(QStringLiteral("P"));
    const int acquisitions = TestPointAcquisition::live;
    const MAcquisition* old = profile->GetAc();

    auto given = std::make_unique<TestPointAcquisition>();
    given->measureTime.SetValue(4.0);
    profile->SetAc(*given);
    // The part has to be fetched again after SetAc. The old pointer now refers to a deleted object
    // and is only compared, not followed.
    MAcquisition* part = profile->GetAc();
    EXPECT_NE(part, old);
    EXPECT_NE(part, given.get());
    EXPECT_EQ(part->GetRuntimeClass(), RUNTIME_CLASS(TestPointAcquisition));
    // The given object and the profile's copy are both alive and the old part is gone, which makes
    // one more than before. Had the old part been kept, it would be two more.
    EXPECT_EQ(TestPointAcquisition::live, acquisitions + 1) << "the old part was deleted";

    // With the given object destroyed, the part must still hold 4.0, so it shares nothing with its
    // source.
    given.reset();
    EXPECT_DOUBLE_EQ(static_cast<TestPointAcquisition*>(part)->measureTime.GetValue(), 4.0);

    // The base acquisition's copy is a default object, as its MakeNewCopy gives.
    MAcquisition plain;
    plain.points.SetValue(5);
    profile->OnAcChange(plain);
    EXPECT_EQ(profile->GetAc()->GetRuntimeClass(), RUNTIME_CLASS(MAcquisition));
    // The 5 set on plain is not carried over; 50 is the value of a default object.
    EXPECT_EQ(profile->GetAc()->points.GetValue(), 50);

    MTarget target;
    target.probeRadius = 0.02;
    profile->SetTarg(target);
    EXPECT_DOUBLE_EQ(profile->GetTarg()->probeRadius, 0.02);
    TestSendOperation operation;
    operation.lockRadius.SetValue(1);
    profile->SetOp(operation);
    EXPECT_EQ(profile->GetOp()->lockRadius.GetValue(), 1);
}

// Here the source is the part being replaced, so the copy must be made before the old part is
// deleted. In the other order the copy would read a deleted object.
TEST(MProfileParts, APartMayBeSetFromItself) {
    auto profile = MakeSampleProfile(QStringLiteral("P"));
    MTarget* target = profile->GetTarg();
    target->probeRadius = 0.025;
    profile->SetTarg(*target);
    // Read through GetTarg, since the pointer taken above is stale after SetTarg.
    EXPECT_DOUBLE_EQ(profile->GetTarg()->probeRadius, 0.025);
    profile->SetAc(*profile->GetAc());
    EXPECT_DOUBLE_EQ(static_cast<TestPointAcquisition*>(profile->GetAc())->measureTime.GetValue(),
                     1.5);
}

TEST(MProfileParts, ClearDeletesEveryPart) {
    MProfile empty;
    // Clearing a profile without parts is allowed and changes nothing.
    empty.Clear();
    EXPECT_EQ(empty.GetPartCount(), 0);

    auto profile = MakeSampleProfile(QStringLiteral("P"));
    const int acquisitions = TestPointAcquisition::live;
    profile->Clear();
    EXPECT_EQ(profile->GetPartCount(), 0);
    // One fewer, because the sample's own acquisition was counted before Clear.
    EXPECT_EQ(TestPointAcquisition::live, acquisitions - 1);
    EXPECT_THROW(profile->GetTarg(), std::invalid_argument);
}

// The index setters answer false for a value out of range and keep the earlier one: after 4, both
// 5 and -1 are refused and 4 remains. Iterations are not checked, so -3 is stored as given.
TEST(MProfileParts, QuickSelectImageAndIterations) {
    MProfile profile;
    EXPECT_TRUE(profile.SetImageIndex(4));
    EXPECT_FALSE(profile.SetImageIndex(5));
    EXPECT_FALSE(profile.SetImageIndex(-1));
    EXPECT_EQ(profile.GetImageIndex(), 4);
    EXPECT_TRUE(profile.SetToolbarQSIndex(0));
    EXPECT_FALSE(profile.SetToolbarQSIndex(7));
    EXPECT_EQ(profile.GetToolbarQSIndex(), 0);
    profile.SetIterations(-3);
    EXPECT_EQ(profile.GetIterations(), -3);
}

TEST(MProfileCopy, CopyTakesNameValuesAndNewParts) {
    auto source = MakeSampleProfile(QStringLiteral("Source"));
    source->SetTypeName(QStringLiteral("Other Kind"));
    source->activeTarget = false;
    source->show = false;
    source->SetToolbarQSIndex(4);
    source->acquisitionChoice.SetOptions({QStringLiteral("A"), QStringLiteral("B")});
    // Index 1 selects "B". The copy can return that text only if both the options and the selected
    // index were copied.
    source->acquisitionChoice.SetValue(1);

    MProfile copy;
    copy = *source;
    EXPECT_EQ(copy.name, QStringLiteral("Source"));
    // The type name and activeTarget are not taken from the source: the copy keeps "Profile" and
    // true although the source holds "Other Kind" and false.
    EXPECT_EQ(copy.GetTypeName(), QStringLiteral("Profile"));
    EXPECT_TRUE(copy.activeTarget);
    EXPECT_FALSE(copy.show);
    EXPECT_EQ(copy.GetImageIndex(), 2);
    EXPECT_EQ(copy.GetToolbarQSIndex(), 4);
    EXPECT_EQ(copy.GetIterations(), 3);
    EXPECT_EQ(copy.acquisitionChoice.GetValAsString(), QStringLiteral("B"));
    ASSERT_EQ(copy.GetPartCount(), 3);
    const MEntity* sourceParts[] = {source->GetTarg(), source->GetAc(), source->GetOp()};
    const MEntity* copyParts[] = {copy.GetTarg(), copy.GetAc(), copy.GetOp()};
    // Each part must be another object of the same class with the same stored bytes.
    for (int i = 0; i < 3; ++i) {
        EXPECT_NE(copyParts[i], sourceParts[i]);
        EXPECT_EQ(copyParts[i]->GetRuntimeClass(), sourceParts[i]->GetRuntimeClass());
        EXPECT_EQ(StoreRecord(*copyParts[i]), StoreRecord(*sourceParts[i]));
    }

    // Destroying the source would leave dangling parts if the copy had shared any of them.
    source.reset();
    EXPECT_EQ(copy.GetTarg()->name, QStringLiteral("Source target"));
    EXPECT_EQ(static_cast<TestPointAcquisition*>(copy.GetAc())->measureTime.GetValue(), 1.5);
}

TEST(MProfileCopy, ChangingTheCopyLeavesTheSource) {
    auto source = MakeSampleProfile(QStringLiteral("Source"));
    FaceOffset face;
    face.id = 1;
    source->GetTarg()->reflector->faceOffsets->AddOffset(face);
    source->targetChoice.SetOptions({QStringLiteral("Active")});
    // Taken after the source is complete, so any later difference comes from the changes to the
    // copy.
    const QByteArray before = StoreRecord(*source);

    // MakeNewCopy returns an object that the caller owns. The edits below reach into nested
    // objects too, so a pointer shared at a deeper level would show in the source's bytes.
    std::unique_ptr<MProfile> copy(source->MakeNewCopy());
    copy->name = QStringLiteral("Changed");
    copy->GetTarg()->reflector->radius = 1.0;
    face.name = QStringLiteral("Changed");
    ASSERT_TRUE(copy->GetTarg()->reflector->faceOffsets->SetUsingID(1, face));
    copy->GetAc()->samplesPerPt.SetValue(1);
    copy->GetOp()->measuredFrame.SetTranslation(1, 1, 1);
    copy->GetOp()->referenceFrame.name = QStringLiteral("Changed");
    copy->targetChoice.AddOption(QStringLiteral("More"));

    EXPECT_EQ(StoreRecord(*source), before);
    FaceOffset kept;
    // Read by id from the source, where the entry must keep the name it had when it was added.
    ASSERT_TRUE(source->GetTarg()->reflector->faceOffsets->GetUsingID(1, kept));
    EXPECT_EQ(kept.name, QStringLiteral("Not Set"));
    // The choices are not part of the stored record, so the byte comparison cannot cover them.
    EXPECT_EQ(source->targetChoice.GetOptions().size(), 1);
}

TEST(MProfileCopy, SelfAssignmentChangesNothing) {
    auto profile = MakeSampleProfile(QStringLiteral("Self"));
    profile->activeTarget = false;
    const QByteArray before = StoreRecord(*profile);
    const MEntity* target = profile->GetTarg();
    MProfile& same = *profile;
    *profile = same;
    // The same assignment through the base class must notice that source and destination are one
    // object, or it would replace the parts it is copying from.
    static_cast<MEntity&>(*profile) = same;
    EXPECT_EQ(StoreRecord(*profile), before);
    EXPECT_EQ(profile->GetTarg(), target);
    // A copy does not take activeTarget, so false must survive here rather than fall back to the
    // default true.
    EXPECT_FALSE(profile->activeTarget);
}

// The lack of parts must be noticed before the destination is changed. One source holds a target
// only, the other no parts at all and arrives through the base class.
TEST(MProfileCopy, SourceWithTooFewPartsChangesNothing) {
    auto destination = MakeSampleProfile(QStringLiteral("Destination"));
    const QByteArray before = StoreRecord(*destination);
    const MEntity* parts[] = {destination->GetTarg(), destination->GetAc(), destination->GetOp()};
    const int acquisitions = TestPointAcquisition::live;

    const auto partial = TargetOnlyProfile();
    EXPECT_THROW(*destination = *partial, std::invalid_argument);
    EXPECT_THROW(static_cast<MEntity&>(*destination) = MProfile(), std::invalid_argument);
    EXPECT_EQ(StoreRecord(*destination), before);
    EXPECT_EQ(destination->GetTarg(), parts[0]);
    EXPECT_EQ(destination->GetAc(), parts[1]);
    EXPECT_EQ(destination->GetOp(), parts[2]);
    // Copies made before the failure must not stay alive.
    EXPECT_EQ(TestPointAcquisition::live, acquisitions);

    EXPECT_THROW(std::unique_ptr<MProfile>(partial->MakeNewCopy()), std::invalid_argument);
}

} // namespace
