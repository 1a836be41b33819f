#pragma once
// The interface through which a driver reports: measured points and
// features for the host, beam and status changes, texts and progress for
// the running process, timers, and questions to the program. A driver
// never reaches the tracker wrapper or the host otherwise. The wrapper
// gives every driver the same implementation, which routes each report to
// the wrapper, the facade, the running process or the program's messenger.
//
// Lengths are metres, as the drivers measure them, unless an operation says
// otherwise.
#include "framework/object.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

#include <QString>
#include <QStringList>

class CObArray;
class ScanPolyLines;
class ScanRegions;
class TkrData;
class TkrDataSet;
// Host packets; they come with the host link.
class VXIPCloud;
class VXIPImage;
class VXIPScanStripeCloud;
class VXIPScanStripeCloudE57;

class TrackerLLCallBack : public CObject {
public:
    ~TrackerLLCallBack() override;

    virtual bool CheckTrackerType(int& code) = 0;
    virtual void Stop(const bool& flag) = 0;
    // The points the driver collected for a measurement; true when they
    // were taken.
    virtual bool OnDataReady(TkrDataSet& points) = 0;
    // A position for the host's update stream; sendAlways goes with it to the
    // host, and without evenWhileMeasuring it is dropped while a measurement
    // runs.
    virtual void OnPosUpdate(const TkrData& data, bool sendAlways, bool evenWhileMeasuring) = 0;
    virtual void OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind) = 0;
    virtual void OnMeasurementsForVX(TkrDataSet& points, int kind) = 0;
    virtual void OnMeasurementLineForVX(Vector& start, Vector& end) = 0;
    virtual void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) = 0;
    virtual void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup) = 0;
    virtual void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                                  bool advanceGroup) = 0;
    virtual void OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name,
                             QStringList& notes) = 0;
    virtual void OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                               QStringList& notes) = 0;
    virtual void OnSphereForVX(Vector& centre, double radius, QString& name,
                               QStringList& notes) = 0;
    virtual void OnSlotForVX(Transform& frame, double firstLength, double secondLength, int kind,
                             QString& name, QStringList& notes) = 0;
    virtual void OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius,
                                 QString& name, QStringList& notes) = 0;
    virtual void OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                              QStringList& notes) = 0;
    virtual void OnImage(VXIPImage& image) = 0;
    // Restarts the host's position-update timer at the current rate.
    virtual void ToggleUpdateVXWhenNotMeasuring() = 0;
    virtual void OnPowerLockStatusChanged() = 0;
    virtual void SetCheckStatusTimer(const int& ms) = 0;
    virtual void KillCheckStatusTimer() = 0;
    virtual void OnBeamValidIFMDistance() = 0;
    virtual void OnBeamValidADMDistance() = 0;
    virtual void OnBeamOnRetro() = 0;
    virtual void OnBeamBroken() = 0;
    virtual void On6DStatusChange(bool is6D) = 0;
    virtual void OnTargetMismatch() = 0;
    virtual void AbortProcessDelayed() = 0;
    virtual bool AbortProcess() = 0;
    virtual void OnBatteryStatus(const double& sensorLevel, const double& controllerLevel) = 0;
    virtual void SetPromptText(const QString& text) = 0;
    // Whether a running process showed the text.
    virtual bool SetStatusText(const QString& text) = 0;
    virtual bool SetProgress(int position, int range) = 0;
    virtual void SetBufferText(const QString& text) = 0;
    virtual void SetBufferProgress(int position, int range) = 0;
    virtual void BeepUser(const int& kind) = 0;
    // The driver passes its warning and out limits swapped: out comes first.
    virtual void SetRMSMonitorReading(const double& out, const double& warning, bool dontUse) = 0;
    virtual void GetRMSMonitorThresholds(double& warning, double& out, bool& dontUse) = 0;
    virtual void OnSetVXIRCBeamStateWaiting() = 0;
    virtual void UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) = 0;
    virtual void UpdateVXIRCLevelCompStatus(bool on) = 0;
    virtual void UpdateVXIRCStatusFlag(bool value, int index) = 0;
    virtual int LockContainer(bool incrementGroup) = 0;
    virtual int UnLockContainer() = 0;
    virtual void UpdateVXIRCStatus() = 0;
    virtual void SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) = 0;
    virtual void SetBeamBreakBehavior(int behavior) = 0;
    virtual void SetTrafficLightRed() = 0;
    virtual void SetTrafficLightYellow() = 0;
    virtual void SetTrafficLightIFM() = 0;
    virtual void SetTrafficLightADM() = 0;
    virtual void ResetStatusPollCount() = 0;
    virtual void SetWeatherSourceLight() = 0;
    // Runs the start-up again; false when the tracker could not be started.
    virtual bool RestartTracker() = 0;
    virtual bool GoHome(double homeArgument) = 0;
    virtual bool ADMSearchLock(double radius, double seedDistance, int timeOut) = 0;
    // A modal wait under the progress dialog while *flag stays true; false
    // when the operator stopped it.
    virtual bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title,
                                              const QString& prompt, const QString& status,
                                              bool showMeasuring) = 0;
    virtual int GetTrackerType() = 0;
    virtual Transform GetTkrToWorld() = 0;
    virtual bool IsAreaScanAcquisition() = 0;
    virtual bool IsLineScanAcquisition() = 0;
    virtual bool IsOtherScanAcquisition() = 0;
    virtual QString GetWorkingDirectory() = 0;
    virtual void OnSaveSettings() = 0;
    virtual QString GetAName(const QString& prompt) = 0;
    virtual bool IsSendMeasWithUpdateSet() = 0;
    virtual bool IsRunWithoutHardwareSet() = 0;
    virtual int GetUserInteractionMode() = 0;
    virtual Vector GetClosureBaseline() = 0;
    virtual void Remove6DTargetModel() = 0;
    virtual bool IsTrackerMeasuring() = 0;
    virtual void Program4ButtonRemote(const QString& program) = 0;
    virtual void ProgramRuvavScannerButtons(const QString& program) = 0;
    virtual void ProgramAPIButton(const QString& program) = 0;
    virtual void OnReportDataAvailable(const QStringList& lines) = 0;
    virtual bool SelectMeasureProfileByName(const QString& profileName, QString& message) = 0;
    virtual bool RemoveMeasureProfileByName(const QString& profileName, QString& message) = 0;
    virtual bool SetMeasProfileQuickSelectFromName(const QString& profileName,
                                                   const int& index) = 0;
    virtual bool GetPtUsingVXIPParamsAndSendToVX() = 0;
    // False when no running process waits.
    virtual bool PauseProcessAndWaitForStable() = 0;
    virtual void ResumeActiveProcess() = 0;
    virtual bool GetCurrentScanRegions(ScanRegions& regions) = 0;
    virtual bool SetCurrentScanRegions(const ScanRegions& regions) = 0;
    virtual bool GetCurrentScanLines(ScanPolyLines& lines) = 0;
    virtual bool SetCurrentScanLines(const ScanPolyLines& lines) = 0;
    virtual void SetLevelCompButtonStatus(bool on, bool enabled) = 0;
    virtual void OnAutomationData(const TkrData& data) = 0;
    virtual void OnTriggerButtonPressed() = 0;
    virtual void OnTriggerButton1Pressed() = 0;
    virtual void OnTriggerButton2Pressed() = 0;
    virtual void OnTriggerButton3Pressed() = 0;
    virtual void OnTriggerButton4Pressed() = 0;
    virtual void OnRuvavScannerButton1Pressed() = 0;
    virtual void OnRuvavScannerButton2Pressed() = 0;
    virtual void OnRuvavScannerButton3Pressed() = 0;
    virtual void OnRuvavScannerButton4Pressed() = 0;
    virtual void OnAPIButtonEvent1() = 0;
    virtual void OnAPIButtonEvent2() = 0;
    virtual void OnAPIButtonEvent3() = 0;
    virtual void OnMfcrRetrosReloaded(QStringList& reflectorNames) = 0;
    virtual void SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                                 const QString& targetName) = 0;
    virtual void SetActiveTargetToMatchActiveReflector(bool flag) = 0;
    virtual void SetWeatherFromSource() = 0;
    virtual void SetGetWeatherTimer(const int& ms) = 0;
    virtual void KillGetWeatherTimer() = 0;
    // Keeps its place among the operations; nothing calls it.
    virtual bool SpareEntry() = 0;
    virtual void UpdateTrackingStatus() = 0;
    // A scan the driver runs on its own ended by itself (its point limit,
    // the instrument): it measures no more.
    virtual void OnScanEnded() = 0;

protected:
    TrackerLLCallBack() = default;
};
