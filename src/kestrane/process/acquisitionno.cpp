#include "kestrane/process/acquisitionno.h"

#include "framework/clock.h"
#include "framework/waits.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "ulvo/ulvolang.h"

namespace {

constexpr int kBeepReady = 64;
constexpr int kStopTriggerBeamBreak = 1;
constexpr int kStartTriggerDelay = 0;
constexpr int kStartTriggerStable = 1;
constexpr int kAutoSphereMode = 5;

} // namespace

int AcquisitionNO::TrackerType() const {
    return m_owner ? m_owner->GetTrackerType() : 0;
}

bool AcquisitionNO::ValidDistance() const {
    return m_owner && m_owner->ValidDist();
}

bool AcquisitionNO::PausesAtBeamBreak() const {
    return m_acquisition && m_acquisition->pauseAtBeamBreak.GetValue() != 0;
}

QString AcquisitionNO::BeamLossReport() const {
    TrackerLowLevel* driver = Driver();
    if (!driver)
        return QString();
    Reflector active;
    if (driver->GetActiveReflector(active).is6D)
        return Tr("Beam Lost.  Auto-Reset on 6D Target.");
    switch (driver->settings.beamBreakBehavior) {
    case 1:
        return Tr("Beam Lost.  Performing Auto IFM.");
    case 2:
        return Tr("Beam Lost.  Performing Auto ADM.");
    case 0:
        return Tr("Beam Lost.  'No Action' selected as beam break behavior.");
    default:
        return QString();
    }
}

void AcquisitionNO::HideButtons(bool& doneShown, bool& pauseShown) {
    doneShown = pauseShown = false;
    if (!m_dialog)
        return;
    doneShown = m_dialog->GetDlgItem(IDOK)->isVisibleTo(m_dialog);
    if (doneShown)
        m_dialog->ShowItem(IDOK, false);
    pauseShown = m_dialog->GetDlgItem(DProg::IDC_PAUSE)->isVisibleTo(m_dialog);
    if (pauseShown)
        m_dialog->EnableItem(DProg::IDC_PAUSE, false);
}

void AcquisitionNO::RestoreButtons(bool doneShown, bool pauseShown) {
    if (!m_dialog)
        return;
    if (doneShown)
        m_dialog->ShowItem(IDOK, true);
    if (pauseShown)
        m_dialog->EnableItem(DProg::IDC_PAUSE, true);
}

void AcquisitionNO::EnablePauseButton(bool enable) {
    if (m_dialog)
        m_dialog->EnableItem(DProg::IDC_PAUSE, enable);
}

bool AcquisitionNO::PrepareToMeasure() {
    if (!m_acquisition)
        return false;
    m_preparingToMeasure = true;

    auto noPlane = [this] {
        SetStatusText(QString::asprintf(
            "%s\n%s",
            qUtf8Printable(Tr("You must set the profile to select the projection plane ")),
            qUtf8Printable(Tr("OR to fit measured points to the projection plane."))));
        Delay(4.0, 1);
        return false;
    };
    // A single-point circle needs no plane to start: without one the
    // processor sends the measured point on the plain road.
    if (m_processor && m_processor->IsShankPoint()) {
        if (!m_processor->ShankMeasHasPlaneDefined())
            return noPlane();
        if (m_iteration > 1) {
            m_processor->ClearStoredDataSet();
            PauseProcess(false);
            SetStatusText(QString::asprintf(
                "%s%d", qUtf8Printable(Tr("Resume to Measure Iteration ")), m_iteration));
        }
    }

    const int mode = m_acquisition->GetAcmode();
    const bool needsTarget = !(mode >= 14 && mode <= 18) && mode != 20;
    if (needsTarget && !ValidDistance()) {
        TrackerLowLevel* driver = Driver();
        if (!driver || !m_owner->HasADM() || driver->IsTotalStation())
            return false;
        if (!WaitForValidDistance())
            return false;
    }

    if (!WaitForStartTrigger())
        return false;

    if (m_processor && m_processor->SendingUpdates() && m_dialog) {
        m_dialog->SetSuppressBufferDisplay(true);
        m_dialog->ShowItem(DProg::IDC_MEASURE, true);
    }
    if (m_processor && m_processor->OpSetToSendProjectionPlane() && m_dialog)
        m_dialog->ShowItem(IDOK, true);
    m_preparingToMeasure = false;
    return true;
}

bool AcquisitionNO::PauseProcess(bool stopTracker) {
    return Pause(stopTracker, true);
}

bool AcquisitionNO::Pause(bool stopTracker, bool disableMeasure) {
    if (stopTracker) {
        TrackerLowLevel* driver = Driver();
        if (!driver || !driver->Stop(3))
            return false;
    }
    m_paused = true;
    if (!m_dialog)
        return true;
    if (disableMeasure && m_processor && m_processor->SendingUpdates())
        m_dialog->EnableItem(DProg::IDC_MEASURE, false);
    m_dialog->SetDlgItemText(DProg::IDC_PAUSE, Tr("Resume [F4]"));
    ShowPaused();
    return true;
}

void AcquisitionNO::OnTrackerEvent(int event) {
    // The driver's abort requests end the process whatever it is doing,
    // also while it prepares to measure.
    if (EndOnAbortEvent(event))
        return;
    if (m_preparingToMeasure)
        return;
    const int type = TrackerType();

    if (event == 0) {
        if (m_driving)
            return;
        if (!PausesAtBeamBreak()) {
            m_pointComplete = true;
            Delay(0.5, 1);
            if (m_acquisition && m_acquisition->stopTrigger.GetValue() == kStopTriggerBeamBreak)
                Finish(true);
            return;
        }
        PauseProcess(TrackerTraits(type).stopsTrackerAtBeamBreak);
        if (m_dialog) {
            EnablePauseButton(false);
            SetPromptText(QStringLiteral("Beam Lost."));
            const QString report = BeamLossReport();
            if (!report.isEmpty())
                SetPromptText(report);
        }
        if (m_owner)
            m_owner->AutoIFM();
        return;
    }
    if (event != 1)
        return;

    if (m_owner)
        m_owner->BeepUser(kBeepReady);
    EnablePauseButton(true);
    if (TrackerLowLevel* driver = Driver(); driver && m_reflector) {
        Reflector active;
        if (driver->GetActiveReflector(active).is6D != m_reflector->is6D) {
            if (m_dialog) {
                SetPromptText(Tr("Target Mismatch.  Lock on to original Target."));
                return;
            }
            m_pointComplete = true;
            Delay(0.5, 1);
            Finish(true);
        }
    }

    const int mode = m_acquisition ? m_acquisition->GetAcmode() : -1;
    auto resume = [this] { m_messenger->PostMessage(NOWindowsMessenger::kContinueMessage); };
    if ((m_processor && (m_processor->SendingUpdates() || m_processor->PollingOnly())) ||
        mode == kAutoSphereMode || (m_processor && m_processor->SendingAutoProxPts())) {
        resume();
    } else if (TrackerTraits(type).resumesAtBeamFound && (!m_driving || m_paused)) {
        resume();
    } else if (TrackerTraits(type).recoversByFlags) {
        if (!m_paused)
            return;
        const bool stable = m_acquisition && m_acquisition->stableRecovery.GetValue() != 0;
        if (!PausesAtBeamBreak())
            SetPromptText(Tr("Beam Found.  Ready to Resume Acquisition."));
        else if (!stable)
            resume();
        else if (StableRestart(m_stableTime, m_stableDistance,
                               Tr("Beam Found.  Performing Stable Restart.")))
            resume();
    } else if (m_paused) {
        SetPromptText(Tr("Beam Found.  Ready to Resume Acquisition."));
    }
    SetStatusText(QString());
}

bool AcquisitionNO::WaitForStartTrigger() {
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
    return true;
}

bool AcquisitionNO::DelayBeforeMeasure(int seconds) {
    // The dialog's own handlers have settled the end: a closed dialog is not
    // an abort of ours.
    if (!m_dialog)
        return false;
    bool doneShown = false;
    bool pauseShown = false;
    HideButtons(doneShown, pauseShown);
    SetProgressRange(seconds, 0);
    SetProgress(seconds);
    SetStatusText(QString::asprintf("Delay, %d sec", seconds));
    quint32 start = Clock::GetTickCount();
    const auto elapsed = [&start] { return qint64(quint32(Clock::GetTickCount() - start)); };
    int shown = seconds;
    while (elapsed() < qint64(seconds) * 1000) {
        Delay(0.01, 1);
        if (m_paused)
            start = Clock::GetTickCount();
        else if (!PausesAtBeamBreak() && !ValidDistance())
            return false;
        if (!m_dialog)
            return false;
        const int remaining = seconds - int(elapsed() / 1000);
        if (remaining != shown) {
            shown = remaining;
            SetProgress(remaining);
            SetStatusText(QString::asprintf("Delay, %d sec", remaining));
        }
    }
    SetStatusText(QString());
    SetProgress(0);
    RestoreButtons(doneShown, pauseShown);
    return true;
}

bool AcquisitionNO::Pump() {
    ProcessWaitingMessages();
    return m_dialog != nullptr;
}

bool AcquisitionNO::WaitForMoveAndStable(double stableTime, double stableDistance) {
    return StableWait(stableTime, stableDistance, false);
}

bool AcquisitionNO::StableRestart(double stableTime, double stableDistance, const QString& prompt) {
    if (m_dialog && !prompt.isEmpty())
        SetPromptText(prompt);
    return StableWait(stableTime, stableDistance, true);
}

bool AcquisitionNO::StableWait(double stableTime, double stableDistance, bool restart) {
    if (!m_dialog || !Driver())
        return false;
    bool doneShown = false;
    bool pauseShown = false;
    if (!restart)
        HideButtons(doneShown, pauseShown);

    auto announceMove = [this] {
        SetStatusText(Tr("Waiting for Retro to move..."));
        ShowWaitForMove();
    };
    // Fetched anew after every wait.
    auto isStable = [&] {
        double seconds = stableTime;
        double metres = stableDistance;
        TrackerLowLevel* driver = Driver();
        return driver && driver->IsPositionStable(seconds, metres);
    };
    // The restart runs while the process is paused by the beam loss.
    auto paused = [&] { return !restart && m_paused; };
    auto lost = [this] { return !PausesAtBeamBreak() && !ValidDistance(); };
    // A closed dialog ends the wait; its handlers have set the end state.
    auto leave = [this] {
        m_waitingForMove = false;
        return false;
    };
    const double pass = restart ? 0.1 : 0.001;

    m_waitingForMove = true;
    Driver()->stopFlag = false;
    announceMove();
    bool moved = false;
    while (m_waitingForMove) {
        if (!WaitPass(pass))
            return leave();
        if (paused()) {
            moved = false;
            continue;
        }
        if (lost())
            return leave();
        if (!moved && isStable())
            continue;
        if (!Pump())
            return leave();
        if (!paused() && !isStable()) {
            if (!ValidDistance()) {
                moved = false;
                ShowPaused();
                EnablePauseButton(false);
                SetStatusText(BeamLossReport());
                m_owner->AutoIFM();
                if (restart)
                    return leave();
                while (!ValidDistance()) {
                    if (!WaitPass(0.25))
                        return leave();
                }
                Delay(0.1, 0);
                announceMove();
                continue;
            }
            moved = true;
            if (m_processor)
                m_processor->OnWaitingForStable();
            if (m_dialog)
                m_dialog->SetStatusWaitForStable();
            SetStatusText(Tr("Waiting for Retro to stabilize..."));
        }
        if (!Pump())
            return leave();
        if (paused()) {
            moved = false;
        } else {
            if (lost())
                return leave();
            if (moved && isStable())
                m_waitingForMove = false;
        }
    }
    Delay(0.1, 0);
    if (!m_dialog)
        return false;
    SetStatusText(QString());
    m_dialog->ClearStatus();
    if (restart) {
        m_dialog->ShowItem(IDOK, true);
        EnablePauseButton(true);
    } else {
        RestoreButtons(doneShown, pauseShown);
    }
    return true;
}

bool AcquisitionNO::WaitForValidDistance() {
    if (ValidDistance())
        return true;
    bool doneShown = false;
    bool pauseShown = false;
    if (m_dialog) {
        HideButtons(doneShown, pauseShown);
        m_dialog->SetStatusPaused();
        SetStatusText(QString());
    }
    SetStatusText(Tr("Waiting for distance set..."));
    auto finish = [&] {
        if (m_dialog)
            m_dialog->ClearStatus();
        RestoreButtons(doneShown, pauseShown);
        SetStatusText(QString());
    };

    // A tracker that is not started, or lost its link while the process
    // waited, sets no distance: the wait ends at once.
    const auto started = [this] {
        TrackerLowLevel* driver = Driver();
        return driver && driver->GetTkrStatus().started;
    };
    bool timeOutEnabled = false;
    double timeOut = 0.0;
    if (m_processor)
        m_processor->GetConfigAndMeasTimeOut(timeOutEnabled, timeOut);
    if (timeOutEnabled) {
        const qint64 limit = qint64(timeOut * 1000.0);
        const quint32 start = Clock::GetTickCount();
        while (!ValidDistance() && started() &&
               qint64(quint32(Clock::GetTickCount() - start)) < limit) {
            // Nobody waits for the distance once the dialog has closed.
            if (!WaitPass(0.001))
                return false;
        }
        const bool valid = ValidDistance();
        finish();
        return valid;
    }
    // Nothing but a reflector in the beam or a stop ends this wait: the host,
    // whose request stays open meanwhile, hears why, as the operator reads it
    // in the dialog.
    if (m_owner)
        m_owner->OnReportDataAvailable(
            {Tr("Waiting for distance set..."),
             Tr("No reflector in the beam: the measurement waits until the beam locks on a "
                "reflector, or until it is stopped.")});
    while (!ValidDistance()) {
        if (!started()) {
            finish();
            return false;
        }
        if (!WaitPass(0.25)) {
            SetEndState(false);
            return false;
        }
    }
    finish();
    return true;
}

void AcquisitionNO::ShowMoveAwaited() {
    if (!m_waitingForMove)
        return;
    ShowWaitForMove();
    SetStatusText(Tr("Waiting for Retro to move..."));
}

void AcquisitionNO::ShowResumed() {
    if (!m_dialog)
        return;
    m_dialog->SetDlgItemText(DProg::IDC_PAUSE, Tr("Pause [F4]"));
    SetStatusText(QString());
    if (m_processor && m_processor->SendingUpdates())
        m_dialog->EnableItem(DProg::IDC_MEASURE, true);
}
