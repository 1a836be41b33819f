// Three records of one settings object: the one a program read, the one
// another program wrote since, and its own now. The merge keeps what each
// changed, the later's value where both changed one field, names that field,
// and writes exactly what the program itself writes for the merged settings.
#include "archive_test_support.h"
#include "framework/archivemerge.h"
#include "framework/archivetrace.h"

#include <gtest/gtest.h>

namespace {

// Settings with named fields, a part that names none, and an owned array of
// points followed by a reference to one of them.
class MergeTestSettings : public CObject {
    DECLARE_SERIAL(MergeTestSettings)
public:
    MergeTestSettings() { m_points.Add(new ArchiveTestPoint(1, QStringLiteral("one"))); }
    MergeTestSettings(const MergeTestSettings&) = delete;
    MergeTestSettings& operator=(const MergeTestSettings&) = delete;

    void Serialize(CArchive& ar) override {
        if (ar.IsStoring()) {
            {
                const ArchiveScope part(
                    ar, QStringLiteral("General"),
                    {QStringLiteral("Radius"), QStringLiteral("Seed"), QStringLiteral("Name")});
                ar << radius << seed << name;
            }
            {
                const ArchiveScope part(ar, QStringLiteral("Extra"));
                ar << timeout << flag;
            }
            const ArchiveScope part(ar, QStringLiteral("Points"));
            m_points.Serialize(ar);
            ar.WriteObject(Favourite());
            return;
        }
        ar >> radius >> seed >> name >> timeout >> flag;
        m_points.Serialize(ar);
        m_favourite = ar.ReadObjectAs<ArchiveTestPoint>();
    }

    ArchiveTestPoint* Point(int index) const {
        return static_cast<ArchiveTestPoint*>(m_points.GetAt(index));
    }
    int Points() const { return m_points.GetSize(); }
    void AddPoint(std::int32_t value, const QString& label) {
        m_points.Add(new ArchiveTestPoint(value, label));
    }
    ArchiveTestPoint* Favourite() const { return m_favourite ? m_favourite : Point(0); }
    void SetFavourite(int index) { m_favourite = Point(index); }

    std::int32_t radius = 10;
    double seed = 300.0;
    QString name = QStringLiteral("Tracker");
    double timeout = 5.0;
    bool flag = false;

private:
    CObArray m_points{RUNTIME_CLASS(ArchiveTestPoint)};
    ArchiveTestPoint* m_favourite = nullptr;
};

IMPLEMENT_SERIAL(MergeTestSettings, CObject, 1)

QByteArray Untraced(MergeTestSettings& settings) {
    QByteArray bytes;
    {
        CArchive ar(&bytes);
        settings.Serialize(ar);
    }
    return bytes;
}

void Load(MergeTestSettings& settings, const QByteArray& bytes) {
    CArchive ar{QByteArrayView(bytes)};
    settings.Serialize(ar);
    EXPECT_EQ(ar.BytesRemaining(), 0);
}

// The three records of one case: the settings as read, as another program
// left them and as this one holds them now.
struct Case {
    MergeTestSettings base;
    MergeTestSettings theirs;
    MergeTestSettings mine;
    RecordMerge Merge() {
        return MergeRecords(StoreTraced(base), StoreTraced(theirs), StoreTraced(mine));
    }
};

TEST(ArchiveTrace, TracingWritesTheSameBytesAndItsTokensCoverThemInOrder) {
    MergeTestSettings settings;
    settings.AddPoint(2, QStringLiteral("two"));
    settings.SetFavourite(1);
    const TracedRecord record = StoreTraced(settings);
    EXPECT_EQ(record.bytes, Untraced(settings));
    qsizetype next = 0;
    int opened = 0;
    for (const ArchiveToken& token : record.trace.Tokens()) {
        if (token.kind == ArchiveToken::begin || token.kind == ArchiveToken::newObject)
            ++opened;
        if (token.kind == ArchiveToken::end) {
            --opened;
            continue;
        }
        if (token.kind == ArchiveToken::begin)
            continue;
        EXPECT_EQ(token.from, next);
        next = token.to;
    }
    EXPECT_EQ(next, record.bytes.size());
    EXPECT_EQ(opened, 0);
}

TEST(ArchiveMerge, EachSidesChangeOfADifferentFieldSurvives) {
    Case c;
    c.theirs.seed = 250.0;
    c.theirs.name = QStringLiteral("A much longer tracker name");
    c.mine.radius = 12;
    c.mine.flag = true;
    const RecordMerge merge = c.Merge();
    ASSERT_TRUE(merge.merged) << merge.reason.toStdString();
    EXPECT_TRUE(merge.bothChanged.isEmpty()) << merge.bothChanged.join(", ").toStdString();
    MergeTestSettings merged;
    Load(merged, merge.bytes);
    EXPECT_EQ(merged.seed, 250.0);
    EXPECT_EQ(merged.name, QStringLiteral("A much longer tracker name"));
    EXPECT_EQ(merged.radius, 12);
    EXPECT_TRUE(merged.flag);
    EXPECT_EQ(merged.timeout, 5.0);
    // Exactly the record the program writes for these settings.
    EXPECT_EQ(merge.bytes, Untraced(merged));
}

TEST(ArchiveMerge, AFieldBothChangedTakesThisSidesValueAndIsNamed) {
    struct Row {
        const char* what;
        std::function<void(MergeTestSettings&, bool mine)> change;
        QString named;
    };
    const std::vector<Row> rows = {
        {"a named field", [](MergeTestSettings& s, bool mine) { s.seed = mine ? 275.0 : 250.0; },
         QStringLiteral("General > Seed")},
        {"a field its part does not name",
         [](MergeTestSettings& s, bool mine) { s.timeout = mine ? 7.0 : 9.0; },
         QStringLiteral("Extra > value 1")},
        {"an array both changed",
         [](MergeTestSettings& s, bool mine) {
             s.AddPoint(mine ? 3 : 4, mine ? QStringLiteral("mine") : QStringLiteral("theirs"));
         },
         QStringLiteral("Points")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Case c;
        row.change(c.theirs, false);
        row.change(c.mine, true);
        c.theirs.radius = 20; // and one field only the other changed
        const RecordMerge merge = c.Merge();
        ASSERT_TRUE(merge.merged) << merge.reason.toStdString();
        EXPECT_EQ(merge.bothChanged, QStringList{row.named});
        MergeTestSettings merged;
        Load(merged, merge.bytes);
        MergeTestSettings expected;
        row.change(expected, true);
        expected.radius = 20;
        EXPECT_EQ(merge.bytes, Untraced(expected));
    }
}

TEST(ArchiveMerge, BothSidesChangingAFieldToOneValueIsNoConflict) {
    Case c;
    c.theirs.seed = 250.0;
    c.mine.seed = 250.0;
    c.mine.radius = 11;
    const RecordMerge merge = c.Merge();
    ASSERT_TRUE(merge.merged) << merge.reason.toStdString();
    EXPECT_TRUE(merge.bothChanged.isEmpty()) << merge.bothChanged.join(", ").toStdString();
    // The value both wrote, this side's radius beside it, the rest as read.
    MergeTestSettings merged;
    Load(merged, merge.bytes);
    EXPECT_EQ(merged.seed, 250.0);
    EXPECT_EQ(merged.radius, 11);
    EXPECT_EQ(merged.name, QStringLiteral("Tracker"));
    EXPECT_EQ(merged.timeout, 5.0);
    EXPECT_FALSE(merged.flag);
    EXPECT_EQ(merge.bytes, Untraced(merged));
}

// The other added an object to an array, so the layouts differ there; the
// part is taken from it, this side's field elsewhere stays, and the reference
// after the array is numbered as the merged record writes it.
TEST(ArchiveMerge, AnArrayTheOtherGrewIsTakenWholeWithItsReferences) {
    Case c;
    c.theirs.AddPoint(2, QStringLiteral("two"));
    c.theirs.AddPoint(3, QStringLiteral("three"));
    c.theirs.SetFavourite(2);
    c.mine.seed = 260.0;
    const RecordMerge merge = c.Merge();
    ASSERT_TRUE(merge.merged) << merge.reason.toStdString();
    EXPECT_TRUE(merge.bothChanged.isEmpty());
    MergeTestSettings merged;
    Load(merged, merge.bytes);
    ASSERT_EQ(merged.Points(), 3);
    EXPECT_EQ(merged.Favourite(), merged.Point(2));
    EXPECT_EQ(merged.Favourite()->m_label, QStringLiteral("three"));
    EXPECT_EQ(merged.seed, 260.0);
    EXPECT_EQ(merge.bytes, Untraced(merged));
}

TEST(ArchiveMerge, ThisSidesGrownArrayStaysBesideTheOthersField) {
    Case c;
    c.mine.AddPoint(2, QStringLiteral("two"));
    c.mine.SetFavourite(1);
    c.theirs.name = QStringLiteral("Other");
    const RecordMerge merge = c.Merge();
    ASSERT_TRUE(merge.merged) << merge.reason.toStdString();
    MergeTestSettings merged;
    Load(merged, merge.bytes);
    ASSERT_EQ(merged.Points(), 2);
    EXPECT_EQ(merged.Favourite(), merged.Point(1));
    EXPECT_EQ(merged.name, QStringLiteral("Other"));
}

// Both grew the array: this side's holds whole, its reference with it, and
// the part is named.
TEST(ArchiveMerge, AnArrayBothGrewIsThisSidesWithItsReference) {
    Case c;
    c.theirs.AddPoint(2, QStringLiteral("two"));
    c.theirs.SetFavourite(1);
    c.mine.AddPoint(5, QStringLiteral("five"));
    c.mine.SetFavourite(1);
    const RecordMerge merge = c.Merge();
    ASSERT_TRUE(merge.merged) << merge.reason.toStdString();
    EXPECT_EQ(merge.bothChanged, QStringList{QStringLiteral("Points")});
    MergeTestSettings merged;
    Load(merged, merge.bytes);
    ASSERT_EQ(merged.Points(), 2);
    EXPECT_EQ(merged.Favourite()->m_label, QStringLiteral("five"));
}

TEST(ArchiveMerge, ARecordNotTracedWholeIsNotMerged) {
    Case c;
    c.theirs.seed = 1.0;
    c.mine.radius = 2;
    TracedRecord mine = StoreTraced(c.mine);
    mine.bytes.append('\0');
    const RecordMerge merge = MergeRecords(StoreTraced(c.base), StoreTraced(c.theirs), mine);
    EXPECT_FALSE(merge.merged);
    EXPECT_FALSE(merge.reason.isEmpty());
}

} // namespace
