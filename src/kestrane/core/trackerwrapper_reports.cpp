// The driver's reports, which the wrapper relays to its owner and the host messenger.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/ubmessenger.h"

// Asks the host and hands back its answer unchanged. With no host the result is an empty string.
QString TrackerWrapper::GetAName(const QString& prompt) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->GetAName(prompt) : QString();
}

// False can mean that there is no host or that the host said no. In the first case lines has not
// been touched.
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

// A default Transform stands in when there is no host. Callers that must know whether the frame is
// real have to check for a host themselves.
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

// No host counts as "not set", so the answer is then the same as for a host with the option off.
bool TrackerWrapper::IsRunWithoutHardwareSet() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->IsRunWithoutHardwareSet() : false;
}

bool TrackerWrapper::IsSendMeasWithUpdateSet() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->IsSendMeasWithUpdateSet() : false;
}

// The host's count or code is returned as it is, and 0 is returned without a host. incrementGroup
// then has no effect.
int TrackerWrapper::LockContainer(bool incrementGroup) {
    UBMessenger* host = GetHostMessenger();
    return host ? host->LockContainer(incrementGroup) : 0;
}

// Doesn't check that LockContainer was called before. Pairing the two calls is left to the caller.
int TrackerWrapper::UnLockContainer() {
    UBMessenger* host = GetHostMessenger();
    return host ? host->UnLockContainer() : 0;
}

// A report made while there is no host is gone: it is neither stored for later nor logged. The
// other void relays here behave the same way.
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

// The shape's numbers go by value, but frame, name and notes are the caller's own objects, which
// the host can alter.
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

// Each scan format has its own relay and its own host operation, so a change to how advanceGroup
// is passed has to be made in this one and the next.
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

// points is passed by reference and nothing here frees or copies its elements, so their ownership
// isn't changed by the relay itself.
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

// message is written by the host, if at all. Without a host the caller gets false and its own old
// text back.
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

// A false result without a host means the lines were not taken and are not kept here, so the
// caller has to send them again later.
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

// index goes to the host unchecked, so its valid range is the host's rule and not one kept here.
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

// Carries no data: it only tells the host, through OnTrackingStatus, that there is something to
// update.
void TrackerWrapper::UpdateTrackingStatus() {
    if (UBMessenger* host = GetHostMessenger())
        host->OnTrackingStatus();
}

void TrackerWrapper::OnMeasurementForVX(const Vector& dhv, const Transform& frame, int& kind) {
    // Done before the host is looked up, so that an open monitor follows each measurement even if
    // the host is missing. The RMS error is fetched only when the monitor is open.
    if (RMSMonitorIsPopped())
        ShowRMSInMonitor(GetControllerSamplingRMSErr());
    UBMessenger* host = GetHostMessenger();
    if (!host)
        return;
    // Taken as a copy, so the three readings below belong together. A default WeatherMan fills in
    // when there is no driver, which means the host can't tell from the call that the readings
    // aren't measured ones.
    const WeatherMan internal = m_driver ? m_driver->internalWeather : WeatherMan();
    // The out of tolerance setting is sent beside the measurement for the host to act on. Nothing
    // is held back here because of it.
    host->OnMeasurementForVX(dhv, m_dontUseOutOfTolerance, frame, internal.GetTemperature(),
                             internal.GetPressure(), internal.GetHumidity(), kind);
}

// Sends the whole set in one call, with one reflector size and one set of weather readings for all
// its points. kind is a plain value here, so the host can't hand a changed one back as it can for
// a single measurement.
void TrackerWrapper::OnMeasurementsForVX(TkrDataSet& points, int kind) {
    UBMessenger* host = GetHostMessenger();
    if (!host)
        return;
    // Filled by GetActiveReflector, whose outcome isn't looked at. The values of a default
    // Reflector are used if it changes nothing.
    Reflector active;
    GetActiveReflector(active);
    // Taken from the radius, so a reflector with radius 0.75 sends 0.75 and not 1.5. The cast
    // narrows it to the float the call is given.
    const float size = static_cast<float>(active.radius);
    const WeatherMan internal = m_driver ? m_driver->internalWeather : WeatherMan();
    // The same size is given twice, as both the second and the third argument.
    host->OnMeasurementsForVX(points, size, size, internal.GetTemperature(), internal.GetPressure(),
                              internal.GetHumidity(), kind);
}
