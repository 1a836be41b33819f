// The simulator's folder registers both of its families: the facade's rows
// that name them get the simulator in the matching mode.
#include "kestrane/core/driverregistry.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "kestrane/drivers/simulator/simlowlevel.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// The length is passed explicitly because a string_view need not end in a null character.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

TEST(SimulatorRegistrationTest, BothFamiliesAreRegisteredAndMakeTheirMode) {
    const struct {
        std::string_view family;
        bool totalStation;
    } cases[] = {
        {driverfamily::kTrackerSimulator, false},
        {driverfamily::kTotalStationSimulator, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.family));
        const DriverRegistry::Maker make = DriverRegistry::Find(c.family);
        // A null maker means the family was not found, so this must stop the test before the
        // pointer is called.
        ASSERT_NE(make, nullptr);
        // The maker returns a raw pointer that the test owns, hence the unique_ptr.
        std::unique_ptr<TrackerLowLevel> driver(make(nullptr, kTypeSimulator));
        auto* sim = dynamic_cast<SimLowLevel*>(driver.get());
        ASSERT_NE(sim, nullptr);
        EXPECT_EQ(sim->totalStation, c.totalStation);
    }
}

TEST(SimulatorRegistrationTest, TheFacadesSimulatorRowsGetTheSimulator) {
    // Walks every tracker type and skips those whose family is not one of the two simulators.
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        const QString family = TkrUserBox::DriverFamily(type);
        const bool tracker = family == Text(driverfamily::kTrackerSimulator);
        const bool station = family == Text(driverfamily::kTotalStationSimulator);
        if (!tracker && !station)
            continue;
        SCOPED_TRACE(type);
        TkrUserBox box;
        ASSERT_TRUE(box.SetTrackerType(type));
        auto* sim = dynamic_cast<SimLowLevel*>(box.GetTrackerWrapper()->GetDriver());
        ASSERT_NE(sim, nullptr);
        // Past the skip exactly one of the two flags is true, so station alone gives the expected
        // mode: false for a tracker row, true for a total station row.
        EXPECT_EQ(sim->totalStation, station);
        // Whichever row was selected, the wrapper reports the common simulator type, not the row's
        // own number.
        EXPECT_EQ(box.GetTrackerWrapper()->GetTrackerType(), kTypeSimulator);
    }
}
