#pragma once
// Every LMF family through the tracker service, for tests that run one table
// over all of them: the type the facade makes each by (the ATS driver put in
// place of the ATS-L's) and the simulated tracker it runs on.
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"

#include <functional>
#include <gtest/gtest.h>

namespace lmf::test {

struct LmfFamily {
    const char* name;
    TrackerType type;
    const char* simulator;
    // The family's driver in place of the one the type makes; null: that one.
    std::function<TrackerLowLevel*(TrackerLLCallBack*)> replace;
};

inline const LmfFamily kLmfFamilies[] = {
    {"AT500", kTypeLmfAT500, "at500simulator", nullptr},
    {"AT9x0", kTypeLmfAT9x0, "AT960Simulator", nullptr},
    {"ATS-L", kTypeATSL, "ats800simulator", nullptr},
    {"ATS", kTypeATSL, "ats600simulator",
     [](TrackerLLCallBack* cb) { return new RuvavLMFATSLowLevel(cb); }},
};

// The family's driver in the box, set to run on its simulated tracker; null,
// with the failure recorded, when the box cannot make it.
inline TrackerLowLevel* PlaceLmfFamily(TkrUserBox& box, const LmfFamily& family) {
    if (!box.SetTrackerType(family.type)) {
        ADD_FAILURE() << "no facade for type " << int(family.type);
        return nullptr;
    }
    if (family.replace && !box.GetTrackerWrapper()->ReplaceDriver(family.replace, family.type)) {
        ADD_FAILURE() << "the family's driver was not put in place";
        return nullptr;
    }
    TrackerLowLevel* driver = box.GetTrackerWrapper()->GetDriver();
    driver->SetRunInSimulation();
    return driver;
}

} // namespace lmf::test
