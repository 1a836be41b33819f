/*
 * Sets up the dialog and runs the measuring cycle for scans whose points stream in from the
 * driver. The progress display follows the processor's plane state first and the stop trigger
 * second, both in InitDialog and in Start. Start must get through PrepareToMeasure before RunScan
 * hands the scan to the driver and waits on it. A resume rebuilds the dialog and runs RunScan
 * again, unless the pause came while the preparation was still going on.
 */
#include "kestrane/process/streamingscanno.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/process/dprog.h"
#include "ulvo/ulvolang.h"

namespace {
constexpr COLORREF kMonitorColour = 0xFFCD96;
} // namespace

// The planes are asked about in a fixed order and the first one being measured wins. The outputs
// are written only when the result is true, so a caller can preset them, as InitDialog does with
// its monitor text.
bool StreamingScanNO::PlanePointsNeeded(int& needed, QString* label, QString* monitor) const {
    if (!m_processor)
        return false;
    auto plane = [&](int points, const QString& planeLabel, const char* monitorText) {
        needed = points;
        if (label)
            *label = planeLabel;
        if (monitor)
            *monitor = Tr(monitorText);
        return true;
    };
    if (m_processor->MeasuringProjectionPlane())
        return plane(m_processor->ProjectionPlanePtsNeeded(), Tr(m_texts.projectionLabel),
                     "Measuring Plane");
    if (m_processor->MeasuringShiftPlane())
        return plane(m_processor->ShiftPlanePtsNeeded(), Tr(m_texts.shiftLabel), "Measuring Plane");
    if (m_processor->MeasuringPlane1())
        return plane(m_processor->Plane1PtsNeeded(), Tr("Plane1 "), "Measuring Plane1");
    if (m_processor->MeasuringPlane2())
        return plane(m_processor->Plane2PtsNeeded(), Tr("Plane2 "), "Measuring Plane2");
    if (m_processor->MeasuringPlane3())
        return plane(m_processor->Plane3PtsNeeded(), Tr("Plane3 "), "Measuring Plane3");
    return false;
}

// The spatial scan's plane ranges show "Done [F5]" when the operation sends
// its projection plane; the others set the bar only.
void StreamingScanNO::PlaneRange(int needed) {
    if (m_spatialRules)
        SetProgressRange(needed, 0);
    else if (m_dialog)
        m_dialog->SetProgressRange(needed, 0);
}

int StreamingScanNO::PointLimit() const {
    // The condition covers the whole || expression: with 50 points set, a loop scan gives 0 and a
    // scan that stops on points gives 50.
    const int trigger = StopTrigger();
    return trigger == kStopOnBeamBreak || trigger == kStopOnLoop ? 0 : ScanPoints();
}

void StreamingScanNO::InitDialog() {
    SetTitle(Tr(m_texts.caption));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    const QString name = m_acquisition ? m_acquisition->name : QString();
    QString prompt;
    QString monitor =
        QString::asprintf("%s %s", qUtf8Printable(Tr("Measuring")), qUtf8Printable(name));
    int needed = 0;
    QString label;
    if (PlanePointsNeeded(needed, &label, &monitor)) {
        PlaneRange(needed);
        prompt = QString::asprintf("%s %s\n%s %d %s", qUtf8Printable(Tr("Measuring ")),
                                   qUtf8Printable(name), qUtf8Printable(label), needed,
                                   qUtf8Printable(Tr(" Points")));
    } else {
        // The stop trigger shapes the prompt only when no plane is being measured, since a plane
        // brings its own point count. A trigger not listed here leaves the prompt empty.
        switch (StopTrigger()) {
        case kStopOnPoints:
            SetProgressRange(ScanPoints(), 0);
            prompt =
                QString::asprintf("\n%s %s, %d %s", qUtf8Printable(Tr("Measuring")),
                                  qUtf8Printable(name), ScanPoints(), qUtf8Printable(Tr("points")));
            break;
        case kStopOnBeamBreak:
            m_dialog->StartBusyIndicator();
            prompt =
                QString::asprintf("\n%s %s, %s", qUtf8Printable(Tr("Measuring ")),
                                  qUtf8Printable(name), qUtf8Printable(Tr("Till Beam Breaks")));
            break;
        case kStopOnLoop:
            m_dialog->StartBusyIndicator();
            prompt = QString::asprintf("\n%s %s, %s", qUtf8Printable(Tr("Measuring ")),
                                       qUtf8Printable(name), qUtf8Printable(Tr("Loop")));
            break;
        default:
            break;
        }
    }
    if (m_owner)
        m_owner->UpdateRMSMonitor(monitor, kMonitorColour);
    SetPromptText(prompt);
}

// RunScan's result is not passed on: once the scan has been tried, the answer is true. A failed
// preparation also finishes the process.
bool StreamingScanNO::Start() {
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    if (!m_dialog)
        return false;
    int needed = 0;
    // Asked again here, so that the bar matches the plane state as the preparation left it.
    if (PlanePointsNeeded(needed)) {
        PlaneRange(needed);
    } else if (m_spatialRules && m_processor && m_processor->Is3PlanePoint()) {
        // Every plane of the point is measured already.
        Finish(true);
        return true;
    } else if (StopTrigger() == kStopOnPoints) {
        SetProgressRange(ScanPoints(), 0);
    } else {
        m_dialog->StartBusyIndicator();
    }
    if (m_spatialRules && m_acquisition && m_acquisition->loop && StopTrigger() == kStopOnLoop &&
        ActiveReflectorIs6D()) {
        // No scan is started here. ResumeProcess does that later through RunScan, provided
        // m_preparingToMeasure is clear by then.
        PauseProcess(false);
        return true;
    }
    RunScan();
    return true;
}

bool StreamingScanNO::RunScan() {
    // The same DriverLoop goes to both BeginDriverScan and WaitWhileScanning, so it has to live
    // until the wait is over.
    const DriverLoop loop(this);
    TrackerLowLevel* driver = BeginDriverScan(loop);
    if (!driver || !StartDriverScan(*driver))
        return false;
    return WaitWhileScanning(loop);
}

bool StreamingScanNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    // Cleared before the scan restarts, because a scan's OnData may drop its batches while this is
    // set.
    m_paused = false;
    InitDialog();
    ShowResumed();
    if (!m_preparingToMeasure) {
        RestartScanApart([this] { return RunScan(); });
        return true;
    }
    // The pause came during the preparation, so there is no scan to restart and only the display
    // returns to waiting for the move.
    if (!m_spatialRules)
        EnablePauseButton(false);
    ShowMoveAwaited();
    return true;
}
