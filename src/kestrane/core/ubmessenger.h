#pragma once
// The channel through which the tracker service reports events, measured
// results and questions to the program that uses it. The program derives
// from it and overrides what it needs; the base forms below do nothing, or
// answer neutrally, so the service runs without a program behind it. The
// base itself drives the operator's beam-state lights.
#include "framework/object.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class CObArray;
class ScanPolyLines;
class ScanRegions;
class SmallTrafficLightStaticCtrl;
class TkrData;
class TkrDataSet;
class TrafficLightStaticCtrl;
// Host packets; they come with the host link.
class VXIPCloud;
class VXIPImage;
class VXIPScanStripeCloud;
class VXIPScanStripeCloudE57;

class UBMessenger : public CObject {
public:
    // Beam states, as OnBeamBreak .. OnBeamSetADM set them.
    enum BeamState { BeamBroken = 0, BeamReturned = 1, BeamIFMDistance = 2, BeamADMDistance = 3 };

    UBMessenger();
    ~UBMessenger() override;
    UBMessenger(const UBMessenger&) = delete;
    UBMessenger& operator=(const UBMessenger&) = delete;

    // The program's lights; the messenger does not own them and stops using
    // one once its window deletes it.
    void InitTrafficLight(TrafficLightStaticCtrl* light);
    void InitSmallTrafficLight(SmallTrafficLightStaticCtrl* light);
    void InitSmallAuxTrafficLight(SmallTrafficLightStaticCtrl* light);

    // Each sets the beam state, switches both beam lights that are present
    // (red, yellow, green, green by ADM) and then calls OnBeamStatusUpdate.
    void OnBeamBreak();
    void OnBeamReturn();
    void OnBeamSetIFM();
    void OnBeamSetADM();
    // Repeats the one of the four above that matches the stored beam state.
    void SetTrafficLight();

    // The weather-source light, when present.
    void OnSmallAuxLightGreen();
    void OnSmallAuxLightRed();
    void OnSmallAuxLightYellow();

    virtual Transform GetTkrToWorking();
    virtual Transform GetTkrToWorld();
    virtual int GetUserInteractionMode();
    virtual void StopVXMeasurement();
    virtual void OnAutomationData(const TkrData& data);
    virtual void OnTriggerButtonPressed();
    virtual void OnTriggerButton1Pressed();
    virtual void OnTriggerButton2Pressed();
    virtual void OnTriggerButton3Pressed();
    virtual void OnTriggerButton4Pressed();
    virtual void OnRuvavScannerButton1Pressed();
    virtual void OnRuvavScannerButton2Pressed();
    virtual void OnRuvavScannerButton3Pressed();
    virtual void OnRuvavScannerButton4Pressed();
    virtual void OnAPIButtonEvent1();
    virtual void OnAPIButtonEvent2();
    virtual void OnAPIButtonEvent3();
    virtual void OnMfcrRetrosReloaded(QStringList& reflectorNames);
    virtual void OnActiveReflectorChanged(const QString& reflectorName);
    virtual void SetActiveReflectorAndTargetInUI(const QString& reflectorName,
                                                 const QString& targetName);
    virtual void SetActiveTargetToMatchActiveReflector(bool flag);
    virtual void OnPowerLockStatusChanged();
    virtual void OnPosUpdate(const TkrData& data, bool sendAlways);
    virtual void OnMeasurementForVX(const Vector& dhv, bool dontUse, const Transform& frame,
                                    const float& temperature, const float& pressure,
                                    const float& humidity, const int& kind);
    virtual void OnMeasurementsForVX(const TkrDataSet& points, const float& radialOffset,
                                     const float& planarOffset, const float& temperature,
                                     const float& pressure, const float& humidity, int kind);
    virtual void OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup);
    virtual void OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes, bool advanceGroup);
    virtual void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                                  bool advanceGroup);
    virtual void OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name,
                             QStringList& notes);
    virtual void OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                               QStringList& notes);
    virtual void OnSphereForVX(Vector& centre, double radius, QString& name, QStringList& notes);
    virtual void OnSlotForVX(Transform& frame, double firstLength, double secondLength, int kind,
                             QString& name, QStringList& notes);
    virtual void OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius,
                                 QString& name, QStringList& notes);
    virtual void OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                              QStringList& notes);
    virtual void OnImage(VXIPImage& image);
    virtual void OnReportDataAvailable(const QStringList& lines);
    virtual void OnBeamResetInitiated();
    virtual void OnBeamResetComplete();
    virtual void OnBeamStatusUpdate();
    virtual void SetVXIRCMeasureStoppedAndUpdateBeamState();
    virtual void OnBatteryStatus(const double& sensorLevel, const double& controllerLevel);
    virtual void UpdateVXIRCStatus();
    virtual void UpdateVXIRCLevelCompStatus(bool on);
    virtual void UpdateVXIRCStatusFlag(bool value, int index);
    virtual int LockContainer(bool incrementGroup);
    virtual int UnLockContainer();
    virtual void OnMeasurementLineForVX(Vector& start, Vector& end);
    virtual void OnSetVXIRCBeamStateWaiting();
    virtual void UpdateVXIRCStatusErrorMsg(const QString& message, bool isError);
    virtual void SendAutoHomingNotificationToVXIRC(bool homing);
    virtual void SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring);
    virtual void On6DStatusChange(bool is6D);
    virtual bool SetActiveTargetByName(const QString& targetName);
    virtual QString GetWorkingDirectory();
    virtual void OnSaveSettings();
    virtual QString GetInstrumentIdentificationFromHighLevel();
    virtual QString GetAName(const QString& prompt);
    virtual bool IsSendMeasWithUpdateSet();
    virtual bool IsRunWithoutHardwareSet();
    virtual void Remove6DTargetModel();
    virtual void Program4ButtonRemote(const QString& program);
    virtual void ProgramRuvavScannerButtons(const QString& program);
    virtual void ProgramAPIButton(const QString& program);
    // The base empties message and answers false.
    virtual bool SelectMeasureProfileByName(const QString& profileName, QString& message);
    virtual bool RemoveMeasureProfileByName(const QString& profileName, QString& message);
    virtual bool SetMeasProfileQuickSelectFromName(const QString& profileName, const int& index);
    virtual bool GetPtUsingVXIPParamsAndSendToVX();
    virtual bool GetCurrentScanRegions(ScanRegions& regions);
    virtual bool SetCurrentScanRegions(const ScanRegions& regions);
    virtual bool GetCurrentScanLines(ScanPolyLines& lines);
    virtual bool SetCurrentScanLines(const ScanPolyLines& lines);
    virtual void OnTrackingStatus();
    virtual void SetLevelCompButtonStatus(bool on, bool enabled);
    virtual void OnProcessStarted();
    virtual void OnProcessStopped();

protected:
    QPointer<TrafficLightStaticCtrl> m_trafficLight;
    QPointer<SmallTrafficLightStaticCtrl> m_smallTrafficLight;
    QPointer<SmallTrafficLightStaticCtrl> m_smallAuxTrafficLight;
    int m_beamState = BeamBroken;
};
