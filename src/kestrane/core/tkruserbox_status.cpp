// The facade's capabilities and status.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/core/trackerwrapper.h"

// Answers questions about what the tracker can do and what state it is in by asking the wrapper
// afresh at each call, so no answer here can go stale. Texts come back through the caller's own
// list or string, next to a bool that is the wrapper's verdict. The display calls return nothing.
bool TkrUserBox::HasADM() {
    return m_wrapper->HasADM();
}

bool TkrUserBox::HasIFM() {
    return m_wrapper->HasIFM();
}

bool TkrUserBox::HasOverviewCamera() {
    return m_wrapper->HasOverviewCamera();
}

bool TkrUserBox::HasSurfaceScan() {
    return m_wrapper->HasSurfaceScan();
}

bool TkrUserBox::HasDiscreteMeasurementOnController() {
    return m_wrapper->HasDiscreteMeasurementOnController();
}

bool TkrUserBox::CanOnlyDoDiscreteMeasurementOnController() {
    return m_wrapper->CanOnlyDoDiscreteMeasurementOnController();
}

bool TkrUserBox::IsTotalStation() {
    return m_wrapper->IsTotalStation();
}

bool TkrUserBox::IsLaserWarmedUp() {
    return m_wrapper->IsLaserWarmedUp();
}

bool TkrUserBox::TkrCanStreamData() {
    return m_wrapper->TkrCanStreamData();
}

// Both the lines and the result are the wrapper's; the list is not cleared here before the call.
bool TkrUserBox::GetStatus(QStringList& lines, bool problemsOnly) {
    return m_wrapper->GetStatus(lines, problemsOnly);
}

bool TkrUserBox::GetSysInfo(QStringList& lines) {
    return m_wrapper->GetSysInfo(lines);
}

// The wrapper's name for this differs: ShowTrackerStatus, as ShowTrackerUtilities does for the
// method below.
void TkrUserBox::DisplayTkrStatus() {
    m_wrapper->ShowTrackerStatus();
}

void TkrUserBox::TkrUtilities() {
    m_wrapper->ShowTrackerUtilities();
}

bool TkrUserBox::GetMeasurementImpedimentList(QString& list) {
    return m_wrapper->GetMeasurementImpedimentList(list);
}

bool TkrUserBox::AlarmConditionActive() {
    return m_wrapper->AlarmConditionActive();
}

void TkrUserBox::PopAlarmsDlg() {
    m_wrapper->PopAlarmsDlg();
}

bool TkrUserBox::IsValid6DStatus() {
    return m_wrapper->IsValid6DStatus();
}
