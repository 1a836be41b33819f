// The records of every acquisition and operation class against their
// layouts: written as laid out, read back, older versions read with what
// they lack left as it was, and cut records refused without a trace.
#include "entity_catalogue.h"

#include <gtest/gtest.h>

namespace {

// The loaded entity holds the source's values where the record carried
// them and its own values elsewhere.
void ExpectLoaded(MEntity& loaded, MEntity& source, MEntity& untouched,
                  const QList<int>& storedCells, const QList<int>& storedObjects) {
    const QStringList loadedCells = CellDumps(loaded);
    const QStringList sourceCells = CellDumps(source);
    const QStringList untouchedCells = CellDumps(untouched);
    for (int i = 0; i < loadedCells.size(); ++i) {
        const bool stored = storedCells.contains(i);
        EXPECT_EQ(loadedCells[i], stored ? sourceCells[i] : untouchedCells[i])
            << "cell " << i << (stored ? " (stored)" : " (not stored)");
    }
    const QList<QByteArray> loadedObjects = ObjectDumps(loaded);
    const QList<QByteArray> sourceObjects = ObjectDumps(source);
    const QList<QByteArray> untouchedObjects = ObjectDumps(untouched);
    for (int i = 0; i < loadedObjects.size(); ++i) {
        const bool stored = storedObjects.contains(i);
        EXPECT_EQ(loadedObjects[i], stored ? sourceObjects[i] : untouchedObjects[i])
            << "object " << i << (stored ? " (stored)" : " (not stored)");
    }
}

// The versions of part partIndex worth reading: each older one and one far
// newer, which nothing refuses.
QList<int> VersionsToRead(const RecordPart& part) {
    for (const RecordField& field : part) {
        if (field.kind != RecordField::Version)
            continue;
        QList<int> versions;
        for (int v = 0; v < field.version; ++v)
            versions << v;
        versions << 200;
        return versions;
    }
    return {};
}

TEST(EntityRecords, EveryClassWritesItsLayout) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> entity = Create(c);
        EXPECT_EQ(StoreRecord(*entity), LayoutRecord(*entity, c));
        TouchAll(*entity);
        EXPECT_EQ(StoreRecord(*entity), LayoutRecord(*entity, c));
    }
}

TEST(EntityRecords, EveryClassReadsBackWhatItStores) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> source = Create(c);
        TouchAll(*source);
        std::unique_ptr<MEntity> loaded = Create(c);
        std::unique_ptr<MEntity> untouched = Create(c);
        ASSERT_EQ(LoadRecord(StoreRecord(*source), *loaded), 0);
        ExpectLoaded(*loaded, *source, *untouched, CellsInRecord(*source, c),
                     ObjectsInRecord(*source, c));
        EXPECT_EQ(FieldDumps(*loaded), ExpectedFields(*source));
        EXPECT_EQ(StoreRecord(*loaded), StoreRecord(*source));
    }
}

TEST(EntityRecords, OtherVersionsReadWhatTheyHold) {
    int cases = 0;
    for (const EntityClass& c : AllEntityClasses()) {
        // The first part is the acquisition's or operation's own.
        for (int part = 1; part < c.record.size(); ++part) {
            for (int version : VersionsToRead(c.record[part])) {
                SCOPED_TRACE(QStringLiteral("%1 part %2 version %3")
                                 .arg(NameOf(c))
                                 .arg(part)
                                 .arg(version)
                                 .toStdString());
                std::unique_ptr<MEntity> source = Create(c);
                TouchAll(*source);
                const QByteArray bytes = LayoutRecord(*source, c, part, version);
                std::unique_ptr<MEntity> loaded = Create(c);
                std::unique_ptr<MEntity> untouched = Create(c);
                ASSERT_EQ(LoadRecord(bytes, *loaded), 0);
                ExpectLoaded(*loaded, *source, *untouched, CellsInRecord(*source, c, part, version),
                             ObjectsInRecord(*source, c, part, version));
                ++cases;
            }
        }
    }
    EXPECT_GT(cases, 60);
}

TEST(EntityRecords, ACutRecordLeavesTheEntityAsItWas) {
    for (const EntityClass& c : AllEntityClasses()) {
        SCOPED_TRACE(NameOf(c).toStdString());
        std::unique_ptr<MEntity> source = Create(c);
        TouchAll(*source);
        const QByteArray bytes = StoreRecord(*source);
        std::unique_ptr<MEntity> live = Create(c);
        const QByteArray before = StoreRecord(*live);
        const QStringList beforeFields = FieldDumps(*live);
        // Every cut near the end, where the class's own part lies, and a
        // spread over the rest.
        for (qsizetype length = 0; length < bytes.size(); ++length) {
            if (length < bytes.size() - 600 && length % 37 != 0)
                continue;
            EXPECT_THROW(LoadRecord(bytes.left(length), *live), CArchiveException) << length;
            ASSERT_EQ(StoreRecord(*live), before) << length;
        }
        EXPECT_EQ(FieldDumps(*live), beforeFields);
    }
}

} // namespace
