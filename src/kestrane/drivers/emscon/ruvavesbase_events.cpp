// The server's error packets and status events, and the texts of its error
// codes.
#include "framework/ui/messagebox.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/units.h"
#include "kestrane/core/alarms.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/common/tpierrortext.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "ulvo/ulvolang.h"

#include <optional>

using namespace EsCodec;

namespace {

// The code of a tracker that has just warmed up completely.
constexpr qint32 kErrorWarmedUp = 10018;
constexpr qint32 kErrorInitializationWarning = 113318;
constexpr qint32 kErrorDistanceLost = 731;
constexpr qint32 kErrorNoTrackerProcessor = 26;
constexpr qint32 kErrorNoWeatherMonitor = 27;
constexpr qint32 kErrorNoCamera = 29;
constexpr qint32 kErrorNoAdm = 30;
constexpr qint32 kErrorNoNivel = 31;
// Not an error code but the number of a system parameter. OnErrorPacket asks for it with
// EsGetSystemParameter and then looks at initRetryParameter.
constexpr qint32 kParamInitRetry = 5020;
constexpr UINT kForeground = MB_SETFOREGROUND | MB_TOPMOST;
constexpr int kBeepAttention = 48;
constexpr int kBeepInformation = 64;
// The tip type of a plain orientation target, which has no tip to reload.
constexpr qint32 kOrientationTip = 999;

// Status events.
constexpr qint32 kEventBeamLocked = 0;
constexpr qint32 kEventLaserWarmedUp = 1;
constexpr qint32 kEventWeatherChanged = 2;
constexpr qint32 kEventWeatherMonitorChanged = 8;
constexpr qint32 kEventBeamBroken = 25;
constexpr qint32 kEventTargetMismatch = 26;
constexpr qint32 kEventReflectorReady = 27;
constexpr qint32 kEventFace1 = 30;
constexpr qint32 kEventFace2 = 31;
constexpr qint32 kEventTipAdapterChanged = 37;
constexpr qint32 kEvent6DLost = 99;
constexpr qint32 kEventButton = 100;
constexpr qint32 kEventProbeButton = 102;
constexpr qint32 kEventLowTone = 103;
constexpr qint32 kEventHighTone = 104;
constexpr qint32 kEventPartTemperature = 105;
constexpr qint32 kEventNivelChanged = 107;
constexpr qint32 kEventButton1 = 110;
// The codes do not follow the button numbers: 120 is button 3 and 130 is button 2, so a button's
// number cannot be worked out from its code.
constexpr qint32 kEventButton3 = 120;
constexpr qint32 kEventButton2 = 130;
constexpr qint32 kEventButton4 = 140;
constexpr qint32 kEventQuickReleaseOpened = 143;
constexpr qint32 kEventQuickReleaseClosed = 144;
constexpr qint32 kEventLaserAtLimit = 145;
constexpr qint32 kEventLaserNotStabilized = 146;
constexpr qint32 kEventTipAdapters = 150;
constexpr qint32 kEventLevelStateChanged = 152;
constexpr qint32 kEventConnectionLost = 851;
constexpr qint32 kEventBatteryChanged = 853;

} // namespace

// ---- Error texts -------------------------------------------------------------------------

QString RuvavESBase::FormatTPIErrorText(qint32 code) {
    // Stays empty for a code the table does not know; such a code is not reported here either,
    // unless it is the warm-up code handled below.
    QString text;
    if (const std::optional<TPIErrorTexts> texts = LookUpTPIError(code)) {
        // The report carries the body and whether the tracker recovers by itself; the returned
        // text leaves both out. With the caption "A" and the further text "B" the caller gets "A",
        // a line break and "B", and without further text just "A".
        OnReportDataAvailable(
            {texts->caption, texts->body, texts->more,
             Tr(texts->autoRecover ? "Will Auto-Recover" : "Will NOT Auto-Recover")});
        text = texts->more.isEmpty() ? texts->caption
                                     : texts->caption + QStringLiteral("\r\n") + texts->more;
    }
    // The warm-up code goes on to ask the operator, so for this code the method does not return
    // before the box is answered, and a yes runs ReInitTracker inside this call.
    if (code != kErrorWarmedUp)
        return text;
    const int answer =
        MessageBox(Tr("The system just warmed up completely.\nA system initialization "
                      "is recommended.\n\nWould you like to re-initialize now?"),
                   Tr("Tracker Warmed UP"), MB_YESNO | MB_ICONQUESTION | kForeground);
    if (answer == IDYES) {
        ReInitTracker(true);
        // Replaces the text from the table. It records what the operator chose, not how the
        // initialization went.
        text = Tr("The system just warmed up completely, A system initialization was "
                  "recommended, and user elected to re-initialize.");
    } else {
        text = Tr("The system just warmed up completely, A system initialization was "
                  "recommended, and user elected NOT to re-initialize.");
    }
    // For the warm-up code this report comes in addition to the one made from the table, because
    // the operator's answer was not known then.
    OnReportDataAvailable({Tr("System Warmed Up"), text});
    return text;
}

// The leading colons call the free function of the same name; without them the name would be
// looked up in the class first. The last argument is what sets this method apart from
// ShowTPIErrorDescriptionBox, which passes false there and is also never quiet.
void RuvavESBase::ShowTPIErrorDescription(qint32 code, const QString& heading, bool quiet) {
    ::ShowTPIErrorDescription(*this, code, heading, quiet, true);
}

void RuvavESBase::ShowTPIErrorDescriptionBox(qint32 code, const QString& heading) {
    ::ShowTPIErrorDescription(*this, code, heading, false, false);
}

// ---- Error packets -------------------------------------------------------------------------

void RuvavESBase::OnErrorPacket(const ErrorPacket& packet) {
    const qint32 code = packet.errorCode;
    // Runs before the switch and for each packet, so a code without a case below is still
    // reported, and the warm-up question is asked from here.
    const QString errorText = FormatTPIErrorText(code);
    TkrStatus& status = *m_status;
    switch (code) {
    case kErrorInitializationWarning:
        // The order matters: the parameter is requested just from trackers that know it, and
        // initRetryParameter is looked at after the request succeeded. With any value but 1 the
        // warning ends here, and nothing more than the report from FormatTPIErrorText is made.
        if (!m_profile.knowsInitRetry || !EsGetSystemParameter(kParamInitRetry) ||
            initRetryParameter != 1)
            break;
        OnReportDataAvailable({Tr("Initialization Warning"), errorText});
        // In interaction mode 2 no box is opened, as it would wait for an operator's answer; the
        // report above is made in either case.
        if (GetUserInteractionMode() != 2)
            MessageBox(errorText, Tr("Initialization Warning"), MB_ICONINFORMATION | kForeground);
        break;
    case kErrorDistanceLost:
        // The beam still counts as being on the reflector and just the distance is lost. Both
        // flags are set before UpdateBeamState so that it works with the new state.
        status.onRetro = true;
        status.validDistance = false;
        UpdateBeamState();
        // The box only when no running process could show the text.
        if (!SetStatusText(errorText))
            MessageBox(QString::asprintf(qPrintable(Tr("Trying to reset ADM...\n%s")),
                                         qPrintable(errorText)),
                       Tr("Distance Error"), MB_ICONEXCLAMATION | kForeground);
        break;
    case kErrorNoTrackerProcessor:
        AfxMessageBox(Tr("ES says 'No TP found'.  You may need to reboot the EmSys "
                         "computer."));
        QuitProgram();
        break;
    case kErrorNoWeatherMonitor: {
        weatherMonitorOn = false;
        // A source other than the internal one does not depend on the monitor and stays as it is;
        // the internal one is marked as lost and its light is brought up to date.
        if (weatherSource == weatherInternal) {
            weatherSource = weatherExternalLost;
            SetWeatherSourceLight();
        }
        // The switches are sent as a whole set, so one is changed in a copy of the current
        // settings and the others go out with the values they had. The camera and Nivel cases
        // below work the same way.
        EsCodec::SystemSettings switches = systemSettings;
        switches.weatherMonitor = 0;
        EsSetSystemSettings(switches);
        MessageBox(Tr("No weather monitor found.  Set to use Manual Input."), Tr("Weather Station"),
                   MB_ICONERROR | kForeground);
        break;
    }
    case kErrorNoCamera: {
        EsCodec::SystemSettings switches = systemSettings;
        switches.cameraEnabled = 0;
        EsSetSystemSettings(switches);
        break;
    }
    case kErrorNoAdm:
        Stop(0);
        admReady = false;
        break;
    // Stops the tracker before the sensor is switched off in the settings, as the ADM case stops
    // it before admReady is cleared.
    case kErrorNoNivel: {
        Stop(0);
        EsCodec::SystemSettings switches = systemSettings;
        switches.nivelEnabled = 0;
        EsSetSystemSettings(switches);
        break;
    }
    case 701:
    case 702:
    case 703:
    case 704:
        // All four codes make the distance invalid, but only 702 leaves the beam on the reflector:
        // 702 gives onRetro true, while 701, 703 and 704 give false.
        status.onRetro = code == 702;
        status.validDistance = false;
        UpdateBeamState();
        break;
    default:
        break;
    }
}

// ---- Status events --------------------------------------------------------------------------

void RuvavESBase::OnSystemStatusChangePacket(const SystemStatusChange& change) {
    TkrStatus& status = *m_status;
    // Taken before any case changes the flags, so that the cases below can tell a new lock or a
    // new loss from a repeated event. It needs both flags: a beam on the reflector without a valid
    // distance does not count as locked.
    const bool wasLocked = status.onRetro && status.validDistance;
    // Sets the flags without calling UpdateBeamState, since each case that uses it has its own
    // condition for that call.
    const auto lock = [&] {
        status.onRetro = true;
        status.validDistance = true;
    };
    switch (change.event) {
    case kEventBeamLocked:
        if (m_profile.lockConfirmedByMeasurementStatus) {
            // On these trackers the event alone is not enough: if the measurement status cannot be
            // fetched, the flags keep their old values. A confirmed lock updates the beam state
            // just when it is new, while the other trackers update it on each event.
            if (!GetControllerFlag())
                break;
            lock();
            if (!wasLocked)
                UpdateBeamState();
        } else {
            lock();
            UpdateBeamState();
        }
        break;
    case kEventLaserWarmedUp:
        status.laserWarmedUp = true;
        if (m_profile.startUpChecksLaser)
            laserWarmUpPending = false;
        BeepUser(kBeepInformation);
        if (m_profile.reportsLaserWarmUp)
            OnReportDataAvailable({Tr("Laser Warmed Up"), Tr("The Laser is now warmed up.")});
        break;
    case kEventBeamBroken:
        *m_flags.ready = false;
        status.onRetro = false;
        status.validDistance = false;
        // Trackers that report directly call OnBeamBroken on each such event, even if the beam was
        // not locked. For the others a break counts when there was a lock to lose and beam updates
        // are not suppressed.
        if (m_profile.reportsBeamBreakDirectly) {
            *m_flags.status6DValid = false;
            OnBeamBroken();
        } else if (wasLocked && !suppressBeamUpdates) {
            UpdateBeamState();
        }
        break;
    case kEventReflectorReady: {
        lock();
        // The flags are set even while beam updates are suppressed; just the update itself is left
        // out.
        if (!wasLocked && !suppressBeamUpdates)
            UpdateBeamState();
        *m_flags.ready = true;
        // Ends the busy state that a target mismatch began. While it lasts, level and battery
        // events are skipped, and so are part temperatures unless the profile allows them.
        status.serverBusy = false;
        Reflector active;
        if (m_profile.tracks6DStatus && GetActiveReflector(active).is6D) {
            *m_flags.status6DValid = true;
            On6DStatusChange(true);
        }
        break;
    }
    case kEventWeatherChanged:
        if (weatherSource == weatherInternal)
            SendCommand(cmdGetEnvironment);
        break;
    case kEventWeatherMonitorChanged:
        if (!m_profile.weatherMonitorFromEvents)
            break;
        // Set before the command is sent, so that the flag already stands when the answer arrives.
        weatherMonitorRequested = true;
        SendCommand(cmdGetSystemSettings);
        break;
    case kEventTargetMismatch:
        // Marked busy before the profile is checked, so trackers that do not handle the mismatch
        // any further are busy too until a reflector is ready.
        status.serverBusy = true;
        if (!m_profile.handlesTargetMismatch)
            break;
        OnTargetMismatch();
        if (m_profile.measuresOnProbeButton)
            MeasureOnProbeButton();
        break;
    case kEventTipAdapterChanged: {
        BeepUser(kBeepInformation);
        // A set-probe command that waits is answered by this event.
        int& setProbe = WaitState(cmdSetProbe);
        // Zero means that a command is still waiting. The variable is a reference to the wait
        // state itself, so writing 1 releases the waiting command, and the tip is not refreshed
        // here. With any other value nobody waits and the change is followed up below.
        if (setProbe == 0) {
            setProbe = 1;
            break;
        }
        Reflector active;
        if (GetActiveReflector(active).targetCode != kOrientationTip)
            RefreshActiveTip();
        break;
    }
    case kEvent6DLost:
        if (!m_profile.tracks6DStatus)
            break;
        *m_flags.status6DValid = false;
        On6DStatusChange(false);
        break;
    case kEventProbeButton: {
        Reflector active;
        // With a 6D target the button is ignored here unless the profile makes it trigger always;
        // any other target triggers at once.
        if (m_profile.probeButtonAlwaysTriggers || !GetActiveReflector(active).is6D)
            OnTriggerButtonPressed();
        break;
    }
    case kEventPartTemperature: {
        double temperature = 0.0;
        if ((m_profile.partTemperatureWhileBusy || !status.serverBusy) &&
            ReadPartTemperature(temperature))
            UpdateVXIRCStatus();
        break;
    }
    case kEventNivelChanged: {
        if (!m_profile.nivelEvents || status.serverBusy)
            break;
        double x = 0.0;
        double y = 0.0;
        bool accurate = true;
        bool outOfRange = false;
        // A failed reading leaves the level status and the alarms as they were.
        if (!ReadNivel(x, y, accurate, outOfRange))
            break;
        alarms->levelMonitorStatus = nivelStatus;
        alarms->CheckLevelX(x);
        alarms->CheckLevelY(y);
        UpdateVXIRCStatus();
        break;
    }
    case kEventLevelStateChanged:
        if (m_profile.levelStateEvents)
            OnLevelStateChange();
        break;
    case kEventBatteryChanged: {
        if (!m_profile.hasBatteries || status.serverBusy)
            break;
        int sensor = 0;
        int controller = 0;
        // The status is shown as soon as one battery is at or below its limit. With both limits at
        // 20, charges of 50 and 20 show it, because 20 is not above 20, while 50 and 21 do not. In
        // tool bar mode it stays closed.
        if (FetchControllerData(sensor, controller) &&
            !(sensor > sensorBatteryWarning && controller > controllerBatteryWarning) &&
            !Units::toolBarModeOn)
            DisplayTkrStatus();
        break;
    }
    case kEventFace1:
        face1 = true;
        break;
    case kEventFace2:
        face1 = false;
        break;
    case kEventButton:
        OnTriggerButtonPressed();
        break;
    case kEventButton1:
        OnTriggerButton1Pressed();
        break;
    case kEventButton3:
        OnTriggerButton3Pressed();
        break;
    case kEventButton2:
        OnTriggerButton2Pressed();
        break;
    case kEventButton4:
        OnTriggerButton4Pressed();
        break;
    case kEventLowTone:
        Beep(900, 100);
        break;
    case kEventHighTone:
        Beep(1000, 100);
        break;
    case kEventQuickReleaseOpened:
        // Servers older than 3.0 have this event dropped without a beep or a text. The same check
        // guards the next three events, and the tip adapter event needs 3.5.
        if (!ServerAtLeast(3, 0))
            break;
        BeepUser(kBeepAttention);
        SetStatusText(Tr("Quick Release Opened!"));
        if (m_profile.quickReleaseBoxes && GetUserInteractionMode() != 2)
            AfxMessageBox(Tr("WARNING: Quick Release Opened!  Tracker is not locked and is "
                             "not safe for transport.\nQuick Release should be closed, and "
                             "the tracker should be re-aligned."),
                          MB_ICONEXCLAMATION);
        break;
    case kEventQuickReleaseClosed:
        if (!ServerAtLeast(3, 0))
            break;
        BeepUser(kBeepInformation);
        SetStatusText(QString());
        if (m_profile.quickReleaseBoxes && GetUserInteractionMode() != 2)
            AfxMessageBox(Tr("Quick Release closed.  The tracker should now be re-aligned."),
                          MB_ICONINFORMATION);
        break;
    case kEventLaserAtLimit:
        if (!ServerAtLeast(3, 0))
            break;
        BeepUser(kBeepAttention);
        SetStatusText(Tr("Laser Reaching Limit!"));
        break;
    case kEventLaserNotStabilized:
        if (!ServerAtLeast(3, 0))
            break;
        BeepUser(kBeepAttention);
        SetStatusText(Tr("Laser Not Stabilized!"));
        // Takes back what the warm-up event set; the flag becomes true again when that event next
        // arrives.
        status.laserWarmedUp = false;
        OnReportDataAvailable(
            {Tr("Laser NOT Stabilized"), Tr("The Laser is not stabilized. You should wait before "
                                            "measuring.")});
        break;
    case kEventTipAdapters:
        if (!ServerAtLeast(3, 5))
            break;
        BeepUser(kBeepAttention);
        SetStatusText(Tr("Multiple Tip Adapters Connected!"));
        break;
    case kEventConnectionLost:
        UpdateVXIRCStatusErrorMsg(Tr("Tracker Sensor Disconnected!"), true);
        if (GetUserInteractionMode() != 2)
            MessageBox(Tr("Check cable or WiFi connection, and try re-connecting."),
                       Tr("Tracker Connection Lost"), MB_ICONERROR | kForeground);
        OnReportDataAvailable(
            {Tr("Tracker Connection Lost"), Tr("Cable or WiFi connection should be checked.")});
        // Comes last because the box waits for the operator and the report has to go out first. In
        // interaction mode 2 there is no box, so the program quits without waiting for anyone.
        QuitProgram();
        break;
    default:
        break;
    }
}

// A probe's button on the AT403 and AT402 starts a measurement on the
// tracker: the operator waits until its result arrives.
void RuvavESBase::MeasureOnProbeButton() {
    Reflector active;
    if (!GetActiveReflector(active).is6D || IsTrackerMeasuring())
        return;
    // Sent before the check below, so the notification goes out even when no wait dialog follows,
    // in tool bar mode or when a measurement was already started.
    SendUnsolicitedMeasurementNotificationToVXIRC(true);
    if (Units::toolBarModeOn || measurementStarted)
        return;
    // The probe's result clears the flag and so ends the wait.
    measurementRunning = true;
    // The flag is handed over by address so that the wait sees it change. It has to be true before
    // this call, as a cleared flag means that the process is done.
    WaitForProcessDoneOrUserStop(&measurementRunning, Tr("B-Probe Button Press"),
                                 Tr("Measuring..."), QString(), false);
}

// The AT40x level sensor changed its state; the measurement status brings
// the new state into the level monitor.
void RuvavESBase::OnLevelStateChange() {
    if (!GetControllerFlag()) {
        MessageBeep(MB_ICONHAND);
        SetStatusText(Tr("Tilt Sensor Status: Could not get Measurement Status.\nEnsure "
                         "the level is operational."));
    }
    switch (alarms->levelMonitorStatus) {
    case 2: {
        MessageBeep(MB_ICONHAND);
        UpdateVXIRCStatusErrorMsg(Tr("Level Out of Range"), true);
        const QString text = Tr("Tilt Sensor Status:\nLevel Out of Range");
        // Decides how far the warning goes: without compensation the status text and the first
        // error message are enough, and with it the operator is also told to level the tracker
        // again.
        const bool compensated = EsGetLevelCompensation();
        SetStatusText(text);
        if (!compensated)
            break;
        UpdateVXIRCStatusErrorMsg(text, true);
        const QString caption = Tr("Level Compensator");
        // Here the report takes the place of the box instead of going with it, so in the other
        // modes the warning is shown but not reported from here.
        if (GetUserInteractionMode() == 2)
            OnReportDataAvailable(
                {caption,
                 Tr("Level Out of Range! Tracker should be Re-Leveled and Re-Initialized!")});
        else
            MessageBox(Tr(m_profile.levelRecoversWithoutReInit
                              ? "Level Out of Range! Re-Level tracker. (Re-Initialize "
                                "not necessary if tracker is warmed up.)"
                              : "Level Out of Range! Re-Level tracker and "
                                "Re-Initialize."),
                       caption, MB_ICONEXCLAMATION);
        break;
    }
    case 3:
        // Changes just the program's own copy of the settings; unlike the Nivel case in
        // OnErrorPacket, nothing is sent to the tracker.
        systemSettings.nivelEnabled = 0;
        MessageBeep(MB_ICONHAND);
        SetStatusText(Tr("Tilt Sensor Status:\nNo Level detected!"));
        UpdateVXIRCStatusErrorMsg(Tr("No Level detected!"), true);
        break;
    case 1:
        MessageBeep(MB_ICONEXCLAMATION);
        SetStatusText(Tr("Tilt Sensor Status:\nLevel Out of Accurate Range"));
        UpdateVXIRCStatusErrorMsg(Tr("Level Out of Accurate Range"), true);
        break;
    case 0:
        EsGetTrackerStatus();
        break;
    default:
        break;
    }
    // Each state ends up here, also the one that leaves early without compensation and any value
    // without a case.
    UpdateVXIRCStatus();
}
