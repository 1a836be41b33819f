#include "kestrane/process/goandmeasureno.h"

#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/dprog.h"
#include "ulvo/ulvolang.h"

namespace {
constexpr int kSeparateObs = 0;
} // namespace

NotificationObject* GoAndMeasureNO::MakeNewCopy() const {
    NotificationObject* copy = new GoAndMeasureNO;
    *copy = *this;
    return copy;
}

void GoAndMeasureNO::InitDialog() {
    SetTitle(Tr("Ruvav Go and Measure"));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    MSinglePt* acq = SinglePt();
    if (acq && m_owner) {
        if (!m_owner->HasDiscreteMeasurementOnController())
            acq->sampleOnController.SetValue(false);
        if (m_owner->CanOnlyDoDiscreteMeasurementOnController())
            acq->sampleOnController.SetValue(true);
    }
    SetPromptText(QString::asprintf("\n%s %s", qUtf8Printable(Tr("Measuring ")),
                                    qUtf8Printable(acq ? acq->name : QString())));
}

bool GoAndMeasureNO::Start() {
    const bool ok = StartPoint();
    PostDueResume();
    return ok;
}

bool GoAndMeasureNO::StartPoint() {
    if (!m_dialog)
        return false;
    ShowWaitForLock();
    SetProgressRange(SamplesPerPoint(), 0);
    if (m_processor && m_processor->OpSetToSendProjectionPlane() && m_dialog)
        m_dialog->ShowItem(IDOK, true);
    if (!MeasurePoint())
        return false;
    if (StoredCount() == 0)
        return true;
    Complete();
    return true;
}

bool GoAndMeasureNO::MeasurePoint() {
    MSinglePt* acq = SinglePt();
    TrackerLowLevel* driver = Driver();
    if (!m_dialog || !acq || !driver)
        return false;
    const bool frontBack = acq->frontBack.GetValue() != 0;
    const bool separate = acq->sendFtBkPointsAs.GetValue() == kSeparateObs;
    const bool onController = acq->sampleOnController.GetValue() != 0;
    const int samples = acq->samplesPerPt.GetValue();
    const double rate = acq->sampleRate.GetValue();

    driver->ResetMeasurementState();
    const bool driverFlag = driver->firstFlag;
    if (frontBack)
        driver->firstFlag = false;
    ShowMeasuring();

    driver = Driver();
    if (!driver || !m_dialog)
        return false;
    const Vector target = m_driveInstructions.target;
    const double seconds = rate > 0.0 ? samples / rate : 0.0;
    if (driver->RuvavGoAndMeasure(target, seconds, kGoAndMeasureValue)) {
        if (m_owner)
            m_first.rms = m_owner->GetControllerSamplingRMSErr();
        if (const auto done = HandOverFirstFace(*acq, driverFlag, frontBack, separate))
            return *done;
    } else {
        if (StoredCount() == 0) {
            Finish(false);
            return false;
        }
        if (!frontBack)
            return false;
    }

    // The second face; the operator may have ended the process meanwhile.
    if (!TurnToSecondFace())
        return false;
    if (!MeasureSecondFace(rate, samples, onController)) {
        if (StoredCount() == 0)
            Finish(false);
        return false;
    }
    // Back on the first face before the point is processed.
    if (m_returnFace && m_dialog) {
        if (TrackerLowLevel* current = Driver())
            current->ChangeFace();
    }
    return ProcessMeasuredPoint(*acq, driverFlag, false, true);
}

// The measure button goes off with the pause, as in every acquisition.
bool GoAndMeasureNO::PauseProcess(bool stopTracker) {
    return AcquisitionNO::PauseProcess(stopTracker);
}

bool GoAndMeasureNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    const bool ok = ResumePoint();
    PostDueResume();
    return ok;
}

bool GoAndMeasureNO::ResumePoint() {
    if (const auto blocked = ResumeBlocked(m_finished))
        return *blocked;
    MSinglePt* acq = SinglePt();
    const bool frontBack = acq->frontBack.GetValue() != 0;
    const int points = acq->points.GetValue();
    const int have = frontBack ? StoredCount() / 2 : StoredCount();
    if (have >= points && points != 0) {
        Complete();
        m_finished = true;
        return true;
    }
    SetStatusText(QString());
    if (ResumeShowsPreparation())
        return true;

    MeasurePoint();
    if (m_processor && m_processor->SendingUpdates()) {
        const int sentAll = m_processor->GetPointsSent();
        const int sent = frontBack ? sentAll / 2 : sentAll;
        if (sent < points || points == 0)
            return true;
    } else if (StoredCount() < points || points == 0) {
        return true;
    }
    Complete();
    return true;
}

bool GoAndMeasureNO::OnData(TkrDataSet& samples) {
    if (!m_dialog)
        return false;
    if (m_paused) {
        samples.Clear();
        return false;
    }
    MSinglePt* acq = SinglePt();
    return ProcessData(samples, SamplesPerPoint(), acq && acq->frontBack.GetValue() != 0);
}

// The driver's command finds and keeps the lock: beam events change nothing.
void GoAndMeasureNO::OnTrackerEvent(int event) {
    if (EndOnAbortEvent(event))
        return;
    if (event == 4 && !m_preparingToMeasure)
        ShowMeasuring();
}
