/*
 * Measures a series of single points with a timed gap between them. PrepareToMeasure secures a
 * valid distance and the start trigger; MeasurePoints then loops, and MeasureTimedPoint takes one
 * point through countdown, samples, hand-over and, where asked for, the second face. A pause
 * leaves the loop, and ResumeProcess enters it again, with m_firstPoint and m_secondFacePending
 * telling where to pick up. The dialog can vanish during a wait, so it is tested again before
 * further work.
 */
#include "kestrane/process/temporallyspacedsingleptsno.h"

#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kTemporallySpacedMode = 7;
constexpr int kBeepReady = 64;
// Seconds per waiting pass: the countdown looks at the beam and the dialog about every 10 ms.
constexpr double kPassSeconds = 0.01;

[[maybe_unused]] const bool kRegistered = NotificationObjectFactory::Register(
    kTemporallySpacedMode, [] { return new TemporallySpacedSinglePtsNO; });

} // namespace

NotificationObject* TemporallySpacedSinglePtsNO::MakeNewCopy() const {
    NotificationObject* copy = new TemporallySpacedSinglePtsNO;
    *copy = *this;
    return copy;
}

void TemporallySpacedSinglePtsNO::InitDialog() {
    SetTitle(Tr("Time Spaced Single Pts. Measurement"));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    ForceControllerSampling();
    ShowPointTexts(false);
    // With no number of points set there is no count to stop at, so the dialog offers its IDOK
    // item.
    if (Points() == 0 && m_dialog)
        m_dialog->ShowItem(IDOK, true);
}

bool TemporallySpacedSinglePtsNO::PrepareToMeasure() {
    if (!m_acquisition)
        return false;
    // Stays set through both waits and is cleared only on success, so a pause in between can be
    // told from one during the measuring.
    m_preparingToMeasure = true;
    // A missing distance is waited for only when the tracker has an ADM; otherwise the preparation
    // fails at once.
    if (!ValidDistance()) {
        if (!m_owner || !m_owner->HasADM() || !WaitForValidDistance())
            return false;
    }
    if (!WaitForStartTrigger())
        return false;
    if (m_processor && m_processor->SendingUpdates() && m_dialog)
        m_dialog->ShowItem(DProg::IDC_MEASURE, true);
    m_preparingToMeasure = false;
    return true;
}

bool TemporallySpacedSinglePtsNO::MeasurePoints() {
    if (!m_acquisition)
        return false;
    const int needed = Needed();
    // A resume runs the points anew: a run it finds waiting leaves at its
    // next look, and so does one whose samples the process cut short (a
    // pause, the newer run's own samples). One run measures at a time.
    const MeasuringRun run(this);
    // A need of 0 means no upper count, so the run lasts until it is paused or ended. With 5
    // needed and 3 stored the loop goes on; at 5 it falls through to Finish.
    while (needed == 0 || StoredCount() < needed) {
        Delay(kPassSeconds, 1);
        if (!RunGoesOn())
            return false;
        if (const Pass pass = CheckPass(); pass != Pass::Go)
            return LeaveStep(pass);
        // The result is not used. A point that was not stored leaves StoredCount as it was, so the
        // loop tries again, while RunGoesOn tells whether the run itself is over.
        MeasureTimedPoint(SamplesForNextPoint());
        if (!RunGoesOn())
            return false;
    }
    SetLastGoodPosition();
    Finish(true);
    return true;
}

double TemporallySpacedSinglePtsNO::TimeBetweenPoints() const {
    const auto* timed = dynamic_cast<const MTemporallySpacedSinglePts*>(m_acquisition);
    // Any other acquisition type gives 0, which makes the countdown end at once.
    return timed ? timed->timeBetweenPts.GetValue() : 0.0;
}

bool TemporallySpacedSinglePtsNO::CountDown(bool& paused) {
    paused = false;
    const double seconds = TimeBetweenPoints();
    const qint64 limitMs = qint64(seconds * 1000.0);
    const int range = int(seconds);
    const quint32 start = Clock::GetTickCount();
    // The 32-bit unsigned difference stays right when the tick counter wraps: from 4294967290 to 4
    // gives 10 ms.
    const auto elapsed = [start] { return qint64(quint32(Clock::GetTickCount() - start)); };
    int shown = 0;
    while (elapsed() < limitMs) {
        Delay(kPassSeconds, 1);
        // Nothing more goes to the driver once the operator has ended the run.
        if (!m_dialog)
            return false;
        // A lost beam returns true with `paused` set, because false is kept for a vanished dialog.
        // The start tick is local, so the next countdown begins from the full time.
        if (!ValidDistance()) {
            m_paused = true;
            SetBufferText(QString());
            SetBufferProgress(0, range, 0);
            ShowPaused();
            paused = true;
            return true;
        }
        // Elapsed time is cut to whole seconds before the subtraction. For 2.5 s the display runs
        // 2 (at 300 ms), 1 (at 1200 ms), 0 (at 2100 ms). A gap under one second starts at 0, equal
        // to `shown`, and changes nothing in the loop.
        const int remaining = int(seconds - double(elapsed() / 1000));
        if (remaining != shown) {
            shown = remaining;
            SetBufferProgress(remaining, range, 0);
            SetBufferText(QString::asprintf("%d Sec before next measurement", remaining));
        }
    }
    // The loop can end with 1 still showing: for 2 s, at 1990 ms, it has 2 - 1. The final 0 is
    // therefore put up here.
    SetBufferProgress(0, range, 0);
    SetBufferText(QString::asprintf("%d Sec before next measurement", 0));
    return true;
}

// True means the run may go on, not that a point was stored; MeasurePoints judges progress by
// StoredCount.
bool TemporallySpacedSinglePtsNO::MeasureTimedPoint(int samples) {
    if (const auto blocked = PointBlocked())
        return *blocked;
    ShowPointTexts(false);
    TrackerLowLevel* driver = Driver();
    if (!driver)
        return false;
    // The second face a pause left pending: separate faces measure it
    // without a countdown while the reflector stands where the first face
    // was measured; an averaged point is measured whole.
    if (m_secondFacePending) {
        // A value from ResumePendingFace is the final answer for this pass. Without one, a flag
        // still set means the second face is measured now, and a cleared flag means the whole
        // point is measured from the start, with the driver fetched again.
        const auto left = ResumePendingFace();
        m_driving = false;
        if (left)
            return *left;
        if (m_secondFacePending) {
            SetStatusText(QString());
            ShowMeasuring();
            return SecondFaceAndAfter(m_acquisition->sampleRate.GetValue(), samples, OnController(),
                                      false);
        }
        driver = Driver();
        if (!driver)
            return false;
    }
    driver->ResetMeasurementState();
    m_driving = false;

    if (!m_firstPoint) {
        bool paused = false;
        if (!CountDown(paused)) {
            OnUserEnd(false);
            return false;
        }
        // Nothing was measured; MeasurePoints asks RunGoesOn next and leaves the loop there.
        if (paused)
            return true;
        if (!RunGoesOn())
            return false;
    }
    // Cleared before the sampling, so a first point that fails is tried again only after a
    // countdown.
    m_firstPoint = false;
    const bool frontBack = FrontBack();
    // Averaging counts only when both faces are measured.
    const bool average = frontBack && SingleAvg();
    SetStatusText(QString());
    ShowMeasuring();

    const double rate = m_acquisition->sampleRate.GetValue();
    const bool onController = OnController();
    if (!Driver() || !m_dialog)
        return false;
    // Failed samples in a run that still goes on cost only this point: the beep sounds and the
    // loop measures anew.
    if (!SampleOnDriver(rate, samples, onController)) {
        if (!RunGoesOn())
            return false;
        if (m_owner)
            m_owner->BeepUser(kBeepReady);
        return true;
    }
    // Samples cut short by the operator's end make no point.
    if (!m_dialog)
        return LeaveStep(Pass::Gone);
    if (m_processor && m_owner) {
        QString source;
        m_owner->ReadWeather(m_processor->GetWeatherMan(), source);
    }
    // Separate faces hand over the first face before the turn. With averaging nothing is handed
    // over yet, and `average` is passed on to the second face.
    if (!average && !HandOverOrEnd(false, frontBack, false))
        return false;
    if (frontBack) {
        m_driving = true;
        driver = Driver();
        if (!driver || !m_dialog || !driver->ChangeFace())
            return false;
        m_driving = false;
        // Set only after the turn has succeeded and before the samples, so a pause during them
        // finds the second face pending.
        m_secondFacePending = true;
        return SecondFaceAndAfter(rate, samples, onController, average);
    }
    return CompletePoint(false);
}

bool TemporallySpacedSinglePtsNO::SecondFaceAndAfter(double rate, int samples, bool onController,
                                                     bool average) {
    bool measured = false;
    // A face left pending counts as true, so the point can be taken up by the resume; a face
    // neither pending nor measured gives false.
    if (SecondFaceStaysPending(rate, samples, onController, average, measured))
        return true;
    if (!measured)
        return false;
    return CompletePoint(true);
}

bool TemporallySpacedSinglePtsNO::CompletePoint(bool frontBack) {
    // Paused and not awaited go on with the run; gone ends it.
    if (const Completion done = WaitForPointComplete(); done != Completion::Complete)
        return done != Completion::Gone;
    // The tracker stands on the second face here, and the turn brings it back so that the next
    // point begins on the first. A point that is not complete returns before the turn and the
    // beep.
    if (frontBack) {
        m_driving = true;
        if (TrackerLowLevel* current = Driver())
            current->ChangeFace();
        m_driving = false;
    }
    if (m_owner)
        m_owner->BeepUser(kBeepReady);
    return true;
}

void TemporallySpacedSinglePtsNO::OnTrackerEvent(int event) {
    OnPointTrackerEvent(event);
}

bool TemporallySpacedSinglePtsNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    // When PrepareResume declines, the resume still counts as handled and no new run is started.
    if (!PrepareResume())
        return true;
    return MeasurePoints();
}
