// Driver defaults: operator checks and compensations.
#include "kestrane/core/trackerlowlevel.h"

// Supplies the base answers for operator checks and compensations. The bool routines return false
// at once and the void ones return silently, so only the bool group lets a caller see that nothing
// ran. No state is read or changed, so the calls can come in any order.
bool TrackerLowLevel::TrackerSpecificOpChecks_Cals() {
    return false;
}

bool TrackerLowLevel::RunAutomatedMfcrChecks_Cals(const int&) {
    return false;
}

void TrackerLowLevel::Spare01() {}

bool TrackerLowLevel::RunCompIT() {
    return false;
}

bool TrackerLowLevel::RunAutoCompNoUI(bool) {
    return false;
}

bool TrackerLowLevel::Spare04() {
    return false;
}

bool TrackerLowLevel::RunFaroDirectSelfComp() {
    return false;
}

bool TrackerLowLevel::RunFaroDirectAngularAccuracyCheck() {
    return false;
}

bool TrackerLowLevel::RunFaroDirectIFMADMCheck() {
    return false;
}

bool TrackerLowLevel::RunFaroNoUIQuickCompensation() {
    return false;
}

bool TrackerLowLevel::RunFaroNoUIAAC() {
    return false;
}

bool TrackerLowLevel::Spare05() {
    return false;
}

bool TrackerLowLevel::Spare06() {
    return false;
}

bool TrackerLowLevel::Spare07() {
    return false;
}

// The name is neither looked up nor stored, so the answer is false even for an empty name.
bool TrackerLowLevel::SelectTkrCompensation(const QString&) {
    return false;
}

// As this returns void, a caller cannot tell the empty body from a completed check.
void TrackerLowLevel::TPWizardTwoFaceCheck() {}

void TrackerLowLevel::TPWizardScaleBarCheck() {}

void TrackerLowLevel::TPWizardAngleCheck() {}

void TrackerLowLevel::TPWizardADMCheck() {}

void TrackerLowLevel::TPWizardTipCheck() {}

void TrackerLowLevel::TPWizardAdmCompensation() {}

void TrackerLowLevel::TPWizardAngleCompensation() {}

void TrackerLowLevel::TPWizardTipCompensation() {}

void TrackerLowLevel::Spare20() {}
