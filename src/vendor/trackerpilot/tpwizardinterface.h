#pragma once
// The maker's wizard remote control: runs one check or compensation wizard
// of the Tracker Pilot program against a tracker and answers its result
// code. Here the program is started directly, with an argument list
// ("check" or "compensation", the wizard id, the tracker address); its exit
// code is the result. The contract is in docs/tracker-pilot.md.
#include <QtGlobal>

// The list of what kept the last wizard from running (result 8); callers
// read only the first code.
struct TPWizardImpediments {
    qint32 firstCode = 0;
};

// Both run functions take the program's path, an unused text and the
// tracker's address, wait (the user interface keeps running) until the
// program ends and answer its exit code, 1 when it could not be started.
int WizardRemoteControl_RunCheckWizard(const char* trackerPilotPath, const char* unused,
                                       const char* trackerAddress, int wizardId);
int WizardRemoteControl_RunCompensationWizard(const char* trackerPilotPath, const char* unused,
                                              const char* trackerAddress, int wizardId);
// After a result of 8: the code on the first line the program wrote; 0 when
// that line holds no number.
const TPWizardImpediments* WizardRemoteControl_GetImpediments();
