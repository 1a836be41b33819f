/*
 * Checks how drift points compute their deltas and how drift checks are written to and read from a
 * binary archive. The helpers build the same point twice, once as an object and once as the bytes
 * its record must have, so a test can compare stored bytes with hand-made ones and then load those
 * bytes back. The array tests add the framing around the points: a count, class tags, object
 * references and a closing byte. Loading is all or nothing throughout: a record that ends early or
 * holds a refused entry throws and leaves the target as it was.
 */
#include "kestrane/checks/drift.h"
#include "kestrane/checks/driftdata.h"

#include "support/kestrane/opchecksupport.h"

#include <gtest/gtest.h>

using namespace RecordBytes;

namespace {

// Returns a heap object that the caller must own: the record test holds it in a unique_ptr, the
// others hand it to refPts. The observation takes its distance from the position's length, so
// PointBytes can work out the same value from the same arguments.
DriftData* MakePoint(const QString& name, const Vector& position, bool inUse, bool refIFM,
                     bool measIFM) {
    auto* point = new DriftData;
    point->name = name;
    point->referencePosition = position;
    point->referenceObservation = Vector(position.Length(), 30.0, 80.0);
    point->inUse = inUse;
    point->referenceByIFM = refIFM;
    point->measuredByIFM = measIFM;
    return point;
}

// The order of the fields is the format: reference position, reference observation, version byte
// 1, name, then the three flags. The measured position and the delta have no place in it.
QByteArray PointBytes(const QString& name, const Vector& position, bool inUse, bool refIFM,
                      bool measIFM) {
    return VectorRecord(position.x, position.y, position.z) +
           VectorRecord(position.Length(), 30.0, 80.0) + Byte(1) + String(name) + Byte(inUse) +
           Byte(refIFM) + Byte(measIFM);
}

// The part of a Drift record that comes before its points: a byte, then two single-point records,
// of which just the first has a name.
QByteArray BasePart() {
    MSinglePt first;
    first.name = "Drift Acquisition";
    MSinglePt second;
    return Byte(1) + StoreRecord(first) + StoreRecord(second);
}

TEST(DriftData, ANewPointIsInUseByIFMWithoutAMeasurement) {
    const DriftData point;
    EXPECT_TRUE(point.name.isEmpty());
    EXPECT_TRUE(point.inUse);
    EXPECT_TRUE(point.referenceByIFM);
    EXPECT_TRUE(point.measuredByIFM);
    EXPECT_FALSE(point.valid);
    EXPECT_EQ(point.magnitude, 0.0);
    EXPECT_FALSE(point.IsValid());
}

TEST(DriftData, TheDeltaIsMeasuredMinusReference) {
    DriftData point;
    point.referencePosition = Vector(1.0, 2.0, 3.0);
    point.measuredPosition = Vector(1.003, 1.996, 3.0);
    // Measured minus reference gives (0.003, -0.004, 0), and the length is sqrt(0.003² + 0.004²) =
    // 0.005. The x and y checks need a tolerance because 1.003 and 1.996 have no exact binary
    // form; z is 3.0 - 3.0 and so exactly zero.
    point.ComputeDelta();
    EXPECT_NEAR(point.delta.x, 0.003, 1e-12);
    EXPECT_NEAR(point.delta.y, -0.004, 1e-12);
    EXPECT_EQ(point.delta.z, 0.0);
    EXPECT_NEAR(point.magnitude, 0.005, 1e-12);
    EXPECT_TRUE(point.valid);
    EXPECT_TRUE(point.IsValid());
}

TEST(DriftData, AMeasurementExactlyOnTheReferenceIsNotValid) {
    DriftData point;
    point.referencePosition = Vector(1.0, 2.0, 3.0);
    point.measuredPosition = point.referencePosition;
    point.ComputeDelta();
    // The field says that a delta has been computed, while IsValid() also turns down a delta of
    // zero length. The two answers differ here, so one can't stand in for the other.
    EXPECT_TRUE(point.valid);
    EXPECT_FALSE(point.IsValid());
}

TEST(DriftData, TheRecordHoldsTheReferenceAndFlagsOnly) {
    std::unique_ptr<DriftData> point(
        MakePoint("Drift Pt1", Vector(1.5, -2.0, 0.25), false, true, false));
    // Gives the point a measurement and a delta that the expected bytes leave out, which shows
    // that neither is stored.
    point->measuredPosition = Vector(1.6, -2.0, 0.25);
    point->ComputeDelta();
    const QByteArray bytes = PointBytes("Drift Pt1", Vector(1.5, -2.0, 0.25), false, true, false);
    EXPECT_EQ(StoreRecord(*point).toHex(), bytes.toHex());

    DriftData loaded;
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    EXPECT_EQ(loaded.name, "Drift Pt1");
    EXPECT_EQ(loaded.referencePosition, point->referencePosition);
    EXPECT_EQ(loaded.referenceObservation, point->referenceObservation);
    EXPECT_FALSE(loaded.inUse);
    EXPECT_TRUE(loaded.referenceByIFM);
    EXPECT_FALSE(loaded.measuredByIFM);
    EXPECT_FALSE(loaded.IsValid());
}

TEST(DriftData, VersionZeroKeepsTheIFMFlags) {
    DriftData point;
    // Both flags are set against their default of true, so a load that reset them to the default
    // would be noticed. A version 0 record stops after the in-use byte and has nothing to say
    // about them.
    point.referenceByIFM = false;
    point.measuredByIFM = false;
    const QByteArray bytes = VectorRecord(1.0, 2.0, 3.0) + VectorRecord(4.0, 5.0, 6.0) + Byte(0) +
                             String("Old") + Byte(1);
    EXPECT_EQ(LoadRecord(bytes, point), 0);
    EXPECT_EQ(point.name, "Old");
    EXPECT_EQ(point.referencePosition, Vector(1.0, 2.0, 3.0));
    EXPECT_FALSE(point.referenceByIFM);
    EXPECT_FALSE(point.measuredByIFM);
}

TEST(DriftData, ARecordThatEndsEarlyChangesNothing) {
    DriftData point;
    point.name = "Kept";
    const QByteArray bytes = PointBytes("Other", Vector(1.0, 1.0, 1.0), true, true, true);
    // Only the last flag is cut off, so the name and position before it can still be read. They
    // must not reach the point until the whole record has been read.
    EXPECT_THROW(LoadRecord(bytes.left(bytes.size() - 1), point), CArchiveException);
    EXPECT_EQ(point.name, "Kept");
    EXPECT_TRUE(point.referencePosition.IsZero());
}

TEST(DriftRecord, ThePointsFollowTheBasePartAsAnObjectArray) {
    Drift drift;
    drift.refPts.Add(MakePoint("A", Vector(1.0, 0.0, 0.0), true, true, true));
    drift.refPts.Add(MakePoint("B", Vector(0.0, 2.0, 0.5), false, false, true));
    // Classes and objects share one numbering in the archive: the class introduced here is 1 and
    // point A is 2. Point B therefore names its class by reference to 1 instead of introducing it
    // again.
    const QByteArray bytes = BasePart() + Word(2) + NewClass("DriftData") +
                             PointBytes("A", Vector(1.0, 0.0, 0.0), true, true, true) +
                             ClassRef(1) +
                             PointBytes("B", Vector(0.0, 2.0, 0.5), false, false, true) + Byte(0);
    EXPECT_EQ(StoreRecord(drift).toHex(), bytes.toHex());

    Drift loaded;
    // Loading must replace the points held, not add to them: with "Gone" kept, the size would be
    // 3.
    loaded.refPts.Add(MakePoint("Gone", Vector(), true, true, true));
    EXPECT_EQ(LoadRecord(bytes, loaded), 0);
    ASSERT_EQ(loaded.refPts.GetSize(), 2);
    EXPECT_EQ(loaded.refPts[0]->name, "A");
    EXPECT_EQ(loaded.refPts[1]->name, "B");
    EXPECT_FALSE(loaded.refPts[1]->inUse);
    EXPECT_FALSE(loaded.refPts[1]->referenceByIFM);
    EXPECT_EQ(loaded.refPts[1]->referencePosition, Vector(0.0, 2.0, 0.5));
}

TEST(DriftRecord, ARefusedOrShortArrayKeepsThePointsHeld) {
    const QByteArray point = PointBytes("A", Vector(1.0, 0.0, 0.0), true, true, true);
    // In turn: an entry that refers back to an object already in the array, a null entry, a record
    // without its closing byte, and an entry of a class other than DriftData.
    const QList<QPair<const char*, QByteArray>> cases = {
        // The same point at two places (a back-reference to object 2).
        {"twice", BasePart() + Word(2) + NewClass("DriftData") + point + Word(2) + Byte(0)},
        {"null", BasePart() + Word(1) + Word(0) + Byte(0)},
        {"short", BasePart() + Word(1) + NewClass("DriftData") + point},
        {"other class", BasePart() + Word(1) + NewClass("Drift") + BasePart()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Drift drift;
        drift.refPts.Add(MakePoint("Kept", Vector(3.0, 0.0, 0.0), true, true, true));
        // The base part is complete in these cases and carries the name "Drift Acquisition".
        // "Mine" survives only if the base part, too, is held back until the array has been
        // accepted.
        drift.GetAcquisition()->name = "Mine";
        EXPECT_THROW(LoadRecord(bytes, drift), CArchiveException);
        ASSERT_EQ(drift.refPts.GetSize(), 1);
        EXPECT_EQ(drift.refPts[0]->name, "Kept");
        EXPECT_EQ(drift.GetAcquisition()->name, "Mine");
    }
}

TEST(Drift, ClearRefPtsDeletesEveryPoint) {
    CheckWrapper tracker;
    Drift drift(&tracker.wrapper);
    drift.refPts.Add(MakePoint("A", Vector(1.0, 0.0, 0.0), true, true, true));
    drift.refPts.Add(MakePoint("B", Vector(2.0, 0.0, 0.0), true, true, true));
    drift.ClearRefPts();
    EXPECT_EQ(drift.refPts.GetSize(), 0);
    // An empty array is stored as a zero count with no class tag, followed by the closing byte.
    EXPECT_EQ(StoreRecord(drift), BasePart() + Word(0) + Byte(0));
}

} // namespace
