/*
 * Reads tables of a tracker database into memory and lays chosen columns out as three fixed-size
 * binary pages. Load builds the connection string that OpenTable requires, OpenTable copies a
 * table's rows and closes the database again, and the moves and Column then work on that copy
 * alone. PageFields is the one description of the layout: InitPages takes the separators from it
 * and FillPages the values. A derived class opens a table, moves to a row and calls FillPages with
 * the matching source.
 */
#include "kestrane/drivers/tplink/cstmdbinterfacewrapper.h"

#include "framework/log.h"
#include "framework/settings.h"
#include "kestrane/drivers/tplink/cstmdbreflectordefinitions.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>

namespace {

const QString kSection = QStringLiteral("TrackerDatabase");

QString SqlDriver() {
    return AppSettings::GetProfileString(kSection, QStringLiteral("SqlDriver"),
                                         QStringLiteral("QODBC"));
}

QString OdbcDriver() {
    return AppSettings::GetProfileString(kSection, QStringLiteral("OdbcDriver"),
                                         QStringLiteral("Microsoft Access Driver (*.mdb)"));
}

QString Password() {
    return AppSettings::GetProfileString(kSection, QStringLiteral("Password"),
                                         QStringLiteral("HvTqdRiw"));
}

// The space, 0x20, is the lowest code that passes, so a folder name with spaces is accepted, while
// a tab, a line break or 0x7F is not.
bool HoldsControlCharacter(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return true;
    }
    return false;
}

// Copies bytes in the machine's own order, to offsets such as 13 that are not aligned for the
// type. There is no range check, so offset plus width must stay within the page.
void Put(QByteArray& page, int offset, const void* value, int width) {
    std::memcpy(page.data() + offset, value, size_t(width));
}

} // namespace

const QVector<CSTMDBInterfaceWrapper::PageField>& CSTMDBInterfaceWrapper::PageFields() {
    // Built once, on the first call, and shared by the objects of this class. A new entry needs a
    // free byte before its offset, since InitPages writes the separator there.
    static const QVector<PageField> fields = [] {
        QVector<PageField> f;
        const auto value = [&f](Page page, int offset, Source source, int column, int added = 0) {
            f.append({page, offset, 8, source, column, added});
        };
        const auto integer = [&f](Page page, int offset, Source source, int column) {
            f.append({page, offset, 4, source, column, 0});
        };
        // Page A: the tracker-information column wins over the calibrations'.
        integer(pageA, 13, fromCalibration, 3);
        // Three sources share offset 13, and each fill overwrites the one before. Tracker
        // information wins only because its table is read after both calibration tables; another
        // reading order would change the value.
        integer(pageA, 13, fromDMCalibration, 3);
        integer(pageA, 13, fromTrackerInfo, 1);
        value(pageA, 18, fromTrackerInfo, 3);
        value(pageA, 27, fromTrackerInfo, 4);
        value(pageA, 36, fromTrackerInfo, 5);
        integer(pageA, 45, fromTrackerInfo, 6);
        value(pageA, 50, fromTrackerInfo, 10);
        // The two columns are added together: the page receives column 43 plus column 46.
        value(pageA, 59, fromCalibration, 43, 46);
        value(pageA, 68, fromTrackerInfo, 7);
        value(pageA, 77, fromTrackerInfo, 8);
        value(pageA, 86, fromTrackerInfo, 9);
        value(pageA, 95, fromHistory, 10);
        static constexpr int kInfoColumnsA[] = {13, 14, 15, 16, 17, 18, 12, 19, 20, 21, 22, 23, 24};
        // The step of 9 is an 8-byte double and the separator before the next. The thirteenth
        // column starts at 104 + 12 * 9 = 212 and ends at 219, within the 221 bytes of the page.
        int offset = 104;
        for (const int column : kInfoColumnsA) {
            value(pageA, offset, fromTrackerInfo, column);
            offset += 9;
        }
        // Page B.
        static constexpr int kCalColumnsB[] = {31, 34, 37, 7, 10, 13, 16, 19, 22, 40, 25, 28};
        // Twelve columns: the last starts at 13 + 11 * 9 = 112 and ends at 119, which leaves byte
        // 120 for the separator of the field at 121.
        offset = 13;
        for (const int column : kCalColumnsB) {
            value(pageB, offset, fromCalibration, column);
            offset += 9;
        }
        value(pageB, 121, fromTrackerInfo, 25);
        integer(pageB, 130, fromTrackerInfo, 63);
        integer(pageB, 135, fromTrackerInfo, 36);
        integer(pageB, 140, fromTrackerInfo, 62);
        value(pageB, 145, fromTrackerInfo, 27);
        value(pageB, 154, fromTrackerInfo, 28);
        value(pageB, 163, fromTrackerInfo, 29);
        value(pageB, 172, fromCalibration, 48);
        value(pageB, 181, fromCalibration, 51);
        value(pageB, 190, fromTrackerInfo, 30);
        value(pageB, 199, fromTrackerInfo, 31);
        // Has no table behind it; the entry is there for its separator at 207, and its eight bytes
        // stay zero.
        value(pageB, 208, fromNone, 0);
        // Page C: 24 values 9 bytes apart.
        const struct {
            Source source;
            int column;
        } kPageC[24] = {{fromDMCalibration, 7},
                        {fromHistory, 11},
                        {fromDMCalibration, 8},
                        {fromDMCalibration, 9},
                        {fromDMCalibration, 10},
                        {fromTrackerInfo, 33},
                        {fromTrackerInfo, 34},
                        {fromTrackerInfo, 35},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {},
                        {fromTrackerInfo, 46},
                        {fromTrackerInfo, 47}};
        // Only 20 of the 24 entries are written out. The rest, like the empty ones, become
        // fromNone with column 0, so they get a separator and stay zero. The last value starts at
        // 13 + 23 * 9 = 220 and ends at 227, within the 229 bytes.
        offset = 13;
        for (const auto& [source, column] : kPageC) {
            value(pageC, offset, source, column);
            offset += 9;
        }
        return f;
    }();
    return fields;
}

CSTMDBInterfaceWrapper::CSTMDBInterfaceWrapper() {
    // The pages get their sizes here because InitPages writes into existing bytes and does not
    // resize them.
    for (int page = 0; page < kPageCount; ++page)
        pages[page] = QByteArray(kPageSizes[page], '\0');
    InitPages();
}

CSTMDBInterfaceWrapper::~CSTMDBInterfaceWrapper() = default;

QString CSTMDBInterfaceWrapper::FolderOf(const QString& path) {
    const qsizetype last =
        std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    // "C:\data\a.mdb" gives "C:\data". "/a.mdb", with its separator at index 0, and "a.mdb", with
    // none, come back whole.
    return last > 0 ? path.left(last) : path;
}

QString CSTMDBInterfaceWrapper::Braced(const QString& value) {
    QString escaped = value;
    // Inside braces a semicolon does not end the value, and a doubled brace does not close it:
    // "a}b;c" becomes "{a}}b;c}".
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

int CSTMDBInterfaceWrapper::Load() {
    mdbFolder = FolderOf(mdbPath);
    // Cleared before the check, so that after a refused path OpenTable finds no string and gives 0
    // instead of using an earlier database.
    connectionString.clear();
    if (HoldsControlCharacter(mdbPath)) {
        AppLog::Warning(QStringLiteral("A tracker database path holding a control character is "
                                       "refused."));
        return 0;
    }
    // The three values go in with one arg call, so a "%2" inside a path is not taken for a
    // placeholder. The password is left out here and set separately in OpenTable.
    connectionString = QStringLiteral("DRIVER=%1;DBQ=%2;DefaultDir=%3;DriverId=281;FIL=MS Access;"
                                      "MaxBufferSize=2048;PageTimeout=5;UID=admin;")
                           .arg(Braced(OdbcDriver()), Braced(mdbPath), Braced(mdbFolder));
    return 1;
}

void CSTMDBInterfaceWrapper::InitPages() {
    for (int page = 0; page < kPageCount; ++page) {
        QByteArray& bytes = pages[page];
        bytes.fill('\0');
        // Eight characters without a terminating zero fill bytes 0 to 7; the page number, counted
        // from 1, follows in bytes 8 to 11.
        std::memcpy(bytes.data(), "C_CALIB/", 8);
        const qint32 number = page + 1;
        Put(bytes, 8, &number, 4);
    }
    // The first field of each page starts at 13, so its separator lands on byte 12, right after
    // the number. Entries sharing an offset write the same byte again.
    for (const PageField& field : PageFields())
        pages[field.page][field.offset - 1] = '/';
    trackerNumber = 0;
}

int CSTMDBInterfaceWrapper::OpenTable(const QString& table) {
    CloseTable();
    if (connectionString.isEmpty())
        return 0;
    // The object's address makes the name, so two wrappers alive at once do not replace each
    // other's connection.
    const QString connection = QStringLiteral("tracker-database-%1").arg(quintptr(this), 0, 16);
    bool read = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(SqlDriver(), connection);
        if (db.driverName() == QLatin1String("QSQLITE")) {
            // Read only, so a missing file is not made.
            db.setDatabaseName(mdbPath);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        } else {
            db.setDatabaseName(connectionString);
            db.setPassword(Password());
        }
        if (!db.open()) {
            AppLog::Warning(QStringLiteral("The tracker database %1 cannot be opened: %2")
                                .arg(mdbPath, db.lastError().driverText()));
        } else {
            QSqlQuery query(db);
            // The rows are copied as they come, so the query has no need to step back; the
            // backward moves work on the copy.
            query.setForwardOnly(true);
            if (query.exec(QStringLiteral("SELECT * FROM [%1]").arg(table))) {
                read = true;
                while (query.next()) {
                    QVector<QVariant> row(query.record().count());
                    for (int i = 0; i < row.size(); ++i)
                        row[i] = query.value(i);
                    m_rows.append(row);
                }
            } else {
                AppLog::Warning(QStringLiteral("The table %1 of %2 cannot be read: %3")
                                    .arg(table, mdbPath, query.lastError().driverText()));
            }
        }
        db.close();
    }
    // Qt wants no database or query object left on a connection when it is removed, which is why
    // both live in the block above.
    QSqlDatabase::removeDatabase(connection);
    // An empty table still counts as read: the result is 1, but there is no current row and Column
    // gives null.
    m_current = m_rows.isEmpty() ? -1 : 0;
    return read ? 1 : 0;
}

void CSTMDBInterfaceWrapper::CloseTable() {
    m_rows.clear();
    m_current = -1;
}

int CSTMDBInterfaceWrapper::MoveFirst() {
    m_current = m_rows.isEmpty() ? -1 : 0;
    return m_current >= 0 ? 1 : 0;
}

int CSTMDBInterfaceWrapper::MoveLast() {
    m_current = int(m_rows.size()) - 1;
    return m_current >= 0 ? 1 : 0;
}

int CSTMDBInterfaceWrapper::MoveNext() {
    if (m_current < 0 || m_current + 1 >= m_rows.size()) {
        // Rests one past the last row, where Column gives null and MovePrevious steps back onto
        // the last row.
        m_current = int(m_rows.size());
        return 0;
    }
    ++m_current;
    return 1;
}

int CSTMDBInterfaceWrapper::MovePrevious() {
    if (m_current <= 0) {
        m_current = -1;
        return 0;
    }
    --m_current;
    return 1;
}

QVariant CSTMDBInterfaceWrapper::Column(int ordinal) const {
    if (m_current < 0 || m_current >= m_rows.size())
        return {};
    const QVector<QVariant>& row = m_rows[m_current];
    return ordinal >= 1 && ordinal <= row.size() ? row[ordinal - 1] : QVariant();
}

void CSTMDBInterfaceWrapper::FillPages(Source source) {
    for (const PageField& field : PageFields()) {
        if (field.source != source)
            continue;
        QByteArray& page = pages[field.page];
        // A null column converts to 0, so it overwrites the field with zero rather than leaving it
        // alone.
        if (field.width == 4) {
            const qint32 value = qint32(Column(field.column).toLongLong());
            Put(page, field.offset, &value, 4);
            continue;
        }
        double value = Column(field.column).toDouble();
        // Ordinals start at 1, which leaves 0 free to mean that there is no second column.
        if (field.addedColumn)
            value += Column(field.addedColumn).toDouble();
        Put(page, field.offset, &value, 8);
    }
}
