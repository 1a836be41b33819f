// Every LMF family through the tracker service on its simulated tracker, in
// a session that goes on: after each way of starting again (twice over) the
// driver listens once at every event point it joined, and one result
// reaches the host as one point.
#include "kestrane/drivers/at500/ruvavlmfbase.h"
#include "kestrane/drivers/lmf9x0/ruvavlmflowlevel.h"
#include "kestrane/drivers/lmfats/lmfatsdriverbase.h"
#include "support/lmf/facadefixture.h"
#include "support/lmf/lmffamilies.h"

#include <functional>

using namespace lmf;

namespace {

using Connections = std::vector<LmfEventConnections::Connection>;

// One way of starting again, run on a box that is already started. Each must leave the box
// started, because it is called twice in a row and a measurement follows.
struct Restart {
    const char* name;
    std::function<void(TkrUserBox&, SimTracker&)> again;
};

// The entries check their own return values, so a step that fails is reported under the name of
// its entry.
const Restart kRestarts[] = {
    {"terminate, then start",
     [](TkrUserBox& box, SimTracker&) {
         EXPECT_TRUE(box.TerminateTracker());
         EXPECT_TRUE(box.StartTracker());
     }},
    {"a start after a failed one",
     [](TkrUserBox& box, SimTracker& sim) {
         // Makes the next use of this one property fail, so the first start breaks off part of the
         // way through. Whatever it had joined by then must be gone after the second start
         // succeeds.
         sim.FailNext(QStringLiteral("LmfFace.Value"), SimFailure::ComError);
         EXPECT_FALSE(box.StartTracker());
         EXPECT_TRUE(box.StartTracker());
     }},
    {"RestartTracker", [](TkrUserBox& box, SimTracker&) { EXPECT_TRUE(box.RestartTracker()); }},
    {"a second start without terminating",
     [](TkrUserBox& box, SimTracker&) { EXPECT_TRUE(box.StartTracker()); }},
};

// The families keep their connections under different accessors, so the driver's type picks the
// one to ask. An unknown driver records a failure and yields an empty list, which the check on
// `joined` then stops at.
Connections ConnectionsOf(TrackerLowLevel& driver) {
    if (const auto* at500 = dynamic_cast<RuvavLMFBase*>(&driver))
        return at500->AdviseCookies();
    if (const auto* at9x0 = dynamic_cast<RuvavLMFLowLevel*>(&driver))
        return at9x0->SinkConnections();
    if (const auto* ats = dynamic_cast<LmfAtsDriverBase*>(&driver))
        return ats->AdviseRecords();
    ADD_FAILURE() << "no LMF driver";
    return {};
}

// Each point the driver joined holds exactly the connections the driver
// keeps for it: none is left over from an earlier start.
void ExpectEachPointJoinedAsKept(const Connections& kept) {
    for (const auto& connection : kept) {
        // The record holds its source weakly. If the source has gone, the lock gives null and the
        // assertion ends the check.
        const auto source =
            std::dynamic_pointer_cast<ConnectionPointContainer>(connection.source.lock());
        ASSERT_TRUE(source) << connection.iid.toString().toStdString();
        // One source may be joined more than once for the same interface. With two kept records
        // for a pair, the source must report 2; a third connection would be a leftover from an
        // earlier start.
        const auto same = std::count_if(kept.begin(), kept.end(), [&](const auto& other) {
            return other.iid == connection.iid && other.source.lock() == connection.source.lock();
        });
        EXPECT_EQ(source->ConnectionCount(connection.iid), int(same))
            << connection.iid.toString().toStdString();
    }
}

using LmfRestartTest = test::LmfFacadeFixture<TrackerLowLevel>;

} // namespace

TEST_F(LmfRestartTest, EachWayOfStartingAgainListensOnceAndGivesOnePointPerResult) {
    for (const test::LmfFamily& family : test::kLmfFamilies) {
        for (const Restart& restart : kRestarts) {
            SCOPED_TRACE(testing::Message() << family.name << ", " << restart.name);
            // The reset comes before the lookup, so no family and restart pair sees the state left
            // by the pair before it.
            SimTracker::ResetAll();
            const auto sim = SimTracker::Find(QString::fromLatin1(family.simulator));
            ASSERT_TRUE(sim);
            auto* messenger = new RecordingMessenger;
            TkrUserBox box(messenger);
            TrackerLowLevel* placed = test::PlaceLmfFamily(box, family);
            ASSERT_TRUE(placed);
            TrackerLowLevel& driver = *placed;
            ASSERT_TRUE(box.StartTracker());
            // The count after the first start is the yardstick for both rounds. It must be above
            // zero, or an empty list would satisfy every later comparison.
            const std::size_t joined = ConnectionsOf(driver).size();
            ASSERT_GT(joined, 0u);

            for (int round = 1; round <= 2; ++round) {
                SCOPED_TRACE(round);
                restart.again(box, *sim);
                // Events queued by the restart are delivered before the connections are read,
                // followed by the Qt events posted meanwhile.
                lmf::DeliverQueuedEvents();
                QCoreApplication::sendPostedEvents();
                const Connections kept = ConnectionsOf(driver);
                EXPECT_EQ(kept.size(), joined);
                ExpectEachPointJoinedAsKept(kept);
            }
            // After two restarts a doubled connection would show here as a second point for one
            // result.
            ExpectStationaryPointObservation(driver, *sim, *messenger);
            EXPECT_FALSE(QuitMessagePosted());
            EXPECT_TRUE(box.TerminateTracker());
        }
    }
}
