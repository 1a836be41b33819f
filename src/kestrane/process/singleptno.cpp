#include "kestrane/process/singleptno.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "ulvo/ulvolang.h"

#include <iterator>

bool SinglePtNO::ShowsStatusInRMSMonitor() {
    return false;
}

bool SinglePtNO::ProcessData(TkrDataSet& samples, int samplesPerPoint, bool) {
    if (m_processor) {
        m_processor->OnDiscreteData(samples, samplesPerPoint, m_pointComplete);
        SetProgress(int(m_processor->GetTkrDataSet().GetSize()));
    }
    return true;
}

int SinglePtNO::StoredCount() const {
    return m_processor ? int(m_processor->GetStoredDataSet().GetSize()) : 0;
}

int SinglePtNO::PlaneState() const {
    if (!m_processor)
        return -1;
    UBProcessor& p = *m_processor;
    const bool states[] = {p.MeasuringProjectionPlane(), p.MeasuringSPCircIntersectionPlane(),
                           p.MeasuringShiftPlane(),      p.MeasuringShankPlane(),
                           p.MeasuringPlane1(),          p.MeasuringPlane2(),
                           p.MeasuringPlane3()};
    for (int i = 0; i < int(std::size(states)); ++i) {
        if (states[i])
            return i;
    }
    return -1;
}

int SinglePtNO::PlanePointsNeeded(int state) const {
    UBProcessor& p = *m_processor;
    switch (state) {
    case 0:
        return p.ProjectionPlanePtsNeeded();
    case 1:
        return p.SPCircIntersectionPlanePtsNeeded();
    case 2:
        return p.ShiftPlanePtsNeeded();
    case 3:
        return p.ShankPlanePtsNeeded();
    case 4:
        return p.Plane1PtsNeeded();
    case 5:
        return p.Plane2PtsNeeded();
    default:
        return p.Plane3PtsNeeded();
    }
}

SinglePtNO::Pass SinglePtNO::CheckPass() const {
    if (m_paused)
        return Pass::Paused;
    if (!m_dialog)
        return Pass::Gone;
    return Pass::Go;
}

bool SinglePtNO::LeaveStep(Pass pass) {
    if (pass == Pass::Paused) {
        ShowPaused();
        return true;
    }
    OnUserEnd(false);
    return false;
}

bool SinglePtNO::StandsAtFirstFace(double tolerance) const {
    TrackerLowLevel* driver = Driver();
    Vector now;
    if (!driver || !ValidDistance() || !driver->PollPosition(now, false))
        return false;
    // Not finite compares as moved.
    return now.RTPtoXYZ().Distance(m_first.dhv.RTPtoXYZ()) <= tolerance;
}

bool SinglePtNO::DriverSettled() {
    const DriverLoop loop(this);
    return loop.Began();
}

void SinglePtNO::ReportMovedBetweenFaces() {
    const QString text = Tr("The reflector left the place of the point's first face while "
                            "the measurement was paused: the two faces are no point.");
    if (m_processor) {
        TkrDataSet& stored = m_processor->GetStoredDataSet();
        if (stored.GetSize() == 1)
            stored.Clear();
        else
            stored.ShaveData(1);
    }
    SetStatusText(text);
    if (m_owner)
        m_owner->OnReportDataAvailable({Tr("Point Not Measured"), text});
}

void SinglePtNO::OnPointTrackerEvent(int event) {
    if (event == 2 || event == 3) {
        AcquisitionNO::OnTrackerEvent(event);
        return;
    }
    if (m_preparingToMeasure)
        return;
    if (event != 1) {
        AcquisitionNO::OnTrackerEvent(event);
        return;
    }
    if (m_driving)
        return;
    if (m_owner)
        m_owner->BeepUser(64);
    EnablePauseButton(true);
    SetPromptText(Tr("Beam Found."));
    SetStatusText(QString());
    m_paused = false;
    if (m_dialog)
        m_dialog->SetDlgItemText(DProg::IDC_PAUSE, Tr("Pause [F4]"));
    SetStatusText(QString());
    m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
}
