/*
 * Tests RemoteIFMReset, a named position with notes and an index, and RemoteIFMResetSet, the list
 * that holds such positions. Sample and TwoPositions build the objects, and SampleRecord and
 * TwoPositionsRecord spell out the bytes expected for them, so each pair has to be changed
 * together. The set works on copies: adding, copying and loading leave it with objects of its own,
 * marked as set when added or copied. A load that fails, whether from a short or an unsuitable
 * record, must leave the old contents in place.
 */
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/remoteifmresetset.h"

#include "framework/obarray.h"
#include "support/recordbytes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace RecordBytes;

namespace {

// The constructor takes no text lines, so they are assigned afterwards.
RemoteIFMReset Sample() {
    RemoteIFMReset reset("pos 1", "1.5in SMR", Vector(1.0, -2.0, 0.5), "by the door", 7);
    reset.textLines = QStringList{"A", "BC"};
    return reset;
}

// The position and the text lines come before the version byte and so are read the same way for
// both versions. The retro name comes last and is absent from version 0.
QByteArray SampleRecord(int version = 1) {
    QByteArray bytes = VectorRecord(1.0, -2.0, 0.5) + Word(2) + String("A") + String("BC") +
                       Byte(version) + String("pos 1") + String("by the door") + Byte(1) + Dword(7);
    if (version != 0)
        bytes += String("1.5in SMR");
    return bytes;
}

// Compares field by field. A new field has to be added here, or the copy and load tests will not
// notice when it is lost.
void ExpectSame(const RemoteIFMReset& a, const RemoteIFMReset& b) {
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.retroName, b.retroName);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.set, b.set);
    EXPECT_EQ(a.notes, b.notes);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.textLines, b.textLines);
}

TEST(RemoteIFMReset, ANewEntryIsBlank) {
    const RemoteIFMReset reset;
    EXPECT_EQ(reset.name, "None Set");
    EXPECT_TRUE(reset.retroName.isEmpty());
    EXPECT_TRUE(reset.notes.isEmpty());
    EXPECT_TRUE(reset.position.IsZero());
    EXPECT_FALSE(reset.set);
    // The blank index is the largest 32-bit value and not 0, which the second position of
    // TwoPositions uses while being set.
    EXPECT_EQ(reset.index, 0xFFFFFFFFu);
    EXPECT_TRUE(reset.textLines.isEmpty());
}

TEST(RemoteIFMReset, AFilledEntryIsSet) {
    const RemoteIFMReset reset = Sample();
    // The flag is not an argument; the constructor with values turns it on by itself.
    EXPECT_TRUE(reset.set);
    EXPECT_EQ(reset.retroName, "1.5in SMR");
    EXPECT_EQ(reset.index, 7u);
}

TEST(RemoteIFMReset, BlankingKeepsTheTextLines) {
    RemoteIFMReset reset = Sample();
    // Resets to the values of a new entry, except for the text lines. Code that reuses an entry
    // has to clear those itself.
    reset.SetBlank();
    EXPECT_EQ(reset.name, "None Set");
    EXPECT_TRUE(reset.retroName.isEmpty());
    EXPECT_TRUE(reset.notes.isEmpty());
    EXPECT_TRUE(reset.position.IsZero());
    EXPECT_FALSE(reset.set);
    EXPECT_EQ(reset.index, 0xFFFFFFFFu);
    EXPECT_EQ(reset.textLines, QStringList({"A", "BC"}));
}

TEST(RemoteIFMReset, CopiesTakeEveryField) {
    const RemoteIFMReset sample = Sample();
    RemoteIFMReset assigned;
    // Assignment and MakeNewCopy are tested separately, since a field could be lost in just one of
    // them. The caller owns the object that MakeNewCopy returns.
    assigned = sample;
    ExpectSame(assigned, sample);
    const std::unique_ptr<RemoteIFMReset> copy(sample.MakeNewCopy());
    ExpectSame(*copy, sample);
}

TEST(RemoteIFMResetRecord, IsLaidOutFieldByField) {
    RemoteIFMReset reset = Sample();
    EXPECT_EQ(StoreRecord(reset), SampleRecord());

    RemoteIFMReset blank;
    // A blank entry is stored in full as well, with its placeholder name, a zero flag and the
    // blank index.
    EXPECT_EQ(StoreRecord(blank), VectorRecord(0, 0, 0) + Word(0) + Byte(1) + String("None Set") +
                                      String("") + Byte(0) + Dword(0xFFFFFFFF) + String(""));
}

TEST(RemoteIFMResetRecord, LoadsEveryField) {
    RemoteIFMReset loaded;
    EXPECT_EQ(LoadRecord(SampleRecord(), loaded), 0);
    ExpectSame(loaded, Sample());
}

TEST(RemoteIFMResetRecord, VersionZeroHasNoRetroNameAndKeepsTheOneHeld) {
    RemoteIFMReset loaded;
    loaded.retroName = "kept";
    // The bytes end after the index, so there is nothing to put into the retro name. An entry that
    // is reused for such a load therefore keeps its former one.
    EXPECT_EQ(LoadRecord(SampleRecord(0), loaded), 0);
    EXPECT_EQ(loaded.retroName, "kept");
    EXPECT_EQ(loaded.name, "pos 1");
    EXPECT_EQ(loaded.notes, "by the door");
    EXPECT_EQ(loaded.index, 7u);
    EXPECT_EQ(loaded.textLines, QStringList({"A", "BC"}));
    EXPECT_TRUE(loaded.set);
}

TEST(RemoteIFMResetRecord, AShortRecordChangesNothing) {
    const QByteArray full = SampleRecord();
    RemoteIFMReset live("live", "retro", Vector(9, 9, 9), "notes", 3);
    live.textLines = QStringList{"kept"};
    const QByteArray liveBytes = StoreRecord(live);
    // Cuts the record at all lengths from 0 up to one byte short, so the end falls once between
    // and within the fields.
    for (qsizetype length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        // A fresh copy for each length, so a change made by one failed load cannot affect the next
        // round.
        RemoteIFMReset target = live;
        EXPECT_THROW(LoadRecord(full.left(length), target), CArchiveException);
        EXPECT_EQ(StoreRecord(target), liveBytes);
    }
}

// The caller owns the set. Its two positions differ in every constructor argument, so mixed up
// entries or fields are noticed.
RemoteIFMResetSet* TwoPositions() {
    auto* set = new RemoteIFMResetSet;
    set->Add(Sample());
    set->Add(RemoteIFMReset("pos 2", "0.5in SMR", Vector(4.0, 5.0, 6.0), "", 0));
    return set;
}

QByteArray TwoPositionsRecord() {
    // No text lines and empty notes, so this position also covers a zero count and an empty
    // string.
    const QByteArray second = VectorRecord(4.0, 5.0, 6.0) + Word(0) + Byte(1) + String("pos 2") +
                              String("") + Byte(1) + Dword(0) + String("0.5in SMR");
    // The class is index 1 and the first position index 2, so the second
    // position names its class by reference 1.
    return Word(2) + NewClass("RemoteIFMReset") + SampleRecord() + ClassRef(1) + second + Byte(0);
}

TEST(RemoteIFMResetSet, AddAppendsACopyMarkedSet) {
    RemoteIFMResetSet set;
    RemoteIFMReset unset = Sample();
    // The copy in the list must be marked as set although the source is not, and the source must
    // keep its own flag.
    unset.set = false;
    // The result is the index of the new position: 0 for the first and 1 for the second.
    EXPECT_EQ(set.Add(unset), 0);
    EXPECT_EQ(set.Add(Sample()), 1);
    ASSERT_EQ(set.positions.GetSize(), 2);
    EXPECT_TRUE(set.positions[0]->set);
    EXPECT_FALSE(unset.set);
    EXPECT_NE(set.positions[0], &unset);
    // Changing the source afterwards shows that the list does not share its data.
    unset.name = "changed";
    EXPECT_EQ(set.positions[0]->name, "pos 1");
}

TEST(RemoteIFMResetSet, RemovesTheFirstPositionOfAName) {
    const std::unique_ptr<RemoteIFMResetSet> set(TwoPositions());
    // A second match for the name, told apart by its notes. Removing by name must take the earlier
    // one and leave this.
    set->Add(RemoteIFMReset("POS 2", "", Vector(), "third", 0));

    // Names match ignoring case and surrounding blanks.
    EXPECT_TRUE(set->RemoveByName("  Pos 2 "));
    ASSERT_EQ(set->positions.GetSize(), 2);
    EXPECT_EQ(set->positions[0]->name, "pos 1");
    EXPECT_EQ(set->positions[1]->notes, "third");

    // The start of a name is not enough, although all the names held begin with these letters.
    EXPECT_FALSE(set->RemoveByName("pos"));
    EXPECT_EQ(set->positions.GetSize(), 2);
    EXPECT_TRUE(set->RemoveByName("pos 1"));
    // This removes the entry spelled in capitals, the last one left. The same call on the empty
    // set then returns false.
    EXPECT_TRUE(set->RemoveByName("pos 2"));
    EXPECT_EQ(set->positions.GetSize(), 0);
    EXPECT_FALSE(set->RemoveByName("pos 2"));
}

TEST(RemoteIFMResetSet, AWorkingCopyIsIndependent) {
    const std::unique_ptr<RemoteIFMResetSet> set(TwoPositions());
    // Cleared in the original to show that a copied set marks its positions as set, as Add does,
    // and does not carry the flag over.
    set->positions[1]->set = false;

    const std::unique_ptr<RemoteIFMResetSet> copy(set->MakeNewCopy());
    ASSERT_EQ(copy->positions.GetSize(), 2);
    ExpectSame(*copy->positions[0], *set->positions[0]);
    EXPECT_EQ(copy->positions[1]->name, "pos 2");
    EXPECT_TRUE(copy->positions[1]->set);
    EXPECT_NE(copy->positions[0], set->positions[0]);

    // After the removal the copy's index 0 is the second position, so its edited notes have to be
    // compared with index 1 of the original.
    copy->RemoveByName("pos 1");
    copy->positions[0]->notes = "edited";
    EXPECT_EQ(set->positions.GetSize(), 2);
    EXPECT_TRUE(set->positions[1]->notes.isEmpty());

    // Accepted edits replace the original positions.
    set->Copy(*copy);
    ASSERT_EQ(set->positions.GetSize(), 1);
    EXPECT_EQ(set->positions[0]->notes, "edited");

    // Called on a set that holds a position, to show that MakeNew takes none of them along.
    const std::unique_ptr<RemoteIFMResetSet> empty(set->MakeNew());
    EXPECT_EQ(empty->positions.GetSize(), 0);
}

TEST(RemoteIFMResetSet, CopyingItselfKeepsItsPositions) {
    const std::unique_ptr<RemoteIFMResetSet> set(TwoPositions());
    set->positions[0]->set = false;
    // Copy replaces the target's positions, so emptying the target first would lose the source
    // here. The call still has an effect, as the cleared flag comes back on.
    set->Copy(*set);
    ASSERT_EQ(set->positions.GetSize(), 2);
    EXPECT_EQ(set->positions[0]->name, "pos 1");
    EXPECT_TRUE(set->positions[0]->set);
    EXPECT_EQ(set->positions[1]->name, "pos 2");
}

TEST(RemoteIFMResetSetRecord, IsAnObjectArrayAndAVersionByte) {
    RemoteIFMResetSet empty;
    // Serialize is called directly, so the bytes have no class header for the set itself. An empty
    // set is a zero count and the version byte.
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { empty.Serialize(ar); }), Word(0) + Byte(0));

    const std::unique_ptr<RemoteIFMResetSet> set(TwoPositions());
    EXPECT_EQ(StoreBytes([&](CArchive& ar) { set->Serialize(ar); }), TwoPositionsRecord());
}

TEST(RemoteIFMResetSetRecord, LoadsThePositions) {
    RemoteIFMResetSet set;
    // Has to be gone after the load, which replaces the list instead of adding to it.
    set.Add(RemoteIFMReset("old", "", Vector(), "", 0));
    QByteArray bytes = TwoPositionsRecord();
    bytes[bytes.size() - 1] = 5; // the version byte is not tested
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { set.Serialize(ar); }), 0);
    ASSERT_EQ(set.positions.GetSize(), 2);
    ExpectSame(*set.positions[0], Sample());
    EXPECT_EQ(set.positions[1]->name, "pos 2");
    EXPECT_EQ(set.positions[1]->retroName, "0.5in SMR");
}

TEST(RemoteIFMResetSetRecord, TravelsInsideItsOwnersRecordAsAnObject) {
    const std::unique_ptr<RemoteIFMResetSet> set(TwoPositions());
    // WriteObject puts the set's own class and object in front, which moves the later indices up
    // by two. That is why the second position refers to class 3 and TwoPositionsRecord, with its
    // 1, cannot be used.
    const QByteArray bytes = StoreBytes([&](CArchive& ar) { ar.WriteObject(set.get()); });
    // The set is class 1 and object 2; its positions' class is 3.
    const QByteArray second = VectorRecord(4.0, 5.0, 6.0) + Word(0) + Byte(1) + String("pos 2") +
                              String("") + Byte(1) + Dword(0) + String("0.5in SMR");
    EXPECT_EQ(bytes, NewClass("RemoteIFMResetSet") + Word(2) + NewClass("RemoteIFMReset") +
                         SampleRecord() + ClassRef(3) + second + Byte(0));

    std::unique_ptr<RemoteIFMResetSet> loaded;
    EXPECT_EQ(
        LoadBytes(bytes, [&](CArchive& ar) { loaded.reset(ar.ReadObjectAs<RemoteIFMResetSet>()); }),
        0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->positions.GetSize(), 2);
    ExpectSame(*loaded->positions[0], Sample());
}

struct BadSet {
    const char* what;
    QByteArray bytes;
};

TEST(RemoteIFMResetSetRecord, RefusesWhatIsNotAListOfDistinctPositions) {
    const QByteArray first = NewClass("RemoteIFMReset") + SampleRecord();
    // Apart from the last, these records are complete, so they must be refused for what they hold:
    // an object of the wrong class, a null object, or a reference that would put one object in two
    // places. The last one lacks just its final byte.
    const BadSet cases[] = {
        {"another class", Word(1) + NewClass("CObArray", 0) + Word(0) + Byte(0)},
        {"no position", Word(1) + Word(0) + Byte(0)},
        // The object index of the first position is 2.
        {"one position twice", Word(2) + first + Word(2) + Byte(0)},
        {"no version byte", Word(1) + first},
    };
    for (const BadSet& c : cases) {
        SCOPED_TRACE(c.what);
        // A new set for each case, holding one known position that the failed load must not touch.
        RemoteIFMResetSet live;
        live.Add(Sample());
        EXPECT_THROW(LoadBytes(c.bytes, [&](CArchive& ar) { live.Serialize(ar); }),
                     CArchiveException);
        ASSERT_EQ(live.positions.GetSize(), 1);
        ExpectSame(*live.positions[0], Sample());
    }
}

TEST(RemoteIFMResetSetRecord, AShortRecordChangesNothing) {
    const QByteArray full = TwoPositionsRecord();
    // The longest cut leaves out just the version byte. Both positions have been read by then, and
    // they still must not replace the live one.
    for (qsizetype length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        RemoteIFMResetSet live;
        live.Add(RemoteIFMReset("live", "", Vector(1, 1, 1), "", 0));
        EXPECT_THROW(LoadBytes(full.left(length), [&](CArchive& ar) { live.Serialize(ar); }),
                     CArchiveException);
        ASSERT_EQ(live.positions.GetSize(), 1);
        EXPECT_EQ(live.positions[0]->name, "live");
    }
}

} // namespace
