// Profiles holding every acquisition and operation class, stored as the
// profile files store them (an object array), read back and copied.
#include "entity_catalogue.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/ulvoobarray.h"

#include <gtest/gtest.h>

namespace {

// Each part of the copy equals the part it came from, cell by cell.
void ExpectSameParts(const MProfile& copy, const MProfile& original) {
    for (const auto& [copied, part] :
         {std::pair<MEntity*, MEntity*>{copy.GetAc(), original.GetAc()},
          std::pair<MEntity*, MEntity*>{copy.GetOp(), original.GetOp()}}) {
        ASSERT_EQ(copied->GetRuntimeClass(), part->GetRuntimeClass());
        EXPECT_NE(copied, part);
        EXPECT_EQ(CellDumps(*copied), CellDumps(*part));
        EXPECT_EQ(ObjectDumps(*copied), ObjectDumps(*part));
        EXPECT_EQ(FieldDumps(*copied), FieldDumps(*part));
    }
}

// One profile per class: the class with every stored value changed, and a
// default partner of the other kind.
void FillProfiles(UlvoObArray<MProfile>& profiles) {
    for (const EntityClass& c : AllEntityClasses()) {
        auto profile = std::make_unique<MProfile>();
        profile->name = NameOf(c);
        std::unique_ptr<MEntity> entity = StoredTouched(c);
        profile->AddPart(std::make_unique<MTarget>());
        if (entity->IsKindOf(RUNTIME_CLASS(MAcquisition))) {
            profile->AddPart(std::move(entity));
            profile->AddPart(std::make_unique<MSendPoints>());
        } else {
            profile->AddPart(std::make_unique<MSinglePt>());
            profile->AddPart(std::move(entity));
        }
        profiles.Add(profile.release());
    }
}

TEST(EntityProfileArray, EveryClassInAProfileArray) {
    UlvoObArray<MProfile> profiles(RUNTIME_CLASS(MProfile));
    FillProfiles(profiles);
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { profiles.Serialize(ar); });

    // Each class is named once, where its first object stands.
    for (const EntityClass& c : AllEntityClasses()) {
        const QByteArray name = NameOf(c).toLatin1();
        ByteBuilder tag;
        tag.Word(0).Word(WORD(name.size())).Raw(name);
        EXPECT_EQ(bytes.count(tag.Bytes()), 1) << name.constData();
    }

    UlvoObArray<MProfile> loaded(RUNTIME_CLASS(MProfile));
    ASSERT_EQ(LoadBytes(bytes, [&](CArchive& ar) { loaded.Serialize(ar); }), 0);
    ASSERT_EQ(loaded.GetSize(), profiles.GetSize());
    for (int i = 0; i < loaded.GetSize(); ++i) {
        SCOPED_TRACE(profiles[i]->name.toStdString());
        EXPECT_EQ(loaded[i]->name, profiles[i]->name);
        ExpectSameParts(*loaded[i], *profiles[i]);

        std::unique_ptr<MProfile> copy(loaded[i]->MakeNewCopy());
        ExpectSameParts(*copy, *loaded[i]);
    }

    // What was read writes the same bytes again.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { loaded.Serialize(ar); }), bytes);
}

TEST(EntityProfileArray, ALoadedGeometryMakerSendsWhatItsCellSays) {
    UlvoObArray<MProfile> profiles(RUNTIME_CLASS(MProfile));
    FillProfiles(profiles);
    UlvoObArray<MProfile> loaded(RUNTIME_CLASS(MProfile));
    ASSERT_EQ(LoadBytes(StoreBytes([&](CArchive& ar) { profiles.Serialize(ar); }),
                        [&](CArchive& ar) { loaded.Serialize(ar); }),
              0);
    int makers = 0;
    for (int i = 0; i < loaded.GetSize(); ++i) {
        const MOperation* operation = loaded[i]->GetOp();
        if (!operation->NeedStoredData())
            continue;
        ++makers;
        EXPECT_EQ(operation->sendMeasuredPoints.GetValue(), 1) << operation->name.toStdString();
        EXPECT_TRUE(operation->SendPoints());
    }
    EXPECT_EQ(makers, 7);
}

} // namespace
