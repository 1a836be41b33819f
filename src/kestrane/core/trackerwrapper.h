#pragma once
// The tracker service behind the facade: it owns the current instrument
// driver, the driver's callback, the hidden messenger window with the
// service's timers, the active-process manager, the remote reset positions
// and the weather parameters, and keeps the RMS monitor's settings. Calls
// from the program go down through it to the driver; the driver's reports
// come up through the callback and are relayed to the owner's messenger.
//
// Lengths are metres, as the drivers report them; the facade converts to
// and from inches. Position updates sent to the host are inches.
//
// The forwards to the driver and the relays to the host are declared in
// role headers included in the class body.
#include "framework/grid/gridtypes.h"
#include "framework/object.h"
#include "framework/types.h"
#include "kestrane/base/tkrprocessendstate.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapperlink.h"
#include "ulvo/modelessdialog.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class ActiveProcessManager;
class ProcessManagerLink;
class CObArray;
class DRMSMonitor;
class DriveInstructions;
class MAcquisition;
class MSinglePt;
class Reflector;
class ReflectorWrapper;
class RemoteIFMReset;
class RemoteIFMResetSet;
class ScanPolyLines;
class ScanRegions;
class TkrData;
class TkrDataSet;
class TkrStartParams;
class TkrWeatherParams;
class TrackerLLCallBack;
class TrackerLLCallBackTW;
class TrackerLowLevel;
class TrackerWrapperOwner;
class TWWindowsMessenger;
class UBMessenger;
class UBProcessor;
class VectorArray;
class VXIPCloud;
class VXIPImage;
class VXIPScanStripeCloud;
class VXIPScanStripeCloudE57;
class WeatherMan;

class TrackerWrapper : public CObject, public TrackerWrapperLink {
    DECLARE_DYNCREATE(TrackerWrapper)
public:
    // Timers of the messenger window.
    static constexpr UINT_PTR kWeatherTimer = 32780;
    static constexpr UINT_PTR kPositionTimer = 32781;
    static constexpr UINT_PTR kBeamStateTimer = 32782;
    static constexpr UINT kBeamStatePeriodMs = 200;

    // RMS monitor defaults: 0.0005 in and 0.0015 in.
    static constexpr int kRMSDecimalPlaces = 4;
    static constexpr double kRMSWarningLimit = 1.27e-05;
    static constexpr double kRMSOutLimit = 3.81e-05;

    static constexpr BYTE kRecordVersion = 4;

    // The simulator as first driver, the own callback, a new process
    // manager; no messenger window yet.
    TrackerWrapper();
    // Stops the position timer, then deletes the driver, its callback, a
    // held process, the process manager and the messenger window, the remote
    // positions, the remote reset acquisition and the weather parameters.
    ~TrackerWrapper() override;
    TrackerWrapper(const TrackerWrapper&) = delete;
    TrackerWrapper& operator=(const TrackerWrapper&) = delete;

    // ---- Ownership and driver ------------------------------------------

    // The current driver; null for the tracker types that have none.
    TrackerLowLevel* GetDriver() const { return m_driver.get(); }
    int GetTrackerType() const { return m_trackerType; }
    // Deletes the old driver first, then stores make(callback) (null for the
    // types without a driver) and sets the tracker type. Timers, the window,
    // the remote positions and the weather parameters stay. Refused (false,
    // nothing changes) while the driver is in use.
    bool ReplaceDriver(const std::function<TrackerLowLevel*(TrackerLLCallBack*)>& make,
                       int trackerType);
    // A process is held, or a wait runs: a driver call or a process step is
    // then suspended below the caller and still uses the driver.
    bool IsDriverInUse() const;
    TrackerLLCallBackTW* GetCallBack() const { return m_callback.get(); }
    TWWindowsMessenger* GetWindowsMessenger() const { return m_messenger.get(); }
    // The manager of the running process; made and known only in the
    // wrapper's process file, reached elsewhere through its link.
    ActiveProcessManager* GetProcessManager() const;
    ProcessManagerLink* GetProcessLink() const { return m_processManager.get(); }

    // The facade; not owned.
    void SetOwner(TrackerWrapperOwner* owner) { m_owner = owner; }
    TrackerWrapperOwner* GetOwner() const { return m_owner; }
    // The owner's messenger; null without an owner.
    UBMessenger* GetHostMessenger() const;

    // Set at each start-up.
    QString GetTrackerDescription() const { return m_trackerDescription; }
    QString GetHostIdentification() const { return m_hostIdentification; }

    RemoteIFMResetSet* GetRemoteResetSet() const { return m_remoteResets.get(); }
    MSinglePt* GetRemoteResetAcquisition() const { return m_remoteResetAcquisition.get(); }
    bool GetUseNearestRemote() const { return m_useNearestRemote; }
    void SetUseNearestRemote(bool on) { m_useNearestRemote = on; }
    bool IsBeamRecoveryPending() const { return m_beamRecoveryPending; }

    // Units, the driver (a default driver base's record when there is no
    // driver, so the layout never changes), the remote positions, the
    // remote reset acquisition, then version byte 4 and the own fields. A
    // record that fails to load leaves the wrapper as it was.
    void Serialize(CArchive& ar) override;

    virtual void ShowTrackerStatus();
    virtual void ShowTrackerUtilities();

    // ---- Status --------------------------------------------------------

    // The driver is busy, or a process is held.
    bool IsBusy();
    // Only the wrapper's own background work runs: a poll of its position,
    // beam-state or weather timer has begun and not yet returned, and no
    // process is held. That work nobody asked for, and it ends by itself.
    bool IsBusyWithOwnWorkOnly() const;
    // A process is held.
    bool HoldsProcess() const;
    // The timers' work runs between these.
    void BeginOwnWork() { ++m_ownWork; }
    void EndOwnWork() { --m_ownWork; }
    // A measurement or a position poll runs.
    bool IsMeasuring() const { return m_measuring || m_polling; }
    bool ValidDist();
    bool ValidIFMDist();
    // The acquisition of the running process: an area, nova or perimeter
    // scan; a line scan; the third is always false.
    bool IsAreaScanAcquisition();
    bool IsLineScanAcquisition();
    bool IsOtherScanAcquisition();
    bool TkrHasA6DReflector();
    bool TkrHasAMfcrReflector();
    int GetUserInteractionMode();

    // ---- Reflectors and remote positions ---------------------------------

    bool GetActiveReflector(Reflector& out);
    QString GetActiveReflectorName();
    bool SetActiveReflectorByName(const QString& name);
    void SetActiveReflectorAndTargetInUI(const QString& reflectorName, const QString& targetName);
    void SetActiveTargetToMatchActiveReflector(bool flag);
    void OnMfcrRetrosReloaded(QStringList& reflectorNames);
    bool IsActiveTarget6D() override;

    void AddRemotePt(const RemoteIFMReset& position);
    bool RemoveRemotePt(const QString& name);
    bool IsARemoteHomeSet() const;
    bool SetActiveRemote(const QString& name);
    QString GetActiveRemoteName() const;
    void ClearRemoteResetDefs(UBProcessor* processor);
    // Lets the operator edit a copy of the positions; OK puts the copy in
    // place (true). Defined beside its dialog
    // (checks/trackerwrapper_remoteresets.cpp).
    bool EditRemoteResetDefinitions(UBProcessor* processor);

    // ---- RMS monitor -----------------------------------------------------

    // Opens the monitor window with the stored settings unless it is open.
    void PopRMSMonitor();
    // Closes the open monitor, keeping its settings, else opens it.
    void ToggleRMSMonitor();
    // Opens the monitor when it was open at the last shutdown.
    void ReopenRMSMonitor();
    // Open also while hidden (tool-bar mode, minimised): the window records
    // unseen. The operations below act on an open window and on the stored
    // settings otherwise.
    bool RMSMonitorIsPopped() const;
    void MinimizeRMSMonitorWindow();
    void RestoreRMSMonitorWindow();
    void ClearRMSMonitor();
    // The text, with the colour its caller shows it in, for the open
    // monitor's message line; that line draws every text in its own colour.
    void UpdateRMSMonitor(const QString& text, COLORREF colour);
    bool ShowRMSInMonitor(double rms) override;
    // Metres.
    void GetRMSMonitorSettings(double& warning, double& out, bool& dontUse);
    void SetRMSMonitorThresholds(const double& out, const double& warning);
    void SetRMSMonitorSettings(const double& warning, const double& out, bool dontUse);
    bool CheckRMSMonitorShutdownState();
    int GetRMSDecimalPlaces() const { return m_rmsDecimalPlaces; }
    void SetRMSDecimalPlaces(int places) { m_rmsDecimalPlaces = places; }
    void SetRMSDontUseOutOfTolerance(bool on) { m_dontUseOutOfTolerance = on; }
    bool RMSMonitorWasOpen() const { return m_rmsMonitorWasOpen; }

    // ---- Other -----------------------------------------------------------

    Vector GetClosureBaseline() const { return m_closureBaseline; }
    QString GetClosureBaselineName() const { return m_closureBaseline.name; }
    void SetClosureBaseline(const QString& name, const Vector& baseline);
    void SetQuietModeSettings(bool quietMode, bool quietModeMin, double quietModeMinVal);
    void BeepUser(const int& kind);
    bool SetLevelCompOn(bool on);
    // Accepts 0 to 2: stores it in the driver's settings, applies it on the
    // driver, and 1 switches the automatic recovery after a beam break on.
    bool SetBeamBreakBehavior(int behavior);
    void InitFor6DBeamRecovery();

    // ---- Running process -------------------------------------------------

    // Stops the running process, else the driver (with the opposite flag).
    // Every call raises the stop event, whatever it found running.
    bool Stop(bool done);
    // The stop event: raised by every stop of the service, whichever road
    // asked for it, and by the operator's Done and Abort on the progress
    // dialog. A wait that a stop should end notes the count as it begins and
    // ends once the count has moved on.
    std::uint64_t StopsRaised() const { return m_stopsRaised; }
    void RaiseStop() { ++m_stopsRaised; }
    // Tracker events for the running process.
    void OnTargetMismatch();
    void AbortProcessDelayed();
    bool AbortProcess();
    // The driver's scan ended by itself; one started without a process
    // measures no more.
    void OnScanEnded();
    bool PauseProcessAndWaitForStable();
    void ShowWaitForLock();

    // ---- Processes: each runs one process object under the modal progress
    // dialog and answers whether the dialog ended with OK. A start the process
    // manager refuses (a process is held already) ends with end state 1 and
    // no dialog ------------------------------------------------------------

    // Creates the messenger window, starts the beam-state poll, runs the
    // start-up process, then sets up weather, position updates and the
    // tracker description whatever the process answered.
    bool StartTracker();
    // Lets the tracker go, waits 2 s and starts it again.
    bool RestartTracker();
    // The process the acquisition's mode asks for, with the caller's
    // processor; refused while a measurement or a position poll runs.
    bool DoMeasurement(MAcquisition* acquisition, UBProcessor* processor,
                       TkrProcessEndState& endState, int iteration,
                       const ProcessEndedBeneathWindow& endedBeneathWindow = {});
    // Starts a continuous temporal scan (acquisition mode 3) without a
    // dialog; a scan running already is stopped first. The scan counts as a
    // measurement until it is stopped (Stop) or the driver's call returns
    // with it over.
    bool DoMeasurementNoUI(MAcquisition* acquisition);
    // The discrete point and the go-and-measure point come with their
    // processes; until then they fail with end state 1. Lengths are metres.
    // The point's processor runs quiet unless confirmOutOfTolerance is set,
    // and quiet below quietModeMinVal unless confirmBelowMinimum is set;
    // returnFace goes to the discrete-point process. Should its dialog end
    // beneath another window's loop, the point is read at the process's end
    // and endedBeneathWindow runs then.
    bool MeasureDiscretePt(TkrProcessEndState& endState, Vector& xyz, Vector& dhv, double& value,
                           int& count, Vector& backXyz, Vector& backDhv, double& backValue,
                           int& backCount, WeatherMan& weather, int samples, double rate,
                           bool onController, bool frontBack, int sendAs, double ppm,
                           bool outlierRejection, double outlierSigma, bool confirmOutOfTolerance,
                           bool confirmBelowMinimum, double quietModeMinVal, bool returnFace,
                           const ProcessEndedBeneathWindow& endedBeneathWindow = {});
    // With the cells of the given acquisition.
    bool MeasureDiscretePt(Vector& xyz, Vector& dhv, double& value, int& count, Vector& backXyz,
                           Vector& backDhv, double& backValue, int& backCount,
                           MSinglePt* acquisition, bool confirmOutOfTolerance,
                           bool confirmBelowMinimum, double quietModeMinVal, bool returnFace);
    bool RuvavGoAndMeasure(TkrProcessEndState& endState, Vector& xyz, Vector& dhv, double& value,
                           int& count, Vector& backXyz, Vector& backDhv, double& backValue,
                           int& backCount, const Vector& target, double seconds, bool frontBack,
                           int sendAs, const ProcessEndedBeneathWindow& endedBeneathWindow = {});
    // Homes with the reflector and the value the driver takes; OK marks the
    // last distance reset as made at home.
    bool Home(const Reflector& reflector, double value);
    // With the active reflector.
    bool Home(double value);
    // Drives to the active remote position (with the use-nearest flag, the
    // stored one nearest the beam first) and locks on there; false without
    // a dialog when no remote position is set.
    bool GoRemote();
    // Drives as the arguments say (metres); a time-out below 1 takes the
    // driver's ADM time-out. On success a target longer than 1 mm goes to
    // the host as a position.
    bool GoTo(TkrProcessEndState& endState, const Vector& target, bool lock, bool waitForLock,
              bool admSearch, bool admDistance, bool pointAtOption, bool searchHere,
              double seedDistance, double searchRadius, int timeOut);
    bool RunDriveProcess(TkrProcessEndState& endState, DriveInstructions& instructions);
    // An ADM search and lock where the beam points, with the driver's values.
    bool ADMResetHere();
    bool ChangeFace();
    // The level frame reaches the caller through the processor; the other
    // arguments are not touched.
    bool MeasureLevel(Transform& frame, QString& name, QStringList& lines, UBProcessor* processor);
    // A modal wait while *flag stays true; false when the operator stopped it.
    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status, bool showMeasuring);
    // Opens the modeless wait window over the running flag, which it shares
    // with the caller; closes it instead when it is open.
    void ModelessWaitForProcessDoneOrUserStop(std::shared_ptr<const bool> running,
                                              const QString& title, const QString& prompt, bool);
    void CloseModelessWaitForProc();
    // The posted beam-break recoveries (WM_APP + 5 and + 6).
    void AutoHomeAfterBeamBreak();
    void AutoSearchAfterBeamBreak();

    // The process manager's operations of the same names.
    void PauseProcess();
    bool PauseProcessAndWaitForMoveAndStable();
    void ResumeProcess();
    bool ActiveProcessIsPaused() const;
    void ClearProcMgr();

    // ---- Lights --------------------------------------------------------

    void SetTrafficLightRed();
    void SetTrafficLightYellow();
    void SetTrafficLightIFM();
    void SetTrafficLightADM();
    // By the driver's weather source: 0 yellow, 1 and 2 green, else red.
    void SetWeatherSourceLight();

    // ---- Button events: posted to the messenger window, relayed to the
    // host when the window handles them -------------------------------------

    void OnTriggerButtonPressed();
    void OnTriggerButton1Pressed();
    void OnTriggerButton2Pressed();
    void OnTriggerButton3Pressed();
    void OnTriggerButton4Pressed();
    void OnRuvavScannerButton1Pressed();
    void OnRuvavScannerButton2Pressed();
    void OnRuvavScannerButton3Pressed();
    void OnRuvavScannerButton4Pressed();
    void OnAPIButtonEvent1();
    void OnAPIButtonEvent2();
    void OnAPIButtonEvent3();
    // Run by the messenger window for the messages the wrapper posted to
    // itself: a beam-break recovery, or the host messenger's operation for a
    // button. False for any other message.
    bool OnWindowMessage(UINT message);

    // Beam-break recovery: posts the recovery that the driver's beam-break
    // behaviour asks for, when the driver's automatic recovery is on.
    void AutoIFM();

    // ---- Weather, timers and polls ----------------------------------------

    // Creates the messenger window unless it exists; false when that fails.
    bool EnsureMessengerWindow();
    void SetCheckStatusTimer(const int& ms);
    void KillCheckStatusTimer();
    void SetGetWeatherTimer(const int& ms);
    void KillGetWeatherTimer();
    // Stores the flag in the driver and starts the position timer, or has
    // the driver stream positions itself, by tracker type.
    void SetUpdateVXWhenNotMeasuring(bool on);
    // 1000 / the driver's update rate, in whole milliseconds.
    UINT PositionTimerPeriod() const;

    bool PollPosition(Vector& dhv, bool force);
    bool FastPollPosition(Vector& dhv, bool force);
    bool LookForTarget(const Vector& target);

    bool ReadWeather(double& temperature, double& pressure, double& humidity, QString& source);
    bool ReadWeather(WeatherMan& weather, QString& source);
    TkrWeatherParams GetWeatherParams();
    bool RefreshWeatherParams();
    // The caller owns the result.
    TkrWeatherParams* ReadWeatherParams();
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& lines);
    void SetWeatherFromSource();
    void ShowCurrentWeatherValuesAndSource();
    void PopAlarmsDlg();
    // The weather source dialog; after OK the driver's manual values are
    // applied (not on tracker type 4). The driver's weather-set-up flag is
    // up for as long as this runs.
    void WeatherSetUp();
    // The dialog comparing the stored weather reading with fresh ones.
    void ShowCurrentWeatherInfoAndDeltas();

    // The timer ticks of the messenger window.
    void OnPositionTimer();
    // A beam state the beam-state timer has not acted on yet.
    void OnBeamStateChanged(int state);

    // ---- The forwards to the driver and the host relays, each in its role
    // header ----------------------------------------------------------------
#include "kestrane/core/trackerwrapper_forwards.h"
#include "kestrane/core/trackerwrapper_hostrelays.h"

private:
    // A report from the driver that finds no owner to pass it to is logged.
    static void LogWithoutOwner(const char* report);
    // The process manager the wrapper owns through its link.
    static std::unique_ptr<ProcessManagerLink> MakeProcessManager();
    // The open monitor window, else null.
    DRMSMonitor* RMSMonitor() const;
    // The progress dialog over the held process; true when it ended with OK.
    // endedBeneathWindow runs should the dialog end beneath another window's loop.
    bool RunProgressDialog(const std::function<void(bool ok)>& endedBeneathWindow = {});
    // Common runner: the dialog over a started process, its end state
    // (when asked for), the process deleted. A start the manager refused
    // ends with end state 1 and no dialog.
    bool RunStartedProcess(bool started, TkrProcessEndState* endState);
    // The end of a point measurement: the dialog over the started process,
    // its point (and the back face's), the end state, the distance brought
    // back and the position timer restarted unless the type keeps it off.
    // The point is read once, at the process's end (endedBeneathWindow).
    bool FinishPointProcess(bool started, bool frontBack, Vector& xyz, Vector& dhv, double& value,
                            Vector& backXyz, Vector& backDhv, double& backValue,
                            TkrProcessEndState& endState, bool positionTimerOff,
                            const ProcessEndedBeneathWindow& endedBeneathWindow = {});
    // The measurement operations whose process object comes with a later
    // acquisition: the message, end state 1, false.
    bool NoProcessObject(TkrProcessEndState* endState);

    void PostToWindow(UINT message);
    // Timers need the window: before it exists they are not started.
    void SetWindowTimer(UINT_PTR id, int ms);
    void RestartPositionTimer();
    // One of the driver's polls: refused while measuring (but on types 8
    // and 13); a successful one becomes the driver's last good position.
    bool RunPoll(bool (TrackerLowLevel::*poll)(Vector&, bool), Vector& dhv, bool force);
    // The driver's internal or external weather source, read into its stored
    // values and copied to weather, its ranges checked; values marked to be
    // taken as they stand are copied unread and unchecked.
    bool ReadWeatherSource(bool (TrackerLowLevel::*read)(double&, double&, double&, QString&),
                           WeatherMan TrackerLowLevel::*stored, WeatherMan& weather,
                           QString& source);
    // The driver's SetWeather with values that air can be; refused
    // otherwise, so an impossible atmosphere never reaches the tracker.
    bool ApplyWeather(double temperature, double pressure, double humidity, QStringList& lines);
    // The driver's alarm ranges; their verdict does not change a reading.
    void CheckWeatherRanges(double temperature, double pressure, double humidity);
    // The process manager's tracker event, when a process runs.
    void TrackerEvent(int code);
    void LoadRecord(CArchive& ar);
    void StoreRecord(CArchive& ar);
    void SerializeDriverRecord(CArchive& ar);

    // Members, in their documented order.
    std::unique_ptr<ProcessManagerLink> m_processManager;
    ModelessDialogTracker m_waitDialogTracker;
    QString m_trackerDescription;
    QString m_hostIdentification;
    bool m_useNearestRemote = false;
    TrackerWrapperOwner* m_owner = nullptr;
    bool m_beamRecoveryPending = false;
    std::unique_ptr<TrackerLowLevel> m_driver;
    std::unique_ptr<TrackerLLCallBackTW> m_callback;
    std::unique_ptr<TWWindowsMessenger> m_messenger;
    std::unique_ptr<RemoteIFMResetSet> m_remoteResets;
    std::unique_ptr<MSinglePt> m_remoteResetAcquisition;
    VectorNamed m_closureBaseline;
    bool m_measuring = false;
    bool m_polling = false;
    // How deep the timers' own work runs (a host request may run within it).
    int m_ownWork = 0;
    std::uint64_t m_stopsRaised = 0;
    std::unique_ptr<TkrWeatherParams> m_weatherParams;
    int m_trackerType = kTypeSimulator;
    ModelessDialogTracker m_rmsMonitorTracker;
    int m_rmsDecimalPlaces = kRMSDecimalPlaces;
    double m_rmsWarningLimit = kRMSWarningLimit;
    double m_rmsOutLimit = kRMSOutLimit;
    bool m_dontUseOutOfTolerance = false;
    bool m_rmsMonitorWasOpen = false;
};
