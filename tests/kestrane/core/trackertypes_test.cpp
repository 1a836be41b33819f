// The trait table against the facade's type table: every tracker type has a
// row in both, every driver family a row names is either made by a maker some
// driver folder registered or leaves its types without a driver, and every
// registered family is one the table names.
#include "kestrane/core/trackertypes.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/core/driverregistry.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/trackertypetable.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/kestrane/recordingcallback.h"

#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace {

QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The families the facade's table names, once each.
QSet<QString> NamedFamilies() {
    QSet<QString> families;
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        if (const QString family = TkrUserBox::DriverFamily(type); !family.isEmpty())
            families.insert(family);
    }
    return families;
}

} // namespace

TEST(TrackerTypesTest, EveryTypeHasATraitRowAndAFactoryRow) {
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        SCOPED_TRACE(type);
        EXPECT_TRUE(IsTrackerType(type));
        EXPECT_NE(&TrackerTraits(type), &trackertraits::kOther);
    }
    for (const int outside : {-1, kTrackerTypeCount, 1000}) {
        SCOPED_TRACE(outside);
        EXPECT_FALSE(IsTrackerType(outside));
        EXPECT_EQ(&TrackerTraits(outside), &trackertraits::kOther);
        EXPECT_TRUE(TkrUserBox::DriverFamily(outside).isEmpty());
    }
}

TEST(TrackerTypesTest, EveryFamilyNamedHasAMakerOrLeavesItsTypeWithoutADriver) {
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        SCOPED_TRACE(type);
        const QString family = TkrUserBox::DriverFamily(type);
        TkrUserBox box;
        const TrackerLowLevel* before = box.GetTrackerWrapper()->GetDriver();
        MessageBoxScript boxes;
        AppLog::TakeRecentLines();
        const bool taken = box.SetTrackerType(type);
        EXPECT_EQ(box.GetTrackerType(), type) << "the facade keeps every type of the table";
        const TrackerLowLevel* driver = box.GetTrackerWrapper()->GetDriver();
        if (family.isEmpty()) {
            EXPECT_TRUE(TkrUserBox::MissingDriverFamily(type).isEmpty());
            // A refused type keeps the driver it had; the others have none.
            EXPECT_EQ(driver, taken ? nullptr : before);
            continue;
        }
        if (const DriverRegistry::Maker make = DriverRegistry::Find(family.toStdString())) {
            // The facade's driver is the one the family's maker makes.
            RecordingCallBack callback;
            const std::unique_ptr<TrackerLowLevel> made(make(&callback, type));
            ASSERT_NE(made, nullptr);
            ASSERT_NE(driver, nullptr);
            EXPECT_STREQ(driver->GetRuntimeClass()->m_lpszClassName,
                         made->GetRuntimeClass()->m_lpszClassName);
            EXPECT_TRUE(TkrUserBox::MissingDriverFamily(type).isEmpty());
            // The wrapper's type of the new driver has its own row.
            EXPECT_TRUE(IsTrackerType(box.GetTrackerWrapper()->GetTrackerType()));
        } else {
            EXPECT_EQ(driver, nullptr);
            EXPECT_EQ(TkrUserBox::MissingDriverFamily(type), family);
            EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(
                QStringLiteral("Tracker type %1: no %2 driver is registered.")
                    .arg(type)
                    .arg(family)));
            EXPECT_FALSE(box.StartTracker());
            ASSERT_FALSE(boxes.Boxes().isEmpty());
            EXPECT_TRUE(boxes.Boxes().last().text.startsWith(
                QStringLiteral("No %1 tracker driver is registered").arg(family)));
        }
    }
}

TEST(TrackerTypesTest, EveryRegisteredFamilyButTheATSIsNamedByTheTable) {
    const QSet<QString> named = NamedFamilies();
    QSet<QString> unnamed;
    for (const std::string& family : DriverRegistry::Families())
        if (!named.contains(QString::fromStdString(family)))
            unnamed.insert(QString::fromStdString(family));
    // The ATS driver is made by its run-time class, never for a type.
    EXPECT_EQ(unnamed, QSet<QString>({Text(driverfamily::kATS600)}));
}

TEST(TrackerTypesTest, TheFamilyConstantsAreTheNamesTheTableUses) {
    const QSet<QString> named = NamedFamilies();
    for (const std::string_view family :
         {driverfamily::kTPLink, driverfamily::kEmScon, driverfamily::kEmSconAT401,
          driverfamily::kEmSconAT402, driverfamily::kEmSconAT403, driverfamily::kLmfAT9x0,
          driverfamily::kLmfAT500, driverfamily::kATSL, driverfamily::kTotalStation,
          driverfamily::kTrackerSimulator, driverfamily::kTotalStationSimulator})
        EXPECT_TRUE(named.contains(Text(family))) << family;
    EXPECT_EQ(named.size(), 11);
}

TEST(DriverRegistryTest, RefusesAnEmptyNameANullMakerAndASecondMakerForAFamily) {
    const DriverRegistry::Maker simulator = DriverRegistry::Find(driverfamily::kTrackerSimulator);
    ASSERT_NE(simulator, nullptr);
    const DriverRegistry::Maker other = [](TrackerLLCallBack*, int) -> TrackerLowLevel* {
        return nullptr;
    };
    EXPECT_FALSE(DriverRegistry::Register({}, other));
    EXPECT_FALSE(DriverRegistry::Register("a family nobody names", nullptr));
    EXPECT_FALSE(DriverRegistry::Register(driverfamily::kTrackerSimulator, other));
    EXPECT_EQ(DriverRegistry::Find(driverfamily::kTrackerSimulator), simulator);
    EXPECT_EQ(DriverRegistry::Find("a family nobody names"), nullptr);
}

TEST(DriverRegistryTest, TheWrapperStartsWithTheRegisteredSimulator) {
    TrackerWrapper wrapper;
    EXPECT_NE(wrapper.GetDriver(), nullptr);
    EXPECT_EQ(wrapper.GetTrackerType(), kTypeSimulator);
}
