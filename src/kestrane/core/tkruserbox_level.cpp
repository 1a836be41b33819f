// The facade's level compensation and level measurement.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/core/trackerwrapper.h"

// Forwards level compensation and level measurement to the wrapper held in m_wrapper, handing
// arguments and results through unchanged. No level state is kept here and no order between the
// calls is enforced. The pointer is used without a null test, so m_wrapper must be set before the
// first call.
bool TkrUserBox::HasLevelComp() {
    return m_wrapper->HasLevelComp();
}

bool TkrUserBox::LevelCompFlagIsOn() {
    return m_wrapper->LevelCompFlagIsOn();
}

bool TkrUserBox::SetLevelCompOn(bool on) {
    return m_wrapper->SetLevelCompOn(on);
}

bool TkrUserBox::SetLevelCompAndReInitIfNeeded(bool on) {
    return m_wrapper->SetLevelCompAndReInitIfNeeded(on);
}

bool TkrUserBox::GetLevelCompStatusAndUpdateButton() {
    return m_wrapper->GetLevelCompStatusAndUpdateButton();
}

void TkrUserBox::LevelSetUp() {
    m_wrapper->LevelSetUp();
}

void TkrUserBox::MonitorLevel() {
    m_wrapper->MonitorLevel();
}

bool TkrUserBox::BubbleLevel() {
    return m_wrapper->BubbleLevel();
}

void TkrUserBox::PerformVirtualLevel() {
    m_wrapper->PerformVirtualLevel();
}

bool TkrUserBox::ShowOptionToUseSavedVLFrame(bool show) {
    return m_wrapper->ShowOptionToUseSavedVLFrame(show);
}
