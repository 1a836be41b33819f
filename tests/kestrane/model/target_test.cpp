/*
 * Checks MTarget's defaults, its stored record, its copies and the values it derives. SampleTarget
 * builds a filled-in object and SampleTargetBytes spells out by hand the bytes that object must
 * store to, so a change to one needs the matching change in the other. TargetHead gives the common
 * start of a record for a chosen version, and the version tests append only the fields that
 * version has.
 */
#include "entity_test_support.h"
#include "kestrane/base/units.h"

#include <gtest/gtest.h>

namespace {

// The three lengths and the two indexes all differ from each other and from a new target's values,
// so a field that is skipped or swapped shows up in the comparisons.
MTarget SampleTarget() {
    MTarget target;
    target.name = QStringLiteral("Probe A");
    target.active = true;
    target.probeRadius = 0.003;
    target.extraPlanarOffset = 0.002;
    target.lateralOffset = 0.004;
    *target.reflector = SampleReflector();
    EXPECT_TRUE(target.SetQSIndex(3));
    EXPECT_TRUE(target.SetToolbarQSIndex(4));
    return target;
}

// The target's own part up to the reflector.
ByteBuilder TargetHead(BYTE version) {
    // The version byte follows the entity part, so the type and name are read before the version
    // is known.
    ByteBuilder bytes;
    bytes.Raw(EntityPart(QStringLiteral("Target"), QStringLiteral("Probe A")))
        .Byte(version)
        .Bool(true);
    return bytes;
}

QByteArray SampleTargetBytes() {
    // The order here is the record's order. The two indexes close it, at 8 and 4 bytes before the
    // end, and the stored index test patches them by those offsets.
    return TargetHead(3)
        .Double(0.003)
        .Double(0.002)
        .Double(0.004)
        .Raw(SampleReflectorBytes(1))
        .Raw(EmptyLogRecord())
        .Int32(3)
        .Int32(4);
}

TEST(MTarget, NewTarget) {
    const MTarget target;
    EXPECT_EQ(target.name, QStringLiteral("Active"));
    EXPECT_EQ(target.GetTypeName(), QStringLiteral("Target"));
    EXPECT_DOUBLE_EQ(target.probeRadius, 0.01905);
    EXPECT_DOUBLE_EQ(target.lateralOffset, 0.01905);
    EXPECT_DOUBLE_EQ(target.RadialOffset(), 0.01905);
    EXPECT_EQ(target.extraPlanarOffset, 0.0);
    EXPECT_EQ(target.GetQSIndex(), 0);
    EXPECT_EQ(target.GetToolbarQSIndex(), 0);
    EXPECT_EQ(target.reflectorName.GetName(), QStringLiteral("Reflector Name"));
    EXPECT_EQ(target.reflectorName.GetValue(), 0);
    EXPECT_TRUE(target.reflectorName.GetOptions().isEmpty());
    EXPECT_TRUE(target.log.IsEmpty());
}

TEST(MTargetRecord, Version3BytesAsDocumented) {
    MTarget sample = SampleTarget();
    // Storing is compared with hand-built bytes and loading is checked separately, so a mistake
    // made alike in writing and reading can't cancel itself out.
    EXPECT_EQ(StoreRecord(sample), SampleTargetBytes());

    MTarget loaded;
    EXPECT_EQ(LoadRecord(SampleTargetBytes(), loaded), 0);
    EXPECT_EQ(StoreRecord(loaded), SampleTargetBytes());
    EXPECT_TRUE(loaded.active);
    EXPECT_EQ(loaded.reflector->faceOffsets->GetCount(), 2);
    EXPECT_EQ(loaded.GetQSIndex(), 3);
    EXPECT_EQ(loaded.GetToolbarQSIndex(), 4);
}

TEST(MTargetRecord, OlderVersionsKeepAbsentFields) {
    // Version 0: the active flag alone.
    MTarget v0;
    // The bytes end right after the flag, so reading any further field would run out of data and
    // throw. The lengths stay at a new target's 0.01905.
    EXPECT_EQ(LoadRecord(TargetHead(0), v0), 0);
    EXPECT_TRUE(v0.active);
    EXPECT_EQ(v0.name, QStringLiteral("Probe A"));
    EXPECT_DOUBLE_EQ(v0.probeRadius, 0.01905);
    EXPECT_DOUBLE_EQ(v0.lateralOffset, 0.01905);
    EXPECT_EQ(v0.reflector->name, QString());

    // Version 2: up to the quick-select index, on a target that has a
    // toolbar index of its own.
    const QByteArray v2Bytes = TargetHead(2)
                                   .Double(0.003)
                                   .Double(0.002)
                                   .Double(0.004)
                                   .Raw(SampleReflectorBytes(1))
                                   .Raw(EmptyLogRecord())
                                   .Int32(3);
    MTarget v2;
    // A toolbar index of 2 rather than 0 tells a value that was kept from one reset to the
    // default.
    ASSERT_TRUE(v2.SetToolbarQSIndex(2));
    EXPECT_EQ(LoadRecord(v2Bytes, v2), 0);
    EXPECT_EQ(v2.GetQSIndex(), 3);
    EXPECT_EQ(v2.GetToolbarQSIndex(), 2);
    EXPECT_EQ(v2.reflector->name, QStringLiteral("B-Probe~Tip1"));
}

TEST(MTargetRecord, TruncatedRecordLeavesTheTarget) {
    const QByteArray full = SampleTargetBytes();
    MTarget reference;
    const QByteArray before = StoreRecord(reference);
    // The length runs from 0 to one byte short of the full record, so cuts inside a number or a
    // nested record are covered too. Each must throw and leave the target storing the same bytes
    // as a new one.
    for (qsizetype length = 0; length < full.size(); ++length) {
        MTarget live;
        const Reflector* reflector = live.reflector.get();
        EXPECT_THROW(LoadRecord(full.left(length), live), CArchiveException) << length;
        EXPECT_EQ(StoreRecord(live), before) << length;
        // The reflector must also be the same object as before, so a pointer taken before a failed
        // load stays good.
        EXPECT_EQ(live.reflector.get(), reflector);
    }
}

TEST(MTarget, AssignmentCopiesItsFieldsButNotTheSelectionOrLog) {
    MTarget source = SampleTarget();
    source.reflectorName.SetOptions({QStringLiteral("Active"), QStringLiteral("Other")});
    source.reflectorName.SetValue(1);
    source.log.AddEntry(QStringLiteral("made"), 100);

    MTarget destination;
    // One option here against two in the source, where index 1 is selected: had assignment copied
    // the selection, the value would become 1 or the list would grow.
    destination.reflectorName.SetOptions({QStringLiteral("Active")});
    destination = source;
    EXPECT_EQ(destination.name, QStringLiteral("Probe A"));
    EXPECT_TRUE(destination.active);
    EXPECT_DOUBLE_EQ(destination.probeRadius, 0.003);
    EXPECT_DOUBLE_EQ(destination.extraPlanarOffset, 0.002);
    EXPECT_DOUBLE_EQ(destination.lateralOffset, 0.004);
    EXPECT_EQ(destination.GetQSIndex(), 3);
    EXPECT_EQ(destination.GetToolbarQSIndex(), 4);
    EXPECT_EQ(StoreRecord(*destination.reflector), SampleReflectorBytes());
    EXPECT_EQ(destination.reflectorName.GetValue(), 0);
    EXPECT_EQ(destination.reflectorName.GetOptions(), QStringList{QStringLiteral("Active")});
    EXPECT_TRUE(destination.log.IsEmpty());
}

TEST(MTarget, CopiesAreDeep) {
    MTarget source = SampleTarget();
    // The caller owns what MakeNewCopy returns.
    std::unique_ptr<MTarget> copy(source.MakeNewCopy());
    EXPECT_NE(copy->reflector.get(), source.reflector.get());
    copy->reflector->radius = 0.5;
    FaceOffset face;
    face.id = 3;
    face.name = QStringLiteral("Changed");
    // The face list sits one level below the reflector, so this edit would reach the source if
    // only the reflector itself had been cloned.
    ASSERT_TRUE(copy->reflector->faceOffsets->SetUsingID(3, face));
    copy->probeRadius = 1.0;
    EXPECT_EQ(StoreRecord(source), SampleTargetBytes());
}

TEST(MTarget, QuickSelectIndexesTakeZeroToFour) {
    MTarget target;
    // The accepted values end with 2, so the getters must still give 2 after the refusals below. 5
    // and -1 lie just outside the range.
    for (int index : {0, 4, 2}) {
        EXPECT_TRUE(target.SetQSIndex(index));
        EXPECT_TRUE(target.SetToolbarQSIndex(index));
    }
    for (int index : {5, -1, 100}) {
        EXPECT_FALSE(target.SetQSIndex(index));
        EXPECT_FALSE(target.SetToolbarQSIndex(index));
    }
    EXPECT_EQ(target.GetQSIndex(), 2);
    EXPECT_EQ(target.GetToolbarQSIndex(), 2);
}

TEST(MTarget, Offsets) {
    MTarget target;
    target.probeRadius = 0.01;
    target.extraPlanarOffset = 0.002;
    target.lateralOffset = 0.007;
    target.reflector->distanceOffset = 0.0345;
    // The planar offset is the probe radius plus the extra offset, 0.01 + 0.002 = 0.012. The
    // radial offset is the lateral offset alone, and the ADM offset comes from the reflector.
    EXPECT_DOUBLE_EQ(target.PlanarOffset(), 0.012);
    EXPECT_DOUBLE_EQ(target.RadialOffset(), 0.007);
    EXPECT_DOUBLE_EQ(target.ADMOffset(), 0.0345);
}

TEST(MTarget, ProbeDiameterText) {
    // The radius is in metres and the text gives the diameter in inches: 2 * 0.0111125 = 0.022225
    // m, which is 0.875 in or 7/8. The 6D flag wins over any radius listed here.
    const struct {
        double radius;
        bool is6D;
        const char* text;
    } cases[] = {{0.0111125, false, "7/8\""}, {0.01905, false, "1.5\""}, {0.00635, false, "0.5\""},
                 {0.0, false, "0.0\""},       {0.01905, true, "6D"},     {0.0111125, true, "6D"}};
    for (const auto& c : cases) {
        MTarget target;
        target.reflector->radius = c.radius;
        target.reflector->is6D = c.is6D;
        EXPECT_EQ(target.GetProbeDiameterText(), QString::fromLatin1(c.text)) << c.radius;
    }
}

TEST(MTarget, ReflectorNameLosesItsOptionsOnRetranslation) {
    MTarget target;
    target.reflectorName.SetOptions({QStringLiteral("Active"), QStringLiteral("SMR")});
    target.reflectorName.SetValue(1);
    target.SetNamesForTranslation();
    EXPECT_TRUE(target.reflectorName.GetOptions().isEmpty());
    // The index stays 1 although no option is left for it to point at.
    EXPECT_EQ(target.reflectorName.GetValue(), 1);
    EXPECT_EQ(target.reflectorName.GetName(), QStringLiteral("Reflector Name"));
}

} // namespace
