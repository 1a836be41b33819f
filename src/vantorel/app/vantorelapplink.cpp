#include "vantorel/app/vantorelapplink.h"

namespace {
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

VXTrackerLink* Instrument() {
    return g_link ? g_link->GetInstrument() : nullptr;
}

GFitProfileWrapper* FitProfiles() {
    return g_link ? g_link->GetFitProfileStore() : nullptr;
}

} // namespace VantorelApp
