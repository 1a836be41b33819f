#include "kestrane/process/stableptno.h"

#include "framework/waits.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kStablePointMode = 1;
constexpr int kSingleAvgPt = 1;
constexpr int kBeepReady = 64;
constexpr int kBeepMoved = 48;
// The point labels in the RMS monitor.
constexpr COLORREF kMonitorLabelColour = 0xFFCD96;
// Each wait looks at the reflector again after this pass.
constexpr double kPassSeconds = 0.01;
constexpr double kStabilityPassSeconds = 0.2;
// The window in which the minimum move after a point is looked for.
constexpr double kMinMoveWindowSeconds = 3.0;

struct PlaneWords {
    const char* plane;
    const char* label;
};

const PlaneWords kPlaneWords[] = {
    {"Projection Plane", "Plane Pt."}, {"Intersection Plane", "Plane Pt."},
    {"Shift Plane", "Plane Pt."},      {"Shank Plane", "Plane Pt."},
    {"Plane 1", "Plane1 Pt."},         {"Plane 2", "Plane2 Pt."},
    {"Plane 3", "Plane3 Pt."},
};

QByteArray Word(const char* text) {
    return Tr(text).toUtf8();
}

[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kStablePointMode, [] { return new StablePtNO; });

} // namespace

StablePtNO::StablePtNO() {
    m_first.rms = 0.0;
    m_first.rejected = 0;
}

NotificationObject* StablePtNO::MakeNewCopy() const {
    NotificationObject* copy = new StablePtNO;
    *copy = *this;
    return copy;
}

StablePtNO::PointCells StablePtNO::Cells() const {
    PointCells cells;
    if (const auto* stable = dynamic_cast<const MStablePt*>(m_acquisition)) {
        cells.ppmTolerance = &stable->ppmTolerance;
        cells.frontBack = &stable->frontBack;
        cells.sendFtBkPointsAs = &stable->sendFtBkPointsAs;
        cells.autoOutlierRejection = &stable->autoOutlierRejection;
        cells.autoOutlierThreshold = &stable->autoOutlierThreshold;
        cells.stableTime = &stable->stableTime;
        cells.stableSpace = &stable->stableSpace;
        cells.minMoveFromPrevPt = &stable->minMoveFromPrevPt;
        cells.measureWhenBeamFound = &stable->measureWhenBeamFound;
    } else if (const auto* single = dynamic_cast<const MSinglePt*>(m_acquisition)) {
        cells.ppmTolerance = &single->ppmTolerance;
        cells.frontBack = &single->frontBack;
        cells.sendFtBkPointsAs = &single->sendFtBkPointsAs;
        cells.autoOutlierRejection = &single->autoOutlierRejection;
        cells.autoOutlierThreshold = &single->autoOutlierThreshold;
    }
    return cells;
}

bool StablePtNO::FrontBack() const {
    const PointCells cells = Cells();
    return cells.frontBack && cells.frontBack->GetValue() != 0;
}

bool StablePtNO::SingleAvg() const {
    const PointCells cells = Cells();
    return cells.sendFtBkPointsAs && cells.sendFtBkPointsAs->GetValue() == kSingleAvgPt;
}

bool StablePtNO::OnController() const {
    return m_acquisition && m_acquisition->sampleOnController.GetValue() != 0;
}

int StablePtNO::Points() const {
    return m_acquisition ? m_acquisition->points.GetValue() : 0;
}

int StablePtNO::Needed() const {
    return FrontBack() && !SingleAvg() ? Points() * 2 : Points();
}

int StablePtNO::PointNumber() const {
    const int stored = StoredCount();
    return (FrontBack() && !SingleAvg() ? stored / 2 : stored) + 1;
}

int StablePtNO::SamplesPerPoint() const {
    int count = OnController() || !m_acquisition ? 1 : m_acquisition->samplesPerPt.GetValue();
    if (FrontBack() && SingleAvg())
        count *= 2;
    return count;
}

void StablePtNO::ForceControllerSampling() {
    if (!m_acquisition || !m_owner)
        return;
    if (!m_owner->HasDiscreteMeasurementOnController())
        m_acquisition->sampleOnController.SetValue(false);
    if (m_owner->CanOnlyDoDiscreteMeasurementOnController())
        m_acquisition->sampleOnController.SetValue(true);
}

void StablePtNO::ShowPointTexts(bool planes) {
    if (!m_acquisition)
        return;
    const QByteArray measuring = Word("Measuring ");
    const QByteArray name = m_acquisition->name.toUtf8();
    const QByteArray pointWord = Word("   Point");
    const QByteArray of = Word("of");
    const int n = PointNumber();
    QString prompt;
    QString label;
    if (const int state = planes ? PlaneState() : -1; state >= 0) {
        const int needed = PlanePointsNeeded(state);
        prompt = QString::asprintf("%s %s %s\n%s %d %s %d", measuring.constData(), name.constData(),
                                   Word(kPlaneWords[state].plane).constData(),
                                   pointWord.constData(), n, of.constData(), needed);
        label = QString::asprintf("%s %d %s %d", Word(kPlaneWords[state].label).constData(), n,
                                  of.constData(), needed);
    } else {
        const int points = Points();
        const bool onController = OnController();
        const int samples = m_acquisition->samplesPerPt.GetValue();
        const QByteArray samplesWord = Word("samples");
        const QByteArray labelWord = Word("Point");
        if (points != 0 && !onController)
            prompt = QString::asprintf("%s %s, %d %s\n%s %d %s %d", measuring.constData(),
                                       name.constData(), samples, samplesWord.constData(),
                                       pointWord.constData(), n, of.constData(), points);
        else if (points != 0)
            prompt =
                QString::asprintf("%s %s\n%s %d %s %d", measuring.constData(), name.constData(),
                                  pointWord.constData(), n, of.constData(), points);
        else if (!onController)
            prompt =
                QString::asprintf("%s %s, %d %s\n%s %d", measuring.constData(), name.constData(),
                                  samples, samplesWord.constData(), pointWord.constData(), n);
        else
            prompt = QString::asprintf("%s %s\n%s %d", measuring.constData(), name.constData(),
                                       pointWord.constData(), n);
        label = points != 0 ? QString::asprintf("%s %d %s %d", labelWord.constData(), n,
                                                of.constData(), points)
                            : QString::asprintf("%s %d", labelWord.constData(), n);
    }
    SetPromptText(prompt);
    if (planes && m_owner)
        m_owner->UpdateRMSMonitor(label, kMonitorLabelColour);
}

QString StablePtNO::SecondFacePrompt() const {
    const QByteArray measuring = Word("Measuring ");
    const QByteArray name = m_acquisition ? m_acquisition->name.toUtf8() : QByteArray();
    if (!OnController())
        return QString::asprintf("\n%s %s", measuring.constData(), name.constData());
    return QString::asprintf("\n%s %s, %d %s", measuring.constData(), name.constData(),
                             m_acquisition->samplesPerPt.GetValue(), Word("samples").constData());
}

void StablePtNO::SetProgressRangeForPoint() {
    SetProgressRange(SamplesPerPoint(), 0);
}

void StablePtNO::InitDialog() {
    SetTitle(Tr("Stable Point Measurement"));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    ForceControllerSampling();
    if (m_owner && TrackerTraits(TrackerType()).stablePointUpdatesHost &&
        !m_owner->GetUpdateVXWhenNotMeasuring())
        m_owner->SetUpdateVXWhenNotMeasuring(true);
    ShowPointTexts(true);
    if (Points() == 0 && m_dialog)
        m_dialog->ShowItem(IDOK, true);
}

bool StablePtNO::Start() {
    if (!PrepareToMeasure()) {
        Finish(false);
        return false;
    }
    if (!m_dialog)
        return false;
    SetProgressRangeForPoint();
    if (m_processor && m_processor->OpSetToSendProjectionPlane() && m_dialog)
        m_dialog->ShowItem(IDOK, true);
    return MeasurePoints();
}

bool StablePtNO::MeasurePoints() {
    if (!m_acquisition)
        return false;
    const int needed = Needed();
    // A resume runs the points anew; the run it replaced leaves at its next
    // look, and so does a run whose samples the process cut short.
    const MeasuringRun run(this);
    while (PlaneState() >= 0 || StoredCount() < needed ||
           (needed == 0 && !(m_processor && m_processor->Is3PlanePoint()))) {
        Delay(kPassSeconds, 1);
        if (!RunGoesOn())
            return true;
        if (const Pass pass = CheckPass(); pass != Pass::Go)
            return LeaveStep(pass);
        MeasureStablePoint(SamplesForNextPoint());
        if (!RunGoesOn())
            return true;
    }
    SetLastGoodPosition();
    Finish(true);
    return true;
}

void StablePtNO::SetLastGoodPosition() {
    if (!m_processor || !m_owner)
        return;
    TkrDataSet& stored = m_processor->GetStoredDataSet();
    if (!stored.IsEmpty())
        m_owner->SetLastGoodTkrPos(stored.GetAt(stored.GetSize() - 1)->dhv);
}

int StablePtNO::SamplesForNextPoint() const {
    int samples = m_acquisition->samplesPerPt.GetValue();
    if (!OnController() && !FrontBack() && m_processor)
        samples -= int(m_processor->GetTkrDataSet().GetSize());
    return samples;
}

std::optional<bool> StablePtNO::PointBlocked() {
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
    return std::nullopt;
}

bool StablePtNO::MeasureSecondFace(double rate, int samples, bool onController, bool average) {
    SetPromptText(SecondFacePrompt());
    TrackerLowLevel* driver = Driver();
    if (!driver || !m_dialog)
        return false;
    driver->ResetMeasurementState();
    if (!SampleOnDriver(rate, samples, onController)) {
        // Cut short while the face is pending: the resume measures it on
        // this face.
        if (m_secondFacePending && (!RunGoesOn() || m_paused))
            return false;
        m_driving = true;
        if (TrackerLowLevel* current = Driver(); current && m_dialog)
            current->ChangeFace();
        return false;
    }
    if (!m_dialog)
        return LeaveStep(Pass::Gone);
    return HandOverOrEnd(true, false, average);
}

bool StablePtNO::MeasureStablePoint(int samples) {
    if (const auto blocked = PointBlocked())
        return *blocked;
    if (m_processor && m_processor->Is3PlanePoint() && PlaneState() < 0) {
        Finish(true);
        return true;
    }
    ShowPointTexts(true);
    TrackerLowLevel* driver = Driver();
    if (!driver)
        return false;
    // The tracker waits on the second face of the point: separate faces
    // measure that face again, without a move; an averaged point is
    // measured whole, after its wait for move and stable.
    if (m_secondFacePending) {
        if (const auto left = ResumePendingFace())
            return *left;
        if (m_secondFacePending)
            return MeasurePendingSecondFace(samples);
        driver = Driver();
        if (!driver)
            return false;
    }
    driver->ResetMeasurementState();
    m_driving = false;

    const PointCells cells = Cells();
    const double stableTime = cells.stableTime ? cells.stableTime->GetValue() : m_stableTime;
    const double stableSpace = cells.stableSpace ? cells.stableSpace->GetValue() : m_stableDistance;
    // Fetched anew after every wait.
    auto isStable = [this](double seconds, double metres) {
        TrackerLowLevel* current = Driver();
        return current && current->IsPositionStable(seconds, metres);
    };
    auto showWaitForMove = [this] {
        ShowWaitForMove();
        SetStatusText(Tr("Waiting for Retro to move..."));
    };
    if (m_processor)
        SetProgress(int(m_processor->GetTkrDataSet().GetSize()));
    showWaitForMove();
    SetBufferText(QString());

    bool stable = isStable(stableTime, stableSpace);
    if (!stable)
        Delay(0.25, 1);
    while (stable) {
        Delay(kPassSeconds, 1);
        Delay(kStabilityPassSeconds, 1);
        if (const Pass pass = CheckPass(); pass != Pass::Go)
            return LeaveStep(pass);
        showWaitForMove();
        stable = isStable(stableTime, stableSpace);
    }
    while (!stable) {
        Delay(kPassSeconds, 1);
        Delay(kStabilityPassSeconds, 1);
        if (const Pass pass = CheckPass(); pass != Pass::Go)
            return LeaveStep(pass);
        if (m_processor)
            m_processor->OnWaitingForStable();
        if (m_dialog)
            m_dialog->SetStatusWaitForStable();
        SetStatusText(Tr("Waiting for Retro to stabilize..."));
        stable = isStable(stableTime, stableSpace);
    }

    driver = Driver();
    if (!driver || !m_dialog)
        return false;
    const bool frontBack = FrontBack();
    if (frontBack) {
        m_driving = true;
        driver->firstFlag = false;
    }
    const bool average = frontBack && SingleAvg();
    if (m_processor && m_owner) {
        QString source;
        m_owner->ReadWeather(m_processor->GetWeatherMan(), source);
    }
    SetStatusText(QString());
    ShowMeasuring();

    const double rate = m_acquisition->sampleRate.GetValue();
    const bool onController = OnController();
    driver = Driver();
    const bool measured = driver && m_dialog && SampleOnDriver(rate, samples, onController);
    // Samples cut short by the operator's end make no point.
    if (!m_dialog)
        return LeaveStep(Pass::Gone);
    // Samples the process cut short (a pause, a newer run) are no point.
    if (!measured && !RunGoesOn())
        return true;
    if (measured) {
        if (!average && !HandOverOrEnd(false, frontBack, false))
            return false;
        if (frontBack) {
            driver = Driver();
            if (!driver || !m_dialog || !driver->ChangeFace())
                return false;
            m_secondFacePending = true;
            return SecondFaceAndAfter(rate, samples, onController, average);
        }
        // Paused and not awaited go on with the run; gone ends it.
        if (const Completion done = WaitForPointComplete(); done != Completion::Complete)
            return done != Completion::Gone;
    }
    return AfterPoint();
}

bool StablePtNO::MeasurePendingSecondFace(int samples) {
    m_driving = true;
    if (TrackerLowLevel* driver = Driver())
        driver->firstFlag = false;
    SetStatusText(QString());
    ShowMeasuring();
    return SecondFaceAndAfter(m_acquisition->sampleRate.GetValue(), samples, OnController(),
                              SingleAvg());
}

bool StablePtNO::SecondFaceStaysPending(double rate, int samples, bool onController, bool average,
                                        bool& measured) {
    measured = MeasureSecondFace(rate, samples, onController, average);
    if (!measured && m_secondFacePending && m_dialog && (!RunGoesOn() || m_paused))
        return true;
    m_secondFacePending = false;
    return false;
}

bool StablePtNO::SecondFaceAndAfter(double rate, int samples, bool onController, bool average) {
    bool measured = false;
    if (SecondFaceStaysPending(rate, samples, onController, average, measured))
        return true;
    if (!measured)
        return false;
    // Paused and not awaited go on with the run; gone ends it.
    if (const Completion done = WaitForPointComplete(); done != Completion::Complete)
        return done != Completion::Gone;
    if (TrackerLowLevel* current = Driver())
        current->ChangeFace();
    return AfterPoint();
}

// The beep for the point, and the wait for the minimum move before the next.
bool StablePtNO::AfterPoint() {
    if (m_owner)
        m_owner->BeepUser(kBeepReady);
    const PointCells cells = Cells();
    auto isStable = [this](double seconds, double metres) {
        TrackerLowLevel* current = Driver();
        return current && current->IsPositionStable(seconds, metres);
    };
    const double minMove = cells.minMoveFromPrevPt ? cells.minMoveFromPrevPt->GetValue() : 0.0;
    if (minMove > 0.0) {
        SetStatusText(Tr("Waiting for Minimum Distance Move..."));
        ShowWaitForMove();
        while (isStable(kMinMoveWindowSeconds, minMove)) {
            Delay(kPassSeconds, 1);
            Delay(kStabilityPassSeconds, 1);
            if (const Pass pass = CheckPass(); pass != Pass::Go)
                return LeaveStep(pass);
        }
        if (m_owner)
            m_owner->BeepUser(kBeepMoved);
    }
    return true;
}

StablePtNO::Completion StablePtNO::WaitForPointComplete() {
    while (!m_pointComplete) {
        Delay(kPassSeconds, 1);
        if (m_paused) {
            ShowPaused();
            return Completion::Paused;
        }
        if (!m_dialog) {
            OnUserEnd(false);
            return Completion::Gone;
        }
        // These trackers go on with the next point without waiting.
        if (TrackerTraits(TrackerType()).pointStepSkipsCompletionWait)
            return Completion::NotAwaited;
    }
    return Completion::Complete;
}

bool StablePtNO::HandOver(bool secondFace, bool firstOfTwo, bool average) {
    if (!m_processor)
        return false;
    const PointCells cells = Cells();
    const double ppm = cells.ppmTolerance ? cells.ppmTolerance->GetValue() : 0.0;
    Result& set = secondFace ? m_second : m_first;
    bool accepted = false;
    if (!OnController()) {
        accepted = m_processor->ProcessDiscretePt(
            ppm, set.xyz, set.dhv, set.rms, set.orientation, set.rejected,
            cells.autoOutlierRejection && cells.autoOutlierRejection->GetValue() != 0,
            cells.autoOutlierThreshold ? cells.autoOutlierThreshold->GetValue() : 3.0, firstOfTwo,
            average, average, QString());
    } else {
        QString inputs = m_owner ? m_owner->GetControllerSamplingInputParams() : QString();
        if (secondFace && cells.frontBack && cells.sendFtBkPointsAs)
            inputs = QString::asprintf("%s, %s=%s,%s", qUtf8Printable(inputs),
                                       qUtf8Printable(cells.frontBack->GetName()),
                                       qUtf8Printable(cells.frontBack->GetValAsString()),
                                       qUtf8Printable(cells.sendFtBkPointsAs->GetValAsString()));
        const double rms = m_owner ? m_owner->GetControllerSamplingRMSErr() : 0.0;
        const QString outputs = m_owner ? m_owner->GetControllerSamplingOutputParams() : QString();
        accepted = m_processor->ProcessDiscretePtSampledOnController(
            ppm, rms, inputs, outputs, set.xyz, set.dhv, set.orientation, firstOfTwo, average);
    }
    if (m_processor->GetQuietMode() && m_owner)
        m_owner->SetQuietModeSettings(m_processor->GetQuietMode(), m_processor->GetQuietModeMin(),
                                      m_processor->GetQuietModeMinVal());
    return accepted;
}

bool StablePtNO::HandOverOrEnd(bool secondFace, bool firstOfTwo, bool average) {
    if (HandOver(secondFace, firstOfTwo, average))
        return true;
    // A one-point acquisition has nothing left to measure.
    if (Points() == 1)
        Finish(false);
    return false;
}

bool StablePtNO::OnData(TkrDataSet& samples) {
    if (!m_dialog)
        return false;
    if (m_paused) {
        samples.Clear();
        return false;
    }
    return ProcessData(samples, SamplesPerPoint(), FrontBack());
}

void StablePtNO::OnTrackerEvent(int event) {
    if (event != 2 && event != 3) {
        if (!FrontBack() && TrackerTraits(TrackerType()).stablePointIgnoresOneFaceBeamEvents)
            return;
        const PointCells cells = Cells();
        if (cells.measureWhenBeamFound && cells.measureWhenBeamFound->GetValue())
            return;
    }
    OnPointTrackerEvent(event);
}

// The samples a pause cut short are dropped, a kept first face's too: a
// point is measured at one place.
bool StablePtNO::PrepareResume() {
    if (m_processor)
        m_processor->ClearTkrDataSet();
    SetProgress(0);
    m_paused = false;
    ShowResumed();
    if (!m_preparingToMeasure)
        return true;
    EnablePauseButton(false);
    ShowMoveAwaited();
    return false;
}

bool StablePtNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    if (!PrepareResume())
        return true;
    return MeasurePoints();
}

double StablePtNO::StableSpace() const {
    const PointCells cells = Cells();
    return cells.stableSpace ? cells.stableSpace->GetValue() : m_stableDistance;
}

bool StablePtNO::TurnFace() {
    m_driving = true;
    TrackerLowLevel* driver = Driver();
    return driver && m_dialog && driver->ChangeFace();
}

std::optional<bool> StablePtNO::ResumePendingFace() {
    if (!DriverSettled())
        return false;
    if (SingleAvg()) {
        if (!TurnFace())
            return false;
        m_secondFacePending = false;
        return std::nullopt;
    }
    if (StandsAtFirstFace(StableSpace()))
        return std::nullopt;
    ReportMovedBetweenFaces();
    m_secondFacePending = false;
    TurnFace();
    if (Points() == 1)
        Finish(false);
    return false;
}
