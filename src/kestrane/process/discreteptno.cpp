#include "kestrane/process/discreteptno.h"

#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <limits>

namespace {

constexpr int kDiscretePointMode = 0;
// The point labels in the RMS monitor.
constexpr COLORREF kMonitorLabelColour = 0xFFCD96;
constexpr int kSingleAvgPt = 1;
constexpr int kSeparateObs = 0;

struct PlaneTexts {
    const char* status;
    const char* resume;
    const char* monitor;
};

const PlaneTexts kPlanes[] = {
    {"Projection Plane", "Resume to Measure Projection Plane", "Plane Pt."},
    {"Intersection Plane", "Resume to Measure Intersection Plane", "Plane Pt."},
    {"Shift Plane", "Resume to Measure Shift Plane", "Plane Pt."},
    {"Shank Plane", "Resume to Measure Shank Plane", "Plane Pt."},
    {"Plane 1", "Resume to Measure Plane 1", "Plane1 Pt."},
    {"Plane 2", "Resume to Measure Plane 2", "Plane2 Pt."},
    {"Plane 3", "Resume to Measure Plane 3", "Plane3 Pt."},
};

QString CountText(const QString& label, int point, int of) {
    return QString::asprintf("%s %d %s %d", qUtf8Printable(label), point, qUtf8Printable(Tr("of")),
                             of);
}

[[maybe_unused]] const bool kRegistered =
    NotificationObjectFactory::Register(kDiscretePointMode, [] { return new DiscretePtNO; });

} // namespace

DiscretePtNO::DiscretePtNO() {
    m_first.rms = 0.0;
    m_first.rejected = 0;
}

NotificationObject* DiscretePtNO::MakeNewCopy() const {
    NotificationObject* copy = new DiscretePtNO;
    *copy = *this;
    return copy;
}

MSinglePt* DiscretePtNO::SinglePt() const {
    return dynamic_cast<MSinglePt*>(m_acquisition);
}

int DiscretePtNO::SamplesPerPoint() const {
    const MSinglePt* acq = SinglePt();
    if (!acq)
        return 1;
    int samples = acq->sampleOnController.GetValue() ? 1 : acq->samplesPerPt.GetValue();
    if (acq->frontBack.GetValue() && acq->sendFtBkPointsAs.GetValue() == kSingleAvgPt)
        samples *= 2;
    return samples;
}

// A plain reflector on these trackers needs no operator between points.
bool DiscretePtNO::SelfResumingReflector() const {
    TrackerLowLevel* driver = Driver();
    const int type = TrackerType();
    if (!driver || !TrackerTraits(type).resumesOnReflectorType3)
        return false;
    Reflector active;
    return driver->GetActiveReflector(active).reflectorType == 3;
}

QString DiscretePtNO::MeasuringPrompt() const {
    const MSinglePt* acq = SinglePt();
    QString prompt = QString::asprintf("\n%s %s", qUtf8Printable(Tr("Measuring ")),
                                       qUtf8Printable(acq ? acq->name : QString()));
    if (acq && !acq->sampleOnController.GetValue())
        prompt += QString::asprintf(", %d %s", acq->samplesPerPt.GetValue(),
                                    qUtf8Printable(Tr("samples")));
    return prompt;
}

QString DiscretePtNO::PlaneStatusText(int state, int point) const {
    const MSinglePt* acq = SinglePt();
    return QString::asprintf("%s %s %s\n", qUtf8Printable(Tr("Measuring ")),
                             qUtf8Printable(acq ? acq->name : QString()),
                             qUtf8Printable(Tr(kPlanes[state].status))) +
           CountText(Tr("   Point"), point, PlanePointsNeeded(state));
}

void DiscretePtNO::Complete() {
    if (m_processor && m_owner) {
        TkrDataSet& stored = m_processor->GetStoredDataSet();
        if (!stored.IsEmpty())
            m_owner->SetLastGoodTkrPos(stored.GetAt(stored.GetSize() - 1)->dhv);
    }
    Finish(true);
}

void DiscretePtNO::InitDialog() {
    SetTitle(Tr("Discrete Point Measurement"));
    if (!m_dialog)
        return;
    m_dialog->ShowItem(DProg::IDC_PAUSE, true);
    if (m_owner && m_owner->IsLockedOnIProbe())
        m_dialog->ShowItem(DProg::IDC_MEASURE, true);
    if (MSinglePt* acq = SinglePt(); acq && m_owner) {
        if (!m_owner->HasDiscreteMeasurementOnController())
            acq->sampleOnController.SetValue(false);
        if (m_owner->CanOnlyDoDiscreteMeasurementOnController())
            acq->sampleOnController.SetValue(true);
    }
    if (const int state = PlaneState(); state >= 0) {
        SetStatusText(PlaneStatusText(state, 1));
        if (m_owner)
            m_owner->UpdateRMSMonitor(
                CountText(Tr(kPlanes[state].monitor), 1, PlanePointsNeeded(state)),
                kMonitorLabelColour);
    }
    SetPromptText(MeasuringPrompt());
}

bool DiscretePtNO::Start() {
    const bool ok = StartFirstPoint();
    PostDueResume();
    return ok;
}

void DiscretePtNO::PostDueResume() {
    if (!m_resumeDue)
        return;
    m_resumeDue = false;
    if (m_dialog && !m_finished)
        m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
}

bool DiscretePtNO::StartFirstPoint() {
    MSinglePt* acq = SinglePt();
    if (!acq || !PrepareToMeasure())
        return Finish(false);
    if (!m_dialog)
        return false;
    const bool frontBack = acq->frontBack.GetValue() != 0;
    if (frontBack)
        m_driving = true;
    SetProgressRange(SamplesPerPoint(), 0);
    if (m_processor && m_processor->OpSetToSendProjectionPlane())
        m_dialog->ShowItem(IDOK, true);

    const int type = TrackerType();
    if (TrackerTraits(type).sixDData == HostDataKind::SixDInline && Driver()) {
        Reflector active;
        if (Driver()->GetActiveReflector(active).is6D && m_processor &&
            !m_processor->IsSendPointsOp())
            return true;
    }
    // A point paused during its samples waits for the resume, which
    // measures it in a run of its own.
    const MeasuringRun run(this);
    if (!MeasurePoint(acq->samplesPerPt.GetValue()))
        return m_paused || !RunGoesOn() || Finish(false);
    if (!RunGoesOn())
        return true;

    const int points = acq->points.GetValue();
    const int needed =
        frontBack && acq->sendFtBkPointsAs.GetValue() == kSeparateObs ? points * 2 : points;
    if (PlaneState() >= 0)
        return true;
    const int count =
        m_processor && m_processor->SendingUpdates() ? m_processor->GetPointsSent() : StoredCount();
    if (count < needed || points == 0)
        return true;
    Complete();
    return true;
}

bool DiscretePtNO::MeasurePoint(int samples) {
    MSinglePt* acq = SinglePt();
    TrackerLowLevel* driver = Driver();
    if (!m_dialog || !acq || !driver)
        return false;
    const bool frontBack = acq->frontBack.GetValue() != 0;
    const bool onController = acq->sampleOnController.GetValue() != 0;
    const bool separate = acq->sendFtBkPointsAs.GetValue() == kSeparateObs;

    driver->ResetMeasurementState();
    const bool driverFlag = driver->firstFlag;
    if (frontBack)
        driver->firstFlag = false;
    if (onController)
        samples = acq->samplesPerPt.GetValue();
    ShowMeasuring();

    const double rate = acq->sampleRate.GetValue();
    // A point the operator paused stays open: the resume measures it.
    auto failed = [this] {
        if (StoredCount() == 0 && !m_paused)
            Finish(false);
        return false;
    };
    if (SampleOnDriver(rate, samples, onController)) {
        if (onController && m_owner)
            m_first.rms = m_owner->GetControllerSamplingRMSErr();
        if (const auto done = HandOverFirstFace(*acq, driverFlag, frontBack, separate))
            return *done;
    } else {
        // Samples its process cut short (a pause, a restart) fail nothing.
        if (!RunGoesOn())
            return false;
        failed();
        if (!frontBack || m_paused)
            return false;
    }

    // The second face; the driver may have gone with the dialog meanwhile.
    driver = TurnToSecondFace();
    if (!driver)
        return false;
    if (driver->IsTotalStation() && !driver->ConfirmBackFaceShot()) {
        m_paused = true;
        return false;
    }
    m_secondFacePending = true;
    m_pendingDriverFlag = driverFlag;
    return SecondFace(*acq, driverFlag);
}

// The tracker is on the second face: its samples, whole whatever the first
// face still needed, and the point step. A pause during them leaves the
// face pending for the resume, on this face.
bool DiscretePtNO::SecondFace(MSinglePt& acquisition, bool driverFlag) {
    const double rate = acquisition.sampleRate.GetValue();
    const bool onController = acquisition.sampleOnController.GetValue() != 0;
    if (m_paused)
        return false;
    if (!MeasureSecondFace(rate, acquisition.samplesPerPt.GetValue(), onController)) {
        if (!RunGoesOn() || m_paused)
            return false;
        m_secondFacePending = false;
        if (StoredCount() == 0)
            Finish(false);
        return false;
    }
    const bool ok = ProcessMeasuredPoint(acquisition, driverFlag, false, true);
    if (m_secondFacePending)
        return ok;
    // Once the process has ended, the driver hears nothing more from it.
    if (m_returnFace && m_dialog && !HasEnded()) {
        if (TrackerLowLevel* current = Driver())
            current->ChangeFace();
    }
    return ok;
}

// The resume of a pending second face: a point is measured at one place.
// An averaged point drops its first face and is measured again whole, from
// the first face. Separate faces, the first handed over already, measure
// the second face again while the reflector stands where the first was
// measured; otherwise the point fails as a refused one does.
bool DiscretePtNO::ResumeSecondFace() {
    MSinglePt* acq = SinglePt();
    if (!acq || !m_dialog)
        return false;
    if (m_processor)
        m_processor->ClearTkrDataSet();
    TrackerLowLevel* driver = DriverSettled() ? Driver() : nullptr;
    if (!driver)
        return false;
    if (acq->sendFtBkPointsAs.GetValue() == kSingleAvgPt) {
        if (!driver->ChangeFace()) {
            m_paused = true;
            return false;
        }
        m_secondFacePending = false;
        RestoreDriverFlag(m_pendingDriverFlag);
        return MeasurePoint(acq->samplesPerPt.GetValue());
    }
    if (!StandsAtFirstFace(m_stableDistance)) {
        ReportMovedBetweenFaces();
        m_secondFacePending = false;
        if (m_returnFace)
            driver->ChangeFace();
        RestoreDriverFlag(m_pendingDriverFlag);
        EndOrPauseAfterRefusal(acq->points.GetValue());
        return false;
    }
    ShowMeasuring();
    return SecondFace(*acq, m_pendingDriverFlag);
}

std::optional<bool> DiscretePtNO::HandOverFirstFace(MSinglePt& acquisition, bool driverFlag,
                                                    bool frontBack, bool separate) {
    if (!frontBack)
        return ProcessMeasuredPoint(acquisition, driverFlag, false, false);
    if (separate && !ProcessMeasuredPoint(acquisition, driverFlag, true, false))
        return false;
    return std::nullopt;
}

TrackerLowLevel* DiscretePtNO::TurnToSecondFace() {
    TrackerLowLevel* driver = Driver();
    if (!driver || !m_dialog)
        return nullptr;
    if (!driver->ChangeFace()) {
        m_paused = true;
        return nullptr;
    }
    return driver;
}

bool DiscretePtNO::MeasureSecondFace(double rate, int samples, bool onController) {
    // The operator may have ended the process while the face changed.
    TrackerLowLevel* driver = Driver();
    if (!driver || !m_dialog)
        return false;
    SetPromptText(MeasuringPrompt());
    driver->ResetMeasurementState();
    return SampleOnDriver(rate, samples, onController);
}

std::optional<bool> DiscretePtNO::ResumeBlocked(bool finished) {
    if (finished)
        return true;
    m_paused = false;
    if (!SinglePt())
        return false;
    return std::nullopt;
}

bool DiscretePtNO::ResumeShowsPreparation() {
    if (m_dialog)
        m_dialog->SetDlgItemText(DProg::IDC_PAUSE, Tr("Pause [F4]"));
    if (m_preparingToMeasure) {
        EnablePauseButton(false);
        ShowMoveAwaited();
        return true;
    }
    return false;
}

bool DiscretePtNO::OnData(TkrDataSet& samples) {
    if (!m_dialog)
        return false;
    MSinglePt* acq = SinglePt();
    TrackerLowLevel* driver = Driver();
    const int type = TrackerType();
    bool sixD = false;
    if (driver && TrackerTraits(type).sixDData == HostDataKind::SixDInline) {
        Reflector active;
        sixD = driver->GetActiveReflector(active).is6D;
    }
    if (m_paused && !sixD) {
        samples.Clear();
        return false;
    }
    const bool ok = ProcessData(samples, SamplesPerPoint(), acq && acq->frontBack.GetValue() != 0);
    if (sixD && acq) {
        ProcessMeasuredPoint(*acq, driver->firstFlag, false, false);
        const int points = acq->points.GetValue();
        if (PlaneState() < 0 && points != 0 && StoredCount() >= points)
            Complete();
        PostDueResume();
    }
    return ok;
}

// "Measure [F3]" stays as it is: the operator sends the next point with it.
bool DiscretePtNO::PauseProcess(bool stopTracker) {
    return Pause(stopTracker, false);
}

bool DiscretePtNO::ResumeProcess(UINT, WPARAM, LPARAM) {
    const bool ok = ResumeNextPoint();
    PostDueResume();
    return ok;
}

bool DiscretePtNO::ResumeNextPoint() {
    if (const auto blocked = ResumeBlocked(m_finished))
        return *blocked;
    MSinglePt* acq = SinglePt();
    const bool frontBack = acq->frontBack.GetValue() != 0;
    // A point on one face takes the samples it still needs. A two-face
    // point measures each face whole, at one place: the samples a pause cut
    // short are dropped.
    int remaining = acq->samplesPerPt.GetValue();
    if (!frontBack && m_processor)
        remaining -= int(m_processor->GetTkrDataSet().GetSize());
    else if (m_processor)
        m_processor->ClearTkrDataSet();
    // Each face is a point of its own only with "Separate Obs".
    const bool separateFaces = frontBack && acq->sendFtBkPointsAs.GetValue() == kSeparateObs;
    auto have = [&] { return separateFaces ? StoredCount() / 2 : StoredCount(); };
    const int points = acq->points.GetValue();
    const int state = PlaneState();
    if (state < 0 && points != 0 && have() >= points) {
        Complete();
        m_finished = true;
        return true;
    }
    const bool sending = m_processor && m_processor->SendingUpdates();
    if (state >= 0)
        SetStatusText(PlaneStatusText(state, have() + 1));
    else if (points < 2 || sending)
        SetStatusText(QString());
    else
        SetStatusText(QString::asprintf("Measuring pt. %d of %d", have() + 1, points));
    if (ResumeShowsPreparation())
        return true;

    const MeasuringRun run(this);
    if (m_secondFacePending)
        ResumeSecondFace();
    else
        MeasurePoint(remaining);
    // A newer run goes on with the acquisition.
    if (!RunGoesOn())
        return true;
    if (sending) {
        const int sent =
            separateFaces ? m_processor->GetPointsSent() / 2 : m_processor->GetPointsSent();
        if (sent < points || points == 0)
            return true;
    } else if (PlaneState() >= 0 || have() < points || points == 0) {
        return true;
    }
    Complete();
    return true;
}

bool DiscretePtNO::ProcessMeasuredPoint(MSinglePt& acquisition, bool driverFlag, bool firstOfTwo,
                                        bool secondFace) {
    const int type = TrackerType();
    if (!TrackerTraits(type).resumesDiscretePoint) {
        switch (WaitForSamples()) {
        case SamplesWait::Paused:
            return true;
        case SamplesWait::DialogGone:
            return false;
        case SamplesWait::In:
            break;
        }
    }
    if (!m_processor)
        return false;
    m_pointComplete = false;
    if (secondFace)
        m_secondFacePending = false;

    const bool accepted = HandOverPoint(acquisition, firstOfTwo, secondFace);
    KeepQuietModeSettings();
    const int state = PlaneState();
    if (state < 0 && !accepted) {
        EndOrPauseAfterRefusal(acquisition.points.GetValue());
        return false;
    }
    if (!firstOfTwo && acquisition.sendFtBkPointsAs.GetValue() == kSeparateObs)
        RouteAfterPoint(acquisition, type, state);
    RestoreDriverFlag(driverFlag);
    return true;
}

// No time limit: the point's last sample ends the wait, or the operator, the
// driver or a beam event that pauses or ends the process.
DiscretePtNO::SamplesWait DiscretePtNO::WaitForSamples() {
    ++m_sampleWaits;
    SamplesWait result = SamplesWait::In;
    while (!m_pointComplete) {
        m_samplesAwaited = SamplesStillAwaited();
        Blocking(std::numeric_limits<double>::infinity(), &m_samplesAwaited, nullptr).Wait();
        if (m_paused) {
            result = SamplesWait::Paused;
            break;
        }
        if (!m_dialog) {
            result = SamplesWait::DialogGone;
            break;
        }
    }
    --m_sampleWaits;
    m_samplesAwaited = m_sampleWaits > 0 && SamplesStillAwaited();
    return result;
}

bool DiscretePtNO::SamplesStillAwaited() const {
    return !m_pointComplete && !m_paused && m_dialog;
}

// The driver's samples, the operator's buttons and the beam events all reach
// the process as steps of their own; each may settle the wait.
void DiscretePtNO::OnStepReturned() {
    m_samplesAwaited = m_sampleWaits > 0 && SamplesStillAwaited();
}

bool DiscretePtNO::HandOverPoint(MSinglePt& acquisition, bool firstOfTwo, bool secondFace) {
    const bool frontBack = acquisition.frontBack.GetValue() != 0;
    const int sendAs = acquisition.sendFtBkPointsAs.GetValue();
    const bool twoFaceAverage = frontBack && sendAs == kSingleAvgPt;
    const double ppm = acquisition.ppmTolerance.GetValue();
    Result& set = secondFace ? m_second : m_first;
    if (!acquisition.sampleOnController.GetValue())
        return m_processor->ProcessDiscretePt(
            ppm, set.xyz, set.dhv, set.rms, set.orientation, set.rejected,
            acquisition.autoOutlierRejection.GetValue() != 0,
            acquisition.autoOutlierThreshold.GetValue(), firstOfTwo, sendAs == kSingleAvgPt,
            twoFaceAverage, QString());

    const QString inputs = ControllerInputText(acquisition);
    QString outputs = m_owner ? m_owner->GetControllerSamplingOutputParams() : QString();
    if (secondFace)
        FaceDifferenceText(outputs);
    set.rms = m_owner ? m_owner->GetControllerSamplingRMSErr() : 0.0;
    return m_processor->ProcessDiscretePtSampledOnController(ppm, set.rms, inputs, outputs, set.xyz,
                                                             set.dhv, set.orientation, firstOfTwo,
                                                             twoFaceAverage);
}

QString DiscretePtNO::ControllerInputText(const MSinglePt& acquisition) const {
    const QString inputs = m_owner ? m_owner->GetControllerSamplingInputParams() : QString();
    if (!acquisition.frontBack.GetValue())
        return inputs;
    return QString::asprintf("%s, %s=%s,%s", qUtf8Printable(inputs),
                             qUtf8Printable(acquisition.frontBack.GetName()),
                             qUtf8Printable(acquisition.frontBack.GetValAsString()),
                             qUtf8Printable(acquisition.sendFtBkPointsAs.GetValAsString()));
}

// The controller samples a two-face point as one observation per face; their
// difference shows how well the faces agree.
void DiscretePtNO::FaceDifferenceText(QString& outputs) {
    TkrDataSet& samples = m_processor->GetTkrDataSet();
    if (samples.GetSize() != 2)
        return;
    m_first.dhv = samples.GetAt(0)->dhv;
    m_second.dhv = samples.GetAt(1)->dhv;
    const Vector diff = m_first.dhv - m_second.dhv;
    double dH = diff.y;
    double dV = diff.z;
    QString hText;
    QString vText;
    Units::MakeAngleDisplayString(dH, dV, &hText, &vText, 6);
    const double dD = AdjustDoubleForRounding(diff.x / Units::MetersPerUnit(Units::distunit));
    outputs =
        QString::asprintf("dH=%s,dV=%s %s,dD=%.*f %s", qUtf8Printable(hText), qUtf8Printable(vText),
                          qUtf8Printable(Units::AngUnitName(Units::angunit)), 6, dD,
                          qUtf8Printable(Units::DistUnitName(Units::distunit)));
}

void DiscretePtNO::KeepQuietModeSettings() {
    if (m_processor->ErrorWasReported() && m_owner)
        m_owner->SetQuietModeSettings(m_processor->GetQuietMode(), m_processor->GetQuietModeMin(),
                                      m_processor->GetQuietModeMinVal());
}

// A refused point is measured again; a one-point acquisition has nothing
// left to measure.
void DiscretePtNO::EndOrPauseAfterRefusal(int points) {
    if (points == 1)
        Finish(false);
    else
        PauseProcess(false);
}

void DiscretePtNO::RestoreDriverFlag(bool driverFlag) {
    if (TrackerLowLevel* driver = Driver())
        driver->firstFlag = driverFlag;
}

void DiscretePtNO::RouteAfterPoint(const MSinglePt& acquisition, int type, int state) {
    const bool frontBack = acquisition.frontBack.GetValue() != 0;
    if (frontBack)
        EnablePauseButton(false);

    PointCounts counts;
    counts.frontBack = frontBack;
    counts.points = acquisition.points.GetValue();
    counts.needed = frontBack ? counts.points * 2 : counts.points;
    counts.stored = StoredCount();
    counts.have = frontBack ? counts.stored / 2 : counts.stored;
    const bool selfResuming = SelfResumingReflector();

    if (m_processor->SendingUpdates()) {
        RouteWhileSendingUpdates(counts, TrackerTraits(type).resumesDiscretePoint || selfResuming);
        return;
    }
    if (state >= 0) {
        PauseForPlanePoint(state, counts.have, selfResuming);
        return;
    }
    if (m_processor->Is3PlanePoint()) {
        Finish(true);
        return;
    }
    // The caller completes the acquisition.
    if (counts.stored >= counts.needed && counts.points != 0 &&
        !m_processor->IsProjectedPlanePoint())
        return;
    PauseForNextPoint(counts, selfResuming);
}

void DiscretePtNO::RouteWhileSendingUpdates(const PointCounts& counts, bool resumesAtOnce) {
    const int sentAll = m_processor->GetPointsSent();
    const int sent = counts.frontBack ? sentAll / 2 : sentAll;
    if (FinishesOnSentCount() && counts.needed != 0 && sent >= counts.needed) {
        Finish(true);
        return;
    }
    if (sentAll >= counts.needed && counts.points != 0)
        return;
    PauseBetweenPoints();
    constexpr const char* kHitMeasure = "Hit 'Measure' first to send a point.";
    if (resumesAtOnce)
        m_resumeDue = true;
    else if (sentAll < counts.needed)
        SetStatusText(QString::asprintf("Resume to measure pt. %d of %d\n%s", sent + 1,
                                        counts.points, kHitMeasure));
    else if (counts.points == 0)
        SetStatusText(QString::asprintf("Resume to measure pt. %d\n%s", sent + 1, kHitMeasure));
    else
        SetStatusText(QString());
}

void DiscretePtNO::PauseForPlanePoint(int state, int have, bool selfResuming) {
    const int planeNeeded = PlanePointsNeeded(state);
    PauseBetweenPoints();
    if (selfResuming)
        m_resumeDue = true;
    else
        SetStatusText(Tr(kPlanes[state].resume) + QStringLiteral("\n") +
                      CountText(Tr("   Point"), have + 1, planeNeeded));
    if (m_owner)
        m_owner->UpdateRMSMonitor(CountText(Tr(kPlanes[state].monitor), have + 1, planeNeeded),
                                  kMonitorLabelColour);
}

void DiscretePtNO::PauseForNextPoint(const PointCounts& counts, bool selfResuming) {
    PauseBetweenPoints();
    if (selfResuming) {
        m_resumeDue = true;
    } else if (counts.stored < counts.needed) {
        SetStatusText(
            QString::asprintf("Resume to measure pt. %d of %d", counts.have + 1, counts.points));
        if (m_owner)
            m_owner->UpdateRMSMonitor(CountText(Tr("Pt."), counts.have + 1, counts.points),
                                      kMonitorLabelColour);
    } else if (counts.points == 0) {
        SetStatusText(QString::asprintf("Resume to measure pt. %d", counts.have + 1));
        if (m_owner)
            m_owner->UpdateRMSMonitor(
                QString::asprintf("%s %d", qUtf8Printable(Tr("Pt.")), counts.have + 1),
                kMonitorLabelColour);
    } else {
        SetStatusText(QString());
    }
}

// The button stays off while the point is measured; the pause for the next
// point must leave the operator a way to resume.
void DiscretePtNO::PauseBetweenPoints() {
    PauseProcess(false);
    EnablePauseButton(true);
}
