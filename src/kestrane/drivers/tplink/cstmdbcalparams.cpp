/*
 * Picks one row from each of four tables and lets the base class copy its values into the
 * calibration pages. Load runs the reads in a fixed order, because the calibration row supplies
 * the tracker number by which the history rows are then searched. ReadTable wraps each search
 * between opening and closing the table, and the searches walk backwards from the last row.
 */
#include "kestrane/drivers/tplink/cstmdbcalparams.h"

#include "framework/ui/messagebox.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kTrackerColumn = 1;
constexpr int kCurrentColumn = 2;
constexpr int kHistoryTrackerColumn = 2;
constexpr int kHistoryCheckedColumn = 6;

} // namespace

int CSTMDBCalParams::Load() {
    if (!CSTMDBInterfaceWrapper::Load())
        return 0;
    const struct {
        int (CSTMDBCalParams::*read)();
        const char* failure;
    } reads[] = {
        {&CSTMDBCalParams::ReadCalibrationTable, "Could not open cal table."},
        {&CSTMDBCalParams::ReadDMCalibrationTable, "Could not open DMCal table."},
        {&CSTMDBCalParams::ReadTrackerInfoTable, "Could not opene Tracker Info table."},
        {&CSTMDBCalParams::ReadHistoryTable, "Could not open History table."},
    };
    for (const auto& [read, failure] : reads) {
        if (!(this->*read)()) {
            AfxMessageBox(Tr(failure));
            return 0;
        }
    }
    return 1;
}

// Gives 1 once the table could be read, even if the search finds no fitting row; the pages then
// keep what they held for that table.
int CSTMDBCalParams::ReadTable(const QString& table, void (CSTMDBCalParams::*fill)()) {
    if (!OpenTable(table))
        return 0;
    (this->*fill)();
    CloseTable();
    return 1;
}

int CSTMDBCalParams::ReadCalibrationTable() {
    if (ReadTable(QStringLiteral("CalibrationTable"), &CSTMDBCalParams::FillFromCalibration))
        return 1;
    AfxMessageBox(Tr("Could not open DB object."));
    return 0;
}

int CSTMDBCalParams::ReadDMCalibrationTable() {
    return ReadTable(QStringLiteral("DMCalibrationTable"), &CSTMDBCalParams::FillFromDMCalibration);
}

int CSTMDBCalParams::ReadTrackerInfoTable() {
    return ReadTable(QStringLiteral("TrackerInfoTable"), &CSTMDBCalParams::FillFromTrackerInfo);
}

int CSTMDBCalParams::ReadHistoryTable() {
    return ReadTable(QStringLiteral("HistoryTable"), &CSTMDBCalParams::FillFromHistory);
}

// With the flags true, true, false from first row to last, the walk passes the third row and stops
// on the second, which stays the current row for FillPages. A null flag ends the walk at once,
// even if an earlier row is current.
bool CSTMDBCalParams::ChooseCurrentRow() {
    if (!MoveLast())
        return false;
    for (;;) {
        const QVariant current = Column(kCurrentColumn);
        if (current.isNull())
            return false;
        if (current.toBool())
            return !Column(kTrackerColumn).isNull();
        if (!MovePrevious())
            return false;
    }
}

void CSTMDBCalParams::FillFromCalibration() {
    if (!ChooseCurrentRow())
        return;
    trackerNumber = qint32(Column(kTrackerColumn).toLongLong());
    FillPages(fromCalibration);
}

void CSTMDBCalParams::FillFromDMCalibration() {
    if (ChooseCurrentRow())
        FillPages(fromDMCalibration);
}

void CSTMDBCalParams::FillFromTrackerInfo() {
    if (!MoveLast())
        return;
    for (;;) {
        const QVariant tracker = Column(kTrackerColumn);
        if (tracker.isNull())
            return;
        if (tracker.toLongLong() != 0)
            break;
        if (!MovePrevious())
            return;
    }
    FillPages(fromTrackerInfo);
}

void CSTMDBCalParams::FillFromHistory() {
    if (!MoveLast())
        return;
    for (;;) {
        if (Column(kHistoryCheckedColumn).isNull())
            return;
        // Number 0 means that no calibration row was chosen, so the last row is taken whatever its
        // tracker.
        if (trackerNumber == 0 || Column(kHistoryTrackerColumn).toLongLong() == trackerNumber)
            break;
        if (!MovePrevious())
            return;
    }
    FillPages(fromHistory);
}
