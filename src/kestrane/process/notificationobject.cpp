/*
 * Carries a tracker process from its creation by cloning to its deletion, and settles how it ends.
 * An end can come from the operator, a caller's stop, a driver event or the process itself;
 * m_ended and m_finishCalled let the first one decide the code, and the later ones return early.
 * Three kinds of guard object handle steps that overlap while messages are pumped: RunningStep
 * delays deletion, DriverLoop keeps two loops out of the driver, and MeasuringRun tells an older
 * run that a newer one has replaced it. Since any wait can close the dialog or cut the process
 * off, the dialog, driver and processor pointers are looked at again after one.
 */
#include "kestrane/process/notificationobject.h"

#include "framework/fiber.h"
#include "framework/log.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "kestrane/process/resumeapart.h"

#include <QTimer>

namespace {

// How long a restart waits for the loop before it to leave the driver, in
// seconds of the clock: a loop looks at its end at least once a sample.
constexpr double kLoopLeavesWithin = 5.0;
// How soon a resume that found its loop beneath it comes again.
constexpr int kResumeAgainMs = 5;

} // namespace

NotificationObject::NotificationObject()
    : m_messenger(new NOWindowsMessenger(this)), m_endState(new TkrProcessEndState) {}

// Only what the process made or copied is deleted here; the processor, the owner and the dialog
// are lent and stay untouched. Deleting the messenger also cancels a resume still pending from
// ResumeLater, because it is that timer's context object.
NotificationObject::~NotificationObject() {
    delete m_acquisition;
    delete m_reflector;
    delete m_remoteReset;
    delete m_endState;
    delete m_messenger;
    m_dialog = nullptr;
}

// The dialog, messenger, end state, wait flag, measurement transform and all run counters are left
// out, so the target keeps its own and a fresh copy counts as neither begun nor ended.
void NotificationObject::operator=(const NotificationObject& other) {
    if (this == &other)
        return;
    m_returnFace = other.m_returnFace;
    m_homeArg = other.m_homeArg;
    m_processor = other.m_processor;
    m_owner = other.m_owner;
    m_acquisition = other.m_acquisition;
    m_reflector = other.m_reflector;
    m_remoteReset = other.m_remoteReset;
    m_driveInstructions = other.m_driveInstructions;
    m_iteration = other.m_iteration;
    m_stableTime = other.m_stableTime;
    m_stableDistance = other.m_stableDistance;
}

// The assignment is virtual but the object made here is a plain NotificationObject, so a derived
// class must override this to clone its own type.
NotificationObject* NotificationObject::MakeNewCopy() const {
    NotificationObject* copy = new NotificationObject;
    *copy = *this;
    return copy;
}

void NotificationObject::Debug() {
    if (m_acquisition)
        m_acquisition->Debug();
    if (m_reflector)
        m_reflector->Debug();
    if (m_remoteReset)
        m_remoteReset->Debug();
    m_driveInstructions.Debug();
}

void NotificationObject::InitDialog() {}

bool NotificationObject::SetTitle(const QString& text) {
    if (!m_dialog)
        return false;
    m_dialog->SetWindowText(CaptionFor(text));
    return true;
}

bool NotificationObject::SetPromptText(const QString& text) {
    if (!m_dialog)
        return false;
    m_dialog->SetPromptText(text);
    return true;
}

bool NotificationObject::SetStatusText(const QString& text) {
    if (!m_dialog)
        return false;
    m_dialog->SetStatusText(text);
    return true;
}

// The base has no work of its own: this and the pause and resume defaults below report false, and
// derived classes supply the steps.
bool NotificationObject::Start() {
    return false;
}

bool NotificationObject::PauseProcess(bool) {
    return false;
}

bool NotificationObject::PauseProcessAndWaitForMoveAndStable() {
    return false;
}

bool NotificationObject::PauseProcessAndWaitForStable() {
    return false;
}

bool NotificationObject::ResumeProcess(UINT, WPARAM, LPARAM) {
    return false;
}

bool NotificationObject::OnUserEnd(bool done) {
    // A step that finds the dialog gone after the operator's Done must not
    // turn it into an abort, nor stop the driver a second time.
    if (m_ended)
        return done;
    // Set before the driver is told, so that an end call arriving meanwhile returns at the guard
    // above.
    m_ended = true;
    // The dialog closes itself; the process leaves it before the driver
    // stops, so that nothing the driver reports meanwhile reaches it.
    m_dialog = nullptr;
    EndWithCode(done ? TkrProcessEndState::EndStateUserDone
                     : TkrProcessEndState::EndStateUserAbort);
    ApplyRMSMonitorRule();
    return done;
}

// Success overwrites whatever code is there, while failure replaces only EndStateOk: a code
// already at EndStateUserAbort stays an abort when ok is false. m_ended is not set here, so a
// later end step can still settle the code.
bool NotificationObject::SetEndState(bool ok) {
    if (m_ended)
        return ok;
    int code = m_endState->ProcessEndCode;
    if (ok)
        code = TkrProcessEndState::EndStateOk;
    else if (code == TkrProcessEndState::EndStateOk)
        code = TkrProcessEndState::EndStateFailed;
    EndWithCode(code);
    ApplyRMSMonitorRule();
    return ok;
}

void NotificationObject::OnTrackerEvent(int event) {
    if (EndOnAbortEvent(event))
        return;
    if (event == 1 && m_owner)
        m_owner->BeepUser(64);
}

bool NotificationObject::EndOnAbortEvent(int event) {
    if (event != 2 && event != 3)
        return false;
    // Messages are pumped during this delay, so the operator may end the process first; Finish
    // then finds m_ended set and leaves the code alone.
    if (event == 3)
        Delay(0.5, 1);
    Finish(false);
    return true;
}

bool NotificationObject::Finish(bool ok) {
    if (m_finishCalled)
        return ok;
    // Kept apart from m_ended: if the dialog has not shown yet, m_ended stays false and the
    // operator's close still settles the code through OnUserEnd, while a second Finish returns at
    // once.
    m_finishCalled = true;
    EndDriverLoop();
    // An end already settled by the operator or the caller's stop is final.
    if (m_ended)
        return ok;
    ApplyRMSMonitorRule();
    // Before the dialog has shown, the end waits for the operator to close it.
    if (m_dialog && m_dialog->isVisible() && m_dialog->IsShown()) {
        // The end is settled and the dialog pointer dropped before the dialog closes, so a call
        // coming back from the closing finds nothing left to do. Unlike OnUserEnd and Stop, this
        // path stores the code without passing it to the driver.
        m_ended = true;
        m_endState->ProcessEndCode =
            ok ? TkrProcessEndState::EndStateOk : TkrProcessEndState::EndStateFailed;
        DProg* dialog = m_dialog;
        m_dialog = nullptr;
        if (ok)
            dialog->EndOK();
        else
            dialog->EndCancel();
    }
    return ok;
}

bool NotificationObject::Stop(bool done) {
    if (!m_dialog)
        return done;
    DProg* dialog = m_dialog;
    m_dialog = nullptr;
    // When the end was settled earlier, the dialog is still closed below, but the stored code
    // stays and the driver is not told again.
    const bool first = !m_ended;
    m_ended = true;
    const int code =
        done ? TkrProcessEndState::EndStateUserDone : TkrProcessEndState::EndStateUserAbort;
    // Stored before the dialog closes, so that whoever reads the end state as it closes already
    // sees the right code.
    if (first)
        m_endState->ProcessEndCode = code;
    if (done)
        dialog->EndOK();
    else
        dialog->EndCancel();
    if (first) {
        EndWithCode(code);
        ApplyRMSMonitorRule();
    }
    return done;
}

bool NotificationObject::OnData(TkrDataSet&) {
    return false;
}

bool NotificationObject::DriverSetPromptText(const QString& text) {
    return SetPromptText(text);
}

bool NotificationObject::DriverSetStatusText(const QString& text) {
    return SetStatusText(text);
}

bool NotificationObject::SetBufferText(const QString& text) {
    if (!m_dialog)
        return false;
    m_dialog->SetBufferText(text);
    return true;
}

bool NotificationObject::ShowsStatusInRMSMonitor() {
    return true;
}

bool NotificationObject::PassesDataThrough() {
    return false;
}

void NotificationObject::SetAcquisition(MAcquisition& acquisition) {
    delete m_acquisition;
    m_acquisition = acquisition.MakeNewCopy();
}

void NotificationObject::SetReflector(Reflector& reflector) {
    delete m_reflector;
    m_reflector = reflector.MakeNewCopy();
}

void NotificationObject::SetRemoteIFMReset(RemoteIFMReset& reset) {
    delete m_remoteReset;
    m_remoteReset = new RemoteIFMReset;
    *m_remoteReset = reset;
}

void NotificationObject::SetDriveInstructions(DriveInstructions& instructions) {
    m_driveInstructions = instructions;
}

void NotificationObject::SetProcessor(UBProcessor* processor) {
    m_processor = processor;
    if (m_processor)
        m_processor->SetTrackerWrapper(m_owner);
}

bool NotificationObject::SetProgressRange(int high, int low) {
    if (!m_dialog)
        return false;
    m_dialog->SetProgressRange(high, low);
    if (m_processor && m_processor->OpSetToSendProjectionPlane())
        m_dialog->ShowItem(IDOK, true);
    return true;
}

bool NotificationObject::SetProgress(int pos) {
    if (!m_dialog)
        return false;
    m_dialog->SetProgress(pos);
    return true;
}

bool NotificationObject::SetBufferProgress(int pos, int high, int low) {
    if (!m_dialog)
        return false;
    m_dialog->SetBufferProgress(pos, high, low);
    return true;
}

bool NotificationObject::ShowMeasuring() {
    if (!m_dialog)
        return false;
    if (m_processor)
        m_processor->OnMeasuring();
    // The processor may have ended the process meanwhile.
    if (m_dialog)
        m_dialog->SetStatusMeasuring();
    // True means the dialog was there on entry, not that it still is; a caller that goes on has to
    // look at m_dialog again.
    return true;
}

bool NotificationObject::ShowPaused() {
    if (!m_dialog)
        return false;
    m_dialog->SetStatusPaused();
    SetStatusText(QString());
    return true;
}

bool NotificationObject::ShowWaitForLock() {
    if (!m_dialog)
        return false;
    m_dialog->SetStatusWaitForLock();
    return true;
}

bool NotificationObject::ShowWaitForMove() {
    if (!m_dialog)
        return false;
    if (m_processor)
        m_processor->OnWaitingForMove();
    if (m_dialog)
        m_dialog->SetStatusWaitForMove();
    return true;
}

bool NotificationObject::OnDriverData(TkrDataSet& data) {
    // OnData may wait, and the process may be released meanwhile. The result is taken before this
    // guard goes, and the guard's end may delete the process, so nothing may touch the object
    // after it.
    const RunningStep step(this);
    return OnData(data);
}

void NotificationObject::OnDriverScanEnded() {}

NotificationObject::RunningStep::RunningStep(NotificationObject* process) : m_process(process) {
    if (m_process)
        ++m_process->m_runningSteps;
}

NotificationObject::RunningStep::~RunningStep() {
    if (!m_process)
        return;
    // Whatever step paused or ended the process, its driver loop ends here.
    if ((m_process->m_paused && !m_process->BatchesWhilePaused()) || m_process->m_ended ||
        m_process->m_finishCalled)
        m_process->EndDriverLoop();
    // Called while this step still counts as running, so a Release made from inside it only marks
    // the process and cannot delete it here.
    m_process->OnStepReturned();
    // Steps nest: if the process is released while a data step runs inside the start, the count
    // goes from 2 to 1 and nothing happens, then from 1 to 0 and the process is deleted.
    if (--m_process->m_runningSteps == 0 && m_process->m_released)
        delete m_process;
}

void ResumeApart(NotificationObject& process, UINT message, WPARAM wParam, LPARAM lParam) {
    if (process.IsCutOff())
        return;
    DProg* owner = process.GetDialog();
    NotificationObject* resumed = &process;
    // With no dialog to own a fiber, the resume runs on the caller's stack and the caller waits
    // for it.
    if (!owner) {
        const NotificationObject::RunningStep step(resumed);
        resumed->ResumeProcess(message, wParam, lParam);
        return;
    }
    // The dialog returns only once the step has, on every road.
    Fiber::Start(
        [resumed, message, wParam, lParam] {
            // Taken inside the fiber, so it lasts as long as the resume itself and not just as
            // long as the call that started it.
            const NotificationObject::RunningStep step(resumed);
            resumed->ResumeProcess(message, wParam, lParam);
        },
        owner, nullptr);
}

void NotificationObject::CutOff() {
    // Driver() and ClearRMSMonitor test this flag, which closes the way to the driver and the
    // monitor; the cleared pointers close the others.
    m_cutOff = true;
    m_dialog = nullptr;
    if (!OwnsProcessor())
        m_processor = nullptr;
    m_waitFlag = nullptr;
    m_messenger->StopTickTimer();
}

// The caller gives the pointer up either way, since the deletion may happen at once. Null is
// accepted.
void NotificationObject::Release(NotificationObject* process) {
    if (!process)
        return;
    if (process->IsRunning())
        process->m_released = true;
    else
        delete process;
}

TrackerLowLevel* NotificationObject::Driver() const {
    return m_owner && !m_cutOff ? m_owner->GetDriver() : nullptr;
}

QString NotificationObject::CaptionFor(const QString& text) const {
    // A text "Home" with iteration 2 becomes "Home  2"; iteration 0 leaves it unchanged.
    return m_iteration == 0 ? text : QString::asprintf("%s  %d", qUtf8Printable(text), m_iteration);
}

bool NotificationObject::WaitPass(double seconds) {
    Delay(seconds, 1);
    return m_dialog != nullptr;
}

bool NotificationObject::KeepsRMSMonitorReading() const {
    if (!m_acquisition)
        return true;
    const int mode = m_acquisition->GetAcmode();
    // One point in mode 0 keeps its reading, while five points in mode 0 or one point in mode 2
    // have it cleared.
    return m_acquisition->points.GetValue() == 1 && (mode == 0 || mode == 1 || mode == 11);
}

void NotificationObject::ClearRMSMonitor() {
    if (m_owner && !m_cutOff)
        m_owner->ClearRMSMonitor();
}

void NotificationObject::ApplyRMSMonitorRule() {
    if (!KeepsRMSMonitorReading())
        ClearRMSMonitor();
}

void NotificationObject::EndDriverLoop() {
    if (m_openLoops == 0 || m_loopEnded)
        return;
    // Set even when no driver can be reached, so DriverLoop::Ended reports the end in any case. It
    // also makes repeated calls harmless: the driver's loops are ended once per loop begun.
    m_loopEnded = true;
    if (TrackerLowLevel* driver = Driver())
        driver->measuringLoops.EndAll();
}

NotificationObject::DriverLoop::DriverLoop(NotificationObject* process) : m_process(process) {
    if (m_process->m_openLoops > 0) {
        m_process->EndDriverLoop();
        // A loop on another stack (the start's, suspended in a wait) leaves
        // at its next look; one beneath this, on the same stack, only once
        // this has returned. The wait also ends when the process ends (no
        // loop is to run then) or when another start took the driver
        // meanwhile: that one runs the loop this one was to run.
        const quint64 run = m_process->m_loopRun;
        // Captures the run number seen before the wait; a different number afterwards means
        // another start has begun its loop in the meantime.
        const auto goneBy = [process, run] {
            return process->m_ended || process->m_loopRun != run;
        };
        if (m_process->m_loopStack != Fiber::Current()) {
            WaitUntil(
                kLoopLeavesWithin,
                [process, &goneBy] { return process->m_openLoops == 0 || goneBy(); }, nullptr);
        }
        if (m_process->m_openLoops > 0) {
            // Tested again because a start that ran during the wait may have changed m_loopStack.
            // Returning from here leaves m_began false, so the destructor does not lower a count
            // that was never raised.
            if (m_process->m_loopStack == Fiber::Current()) {
                m_process->ResumeLater();
            } else if (!goneBy()) {
                AppLog::Warning(QStringLiteral(
                    "A tracker process's driver loop did not leave the driver when ended; "
                    "the driver is not started again"));
            }
            return;
        }
    }
    m_began = true;
    ++m_process->m_openLoops;
    // Each loop remembers its own number, so a later loop makes the earlier one report Ended even
    // though m_loopEnded is reset for the new one.
    m_run = ++m_process->m_loopRun;
    m_process->m_loopEnded = false;
    m_process->m_loopStack = Fiber::Current();
    // Without a driver the loop still counts as begun, so callers check the driver pointer as well
    // as Began().
    if (TrackerLowLevel* driver = m_process->Driver())
        m_driverLoop.emplace(driver->measuringLoops);
}

NotificationObject::DriverLoop::~DriverLoop() {
    if (!m_began)
        return;
    --m_process->m_openLoops;
    // Only the newest loop may mark the end: if loop 3 returns after loop 4 has begun, 3 differs
    // from 4 and the flag of the running loop is left alone.
    if (m_run == m_process->m_loopRun)
        m_process->m_loopEnded = true;
}

bool NotificationObject::DriverLoop::Ended() const {
    return !m_began || m_run != m_process->m_loopRun || m_process->m_loopEnded;
}

bool NotificationObject::SampleOnDriver(double rate, int samples, bool onController) {
    const DriverLoop loop(this);
    // Fetched after the loop is constructed, because that may wait and the driver may change or go
    // meanwhile.
    TrackerLowLevel* driver = Driver();
    const bool sampled = loop.Began() && driver &&
                         driver->MeasureDiscretePt(rate, samples, onController) && !m_cutOff;
    // The run these samples were for measures nothing more.
    if (!sampled && (loop.Ended() || m_cutOff)) {
        // Reached only when the process itself stopped the samples; a plain driver failure leaves
        // the run open for its caller to handle. The search goes backwards to mark just the
        // innermost run on this stack.
        const void* stack = Fiber::Current();
        for (qsizetype i = m_openRuns.size(); i-- > 0;) {
            if (m_openRuns.at(i).stack == stack) {
                m_openRuns[i].cutShort = true;
                break;
            }
        }
    }
    return sampled;
}

NotificationObject::MeasuringRun::MeasuringRun(NotificationObject* process)
    : m_process(process), m_number(++process->m_lastRun) {
    m_process->m_openRuns.append({Fiber::Current(), m_number, false});
}

NotificationObject::MeasuringRun::~MeasuringRun() {
    const quint64 number = m_number;
    // Removed by number and not from the end of the list, because runs on different stacks can
    // finish in any order.
    m_process->m_openRuns.removeIf([number](const OpenRun& run) { return run.number == number; });
}

bool NotificationObject::RunGoesOn() const {
    if (m_cutOff)
        return false;
    const void* stack = Fiber::Current();
    // If the start's run 1 waits on its own stack while a resume opens run 2, the start finds 1
    // against a newest number of 2 and stops, and the resume goes on. m_lastRun never goes back,
    // so run 1 stays replaced after run 2 has closed.
    for (qsizetype i = m_openRuns.size(); i-- > 0;) {
        const OpenRun& run = m_openRuns.at(i);
        if (run.stack == stack)
            return run.number == m_lastRun && !run.cutShort;
    }
    return true;
}

void NotificationObject::ResumeLater() {
    NOWindowsMessenger* messenger = m_messenger;
    // Going through the message loop lets the present stack unwind first, which the loop beneath
    // needs in order to leave. The lambda holds the messenger and not the process, and Qt drops
    // the call if the messenger is deleted before the time is up.
    QTimer::singleShot(kResumeAgainMs, messenger, [messenger] {
        messenger->PostMessage(NOWindowsMessenger::kContinueMessage);
    });
}

void NotificationObject::EndWithCode(int code) {
    // The loop is ended before the driver hears the code, and the code is stored even when there
    // is no driver to tell.
    EndDriverLoop();
    m_endState->ProcessEndCode = code;
    if (TrackerLowLevel* driver = Driver())
        driver->PassProcessEndState(code);
}
