/*
 * Writes small SQLite files with known contents and points the settings at the SQLite driver, so
 * that code reading a tracker database can run against them. TrackerDatabase opens a connection of
 * its own, creates the tables asked for and keeps the connection for its lifetime, while Insert
 * adds rows through it. SqliteTrackerDatabases is tied to no file and changes only the driver
 * setting.
 */
#pragma once
// Tracker calibration databases as SQLite files with the five tables of the
// real ones, made by the tests row by row, and read through the Qt Sql
// driver the settings name.
#include "framework/settings.h"

#include <QSettings>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <gtest/gtest.h>

// Column counts of the tables.
inline constexpr int kCalibrationColumns = 68;
inline constexpr int kDMCalibrationColumns = 10;
inline constexpr int kTrackerInfoColumns = 63;
inline constexpr int kHistoryColumns = 11;
inline constexpr int kReflectorColumns = 5;

// A row whose column k (from 1) holds base + k, as numbers.
inline QVector<QVariant> NumberedRow(int columns, int base) {
    // NumberedRow(3, 100) gives 101.0, 102.0 and 103.0, so a value read back tells which column it
    // came from.
    QVector<QVariant> row(columns);
    for (int k = 1; k <= columns; ++k)
        row[k - 1] = double(base + k);
    return row;
}

class TrackerDatabase {
public:
    // The tables are made empty; tables left out are not made.
    explicit TrackerDatabase(const QString& path,
                             const QStringList& tables = {"CalibrationTable", "DMCalibrationTable",
                                                          "TrackerInfoTable", "HistoryTable",
                                                          "ReflectorDefsTable"})
        : m_path(path), m_connection("test-database-" + path) {
        // The path is part of the connection name, so databases on different paths can be open
        // side by side; addDatabase with a name already in use replaces the earlier connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_connection);
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open()) << qPrintable(db.lastError().text());
        const struct {
            const char* name;
            int columns;
        } all[] = {{"CalibrationTable", kCalibrationColumns},
                   {"DMCalibrationTable", kDMCalibrationColumns},
                   {"TrackerInfoTable", kTrackerInfoColumns},
                   {"HistoryTable", kHistoryColumns},
                   {"ReflectorDefsTable", kReflectorColumns}};
        for (const auto& [name, columns] : all) {
            if (!tables.contains(QString::fromLatin1(name)))
                continue;
            QStringList definitions;
            for (int k = 1; k <= columns; ++k)
                definitions << QStringLiteral("c%1").arg(k);
            // The columns have no declared type, so SQLite keeps each value in the type it was
            // bound with. A table already in the file makes the statement, and so the test, fail.
            Exec(QStringLiteral("CREATE TABLE %1 (%2)")
                     .arg(QLatin1String(name), definitions.join(QLatin1Char(','))));
        }
    }
    ~TrackerDatabase() {
        QSqlDatabase::database(m_connection).close();
        // removeDatabase wants no QSqlDatabase of this connection left alive; the temporary above
        // is gone by the end of its statement.
        QSqlDatabase::removeDatabase(m_connection);
    }
    TrackerDatabase(const TrackerDatabase&) = delete;
    TrackerDatabase& operator=(const TrackerDatabase&) = delete;

    void Insert(const QString& table, const QVector<QVariant>& row) {
        QSqlQuery query(QSqlDatabase::database(m_connection));
        QStringList marks;
        for (int i = 0; i < row.size(); ++i)
            marks << QStringLiteral("?");
        // The INSERT names no columns, so the row must hold one value for each column, in order.
        // Otherwise prepare fails and ASSERT_TRUE leaves Insert, but not the calling test.
        ASSERT_TRUE(query.prepare(
            QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks.join(QLatin1Char(',')))));
        for (const QVariant& value : row)
            query.addBindValue(value);
        ASSERT_TRUE(query.exec()) << qPrintable(query.lastError().text());
    }

    QString Path() const { return m_path; }

private:
    void Exec(const QString& statement) {
        QSqlQuery query(QSqlDatabase::database(m_connection));
        EXPECT_TRUE(query.exec(statement)) << qPrintable(query.lastError().text());
    }

    QString m_path;
    QString m_connection;
};

// While alive, the tracker database is read from SQLite files.
class SqliteTrackerDatabases {
public:
    SqliteTrackerDatabases() {
        AppSettings::SetValue("TrackerDatabase", "SqlDriver", QStringLiteral("QSQLITE"));
    }
    // The key is removed, not set back to an earlier value, so of two overlapping objects the
    // first to end takes the setting from both.
    ~SqliteTrackerDatabases() { AppSettings::Store().remove("TrackerDatabase/SqlDriver"); }
    SqliteTrackerDatabases(const SqliteTrackerDatabases&) = delete;
    SqliteTrackerDatabases& operator=(const SqliteTrackerDatabases&) = delete;
};
