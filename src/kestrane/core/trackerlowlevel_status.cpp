// Driver defaults: capabilities and status.
#include "kestrane/core/trackerlowlevel.h"

#include "kestrane/core/alarms.h"

#include <QStringList>

TkrStatus& TrackerLowLevel::GetTkrStatus() {
    return status;
}

TkrSystemInfo& TrackerLowLevel::GetTkrSystemInfo() {
    return systemInfo;
}

bool TrackerLowLevel::GetDriverStateFlag() {
    return false;
}

void TrackerLowLevel::DisplayTkrStatus() {}

void TrackerLowLevel::TkrUtilities() {}

bool TrackerLowLevel::QueryControllerState(int&, int&, int&) {
    return false;
}

bool TrackerLowLevel::SendControllerSetting(int&, int&, int&) {
    return false;
}

bool TrackerLowLevel::QueryControllerFlag() {
    return false;
}

bool TrackerLowLevel::GetControllerFlag() {
    return false;
}

bool TrackerLowLevel::FetchControllerData(int&, int&) {
    return false;
}

bool TrackerLowLevel::HasSurfaceScan() {
    return false;
}

bool TrackerLowLevel::IsTotalStation() {
    return false;
}

bool TrackerLowLevel::UpdateTkrStatus() {
    return false;
}

bool TrackerLowLevel::Spare09() {
    return false;
}

bool TrackerLowLevel::UpdateTkrSystemInfo() {
    return false;
}

bool TrackerLowLevel::HasDiscreteMeasurementOnController() {
    return false;
}

bool TrackerLowLevel::CanOnlyDoDiscreteMeasurementOnController() {
    return false;
}

bool TrackerLowLevel::TkrCanStreamData() {
    return true;
}

bool TrackerLowLevel::GetStatus(QStringList& lines, bool problemsOnly) {
    if (!UpdateTkrStatus())
        return false;
    return GetTkrStatus().MakeReport(lines, problemsOnly);
}

bool TrackerLowLevel::GetSysInfo(QStringList& lines) {
    if (!UpdateTkrSystemInfo())
        return false;
    return GetTkrSystemInfo().MakeReport(lines);
}

bool TrackerLowLevel::IsTrackerBusy() {
    return false;
}

bool TrackerLowLevel::IsLaserWarmedUp() {
    return false;
}

bool TrackerLowLevel::IsValid6DStatus() {
    return false;
}

void TrackerLowLevel::PopAlarmsDlg() {
    alarms->PopDlg();
}

bool TrackerLowLevel::GetMeasurementImpedimentList(QString&) {
    return false;
}
