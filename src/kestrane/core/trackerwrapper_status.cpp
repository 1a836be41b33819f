// The wrapper's capabilities and status, passed to its driver if any.
#include "kestrane/core/trackerwrapper.h"

#include "kestrane/core/trackerlowlevel.h"

bool TrackerWrapper::CanOnlyDoDiscreteMeasurementOnController() {
    return m_driver && m_driver->CanOnlyDoDiscreteMeasurementOnController();
}

// Without a driver the result is false and list is untouched, so false with an empty list does not
// mean that measuring is possible.
bool TrackerWrapper::GetMeasurementImpedimentList(QString& list) {
    return m_driver && m_driver->GetMeasurementImpedimentList(list);
}

// The filter for problems is applied by the driver; the wrapper passes the flag and the lines
// through.
bool TrackerWrapper::GetStatus(QStringList& lines, bool problemsOnly) {
    return m_driver && m_driver->GetStatus(lines, problemsOnly);
}

bool TrackerWrapper::GetSysInfo(QStringList& lines) {
    return m_driver && m_driver->GetSysInfo(lines);
}

bool TrackerWrapper::HasDiscreteMeasurementOnController() {
    return m_driver && m_driver->HasDiscreteMeasurementOnController();
}

bool TrackerWrapper::HasSurfaceScan() {
    return m_driver && m_driver->HasSurfaceScan();
}

bool TrackerWrapper::IsLaserWarmedUp() {
    return m_driver && m_driver->IsLaserWarmedUp();
}

bool TrackerWrapper::IsTotalStation() {
    return m_driver && m_driver->IsTotalStation();
}

bool TrackerWrapper::IsValid6DStatus() {
    return m_driver && m_driver->IsValid6DStatus();
}

bool TrackerWrapper::TkrCanStreamData() {
    return m_driver && m_driver->TkrCanStreamData();
}

// False when there is no driver, so it does not prove that an alarm check took place.
bool TrackerWrapper::AlarmConditionActive() {
    return m_driver && m_driver->AlarmConditionActive();
}

// The capability queries from here on read the system information the driver already holds. They
// do not call UpdateTkrSystemInfo, unlike GetTrackerSN, so they show the state of its last update.
bool TrackerWrapper::HasADM() {
    return m_driver && m_driver->GetTkrSystemInfo().admCapable;
}

bool TrackerWrapper::HasIFM() {
    return m_driver && m_driver->GetTkrSystemInfo().ifmCapable;
}

bool TrackerWrapper::HasOverviewCamera() {
    return m_driver && m_driver->GetTkrSystemInfo().overviewCamera;
}
