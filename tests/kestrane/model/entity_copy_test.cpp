// Copying and creating every acquisition and operation: MakeNew gives a
// default of the class, MakeNewCopy and both assignments carry what the
// class copies and nothing else, and copies share nothing with their
// source.
#include "entity_catalogue.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The copy holds the source's value for every cell and object the class
// copies, the class's default for the others.
void ExpectCopied(MEntity& copy, MEntity& source, const EntityClass& c) {
    // A new object with nothing set gives the expected value of each cell and object that the
    // class leaves out of a copy. It has to be of the same class, because the dumps below are
    // compared index by index.
    std::unique_ptr<MEntity> fresh = Create(c);
    EXPECT_EQ(copy.GetRuntimeClass(), c.runtimeClass);
    EXPECT_EQ(FieldDumps(copy), ExpectedFields(source));

    // Both lists are turned into positions in the source's cell order, and those positions are
    // then used on the dumps of the copy and the fresh object.
    const QList<int> notCopied = IndexesOf(source, c.notCopied);
    const QList<int> derived = IndexesOf(source, c.derivedOnCopy);
    const QStringList copyCells = CellDumps(copy);
    const QStringList sourceCells = CellDumps(source);
    const QStringList freshCells = CellDumps(*fresh);
    for (int i = 0; i < copyCells.size(); ++i) {
        // A derived cell need match neither the source nor the default, so it is passed over and
        // not judged.
        if (derived.contains(i))
            continue;
        const bool copied = !notCopied.contains(i);
        EXPECT_EQ(copyCells[i], copied ? sourceCells[i] : freshCells[i])
            << "cell " << i << (copied ? " (copied)" : " (not copied)");
    }

    // The copied objects are known by their address inside the source. The loop below asks for
    // each object's address in that same source, since an address taken in the copy would match
    // none of them.
    QList<const void*> copiedObjects;
    for (const EmbeddedRef& ref : c.copiedObjects)
        copiedObjects << ref.address(source);
    const QList<EmbeddedRef> objects = ObjectsOf(source);
    const QList<QByteArray> copyObjects = ObjectDumps(copy);
    const QList<QByteArray> sourceObjects = ObjectDumps(source);
    const QList<QByteArray> freshObjects = ObjectDumps(*fresh);
    for (int i = 0; i < objects.size(); ++i) {
        const bool copied = copiedObjects.contains(objects[i].address(source));
        EXPECT_EQ(copyObjects[i], copied ? sourceObjects[i] : freshObjects[i])
            << "object " << i << (copied ? " (copied)" : " (not copied)");
    }
}

TEST(EntityCopy, MakeNewGivesADefaultOfTheClass) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> source = Create(c);
        // The source is changed before MakeNew, so a value that leaked from it into the new object
        // would show up as a difference from the fresh default.
        TouchAll(*source);
        std::unique_ptr<MEntity> made(source->MakeNew());
        std::unique_ptr<MEntity> fresh = Create(c);
        ASSERT_EQ(made->GetRuntimeClass(), c.runtimeClass);
        EXPECT_EQ(CellDumps(*made), CellDumps(*fresh));
        EXPECT_EQ(FieldDumps(*made), FieldDumps(*fresh));
        EXPECT_EQ(ObjectDumps(*made), ObjectDumps(*fresh));
    }
}

TEST(EntityCopy, CopiesCarryWhatTheClassCopies) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> source = Create(c);
        TouchAll(*source);
        std::unique_ptr<MEntity> copy(source->MakeNewCopy());
        ExpectCopied(*copy, *source, c);

        // The same through the virtual assignment and the state snapshot.
        std::unique_ptr<MEntity> assigned = Create(c);
        *assigned = static_cast<const MEntity&>(*source);
        // ExpectCopied has already settled what the copy holds, left-out cells included, so the
        // assigned entity and the state are measured against the copy and not against the source.
        EXPECT_EQ(CellDumps(*assigned), CellDumps(*copy));
        EXPECT_EQ(ObjectDumps(*assigned), ObjectDumps(*copy));
        EXPECT_EQ(FieldDumps(*assigned), FieldDumps(*copy));
        std::unique_ptr<MEntity> state(source->GetAppropriateState());
        EXPECT_EQ(CellDumps(*state), CellDumps(*copy));
    }
}

TEST(EntityCopy, EveryStoredCellIsCopied) {
    // A copy set into a profile must hold what the profile file would.
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> source = Create(c);
        const QList<int> notCopied = IndexesOf(*source, c.notCopied);
        for (int stored : CellsInRecord(*source, c))
            EXPECT_FALSE(notCopied.contains(stored)) << "cell " << stored;
    }
}

// The dumps of the source are taken before the copy is changed. If the two shared a cell or an
// embedded object, TouchAll on the copy would alter the source and the second dumps would differ
// from the first.
TEST(EntityCopy, CopiesShareNothingWithTheirSource) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> source = Create(c);
        std::unique_ptr<MEntity> copy(source->MakeNewCopy());
        const QStringList cells = CellDumps(*source);
        const QList<QByteArray> objects = ObjectDumps(*source);
        TouchAll(*copy);
        EXPECT_EQ(CellDumps(*source), cells);
        EXPECT_EQ(ObjectDumps(*source), objects);
    }
}

TEST(EntityCopy, AssignmentTakesTheClassOrItsSubclassesOnly) {
    MSinglePt point;
    // The tolerance is given a value of its own, so an assignment that wrote some members before
    // it threw would be noticed.
    point.ppmTolerance.SetValue(7.0);
    MStablePt stable;
    // The cast to the base selects the virtual assignment, which looks at the class at run time.
    // The stable point is refused, and the target must still have its tolerance of 7.0 and its
    // name afterwards.
    EXPECT_THROW(point = static_cast<const MEntity&>(stable), std::invalid_argument);
    EXPECT_DOUBLE_EQ(point.ppmTolerance.GetValue(), 7.0);
    EXPECT_EQ(point.name, QStringLiteral("Discrete Point"));

    MAreaScanL areaL;
    MAreaScan area;
    // The similar names and grids of the two area scans do not make one a kind of the other, so
    // this assignment throws too.
    EXPECT_THROW(area = static_cast<const MEntity&>(areaL), std::invalid_argument);

    // A measure-time point is a discrete point: its discrete-point part is taken.
    MMeasTimeSinglePt timed;
    timed.ppmTolerance.SetValue(9.0);
    point = static_cast<const MEntity&>(timed);
    EXPECT_DOUBLE_EQ(point.ppmTolerance.GetValue(), 9.0);
    // The name follows the source while the mode stays 0: after this assignment the target reads
    // "Meas Time Discrete Point" and yet is still an MSinglePt.
    EXPECT_EQ(point.GetAcmode(), 0);
    EXPECT_EQ(point.name, QStringLiteral("Meas Time Discrete Point"));
}

TEST(EntityCopy, AnEntityAssignedFromItselfStaysAsItWas) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> entity = Create(c);
        TouchAll(*entity);
        const QStringList cells = CellDumps(*entity);
        const QList<QByteArray> objects = ObjectDumps(*entity);
        *entity = static_cast<const MEntity&>(*entity);
        // Assigning an entity to itself may work out the derived cells anew. Their old values are
        // put back into the list, so the comparison covers just the cells that have to stay.
        QStringList after = CellDumps(*entity);
        for (int i : IndexesOf(*entity, c.derivedOnCopy))
            after[i] = cells[i];
        EXPECT_EQ(after, cells);
        EXPECT_EQ(ObjectDumps(*entity), objects);
    }
}

} // namespace
