// The facade's camera, vision and teach.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/core/trackerwrapper.h"

// The answer is the wrapper's own, with no check, retry or state added on this side; m_wrapper has
// to be set before the call because it is dereferenced directly.
bool TkrUserBox::PopCameraView() {
    return m_wrapper->PopCameraView();
}

bool TkrUserBox::CloseCameraView() {
    return m_wrapper->CloseCameraView();
}

bool TkrUserBox::IsCameraViewOpen() {
    return m_wrapper->IsCameraViewOpen();
}

bool TkrUserBox::EnableIVision() {
    return m_wrapper->EnableIVision();
}

bool TkrUserBox::DisableIVision() {
    return m_wrapper->DisableIVision();
}

bool TkrUserBox::PopIVisionDlg() {
    return m_wrapper->PopIVisionDlg();
}

bool TkrUserBox::RunInnovoTeach() {
    return m_wrapper->RunInnovoTeach();
}

bool TkrUserBox::RunInnovoTeachMeasurement() {
    return m_wrapper->RunInnovoTeachMeasurement();
}

// The value goes on as given, with no range check here, and the void return means a caller gets no
// sign of whether it was accepted.
void TkrUserBox::SetInnovoMeasDurationSeconds(double seconds) {
    m_wrapper->SetInnovoMeasDurationSeconds(seconds);
}

void TkrUserBox::SetInnovoMultiMeasTimeoutSeconds(double seconds) {
    m_wrapper->SetInnovoMultiMeasTimeoutSeconds(seconds);
}

// Returns the wrapper's verdict, which the two setters for seconds do not.
bool TkrUserBox::SetInnovoTeachMeasIterations(int iterations) {
    return m_wrapper->SetInnovoTeachMeasIterations(iterations);
}

bool TkrUserBox::SetInnovoTeachMeasXMLPath(QString path) {
    return m_wrapper->SetInnovoTeachMeasXMLPath(path);
}
