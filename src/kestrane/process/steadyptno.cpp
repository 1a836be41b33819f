/*
 * Measures one point in repeated attempts until its RMS meets the requirement and the processor
 * accepts it, or the retries are used up. Start prepares the distance and enters MeasureAttempts,
 * which calls MeasureAttempt once per pass; samples arrive through OnData meanwhile. A resume
 * enters MeasureAttempts again, and m_attempts carries the count of failed attempts across the
 * pause.
 */
#include "kestrane/process/steadyptno.h"

#include "framework/waits.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "ulvo/ulvolang.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kSteadyPointMode = 11;
constexpr int kBeepAccepted = 64;
constexpr double kPassSeconds = 0.01;

// The initialiser is run for its side effect: it registers the creator for this mode during static
// initialisation. The bool itself is not read, hence maybe_unused.
[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kSteadyPointMode, [] { return new SteadyPtNO; });

// Returns the bytes by value, so constData() of the temporary stays valid until the end of the
// asprintf call it is passed to.
QByteArray Word(const char* text) {
    return Tr(text).toUtf8();
}

double InDisplayUnit(double metres) {
    return metres / Units::MetersPerUnit(Units::distunit);
}

QByteArray UnitName() {
    return Units::DistUnitName(Units::distunit).toUtf8();
}

} // namespace

SteadyPtNO::SteadyPtNO() {
    m_first.rms = 0.0;
    m_first.rejected = 0;
}

NotificationObject* SteadyPtNO::MakeNewCopy() const {
    NotificationObject* copy = new SteadyPtNO;
    *copy = *this;
    return copy;
}

// Turns a tolerance in metres into ppm of the distance: 0.00005 m at 10 m gives 5 ppm. A distance
// of zero or less would make the division meaningless, so it gives the largest double, in effect
// no limit.
double SteadyPtNO::PpmForTolerance(double tolerance, double distance) {
    if (distance <= 0.0)
        return std::numeric_limits<double>::max();
    double ppm = tolerance / distance * 1000000.0;
    // Rounding can make the ppm, turned back into metres, fall just below the tolerance. Stepping
    // to the next double until it no longer does keeps an RMS that equals the requirement within
    // the limit.
    while (distance * ppm / 1000000.0 < tolerance)
        ppm = std::nextafter(ppm, std::numeric_limits<double>::infinity());
    return ppm;
}

// Null when there is no acquisition or it is of another type; Retries and SecondsBetweenRetries
// then give zero.
const MSteadyPt* SteadyPtNO::Steady() const {
    return dynamic_cast<const MSteadyPt*>(m_acquisition);
}

bool SteadyPtNO::OnController() const {
    return m_acquisition && m_acquisition->sampleOnController.GetValue() != 0;
}

// Retries come on top of the first attempt, so 0 still means one measurement.
int SteadyPtNO::Retries() const {
    const MSteadyPt* steady = Steady();
    return steady ? steady->retries.GetValue() : 0;
}

double SteadyPtNO::SecondsBetweenRetries() const {
    const MSteadyPt* steady = Steady();
    return steady ? steady->secBetweenRetries.GetValue() : 0.0;
}

// m_attempts counts from zero: with one failed attempt and 3 retries the prompt reads "Attempt 2
// of 4".
void SteadyPtNO::ShowAttemptPrompt() {
    const QByteArray name = m_acquisition ? m_acquisition->name.toUtf8() : QByteArray();
    SetPromptText(QString::asprintf("%s %s\n%s %d %s %d", Word("Measuring ").constData(),
                                    name.constData(), Word("   Attempt").constData(),
                                    m_attempts + 1, Word("of").constData(), Retries() + 1));
}

void SteadyPtNO::InitDialog() {
    SetTitle(Tr("Steady Pt. Measurement"));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    if (m_acquisition && m_owner) {
        // Fits the acquisition's own setting to the instrument, so that OnController() gives a
        // possible answer for the rest of the process. The second test comes last and wins.
        if (!m_owner->HasDiscreteMeasurementOnController())
            m_acquisition->sampleOnController.SetValue(false);
        if (m_owner->CanOnlyDoDiscreteMeasurementOnController())
            m_acquisition->sampleOnController.SetValue(true);
    }
    ShowAttemptPrompt();
}

// Makes sure there is a valid distance before the first attempt. Without one, an instrument
// lacking an ADM fails at once; otherwise the process waits for the distance to return.
bool SteadyPtNO::PrepareToMeasure() {
    const MSteadyPt* steady = Steady();
    if (!steady)
        return false;
    m_preparingToMeasure = true;
    if (!ValidDistance()) {
        if (!m_owner || !m_owner->HasADM() || !WaitForValidDistance())
            return false;
        // With stableIterations set, MeasureAttempts does the wait for move and rest itself, so
        // waiting here too would ask the operator to move the reflector twice.
        if (!steady->measureWhenBeamFound.GetValue() && !steady->stableIterations.GetValue()) {
            EnablePauseButton(false);
            if (!WaitForMoveAndStable(m_stableTime, m_stableDistance))
                return false;
        } else {
            Delay(SecondsBetweenRetries(), 1);
        }
    }
    m_preparingToMeasure = false;
    return true;
}

bool SteadyPtNO::Start() {
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    if (!m_dialog)
        return false;
    // Reset here and not in MeasureAttempts, because a resume enters there and must not win back
    // attempts already used.
    m_attempts = 0;
    // Sampling on the controller counts as a single step; OnData passes the same count to
    // ProcessData, so the two must stay in line.
    SetProgressRange(OnController() ? 1 : m_acquisition->samplesPerPt.GetValue(), 0);
    if (m_processor && m_processor->OpSetToSendProjectionPlane() && m_dialog)
        m_dialog->ShowItem(IDOK, true);
    return MeasureAttempts();
}

bool SteadyPtNO::MeasureAttempts() {
    const MSteadyPt* steady = Steady();
    if (!steady)
        return false;
    // Stands before the loop, so the wait happens once per start or resume and not before each
    // retry.
    if (steady->stableIterations.GetValue()) {
        EnablePauseButton(false);
        if (!WaitForMoveAndStable(m_stableTime, m_stableDistance))
            return false;
    }
    // A resume runs the attempts anew: a run it finds waiting leaves at its
    // next look, and so does one whose samples the process cut short.
    const MeasuringRun run(this);
    while (m_attempts <= Retries()) {
        // A pause, an end or a resume can take effect during the delay, so the run is checked
        // straight after it.
        Delay(kPassSeconds, 1);
        if (!RunGoesOn())
            return false;
        if (const Pass pass = CheckPass(); pass != Pass::Go)
            return LeaveStep(pass);
        SetProgress(0);
        if (MeasureAttempt(m_acquisition->samplesPerPt.GetValue()))
            break;
        // After the last failure m_attempts is already past Retries(); without this return the
        // loop would end and go on to Finish(true).
        if (!RunGoesOn())
            return false;
        Delay(SecondsBetweenRetries(), 1);
    }
    if (m_processor && m_owner) {
        // The last stored point becomes the last good position; an empty set leaves the earlier
        // one in place.
        TkrDataSet& stored = m_processor->GetStoredDataSet();
        if (!stored.IsEmpty())
            m_owner->SetLastGoodTkrPos(stored.GetAt(stored.GetSize() - 1)->dhv);
    }
    Finish(true);
    return true;
}

// Shows the RMS and the requirement in display units, with dashes for an RMS that is not finite,
// and counts the attempt as failed. The result is always false.
bool SteadyPtNO::RmsTooLarge(double rms, double requirement) {
    const QString value =
        std::isfinite(rms) ? QString::asprintf("%f", InDisplayUnit(rms)) : QStringLiteral("---");
    SetStatusText(QString::asprintf("RMS=%s, Requirement=%f %s", qUtf8Printable(value),
                                    InDisplayUnit(requirement), UnitName().constData()));
    return Failed();
}

// Counts a failed attempt and ends the process when it was the last. With 2 retries, failures at
// m_attempts 0 and 1 go on, while at 2 the test 2 < 3 holds and Finish(false) is called.
bool SteadyPtNO::Failed() {
    if (Retries() < m_attempts + 1)
        Finish(false);
    ++m_attempts;
    return false;
}

// True ends the loop in MeasureAttempts; false leaves it to RunGoesOn whether another attempt
// follows. Relies on the caller having checked that Steady() is not null.
bool SteadyPtNO::MeasureAttempt(int samples) {
    if (!m_dialog) {
        OnUserEnd(false);
        return false;
    }
    if (Retries() == 0)
        m_dialog->ShowItem(IDOK, true);
    if (m_paused) {
        ShowPaused();
        return true;
    }
    SetProgress(0);
    ShowAttemptPrompt();
    TrackerLowLevel* driver = Driver();
    if (!driver || !m_processor)
        return Failed();
    driver->ResetMeasurementState();
    m_driving = false;
    SetStatusText(QString());
    ShowMeasuring();
    // Samples left from a failed attempt would otherwise be mixed into this one's result.
    m_processor->GetTkrDataSet().Clear();

    const double requirement = Steady()->rmsRequirement.GetValue();
    const bool onController = OnController();
    if (!m_dialog)
        return Failed();
    // Samples the process itself cut short (a pause, a restart) are no
    // failed attempt: the resume measures again.
    if (!SampleOnDriver(m_acquisition->sampleRate.GetValue(), samples, onController)) {
        // A failure while the run still goes on is a real one and uses up an attempt.
        if (RunGoesOn() || !m_dialog)
            return Failed();
        return false;
    }

    // Samples cut short by the operator's end make no point.
    if (!m_dialog) {
        OnUserEnd(false);
        return false;
    }
    bool accepted = false;
    if (!onController) {
        bool rmsAvailable = false;
        m_processor->GetSinglePointResultsFromTkrData(m_first.xyz, m_first.dhv, m_first.rms,
                                                      m_first.rejected, false, 3.0, false, false,
                                                      rmsAvailable);
        // An RMS equal to the requirement passes. The test comes before the hand-over, so a point
        // that is too noisy does not reach ProcessDiscretePt.
        if (m_first.rms > requirement)
            return RmsTooLarge(m_first.rms, requirement);
        const QString info = QString::asprintf("%s = %f %s", Word("RMS Requirement").constData(),
                                               InDisplayUnit(requirement), UnitName().constData());
        accepted = m_processor->ProcessDiscretePt(
            PpmForTolerance(requirement, m_first.dhv.x), m_first.xyz, m_first.dhv, m_first.rms,
            m_first.orientation, m_first.rejected, false, 0.0, false, false, false, info);
    } else {
        const double rms = m_owner ? m_owner->GetControllerSamplingRMSErr()
                                   : std::numeric_limits<double>::quiet_NaN();
        // An RMS that is not known meets no requirement.
        if (!(rms <= requirement))
            return RmsTooLarge(rms, requirement);
        const QString format = Tr("RMS Requirement") + QStringLiteral(" = %f %s,") +
                               Tr(" Attempt ") + QStringLiteral("%d") + Tr(" of ") +
                               QStringLiteral("%d");
        const QString info =
            QString::asprintf(format.toUtf8().constData(), InDisplayUnit(requirement),
                              UnitName().constData(), m_attempts + 1, Retries() + 1);
        TkrDataSet& samplesSet = m_processor->GetTkrDataSet();
        // This branch has computed no point yet, so the distance comes from the first sample. An
        // empty set gives 0, which PpmForTolerance turns into the largest double.
        const double distance = samplesSet.IsEmpty() ? 0.0 : samplesSet.GetAt(0)->dhv.x;
        const QString outputs = m_owner ? m_owner->GetControllerSamplingOutputParams() : QString();
        accepted = m_processor->ProcessDiscretePtSampledOnController(
            PpmForTolerance(requirement, distance), rms, info, outputs, m_first.xyz, m_first.dhv,
            m_first.orientation, false, false);
    }
    // A point the processor refuses uses up an attempt just as a large RMS does.
    if (!accepted)
        return Failed();
    if (m_owner)
        m_owner->BeepUser(kBeepAccepted);
    return true;
}

bool SteadyPtNO::OnData(TkrDataSet& samples) {
    if (!m_dialog || !m_acquisition)
        return false;
    // Samples that arrive during a pause are dropped, so they cannot count towards the point
    // measured after the resume.
    if (m_paused) {
        samples.Clear();
        return false;
    }
    return ProcessData(samples, OnController() ? 1 : m_acquisition->samplesPerPt.GetValue(), false);
}

void SteadyPtNO::OnTrackerEvent(int event) {
    OnPointTrackerEvent(event);
}

// Drops the partial samples and measures the current attempt afresh; m_attempts is kept.
bool SteadyPtNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    if (m_processor)
        m_processor->ClearTkrDataSet();
    SetProgress(0);
    SetStatusText(QString());
    // Must be cleared before MeasureAttempts, since OnData discards samples while it is set.
    m_paused = false;
    ShowResumed();
    Delay(SecondsBetweenRetries(), 1);
    return MeasureAttempts();
}
