/*
 * Checks the entity classes mainly through their common base: the bytes of the base record,
 * run-time class registration, default names, the factory calls MakeNew and MakeNewCopy, and
 * assignment through an MEntity reference. Expected records are built by hand with ByteBuilder and
 * then compared with what StoreRecord writes or fed to LoadRecord, so writer and reader are each
 * held to the layout and not just to each other. The test subclasses from the support header serve
 * where a copy or an assignment has to carry values of a derived class.
 */
#include "entity_test_support.h"
#include "kestrane/model/cgridctrl.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A default MEntity holds this text both as its type name and as its name, so it also marks an
// entity that a failed load has not touched.
const QString kBase = QStringLiteral("Base Entity");

TEST(MEntityRecord, BytesAsDocumented) {
    MEntity entity;
    EXPECT_EQ(StoreRecord(entity), EntityPart(kBase, kBase));

    entity.name = QStringLiteral("Mine");
    entity.SetTypeName(QStringLiteral("Kind"));
    // One version byte, then the type name, then the name. The two strings differ here because the
    // default record, with the same text twice, would not show them swapped.
    const QByteArray expected =
        ByteBuilder().Byte(0).String(QStringLiteral("Kind")).String(QStringLiteral("Mine"));
    EXPECT_EQ(StoreRecord(entity), expected);

    MEntity loaded;
    EXPECT_EQ(LoadRecord(expected, loaded), 0);
    EXPECT_EQ(loaded.GetTypeName(), QStringLiteral("Kind"));
    EXPECT_EQ(loaded.name, QStringLiteral("Mine"));
}

// The leading byte is 7 where the writer puts 0, and both strings are still read from the same
// places.
TEST(MEntityRecord, VersionByteIsNotChecked) {
    const QByteArray bytes =
        ByteBuilder().Byte(7).String(QStringLiteral("Kind")).String(QStringLiteral("Mine"));
    MEntity loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.name, QStringLiteral("Mine"));
}

// Cuts the record at each length from 0 to one byte short of complete, so the end falls in the
// version byte, in the type name and in the name. A cut inside the name comes after a complete
// type name, so the unchanged type name shows that nothing reaches the entity until the whole
// record has been read.
TEST(MEntityRecord, TruncatedRecordLeavesTheEntity) {
    const QByteArray full = EntityPart(QStringLiteral("Kind"), QStringLiteral("Mine"));
    for (qsizetype length = 0; length < full.size(); ++length) {
        // A new entity for each length keeps a change made by one cut from showing up under
        // another.
        MEntity live;
        EXPECT_THROW(LoadRecord(full.left(length), live), CArchiveException) << length;
        EXPECT_EQ(live.GetTypeName(), kBase) << length;
        EXPECT_EQ(live.name, kBase) << length;
    }
}

TEST(MEntity, RunTimeClassesAreRegisteredWithTheirBases) {
    const struct {
        const char* name;
        const CRuntimeClass* base;
    } classes[] = {{"MEntity", RUNTIME_CLASS(CObject)},
                   {"MProfile", RUNTIME_CLASS(MEntity)},
                   {"MTarget", RUNTIME_CLASS(MEntity)},
                   {"MAcquisition", RUNTIME_CLASS(MEntity)},
                   {"MOperation", RUNTIME_CLASS(MEntity)}};
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        const CRuntimeClass* rc = CRuntimeClass::FromName(QString::fromLatin1(c.name));
        // An assertion and not an expectation, because the following lines dereference the
        // pointer.
        ASSERT_NE(rc, nullptr);
        EXPECT_EQ(rc->m_wSchema, 0u);
        EXPECT_EQ(rc->m_pBaseClass, c.base);
        // CreateObject returns a heap object that the caller owns. Comparing its run-time class
        // with rc shows that the factory builds the registered class itself and not the base it
        // derives from.
        std::unique_ptr<CObject> made(rc->CreateObject());
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetRuntimeClass(), rc);
    }
}

// MAcquisition and MOperation set no names of their own and show those of MEntity. A type name and
// a name need not agree: a new target has the type name "Target" but is called "Active".
TEST(MEntity, TypeNamesAndNames) {
    const struct {
        std::unique_ptr<MEntity> entity;
        const char* typeName;
        const char* name;
    } cases[] = {{std::make_unique<MEntity>(), "Base Entity", "Base Entity"},
                 {std::make_unique<MProfile>(), "Profile", "Measurement Profile"},
                 {std::make_unique<MTarget>(), "Target", "Active"},
                 {std::make_unique<MAcquisition>(), "Base Entity", "Base Entity"},
                 {std::make_unique<MOperation>(), "Base Entity", "Base Entity"}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.entity->GetTypeName(), QString::fromLatin1(c.typeName));
        EXPECT_EQ(c.entity->name, QString::fromLatin1(c.name));
        EXPECT_FALSE(c.entity->active);
    }
}

// What MakeNew and MakeNewCopy make of an entity whose name was changed:
// always an object of the entity's own class; a copy carries the name
// except for the three classes whose copy is a default object.
TEST(MEntity, MakeNewClassTable) {
    // Differs from the default name of each class in the table, so finding it in a copy means that
    // it was carried over.
    const QString changed = QStringLiteral("Changed");
    const struct {
        std::shared_ptr<MEntity> entity;
        bool copyCarriesValues;
    } cases[] = {{std::make_shared<MEntity>(), false},
                 {std::shared_ptr<MEntity>(MakeSampleProfile(QStringLiteral("P"))), true},
                 {std::make_shared<MTarget>(), true},
                 {std::make_shared<MAcquisition>(), false},
                 {std::make_shared<MOperation>(), false},
                 {std::make_shared<TestPointAcquisition>(), true},
                 {std::make_shared<TestSendOperation>(), true}};
    for (const auto& c : cases) {
        const CRuntimeClass* rc = c.entity->GetRuntimeClass();
        SCOPED_TRACE(rc->ClassName().toStdString());
        c.entity->name = changed;
        // Both calls return a raw pointer owned by the caller, so each result goes straight into a
        // unique_ptr.
        std::unique_ptr<MEntity> made(c.entity->MakeNew());
        std::unique_ptr<MEntity> copy(c.entity->MakeNewCopy());
        EXPECT_EQ(made->GetRuntimeClass(), rc);
        EXPECT_EQ(copy->GetRuntimeClass(), rc);
        EXPECT_NE(made->name, changed);
        // Compares two booleans, so a row marked false also fails if its copy does carry the name.
        EXPECT_EQ(copy->name == changed, c.copyCarriesValues);
    }
}

TEST(MEntity, CopyConstructorClearsTheActiveFlag) {
    MEntity source;
    source.name = QStringLiteral("Source");
    source.SetTypeName(QStringLiteral("Kind"));
    // Set in the source so that the false flag in the copy cannot simply have been copied.
    source.active = true;
    const MEntity copy(source);
    EXPECT_EQ(copy.name, QStringLiteral("Source"));
    EXPECT_EQ(copy.GetTypeName(), QStringLiteral("Kind"));
    EXPECT_FALSE(copy.active);

    MEntity assigned;
    assigned.active = true;
    assigned = source;
    EXPECT_TRUE(assigned.active) << "assignment leaves the active flag";
}

// The virtual assignment of each class takes its own class and classes
// derived from it; another class throws and the destination stays.
TEST(MEntity, VirtualAssignmentChecksTheClass) {
    MTarget target;
    target.name = QStringLiteral("Kept");
    target.probeRadius = 0.5;
    MAcquisition acquisition;
    acquisition.name = QStringLiteral("Other");
    // Through this reference the compiler sees only MEntity's assignment, which is virtual and
    // lands in MTarget's override. Assigning to target directly could pick the typed overload
    // instead.
    MEntity& asEntity = target;
    EXPECT_THROW(asEntity = acquisition, std::invalid_argument);
    // Name and radius together show that the class is checked before either the inherited part or
    // the target's own part is written.
    EXPECT_EQ(target.name, QStringLiteral("Kept"));
    EXPECT_DOUBLE_EQ(target.probeRadius, 0.5);

    // The copy is complete before the temporary unique_ptr deletes the sample at the end of the
    // statement.
    MProfile profile = *MakeSampleProfile(QStringLiteral("P"));
    MEntity& profileAsEntity = profile;
    EXPECT_THROW(profileAsEntity = target, std::invalid_argument);
    EXPECT_EQ(profile.name, QStringLiteral("P"));
    // The sample's target, acquisition and operation are still there, so the refusal came before
    // the part list was touched.
    EXPECT_EQ(profile.GetPartCount(), 3);

    MOperation operation;
    MEntity& operationAsEntity = operation;
    EXPECT_THROW(operationAsEntity = acquisition, std::invalid_argument);

    // A derived source is taken through the base class's assignment.
    TestPointAcquisition derived;
    derived.name = QStringLiteral("Derived");
    derived.points.SetValue(7);
    MEntity& acquisitionAsEntity = acquisition;
    // The destination stays a plain MAcquisition and takes the members it shares with the source;
    // it has no place for measureTime.
    acquisitionAsEntity = derived;
    EXPECT_EQ(acquisition.name, QStringLiteral("Derived"));
    EXPECT_EQ(acquisition.points.GetValue(), 7);

    // A base-class source is not of the derived class.
    TestPointAcquisition destination;
    MEntity& destinationAsEntity = destination;
    MAcquisition base;
    // 99 differs from the default of 50, so the 50 found after the throw shows that the inherited
    // part was not copied either.
    base.points.SetValue(99);
    EXPECT_THROW(destinationAsEntity = base, std::invalid_argument);
    EXPECT_EQ(destination.points.GetValue(), 50);

    // The root takes any entity: name and type name.
    MEntity root;
    // Only values move: root remains an MEntity object but reports the type name "Target"
    // afterwards.
    static_cast<MEntity&>(root) = target;
    EXPECT_EQ(root.name, QStringLiteral("Kept"));
    EXPECT_EQ(root.GetTypeName(), QStringLiteral("Target"));
}

TEST(MEntity, VirtualAssignmentMatchesTheTypedOne) {
    TestPointAcquisition source;
    // One value belongs to the derived class and the next to the inherited part, so both levels of
    // the copy are exercised.
    source.measureTime.SetValue(3.25);
    source.sampleRate.SetValue(12.0);
    TestPointAcquisition typed;
    typed = source;
    TestPointAcquisition virtualised;
    static_cast<MEntity&>(virtualised) = source;
    // Comparing whole records covers the stored values without listing them. The check after it
    // rules out that both ways lose measureTime alike.
    EXPECT_EQ(StoreRecord(virtualised), StoreRecord(typed));
    EXPECT_DOUBLE_EQ(virtualised.measureTime.GetValue(), 3.25);
}

TEST(MEntity, TargetHasNoRowsAndDescribesNothing) {
    MTarget target;
    target.probeRadius = 0.02;
    QStringList lines;
    EXPECT_FALSE(MEntity().GetDescription(lines));
    // The result is no sign of text being added: a target returns true and leaves the list empty,
    // while the base class returns false.
    EXPECT_TRUE(target.GetDescription(lines));
    EXPECT_TRUE(lines.isEmpty());

    CGridCtrl grid;
    EXPECT_FALSE(target.BuildGrid(grid, 1, 1));
    EXPECT_EQ(grid.GetRowCount(), 0);

    // No dialog is open: the state is a copy of the stored values.
    std::unique_ptr<MEntity> state(target.GetAppropriateState());
    // Must hold before the static_cast below, which is valid only for an MTarget.
    ASSERT_EQ(state->GetRuntimeClass(), RUNTIME_CLASS(MTarget));
    // The state has to be a separate object, since the unique_ptr deletes it while target lives on
    // the stack.
    EXPECT_NE(state.get(), &target);
    EXPECT_DOUBLE_EQ(static_cast<MTarget&>(*state).probeRadius, 0.02);
}

} // namespace
