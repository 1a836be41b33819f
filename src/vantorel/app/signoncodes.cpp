/*
 * Looks up the host's instrument code in fixed tables. DecodeSignOnCode gives the tracker type and
 * whether it is refused, SignOnRefusalText turns the refusal into a message, and
 * MitutoyoTrackerName looks up a display name on its own, whatever the decision was.
 */
#include "vantorel/app/signoncodes.h"

#include "kestrane/core/trackertypes.h"
#include "ulvo/ulvolang.h"

namespace {

// A refused row carries a tracker type too, so the refusal has to be checked and not just the
// type.
struct SignOnCode {
    int hostCode;
    int trackerType;
    SignOnRefusal refusal;
};

constexpr SignOnRefusal kServed = SignOnRefusal::None;
constexpr SignOnRefusal kApiOnly = SignOnRefusal::ApiDeviceInterface;

// Several codes may share a type, as 43 and 89 do, but a code should appear once: the search stops
// at the first match.
constexpr SignOnCode kCodes[] = {
    {8, kTypeTPLink, kServed},
    {43, kTypeEmScon, kServed},
    {89, kTypeEmScon, kServed},
    {19, kTypeApi, kServed},
    {42, kTypeParkBeforeHome, kServed},
    {108, kTypeParkBeforeHome, kServed},
    {68, kTypeApi6, kServed},
    {69, kTypeApi7, kServed},
    {110, kTypeEmSconAT401, kServed},
    {144, kTypeActiveSeek, kServed},
    {148, kTypeEmSconAT402, kServed},
    {154, kTypeLmfAT9x0, kServed},
    {161, kTypeEmSconAT403, kServed},
    {182, kTypeATSLFacade, kServed},
    {158, kTypeTotalStation17, kServed},
    {121, kTypeTotalStation18, kServed},
    {159, kTypeTotalStation19, kServed},
    {141, kTypeTotalStation20, kServed},
    {122, kTypeTotalStation21, kServed},
    {150, kTypeTotalStation22, kServed},
    {207, kTypeLmfAT500, kServed},
    {214, kTypeATSL, kServed},
    {113, kTypeApiDeviceOnlyA, kApiOnly},
    {123, kTypeApiDeviceOnlyA, kApiOnly},
    {183, kTypeApiDeviceOnlyA, kApiOnly},
    {208, kTypeApiDeviceOnlyA, kApiOnly},
    {149, kTypeApiDeviceOnlyB, kApiOnly},
    {184, kTypeApiDeviceOnlyB, kApiOnly},
    {185, kTypeApiDeviceOnlyB, kApiOnly},
    {209, kTypeApiDeviceOnlyB, kApiOnly},
};

struct MitutoyoName {
    int hostCode;
    const char* name;
};

// These codes also stand in kCodes as kApiOnly, so having a name here does not mean the code is
// served.
constexpr MitutoyoName kMitutoyoNames[] = {
    {183, "SpaceTrac-AI"},
    {184, "SpaceTrac-AP"},
    {185, "SpaceTrac-A"},
};

} // namespace

SignOnDecision DecodeSignOnCode(int hostCode) {
    for (const SignOnCode& code : kCodes) {
        if (code.hostCode == hostCode)
            return {code.trackerType, code.refusal};
    }
    // The defaults of SignOnDecision make an unlisted code type -1 and Incompatible.
    return {};
}

QString SignOnRefusalText(SignOnRefusal refusal) {
    switch (refusal) {
    case SignOnRefusal::None:
        return {};
    case SignOnRefusal::ApiDeviceInterface:
        return Tr("This model must be run with\nAPI Device Interface\nInterface will close.");
    case SignOnRefusal::Incompatible:
        // Leaves the switch for the shared text below, which a value outside the enum would get as
        // well.
        break;
    }
    return Tr("Vexlar Closed the port due to\nInstrument compatibility.  Check the instrument\n"
              "type in Vexlar.");
}

QString MitutoyoTrackerName(int hostCode) {
    for (const MitutoyoName& entry : kMitutoyoNames) {
        if (entry.hostCode == hostCode)
            return QString::fromLatin1(entry.name);
    }
    return {};
}
