// The wrapper's processes: each builds a prototype process object, hands it
// to the process manager (which keeps a clone), runs the progress dialog
// over it, reads the end state back and clears the manager. Also the
// automatic recovery after a beam break and the modeless wait window.
#include "kestrane/core/trackerwrapper.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "kestrane/base/driveinstructions.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/dmodelesstester.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/blockingwithui.h"
#include "kestrane/process/changefaceno.h"
#include "kestrane/process/discreteptno.h"
#include "kestrane/process/dprog.h"
#include "kestrane/process/driveno.h"
#include "kestrane/process/goandmeasureno.h"
#include "kestrane/process/homeno.h"
#include "kestrane/process/levelmeasno.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/remoteno.h"
#include "kestrane/process/starttrackerno.h"
#include "ulvo/stringhelper.h"
#include "ulvo/ulvolang.h"
#include "ulvo/weatherman.h"

#include <memory>
#include <optional>
#include <utility>

namespace {

// Runs measurements, homes, drives and waits one at a time on the shared process manager. Plain
// processes go through RunStartedProcess; measurements run the progress dialog themselves, because
// their results must be read while the process object still exists. m_measuring and m_polling turn
// away overlapping measurements, and the position timer is stopped and restarted around them as
// the tracker type and settings ask. StartTracker comes first, since it makes the messenger
// window. The dialogs run their own message loop, so m_driver is tested again after them.
constexpr double kMetresToInches = 39.37007874015748;
// DoMeasurementNoUI starts a scan for this acquisition mode and returns false for others.
constexpr int kTemporalScanMode = 3;
constexpr int kBeepDone = 48;
// The samples of the tracker's go-and-measure, taken over its measuring time.
constexpr int kGoAndMeasureSamples = 100;

// A null endState is allowed, because several callers have no use for the end state.
void SetFailed(TkrProcessEndState* endState) {
    if (endState)
        endState->ProcessEndCode = TkrProcessEndState::EndStateFailed;
}

} // namespace

// ---- Common runner ---------------------------------------------------------

std::unique_ptr<ProcessManagerLink> TrackerWrapper::MakeProcessManager() {
    // GetProcessManager casts to this concrete type without a check, so the two must change
    // together.
    return std::make_unique<ActiveProcessManager>();
}

// The wrapper keeps ownership; callers must not delete the result.
ActiveProcessManager* TrackerWrapper::GetProcessManager() const {
    return static_cast<ActiveProcessManager*>(m_processManager.get());
}

bool TrackerWrapper::RunProgressDialog(const std::function<void(bool ok)>& endedBeneathWindow) {
    DProg dialog(this, GetProcessManager());
    // An empty std::function throws when called, so the signal is connected only for a real one.
    // Capturing it by reference is sound because the dialog ends with this call.
    if (endedBeneathWindow)
        QObject::connect(&dialog, &Dialog::endedBeneathAnotherLoop, &dialog,
                         [&endedBeneathWindow](int result) { endedBeneathWindow(result == IDOK); });
    return dialog.DoModal() == IDOK;
}

// Takes the result of StartProcess as its first argument, so a caller can start and run a process
// in one expression. Callers that start a process themselves pass false to reuse the refusal path,
// or true once it is prepared.
bool TrackerWrapper::RunStartedProcess(bool started, TkrProcessEndState* endState) {
    if (!started) {
        AppLog::Warning(QStringLiteral(
            "TrackerWrapper: a process was requested while another one runs; refused."));
        SetFailed(endState);
        return false;
    }
    const bool ok = RunProgressDialog();
    // The end state belongs to the held process, so it must be read before ClearProcess.
    if (endState)
        GetProcessManager()->GetEndState(*endState);
    GetProcessManager()->ClearProcess();
    return ok;
}

// The result is false in each case, so a caller can return it directly.
bool TrackerWrapper::NoProcessObject(TkrProcessEndState* endState) {
    AfxMessageBox(Tr("No appropriate Notification Object available."));
    SetFailed(endState);
    return false;
}

// ---- Start-up ----------------------------------------------------------------

bool TrackerWrapper::StartTracker() {
    // DoMeasurement fails until this window exists, so it is made before the start-up process
    // runs.
    EnsureMessengerWindow();
    SetCheckStatusTimer(kBeamStatePeriodMs);

    StartTrackerNO prototype;
    const bool ok = RunStartedProcess(GetProcessManager()->StartProcess(this, prototype), nullptr);
    // A failed start-up process does not end the set-up below; only a missing driver does. The
    // outcome is kept in ok and returned at the end.
    if (!m_driver)
        return ok;

    if (m_driver->GetWeatherSource() == TrackerLowLevel::weatherExternal) {
        // If the station cannot be created, the source falls back to manual and the user is asked
        // for the values, so the source does not name a station that is not there.
        if (!m_driver->CreateExternalWeatherSource(m_driver->externalStationKind)) {
            m_driver->weatherSource = TrackerLowLevel::weatherManual;
            m_driver->PopWeatherManualInputDlg();
        }
        // The period is turned from minutes into milliseconds: 10 gives 600000.
        if (m_driver->resetRefractionPeriodically)
            SetGetWeatherTimer(m_driver->refractionResetPeriod * 60000);
    }
    if (TrackerTraits(m_trackerType).settlesAfterStart)
        Delay(0.2, 0);
    m_driver->UpdateTkrStatus();
    WeatherMan weather;
    QString source;
    // The light is set after this read, so it shows whatever source the read leaves behind.
    ReadWeather(weather, source);
    SetWeatherSourceLight();

    // A streaming type is told either way, so a false setting switches its stream off. A timer
    // type is only started when the setting is on.
    const bool updateHost = m_driver->settings.updateHostWhenNotMeasuring;
    if (TrackerTraits(m_trackerType).streamsPositionsAfterStart)
        m_driver->ToggleSendReflectorPositions(updateHost);
    else if (TrackerTraits(m_trackerType).startsPositionTimer && updateHost)
        RestartPositionTimer();

    // Refreshed before the description is built, because the serial number in it comes from this
    // record.
    m_driver->UpdateTkrSystemInfo();
    m_trackerDescription = QString::asprintf("%s %s", qUtf8Printable(m_driver->trackerName),
                                             qUtf8Printable(m_driver->GetTkrSystemInfo().serial));
    if (UBMessenger* host = GetHostMessenger())
        m_hostIdentification = host->GetInstrumentIdentificationFromHighLevel();
    return ok;
}

// The order matters: close the connection, pause, ask for initialisation, then run the whole
// start-up again. Types that keep their connection skip the first step, and types that initialise
// themselves skip the third. Without a driver it still pauses and calls StartTracker, whose result
// is returned.
bool TrackerWrapper::RestartTracker() {
    if (m_driver && !TrackerTraits(m_trackerType).keepsConnectionOverRestart) {
        m_driver->DisconnectTracker();
        m_driver->TerminateTracker();
    }
    Delay(2.0, 0);
    if (m_driver && !TrackerTraits(m_trackerType).initialisesItself)
        m_driver->TellTkrToInitAtStartUp();
    return StartTracker();
}

// ---- Measurements --------------------------------------------------------------

bool TrackerWrapper::DoMeasurement(MAcquisition* acquisition, UBProcessor* processor,
                                   TkrProcessEndState& endState, int iteration,
                                   const ProcessEndedBeneathWindow& endedBeneathWindow) {
    // This refusal leaves endState untouched, while the later ones mark it as failed.
    if (m_measuring || m_polling)
        return false;
    if (!m_driver || !processor) {
        AppLog::Warning(
            QStringLiteral("TrackerWrapper: a measurement needs a driver and a processor."));
        SetFailed(&endState);
        return false;
    }
    // Each early return below must lower this flag again, or later measurements would be refused
    // by the check at the top.
    m_measuring = true;
    // A null acquisition gives a null prototype and ends in the message about a missing object.
    std::unique_ptr<NotificationObject> prototype(acquisition ? MakeNotificationObject(*acquisition)
                                                              : nullptr);
    if (!prototype) {
        NoProcessObject(&endState);
        m_measuring = false;
        return false;
    }
    // Start-up makes the window; before it no process can run.
    if (!m_messenger->IsWindowCreated()) {
        SetFailed(&endState);
        m_measuring = false;
        return false;
    }
    m_messenger->KillTimer(kPositionTimer);
    // The manager keeps a clone, so iteration and stability limits must be set before
    // StartProcess; a later change to the prototype would not reach the running process.
    prototype->SetIteration(iteration);
    prototype->SetStableTime(m_driver->settings.stableTime);
    prototype->SetStableDistance(m_driver->settings.stableSpace);
    Reflector reflector;
    m_driver->GetActiveReflector(reflector);
    const bool started =
        GetProcessManager()->StartProcess(this, *prototype, *acquisition, reflector, processor);
    prototype.reset();

    bool ok = false;
    if (started) {
        QString source;
        // The weather goes into the processor's own record before the dialog runs the process.
        ReadWeather(processor->GetWeatherMan(), source);
        // The results are read once, at the process's end: a window's loop
        // above the dialog may keep DoModal from returning for long.
        bool resultsRead = false;
        const auto readResults = [&] {
            // std::exchange returns the old value, so the first call goes on and a later one stops
            // here.
            if (std::exchange(resultsRead, true))
                return;
            // For a 6D operation the processor is told that sampling is over before the end state
            // is fetched.
            if (processor->OpIs6D())
                processor->OnDoneWithFrameSampling();
            GetProcessManager()->GetEndState(endState);
        };
        // This runs if the dialog ends beneath another window's loop. endState is filled first, so
        // the caller's function gets the final state while DoModal has yet to return.
        ok = RunProgressDialog([&](bool done) {
            readResults();
            if (endedBeneathWindow)
                endedBeneathWindow(done, endState);
        });
        // In the ordinary case the function above was not called and this reads the results;
        // otherwise it does nothing.
        readResults();
        if (m_driver)
            m_driver->AfterMeasurement();
        if (TrackerTraits(m_trackerType).waitsAfterMeasurement)
            Delay(0.5, 1);
        // The process is let go only after its results have been read and the driver has finished
        // its own follow-up.
        GetProcessManager()->ClearProcess();
        if (ok)
            BeepUser(kBeepDone);
    } else {
        // Reused for its refusal path: it logs, marks endState as failed and opens no dialog.
        RunStartedProcess(false, &endState);
    }
    // Lowered before the steps below, so AutoIFM and the position timer run with the measurement
    // counted as over.
    m_measuring = false;

    // This tests started and not ok, so a cancelled or failed measurement that lost the distance
    // is also followed by AutoIFM.
    if (started && m_driver && !m_driver->GetTkrStatus().validDistance) {
        Delay(0.2, 0);
        Delay(0.5, 1);
        AutoIFM();
    }
    if (m_driver && m_driver->settings.updateHostWhenNotMeasuring &&
        !TrackerTraits(m_trackerType).positionTimerOffAfterMeasurement)
        RestartPositionTimer();
    return ok;
}

bool TrackerWrapper::DoMeasurementNoUI(MAcquisition* acquisition) {
    if (!m_driver)
        return false;
    // A request made during a measurement stops that one first and then goes on to its own scan.
    // With a process object the manager stops it, and the method running its dialog lowers
    // m_measuring. Without one there is only the driver to stop, so the flag is lowered here.
    if (m_measuring || m_polling) {
        if (GetProcessManager()->GetProcess()) {
            GetProcessManager()->StopProcess(false);
        } else {
            m_driver->Stop(true);
            m_measuring = false;
        }
        Delay(0.5, 0);
    }
    // The reset comes before the acquisition is checked, so a call with a null acquisition still
    // stops a running measurement, though it returns false.
    m_driver->ResetMeasurementState();
    if (!acquisition || acquisition->GetAcmode() != kTemporalScanMode)
        return false;

    // With a stop trigger of 1 or 2 the point count is passed as 0. A count of 500 thus becomes 0
    // with trigger 2, but stays 500 with trigger 0.
    const int points =
        acquisition->stopTrigger.GetValue() == 1 || acquisition->stopTrigger.GetValue() == 2
            ? 0
            : acquisition->points.GetValue();
    // Set before the driver's call: a driver may run the whole scan inside
    // it, and a stop meanwhile must find the scan counted.
    m_measuring = true;
    const bool started = m_driver->MeasureTemporalScan(
        acquisition->sampleRate.GetValue(), acquisition->samplesPerPt.GetValue(), points,
        acquisition->pauseAtBeamBreak.GetValue() != 0);
    // A failed start, or a call that came back with the scan stopped, leaves
    // nothing running.
    if (!started || m_driver->stopFlag)
        m_measuring = false;
    // A scan that started and has already stopped still counts as success; only a failed start
    // returns false.
    if (!started)
        return false;
    Delay(1.0, 1);
    // m_measuring can still be up here, because the scan goes on in the driver after this call. It
    // is what makes the next request stop the scan first.
    return true;
}

// The shared second half of MeasureDiscretePt and RuvavGoAndMeasure. The caller raises m_measuring
// and starts the process; this lowers the flag on both paths, so it must be called even when the
// start was refused.
bool TrackerWrapper::FinishPointProcess(bool started, bool frontBack, Vector& xyz, Vector& dhv,
                                        double& value, Vector& backXyz, Vector& backDhv,
                                        double& backValue, TkrProcessEndState& endState,
                                        bool positionTimerOff,
                                        const ProcessEndedBeneathWindow& endedBeneathWindow) {
    bool ok = false;
    if (started) {
        // The point is read once, at the process's end: a window's loop
        // above the dialog may keep DoModal from returning for long.
        std::optional<bool> read;
        // The optional records both that the reading took place and how the process ended, so a
        // later call cannot replace the first outcome.
        const auto readPoint = [&](bool done) {
            if (read)
                return;
            read = done;
            if (done) {
                // A process of another type leaves the point outputs untouched, and the result can
                // still be true.
                if (const auto* process =
                        dynamic_cast<const SinglePtNO*>(GetProcessManager()->GetProcess())) {
                    xyz = process->GetFirst().xyz;
                    dhv = process->GetFirst().dhv;
                    value = process->GetFirst().rms;
                    // The back-face outputs are written only for a front and back measurement;
                    // otherwise the caller's values remain.
                    if (frontBack) {
                        backXyz = process->GetSecond().xyz;
                        backDhv = process->GetSecond().dhv;
                        backValue = process->GetSecond().rms;
                    }
                }
            }
            // Unlike the point, the end state is also read after a cancelled or failed process, so
            // the caller can learn how it ended.
            GetProcessManager()->GetEndState(endState);
        };
        const bool dialogOk = RunProgressDialog([&](bool done) {
            readPoint(done);
            if (endedBeneathWindow)
                endedBeneathWindow(done, endState);
        });
        readPoint(dialogOk);
        // The first recorded outcome counts. If the process ended well beneath another window, the
        // result stays true whatever DoModal returns later.
        ok = *read;
        if (ok)
            BeepUser(kBeepDone);
        GetProcessManager()->ClearProcess();
    } else {
        RunStartedProcess(false, &endState);
    }
    m_measuring = false;

    if (started && m_driver && !m_driver->GetTkrStatus().validDistance) {
        Delay(0.2, 0);
        AutoIFM();
    }
    // The caller takes positionTimerOff from the tracker type, as the types differ between a
    // discrete point and a go-and-measure.
    if (m_driver && m_driver->settings.updateHostWhenNotMeasuring && !positionTimerOff)
        RestartPositionTimer();
    return ok;
}

bool TrackerWrapper::MeasureDiscretePt(TkrProcessEndState& endState, Vector& xyz, Vector& dhv,
                                       double& value, int&, Vector& backXyz, Vector& backDhv,
                                       double& backValue, int&, WeatherMan& weather, int samples,
                                       double rate, bool onController, bool frontBack, int sendAs,
                                       double ppm, bool outlierRejection, double outlierSigma,
                                       bool confirmOutOfTolerance, bool confirmBelowMinimum,
                                       double quietModeMinVal, bool returnFace,
                                       const ProcessEndedBeneathWindow& endedBeneathWindow) {
    // Refusing here leaves endState and the point outputs unchanged.
    if (m_measuring || m_polling || !m_driver)
        return false;
    // Position updates go on while a 6D target is measured.
    if (!TrackerTraits(m_trackerType).pollsWhileMeasuring && !IsActiveTarget6D())
        m_messenger->KillTimer(kPositionTimer);
    m_measuring = true;

    MSinglePt acquisition;
    acquisition.samplesPerPt.SetValue(samples);
    acquisition.sampleRate.SetValue(rate);
    acquisition.sampleOnController.SetValue(onController);
    acquisition.frontBack.SetValue(frontBack);
    acquisition.sendFtBkPointsAs.SetValue(sendAs);
    acquisition.ppmTolerance.SetValue(ppm);
    acquisition.autoOutlierRejection.SetValue(outlierRejection);
    acquisition.autoOutlierThreshold.SetValue(outlierSigma);
    auto prototype = std::make_unique<DiscretePtNO>();
    // Set before StartProcess, which clones the prototype.
    prototype->SetReturnFace(returnFace);
    // The processor takes the opposite of the confirm flags: asking for confirmation passes false.
    // The process is given a pointer to this local object, so the manager must be cleared before
    // the method returns, which FinishPointProcess does.
    UBProcessor processor(!confirmOutOfTolerance, !confirmBelowMinimum, quietModeMinVal);
    Reflector reflector;
    m_driver->GetActiveReflector(reflector);
    const bool started =
        GetProcessManager()->StartProcess(this, *prototype, acquisition, reflector, &processor);
    prototype.reset();

    if (started) {
        // The caller's weather is the starting value, the read updates it, and the result is
        // copied back before the dialog opens. A refused start leaves the caller's weather as it
        // was.
        processor.GetWeatherMan() = weather;
        QString source;
        ReadWeather(processor.GetWeatherMan(), source);
        weather = processor.GetWeatherMan();
    }
    return FinishPointProcess(
        started, frontBack, xyz, dhv, value, backXyz, backDhv, backValue, endState,
        TrackerTraits(m_trackerType).positionTimerOffAfterDiscretePoint, endedBeneathWindow);
}

// Unpacks the acquisition's settings for the longer overload. The end state and the weather of the
// run are local and are dropped, so a caller that needs them must use the other one.
bool TrackerWrapper::MeasureDiscretePt(Vector& xyz, Vector& dhv, double& value, int& count,
                                       Vector& backXyz, Vector& backDhv, double& backValue,
                                       int& backCount, MSinglePt* acquisition,
                                       bool confirmOutOfTolerance, bool confirmBelowMinimum,
                                       double quietModeMinVal, bool returnFace) {
    if (m_measuring || m_polling || !acquisition)
        return false;
    TkrProcessEndState endState;
    WeatherMan weather;
    return MeasureDiscretePt(
        endState, xyz, dhv, value, count, backXyz, backDhv, backValue, backCount, weather,
        acquisition->samplesPerPt.GetValue(), acquisition->sampleRate.GetValue(),
        acquisition->sampleOnController.GetValue() != 0, acquisition->frontBack.GetValue() != 0,
        acquisition->sendFtBkPointsAs.GetValue(), acquisition->ppmTolerance.GetValue(),
        acquisition->autoOutlierRejection.GetValue() != 0,
        acquisition->autoOutlierThreshold.GetValue(), confirmOutOfTolerance, confirmBelowMinimum,
        quietModeMinVal, returnFace);
}

bool TrackerWrapper::RuvavGoAndMeasure(TkrProcessEndState& endState, Vector& xyz, Vector& dhv,
                                       double& value, int&, Vector& backXyz, Vector& backDhv,
                                       double& backValue, int&, const Vector& target,
                                       double seconds, bool frontBack, int sendAs,
                                       const ProcessEndedBeneathWindow& endedBeneathWindow) {
    if (m_measuring || m_polling || !m_driver)
        return false;
    m_messenger->KillTimer(kPositionTimer);
    m_measuring = true;

    // The controller samples the point for the whole measuring time.
    MSinglePt acquisition;
    acquisition.samplesPerPt.SetValue(kGoAndMeasureSamples);
    // The rate spreads the fixed sample count over the measuring time: 2 seconds give 50 samples
    // per second and 4 seconds give 25. The time must be greater than zero.
    acquisition.sampleRate.SetValue(double(kGoAndMeasureSamples) / seconds);
    acquisition.sampleOnController.SetValue(true);
    acquisition.frontBack.SetValue(frontBack);
    acquisition.sendFtBkPointsAs.SetValue(sendAs);
    auto prototype = std::make_unique<GoAndMeasureNO>();
    DriveInstructions instructions;
    // The cast assigns only the vector part of the target and leaves its other fields alone; the
    // name is set next.
    static_cast<Vector&>(instructions.target) = target;
    instructions.target.name = Tr("Drive Point");
    prototype->SetDriveInstructions(instructions);
    // The same values that MeasureDiscretePt passes when both confirmations are off and the
    // minimum is zero. As there, the process holds a pointer to this local until
    // FinishPointProcess clears it.
    UBProcessor processor(true, true, 0.0);
    Reflector reflector;
    m_driver->GetActiveReflector(reflector);
    const bool started =
        GetProcessManager()->StartProcess(this, *prototype, acquisition, reflector, &processor);
    prototype.reset();

    return FinishPointProcess(
        started, frontBack, xyz, dhv, value, backXyz, backDhv, backValue, endState,
        TrackerTraits(m_trackerType).positionTimerOffAfterGoAndMeasure, endedBeneathWindow);
}

// ---- Home and remote -------------------------------------------------------------

bool TrackerWrapper::Home(const Reflector& reflector, double value) {
    if (!m_driver)
        return false;
    HomeNO prototype;
    prototype.SetHomeArgument(value);
    MSinglePt acquisition;
    // The process works with a copy, so the caller's reflector cannot change.
    Reflector copy = reflector;
    const bool ok = RunStartedProcess(
        GetProcessManager()->StartProcess(this, prototype, acquisition, copy), nullptr);
    // AutoHomeAfterBeamBreak reads this to choose between home and the remote position. It is set
    // only after a good run, so a failed home keeps the earlier choice.
    if (ok && m_driver)
        m_driver->lastResetAtHome = 1;
    return ok;
}

// Homes with the driver's active reflector.
bool TrackerWrapper::Home(double value) {
    if (!m_driver)
        return false;
    Reflector active;
    m_driver->GetActiveReflector(active);
    return Home(active, value);
}

bool TrackerWrapper::GoRemote() {
    if (!m_driver)
        return false;
    const UlvoObArray<RemoteIFMReset>& positions = m_remoteResets->positions;
    // If the nearest position is not wanted or the poll fails, the remote reset already in the
    // driver is used as it stands.
    Vector polled;
    // A poll is refused while a measurement or another poll runs.
    if (m_useNearestRemote && PollPosition(polled, true)) {
        const bool valid = ValidDist();
        Vector xyz;
        if (valid)
            xyz = polled.RTPtoXYZ();
        // The strict comparison keeps the first of equal distances: 3.2, 1.1 and 1.1 choose index
        // 1. If none is below 10000, index 0 stays chosen.
        double best = 10000.0;
        int bestIndex = 0;
        for (int i = 0; i < positions.GetSize(); ++i) {
            const Vector& stored = positions.GetAt(i)->position;
            // Without a valid distance the beam direction is taken at the
            // stored position's range.
            if (!valid) {
                // The x component holds the range here. A stored position 5.0 away puts the beam
                // point at 5.0 too, so the comparison rests on direction alone.
                Vector ranged = polled;
                ranged.x = stored.Length();
                xyz = ranged.RTPtoXYZ();
            }
            const double distance = xyz.Distance(stored);
            if (distance < best) {
                best = distance;
                bestIndex = i;
            }
        }
        // An empty list leaves the driver's remote reset unchanged. Otherwise the chosen entry is
        // copied, so the new name does not alter the stored list.
        if (positions.GetSize() > 0) {
            *m_driver->remoteIFMReset = *positions.GetAt(bestIndex);
            m_driver->remoteIFMReset->name = QStringLiteral("NEAREST");
        }
    }
    // Without a set remote position there is nowhere to go, and no process is started.
    if (!m_driver->remoteIFMReset->set)
        return false;

    RemoteNO prototype;
    MSinglePt acquisition;
    // The copy is also used after the run for the reflector name, whatever then happens to the
    // driver's record.
    RemoteIFMReset remote = *m_driver->remoteIFMReset;
    const bool ok = RunStartedProcess(
        GetProcessManager()->StartProcess(this, prototype, acquisition, remote), nullptr);
    if (!ok || !m_driver)
        return ok;

    // Zero makes AutoHomeAfterBeamBreak prefer the remote position next time.
    m_driver->lastResetAtHome = 0;
    ReflectorWrapper* library = m_driver->GetCurrentReflectors();
    // If the remote position belongs to another reflector, that one is looked up by name and made
    // active, and the target then follows it. When no match is found the active reflector stays
    // and the result is still true.
    if (!StringHelper::NameCompare(remote.retroName, library->GetActiveReflectorName())) {
        QString found;
        if (library->FindReflectorWithStringsInName(remote.retroName, QString(), found) &&
            library->SetActiveReflectorByName(found))
            SetActiveTargetToMatchActiveReflector(false);
    }
    return true;
}

// ---- Drives ----------------------------------------------------------------------

bool TrackerWrapper::GoTo(TkrProcessEndState& endState, const Vector& target, bool lock,
                          bool waitForLock, bool admSearch, bool admDistance, bool pointAtOption,
                          bool searchHere, double seedDistance, double searchRadius, int timeOut) {
    // Checked before the instructions are built, so a drive requested during another process ends
    // as failed without a log line.
    if (GetProcessManager()->GetProcess() || !m_driver) {
        SetFailed(&endState);
        return false;
    }
    DriveInstructions instructions;
    instructions.target.SetVector(target);
    instructions.ifmLock = lock;
    instructions.waitForTarget = waitForLock;
    instructions.admSearch = admSearch;
    instructions.pointAtOption = pointAtOption;
    instructions.searchAroundCurrentDirection = searchHere;
    instructions.seedDistance = seedDistance;
    instructions.searchRadius = searchRadius;
    // A time below 1 means that the stored ADM time-out is used: 0 takes the setting, 5 stays 5.
    instructions.timeOut = timeOut < 1 ? static_cast<int>(GetADMTimeout()) : timeOut;
    instructions.Debug();
    if (!RunDriveProcess(endState, instructions))
        return false;

    const double length = target.Length();
    // After a good drive the target's range becomes the next seed distance, unless admDistance is
    // set. A target 3.5 away stores 3.5, while one at 0.8 keeps the old seed.
    if (!admDistance && length > 1.0)
        SetADMSeedDistance(length);
    // A target at the origin has no direction, so no position is reported for it.
    if (length > 0.001) {
        // The host's frame turns the other way about Z.
        TkrData data;
        // The target (1, 2, 0) in metres becomes about (39.37, -78.74, 0) in inches and is then
        // turned into polar form.
        data.dhv = Vector(target.x * kMetresToInches, -target.y * kMetresToInches,
                          target.z * kMetresToInches)
                       .XYZtoRTP();
        data.Debug();
        if (m_owner)
            OnPosUpdate(data, true);
    }
    return true;
}

// Returns false for a refused start as well as for a drive that failed; endState is filled in
// either case.
bool TrackerWrapper::RunDriveProcess(TkrProcessEndState& endState,
                                     DriveInstructions& instructions) {
    DriveNO prototype;
    return RunStartedProcess(GetProcessManager()->StartProcess(this, prototype, instructions),
                             &endState);
}

// Searches about the present beam direction, so no target is set. Radius, seed distance and
// time-out come from the driver's settings, and the end state is dropped.
bool TrackerWrapper::ADMResetHere() {
    if (GetProcessManager()->GetProcess() || !m_driver)
        return false;
    DriveInstructions instructions;
    instructions.ifmLock = true;
    instructions.admSearch = true;
    instructions.searchAroundCurrentDirection = true;
    instructions.searchRadius = GetADMSearchRadius();
    instructions.seedDistance = GetADMSeedDistance();
    instructions.timeOut = static_cast<int>(GetADMTimeout());
    instructions.Debug();
    TkrProcessEndState endState;
    return RunDriveProcess(endState, instructions);
}

// ---- Face change, level, waits ---------------------------------------------------

bool TrackerWrapper::ChangeFace() {
    // No check for a running process is needed first: a refused start is logged and returned as
    // false by RunStartedProcess.
    ChangeFaceNO prototype;
    TkrProcessEndState endState;
    return RunStartedProcess(GetProcessManager()->StartProcess(this, prototype), &endState);
}

bool TrackerWrapper::MeasureLevel(Transform&, QString&, QStringList&, UBProcessor* processor) {
    if (!processor)
        return false;
    LevelMeasNO prototype;
    return RunStartedProcess(GetProcessManager()->StartProcess(this, prototype, processor),
                             nullptr);
}

bool TrackerWrapper::WaitForProcessDoneOrUserStop(bool* flag, const QString& title,
                                                  const QString& prompt, const QString& status,
                                                  bool showMeasuring) {
    BlockingWithUI prototype;
    // The flag pointer goes to the process, so it must stay valid until this method returns.
    if (!GetProcessManager()->StartProcess(this, prototype, flag))
        return RunStartedProcess(false, nullptr);
    // The texts go to the held copy, which shows them as its dialog opens.
    if (auto* wait = dynamic_cast<BlockingWithUI*>(GetProcessManager()->GetProcess())) {
        wait->SetTitle(title);
        wait->SetPromptText(prompt);
        wait->SetStatusText(status);
        wait->SetShowMeasuring(showMeasuring);
    }
    // The process has already been started, so true is passed just to run the dialog, read the end
    // and clear the manager.
    return RunStartedProcess(true, nullptr);
}

// Works as a toggle: with a wait window open, the call closes it and opens no new one. The flag is
// shared, so it outlives the caller, which goes on while the window is up.
void TrackerWrapper::ModelessWaitForProcessDoneOrUserStop(std::shared_ptr<const bool> running,
                                                          const QString& title,
                                                          const QString& prompt, bool) {
    if (m_waitDialogTracker.IsAlreadyPopped(false)) {
        m_waitDialogTracker.CloseDialog();
        return;
    }
    auto* window =
        new DModelessTester(m_waitDialogTracker, m_owner, std::move(running), title, prompt);
    window->Open();
}

// Does nothing when no wait window is open, so it can be called without checking first.
void TrackerWrapper::CloseModelessWaitForProc() {
    if (m_waitDialogTracker.IsAlreadyPopped(false))
        m_waitDialogTracker.CloseDialog();
}

// ---- Beam-break recovery ---------------------------------------------------------

void TrackerWrapper::AutoHomeAfterBeamBreak() {
    // m_beamRecoveryPending is lowered on each way out, including this one, so that a recovery
    // that is not wanted does not stay pending.
    if (!m_driver || !m_driver->autoRecoverAfterBeamBreak) {
        m_beamRecoveryPending = false;
        return;
    }
    if (UBMessenger* host = GetHostMessenger())
        host->SendAutoHomingNotificationToVXIRC(true);
    // Read before anything moves, because Home and GoRemote change this field when they succeed.
    const bool atHome = m_driver->lastResetAtHome != 0;
    if (!GetProcessManager()->GetProcess()) {
        if (atHome)
            Home(0.0);
        else
            GoRemote();
    } else {
        // Under a running process the driver moves itself, without a dialog.
        m_driver->ResetMeasurementState();
        // A remote position is used only if one is set; otherwise the driver goes home even though
        // the last reset was remote.
        if (!atHome && m_driver->remoteIFMReset->set)
            m_driver->IFMGoToWaitLock(m_driver->remoteIFMReset->position);
        else
            m_driver->HasHome(0.0);
        if (TrackerTraits(m_trackerType).settlesAfterAutoHome)
            Delay(1.0, 0);
    }
    // The host is asked for again, as it may have changed during the move. It gets this closing
    // call whether or not the recovery succeeded.
    if (UBMessenger* host = GetHostMessenger())
        host->SendAutoHomingNotificationToVXIRC(false);
    m_beamRecoveryPending = false;
}

// Under a running process the driver services that process itself, since the manager would refuse
// a second one. Otherwise a drive with serviceRunningProcess set does the work, and its result is
// dropped.
void TrackerWrapper::AutoSearchAfterBeamBreak() {
    if (GetProcessManager()->GetProcess()) {
        if (m_driver)
            m_driver->ServiceActiveProcess();
        m_beamRecoveryPending = false;
        return;
    }
    DriveInstructions instructions;
    instructions.serviceRunningProcess = true;
    TkrProcessEndState endState;
    RunDriveProcess(endState, instructions);
    m_beamRecoveryPending = false;
}

// ---- Process manager -------------------------------------------------------------

void TrackerWrapper::PauseProcess() {
    GetProcessManager()->PauseProcess();
}

bool TrackerWrapper::PauseProcessAndWaitForMoveAndStable() {
    return GetProcessManager()->PauseProcessAndWaitForMoveAndStable();
}

void TrackerWrapper::ResumeProcess() {
    GetProcessManager()->ResumeProcess(0, 0, 0);
}

bool TrackerWrapper::ActiveProcessIsPaused() const {
    return GetProcessManager()->IsProcessPaused();
}

// Clears the manager without reading the end state, so a caller that needs results must fetch them
// first.
void TrackerWrapper::ClearProcMgr() {
    GetProcessManager()->ClearProcess();
}
