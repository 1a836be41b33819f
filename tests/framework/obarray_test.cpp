/*
 * Checks an array that owns the objects its pointers refer to and that stores and loads them
 * through an archive. LiveCount::live tells how many test objects exist, which shows that each is
 * deleted once and none is leaked. StoreBytes gives the bytes an array writes; Loader and
 * LoadError feed bytes back, whole, cut short or built by hand, and a refused load shows as a
 * CArchiveException cause. The expected live counts are absolute, so each test has to free all it
 * creates or the next one fails.
 */
#include "archive_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

TEST(CObArray, OwnsWhatItHolds) {
    auto* a = new ArchiveTestLabel(QStringLiteral("a"));
    auto* b = new ArchiveTestLabel(QStringLiteral("b"));
    {
        CObArray array;
        EXPECT_EQ(array.Add(a), 0);
        EXPECT_EQ(array.Add(b), 1);
        // Inserting at 0 moves the others up, giving point, a, b. The upper bound is the last
        // index, 2, not the size.
        array.InsertAt(0, new ArchiveTestPoint);
        EXPECT_EQ(array.GetUpperBound(), 2);
        EXPECT_EQ(array[1], a);

        array.SetAt(0, new ArchiveTestLabel); // the point it replaces goes
        EXPECT_EQ(LiveCount::live, 3);

        // TakeAt removes the element and hands its ownership to the caller, so the unique_ptr has
        // to free it.
        std::unique_ptr<CObject> taken(array.TakeAt(2));
        EXPECT_EQ(taken.get(), b);
        array.RemoveAt(1); // removed, not deleted: the caller has it back
        delete a;
        // RemoveAll empties the array without deleting, so the pointer is fetched first; otherwise
        // the label could no longer be freed.
        CObject* last = array[0];
        array.RemoveAll();
        EXPECT_TRUE(array.IsEmpty());
        // The two are b, held by taken, and the label behind last.
        EXPECT_EQ(LiveCount::live, 2);
        delete last;
    }
    EXPECT_EQ(LiveCount::live, 0);
}

TEST(CObArray, AnIndexOutsideTheArrayThrowsInvalidArgumentAndChangesNothing) {
    CObArray array;
    array.Add(new ArchiveTestLabel(QStringLiteral("a")));
    array.Add(new ArchiveTestLabel(QStringLiteral("b")));
    // The writing calls pass nullptr so that a refused element leaves nothing to free. RemoveAt(1,
    // 2) starts at a valid index, but 1 + 2 = 3 runs past the size of 2.
    const struct {
        const char* what;
        std::function<void()> access;
    } cases[] = {
        {"GetAt(-1)", [&] { array.GetAt(-1); }},
        {"GetAt(size)", [&] { array.GetAt(2); }},
        {"operator[](-1)", [&] { (void)array[-1]; }},
        {"operator[](size)", [&] { (void)array[2]; }},
        {"SetAt(size)", [&] { array.SetAt(2, nullptr); }},
        {"InsertAt(size + 1)", [&] { array.InsertAt(3, nullptr); }},
        {"InsertAt(-1)", [&] { array.InsertAt(-1, nullptr); }},
        {"RemoveAt(-1)", [&] { array.RemoveAt(-1); }},
        {"RemoveAt past the end", [&] { array.RemoveAt(1, 2); }},
        {"TakeAt(size)", [&] { array.TakeAt(2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.access(), std::invalid_argument);
        // Checked after each case, and fatally, because the next line indexes element 1 and would
        // itself throw if the array had shrunk.
        ASSERT_EQ(array.GetSize(), 2);
        EXPECT_EQ(static_cast<ArchiveTestLabel*>(array[1])->m_text, QStringLiteral("b"));
    }
    // The end itself is a place to insert at.
    array.InsertAt(2, new ArchiveTestLabel(QStringLiteral("c")));
    EXPECT_EQ(array.GetSize(), 3);
}

TEST(CObArray, DeletesEachDistinctElementOnce) {
    auto* shared = new ArchiveTestLabel;
    {
        CObArray array;
        array.Add(shared);
        array.Add(nullptr);
        array.Add(shared);
        array.Add(new ArchiveTestPoint);
        array.SetAt(2, new ArchiveTestLabel); // still held at 0: not deleted
        // The shared label, the point and the new label; the null entry counts for nothing.
        EXPECT_EQ(LiveCount::live, 3);
        // The shared label is now at 0 and 4 when the array is destroyed. One delete per slot
        // would free it twice, so the destructor has to delete by distinct pointer.
        array.Add(array[0]);
    }
    EXPECT_EQ(LiveCount::live, 0);
}

TEST(CObArray, StoresCountThenObjectsWithClassTagsAndBackReferences) {
    CObArray array;
    auto* first = new ArchiveTestPoint(7, QStringLiteral("a"));
    array.Add(first);
    array.Add(new ArchiveTestLabel(QStringLiteral("x")));
    array.Add(new ArchiveTestPoint(8, QStringLiteral("b")));
    array.Add(first);
    array.Add(nullptr);
    array.Add(new ArchiveTestLabel(QStringLiteral("y")));
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { array.Serialize(ar); });

    // Classes and objects draw on one numbering in the order they first appear. A known class is
    // written as its number with the top bit set: 0180 is 0x8001 in little-endian order, class 1,
    // and 0380 is class 3. A repeated object is its bare number, so 0200 means object 2.
    const QByteArray expected = Hex("0600") + RecordBytes::NewClass("ArchiveTestPoint", 1) +
                                Hex("07000000 fffeff01 6100") + // class 1, object 2
                                RecordBytes::NewClass("ArchiveTestLabel", 0) +
                                Hex("fffeff01 7800") +               // class 3, object 4
                                Hex("0180 08000000 fffeff01 6200") + // object 5
                                Hex("0200") +                        // object 2 again
                                Hex("0000") +                        // null
                                Hex("0380 fffeff01 7900");           // object 6
    EXPECT_EQ(bytes.toHex(), expected.toHex());

    Loader loader(bytes);
    CObArray read;
    read.Serialize(loader.ar());
    EXPECT_EQ(loader.Remaining(), 0);
    ASSERT_EQ(read.GetSize(), 6);
    // The back reference has to load as the same pointer, not as an equal copy.
    EXPECT_EQ(read[3], read[0]);
    EXPECT_EQ(read[4], nullptr);
    EXPECT_EQ(static_cast<ArchiveTestPoint*>(read[2])->m_label, QStringLiteral("b"));
    EXPECT_EQ(static_cast<ArchiveTestLabel*>(read[5])->m_text, QStringLiteral("y"));
    // Six entries hold four distinct objects, since one repeats and one is null. Two arrays make
    // 8, and DeleteAll on one leaves 4.
    EXPECT_EQ(LiveCount::live, 8);
    read.DeleteAll();
    EXPECT_EQ(LiveCount::live, 4);
}

TEST(CObArray, IsItselfASerialClass) {
    CObArray array;
    array.Add(new ArchiveTestLabel(QStringLiteral("z")));
    // Written as an object, the array gets its own class tag first; its count and elements follow
    // as in a plain Serialize.
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar.WriteObject(&array); });
    EXPECT_EQ(bytes.toHex(), (RecordBytes::NewClass("CObArray", 0) + Hex("0100") +
                              RecordBytes::NewClass("ArchiveTestLabel", 0) + Hex("fffeff01 7a00"))
                                 .toHex());
    Loader loader(bytes);
    std::unique_ptr<CObArray> read(loader.ar().ReadObjectAs<CObArray>());
    ASSERT_EQ(read->GetSize(), 1);
    EXPECT_EQ(static_cast<ArchiveTestLabel*>(read->GetAt(0))->m_text, QStringLiteral("z"));
}

TEST(CObArray, LoadingReplacesWhatWasHeld) {
    CObArray stored;
    stored.Add(new ArchiveTestLabel(QStringLiteral("new")));
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { stored.Serialize(ar); });
    // The stored label is freed here so that the live count at the end speaks for the loading
    // array alone.
    stored.DeleteAll();

    CObArray array;
    array.Add(new ArchiveTestPoint);
    array.Add(new ArchiveTestPoint);
    Loader loader(bytes);
    array.Serialize(loader.ar());
    ASSERT_EQ(array.GetSize(), 1);
    EXPECT_EQ(static_cast<ArchiveTestLabel*>(array[0])->m_text, QStringLiteral("new"));
    // Only the loaded label is left, so the two points held before were deleted and not just
    // dropped.
    EXPECT_EQ(LiveCount::live, 1);
}

TEST(CObArray, AcceptsOnlyItsElementClass) {
    CObArray stored;
    stored.Add(new ArchiveTestPoint(1, QString()));
    stored.Add(new ArchiveTestSpecialPoint);
    const QByteArray pointsOnly = StoreBytes([&](CArchive& ar) { stored.Serialize(ar); });
    stored.Add(new ArchiveTestLabel);
    const QByteArray withLabel = StoreBytes([&](CArchive& ar) { stored.Serialize(ar); });
    stored.DeleteAll();

    CObArray points(RUNTIME_CLASS(ArchiveTestPoint));
    EXPECT_EQ(points.ElementClass(), RUNTIME_CLASS(ArchiveTestPoint));
    Loader loader(pointsOnly);
    points.Serialize(loader.ar());
    // The ArchiveTestSpecialPoint is accepted too, so the check is not for the exact class alone.
    EXPECT_EQ(points.GetSize(), 2);

    // The label comes third, after two points have loaded. The refusal has to free those two as
    // well as the two held from the load before, which is why the live count falls to 0.
    EXPECT_EQ(LoadError(withLabel, [&](CArchive& ar) { points.Serialize(ar); }),
              CArchiveException::badClass);
    EXPECT_TRUE(points.IsEmpty());
    EXPECT_EQ(LiveCount::live, 0);
}

TEST(CObArray, FailingMidwayLeavesItEmptyAndLeaksNothing) {
    CObArray stored;
    auto* point = new ArchiveTestPoint(3, QStringLiteral("p"));
    stored.Add(point);
    // The same point is stored twice, so the failed load has already met it in two slots and must
    // still delete it only once.
    stored.Add(point);
    stored.Add(new ArchiveTestLabel(QStringLiteral("cut short")));
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { stored.Serialize(ar); });
    stored.DeleteAll();

    CObArray array;
    array.Add(new ArchiveTestLabel);
    EXPECT_EQ(LoadError(bytes.left(bytes.size() - 3), [&](CArchive& ar) { array.Serialize(ar); }),
              CArchiveException::badLength); // the last string lacks 3 bytes
    EXPECT_TRUE(array.IsEmpty());
    EXPECT_EQ(LiveCount::live, 0);
}

TEST(CObArray, RefusesAnObjectOwnedOutsideIt) {
    // An object read before the array, then referred to from inside it.
    const QByteArray bytes =
        RecordBytes::NewClass("ArchiveTestLabel", 0) + Hex("fffeff00") + Hex("0100") + Hex("0200");
    std::unique_ptr<CObject> outside;
    CObArray array;
    EXPECT_EQ(LoadError(bytes,
                        [&](CArchive& ar) {
                            // This read has to come first: it makes the label object 2, and the
                            // 0200 inside the array then refers to it. Were that accepted, both
                            // outside and the array would own the label and delete it.
                            outside.reset(ar.ReadObject(RUNTIME_CLASS(CObject)));
                            array.Serialize(ar);
                        }),
              CArchiveException::badIndex);
    EXPECT_TRUE(array.IsEmpty());
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(LiveCount::live, 1);
}

TEST(CObArray, HugeCountIsRefusedAtOnce) {
    // A count of ffff says that a 32-bit count follows. Here that is 0xEE6B2800, or 4,000,000,000
    // elements.
    QByteArray bytes = Hex("ffff 00286bee");
    // Only 24 bytes follow the count, far too few for that many elements. Zeros would read as null
    // tags, so without a check of the count itself loading would begin and add entries.
    bytes.append(QByteArray(30 - bytes.size(), '\0'));
    CObArray array;
    EXPECT_EQ(LoadError(bytes, [&](CArchive& ar) { array.Serialize(ar); }),
              CArchiveException::badLength);
    EXPECT_TRUE(array.IsEmpty());
}

} // namespace
