#include "kestrane/process/regionscanno.h"

#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "ulvo/ulvolang.h"

void RegionScanNO::InitDialog() {
    SetTitle(Tr(m_caption));
    if (m_dialog)
        m_dialog->ShowItem(DProg::IDC_PAUSE, false);
}

bool RegionScanNO::Start() {
    if (!m_dialog)
        return false;
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    RunScan();
    return true;
}

bool RegionScanNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    m_paused = false;
    InitDialog();
    ShowResumed();
    RestartScanApart([this] { return RunScan(); });
    return true;
}

bool RegionScanNO::OnData(TkrDataSet& batch) {
    return ProcessUnlessPaused(batch, kStopOnBeamBreak, 0);
}

bool RegionScanNO::LoadShape() {
    return m_owner && m_acquisition && m_owner->LoadCurrentScanRegions(m_acquisition->scanRegions);
}

bool RegionScanNO::ScanRunning(TrackerLowLevel& driver) {
    return driver.IsAreaScanRunning();
}

bool RegionScanNO::SendStoredData(TrackerLowLevel& driver) {
    return driver.SendStoredScanData();
}

bool RegionScanNO::RunScan() {
    const DriverLoop loop(this);
    TrackerLowLevel* driver = BeginDriverScan(loop);
    if (!driver)
        return false;
    if (!LoadShape())
        return EndRefusedStart(loop);
    m_messenger->StartTickTimer();
    const bool sendCloud = m_processor && m_processor->SendingCloudPts();
    driver = Driver();
    if (!driver || !StartDriverScan(*driver, sendCloud)) {
        m_messenger->StopTickTimer();
        return EndRefusedStart(loop);
    }
    switch (WaitWhileDriverScans(loop)) {
    case Wait::Paused:
        m_messenger->StopTickTimer();
        return true;
    case Wait::DialogGone:
        m_messenger->StopTickTimer();
        return false;
    case Wait::Ended:
        break;
    }
    if (!m_buffer.IsEmpty())
        SendBuffer();
    m_messenger->StopTickTimer();
    // An aborted scan has ended already.
    if (GetEndState().ProcessEndCode == TkrProcessEndState::EndStateUserAbort)
        return false;
    bool ok = true;
    if (sendCloud) {
        driver = Driver();
        ok = driver && SendStoredData(*driver);
    }
    Finish(ok);
    return true;
}

bool RegionScanNO::EndRefusedStart(const DriverLoop& loop) {
    // The driver has reported why; a loop the operator paused or a next
    // start ended is theirs to go on with.
    if (!m_paused && !loop.Ended())
        Finish(false);
    return false;
}

RegionScanNO::Wait RegionScanNO::WaitWhileDriverScans(const DriverLoop& loop) {
    WaitPass(0.1);
    for (;;) {
        TrackerLowLevel* driver = Driver();
        if (!driver || !ScanRunning(*driver))
            return Wait::Ended;
        // A loop ended by the next one's start leaves the scan to it.
        if (m_paused || (loop.Ended() && m_dialog))
            return Wait::Paused;
        if (!m_dialog)
            return Wait::DialogGone;
        WaitPass(0.1);
    }
}
