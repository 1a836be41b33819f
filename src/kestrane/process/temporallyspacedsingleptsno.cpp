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
constexpr int kStartTriggerDelay = 0;
constexpr int kStartTriggerStable = 1;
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
    if (Points() == 0 && m_dialog)
        m_dialog->ShowItem(IDOK, true);
}

bool TemporallySpacedSinglePtsNO::PrepareToMeasure() {
    if (!m_acquisition)
        return false;
    m_preparingToMeasure = true;
    if (!ValidDistance()) {
        if (!m_owner || !m_owner->HasADM() || !WaitForValidDistance())
            return false;
    }
    const int trigger = m_acquisition->startTrigger.GetValue();
    const double delay = m_acquisition->delayBeforeMeas.GetValue();
    bool waited = false;
    bool ok = true;
    if (trigger == kStartTriggerDelay && delay > 0.0) {
        waited = true;
        ok = DelayBeforeMeasure(int(delay));
    } else if (trigger == kStartTriggerStable) {
        waited = true;
        ok = WaitForMoveAndStable(m_stableTime, m_stableDistance);
    }
    if (waited) {
        if (!ok || !m_dialog || !ValidDistance())
            return false;
        m_owner->BeepUser(kBeepReady);
    }
    if (m_processor && m_processor->SendingUpdates() && m_dialog)
        m_dialog->ShowItem(DProg::IDC_MEASURE, true);
    m_preparingToMeasure = false;
    return true;
}

bool TemporallySpacedSinglePtsNO::MeasurePoints() {
    if (!m_acquisition)
        return false;
    const int needed = Needed();
    while (needed == 0 || StoredCount() < needed) {
        Delay(kPassSeconds, 1);
        if (const Pass pass = CheckPass(); pass != Pass::Go)
            return LeaveStep(pass);
        int samples = m_acquisition->samplesPerPt.GetValue();
        if (!OnController() && !FrontBack() && m_processor)
            samples -= int(m_processor->GetTkrDataSet().GetSize());
        MeasureTimedPoint(samples);
    }
    SetLastGoodPosition();
    Finish(true);
    return true;
}

double TemporallySpacedSinglePtsNO::TimeBetweenPoints() const {
    const auto* timed = dynamic_cast<const MTemporallySpacedSinglePts*>(m_acquisition);
    return timed ? timed->timeBetweenPts.GetValue() : 0.0;
}

bool TemporallySpacedSinglePtsNO::CountDown(bool& paused) {
    paused = false;
    const double seconds = TimeBetweenPoints();
    const qint64 limitMs = qint64(seconds * 1000.0);
    const int range = int(seconds);
    const quint32 start = Clock::GetTickCount();
    const auto elapsed = [start] { return qint64(quint32(Clock::GetTickCount() - start)); };
    int shown = 0;
    while (elapsed() < limitMs) {
        Delay(kPassSeconds, 1);
        // Nothing more goes to the driver once the operator has ended the run.
        if (!m_dialog)
            return false;
        if (!ValidDistance()) {
            m_paused = true;
            SetBufferText(QString());
            SetBufferProgress(0, range, 0);
            ShowPaused();
            paused = true;
            return true;
        }
        const int remaining = int(seconds - double(elapsed() / 1000));
        if (remaining != shown) {
            shown = remaining;
            SetBufferProgress(remaining, range, 0);
            SetBufferText(QString::asprintf("%d Sec before next measurement", remaining));
        }
    }
    SetBufferProgress(0, range, 0);
    SetBufferText(QString::asprintf("%d Sec before next measurement", 0));
    return true;
}

bool TemporallySpacedSinglePtsNO::MeasureTimedPoint(int samples) {
    if (!m_acquisition)
        return false;
    if (!m_dialog) {
        OnUserEnd(false);
        return false;
    }
    if (Points() == 0)
        m_dialog->ShowItem(IDOK, true);
    if (m_paused) {
        ShowPaused();
        return true;
    }
    ShowPointTexts(false);
    TrackerLowLevel* driver = Driver();
    if (!driver)
        return false;
    driver->ResetMeasurementState();
    m_driving = false;

    if (!m_firstPoint) {
        bool paused = false;
        if (!CountDown(paused)) {
            OnUserEnd(false);
            return false;
        }
        if (paused)
            return true;
    }
    m_firstPoint = false;
    const bool frontBack = FrontBack();
    const bool average = frontBack && SingleAvg();
    SetStatusText(QString());
    ShowMeasuring();

    const double rate = m_acquisition->sampleRate.GetValue();
    const bool onController = OnController();
    driver = Driver();
    if (!driver || !m_dialog)
        return false;
    if (!driver->MeasureDiscretePt(rate, samples, onController)) {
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
    if (!average && !HandOverOrEnd(false, frontBack, false))
        return false;
    if (frontBack) {
        m_driving = true;
        driver = Driver();
        if (!driver || !m_dialog || !driver->ChangeFace())
            return false;
        m_driving = false;
        SetPromptText(SecondFacePrompt());
        driver = Driver();
        if (!driver || !m_dialog)
            return false;
        driver->ResetMeasurementState();
        if (!driver->MeasureDiscretePt(rate, samples, onController)) {
            m_driving = true;
            if (TrackerLowLevel* current = Driver(); current && m_dialog)
                current->ChangeFace();
            return false;
        }
        if (!m_dialog)
            return LeaveStep(Pass::Gone);
        if (!HandOverOrEnd(true, false, average))
            return false;
    }
    switch (WaitForPointComplete()) {
    case Completion::Paused:
        return true;
    case Completion::Gone:
        return false;
    case Completion::NotAwaited:
        return true;
    case Completion::Complete:
        break;
    }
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
    if (!PrepareResume())
        return true;
    return MeasurePoints();
}
