/*
 * Exercises the set that owns observation records in order: appending, removing the newest,
 * handing records to another set, deep copying and converting to arrays. Appends return the index
 * of the new record, or -1 when its allocation fails; replaced global allocation operators provoke
 * that failure. Pointer comparisons tell moved records from copied ones, and time stamps identify
 * records after an operation. The last test runs appends on several threads beside a conversion
 * that takes the same lock, and inspects the records only after all threads have joined.
 */
#include "kestrane/base/tkrdataset.h"

#include <gtest/gtest.h>
#include <string>

#include <QSet>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

// Allocation failure on demand: the next allocation of a record's size
// fails once the flag is armed, as if memory had run out.
namespace {
// Atomic because operator new reads it on whichever thread allocates, including the appending
// threads of the concurrency test.
std::atomic<bool> failNextRecordAllocation{false};
} // namespace

// Replaces the allocator of the whole test program. The match is by size and not by type, so a
// test arms the flag directly before the append it wants to fail, leaving no room for another
// allocation of that size to use it up.
void* operator new(std::size_t size) {
    // The size is tested first, so allocations of other sizes leave the flag armed. The exchange
    // reads and clears it in one step, so only one allocation can take it.
    if (size == sizeof(TkrData) && failNextRecordAllocation.exchange(false))
        throw std::bad_alloc();
    // malloc(0) may return null, which would look like exhausted memory, while operator new has to
    // return a real pointer even for size zero.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// The records are allocated with the non-throwing form, which must come
// from the same allocator as the delete above.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Going through the throwing form keeps the flag test in one place. The exception has to be
    // caught here, since one leaving a noexcept function ends the program.
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may choose this sized form for a delete expression; it has to release malloc memory
// like the plain one.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// Used when a constructor throws after a non-throwing new.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

constexpr double kInches = 39.37007874015748;

void ExpectNear(const Vector& actual, const Vector& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Three records with time stamps 0, 1 and 2.
void FillThree(TkrDataSet& set) {
    // In a set that was empty the stamps equal the indices, so a list of stamps tells which
    // records are left and in what order.
    set.AddPt(Vector(1, 0, 90), 0.0);
    set.AddPt(Vector(2, 90, 90), 1.0);
    set.AddPt(Vector(3, 0, 0), 2.0);
}

TEST(TkrDataSetTest, AddPtReturnsConsecutiveIndices) {
    TkrDataSet set;
    EXPECT_EQ(set.AddPt(Vector(1, 2, 3), 0.5), 0);
    // The three numbers after the vector are r1, r2 and r3, and the last is the time stamp. This
    // overload also sets the has-rotation mark.
    EXPECT_EQ(set.AddPt(Vector(4, 5, 6), 1.0, 2.0, 3.0, 1.5), 1);
    EXPECT_EQ(set.AddPt(TkrData()), 2);
    ASSERT_EQ(set.GetSize(), 3);

    const TkrData& plain = *set.GetAt(0);
    EXPECT_EQ(plain.dhv, Vector(1, 2, 3));
    EXPECT_EQ(plain.timeStamp, 0.5);
    EXPECT_FALSE(plain.hasRotation);

    const TkrData& rotated = *set.GetAt(1);
    EXPECT_EQ(rotated.dhv, Vector(4, 5, 6));
    EXPECT_TRUE(rotated.hasRotation);
    EXPECT_EQ(rotated.r1, 1.0);
    EXPECT_EQ(rotated.r2, 2.0);
    EXPECT_EQ(rotated.r3, 3.0);
    EXPECT_EQ(rotated.timeStamp, 1.5);
}

TEST(TkrDataSetTest, AddPtOfRecordKeepsRotationOnlyWhenMarked) {
    TkrData with;
    with.dhv = Vector(1, 0, 90);
    with.r1 = 10;
    with.r2 = 20;
    with.r3 = 30;
    with.hasRotation = true;
    with.timeStamp = 4.0;
    // Takes over the angles 10, 20, 30 and then loses only the mark, so the zeros expected below
    // come from AddPt dropping unmarked angles.
    TkrData without = with;
    without.hasRotation = false;

    TkrDataSet set;
    set.AddPt(with);
    set.AddPt(without);
    const TkrData& a = *set.GetAt(0);
    EXPECT_TRUE(a.hasRotation);
    EXPECT_EQ(Vector(a.r1, a.r2, a.r3), Vector(10, 20, 30));
    EXPECT_EQ(a.timeStamp, 4.0);
    const TkrData& b = *set.GetAt(1);
    EXPECT_FALSE(b.hasRotation);
    EXPECT_EQ(Vector(b.r1, b.r2, b.r3), Vector(0, 0, 0));
    EXPECT_EQ(b.timeStamp, 4.0);
}

// The source's cache says about (39.37, 0, 0), but its dhv says 2 m along Y, about (0, 78.74, 0).
// The stored record has to follow dhv.
TEST(TkrDataSetTest, AddedRecordWorksItsPointOutFromDhv) {
    TkrData source;
    source.dhv = Vector(1, 0, 90);
    source.Setxyz();
    source.dhv = Vector(2, 90, 90); // stale cache in the source
    TkrDataSet set;
    set.AddPt(source);
    ExpectNear(set.GetAt(0)->Getxyz(), Vector(0, 2 * kInches, 0));
}

TEST(TkrDataSetTest, FailedAllocationReturnsMinusOneAndReleasesTheLock) {
    TkrDataSet set;
    set.AddPt(Vector(1, 0, 0), 0.0);

    failNextRecordAllocation = true;
    EXPECT_EQ(set.AddPt(Vector(2, 0, 0), 1.0), -1);
    // Armed again for each overload, because the failed allocation before it cleared the flag.
    failNextRecordAllocation = true;
    EXPECT_EQ(set.AddPt(Vector(2, 0, 0), 1.0, 2.0, 3.0, 1.0), -1);
    TkrData data;
    data.hasRotation = true;
    failNextRecordAllocation = true;
    EXPECT_EQ(set.AddPt(data), -1);
    // A failed append leaves no empty entry behind, so the next successful one gets index 1.
    EXPECT_EQ(set.GetSize(), 1);

    // The lock was given back: the next append and the locked conversion run.
    EXPECT_EQ(set.AddPt(Vector(3, 0, 0), 2.0), 1);
    VectorArray host;
    EXPECT_EQ(set.MakeVectorArrayVXDHVInches(host), 2);
}

struct ShaveCase {
    const char* name;
    std::int64_t n;
    bool result;
    QList<double> remaining; // time stamps
};

class TkrDataSetShave : public ::testing::TestWithParam<ShaveCase> {};

// ShaveData refuses a count that would empty the set: 2 of 3 leaves the oldest record, while 3 of
// 3 returns false and removes nothing. Zero and negative counts succeed without a change.
TEST_P(TkrDataSetShave, RemovesNewestRecords) {
    TkrDataSet set;
    FillThree(set);
    EXPECT_EQ(set.ShaveData(GetParam().n), GetParam().result);
    QList<double> stamps;
    for (std::int64_t i = 0; i < set.GetSize(); ++i)
        stamps.append(set.GetAt(i)->timeStamp);
    EXPECT_EQ(stamps, GetParam().remaining);
}

INSTANTIATE_TEST_SUITE_P(Counts, TkrDataSetShave,
                         ::testing::Values(ShaveCase{"None", 0, true, {0, 1, 2}},
                                           ShaveCase{"NegativeCount", -4, true, {0, 1, 2}},
                                           ShaveCase{"Newest", 1, true, {0, 1}},
                                           ShaveCase{"NewestTwo", 2, true, {0}},
                                           ShaveCase{"AllHeld", 3, false, {0, 1, 2}},
                                           ShaveCase{"MoreThanHeld", 10, false, {0, 1, 2}}),
                         [](const ::testing::TestParamInfo<ShaveCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(TkrDataSetTest, ShaveOfEmptySet) {
    TkrDataSet set;
    // Zero succeeds even though it equals the number held; the refusal of counts that reach the
    // size applies from 1 upwards.
    EXPECT_TRUE(set.ShaveData(0));
    EXPECT_FALSE(set.ShaveData(1));
}

TEST(TkrDataSetTest, HandOffMovesRecordsWithoutCopying) {
    TkrDataSet source;
    FillThree(source);
    // Taken before the hand-off, since the source can no longer be asked for its records
    // afterwards.
    const QList<TkrData*> moved = {source.GetAt(0), source.GetAt(1), source.GetAt(2)};
    TkrDataSet target;
    target.AddPt(Vector(9, 0, 0), 10.0);
    target.AddPt(Vector(9, 0, 0), 11.0);
    TkrData* const firstOfTarget = target.GetAt(0);

    // The target's two records keep indices 0 and 1, so the three moved ones land at 2, 3 and 4 as
    // the same objects.
    source.HandOffData(target);
    EXPECT_EQ(source.GetSize(), 0);
    ASSERT_EQ(target.GetSize(), 5);
    EXPECT_EQ(target.GetAt(0), firstOfTarget);
    EXPECT_EQ(target.GetAt(2), moved[0]);
    EXPECT_EQ(target.GetAt(3), moved[1]);
    EXPECT_EQ(target.GetAt(4), moved[2]);
    EXPECT_EQ(target.GetAt(4)->timeStamp, 2.0);

    // The source is usable again and owns nothing of the target's.
    EXPECT_EQ(source.AddPt(Vector(1, 0, 0), 0.0), 0);
}

// With source and target the same, the records must neither double to six nor vanish when the
// source is emptied.
TEST(TkrDataSetTest, HandOffToItselfKeepsTheRecords) {
    TkrDataSet set;
    FillThree(set);
    TkrData* const first = set.GetAt(0);
    set.HandOffData(set);
    ASSERT_EQ(set.GetSize(), 3);
    EXPECT_EQ(set.GetAt(0), first);
}

TEST(TkrDataSetTest, CopiesAreDeepAndInOrder) {
    TkrDataSet set;
    FillThree(set);
    set.AddPt(Vector(4, 1, 2), 7, 8, 9, 3.0);

    const TkrDataSet copied(set);
    std::unique_ptr<TkrDataSet> made(set.MakeNewCopy());
    TkrDataSet assigned;
    // Gives the target a record to lose: assignment replaces the contents, so the size has to
    // become 4 and not 5.
    assigned.AddPt(Vector(5, 5, 5), 99.0);
    assigned = set;

    for (const TkrDataSet* copy :
         std::initializer_list<const TkrDataSet*>{&copied, made.get(), &assigned}) {
        ASSERT_EQ(copy->GetSize(), 4);
        for (std::int64_t i = 0; i < 4; ++i) {
            // Each set owns its records, so a shared pointer would be deleted by both.
            EXPECT_NE(copy->GetAt(i), set.GetAt(i));
            EXPECT_EQ(copy->GetAt(i)->dhv, set.GetAt(i)->dhv);
            EXPECT_EQ(copy->GetAt(i)->timeStamp, set.GetAt(i)->timeStamp);
            EXPECT_EQ(copy->GetAt(i)->hasRotation, set.GetAt(i)->hasRotation);
        }
        EXPECT_EQ(copy->GetAt(3)->r2, 8.0);
    }

    std::unique_ptr<TkrDataSet> fresh(set.MakeNew());
    EXPECT_EQ(fresh->GetSize(), 0);

    // Self-assignment: releasing the old records before copying would destroy the source as well.
    assigned = assigned;
    EXPECT_EQ(assigned.GetSize(), 4);
}

TEST(TkrDataSetTest, AppendAddsCopiesAfterOwnRecords) {
    TkrDataSet set;
    FillThree(set);
    // Appending a set to itself has to stop at the size it had at the start, or it would chase its
    // own growth. Copies of records 0 to 2 become 3 to 5.
    set.Append(set);
    ASSERT_EQ(set.GetSize(), 6);
    EXPECT_EQ(set.GetAt(3)->timeStamp, 0.0);
    EXPECT_EQ(set.GetAt(5)->timeStamp, 2.0);
    EXPECT_NE(set.GetAt(3), set.GetAt(0));

    set.Clear();
    EXPECT_EQ(set.GetSize(), 0);
}

TEST(TkrDataSetTest, EveryConversionOfEmptySetEmptiesTheOutput) {
    TkrDataSet set;
    VectorArray vectors;
    // Resets the output to one entry and returns it by reference, so it can stand directly in the
    // call. A conversion that returned 0 without clearing its output would leave that entry.
    const auto prefilled = [&vectors]() -> VectorArray& {
        vectors.RemoveAll();
        vectors.Add(Vector(1, 1, 1));
        return vectors;
    };
    EXPECT_EQ(set.MakeVectorArrayDHV(prefilled()), 0);
    EXPECT_EQ(vectors.GetSize(), 0);
    EXPECT_EQ(set.MakeVectorArrayScaledDHV(prefilled(), 2.0), 0);
    EXPECT_EQ(vectors.GetSize(), 0);
    EXPECT_EQ(set.MakeVectorArrayUnwrappedDHV(prefilled()), 0);
    EXPECT_EQ(vectors.GetSize(), 0);
    EXPECT_EQ(set.MakeVectorArrayVXDHVInches(prefilled()), 0);
    EXPECT_EQ(vectors.GetSize(), 0);
    EXPECT_EQ(set.MakeVectorArrayXYZ(prefilled()), 0);
    EXPECT_EQ(vectors.GetSize(), 0);
    EXPECT_EQ(set.MakeVectorArrayScaledXYZ(prefilled(), 2.0), 0);
    EXPECT_EQ(vectors.GetSize(), 0);
    EXPECT_EQ(set.MakeVectorArrayROT(prefilled()), 0);
    EXPECT_EQ(vectors.GetSize(), 0);

    TransformArray transforms;
    transforms.Add(Transform());
    EXPECT_EQ(set.MakeTransformArray(transforms), 0);
    EXPECT_EQ(transforms.GetSize(), 0);

    DoubleArray stamps;
    stamps.Add(1.0);
    EXPECT_EQ(set.MakeDoubleArrayTimeStamps(stamps), 0);
    EXPECT_EQ(stamps.GetSize(), 0);
}

TEST(TkrDataSetTest, ConversionsGiveOneEntryPerRecordInOrder) {
    TkrDataSet set;
    // The three records bring a negative horizontal angle, a negative vertical angle and a
    // horizontal angle beyond a full turn.
    set.AddPt(Vector(1, -90, 90), 0.25);
    set.AddPt(Vector(0.5, 30, -45), 10, 20, 30, 0.5);
    set.AddPt(Vector(2, 400, 90), 0.75);

    // One array serves all the vector conversions, so each call also shows that old entries are
    // replaced and not added to.
    VectorArray out;
    ASSERT_EQ(set.MakeVectorArrayDHV(out), 3);
    EXPECT_EQ(out[1], Vector(0.5, 30, -45));

    // The factor applies to the distance alone; the angles stay as they are.
    ASSERT_EQ(set.MakeVectorArrayScaledDHV(out, 10.0), 3);
    EXPECT_EQ(out[0], Vector(10, -90, 90));
    EXPECT_EQ(out[2], Vector(20, 400, 90));

    // Unwrapping keeps the direction but brings the angles into range: -90 becomes 270 and 400
    // becomes 40. A vertical angle of -45 becomes 45 with the horizontal turned by 180, so 30
    // becomes 210.
    ASSERT_EQ(set.MakeVectorArrayUnwrappedDHV(out), 3);
    ExpectNear(out[0], Vector(1, 270, 90));
    ExpectNear(out[1], Vector(0.5, 210, 45));
    ExpectNear(out[2], Vector(2, 40, 90));

    ASSERT_EQ(set.MakeVectorArrayVXDHVInches(out), 3);
    EXPECT_DOUBLE_EQ(out[0].x, kInches);
    EXPECT_EQ(out[0].y, 90.0);
    EXPECT_EQ(out[1].z, -45.0);
    EXPECT_EQ(out[2].y, -400.0);

    ASSERT_EQ(set.MakeVectorArrayXYZ(out), 3);
    ExpectNear(out[0], Vector(0, -kInches, 0));
    ExpectNear(out[2], Vector(2 * kInches * std::cos(40 * M_PI / 180),
                              2 * kInches * std::sin(40 * M_PI / 180), 0));

    // Here the factor multiplies the whole point in inches, so y goes from about -39.37 to
    // -118.11.
    ASSERT_EQ(set.MakeVectorArrayScaledXYZ(out, 3.0), 3);
    ExpectNear(out[0], Vector(0, -3 * kInches, 0));

    ASSERT_EQ(set.MakeVectorArrayROT(out), 3);
    EXPECT_EQ(out[0], Vector(0, 0, 0));
    EXPECT_EQ(out[1], Vector(10, 20, 30));

    TransformArray transforms;
    ASSERT_EQ(set.MakeTransformArray(transforms), 3);
    ExpectNear(transforms[0].GetTranslation(), Vector(0, -kInches, 0));
    ExpectNear(transforms[0].MultiplyRot(Vector(1, 0, 0)), Vector(1, 0, 0));
    ExpectNear(transforms[1].GetTranslation(), set.GetAt(1)->Getxyz());
    ExpectNear(transforms[1].GetRotation(), Vector(10, 20, 30), 1e-9);

    DoubleArray stamps;
    ASSERT_EQ(set.MakeDoubleArrayTimeStamps(stamps), 3);
    EXPECT_EQ(stamps[0], 0.25);
    EXPECT_EQ(stamps[1], 0.5);
    EXPECT_EQ(stamps[2], 0.75);
}

TEST(TkrDataSetTest, ConcurrentAppendsKeepEveryRecordOnce) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 2000;
    TkrDataSet set;
    // Sized before the threads start, and each thread appends to its own inner vector, so the
    // index lists need no lock.
    std::vector<std::vector<std::int64_t>> indices(kThreads);
    std::atomic<bool> appending{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it. The stamps t * 2000 + i run
        // from 0 to 7999 without a repeat.
        threads.emplace_back([&set, &indices, t] {
            for (int i = 0; i < kPerThread; ++i)
                indices[t].push_back(set.AddPt(Vector(1, 0, 90), t * kPerThread + i));
        });
    }
    // The host-convention array is built under the same lock while appends run.
    std::thread reader([&set, &appending] {
        VectorArray host;
        while (appending)
            set.MakeVectorArrayVXDHVInches(host);
    });
    // The appending threads are joined before the flag is cleared, which keeps the reader
    // converting for as long as they run.
    for (std::thread& thread : threads)
        thread.join();
    appending = false;
    reader.join();

    ASSERT_EQ(set.GetSize(), kThreads * kPerThread);
    QSet<std::int64_t> seenIndices;
    QSet<double> seenStamps;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            const std::int64_t index = indices[t][i];
            // Stops the test before a -1 could be passed to GetAt below.
            ASSERT_GE(index, 0);
            seenIndices.insert(index);
            // Each index holds the record that its append made.
            EXPECT_EQ(set.GetAt(index)->timeStamp, double(t * kPerThread + i));
        }
    }
    for (std::int64_t i = 0; i < set.GetSize(); ++i)
        seenStamps.insert(set.GetAt(i)->timeStamp);
    // Sets drop duplicates, so 8000 distinct indices and 8000 distinct stamps among 8000 records
    // mean that none was lost or stored twice.
    EXPECT_EQ(seenIndices.size(), kThreads * kPerThread);
    EXPECT_EQ(seenStamps.size(), kThreads * kPerThread);
}

} // namespace
