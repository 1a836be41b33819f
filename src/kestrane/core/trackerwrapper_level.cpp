// The wrapper's level compensation and level measurement, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"

bool TrackerWrapper::BubbleLevel() {
    return m_driver && m_driver->BubbleLevel();
}

bool TrackerWrapper::GetLevelCompStatusAndUpdateButton() {
    return m_driver && m_driver->GetLevelCompStatusAndUpdateButton();
}

bool TrackerWrapper::HasLevelComp() {
    return m_driver && m_driver->HasLevelComp();
}

bool TrackerWrapper::LevelCompFlagIsOn() {
    return m_driver && m_driver->LevelCompFlagIsOn();
}

void TrackerWrapper::LevelSetUp() {
    if (m_driver)
        m_driver->LevelSetUp();
}

void TrackerWrapper::PerformVirtualLevel() {
    if (m_driver)
        m_driver->PerformVirtualLevel();
}

bool TrackerWrapper::SetLevelCompAndReInitIfNeeded(bool on) {
    return m_driver && m_driver->SetLevelCompAndReInitIfNeeded(on);
}

bool TrackerWrapper::ShowOptionToUseSavedVLFrame(bool show) {
    return m_driver && m_driver->ShowOptionToUseSavedVLFrame(show);
}

void TrackerWrapper::MonitorLevel() {
    if (m_driver)
        m_driver->MonitorLevel(false);
}
