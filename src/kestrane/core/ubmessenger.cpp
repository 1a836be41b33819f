/*
 * Supplies the neutral base behaviour of the messenger and the code that keeps the beam lights in
 * step with the stored beam state. A beam event stores its state, switches the beam lights that
 * exist and then calls the virtual OnBeamStatusUpdate, which is where a derived class hears of the
 * change. SetTrafficLight replays that path from the stored state, for instance after a light has
 * been attached. The auxiliary light stands apart from the beam state, and the remaining virtual
 * methods do nothing or return a default value.
 */
#include "kestrane/core/ubmessenger.h"

#include "ulvo/trafficlight.h"

UBMessenger::UBMessenger() = default;

UBMessenger::~UBMessenger() = default;

// Only remembers the light; its colour stays as it is until the next beam event or a call to
// SetTrafficLight. Passing null detaches the current light, since the beam methods test the
// pointer first.
void UBMessenger::InitTrafficLight(TrafficLightStaticCtrl* light) {
    m_trafficLight = light;
}

void UBMessenger::InitSmallTrafficLight(SmallTrafficLightStaticCtrl* light) {
    m_smallTrafficLight = light;
}

void UBMessenger::InitSmallAuxTrafficLight(SmallTrafficLightStaticCtrl* light) {
    m_smallAuxTrafficLight = light;
}

// State first, lights second, notification last: an OnBeamStatusUpdate override that reads
// m_beamState finds the new state there, with the lights already switched. The other three beam
// methods keep this order too.
void UBMessenger::OnBeamBreak() {
    m_beamState = BeamBroken;
    if (m_trafficLight)
        m_trafficLight->SetRed();
    if (m_smallTrafficLight)
        m_smallTrafficLight->SetRed();
    OnBeamStatusUpdate();
}

void UBMessenger::OnBeamReturn() {
    m_beamState = BeamReturned;
    if (m_trafficLight)
        m_trafficLight->SetYellow();
    if (m_smallTrafficLight)
        m_smallTrafficLight->SetYellow();
    OnBeamStatusUpdate();
}

void UBMessenger::OnBeamSetIFM() {
    m_beamState = BeamIFMDistance;
    if (m_trafficLight)
        m_trafficLight->SetGreen();
    if (m_smallTrafficLight)
        m_smallTrafficLight->SetGreen();
    OnBeamStatusUpdate();
}

// Stores a state of its own rather than sharing the one of OnBeamSetIFM, because SetTrafficLight
// can only pick SetGreenADM again if the two greens stay distinguishable.
void UBMessenger::OnBeamSetADM() {
    m_beamState = BeamADMDistance;
    if (m_trafficLight)
        m_trafficLight->SetGreenADM();
    if (m_smallTrafficLight)
        m_smallTrafficLight->SetGreenADM();
    OnBeamStatusUpdate();
}

// Goes through the full beam method, not just the lights, so OnBeamStatusUpdate is called again
// even though the state has not changed. An override of OnBeamStatusUpdate must therefore not call
// SetTrafficLight, or the two would call each other without end. With m_beamState at 2, for
// example, OnBeamSetIFM runs, stores 2 once more and turns the lights green. A value outside 0 to
// 3 matches no case and changes nothing.
void UBMessenger::SetTrafficLight() {
    switch (m_beamState) {
    case BeamBroken:
        OnBeamBreak();
        break;
    case BeamReturned:
        OnBeamReturn();
        break;
    case BeamIFMDistance:
        OnBeamSetIFM();
        break;
    case BeamADMDistance:
        OnBeamSetADM();
        break;
    }
}

// The three auxiliary methods leave m_beamState alone and send no notification, so SetTrafficLight
// cannot bring this light's colour back; whoever attaches a new light has to set it.
void UBMessenger::OnSmallAuxLightGreen() {
    if (m_smallAuxTrafficLight)
        m_smallAuxTrafficLight->SetGreen();
}

void UBMessenger::OnSmallAuxLightRed() {
    if (m_smallAuxTrafficLight)
        m_smallAuxTrafficLight->SetRed();
}

void UBMessenger::OnSmallAuxLightYellow() {
    if (m_smallAuxTrafficLight)
        m_smallAuxTrafficLight->SetYellow();
}

Transform UBMessenger::GetTkrToWorking() {
    return Transform();
}

Transform UBMessenger::GetTkrToWorld() {
    return Transform();
}

int UBMessenger::GetUserInteractionMode() {
    return 0;
}

void UBMessenger::StopVXMeasurement() {}

void UBMessenger::OnAutomationData(const TkrData&) {}

void UBMessenger::OnTriggerButtonPressed() {}

void UBMessenger::OnTriggerButton1Pressed() {}

void UBMessenger::OnTriggerButton2Pressed() {}

void UBMessenger::OnTriggerButton3Pressed() {}

void UBMessenger::OnTriggerButton4Pressed() {}

void UBMessenger::OnRuvavScannerButton1Pressed() {}

void UBMessenger::OnRuvavScannerButton2Pressed() {}

void UBMessenger::OnRuvavScannerButton3Pressed() {}

void UBMessenger::OnRuvavScannerButton4Pressed() {}

void UBMessenger::OnAPIButtonEvent1() {}

void UBMessenger::OnAPIButtonEvent2() {}

void UBMessenger::OnAPIButtonEvent3() {}

void UBMessenger::OnMfcrRetrosReloaded(QStringList&) {}

void UBMessenger::OnActiveReflectorChanged(const QString&) {}

void UBMessenger::SetActiveReflectorAndTargetInUI(const QString&, const QString&) {}

void UBMessenger::SetActiveTargetToMatchActiveReflector(bool) {}

void UBMessenger::OnPowerLockStatusChanged() {}

void UBMessenger::OnPosUpdate(const TkrData&, bool) {}

void UBMessenger::OnMeasurementForVX(const Vector&, bool, const Transform&, const float&,
                                     const float&, const float&, const int&) {}

void UBMessenger::OnMeasurementsForVX(const TkrDataSet&, const float&, const float&, const float&,
                                      const float&, const float&, int) {}

void UBMessenger::OnScannerMeasurementForVX(VXIPCloud&, bool) {}

void UBMessenger::OnLineScannerMeasurementForVX(VXIPScanStripeCloud&, bool) {}

void UBMessenger::OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57&, bool) {}

// name and notes arrive by non-const reference, so an override can alter the caller's strings; the
// base leaves them as they came.
void UBMessenger::OnLineForVX(Vector&, Vector&, unsigned char, QString&, QStringList&) {}

void UBMessenger::OnCircleForVX(Transform&, double, double, QString&, QStringList&) {}

void UBMessenger::OnSphereForVX(Vector&, double, QString&, QStringList&) {}

void UBMessenger::OnSlotForVX(Transform&, double, double, int, QString&, QStringList&) {}

void UBMessenger::OnCylinderForVX(Vector&, Vector&, double, QString&, QStringList&) {}

void UBMessenger::OnPlaneForVX(Transform&, CObArray&, QString&, QStringList&) {}

void UBMessenger::OnImage(VXIPImage&) {}

void UBMessenger::OnReportDataAvailable(const QStringList&) {}

void UBMessenger::OnBeamResetInitiated() {}

void UBMessenger::OnBeamResetComplete() {}

void UBMessenger::OnBeamStatusUpdate() {}

void UBMessenger::SetVXIRCMeasureStoppedAndUpdateBeamState() {}

void UBMessenger::OnBatteryStatus(const double&, const double&) {}

void UBMessenger::UpdateVXIRCStatus() {}

void UBMessenger::UpdateVXIRCLevelCompStatus(bool) {}

void UBMessenger::UpdateVXIRCStatusFlag(bool, int) {}

int UBMessenger::LockContainer(bool) {
    return 0;
}

int UBMessenger::UnLockContainer() {
    return 0;
}

void UBMessenger::OnMeasurementLineForVX(Vector&, Vector&) {}

void UBMessenger::OnSetVXIRCBeamStateWaiting() {}

void UBMessenger::UpdateVXIRCStatusErrorMsg(const QString&, bool) {}

void UBMessenger::SendAutoHomingNotificationToVXIRC(bool) {}

void UBMessenger::SendUnsolicitedMeasurementNotificationToVXIRC(bool) {}

void UBMessenger::On6DStatusChange(bool) {}

bool UBMessenger::SetActiveTargetByName(const QString&) {
    return false;
}

QString UBMessenger::GetWorkingDirectory() {
    return QString();
}

void UBMessenger::OnSaveSettings() {}

QString UBMessenger::GetInstrumentIdentificationFromHighLevel() {
    return QString();
}

QString UBMessenger::GetAName(const QString&) {
    return QString();
}

bool UBMessenger::IsSendMeasWithUpdateSet() {
    return false;
}

bool UBMessenger::IsRunWithoutHardwareSet() {
    return false;
}

void UBMessenger::Remove6DTargetModel() {}

void UBMessenger::Program4ButtonRemote(const QString&) {}

void UBMessenger::ProgramRuvavScannerButtons(const QString&) {}

void UBMessenger::ProgramAPIButton(const QString&) {}

// message is an output only: clearing it keeps text left from an earlier call from being read as
// the reason for this false.
bool UBMessenger::SelectMeasureProfileByName(const QString&, QString& message) {
    message.clear();
    return false;
}

bool UBMessenger::RemoveMeasureProfileByName(const QString&, QString& message) {
    message.clear();
    return false;
}

bool UBMessenger::SetMeasProfileQuickSelectFromName(const QString&, const int&) {
    return false;
}

bool UBMessenger::GetPtUsingVXIPParamsAndSendToVX() {
    return false;
}

// The false matters to the caller, because regions is left untouched and may still hold whatever
// it held before the call. GetCurrentScanLines answers the same way for lines.
bool UBMessenger::GetCurrentScanRegions(ScanRegions&) {
    return false;
}

bool UBMessenger::SetCurrentScanRegions(const ScanRegions&) {
    return false;
}

bool UBMessenger::GetCurrentScanLines(ScanPolyLines&) {
    return false;
}

bool UBMessenger::SetCurrentScanLines(const ScanPolyLines&) {
    return false;
}

void UBMessenger::OnTrackingStatus() {}

void UBMessenger::SetLevelCompButtonStatus(bool, bool) {}

void UBMessenger::OnProcessStarted() {}

void UBMessenger::OnProcessStopped() {}
