#pragma once
// The newest calibration of a tracker's database as the three "C_CALIB"
// pages: the current calibration and distance-meter calibration rows, the
// last tracker-information row and the tracker's last history row.
#include "kestrane/drivers/tplink/cstmdbinterfacewrapper.h"

class CSTMDBCalParams : public CSTMDBInterfaceWrapper {
public:
    // Reads the four tables in order; the first that cannot be read shows
    // its box and gives 0.
    int Load() override;

    virtual int ReadCalibrationTable();
    virtual int ReadDMCalibrationTable();
    virtual int ReadTrackerInfoTable();
    virtual int ReadHistoryTable();
    // The last row whose current flag is true; the tracker number and its
    // values.
    virtual void FillFromCalibration();
    virtual void FillFromDMCalibration();
    // The last row with a tracker number.
    virtual void FillFromTrackerInfo();
    // The last row of the tracker number, or the last row without one.
    virtual void FillFromHistory();

private:
    // Walks back from the last row to the current calibration; false when a
    // flag or the tracker number is missing or no row is current.
    bool ChooseCurrentRow();
    int ReadTable(const QString& table, void (CSTMDBCalParams::*fill)());
};
