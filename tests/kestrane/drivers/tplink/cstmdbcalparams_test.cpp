// The calibration pages read from tracker databases made as SQLite files,
// compared byte for byte with pages laid out here by hand.
#include "kestrane/drivers/tplink/cstmdbcalparams.h"

#include "framework/log.h"
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "support/recordbytes.h"
#include "support/tplink/trackerdatabase.h"

#include <QSettings>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// A value of a page: its offset and either a 4-byte integer or a double.
struct Slot {
    // Counts from the start of the page and points at the value's first byte; the separator stands
    // one byte before it.
    int offset;
    bool integer;
    double value;
};

// Every value slot of the three pages, in order, all zero.
QList<QList<Slot>> ZeroSlots() {
    // A slot is its value plus one separator, so the next offset is 5 further after an integer and
    // 9 after a double: 13, 18, 27, 36, 45, 50. The last double of this page ends at 212 + 8 =
    // 220, inside its 221 bytes.
    QList<Slot> a{{13, true, 0}, {18, false, 0}, {27, false, 0}, {36, false, 0}, {45, true, 0}};
    for (int offset = 50; offset <= 212; offset += 9)
        a.append({offset, false, 0});
    QList<Slot> b;
    for (int offset = 13; offset <= 121; offset += 9)
        b.append({offset, false, 0});
    // Three integers in a row between the doubles: 121 + 9 = 130, then steps of 5 up to 145, where
    // the doubles go on.
    b.append({{130, true, 0}, {135, true, 0}, {140, true, 0}});
    for (int offset = 145; offset <= 208; offset += 9)
        b.append({offset, false, 0});
    QList<Slot> c;
    for (int offset = 13; offset <= 220; offset += 9)
        c.append({offset, false, 0});
    return {a, b, c};
}

// The page with its name, number, separators and the given values.
QByteArray Page(int number, int size, const QList<Slot>& places,
                const QMap<int, double>& values = {}) {
    // Zero-filled, so bytes that no slot covers are expected to be zero too. The name takes bytes
    // 0 to 7 without a terminator, the number 8 to 11, and the first separator stands at 12, just
    // before offset 13.
    QByteArray page(size, '\0');
    std::memcpy(page.data(), "C_CALIB/", 8);
    page.replace(8, 4, RecordBytes::Int32(number));
    for (const Slot& slot : places) {
        page[slot.offset - 1] = '/';
        // Values are found by offset, and a slot missing from the map is expected to be 0. A map
        // key that matches no slot has no effect, so a mistyped offset shows only as a zero in the
        // right place.
        const double value = values.value(slot.offset, 0.0);
        const QByteArray bytes =
            slot.integer ? RecordBytes::Int32(qint32(value)) : RecordBytes::Double(value);
        page.replace(slot.offset, bytes.size(), bytes);
    }
    return page;
}

QList<QByteArray> ExpectedPages(const QMap<int, double>& a, const QMap<int, double>& b,
                                const QMap<int, double>& c) {
    const QList<QList<Slot>> places = ZeroSlots();
    return {Page(1, 221, places[0], a), Page(2, 217, places[1], b), Page(3, 229, places[2], c)};
}

QList<QByteArray> Pages(const CSTMDBCalParams& parameters) {
    return {parameters.pages[0], parameters.pages[1], parameters.pages[2]};
}

// Column k of the calibration row holds 100 + k, of the distance-meter row
// 200 + k, of the tracker information 300 + k, of the history 400 + k.
QVector<QVariant> CalibrationRow(int base, qint32 tracker, QVariant current) {
    // Index 0 is column 1: the tracker number is column 1 and the current flag column 2, while
    // row[2] = base + 3 keeps to the numbering. The flag is a QVariant so that a test can leave it
    // null.
    QVector<QVariant> row = NumberedRow(kCalibrationColumns, base);
    row[0] = tracker;
    row[1] = current;
    row[2] = base + 3;
    row[3] = QStringLiteral("2024-01-01");
    row[4] = QStringLiteral("calibrated");
    row[5] = QStringLiteral("by us");
    return row;
}

// Same leading columns as a calibration row, but the tracker number is fixed at 101.
QVector<QVariant> DMRow(int base, QVariant current) {
    QVector<QVariant> row = NumberedRow(kDMCalibrationColumns, base);
    row[0] = 101;
    row[1] = current;
    row[2] = base + 3;
    row[3] = QStringLiteral("2024-01-01");
    row[4] = QStringLiteral("a");
    row[5] = QStringLiteral("b");
    return row;
}

QVector<QVariant> InfoRow(int base) {
    QVector<QVariant> row = NumberedRow(kTrackerInfoColumns, base);
    row[0] = base + 1;
    row[1] = QStringLiteral("2024-01-01");
    return row;
}

// Here the date comes first and the tracker number is column 2, unlike in the two calibration
// tables.
QVector<QVariant> HistoryRow(int base, qint32 tracker) {
    QVector<QVariant> row = NumberedRow(kHistoryColumns, base);
    row[0] = QStringLiteral("2024-01-01");
    row[1] = tracker;
    return row;
}

// The hundreds name the table and the rest the column: 410 at offset 95 is column 10 of the
// history. Offset 59 is the one sum, columns 43 and 46 of the calibration, 143 + 146 = 289.
const QMap<int, double> kFullPageA{{13, 301},  {18, 303},       {27, 304},  {36, 305},  {45, 306},
                                   {50, 310},  {59, 143 + 146}, {68, 307},  {77, 308},  {86, 309},
                                   {95, 410},  {104, 313},      {113, 314}, {122, 315}, {131, 316},
                                   {140, 317}, {149, 318},      {158, 312}, {167, 319}, {176, 320},
                                   {185, 321}, {194, 322},      {203, 323}, {212, 324}};
// Draws on the calibration and the tracker information only. The integer slots 130, 135 and 140
// take information columns 63, 36 and 62.
const QMap<int, double> kFullPageB{
    {13, 131},  {22, 134},  {31, 137},  {40, 107},  {49, 110},  {58, 113},  {67, 116},  {76, 119},
    {85, 122},  {94, 140},  {103, 125}, {112, 128}, {121, 325}, {130, 363}, {135, 336}, {140, 362},
    {145, 327}, {154, 328}, {163, 329}, {172, 148}, {181, 151}, {190, 330}, {199, 331}};
// The offsets left out, 85 to 166 and 193 to 220, stay zero even when every table has a row.
const QMap<int, double> kFullPageC{{13, 207}, {22, 411}, {31, 208}, {40, 209},  {49, 210},
                                   {58, 333}, {67, 334}, {76, 335}, {175, 346}, {184, 347}};

class TrackerCalibration : public ::testing::Test {
protected:
    // Returns what the wrapper's Load returns: 1 for success, 0 for failure. An empty table is no
    // failure; the tests below fill only those they need.
    int Load() {
        parameters.mdbPath = database.Path();
        return parameters.Load();
    }

    // The order of these members matters: the database takes its path from dir, so dir must be
    // constructed first and, being destroyed in reverse order, outlives it.
    QTemporaryDir dir;
    SqliteTrackerDatabases sqlite;
    TrackerDatabase database{dir.filePath("trk00279.mdb")};
    MessageBoxScript boxes;
    CSTMDBCalParams parameters;
};

} // namespace

// Needs no database: names, page numbers and separators are in place before any Load.
TEST(TrackerCalibrationPages, ANewWrapperHoldsOnlyTheFixedParts) {
    CSTMDBCalParams parameters;
    EXPECT_EQ(Pages(parameters), ExpectedPages({}, {}, {}));
    EXPECT_EQ(parameters.trackerNumber, 0);
}

TEST_F(TrackerCalibration, OneRowOfEachTableFillsEveryValue) {
    database.Insert("CalibrationTable", CalibrationRow(100, 101, true));
    database.Insert("DMCalibrationTable", DMRow(200, true));
    database.Insert("TrackerInfoTable", InfoRow(300));
    database.Insert("HistoryTable", HistoryRow(400, 101));
    ASSERT_EQ(Load(), 1);
    // The number comes from column 1 of the chosen calibration row and in turn selects the history
    // row.
    EXPECT_EQ(parameters.trackerNumber, 101);
    EXPECT_EQ(Pages(parameters), ExpectedPages(kFullPageA, kFullPageB, kFullPageC));
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

TEST_F(TrackerCalibration, OfTwoCurrentCalibrationsTheLaterIsSent) {
    database.Insert("CalibrationTable", CalibrationRow(100, 101, true));
    database.Insert("CalibrationTable", CalibrationRow(1000, 101, true));
    // Last in the table but not current, so it must be passed over in favour of the row numbered
    // from 1000.
    database.Insert("CalibrationTable", CalibrationRow(2000, 101, false));
    ASSERT_EQ(Load(), 1);
    // With neither distance-meter nor information row, offset 13 takes column 3 of the
    // calibration. The full row shows the order of preference: information 301, then distance
    // meter 203, then this one.
    QMap<int, double> a{{13, 1003}, {59, 1043 + 1046}};
    QMap<int, double> b;
    for (auto [offset, value] : kFullPageB.asKeyValueRange()) {
        // Values under 200 come from the calibration row. Adding 900 moves them to the row
        // numbered from 1000, so 131 becomes 1031; the others belong to the tracker information,
        // which is empty here, and stay zero.
        if (value < 200)
            b.insert(offset, value + 900);
    }
    EXPECT_EQ(Pages(parameters), ExpectedPages(a, b, {}));
}

TEST_F(TrackerCalibration, WithoutTrackerInformationPageAStartsWithTheDistanceMeterColumn) {
    database.Insert("CalibrationTable", CalibrationRow(100, 101, true));
    database.Insert("DMCalibrationTable", DMRow(200, true));
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(parameters.pages[0].mid(13, 4), RecordBytes::Int32(203));
    // Offset 18 is filled from the tracker information alone and has no other column to fall back
    // on.
    EXPECT_EQ(parameters.pages[0].mid(18, 8), RecordBytes::Double(0));
}

TEST_F(TrackerCalibration, TheHistoryRowIsTheLastOfTheTrackerNumber) {
    database.Insert("CalibrationTable", CalibrationRow(100, 101, true));
    database.Insert("HistoryTable", HistoryRow(400, 101));
    // Later in the table but of another tracker, so the expected 410 and 411 come from the row
    // before it.
    database.Insert("HistoryTable", HistoryRow(500, 102));
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(parameters.pages[0].mid(95, 8), RecordBytes::Double(410));
    EXPECT_EQ(parameters.pages[2].mid(22, 8), RecordBytes::Double(411));
}

TEST_F(TrackerCalibration, WithoutATrackerNumberTheLastHistoryRowIsTaken) {
    // No calibration row is inserted, so the tracker number stays 0 and the history is not
    // filtered: the last row wins, although its tracker is 102.
    database.Insert("HistoryTable", HistoryRow(400, 101));
    database.Insert("HistoryTable", HistoryRow(500, 102));
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(parameters.pages[0].mid(95, 8), RecordBytes::Double(510));
}

TEST_F(TrackerCalibration, AMissingStatusEndsTheChoice) {
    // Each case's last row lacks the column the choice looks at first, so
    // the earlier row that would qualify is never reached.
    const struct {
        const char* table;
        QVector<QVariant> earlier;
        QVector<QVariant> last;
    } cases[] = {
        {"CalibrationTable", CalibrationRow(100, 101, true), CalibrationRow(1000, 101, QVariant())},
        {"DMCalibrationTable", DMRow(200, true), DMRow(1000, QVariant())},
        {"TrackerInfoTable", InfoRow(300),
         [] {
             QVector<QVariant> row = InfoRow(1000);
             row[0] = QVariant();
             return row;
         }()},
        {"HistoryTable", HistoryRow(400, 0),
         [] {
             // For the history the column looked at first is the sixth, index 5, and not the
             // tracker number.
             QVector<QVariant> row = HistoryRow(1000, 0);
             row[5] = QVariant();
             return row;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        // A fresh database for each case, with rows in one table only, so that any value on the
        // pages could come only from that table.
        QTemporaryDir caseDir;
        TrackerDatabase db(caseDir.filePath("t.mdb"));
        db.Insert(c.table, c.earlier);
        db.Insert(c.table, c.last);
        CSTMDBCalParams read;
        read.mdbPath = db.Path();
        ASSERT_EQ(read.Load(), 1);
        EXPECT_EQ(Pages(read), ExpectedPages({}, {}, {}));
        EXPECT_EQ(read.trackerNumber, 0);
    }
}

TEST_F(TrackerCalibration, ACalibrationWithoutItsTrackerNumberFillsNothing) {
    database.Insert("CalibrationTable", CalibrationRow(100, 0, true));
    QVector<QVariant> row = CalibrationRow(1000, 0, true);
    // The row is marked current but has no number. The choice does not go back to the complete row
    // before it, so neither the pages nor the load's result of 1 depend on that row.
    row[0] = QVariant();
    database.Insert("CalibrationTable", row);
    ASSERT_EQ(Load(), 1);
    EXPECT_EQ(Pages(parameters), ExpectedPages({}, {}, {}));
}

TEST(TrackerCalibrationTables, AMissingTableShowsItsBoxAndFails) {
    SqliteTrackerDatabases sqlite;
    const struct {
        const char* missing;
        // The calibration table is the only one whose absence shows two boxes; for the others a
        // single box names the table. Texts are compared word for word and in order.
        QStringList boxes;
    } cases[] = {
        {"CalibrationTable", {"Could not open DB object.", "Could not open cal table."}},
        {"DMCalibrationTable", {"Could not open DMCal table."}},
        {"TrackerInfoTable", {"Could not opene Tracker Info table."}},
        {"HistoryTable", {"Could not open History table."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.missing);
        QTemporaryDir dir;
        QStringList tables{"CalibrationTable", "DMCalibrationTable", "TrackerInfoTable",
                           "HistoryTable"};
        // The database gets every table but this one, so the load gets as far as the missing table
        // before it fails.
        tables.removeOne(QString::fromLatin1(c.missing));
        TrackerDatabase db(dir.filePath("t.mdb"), tables);
        MessageBoxScript boxes;
        CSTMDBCalParams read;
        read.mdbPath = db.Path();
        EXPECT_EQ(read.Load(), 0);
        QStringList texts;
        for (const MessageBoxRecord& box : boxes.Boxes())
            texts << box.text;
        EXPECT_EQ(texts, c.boxes);
    }
}

TEST(TrackerCalibrationTables, AFileThatIsNotThereIsNotMade) {
    SqliteTrackerDatabases sqlite;
    QTemporaryDir dir;
    MessageBoxScript boxes;
    CSTMDBCalParams read;
    read.mdbPath = dir.filePath("missing.mdb");
    EXPECT_EQ(read.Load(), 0);
    // SQLite normally creates a file it is asked to open, which would leave an empty database
    // behind a mistyped path.
    EXPECT_FALSE(QFile::exists(read.mdbPath));
}

TEST(TrackerDatabaseConnection, TheFolderIsThePathUpToItsLastSeparator) {
    // Both kinds of slash count as separators. Without one, or with the only one at the very
    // start, the whole path is returned instead of an empty folder.
    const struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Program Files\\Tracker\\trk.mdb", "C:\\Program Files\\Tracker"},
        {"/data/trackers/trk.mdb", "/data/trackers"},
        {"trk.mdb", "trk.mdb"},
        {"\\trk.mdb", "\\trk.mdb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CSTMDBInterfaceWrapper::FolderOf(c.path), QString::fromLatin1(c.folder))
            << c.path;
}

TEST(TrackerDatabaseConnection, PathAndFolderAreBracedAndThePasswordStaysOut) {
    AppSettings::SetValue("TrackerDatabase", "Password", QStringLiteral("Xq7pZr2W"));
    // Empties the log first, so the lines taken below come from this connection alone.
    AppLog::TakeRecentLines();
    CSTMDBCalParams read;
    read.mdbPath = QStringLiteral("C:\\odd;\"dir}\\trk;UID=x}.mdb");
    // The qualified call runs the base class's Load, which builds the connection string, without
    // the reading of tables that CSTMDBCalParams adds.
    ASSERT_EQ(read.CSTMDBInterfaceWrapper::Load(), 1);
    // In braces a semicolon or quote is plain text, and a closing brace is doubled: the folder
    // ending in dir} becomes dir}} before the brace that ends the value. The UID in the file name
    // thus stays part of the path.
    EXPECT_EQ(read.connectionString,
              QStringLiteral("DRIVER={Microsoft Access Driver (*.mdb)};"
                             "DBQ={C:\\odd;\"dir}}\\trk;UID=x}}.mdb};DefaultDir={C:\\odd;\"dir}}};"
                             "DriverId=281;FIL=MS Access;MaxBufferSize=2048;PageTimeout=5;"
                             "UID=admin;"));
    // The workstation has no Access driver: the open fails and is logged.
    MessageBoxScript boxes;
    EXPECT_EQ(read.OpenTable(QStringLiteral("CalibrationTable")), 0);
    const QStringList lines = AppLog::TakeRecentLines();
    // Without a logged line the loop below would pass without having checked anything.
    EXPECT_FALSE(lines.isEmpty());
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains(QLatin1String("Xq7pZr2W"))) << qPrintable(line);
    EXPECT_FALSE(read.connectionString.contains(QLatin1String("Xq7pZr2W")));
    // The settings outlive this test, so the entry is taken out again.
    AppSettings::Store().remove("TrackerDatabase/Password");
}

TEST(TrackerDatabaseConnection, APathWithAControlCharacterIsRefused) {
    // A line feed, 0x01 and 0x7F, the last being the control character outside the range below
    // 0x20. The hex escapes end at the dot, which is no hex digit.
    for (const char* path : {"C:\\trk\n.mdb", "C:\\trk\x01.mdb", "C:\\trk\x7f.mdb"}) {
        CSTMDBCalParams read;
        read.mdbPath = QString::fromLatin1(path);
        EXPECT_EQ(read.CSTMDBInterfaceWrapper::Load(), 0);
        // The refusal comes before anything is built, so no partial connection string is left for
        // a later open.
        EXPECT_TRUE(read.connectionString.isEmpty());
    }
}
