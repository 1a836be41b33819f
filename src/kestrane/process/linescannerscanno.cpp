/*
 * Runs a scan that the driver paces itself. Start prepares and then stays in RunScan until a pause
 * or the end, while batches pass through OnData into the shared buffering of MultiPtNO. A resume
 * starts RunScan afresh, apart from the caller.
 */
#include "kestrane/process/linescannerscanno.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kLineScannerScanMode = 19;

// Registration happens as a side effect of initialising this constant at load time; nothing reads
// the value.
[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kLineScannerScanMode, [] { return new LineScannerScanNO; });

} // namespace

NotificationObject* LineScannerScanNO::MakeNewCopy() const {
    NotificationObject* copy = new LineScannerScanNO;
    *copy = *this;
    return copy;
}

void LineScannerScanNO::InitDialog() {
    SetTitle(Tr("Line Scanner Scan"));
    if (m_dialog)
        m_dialog->ShowItem(DProg::IDC_PAUSE, false);
}

bool LineScannerScanNO::Start() {
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    if (!m_dialog)
        return false;
    m_dialog->StartBusyIndicator();
    RunScan();
    return true;
}

bool LineScannerScanNO::RunScan() {
    const DriverLoop loop(this);
    TrackerLowLevel* driver = BeginDriverScan(loop);
    if (!driver || !driver->MeasureLineScannerScan())
        return false;
    return WaitWhileScanning(loop);
}

bool LineScannerScanNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    m_paused = false;
    InitDialog();
    ShowResumed();
    // Start is still inside PrepareToMeasure and will reach RunScan itself, so restarting here
    // would give two scans.
    if (m_preparingToMeasure) {
        EnablePauseButton(false);
        return true;
    }
    RestartScanApart([this] { return RunScan(); });
    return true;
}

bool LineScannerScanNO::OnData(TkrDataSet& batch) {
    return ProcessUnlessPaused(batch, kStopOnBeamBreak, 0);
}
