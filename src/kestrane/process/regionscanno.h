#pragma once
// What the region scans share: the instrument scans the acquisition's
// regions, lines or rings by itself; the process hands it the shape, starts
// the scan, watches the driver's scan-running query, forwards what arrives
// and finishes once the scan has ended. A pause (the host's, through the
// active-process manager) leaves the wait; the resume starts a new scan.
#include "kestrane/process/multiptno.h"

class RegionScanNO : public MultiPtNO {
public:
    // "Pause [F4]" hidden.
    void InitDialog() override;
    bool Start() override;
    bool ResumeProcess(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Every batch as if the stop trigger were " beam break".
    bool OnData(TkrDataSet& batch) override;

    // Load, start, wait while the driver scans; then finish unless aborted.
    bool RunScan();

protected:
    explicit RegionScanNO(const char* caption) : m_caption(caption) {}

    // Hands the scan's shape to the driver; false (the driver refused it
    // and said why) ends the process as failed, as a refused start does.
    // The scan regions unless a scan says otherwise.
    virtual bool LoadShape();
    virtual bool StartDriverScan(TrackerLowLevel& driver, bool sendCloud) = 0;
    // The driver's scan-running query.
    virtual bool ScanRunning(TrackerLowLevel& driver);
    // How a scan that sent cloud points ends: the driver sends its stored data.
    virtual bool SendStoredData(TrackerLowLevel& driver);

private:
    // Until the scan ends (true), the process pauses or the dialog goes.
    enum class Wait { Ended, Paused, DialogGone };
    Wait WaitWhileDriverScans(const DriverLoop& loop);
    // A shape or start the driver refused ends the process as failed,
    // unless the loop was paused or ended meanwhile; false.
    bool EndRefusedStart(const DriverLoop& loop);

    const char* m_caption;
};
