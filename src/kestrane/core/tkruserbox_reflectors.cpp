// The facade's reflectors, probes and remote reset positions.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/base/remoteifmreset.h"
#include "kestrane/base/remoteifmresetset.h"
#include "kestrane/core/trackerwrapper.h"

// Gives the program its reflectors, probes and remote reset positions by passing each request to
// the wrapper, which holds the data. Two methods add work of their own:
// SetReflectorParametersViaRemoteMeasCommand turns away empty arguments, and AddRemotePt works out
// the index of the new position. Items are mostly chosen by name, and a bool result tells the
// caller whether the request succeeded.
bool TkrUserBox::GetActiveReflector(Reflector& out) const {
    // Test the result before reading out, as RunPostInitSteps does before it looks at is6D.
    return m_wrapper->GetActiveReflector(out);
}

QString TkrUserBox::GetActiveReflectorName() {
    return m_wrapper->GetActiveReflectorName();
}

bool TkrUserBox::SetActiveReflectorByName(const QString& name) {
    return m_wrapper->SetActiveReflectorByName(name);
}

bool TkrUserBox::GetReflector(const QString& name, Reflector& out) {
    return m_wrapper->GetReflector(name, out);
}

// The method is const but the pointer is not, so a caller can change the library through it. Such
// changes bypass SetCurrentReflectors.
ReflectorWrapper* TkrUserBox::GetCurrentReflectors() const {
    return m_wrapper->GetCurrentReflectors();
}

bool TkrUserBox::SetCurrentReflectors(const ReflectorWrapper& library) {
    return m_wrapper->SetCurrentReflectors(library);
}

bool TkrUserBox::SetRetroReflector(const Reflector& reflector) {
    return m_wrapper->SetRetroReflector(reflector);
}

void TkrUserBox::SetDefault3DReflectorSizeString(const QString& size) {
    m_wrapper->SetDefault3DReflectorSizeString(size);
}

bool TkrUserBox::ReloadMfcrReflectorsAndProbes() {
    return m_wrapper->ReloadMfcrReflectorsAndProbes();
}

bool TkrUserBox::SetReflectorParametersViaRemoteMeasCommand(const QString& first,
                                                            const QString& second) {
    // Both texts are required. If either is empty the request ends here with false and the wrapper
    // is not called, so a half-filled command changes nothing.
    if (first.isEmpty() || second.isEmpty())
        return false;
    return m_wrapper->SetReflectorParametersViaRemoteMeasCommand(first, second);
}

bool TkrUserBox::TkrHasA6DReflector() {
    return m_wrapper->TkrHasA6DReflector();
}

bool TkrUserBox::TkrHasAMfcrReflector() {
    return m_wrapper->TkrHasAMfcrReflector();
}

bool TkrUserBox::IsActiveTarget6D() {
    return m_wrapper->IsActiveTarget6D();
}

bool TkrUserBox::IsOKtoSet3dTargetActive() {
    return m_wrapper->IsOKtoSet3dTargetActive();
}

bool TkrUserBox::IsOKtoSet6dTargetActive() {
    return m_wrapper->IsOKtoSet6dTargetActive();
}

bool TkrUserBox::IsOKToSend6DProbeModel() {
    return m_wrapper->IsOKToSend6DProbeModel();
}

bool TkrUserBox::DeselectActiveProbeTipByName(const QString& name) {
    return m_wrapper->DeselectActiveProbeTipByName(name);
}

bool TkrUserBox::PopProbeManagement() {
    return m_wrapper->PopProbeManagement();
}

bool TkrUserBox::IsRunningProbeManagement() {
    return m_wrapper->IsRunningProbeManagement();
}

void TkrUserBox::PopIProbeGlbDlg() {
    m_wrapper->PopIProbeGlbDlg();
}

void TkrUserBox::PopIProbeOffsetDlg() {
    m_wrapper->PopIProbeOffsetDlg();
}

std::int64_t TkrUserBox::AddRemotePt(RemoteIFMReset& position) {
    m_wrapper->AddRemotePt(position);
    // The wrapper's add returns no index, so it is taken from the set's size afterwards. With
    // three positions already held, the fourth makes the size 4 and the result 3. This relies on
    // the add putting the new position at the end; if it sorted or replaced entries, the index
    // would point at another one.
    return m_wrapper->GetRemoteResetSet()->positions.GetSize() - 1;
}

// Removal goes by name, not by the index that AddRemotePt returned.
bool TkrUserBox::RemoveRemotePt(const QString& name) {
    return m_wrapper->RemoveRemotePt(name);
}

void TkrUserBox::ClearRemoteResetDefs(UBProcessor* processor) {
    m_wrapper->ClearRemoteResetDefs(processor);
}

bool TkrUserBox::EditRemoteResetDefinitions(UBProcessor* processor) {
    return m_wrapper->EditRemoteResetDefinitions(processor);
}

QString TkrUserBox::GetActiveRemoteName() {
    return m_wrapper->GetActiveRemoteName();
}

bool TkrUserBox::SetActiveRemote(const QString& name) {
    // The active remote is also chosen by name, so a caller holding an index from AddRemotePt
    // needs the position's name to select it.
    return m_wrapper->SetActiveRemote(name);
}

bool TkrUserBox::IsARemoteHomeSet() {
    return m_wrapper->IsARemoteHomeSet();
}

bool TkrUserBox::GoRemote() {
    return m_wrapper->GoRemote();
}
