/*
 * Passes calls on to two receivers, the host messenger and the owner, and turns button events into
 * window messages. The host relays fetch the messenger anew on each call and, when there is none,
 * return a neutral value or do nothing. The light methods go to m_owner instead and log when it is
 * null. A button event takes two steps: PostToWindow posts a message number, and OnWindowMessage
 * maps such a number through ButtonRelayFor to an operation of the host messenger. The numbers
 * posted and the cases of that switch therefore have to agree.
 */
#include "kestrane/core/trackerwrapper.h"

#include "framework/log.h"
#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackerwrapperowner.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "kestrane/core/ubmessenger.h"

namespace {

// The report fills the gap in a fixed sentence, so "beam broken" is logged as "TrackerWrapper:
// beam broken without an owner." Pass a phrase that reads well there, in Latin-1.
void LogWithoutOwner(const char* report) {
    AppLog::Info(QStringLiteral("TrackerWrapper: %1 without an owner.").arg(QLatin1String(report)));
}

using ButtonRelay = void (UBMessenger::*)();

// The host messenger's operation for a button message, or null.
ButtonRelay ButtonRelayFor(UINT message) {
    // The cases are offsets from WM_APP, which is 0x8000: message 0x8008 gives 8 and so
    // OnTriggerButton1Pressed. The subtraction is unsigned, so a message below WM_APP wraps round
    // to a huge value and ends in the default rather than matching a case by accident.
    switch (message - WM_APP) {
    case 7:
        return &UBMessenger::OnTriggerButtonPressed;
    case 8:
        return &UBMessenger::OnTriggerButton1Pressed;
    case 9:
        return &UBMessenger::OnTriggerButton2Pressed;
    case 10:
        return &UBMessenger::OnTriggerButton3Pressed;
    case 11:
        return &UBMessenger::OnTriggerButton4Pressed;
    case 16:
        return &UBMessenger::OnRuvavScannerButton1Pressed;
    case 17:
        return &UBMessenger::OnRuvavScannerButton2Pressed;
    case 18:
        return &UBMessenger::OnRuvavScannerButton3Pressed;
    case 19:
        return &UBMessenger::OnRuvavScannerButton4Pressed;
    case 20:
        return &UBMessenger::OnAPIButtonEvent1;
    case 21:
        return &UBMessenger::OnAPIButtonEvent2;
    case 22:
        return &UBMessenger::OnAPIButtonEvent3;
    // Offsets without a button, such as 12 to 15, give null, which OnWindowMessage reads as a
    // message it doesn't handle.
    default:
        return nullptr;
    }
}

} // namespace

// ---- Host relays -------------------------------------------------------------

QString TrackerWrapper::GetAName(const QString& prompt) {
    // The empty string returned without a host looks the same to the caller as an empty name from
    // the host.
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetAName(prompt) : QString();
}

// Without a host, lines keeps whatever the caller had in it, so its contents mean something only
// after a true result.
bool TrackerWrapper::GetCurrentScanLines(ScanPolyLines& lines) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetCurrentScanLines(lines) : false;
}

bool TrackerWrapper::GetCurrentScanRegions(ScanRegions& regions) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetCurrentScanRegions(regions) : false;
}

bool TrackerWrapper::GetPtUsingVXIPParamsAndSendToVX() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetPtUsingVXIPParamsAndSendToVX() : false;
}

// With no host the caller gets a default-constructed Transform, and nothing in the result tells it
// apart from one the host supplied.
Transform TrackerWrapper::GetTkrToWorking() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetTkrToWorking() : Transform();
}

Transform TrackerWrapper::GetTkrToWorld() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetTkrToWorld() : Transform();
}

QString TrackerWrapper::GetWorkingDirectory() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetWorkingDirectory() : QString();
}

bool TrackerWrapper::IsRunWithoutHardwareSet() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->IsRunWithoutHardwareSet() : false;
}

bool TrackerWrapper::IsSendMeasWithUpdateSet() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->IsSendMeasWithUpdateSet() : false;
}

// Zero is the answer without a host, and nothing has been locked then. The host is looked up again
// in UnLockContainer, so a lock and its unlock meet at the same messenger only if the lookup gives
// the same one both times.
int TrackerWrapper::LockContainer(bool incrementGroup) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->LockContainer(incrementGroup) : 0;
}

int TrackerWrapper::UnLockContainer() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->UnLockContainer() : 0;
}

// Like the other void relays to the host, this drops the report without a log entry when there is
// no host.
void TrackerWrapper::On6DStatusChange(bool is6D) {
    if (UBMessenger* host = GetHostMessenger())
        host->On6DStatusChange(is6D);
}

void TrackerWrapper::OnAutomationData(const TkrData& data) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnAutomationData(data);
}

void TrackerWrapper::OnBatteryStatus(const double& sensorLevel, const double& controllerLevel) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnBatteryStatus(sensorLevel, controllerLevel);
}

// frame, name and notes are passed on as non-const references, so the host may change the caller's
// own objects. Without a host they stay as they were.
void TrackerWrapper::OnCircleForVX(Transform& frame, double radius, double arcAngle, QString& name,
                                   QStringList& notes) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnCircleForVX(frame, radius, arcAngle, name, notes);
}

void TrackerWrapper::OnCylinderForVX(Vector& axisPoint, Vector& axisDirection, double radius,
                                     QString& name, QStringList& notes) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnCylinderForVX(axisPoint, axisDirection, radius, name, notes);
}

void TrackerWrapper::OnImage(VXIPImage& image) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnImage(image);
}

void TrackerWrapper::OnLineForVX(Vector& start, Vector& end, unsigned char kind, QString& name,
                                 QStringList& notes) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnLineForVX(start, end, kind, name, notes);
}

// stripes is handed over by reference and not copied here, so the host works on the caller's cloud
// and must be done with it, or have its own copy, before the caller lets it go.
void TrackerWrapper::OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                                      bool advanceGroup) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnLineScannerMeasurementE57ForVX(stripes, advanceGroup);
}

void TrackerWrapper::OnLineScannerMeasurementForVX(VXIPScanStripeCloud& stripes,
                                                   bool advanceGroup) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnLineScannerMeasurementForVX(stripes, advanceGroup);
}

void TrackerWrapper::OnMeasurementLineForVX(Vector& start, Vector& end) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnMeasurementLineForVX(start, end);
}

void TrackerWrapper::OnPlaneForVX(Transform& frame, CObArray& points, QString& name,
                                  QStringList& notes) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnPlaneForVX(frame, points, name, notes);
}

void TrackerWrapper::OnPosUpdate(const TkrData& data, bool sendAlways) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnPosUpdate(data, sendAlways);
}

void TrackerWrapper::OnPowerLockStatusChanged() {
    if (UBMessenger* host = GetHostMessenger())
        host->OnPowerLockStatusChanged();
}

void TrackerWrapper::OnReportDataAvailable(const QStringList& lines) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnReportDataAvailable(lines);
}

void TrackerWrapper::OnSaveSettings() {
    if (UBMessenger* host = GetHostMessenger())
        host->OnSaveSettings();
}

void TrackerWrapper::OnScannerMeasurementForVX(VXIPCloud& cloud, bool advanceGroup) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnScannerMeasurementForVX(cloud, advanceGroup);
}

void TrackerWrapper::OnSetVXIRCBeamStateWaiting() {
    if (UBMessenger* host = GetHostMessenger())
        host->OnSetVXIRCBeamStateWaiting();
}

void TrackerWrapper::OnSlotForVX(Transform& frame, double firstLength, double secondLength,
                                 int kind, QString& name, QStringList& notes) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnSlotForVX(frame, firstLength, secondLength, kind, name, notes);
}

void TrackerWrapper::OnSphereForVX(Vector& centre, double radius, QString& name,
                                   QStringList& notes) {
    if (UBMessenger* host = GetHostMessenger())
        host->OnSphereForVX(centre, radius, name, notes);
}

void TrackerWrapper::Program4ButtonRemote(const QString& program) {
    if (UBMessenger* host = GetHostMessenger())
        host->Program4ButtonRemote(program);
}

void TrackerWrapper::ProgramAPIButton(const QString& program) {
    if (UBMessenger* host = GetHostMessenger())
        host->ProgramAPIButton(program);
}

void TrackerWrapper::ProgramRuvavScannerButtons(const QString& program) {
    if (UBMessenger* host = GetHostMessenger())
        host->ProgramRuvavScannerButtons(program);
}

void TrackerWrapper::Remove6DTargetModel() {
    if (UBMessenger* host = GetHostMessenger())
        host->Remove6DTargetModel();
}

// Without a host the result is false and message is untouched, so a caller that shows message
// after a failure should set it beforehand.
bool TrackerWrapper::RemoveMeasureProfileByName(const QString& profileName, QString& message) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->RemoveMeasureProfileByName(profileName, message) : false;
}

bool TrackerWrapper::SelectMeasureProfileByName(const QString& profileName, QString& message) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->SelectMeasureProfileByName(profileName, message) : false;
}

void TrackerWrapper::SendUnsolicitedMeasurementNotificationToVXIRC(bool measuring) {
    if (UBMessenger* host = GetHostMessenger())
        host->SendUnsolicitedMeasurementNotificationToVXIRC(measuring);
}

bool TrackerWrapper::SetCurrentScanLines(const ScanPolyLines& lines) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->SetCurrentScanLines(lines) : false;
}

bool TrackerWrapper::SetCurrentScanRegions(const ScanRegions& regions) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->SetCurrentScanRegions(regions) : false;
}

void TrackerWrapper::SetLevelCompButtonStatus(bool on, bool enabled) {
    if (UBMessenger* host = GetHostMessenger())
        host->SetLevelCompButtonStatus(on, enabled);
}

bool TrackerWrapper::SetMeasProfileQuickSelectFromName(const QString& profileName,
                                                       const int& index) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->SetMeasProfileQuickSelectFromName(profileName, index) : false;
}

void TrackerWrapper::UpdateVXIRCLevelCompStatus(bool on) {
    if (UBMessenger* host = GetHostMessenger())
        host->UpdateVXIRCLevelCompStatus(on);
}

void TrackerWrapper::UpdateVXIRCStatus() {
    if (UBMessenger* host = GetHostMessenger())
        host->UpdateVXIRCStatus();
}

void TrackerWrapper::UpdateVXIRCStatusErrorMsg(const QString& message, bool isError) {
    if (UBMessenger* host = GetHostMessenger())
        host->UpdateVXIRCStatusErrorMsg(message, isError);
}

void TrackerWrapper::UpdateVXIRCStatusFlag(bool value, int index) {
    if (UBMessenger* host = GetHostMessenger())
        host->UpdateVXIRCStatusFlag(value, index);
}

// The host's operation has a different name here, OnTrackingStatus, and takes no status argument.
void TrackerWrapper::UpdateTrackingStatus() {
    if (UBMessenger* host = GetHostMessenger())
        host->OnTrackingStatus();
}

// Reports one measurement with the weather that goes with it. kind is a reference handed on to the
// host, which may change it for the caller.
void TrackerWrapper::OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind) {
    if (RMSMonitorIsPopped())
        ShowRMSInMonitor(GetControllerSamplingRMSErr());
    // The host is looked up after the RMS monitor has been refreshed, so an open monitor shows the
    // new value even when there is no host to report to.
    UBMessenger* host = GetHostMessenger();
    if (!host)
        return;
    // One copy supplies temperature, pressure and humidity, so the three come from the same
    // object. Without a driver the values of a default WeatherMan are sent and the measurement
    // still goes out.
    const WeatherMan internal = m_driver ? m_driver->internalWeather : WeatherMan();
    // The measurement is passed on whatever m_dontUseOutOfTolerance says. The flag only travels
    // with it, and this method makes no tolerance check of its own.
    host->OnMeasurementForVX(dhv, m_dontUseOutOfTolerance, frame, internal.GetTemperature(),
                             internal.GetPressure(), internal.GetHumidity(), kind);
}

// Reports a set of points with the active reflector's size and the weather. Unlike the single
// measurement it leaves the RMS monitor alone, and it doesn't send m_dontUseOutOfTolerance.
void TrackerWrapper::OnMeasurementsForVX(TkrDataSet& points, int kind) {
    UBMessenger* host = GetHostMessenger();
    if (!host)
        return;
    // Starts as a default Reflector, so if GetActiveReflector leaves it alone the default radius
    // is what gets sent.
    Reflector active;
    GetActiveReflector(active);
    // The value sent is the radius, not the diameter. It is narrowed from the Reflector's field to
    // float and fills both size arguments of the host call.
    const float size = static_cast<float>(active.radius);
    const WeatherMan internal = m_driver ? m_driver->internalWeather : WeatherMan();
    host->OnMeasurementsForVX(points, size, size, internal.GetTemperature(), internal.GetPressure(),
                              internal.GetHumidity(), kind);
}

// ---- Lights ------------------------------------------------------------------

void TrackerWrapper::SetTrafficLightRed() {
    // The lights go to the owner, not to the host messenger. A missing owner is logged here,
    // whereas the host relays above stay silent.
    if (m_owner)
        m_owner->OnBeamBreak();
    else
        LogWithoutOwner("beam broken");
}

void TrackerWrapper::SetTrafficLightYellow() {
    if (m_owner)
        m_owner->OnBeamReturn();
    else
        LogWithoutOwner("beam returned");
}

void TrackerWrapper::SetTrafficLightIFM() {
    if (m_owner)
        m_owner->OnBeamSetIFM();
    else
        LogWithoutOwner("valid IFM distance");
}

void TrackerWrapper::SetTrafficLightADM() {
    if (m_owner)
        m_owner->OnBeamSetADM();
    else
        LogWithoutOwner("valid ADM distance");
}

void TrackerWrapper::SetWeatherSourceLight() {
    // Tested once before the switch, so that each case below can use m_owner without a check of
    // its own.
    if (!m_owner) {
        LogWithoutOwner("weather source light");
        return;
    }
    // A manual source shows yellow, while internal and external sources both show green.
    switch (GetWeatherSource()) {
    case TrackerLowLevel::weatherManual:
        m_owner->OnSmallAuxLightYellow();
        break;
    case TrackerLowLevel::weatherInternal:
    case TrackerLowLevel::weatherExternal:
        m_owner->OnSmallAuxLightGreen();
        break;
    // A source that is none of the three named ones shows red, so a source added to the driver
    // turns up red until it gets a case here.
    default:
        m_owner->OnSmallAuxLightRed();
        break;
    }
}

// ---- Button events -------------------------------------------------------------

void TrackerWrapper::OnTriggerButtonPressed() {
    // Only a message is posted here. The host's own OnTriggerButtonPressed is called from
    // OnWindowMessage, once the message arrives there.
    PostToWindow(TWWindowsMessenger::kTriggerButtonMessage);
}

void TrackerWrapper::OnTriggerButton1Pressed() {
    PostToWindow(TWWindowsMessenger::kTriggerButton1Message);
}

void TrackerWrapper::OnTriggerButton2Pressed() {
    // Buttons 2 to 4 count up from the first button's number. ButtonRelayFor expects button 2 at
    // offset 9, so kTriggerButton1Message has to be WM_APP + 8 for the two to meet.
    PostToWindow(TWWindowsMessenger::kTriggerButton1Message + 1);
}

void TrackerWrapper::OnTriggerButton3Pressed() {
    PostToWindow(TWWindowsMessenger::kTriggerButton1Message + 2);
}

void TrackerWrapper::OnTriggerButton4Pressed() {
    PostToWindow(TWWindowsMessenger::kTriggerButton1Message + 3);
}

void TrackerWrapper::OnRuvavScannerButton1Pressed() {
    // The four scanner buttons fill offsets 16 to 19 in ButtonRelayFor, which holds only while
    // kScannerButton1Message is WM_APP + 16.
    PostToWindow(TWWindowsMessenger::kScannerButton1Message);
}

void TrackerWrapper::OnRuvavScannerButton2Pressed() {
    PostToWindow(TWWindowsMessenger::kScannerButton1Message + 1);
}

void TrackerWrapper::OnRuvavScannerButton3Pressed() {
    PostToWindow(TWWindowsMessenger::kScannerButton1Message + 2);
}

void TrackerWrapper::OnRuvavScannerButton4Pressed() {
    PostToWindow(TWWindowsMessenger::kScannerButton1Message + 3);
}

void TrackerWrapper::OnAPIButtonEvent1() {
    // The three API events follow the same pattern at offsets 20 to 22, so kAPIButton1Message has
    // to be WM_APP + 20.
    PostToWindow(TWWindowsMessenger::kAPIButton1Message);
}

void TrackerWrapper::OnAPIButtonEvent2() {
    PostToWindow(TWWindowsMessenger::kAPIButton1Message + 1);
}

void TrackerWrapper::OnAPIButtonEvent3() {
    PostToWindow(TWWindowsMessenger::kAPIButton1Message + 2);
}

// The window test comes first, and the post is tried only if it passes. Either failure ends in the
// same warning, and the event is dropped without another try. m_messenger itself must not be null.
void TrackerWrapper::PostToWindow(UINT message) {
    // Before start-up there is no window, and the message goes nowhere.
    if (!m_messenger->IsWindowCreated() || !m_messenger->PostMessage(message)) {
        // The number is written in hexadecimal, padded with zeros to four digits, so WM_APP + 8
        // appears as 0x8008.
        AppLog::Warning(QStringLiteral("TrackerWrapper: no messenger window for message 0x%1.")
                            .arg(message, 4, 16, QLatin1Char('0')));
    }
}

// Returns true for a message that belongs to the wrapper and false for any other, so the caller
// can tell which ones are left to handle.
bool TrackerWrapper::OnWindowMessage(UINT message) {
    // The two beam break messages start work in the wrapper itself and need no host, so they are
    // dealt with before the button lookup.
    if (message == TWWindowsMessenger::kAutoHomeMessage) {
        AutoHomeAfterBeamBreak();
        return true;
    }
    if (message == TWWindowsMessenger::kAutoSearchMessage) {
        AutoSearchAfterBeamBreak();
        return true;
    }
    // Holds a pointer to a member function, not a bound call, so it still needs a host object to
    // run on.
    const ButtonRelay relay = ButtonRelayFor(message);
    if (!relay)
        return false;
    // The host is looked up when the message is handled, not when the button was pressed. One that
    // has gone in between is logged and not called.
    if (UBMessenger* host = GetHostMessenger())
        (host->*relay)();
    else
        LogWithoutOwner("button event");
    // Also true when there was no host: the message was recognised, and the caller shouldn't treat
    // it as unknown.
    return true;
}
