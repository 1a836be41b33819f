#pragma once
// The program's side of the tracker service's report channel: buttons on the
// tracker, its scanner and its probe, reflector changes, position updates,
// points and fitted geometry a driver hands over outside a measurement, and
// the state the host's tracker toolbar shows. Each report becomes an action
// of the program's single objects (instrument, main dialog, profile store,
// remotes, audible feedback), reached through the application's link; the
// messenger keeps no state of its own.
//
// Without an instrument each call that needs one is logged, sends nothing
// and answers false where it answers.
//
// Units: the tracker service hands lengths in metres; everything that goes
// to the instrument is inches.
#include "kestrane/core/ubmessenger.h"

class VXInstBase;
class VXIRCStatusTracker;
class VXTrackerLink;

class TkrUBMessenger : public UBMessenger {
public:
    TkrUBMessenger();
    ~TkrUBMessenger() override;

    Transform GetTkrToWorking() override;
    Transform GetTkrToWorld() override;
    int GetUserInteractionMode() override;
    void StopVXMeasurement() override;
    void OnTriggerButtonPressed() override;
    void OnTriggerButton1Pressed() override;
    void OnTriggerButton2Pressed() override;
    void OnTriggerButton3Pressed() override;
    void OnTriggerButton4Pressed() override;
    void OnRuvavScannerButton1Pressed() override;
    void OnRuvavScannerButton2Pressed() override;
    void OnRuvavScannerButton3Pressed() override;
    void OnRuvavScannerButton4Pressed() override;
    void OnAPIButtonEvent1() override;
    void OnAPIButtonEvent2() override;
    void OnAPIButtonEvent3() override;
    void OnMfcrRetrosReloaded(QStringList& reflectorNames) override;
    void OnActiveReflectorChanged(const QString& reflectorName) override;
    void SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                         const QString& targetName) override;
    void SetActiveTargetToMatchActiveReflector(bool flag) override;
    void OnPowerLockStatusChanged() override;
    void OnPosUpdate(const TkrData& data, bool sendAlways) override;
    void OnMeasurementForVX(const Vector& dhv, bool dontUse, const Transform& frame,
                            const float& temperature, const float& pressure, const float& humidity,
                            const int& kind) override;
    void OnMeasurementsForVX(const TkrDataSet& points, const float& radialOffset,
                             const float& planarOffset, const float& temperature,
                             const float& pressure, const float& humidity, int kind) override;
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
    // The outline points take the instrument's length scale as the frame's
    // origin does, so the outline stays in its plane.
    void OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                      QStringList& notes) override;
    void OnImage(VXIPImage& image) override;
    void OnReportDataAvailable(const QStringList& lines) override;
    void OnBeamResetInitiated() override;
    void OnBeamResetComplete() override;
    void OnBeamStatusUpdate() override;
    void SetVXIRCMeasureStoppedAndUpdateBeamState() override;
    void OnBatteryStatus(const double& sensorLevel, const double& controllerLevel) override;
    void UpdateVXIRCStatus() override;
    void UpdateVXIRCLevelCompStatus(bool on) override;
    void UpdateVXIRCStatusFlag(bool value, int index) override;
    int LockContainer(bool incrementGroup) override;
    int UnLockContainer() override;
    void OnMeasurementLineForVX(Vector& start, Vector& end) override;
    void OnSetVXIRCBeamStateWaiting() override;
    void UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) override;
    void SendAutoHomingNotificationToVXIRC(bool homing) override;
    void SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) override;
    bool SetActiveTargetByName(const QString& targetName) override;
    QString GetWorkingDirectory() override;
    void OnSaveSettings() override;
    QString GetInstrumentIdentificationFromHighLevel() override;
    QString GetAName(const QString& prompt) override;
    bool IsSendMeasWithUpdateSet() override;
    bool IsRunWithoutHardwareSet() override;
    void Remove6DTargetModel() override;
    void Program4ButtonRemote(const QString& program) override;
    void ProgramRuvavScannerButtons(const QString& program) override;
    void ProgramAPIButton(const QString& program) override;
    bool SelectMeasureProfileByName(const QString& profileName, QString& message) override;
    bool RemoveMeasureProfileByName(const QString& profileName, QString& message) override;
    bool SetMeasProfileQuickSelectFromName(const QString& profileName, const int& index) override;
    bool GetPtUsingVXIPParamsAndSendToVX() override;
    bool GetCurrentScanRegions(ScanRegions& regions) override;
    bool SetCurrentScanRegions(const ScanRegions& regions) override;
    bool GetCurrentScanLines(ScanPolyLines& lines) override;
    bool SetCurrentScanLines(const ScanPolyLines& lines) override;
    void OnTrackingStatus() override;
    void SetLevelCompButtonStatus(bool on, bool enabled) override;
    void OnProcessStarted() override;
    void OnProcessStopped() override;

private:
    // The program's tracker instrument, or null after logging that what
    // needs it found none (no program is running, or it has shut down).
    static VXTrackerLink* Link(const char* what);
    static VXInstBase* Instrument(const char* what);
    // Sends one geometry packet on the instrument's socket; a failed send
    // goes to the log.
    static void SendGeometry(CObject& packet);
    static void RunRemoteButton(int kind, int button);
    static void EditRemote(int kind, const QString& title);
};
