/*
 * Holds the process-wide link to the application object and reaches its parts through it,
 * answering null while no link is set.
 */
#include "vantorel/app/vantorelapplink.h"

#include "vantorel/app/weaselwrapper.h"

namespace {
// Not owned: nothing here deletes it, so whoever sets the link must clear it with SetLink(nullptr)
// before the object goes away.
VantorelAppLink* g_link = nullptr;
}

namespace VantorelApp {

VantorelAppLink* Link() {
    return g_link;
}

void SetLink(VantorelAppLink* link) {
    g_link = link;
}

TkrUserBox* TrackerService() {
    return g_link ? g_link->GetTrackerService() : nullptr;
}

VantorelDlgLink* MainDialog() {
    return g_link ? g_link->GetMainDialog() : nullptr;
}

MeasProfileWrapper* ProfileStore() {
    return g_link ? g_link->GetProfileStore() : nullptr;
}

VXTrackerLink* Instrument() {
    return g_link ? g_link->GetInstrument() : nullptr;
}

GFitProfileWrapper* FitProfiles() {
    return g_link ? g_link->GetFitProfileStore() : nullptr;
}

ProgrammableKeys* FunctionKeys() {
    return g_link ? g_link->GetFunctionKeys() : nullptr;
}

Programmable4ButtonRemote* Remote(int kind) {
    return g_link ? g_link->GetRemote(kind) : nullptr;
}

WeaselWrapper* AudibleFeedback() {
    return g_link ? g_link->GetAudibleFeedback() : nullptr;
}

// False both when no feedback object can be reached and when it exists but is not running.
bool AudibleFeedbackRunning() {
    const WeaselWrapper* feedback = AudibleFeedback();
    return feedback && feedback->IsRunning();
}

} // namespace VantorelApp
