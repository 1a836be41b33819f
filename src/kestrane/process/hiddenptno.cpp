/*
 * Measures hidden points as Top/Bottom pairs and projects the line of each pair beyond its Bottom.
 * Start opens a measuring run and enters MeasureNextPoint, which hands over to MeasurePointPair;
 * an accepted Bottom leads back to MeasureNextPoint until the wanted pairs are in the process data
 * set. On some trackers the Bottom waits for a beam-found event, so control leaves after the Top
 * and comes back through OnTrackerEvent's message and ResumeProcess. The parity of ProcessCount
 * links these entries, so a point may join the process data set only once it has been accepted.
 */
#include "kestrane/process/hiddenptno.h"

#include "framework/waits.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

namespace {

constexpr int kHiddenPointMode = 9;
// The inverse of the 0.0254 used below. Distances in dhv are in metres and xyz is in inches, so
// 0.1 m becomes 3.937 in.
constexpr double kInchesPerMetre = 39.37007874015748;
// A COLORREF keeps red in its lowest byte, so 0xFF is pure red and 0xFFCD96 is a light blue.
constexpr COLORREF kRetryColour = 0xFF;
constexpr COLORREF kMonitorColour = 0xFFCD96;

// Runs during static initialisation, so the factory can create this process by its mode without
// naming the class. Nothing reads the constant itself.
[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kHiddenPointMode, [] { return new HiddenPtNO; });

// A length (inches) in display units, rounded for display.
double Display(double inches) {
    return AdjustDoubleForRounding(inches * Units::InchesToLocal /
                                   Units::UnitToMeters[Units::distunit]);
}

// Setxyz works from dhv, so it has to follow the assignment; without it the Cartesian part would
// not match.
TkrData PointFrom(const Vector& dhv) {
    TkrData point;
    point.dhv = dhv;
    point.Setxyz();
    return point;
}

} // namespace

HiddenPtNO::HiddenPtNO() {
    m_first.rms = 0.0;
    m_first.rejected = 0;
}

NotificationObject* HiddenPtNO::MakeNewCopy() const {
    NotificationObject* copy = new HiddenPtNO;
    *copy = *this;
    return copy;
}

// Null when there is no acquisition or it is of another kind, so callers test the result before
// use.
MHiddenPt* HiddenPtNO::Hidden() const {
    return dynamic_cast<MHiddenPt*>(m_acquisition);
}

// Counts accepted Tops and Bottoms together, two for a complete pair. Without a processor it is 0,
// which reads as no pair begun.
int HiddenPtNO::ProcessCount() const {
    return m_processor ? int(m_processor->GetProcessDataSet().GetSize()) : 0;
}

Vector HiddenPtNO::HiddenPoint(const Vector& top, const Vector& bottom, double beyond) {
    // With the Top at (0,0,0), the Bottom at (10,0,0) and 0.1 m beyond, the result is
    // (13.937,0,0). The direction runs from Top to Bottom, so swapping the arguments would project
    // to the wrong side.
    return bottom + (bottom - top).Normalized() * (beyond * kInchesPerMetre);
}

QString HiddenPtNO::PointPrompt(int point, bool bottom) const {
    const MHiddenPt* acq = Hidden();
    if (!acq)
        return QString();
    // The UTF-8 arrays are named so that the pointers given to asprintf stay valid through
    // whichever branch is taken.
    const QByteArray name = acq->name.toUtf8();
    const QByteArray measuring = Tr("Measuring ").toUtf8();
    const QByteArray pointWord = Tr("   Point").toUtf8();
    const QByteArray samplesWord = Tr("samples").toUtf8();
    const int points = acq->points.GetValue();
    const int samples = acq->samplesPerPt.GetValue();
    const bool onController = acq->sampleOnController.GetValue() != 0;
    QString prompt;
    // The total is left out when no number of points is set, and the sample count when the
    // controller does the sampling.
    if (points > 0 && onController)
        prompt = QString::asprintf("%s %s\n%s %d %s %d", measuring.constData(), name.constData(),
                                   pointWord.constData(), point, qUtf8Printable(Tr("of")), points);
    else if (points > 0)
        prompt = QString::asprintf("%s %s, %d %s\n%s %d %s %d", measuring.constData(),
                                   name.constData(), samples, samplesWord.constData(),
                                   pointWord.constData(), point, qUtf8Printable(Tr("of")), points);
    else if (onController)
        prompt = QString::asprintf("%s %s\n%s %d", measuring.constData(), name.constData(),
                                   pointWord.constData(), point);
    else
        prompt = QString::asprintf("%s %s, %d %s\n%s %d", measuring.constData(), name.constData(),
                                   samples, samplesWord.constData(), pointWord.constData(), point);
    return prompt + (bottom ? Tr("   Bottom") : Tr("    Top"));
}

void HiddenPtNO::InitDialog() {
    MHiddenPt* acq = Hidden();
    if (!m_dialog || !acq)
        return;
    SetTitle(Tr("Hidden Point Measurement"));
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    // The tracker's abilities override the setting in the acquisition itself, so later reads in
    // Start and the measuring steps see the corrected value. The second test wins if both hold.
    if (m_owner && !m_owner->HasDiscreteMeasurementOnController())
        acq->sampleOnController.SetValue(false);
    if (m_owner && m_owner->CanOnlyDoDiscreteMeasurementOnController())
        acq->sampleOnController.SetValue(true);
    // With no number of points set the process has no end of its own, so the operator needs the OK
    // button.
    if (acq->points.GetValue() == 0)
        m_dialog->ShowItem(IDOK, true);
    SetPromptText(PointPrompt(ProcessCount() + 1, false));
}

bool HiddenPtNO::Start() {
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    MHiddenPt* acq = Hidden();
    if (!m_dialog || !acq)
        return false;
    // Sampling on the controller counts as a single progress step, however many samples the point
    // is averaged from.
    SetProgressRange(acq->sampleOnController.GetValue() ? 1 : acq->samplesPerPt.GetValue(), 0);
    if (m_processor && m_processor->OpSetToSendProjectionPlane())
        m_dialog->ShowItem(IDOK, true);
    SetBufferText(Tr("Ensure beam locked on Top target."));
    // The run must exist before measuring starts, because the steps below ask RunGoesOn whether
    // they are still the current one.
    const MeasuringRun run(this);
    return MeasureNextPoint();
}

bool HiddenPtNO::MeasureNextPoint() {
    MHiddenPt* acq = Hidden();
    if (!acq || !m_processor)
        return false;
    // Two accepted points per hidden point: 3 hidden points need a count of 6. Zero means
    // measuring goes on until the operator ends it.
    const int needed = 2 * acq->points.GetValue();
    if (needed == 0 || ProcessCount() < needed) {
        // Handling pending messages first lets a pause or an end requested between pairs take
        // effect in CheckPass, before the next pair begins.
        ProcessWaitingMessages();
        if (const Pass pass = CheckPass(); pass != Pass::Go)
            return LeaveStep(pass);
        MeasurePointPair();
        // A newer run (a resume's) goes on with the pair.
        if (!RunGoesOn())
            return true;
        const TkrDataSet& points = m_processor->GetProcessDataSet();
        if (!points.IsEmpty() && m_owner)
            m_owner->SetLastGoodTkrPos(points.GetAt(points.GetSize() - 1)->dhv);
        return true;
    }
    // Back to the Top of the last pair: with 6 points stored this is index 4.
    ReturnTo(ProcessCount() - 2);
    Finish(true);
    return true;
}

void HiddenPtNO::ReturnTo(int index) {
    TrackerLowLevel* driver = Driver();
    if (!driver || !m_owner || !m_processor || index < 0 || index >= ProcessCount())
        return;
    const Vector target =
        m_processor->GetProcessDataSet().GetAt(index)->Getxyz() * Units::InchesToLocal;
    // A beam-found event during the drive comes from the drive itself, not from the operator. The
    // flag makes OnTrackerEvent ignore it, as it would otherwise post a message to continue
    // measuring.
    m_driving = true;
    driver->ADMGoToSearchLock(target, m_owner->GetADMSearchRadius(), int(m_owner->GetADMTimeout()),
                              m_owner->GetADMWaitForTarget());
    m_driving = false;
}

bool HiddenPtNO::MeasureSamples() {
    MHiddenPt* acq = Hidden();
    ShowMeasuring();
    TrackerLowLevel* driver = Driver();
    if (!driver || !acq)
        return false;
    return SampleOnDriver(acq->sampleRate.GetValue(), acq->samplesPerPt.GetValue(),
                          acq->sampleOnController.GetValue() != 0);
}

bool HiddenPtNO::MeasurePointPair() {
    MHiddenPt* acq = Hidden();
    if (!m_dialog || !acq || !m_processor) {
        OnUserEnd(false);
        return false;
    }
    if (acq->points.GetValue() == 0)
        m_dialog->ShowItem(IDOK, true);
    if (m_paused) {
        ShowPaused();
        return true;
    }
    // Complete pairs so far; the prompt shows one more, so a count of 4 gives point 3.
    const int pair = ProcessCount() / 2;
    SetPromptText(PointPrompt(pair + 1, false));
    if (TrackerLowLevel* driver = Driver())
        driver->ResetMeasurementState();
    m_driving = false;
    SetProgress(int(m_processor->GetTkrDataSet().GetSize()));
    SetStatusText(Tr("Point A"));

    // After the first pair the tracker still points at the last Bottom, so it is driven back to
    // the previous Top. A count of 2 gives index 0. The new Top is sampled only after the target
    // has moved and become stable.
    if (ProcessCount() >= 2 && ProcessCount() % 2 == 0) {
        ReturnTo(ProcessCount() - 2);
        SetBufferText(Tr("Ensure beam locked on Top target."));
        if (!WaitForMoveAndStable(m_stableTime, m_stableDistance) || !RunGoesOn())
            return false;
    }
    if (!MeasureSamples() || !RunGoesOn())
        return false;
    bool rmsAvailable = true;
    const bool onController = acq->sampleOnController.GetValue() != 0;
    if (!m_processor->GetSinglePointResultsFromTkrData(
            m_first.xyz, m_first.dhv, m_first.rms, m_first.rejected,
            acq->autoOutlierRejection.GetValue(), acq->autoOutlierThreshold.GetValue(), false,
            false, rmsAvailable))
        return false;
    // The controller has averaged the samples itself, so its own RMS error replaces the one
    // computed from the data set.
    if (onController && m_owner)
        m_first.rms = m_owner->GetControllerSamplingRMSErr();
    // The Bottom must start with an empty set, since CheckBottom takes the first sample in it as
    // the Bottom's.
    m_processor->ClearTkrDataSet();
    const TkrData top = PointFrom(m_first.dhv);
    if (!m_processor->CheckDiscretePtTolAndConfirm(m_first.rms, acq->ppmTolerance.GetValue(),
                                                   m_first.dhv, rmsAvailable)) {
        Finish(false);
        return false;
    }
    // From here the count is odd and a Bottom is pending; a resume now measures the Bottom instead
    // of a new Top.
    m_processor->AddPtToProcessDataSet(top);

    SetStatusText(Tr("Point B"));
    SetPromptText(PointPrompt(pair + 1, true));
    const TrackerTypeTraits& traits = TrackerTraits(TrackerType());
    // These trackers lose the beam on the way to the Bottom. The run ends here, and the beam-found
    // event starts the Bottom through ResumeProcess.
    if (traits.hiddenBottomAtBeamFound) {
        SetBufferText(Tr("Block Beam at Top to Lock on Bottom"));
        ShowWaitForLock();
        return true;
    }
    SetBufferText(traits.hiddenBottomBlocksBothRetros
                      ? Tr("Block Both Retros, and Then Expose Bottom Retro")
                      : Tr("Catch the beam with a second smr, and place it in Bottom nest"));
    if (!WaitForMoveAndStable(m_stableTime, m_stableDistance) || !m_dialog || !ValidDistance() ||
        !RunGoesOn())
        return false;
    // A failed sampling leaves the count odd, so a later resume can still measure the Bottom of
    // this pair.
    if (!MeasureSamples())
        return true;
    switch (CheckBottom()) {
    case BottomResult::Accepted:
        return MeasureNextPoint();
    case BottomResult::Refused:
        return true;
    case BottomResult::Retrying:
        return false;
    }
    return false;
}

// Shared by MeasurePointPair and ResumeProcess. No samples count as distance 0 and are retried. A
// first sample 0.05 in from the Top is 1.27 mm and is retried; 0.1 in is 2.54 mm and goes on to
// ProcessBottomPoint.
HiddenPtNO::BottomResult HiddenPtNO::CheckBottom() {
    const TkrDataSet& samples = m_processor->GetTkrDataSet();
    // Rounded as displayed, so that a Bottom 2 mm away counts whatever the
    // last bit of the conversions.
    const double apart =
        samples.IsEmpty()
            ? 0.0
            : AdjustDoubleForRounding((samples.GetAt(0)->Getxyz() - m_first.xyz).Length() * 0.0254);
    if (apart >= kMinimumTopBottomDistance)
        return ProcessBottomPoint() ? BottomResult::Accepted : BottomResult::Refused;

    const QString retry = Tr("Top-Bottom Dist.<2mm. Retrying Bottom Pt.");
    SetPromptText(retry);
    if (m_owner)
        m_owner->UpdateRMSMonitor(retry, kRetryColour);
    Delay(2.0, 0);
    // The rejected samples must go, or the next try would test the old first sample again.
    m_processor->ClearTkrDataSet();
    // The wait for the operator to move the target happens once per retry: here for trackers with
    // this trait, in ResumeProcess for the others. In both cases the posted message starts the new
    // try after this run has returned.
    if (TrackerTraits(TrackerType()).hiddenRetryWaitsForMove) {
        ShowWaitForMove();
        if (WaitForMoveAndStable(m_stableTime, m_stableDistance) && m_dialog && ValidDistance())
            m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
    } else {
        m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
    }
    return BottomResult::Retrying;
}

// Needs an odd count and the samples of the Bottom in the data set, with m_first still holding the
// Top of the same pair. False covers a missing result, a refused tolerance and a hidden point the
// processor did not take.
bool HiddenPtNO::ProcessBottomPoint() {
    MHiddenPt* acq = Hidden();
    if (!acq || !m_processor || ProcessCount() % 2 == 0)
        return false;
    SetBufferText(QString());
    bool rmsAvailable = true;
    const bool onController = acq->sampleOnController.GetValue() != 0;
    if (!m_processor->GetSinglePointResultsFromTkrData(
            m_second.xyz, m_second.dhv, m_second.rms, m_second.rejected,
            acq->autoOutlierRejection.GetValue(), acq->autoOutlierThreshold.GetValue(), false,
            false, rmsAvailable))
        return false;
    if (onController && m_owner)
        m_second.rms = m_owner->GetControllerSamplingRMSErr();
    m_processor->ClearTkrDataSet();
    const TkrData bottom = PointFrom(m_second.dhv);
    if (!m_processor->CheckDiscretePtTolAndConfirm(m_second.rms, acq->ppmTolerance.GetValue(),
                                                   m_second.dhv, rmsAvailable)) {
        // Back to the pending pair's Top, the last accepted point.
        if (m_owner && !m_owner->RMSMonitorIsPopped())
            ShowWaitForLock();
        // The count is odd here, so its last index is the pending Top.
        ReturnTo(ProcessCount() - 1);
        Finish(false);
        return false;
    }
    // The pair is now complete and the count even, whatever ProcessHiddenPt returns below.
    m_processor->AddPtToProcessDataSet(bottom);

    const double length = (m_second.xyz - m_first.xyz).Length();
    const Vector hidden = HiddenPoint(m_first.xyz, m_second.xyz, acq->bToMeasPoint.GetValue());
    Vector polar = hidden.XYZtoRTP();
    // Only the range is a length; the two angles stay as they are.
    polar.x *= 0.0254;
    const QByteArray unit = Units::DistUnitNames[Units::distunit].toUtf8();
    const double metresPerUnit = Units::UnitToMeters[Units::distunit];
    // The length is in inches and goes through Display, while the RMS errors are in metres and are
    // only divided by the metres per display unit.
    QString info = QString::asprintf(
        "%s%.*f,%s%.*f,%s%.*f %s ", qUtf8Printable(Tr("Distance Between Measured Points=")), 6,
        Display(length), qUtf8Printable(Tr("RMS Error Top=")), 6,
        AdjustDoubleForRounding(m_first.rms / metresPerUnit),
        qUtf8Printable(Tr("RMS Error Bottom=")), 6,
        AdjustDoubleForRounding(m_second.rms / metresPerUnit), unit.constData());
    if (onController && m_owner)
        info += m_owner->GetControllerSamplingOutputParams();
    Vector topDHV = m_first.dhv;
    topDHV.x *= kInchesPerMetre;
    Vector bottomDHV = m_second.dhv;
    bottomDHV.x *= kInchesPerMetre;
    if (m_owner)
        m_owner->UpdateRMSMonitor(QString::asprintf("%s%.*f %s", qUtf8Printable(Tr("Pt.Dist.=")), 6,
                                                    Display(length), unit.constData()),
                                  kMonitorColour);
    return m_processor->ProcessHiddenPt(hidden, polar, acq->planarOffset.GetValue(),
                                        acq->radialOffset.GetValue(), info,
                                        acq->sendMeasuredPts.GetValue(), topDHV, bottomDHV);
}

bool HiddenPtNO::OnData(TkrDataSet& samples) {
    if (!m_dialog)
        return false;
    // Samples that arrive during a pause are dropped, so they cannot mix into the point measured
    // after the resume.
    if (m_paused) {
        samples.Clear();
        return false;
    }
    const MHiddenPt* acq = Hidden();
    return ProcessData(samples, acq ? acq->samplesPerPt.GetValue() : 0, false);
}

void HiddenPtNO::OnTrackerEvent(int event) {
    if (m_preparingToMeasure)
        return;
    if (event == 0) {
        // Between pairs an open RMS monitor keeps its result on view, so the lock message is held
        // back. With a Bottom pending the operator must see it.
        const bool pairOpen = ProcessCount() % 2 == 1;
        if (pairOpen || !m_owner || !m_owner->RMSMonitorIsPopped())
            ShowWaitForLock();
        return;
    }
    if (event != 1 || m_driving)
        return;
    EnablePauseButton(true);
    SetPromptText(Tr("Beam Found."));
    SetStatusText(QString());
    m_paused = false;
    // Posted rather than called, so measuring does not start inside the driver's event.
    m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
}

bool HiddenPtNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    SetProgress(0);
    m_paused = false;
    // The run a resume replaces, waiting or sampling beside it, leaves at
    // its next look: one run measures the pair.
    const MeasuringRun run(this);
    if (ProcessCount() % 2 == 1) {
        if (!TrackerTraits(TrackerType()).hiddenRetryWaitsForMove) {
            Delay(1.0, 1);
            ShowWaitForMove();
            if (!WaitForMoveAndStable(m_stableTime, m_stableDistance) || !m_dialog ||
                !ValidDistance() || !RunGoesOn())
                return false;
        }
        // A pause may have stopped the driver since the pair began.
        if (TrackerLowLevel* driver = Driver())
            driver->ResetMeasurementState();
        const bool measured = MeasureSamples();
        // A newer run has taken over while this one was sampling, so the samples are left for that
        // run to judge.
        if (!RunGoesOn())
            return true;
        if (measured) {
            switch (CheckBottom()) {
            case BottomResult::Accepted:
                return MeasureNextPoint();
            case BottomResult::Refused:
                break;
            case BottomResult::Retrying:
                return false;
            }
        }
    }
    ShowResumed();
    if (!m_preparingToMeasure)
        return MeasureNextPoint();
    // A resume during preparation must not start a pair; it only tells the operator that a move is
    // awaited.
    EnablePauseButton(false);
    ShowMoveAwaited();
    return true;
}
