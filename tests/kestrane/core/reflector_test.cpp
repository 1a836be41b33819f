/*
 * Checks the archive record of Reflector and the list of face offsets it owns. Records are built
 * byte by byte and loaded as they are, in older and newer versions, cut short or altered; storing
 * an object again then serves as a comparison of its archived fields. Two rules run through the
 * record tests: a group of fields that an older version lacks keeps the object's present values,
 * and a refused record changes nothing. The remaining tests cover deep copies and lookups by
 * position and by id.
 */
#include "kestrane/base/reflector.h"
#include "support/kestrane/reflector_bytes.h"

#include <gtest/gtest.h>

namespace {

// The fields of versions 0 and 1: everything up to the second probe code.
QByteArray OldReflectorBytes(BYTE version) {
    // The version byte stands after the vector and the log, not at the front. Version 4 has the
    // same beginning, so its test passes 4 here and appends the later fields itself.
    return ByteBuilder()
        .VectorRecord(2.0, 10.0, 80.0)
        .Raw(EmptyLogRecord())
        .Byte(version)
        .String(QStringLiteral("1.5in SMR"))
        .Double(0.01905)
        .Bool(true)
        .Bool(false)
        .Double(0.001)
        .Bool(false)
        .Double(0.0005)
        .Int32(4)
        .Int32(2)
        .Int32(3)
        .Int32(4);
}

// These values mirror OldReflectorBytes field by field, so the two must be changed together. The
// three flags in the record are, in order, active, maker's definition and 6D.
void ExpectOldFields(const Reflector& r) {
    EXPECT_EQ(r.nestPosition, Vector(2.0, 10.0, 80.0));
    EXPECT_EQ(r.name, QStringLiteral("1.5in SMR"));
    EXPECT_DOUBLE_EQ(r.radius, 0.01905);
    EXPECT_TRUE(r.isActive);
    EXPECT_FALSE(r.IsMfcrDef());
    EXPECT_DOUBLE_EQ(r.distanceOffset, 0.001);
    EXPECT_FALSE(r.is6D);
    EXPECT_DOUBLE_EQ(r.planarOffset, 0.0005);
    EXPECT_EQ(r.mfcrId, 4);
    EXPECT_EQ(r.reflectorType, 2);
    EXPECT_EQ(r.targetCode, 3);
    EXPECT_EQ(r.probeType, 4);
}

// The offset is marked as defined and moved by its id along x, so a reset or a mix-up of two
// offsets is visible in more than the name.
FaceOffset Offset(int id, const QString& name) {
    FaceOffset o;
    o.id = id;
    o.name = name;
    o.isDefined = true;
    o.transform.SetTranslation(id, 0, 0);
    return o;
}

// The version tests rely on these defaults: a field missing from an old record shows the value of
// a new object.
TEST(Reflector, DefaultDefinition) {
    const Reflector r;
    EXPECT_DOUBLE_EQ(r.radius, 0.01905);
    EXPECT_TRUE(r.IsMfcrDef());
    EXPECT_FALSE(r.isActive);
    EXPECT_TRUE(r.isSelectable);
    EXPECT_EQ(r.mfcrId, 2);
    EXPECT_EQ(r.reflectorType, 1);
    EXPECT_EQ(r.targetCode, 1);
    EXPECT_EQ(r.probeType, 2);
    EXPECT_EQ(r.currentFaceId, -1);
    ASSERT_NE(r.faceOffsets, nullptr);
    EXPECT_EQ(r.faceOffsets->GetCount(), 0);
    EXPECT_TRUE(r.log.IsEmpty());
    EXPECT_EQ(r.nestPosition, Vector());
}

TEST(ReflectorRecord, Version8BytesAsDocumented) {
    Reflector sample = SampleReflector();
    // Comparing with bytes written by hand fixes the order and width of the fields. A round trip
    // alone would miss a mistake made alike in storing and loading.
    EXPECT_EQ(StoreRecord(sample), SampleReflectorBytes());

    Reflector loaded;
    // LoadRecord answers the number of bytes left, so 0 means that the record was read to its end.
    EXPECT_EQ(LoadRecord(SampleReflectorBytes(), loaded), 0);
    // Storing the loaded object again covers the whole record; the single checks below tell which
    // field went wrong.
    EXPECT_EQ(StoreRecord(loaded), SampleReflectorBytes());
    EXPECT_EQ(loaded.name, QStringLiteral("B-Probe~Tip1"));
    EXPECT_EQ(loaded.currentFaceId, 7);
    EXPECT_DOUBLE_EQ(loaded.shankLength, 0.05);
    EXPECT_DOUBLE_EQ(loaded.version8Value, 8.5);
    EXPECT_EQ(loaded.version6Text, QStringLiteral("six"));
    ASSERT_EQ(loaded.faceOffsets->GetCount(), 2);
    FaceOffset face;
    ASSERT_TRUE(loaded.faceOffsets->Get(0, face));
    EXPECT_EQ(face.id, 3);
    EXPECT_EQ(face.name, QStringLiteral("F3"));
    EXPECT_TRUE(face.isDefined);
    EXPECT_EQ(face.transform.GetTranslation(), Vector(0.5, -1.0, 2.0));
}

TEST(ReflectorRecord, Versions0And1CarryTheSameFields) {
    // Both versions are loaded from the same fields, and only the version byte differs.
    for (BYTE version : {BYTE(0), BYTE(1)}) {
        SCOPED_TRACE(version);
        Reflector loaded;
        EXPECT_EQ(LoadRecord(OldReflectorBytes(version), loaded), 0);
        ExpectOldFields(loaded);
        // Later groups keep the new object's values.
        EXPECT_EQ(loaded.mfcrSerialNumber, 0);
        EXPECT_TRUE(loaded.isSelectable);
        EXPECT_FALSE(loaded.isTProbe);
        EXPECT_EQ(loaded.faceOffsets->GetCount(), 0);
        EXPECT_EQ(loaded.currentFaceId, -1);
        EXPECT_TRUE(loaded.version6Text.isEmpty());
        EXPECT_EQ(loaded.shankLength, 0.0);
        EXPECT_EQ(loaded.version8Value, 0.0);
    }
}

TEST(ReflectorRecord, Version4LeavesFaceOffsetsAndShankAsTheyWere) {
    // Version 4 adds the maker's serial number, the selectable flag and the T-Probe flag. Both
    // flags are the opposite of a new object's, so reading them is visible.
    const QByteArray v4 = ByteBuilder().Raw(OldReflectorBytes(4)).Int32(777).Bool(false).Bool(true);
    Reflector fresh;
    EXPECT_EQ(LoadRecord(v4, fresh), 0);
    ExpectOldFields(fresh);
    EXPECT_EQ(fresh.mfcrSerialNumber, 777);
    EXPECT_FALSE(fresh.isSelectable);
    EXPECT_TRUE(fresh.isTProbe);
    EXPECT_EQ(fresh.faceOffsets->GetCount(), 0);
    EXPECT_EQ(fresh.currentFaceId, -1);
    EXPECT_EQ(fresh.shankLength, 0.0);

    // On a definition that has them, the absent groups stay as they were.
    Reflector live = SampleReflector();
    // The same bytes now go over a filled object. Fields in the record are replaced, while the two
    // face offsets, the locked id 7 and the later values must survive.
    EXPECT_EQ(LoadRecord(v4, live), 0);
    ExpectOldFields(live);
    EXPECT_EQ(live.faceOffsets->GetCount(), 2);
    EXPECT_EQ(live.currentFaceId, 7);
    EXPECT_EQ(live.version6Text, QStringLiteral("six"));
    EXPECT_DOUBLE_EQ(live.shankLength, 0.05);
    EXPECT_DOUBLE_EQ(live.version8Value, 8.5);
}

TEST(ReflectorRecord, NewerVersionReadsTheVersion8Fields) {
    QByteArray bytes = SampleReflectorBytes();
    // The vector takes 1 + 3 * 8 = 25 bytes and the empty log 1 + 2 = 3, which puts the version
    // byte at index 28.
    bytes[25 + 3] = char(9); // the version byte after the vector and the empty log
    Reflector loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    // Storing writes version 8 again, so the bytes equal the unaltered sample and not the altered
    // one.
    EXPECT_EQ(StoreRecord(loaded), SampleReflectorBytes());
}

TEST(ReflectorRecord, TruncatedRecordLeavesTheDefinition) {
    const QByteArray full = SampleReflectorBytes();
    Reflector reference;
    // The live object differs from the record in its name and in its number of face offsets, so a
    // partly applied load cannot go unnoticed.
    reference.name = QStringLiteral("Live");
    FaceOffset face = Offset(1, "F1");
    reference.faceOffsets->AddOffset(face);
    ExpectEveryCutRefused(full, reference);
}

TEST(ReflectorRecord, FaceOffsetListHoldingOneObjectTwiceIsRefused) {
    QByteArray bytes = SampleReflectorBytes();
    // Replace the second element by a back-reference to the first (index 2).
    const QByteArray secondElement = ByteBuilder()
                                         .ClassRef(1)
                                         .Byte(0)
                                         .String(QStringLiteral("Not Set"))
                                         .Int32(7)
                                         .Bool(false)
                                         .Raw(TransformRecord(Transform()));
    // These bytes must match the second element of SampleReflectorBytes exactly. indexOf answers
    // -1 otherwise, and the assertion below stops the test before anything is replaced.
    const qsizetype at = bytes.indexOf(secondElement);
    ASSERT_GT(at, 0);
    // Classes and objects share one numbering in the archive: the class FaceOffset takes 1 and the
    // first offset 2. Reference 2 thus names an object the list already holds, and accepting it
    // would put one object in two places.
    bytes.replace(at, secondElement.size(), ByteBuilder().ObjectRef(2).Bytes());
    Reflector live;
    EXPECT_THROW(LoadRecord(bytes, live), CArchiveException);
    EXPECT_EQ(live.faceOffsets->GetCount(), 0);
    // The name stands before the face offsets in the record. That it is still empty shows that
    // fields are not applied until the whole record has been accepted.
    EXPECT_EQ(live.name, QString());
}

TEST(ReflectorRecord, FaceOffsetListRefusesOtherClasses) {
    QByteArray bytes = SampleReflectorBytes();
    const qsizetype at = bytes.indexOf("FaceOffset");
    ASSERT_GT(at, 0);
    // The same length, a registered class that is no face offset.
    bytes.replace(at - 2, 12, ByteBuilder().Word(9).Raw("Reflector").Bytes());
    Reflector live = SampleReflector();
    // The bytes taken before the load stand for the object's archived state, so a single field
    // taken over from the refused record would show.
    const QByteArray before = StoreRecord(live);
    EXPECT_THROW(LoadRecord(bytes, live), CArchiveException);
    EXPECT_EQ(StoreRecord(live), before);
}

TEST(Reflector, CopiesAreDeep) {
    const Reflector source = SampleReflector();
    Reflector copy(source);
    EXPECT_EQ(StoreRecord(copy), SampleReflectorBytes());
    // Changing the copy's offset must not reach the source, which it would if both shared one
    // list.
    ASSERT_TRUE(copy.faceOffsets->SetUsingID(3, Offset(3, "Changed")));
    FaceOffset face;
    ASSERT_TRUE(source.faceOffsets->GetUsingID(3, face));
    EXPECT_EQ(face.name, QStringLiteral("F3"));

    // The caller owns the object that MakeNewCopy returns.
    std::unique_ptr<Reflector> made(source.MakeNewCopy());
    // The source's first offset is defined, so a reset that reached it through a shared list would
    // clear that flag.
    made->faceOffsets->ResetAll();
    ASSERT_TRUE(source.faceOffsets->Get(0, face));
    EXPECT_TRUE(face.isDefined);

    Reflector assigned;
    assigned = source;
    EXPECT_NE(assigned.faceOffsets.get(), source.faceOffsets.get());
    EXPECT_EQ(StoreRecord(assigned), SampleReflectorBytes());
    // Assigning an object to itself must not drop its own list before copying from it; both
    // offsets are still there.
    assigned = assigned;
    EXPECT_EQ(assigned.faceOffsets->GetCount(), 2);
}

TEST(FaceOffsets, LookupsByPositionAndId) {
    FaceOffsets offsets;
    // A failed lookup must leave its output alone, so the output starts with a name that no
    // element has.
    FaceOffset probe = Offset(99, "Untouched");
    EXPECT_FALSE(offsets.Get(0, probe));
    EXPECT_EQ(probe.name, QStringLiteral("Untouched"));

    FaceOffset a = Offset(3, "A");
    FaceOffset b = Offset(4, "B");
    FaceOffset c = Offset(3, "C");
    offsets.AddOffset(a);
    offsets.AddOffset(b);
    offsets.AddOffset(c);
    EXPECT_FALSE(offsets.Get(-1, probe));
    // With three elements the last position is 2, so 3 is the first one out of range, for Get as
    // well as for Set.
    EXPECT_FALSE(offsets.Get(3, probe));
    EXPECT_FALSE(offsets.Set(3, a));
    EXPECT_FALSE(offsets.GetUsingID(5, probe));
    EXPECT_EQ(probe.name, QStringLiteral("Untouched"));

    // Ids need not be unique: the first match answers.
    ASSERT_TRUE(offsets.GetUsingID(3, probe));
    EXPECT_EQ(probe.name, QStringLiteral("A"));

    // The element found takes the argument's id.
    const FaceOffset five = Offset(5, "Five");
    // The ids run 3, 4, 3 before this call and 5, 4, 3 after it. The next call therefore finds
    // position 2 and leaves 5, 4, 5, and a third one finds nothing.
    ASSERT_TRUE(offsets.SetUsingID(3, five));
    ASSERT_TRUE(offsets.Get(0, probe));
    EXPECT_EQ(probe.id, 5);
    ASSERT_TRUE(offsets.SetUsingID(3, five)); // the second id-3 element
    ASSERT_TRUE(offsets.Get(2, probe));
    EXPECT_EQ(probe.id, 5);
    EXPECT_FALSE(offsets.SetUsingID(3, five));

    ASSERT_TRUE(offsets.Set(1, Offset(8, "Eight")));
    ASSERT_TRUE(offsets.Get(1, probe));
    EXPECT_EQ(probe.id, 8);
}

TEST(FaceOffsets, ResetAllKeepsIds) {
    FaceOffsets offsets;
    FaceOffset a = Offset(3, "A");
    FaceOffset b = Offset(4, "B");
    offsets.AddOffset(a);
    offsets.AddOffset(b);
    offsets.ResetAll();
    for (int i = 0; i < 2; ++i) {
        FaceOffset o;
        ASSERT_TRUE(offsets.Get(i, o));
        // The ids added were 3 and 4, hence 3 + i. Everything else falls back to the undefined
        // state.
        EXPECT_EQ(o.id, 3 + i);
        EXPECT_EQ(o.name, QStringLiteral("Not Set"));
        EXPECT_FALSE(o.isDefined);
        EXPECT_TRUE(o.transform.IsIdentity());
    }
}

TEST(FaceOffsets, AddedOffsetIsACopy) {
    FaceOffsets offsets;
    FaceOffset a = Offset(3, "A");
    offsets.AddOffset(a);
    a.name = QStringLiteral("Changed");
    FaceOffset o;
    ASSERT_TRUE(offsets.Get(0, o));
    EXPECT_EQ(o.name, QStringLiteral("A"));
}

TEST(FaceOffsetRecord, BytesAndRoundTrip) {
    FaceOffset o = Offset(6, "Face6");
    // The record by itself carries no class name. Its order is version, name, id, defined flag and
    // transform.
    const QByteArray expected = ByteBuilder()
                                    .Byte(0)
                                    .String(QStringLiteral("Face6"))
                                    .Int32(6)
                                    .Bool(true)
                                    .Raw(TransformRecord(o.transform));
    EXPECT_EQ(StoreRecord(o), expected);
    FaceOffset loaded;
    EXPECT_EQ(LoadRecord(expected, loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), expected);
}

} // namespace
