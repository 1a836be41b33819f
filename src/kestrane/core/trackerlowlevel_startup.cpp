// Driver defaults: set-up, start and shut-down.
#include "kestrane/core/trackerlowlevel.h"

#include "framework/ui/messagebox.h"
#include "ulvo/ulvolang.h"

void TrackerLowLevel::AssertValid() const {}

void TrackerLowLevel::Dump() const {}

bool TrackerLowLevel::CheckTrackerType(int&) {
    return false;
}

bool TrackerLowLevel::InitTracker() {
    return AfxMessageBox(UlvoLang.Translate(QStringLiteral(
                             "This tracker does not have a separate Initialize command.\n\nIn "
                             "case you are running a script, would you like to return TRUE "
                             "anyway?")),
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool TrackerLowLevel::ReInitTracker(bool) {
    return InitTracker();
}

void TrackerLowLevel::TellTkrToInitAtStartUp() {}

bool TrackerLowLevel::SetTrackerIP(const QString&) {
    return false;
}

QString TrackerLowLevel::GetTrackerIP() {
    return QString();
}

bool TrackerLowLevel::SetStartParams(TkrStartParams&) {
    return false;
}

void TrackerLowLevel::SetToRunWithoutInitRequirements() {}

bool TrackerLowLevel::RunInSimulation() {
    return false;
}

bool TrackerLowLevel::SetRunInSimulation() {
    return false;
}

bool TrackerLowLevel::StartTracker() {
    return false;
}

bool TrackerLowLevel::DisconnectTracker() {
    return true;
}

bool TrackerLowLevel::TerminateTracker() {
    return false;
}

void TrackerLowLevel::SetTrackerName(const QString& name) {
    trackerName = name;
}

void TrackerLowLevel::SetSimulationDataArray(const VectorArray&) {}

void TrackerLowLevel::RunPostInitStep() {}

bool TrackerLowLevel::SetTrackerForUseWithAutomationInterface(int&, bool) {
    return false;
}

bool TrackerLowLevel::CanShutDownTracker() {
    return false;
}

bool TrackerLowLevel::ShutDownTracker() {
    return false;
}

bool TrackerLowLevel::TrackerSleep(const QDateTime&) {
    return false;
}

QString TrackerLowLevel::GetDefaultTrackerIP() {
    return QStringLiteral("192.168.0.1");
}
