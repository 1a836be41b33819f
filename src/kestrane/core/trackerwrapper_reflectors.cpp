// The wrapper's reflectors, probes and remote reset positions, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"

// A missing driver and a driver that declines both come back as false, because the && stops before
// the pointer is followed. The other bool methods below work the same way.
bool TrackerWrapper::DeselectActiveProbeTipByName(const QString& name) {
    return m_driver && m_driver->DeselectActiveProbeTipByName(name);
}

bool TrackerWrapper::IsOKToSend6DProbeModel() {
    return m_driver && m_driver->IsOKToSend6DProbeModel();
}

bool TrackerWrapper::IsOKtoSet3dTargetActive() {
    return m_driver && m_driver->IsOKtoSet3dTargetActive();
}

bool TrackerWrapper::IsOKtoSet6dTargetActive() {
    return m_driver && m_driver->IsOKtoSet6dTargetActive();
}

bool TrackerWrapper::IsRunningProbeManagement() {
    return m_driver && m_driver->IsRunningProbeManagement();
}

// Without a driver the call does nothing, and the caller gets no sign of it.
void TrackerWrapper::PopIProbeGlbDlg() {
    if (m_driver)
        m_driver->PopIProbeGlbDlg();
}

void TrackerWrapper::PopIProbeOffsetDlg() {
    if (m_driver)
        m_driver->PopIProbeOffsetDlg();
}

bool TrackerWrapper::PopProbeManagement() {
    return m_driver && m_driver->PopProbeManagement();
}

bool TrackerWrapper::SetReflectorParametersViaRemoteMeasCommand(const QString& first,
                                                                const QString& second) {
    return m_driver && m_driver->SetReflectorParametersViaRemoteMeasCommand(first, second);
}

// The driver is always given true here, so callers of the wrapper have no say in that argument.
bool TrackerWrapper::ReloadMfcrReflectorsAndProbes() {
    return m_driver && m_driver->ReloadMfcrReflectorsAndProbes(true);
}

// Writes straight into the driver's field. No copy is kept here, so a size set while there is no
// driver is lost.
void TrackerWrapper::SetDefault3DReflectorSizeString(const QString& size) {
    if (m_driver)
        m_driver->reflectorSizeToken = size;
}

// Null means there is no driver, so callers have to test the result before using it.
ReflectorWrapper* TrackerWrapper::GetCurrentReflectors() {
    return m_driver ? m_driver->GetCurrentReflectors() : nullptr;
}

bool TrackerWrapper::SetCurrentReflectors(const ReflectorWrapper& library) {
    return m_driver && m_driver->SetCurrentReflectors(library);
}

// Without a driver, out stays as the caller passed it, so read it only after a true result.
bool TrackerWrapper::GetReflector(const QString& name, Reflector& out) {
    return m_driver && m_driver->GetReflector(name, out);
}

bool TrackerWrapper::SetRetroReflector(const Reflector& reflector) {
    return m_driver && m_driver->SetRetroReflector(reflector);
}
