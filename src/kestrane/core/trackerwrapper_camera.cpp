// The wrapper's camera, vision and teach, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"

// The null test comes first, so the driver is called only if there is one. False can therefore
// mean no driver as well as a refusal by it.
bool TrackerWrapper::CloseCameraView() {
    return m_driver && m_driver->CloseCameraView();
}

bool TrackerWrapper::IsCameraViewOpen() {
    return m_driver && m_driver->IsCameraViewOpen();
}

bool TrackerWrapper::PopCameraView() {
    return m_driver && m_driver->PopCameraView();
}

bool TrackerWrapper::PopIVisionDlg() {
    return m_driver && m_driver->PopIVisionDlg();
}

bool TrackerWrapper::RunInnovoTeach() {
    return m_driver && m_driver->RunInnovoTeach();
}

bool TrackerWrapper::RunInnovoTeachMeasurement() {
    return m_driver && m_driver->RunInnovoTeachMeasurement();
}

// Without a driver the value is dropped, not kept for one attached later, and the caller gets no
// sign of it.
void TrackerWrapper::SetInnovoMeasDurationSeconds(double seconds) {
    if (m_driver)
        m_driver->SetInnovoMeasDurationSeconds(seconds);
}

void TrackerWrapper::SetInnovoMultiMeasTimeoutSeconds(double seconds) {
    if (m_driver)
        m_driver->SetInnovoMultiMeasTimeoutSeconds(seconds);
}

bool TrackerWrapper::SetInnovoTeachMeasIterations(int iterations) {
    return m_driver && m_driver->SetInnovoTeachMeasIterations(iterations);
}

bool TrackerWrapper::SetInnovoTeachMeasXMLPath(QString path) {
    return m_driver && m_driver->SetInnovoTeachMeasXMLPath(path);
}

bool TrackerWrapper::EnableIVision() {
    return m_driver && m_driver->EnableIVision(true);
}

// Shares the driver's EnableIVision with the method above, passing false. A false result here
// reports failure or no driver, not that vision is now off.
bool TrackerWrapper::DisableIVision() {
    return m_driver && m_driver->EnableIVision(false);
}
