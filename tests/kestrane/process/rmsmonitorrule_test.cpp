// Which ends clear the RMS monitor: every end, except for a single discrete,
// stable or steady point, whose reading stays; and none after the end.
#include "support/kestrane/processtestsupport.h"

#include "kestrane/model/msinglept.h"

namespace {

using RMSMonitorRuleTest = ProcessFixture;

struct AcquisitionCase {
    const char* name;
    // When false, mode and points go unused, as the process gets no acquisition.
    bool hasAcquisition;
    int mode;
    int points;
    bool keeps;
};

// With an acquisition, keeping takes mode 0, 1 or 11 and exactly one point: mode 0 with 2 points
// clears, and so does 0 points, which means endless. Without an acquisition the reading stays too.
const AcquisitionCase kAcquisitions[] = {
    {"no acquisition", false, 0, 0, true},
    {"one discrete point", true, 0, 1, true},
    {"one stable point", true, 1, 1, true},
    {"one steady point", true, 11, 1, true},
    {"two discrete points", true, 0, 2, false},
    {"endless discrete points", true, 0, 0, false},
    {"one temporally spaced point", true, 7, 1, false},
    {"a spatial scan", true, 2, 1, false},
};

struct EndCase {
    const char* name;
    std::function<void(NotificationObject&)> end;
};

TEST_F(RMSMonitorRuleTest, EachEndAppliesTheRuleOnceAndNothingAfterTheEnd) {
    const EndCase ends[] = {
        {"finish", [](NotificationObject& p) { p.Finish(true); }},
        {"user end", [](NotificationObject& p) { p.OnUserEnd(true); }},
        {"set end state", [](NotificationObject& p) { p.SetEndState(false); }},
        {"stop", [](NotificationObject& p) { p.Stop(false); }},
    };
    for (const AcquisitionCase& a : kAcquisitions) {
        for (const EndCase& e : ends) {
            SCOPED_TRACE(std::string(a.name) + ", " + e.name);
            // A new probe for each pairing starts the count of clears afresh.
            Probe local;
            TestProcess process(&local);
            process.SetOwner(&wrapper);
            if (a.hasAcquisition) {
                MSinglePt acquisition;
                acquisition.SetAcmode(a.mode);
                acquisition.points.SetValue(a.points);
                process.SetAcquisition(acquisition);
            }
            DProg dialog(&wrapper, nullptr);
            process.SetDialog(&dialog);
            EXPECT_EQ(process.KeepsRMSMonitorReading(), a.keeps);

            e.end(process);
            // Read before the two further ends, so that it counts the clears of the tested end
            // alone.
            const int clears = local.rmsClears;
            const bool settled = process.HasEnded();
            process.OnUserEnd(false);
            process.Finish(false);

            EXPECT_EQ(clears, a.keeps ? 0 : 1);
            // SetEndState() can set a code without ending the process, and a later end may then
            // still clear. The count has to hold still just where the first end settled the
            // process.
            if (settled) {
                EXPECT_EQ(local.rmsClears, clears);
            }
        }
    }
}

} // namespace
