#pragma once
// A tracker's calibration database and the three "C_CALIB" pages made from
// it. Tables are read through Qt Sql: the ODBC driver with an Access driver
// on a workstation that has one, SQLite files with the same tables
// elsewhere. A table is read whole, in stored order, into rows whose columns
// are reached by ordinal; a NULL value stands for a column the database
// could not give. The row moves walk the rows of the table read last.
//
// Settings, section "TrackerDatabase": "SqlDriver" (the Qt Sql driver,
// "QODBC"), "OdbcDriver" (the ODBC driver's name) and "Password" (the
// database's password, handed to the Sql driver alone, never logged).
#include "framework/object.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

class CSTReflectorDefinition;

class CSTMDBInterfaceWrapper : public CObject {
public:
    enum Page { pageA, pageB, pageC, kPageCount };
    static constexpr int kPageSizes[kPageCount] = {221, 217, 229};

    // The tables the pages are filled from.
    enum Source { fromNone, fromCalibration, fromDMCalibration, fromTrackerInfo, fromHistory };

    // One value of a page: its place and width (4 an integer, 8 a double)
    // and the column that fills it, plus a second column added to it.
    struct PageField {
        Page page;
        int offset;
        int width;
        Source source;
        int column;
        int addedColumn;
    };
    // Every value of the three pages; one that no table fills stays 0.
    static const QVector<PageField>& PageFields();

    CSTMDBInterfaceWrapper();
    ~CSTMDBInterfaceWrapper() override;

    // The folder and the connection string from the path; 0 for a path
    // holding a control character, which no connection string may carry.
    virtual int Load();
    // Zeroes the pages and writes their names, numbers, separators and
    // closing bytes; tracker number 0.
    virtual void InitPages();
    // Reads the whole table; 0 when the database or the table cannot be
    // opened (logged without the password).
    virtual int OpenTable(const QString& table);
    virtual void CloseTable();

    // Each 1, or 0 when the move leaves the rows.
    int MoveFirst();
    int MoveLast();
    int MoveNext();
    int MovePrevious();
    // The current row's column by ordinal from 1; null when the column's
    // status is not OK or there is no current row.
    QVariant Column(int ordinal) const;

    // The path up to its last separator when that lies after the first
    // character, else the whole path.
    static QString FolderOf(const QString& path);
    // A value of a connection string: in braces, each '}' doubled.
    static QString Braced(const QString& value);

    QByteArray pages[kPageCount];
    std::vector<std::unique_ptr<CSTReflectorDefinition>> definitions;
    qint32 trackerNumber = 0;
    QString mdbPath;
    QString mdbFolder;
    QString connectionString;

protected:
    // Writes the current row's values of the source into the pages.
    void FillPages(Source source);

private:
    QList<QVector<QVariant>> m_rows;
    int m_current = -1;
};
