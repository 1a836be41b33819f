/*
 * Receives what a driver reports: TrackerLowLevel keeps a bare TrackerLLCallBack pointer and calls
 * these virtuals through it, many of them by way of forwarders with the same or a similar name.
 * The wrapper pointer is the object's one data member, and RunningProcess finds the current
 * process through it. Several parameters are non-const references, so an override can write its
 * answer straight into the driver's own variables. The wrapper has to exist before the callback,
 * and the callback before the driver that is given it.
 */
#pragma once
// The driver callback the tracker wrapper gives every driver it creates.
// Each report goes to the wrapper, through it to the owner (the facade) and
// the program's messenger, to the running process, or to the wrapper's
// messenger window as a posted message or a timer. Points the driver hands
// over for a measurement go to the running process, or to the host by
// tracker type.
#include "kestrane/core/trackerllcallback.h"

// Pointers to these two types are all this header uses, so forward declarations do and its
// includers need not pull in the wrapper's own header.
class RunningProcessLink;
class TrackerWrapper;

// The reports below are marked override, so a signature changed in TrackerLLCallBack stops the
// build here instead of quietly leaving a report unhandled.
class TrackerLLCallBackTW : public TrackerLLCallBack {
public:
    // The wrapper owns the callback; the callback does not own the wrapper.
    explicit TrackerLLCallBackTW(TrackerWrapper* wrapper);
    // Drivers do not own the callback and are not told when it goes, so no driver may report after
    // this has run.
    ~TrackerLLCallBackTW() override;
    // A copy would be a second callback on the same wrapper, outside the ownership the wrapper has
    // over the first, so copying is ruled out.
    TrackerLLCallBackTW(const TrackerLLCallBackTW&) = delete;
    TrackerLLCallBackTW& operator=(const TrackerLLCallBackTW&) = delete;

    TrackerWrapper* GetWrapper() const { return m_wrapper; }

    // Drivers reach this through CallBackCheckTrackerType, because TrackerLowLevel has a virtual
    // CheckTrackerType of its own that asks the driver, not the host.
    bool CheckTrackerType(int& code) override;
    void Stop(const bool& flag) override;
    // The driver's OnDataReady takes no argument and hands over its dataReady member. Since points
    // is a non-const reference, clearing or changing it here changes the driver's own set.
    bool OnDataReady(TkrDataSet& points) override;
    // TrackerLowLevel::SendPosUpdate passes a local copy that dies when the call returns, so
    // anything needed later, such as for a posted message, has to be copied first. Without a
    // rotation the position has already been converted there and must not be converted again.
    void OnPosUpdate(const TkrData& data, bool sendAlways, bool evenWhileMeasuring) override;
    // kind is passed by reference, so a value assigned here is seen by the calling driver.
    void OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind) override;
    void OnMeasurementsForVX(TkrDataSet& points, int kind) override;
    void OnMeasurementLineForVX(Vector& start, Vector& end) override;
    void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) override;
    void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup) override;
    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                          bool advanceGroup) override;
    void OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name,
                     QStringList& notes) override;
    void OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                       QStringList& notes) override;
    void OnSphereForVX(Vector& centre, double radius, QString& name, QStringList& notes) override;
    void OnSlotForVX(Transform& frame, double firstLength, double secondLength, int kind,
                     QString& name, QStringList& notes) override;
    void OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius, QString& name,
                         QStringList& notes) override;
    void OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                      QStringList& notes) override;
    void OnImage(VXIPImage& image) override;
    void ToggleUpdateVXWhenNotMeasuring() override;
    void OnPowerLockStatusChanged() override;
    // The base driver class has no forwarder for the timer calls, so a driver makes them on the
    // callback pointer itself and must check it for null first.
    void SetCheckStatusTimer(const int& ms) override;
    void KillCheckStatusTimer() override;
    void OnBeamValidIFMDistance() override;
    void OnBeamValidADMDistance() override;
    // UpdateBeamState calls this directly when the beam is on a reflector but the distance is not
    // valid; the other three beam reports pass through forwarders.
    void OnBeamOnRetro() override;
    void OnBeamBroken() override;
    void On6DStatusChange(bool is6D) override;
    void OnTargetMismatch() override;
    void AbortProcessDelayed() override;
    bool AbortProcess() override;
    void OnBatteryStatus(const double& sensorLevel, const double& controllerLevel) override;
    void SetPromptText(const QString& text) override;
    // The result tells the driver whether a running process showed the text; SetPromptText and
    // SetBufferText give no such answer.
    bool SetStatusText(const QString& text) override;
    bool SetProgress(int position, int range) override;
    void SetBufferText(const QString& text) override;
    void SetBufferProgress(int position, int range) override;
    void BeepUser(const int& kind) override;
    // The out level comes first here, while the driver's forwarder of the same name takes the
    // warning level first. Both are doubles, so swapped arguments compile without complaint.
    void SetRMSMonitorReading(const double& out, const double& warning, bool dontUse) override;
    // Here the warning level comes first, the reverse of SetRMSMonitorReading. A driver without a
    // callback gets nothing written, so callers should set all three variables beforehand.
    void GetRMSMonitorThresholds(double& warning, double& out, bool& dontUse) override;
    void OnSetVXIRCBeamStateWaiting() override;
    void UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) override;
    void UpdateVXIRCLevelCompStatus(bool on) override;
    void UpdateVXIRCStatusFlag(bool value, int index) override;
    int LockContainer(bool incrementGroup) override;
    int UnLockContainer() override;
    void UpdateVXIRCStatus() override;
    void SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) override;
    void SetBeamBreakBehavior(int behavior) override;
    void SetTrafficLightRed() override;
    void SetTrafficLightYellow() override;
    void SetTrafficLightIFM() override;
    void SetTrafficLightADM() override;
    void ResetStatusPollCount() override;
    void SetWeatherSourceLight() override;
    bool RestartTracker() override;
    bool GoHome(double homeArgument) override;
    // The driver's forwarder is named CallBackADMSearchLock, since TrackerLowLevel::ADMSearchLock
    // is the search the driver itself carries out.
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override;
    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status, bool showMeasuring) override;
    int GetTrackerType() override;
    Transform GetTkrToWorld() override;
    bool IsAreaScanAcquisition() override;
    bool IsLineScanAcquisition() override;
    bool IsOtherScanAcquisition() override;
    QString GetWorkingDirectory() override;
    void OnSaveSettings() override;
    QString GetAName(const QString& prompt) override;
    bool IsSendMeasWithUpdateSet() override;
    bool IsRunWithoutHardwareSet() override;
    int GetUserInteractionMode() override;
    Vector GetClosureBaseline() override;
    void Remove6DTargetModel() override;
    bool IsTrackerMeasuring() override;
    void Program4ButtonRemote(const QString& program) override;
    void ProgramRuvavScannerButtons(const QString& program) override;
    void ProgramAPIButton(const QString& program) override;
    void OnReportDataAvailable(const QStringList& lines) override;
    bool SelectMeasureProfileByName(const QString& profileName, QString& message) override;
    bool RemoveMeasureProfileByName(const QString& profileName, QString& message) override;
    bool SetMeasProfileQuickSelectFromName(const QString& profileName, const int& index) override;
    bool GetPtUsingVXIPParamsAndSendToVX() override;
    bool PauseProcessAndWaitForStable() override;
    void ResumeActiveProcess() override;
    bool GetCurrentScanRegions(ScanRegions& regions) override;
    bool SetCurrentScanRegions(const ScanRegions& regions) override;
    bool GetCurrentScanLines(ScanPolyLines& lines) override;
    bool SetCurrentScanLines(const ScanPolyLines& lines) override;
    void SetLevelCompButtonStatus(bool on, bool enabled) override;
    void OnAutomationData(const TkrData& data) override;
    void OnTriggerButtonPressed() override;
    void OnTriggerButton1Pressed() override;
    void OnTriggerButton2Pressed() override;
    void OnTriggerButton3Pressed() override;
    void OnTriggerButton4Pressed() override;
    void OnRuvavScannerButton1Pressed() override;
    void OnRuvavScannerButton2Pressed() override;
    void OnRuvavScannerButton3Pressed() override;
    void OnRuvavScannerButton4Pressed() override;
    // Unlike the trigger and Ruvav button events above, the three API button events have no
    // forwarder in the base driver class.
    void OnAPIButtonEvent1() override;
    void OnAPIButtonEvent2() override;
    void OnAPIButtonEvent3() override;
    void OnMfcrRetrosReloaded(QStringList& reflectorNames) override;
    void SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                         const QString& targetName) override;
    void SetActiveTargetToMatchActiveReflector(bool flag) override;
    void SetWeatherFromSource() override;
    void SetGetWeatherTimer(const int& ms) override;
    void KillGetWeatherTimer() override;
    bool SpareEntry() override;
    void UpdateTrackingStatus() override;
    void OnScanEnded() override;

private:
    // The process the wrapper's manager runs, or null.
    RunningProcessLink* RunningProcess() const;

    // Borrowed, not owned, so the destructor must not delete it. The class declares no setter; the
    // wrapper is given at construction.
    TrackerWrapper* m_wrapper;
};
