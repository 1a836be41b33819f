#pragma once
// What the ATS-L and ATS drivers share: the idle-connected test, the guard
// their LMF work runs in and its three answers, the hidden window and the
// scan buffers it empties towards the host, the start-up with its twenty
// event connections, their undoing, the ends of the connection, and the
// events both families take the same way. What differs is the family's
// record, and the few operations and handlers a family overrides. The state
// is kept in three parts: the connection's, the target's and the scans'; the
// operations of the connection, the events, the scans and the target are
// declared in role headers included in the class body.
//
// Every event connection is kept as one record per connection; the
// destructor undoes what is still recorded and detaches the sinks, and a
// start undoes those of an earlier start first, so that no event reaches a
// deleted driver and none arrives twice.
//
// Every operation runs its LMF calls inside Guarded: a COM error or an LMF
// exception that the operation does not answer itself is answered there and
// the operation fails, so nothing reaches the tracker service or the event
// loop, where it would end the program.
#include "kestrane/core/tkrstatus.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/drivers/lmfats/lmfatsconnectionpart.h"
#include "kestrane/drivers/lmfats/lmfatsscanpart.h"
#include "kestrane/drivers/lmfats/lmfatstargetpart.h"
#include "kestrane/drivers/lmfcommon/lmfeventconnections.h"
#include "kestrane/drivers/lmfcommon/lmffamilytraits.h"
#include "kestrane/drivers/lmfcommon/lmflevel.h"
#include "kestrane/drivers/lmfcommon/lmfmeasurementmodes.h"
#include "kestrane/drivers/lmfcommon/lmfpointarrival.h"
#include "ulvo/criticalsection.h"
#include "ulvo/modelessdialog.h"
#include "vendor/lmf/connectionpoints.h"
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LmfAtsSinkBase;
struct LmfCameraStyle;
struct LmfMoveStates;
struct LmfReflectorFamily;
class LmfAtsWindowsMessenger;
class RuvavLMF1StartParams;
class TkrData;
class VXIPCloud;
class VXIPScanStripeCloudE57;
struct VXIPScanStripeE57;
struct VXIPScanStripePointE57;

class LmfAtsDriverBase : public TrackerLowLevel,
                         public LmfAtsConnectionPart,
                         public LmfAtsTargetPart,
                         public LmfAtsScanPart {
    DECLARE_DYNAMIC(LmfAtsDriverBase)
public:
    // Where the settings name the Tracker Pilot program.
    static constexpr const char* kTrackerPilotKey = "SOFTWARE\\TrackerPilotATS6xx";

    // The family's record names the window, among all else that differs.
    LmfAtsDriverBase(TrackerLLCallBack* callback, const LmfFamilyTraits& traits);
    ~LmfAtsDriverBase() override;

    // How this driver's family differs from the other LMF families.
    const LmfFamilyTraits& Traits() const { return m_traits; }

    // ---- TrackerLowLevel ------------------------------------------------------

    bool Stop(int endState) override;
    bool TrackerSpecificOpChecks_Cals() override;
    bool ReadPartTemperature(double& value) override;
    TkrStatus& GetTkrStatus() override;
    TkrSystemInfo& GetTkrSystemInfo() override;
    void DisplayTkrStatus() override;
    bool ToggleSendReflectorPositions(bool on) override;
    // Never moves the tracker: it only resets three states.
    bool VelocityDrive(int& horizontal, int& vertical, bool cameraView) override;
    bool EnsureInFrontFace() override;
    bool TogglePowerLock(bool on) override;
    // The battery level truncated and the power-source kind.
    bool FetchControllerData(int& level, int& kind) override;
    bool SendStoredScanData() override;
    bool SendStoredScanDataAll() override;
    // Sends what is stored, as SendStoredScanData; false when nothing is.
    bool HasStoredScanData() override;
    bool GetScanParameters(double& maxPartDeviation, double& threshold, double& rejection,
                           bool& stationaryAtEnd, double& stationaryValue) override;
    bool ConvertXYZToTrackerAngles(const Vector& xyz, Vector& rtp) override;
    bool GetCurrentFace(QString& face) override;
    bool UpdateTkrSystemInfo() override;
    bool IsOKToSend6DProbeModel() override;
    // The controller measures every point itself.
    bool HasDiscreteMeasurementOnController() override { return true; }
    bool CanOnlyDoDiscreteMeasurementOnController() override { return true; }
    bool GetCloudDataSendingPeriod(double& period) override;
    bool GetSysInfo(QStringList& lines) override;
    bool IsLaserWarmedUp() override;
    bool IsOKtoSet3dTargetActive() override;
    void PopAlarmsDlg() override;
    bool GetMeasurementImpedimentList(QString& list) override;
    // The controller's targets, probes and tips in the library; the
    // definition's target selected on the controller, and back.
    bool ReloadMfcrReflectorsAndProbes(bool notify) override;
    bool SetActiveReflector(const Reflector& reflector) override;
    bool SetReflectorParametersViaRemoteMeasCommand(const QString& reflectorName,
                                                    const QString& targetName) override;
    bool DeselectActiveProbeTipByName(const QString& name) override;
    // Makes the controller's reflectorless target the active reflector.
    bool SetInstForSVIMeas() override;

    // ---- Stationary measurement modes -----------------------------------------------

    // The controller's profile of the host's acquisition mode.
    bool SetHardwareAcquisitionMode(int mode) override;
    // Waits, without a time-out, until the point arrived, the lock dropped
    // or a Stop came.
    bool MeasureDiscretePt(double rate, int count, bool onController) override;
    bool CanDoRuvavGoAndMeasure() override { return true; }
    bool RuvavGoAndMeasure(const Vector& target, double seconds, double value) override;
    bool MeasureAllYouCanSee() override;

    // ---- Triggered measurement modes and the level -----------------------------------

    // The custom trigger checks the acquisition's settings against the
    // profile's limits; both triggers start the run and return, the points
    // arriving as events.
    bool MeasureCustomTrigger(int clockSource, int activeLevel, int startStopSource,
                              int clockTransmission, double minimalDelayMs,
                              double internalFrequency, int packetRate, bool noBuffering) override;
    bool MeasureTouchTrigger(int pointLimit) override;
    bool SetExternalTriggerForTMACTouchProbe(bool on) override;
    // The inclination to gravity as the level frame's rotation.
    bool MeasureLevel(Transform& frame, QString& name, QStringList& report) override;
    bool ReadNivel(double& x, double& y, bool& inAccurateRange,
                   bool& outOfMeasurableRange) override;
    void LevelSetUp() override;
    // Switches the monitor on and opens one more monitor window.
    void MonitorLevel(bool resetOptions) override;
    void StopLevelMonitor() override;
    bool ToggleLevelMonitor(bool on, bool& measured) override;
    bool SetLevelMonitorThreshold(double auxiliaryValue, double thresholdDegrees) override;
    bool ResetLevelMonitor() override;
    bool SetLevelCompOn(bool on, bool flag, bool report) override;
    bool SetLevelCompAndReInitIfNeeded(bool on) override;
    bool GetLevelCompStatusAndUpdateButton() override;
    // Two tilts (arc seconds) to the level alarm as one magnitude.
    void ReportLevelTilt(double first, double second);

    // The monitor's operations need firmware 1.1; older firmware is reported.
    bool LevelMonitorFirmwareSupported();
    // Whether the firmware switches the compensation; where the family needs
    // firmware 1.1, older firmware is refused with a box.
    bool LevelCompFirmwareSupported();

    // Each level monitor window MonitorLevel opened, closed when the driver goes.
    std::list<ModelessDialogTracker> m_levelMonitorWindows;

    // ---- Weather and compensations ----------------------------------------------

    // The weather source and the weather, written only while the driver
    // holds the tracker.
    bool SetWeatherSource(int& kind, QString& message) override;
    bool SetWeather(const double& temperature, const double& pressure, const double& humidity,
                    QStringList& lines) override;
    bool ReadWeatherSourceStatus(double& temperature, double& pressure, double& humidity,
                                 QString& source) override;
    void PopMeteoStationDlg() override;
    // Without the tracker nothing is asked and the answer is false.
    bool SelectTkrCompensation(const QString& name) override;

    // ---- The added operation ----------------------------------------------------

    virtual void ShowTPIErrorDescription(int code, const QString& heading, bool quiet);

    // ---- Shared operations ------------------------------------------------------------

    // Selects the controller's first profile of that name; true at once
    // without hardware.
    bool FindLmfMeasurementProfile(const QString& name);
    // A measuring operation's message, caption and text translated by the
    // caller: the host's status and a pause in tool-bar mode, else a box.
    void ShowModeError(const QString& caption, const QString& text);
    // The tracker's horizontal angle, vertical angle (degrees, each in 0 to
    // 360) and distance (metres) of a world point in inches.
    Vector WorldPointToTrackerAngles(const Vector& world);
    // The same of a point's range (inches) and host angles in the tracker's
    // frame.
    static Vector HostToTrackerAngles(const Vector& rtpInches);
    // Drives to a world point (inches) and measures it on the selected
    // reflectorless target; the measured world point (inches) and distance
    // (metres).
    bool MeasureStationaryAtWorldPoint(const Vector& world, double seconds, Vector* measured,
                                       double* distance);
    // The host's point (inches, tracker frame) of an LMF position (x the
    // horizontal angle, y the vertical angle, z the distance in metres).
    static void LmfSphericalToHostXYZ(const Vector& lmf, Vector* out);
    // The scan flags cleared, as every measuring mode starts.
    void ClearScanFlags();
    // The feature scan's flag cleared, which only a family with that scan
    // sets.
    void ClearFamilyScanFlags() { m_bFeatureScanActive = false; }
    // What the shared modes need of this driver.
    LmfModeDriver ModeDriver();

    // Walks the unmet preconditions, clears the flags they name and reports them.
    void ReportLmfMeasurementPreconditions();
    // The battery level (110 on mains power) to the alarms and the host.
    void UpdateLmfPowerSupplyStatus();
    // Whether the inclination sensor's compensation is on; false when not
    // idle-connected or after a reported failure.
    bool GetLmfLevelCompensationState();

    void StopLmfPollTimer();
    // The scratch record to the host as a position update.
    void DeliverCurrentPosition();
    // Has the tracker write its log file and opens its folder when that is a
    // folder here; otherwise one report line says where the file is.
    void GenerateLogFile();

    // The settings in the dialog's terms, and the dialog's answer taken over
    // only on OK.
    LmfAtsSettingsRecord FillSettingsRecord() const;
    void TakeSettingsRecord(int dialogResult, const LmfAtsSettingsRecord& record);

    // ---- The three answers to a failed LMF call ---------------------------------

    // False, with nothing reported, for a null exception object.
    bool ReportLmfException(const lmf::LmfPtr<lmf::ILmfExceptionCOM>& exception, bool lines,
                            double pauseSeconds, bool box);
    void ReportLmfError(const lmf::LmfComError& error, bool box);
    // The four texts untranslated: status, prompt, host error, report.
    void ReportOperationException(const char* status, const char* prompt, const char* error,
                                  const char* report);
    // Runs the operation's LMF work; a COM error or an LMF exception the
    // work leaves unanswered gets its answer here, anything else is logged,
    // and the operation answers false.
    bool Guarded(const char* operation, const std::function<bool()>& work);

    RuvavLMF1StartParams& StartParams() { return *m_pStartParams; }
    LmfAtsWindowsMessenger& Messenger() { return *m_pMessenger; }

    // True while the tracker passes between the LMF and the LAS scanner;
    // one driver runs at a time, so one flag serves both families.
    static bool s_bSwitchingLmfLas;

    // ---- The connection's, the events', the scans' and the target's
    // operations, each in its role header ---------------------------------------
#include "kestrane/drivers/lmfats/lmfatsconnectionops.h"
#include "kestrane/drivers/lmfats/lmfatseventops.h"
#include "kestrane/drivers/lmfats/lmfatsscanops.h"
#include "kestrane/drivers/lmfats/lmfatstargetops.h"

    // ---- Members, in their documented order ---------------------------------
    // The connection's, the target's and the scans' state are the parts'.

    const LmfFamilyTraits& m_traits;
    ModelessDialogTracker m_dialogs;
    lmf::LmfPtr<lmf::LmfTracker> m_pLmfTracker;
    lmf::LmfPtr<lmf::LmfTarget> m_pActiveTarget;
    std::unique_ptr<TkrData> m_pScratchPoint;
    std::unique_ptr<CriticalSectionWrapper> m_pScanLock;
    std::unique_ptr<VXIPCloud> m_pScanCloud;
    std::unique_ptr<VXIPScanStripeCloudE57> m_pStripeCloud;
    std::unique_ptr<LmfAtsWindowsMessenger> m_pMessenger;
    RuvavLMFStatus m_status;
    RuvavLMFSystemInfo m_sysInfo;
    std::unique_ptr<RuvavLMF1StartParams> m_pStartParams;
    // The event connections, each labelled by its row in the start-up's
    // order (1 to 20).
    LmfEventConnections m_adviseCookies;
    // The target sink, which the start makes.
    std::shared_ptr<lmf::EventSink> m_pTargetSink;
    // Up from the first part temperature any of these drivers read, for the
    // whole run: from then on a missing sensor is reported to the alarms.
    static bool s_bPartTemperatureSeen;

protected:
    // What the shared reflector bodies need of this driver; the reload hands
    // in where the first plain reflector's name goes.
    LmfReflectorFamily ReflectorFamily(std::optional<QString>* firstPlainName);
    // The steps the target and tip handlers share.
    void TellHostOfActiveReflector();
    void CheckValidDistance();
    void DropProbeModel();
    // Sends the stored stripes with their poses and a closing empty cloud.
    void SendStripesAndClosingCloud();
    // The base record, the start parameters, the version and the six
    // settings both families keep.
    void StoreSharedRecord(CArchive& ar, BYTE version);
    // Reads what StoreSharedRecord writes and answers the version; a version
    // above `newest` is refused, since what follows it cannot be read.
    BYTE LoadSharedRecord(CArchive& ar, BYTE newest);

private:
    void FollowSelectedProbe(const lmf::LmfPtr<lmf::LmfProbe>& probe);
    bool RunStartUp();
    // Makes the fourteen sinks and joins them, rows 1 to 20.
    void AdviseLmfEventSinks();
    void Advise(int row, const lmf::LmfPtr<lmf::LmfUnknown>& source, const lmf::IID& iid,
                const std::shared_ptr<LmfAtsSinkBase>& sink, bool holdsSink);
    // Undoes the row's connection on the object as it is fetched now.
    void Unadvise(int row, const lmf::LmfPtr<lmf::LmfUnknown>& source);
    // Undoes every recorded connection on the object it was made on and
    // detaches every sink made so far.
    void ReleaseConnections();
};
