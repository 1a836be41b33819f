// Through the tracker service facade: a started emScon tracker's reflectors
// are in the facade's library, and the host's choice reaches the tracker.
#include "esdriverfixture.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"

// Starts an AT9xx driver against a fake server on the local host and follows a reflector in both
// directions: from the tracker's lists through the driver into the facade's library, and from a
// choice made by name back to the tracker as one command. The link port and address are set before
// StartTracker, which needs them to connect.
TEST(EsFacadeReflectorTest, TheTrackersReflectorsReachTheHostAndItsChoiceTheTracker) {
    ResetQuitMessage();
    FakeEmsconServer server;
    ASSERT_TRUE(server.Listen());
    ScriptTracker(server, HealthyTracker{});
    RuvavESBase* driver = nullptr;
    // Asks both ends of the link whether they are quiet. The driver is captured by reference
    // because it is still null here and is set further down.
    LinkClock clock{[&] {
        return SocketQuiet(server.Client()) &&
               (!driver || !driver->GetSocket() || SocketQuiet(driver->GetSocket()->Handle()));
    }};
    MessageBoxScript boxes;
    TkrUserBox box;
    ASSERT_TRUE(box.SetTrackerType(1));
    driver = dynamic_cast<RuvavESLowLevel*>(box.GetTrackerWrapper()->GetDriver());
    ASSERT_NE(driver, nullptr);
    driver->SetLinkPort(server.Port());
    driver->SetTrackerIP(QStringLiteral("127.0.0.1"));

    ASSERT_TRUE(box.StartTracker());
    ReflectorWrapper* library = box.GetCurrentReflectors();
    ASSERT_NE(library, nullptr);
    Reflector rrr;
    ASSERT_TRUE(library->GetReflector(QStringLiteral("RRR 0.5in"), rrr));
    EXPECT_TRUE(rrr.IsMfcrDef());
    EXPECT_EQ(library->GetActiveReflectorName(), QStringLiteral("CCR 1.5in"));

    server.received.clear();
    ASSERT_TRUE(box.SetActiveReflectorByName(QStringLiteral("RRR 0.5in")));
    ASSERT_EQ(server.CountOf(40), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(server.received.last().bytes.constData() + 12), 2);
    EXPECT_EQ(driver->trackerReflectorName, QStringLiteral("RRR 0.5in"));
    EXPECT_EQ(library->GetActiveReflectorName(), QStringLiteral("RRR 0.5in"));
    ResetQuitMessage();
}
