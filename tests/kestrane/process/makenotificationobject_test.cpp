// The factory: from an acquisition's mode to the process class registered
// for it.
#include "kestrane/process/makenotificationobject.h"

#include "kestrane/model/mareascan.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgenericlinescannerscan.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/mnovascan.h"
#include "kestrane/model/mpatchscan.h"
#include "kestrane/model/mperimeterscan.h"
#include "kestrane/model/mringscan.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/model/mtriggers.h"
#include "kestrane/process/autogeomno.h"
#include "kestrane/process/crosssectionno.h"
#include "kestrane/process/discreteptno.h"
#include "kestrane/process/edgemeasno.h"
#include "kestrane/process/geomtriggerno.h"
#include "kestrane/process/hiddenptno.h"
#include "kestrane/process/highpointno.h"
#include "kestrane/process/linescannerscanno.h"
#include "kestrane/process/notificationobject.h"
#include "kestrane/process/regionscans.h"
#include "kestrane/process/stableptno.h"
#include "kestrane/process/steadyptno.h"
#include "kestrane/process/streamingscans.h"
#include "kestrane/process/temporallyspacedsingleptsno.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One row pairs a way to build an acquisition with the mode that object must report. The maker
// hands back a raw pointer that the caller owns, so each test wraps it in a unique_ptr at once.
struct ModeCase {
    const char* name;
    std::function<MAcquisition*()> make;
    int mode;
};

// Two rows share -1 and the others cover 0 to 22 once each. EveryAcquisitionModeHasItsProcessClass
// uses the mode as an unchecked array index, so a row with a mode above 22 needs a new entry there
// too.
const ModeCase kModes[] = {
    {"MSinglePt", [] { return new MSinglePt; }, 0},
    {"MStablePt", [] { return new MStablePt; }, 1},
    {"MSpatialScan", [] { return new MSpatialScan; }, 2},
    {"MTemporalScan", [] { return new MTemporalScan; }, 3},
    {"MCrossSection", [] { return new MCrossSection; }, 4},
    {"MAutoSphere", [] { return new MAutoSphere; }, 5},
    {"MGeomTrigger", [] { return new MGeomTrigger; }, 6},
    {"MTemporallySpacedSinglePts", [] { return new MTemporallySpacedSinglePts; }, 7},
    {"MHighPoint", [] { return new MHighPoint; }, 8},
    {"MHiddenPt", [] { return new MHiddenPt; }, 9},
    {"MEdgePoints", [] { return new MEdgePoints; }, 10},
    {"MSteadyPt", [] { return new MSteadyPt; }, 11},
    {"MExternalTrigger", [] { return new MExternalTrigger; }, 12},
    {"MTouchTrigger", [] { return new MTouchTrigger; }, 13},
    {"MAreaScan", [] { return new MAreaScan; }, 14},
    {"MLineScan", [] { return new MLineScan; }, 15},
    {"MRingScan", [] { return new MRingScan; }, 16},
    {"MPatchScan", [] { return new MPatchScan; }, 17},
    {"MNovaScan", [] { return new MNovaScan; }, 18},
    {"MGenericLineScannerScan", [] { return new MGenericLineScannerScan; }, 19},
    {"MPerimeterScan", [] { return new MPerimeterScan; }, 20},
    {"MAreaScanL", [] { return new MAreaScanL; }, 21},
    {"MPatchScanL", [] { return new MPatchScanL; }, 22},
    {"MAcquisition", [] { return new MAcquisition; }, -1},
    {"MAutoGeom", [] { return new MAutoGeom; }, -1},
};

// A process that knows the mode it was made for.
class TaggedProcess : public NotificationObject {
public:
    // The tag comes from the registration, not from the acquisition, so comparing the two shows
    // whether the lookup used the right mode.
    explicit TaggedProcess(int mode) : tag(mode) {}
    const int tag;
};

// Registers a tagged process for every mode that has no class yet and
// removes them again.
class TestRegistrations {
public:
    // Tries one mode beyond the table at each end, -2 and 23, so that the factory's own limits
    // decide what goes into the list.
    TestRegistrations() {
        for (int mode = -2; mode <= 23; ++mode) {
            // Modes that already have a class are left alone; otherwise the destructor would take
            // away registrations that this object did not make.
            if (NotificationObjectFactory::IsRegistered(mode))
                continue;
            // The creator is kept after this pass of the loop, so it captures the mode by value. A
            // refused mode is not noted, and the test reads the accepted range from what was.
            if (NotificationObjectFactory::Register(mode,
                                                    [mode] { return new TaggedProcess(mode); }))
                m_added.append(mode);
        }
    }
    // The registrations are static state that outlives a test, so whatever was added here has to
    // go before the next test asks for a mode.
    ~TestRegistrations() {
        for (const int mode : std::as_const(m_added))
            NotificationObjectFactory::Unregister(mode);
    }
    QList<int> Added() const { return m_added; }

private:
    QList<int> m_added;
};

// The other tests take the mode from the table as the truth about the object, which holds only
// while this one passes.
TEST(MakeNotificationObjectTest, EachAcquisitionClassCarriesItsMode) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MAcquisition> acquisition(c.make());
        EXPECT_EQ(acquisition->GetAcmode(), c.mode);
    }
}

TEST(MakeNotificationObjectTest, AModeWithoutARegisteredClassGivesNull) {
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.name);
        // Asks the registry instead of naming modes, so the test holds for any set of registered
        // classes: only the modes left over must give null.
        if (NotificationObjectFactory::IsRegistered(c.mode))
            continue;
        const std::unique_ptr<MAcquisition> acquisition(c.make());
        EXPECT_EQ(MakeNotificationObject(*acquisition), nullptr);
    }
}

TEST(MakeNotificationObjectTest, ModesZeroToTwentyGiveTheirRegisteredClassAndOthersNull) {
    // Has to stay in scope for the whole test, because its destructor takes the tagged creators
    // out again.
    TestRegistrations registrations;
    for (const int mode : registrations.Added())
        EXPECT_TRUE(mode >= 0 && mode <= 20) << mode;

    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MAcquisition> acquisition(c.make());
        const std::unique_ptr<NotificationObject> process(MakeNotificationObject(*acquisition));
        // MAreaScanL, for example, has mode 21: its registration is refused above, so the factory
        // still has nothing to build for it.
        if (c.mode < 0 || c.mode > 20) {
            EXPECT_EQ(process, nullptr);
            continue;
        }
        ASSERT_NE(process, nullptr);
        // A mode with its real class fails this cast and needs no more than the null check here;
        // its class is checked in EveryAcquisitionModeHasItsProcessClass.
        if (const auto* tagged = dynamic_cast<const TaggedProcess*>(process.get())) {
            EXPECT_EQ(tagged->tag, c.mode);
        }
    }
}

// Takes mode 4 out and puts it back. The second Unregister answers false because nothing is left
// to remove.
TEST(MakeNotificationObjectTest, AnUnregisteredModeGivesNullAgain) {
    MCrossSection acquisition;
    ASSERT_TRUE(NotificationObjectFactory::Unregister(acquisition.GetAcmode()));
    EXPECT_EQ(MakeNotificationObject(acquisition), nullptr);
    EXPECT_FALSE(NotificationObjectFactory::Unregister(acquisition.GetAcmode()));
    // Restores what the first step removed. EveryAcquisitionModeHasItsProcessClass looks for
    // CrossSectionNO at mode 4 and would fail in the same run without it.
    ASSERT_TRUE(NotificationObjectFactory::Register(acquisition.GetAcmode(),
                                                    [] { return new CrossSectionNO; }));
    const std::unique_ptr<NotificationObject> process(MakeNotificationObject(acquisition));
    EXPECT_NE(dynamic_cast<CrossSectionNO*>(process.get()), nullptr);
}

using Check = bool (*)(NotificationObject*);
// A null process gives false, so this check also covers a missing object. A class derived from
// Process passes as well.
template <class Process> bool IsA(NotificationObject* process) {
    return dynamic_cast<Process*>(process) != nullptr;
}
// Has the same signature as IsA, so a mode without a process can stand in the same table.
bool IsNone(NotificationObject* process) {
    return process == nullptr;
}

TEST(MakeNotificationObjectTest, EveryAcquisitionModeHasItsProcessClass) {
    // The position is the mode: CustomTriggerNO is at index 12 because MExternalTrigger has mode
    // 12. Keep the order when adding entries.
    const Check expected[] = {
        IsA<DiscretePtNO>,
        IsA<StablePtNO>,
        IsA<SpatialScanNO>,
        IsA<TemporalScanNO>,
        IsA<CrossSectionNO>,
        IsA<AutoSphereNO>,
        IsA<GeomTriggerNO>,
        IsA<TemporallySpacedSinglePtsNO>,
        IsA<HighPointNO>,
        IsA<HiddenPtNO>,
        IsA<EdgeMeasNO>,
        IsA<SteadyPtNO>,
        IsA<CustomTriggerNO>,
        IsA<TouchTriggerNO>,
        IsA<AreaScanNO>,
        IsA<LineScanNO>,
        IsA<RingScanNO>,
        IsA<PatchScanNO>,
        IsA<NovaScanNO>,
        IsA<LineScannerScanNO>,
        IsA<PerimeterScanNO>,
        IsNone,
        IsNone,
    };
    for (const ModeCase& c : kModes) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<MAcquisition> acquisition(c.make());
        const std::unique_ptr<NotificationObject> process(MakeNotificationObject(*acquisition));
        // Has to come before the lookup, since -1 would read in front of the array.
        if (c.mode < 0) {
            EXPECT_EQ(process, nullptr);
            continue;
        }
        EXPECT_TRUE(expected[c.mode](process.get()));
        // Modes 21 and 22 end here: their null has just been checked and there is nothing to copy.
        if (!process)
            continue;
        // The copy is made through the base class, so it must come out as the same class. A class
        // that only inherited its parent's MakeNewCopy would return the parent and fail.
        const std::unique_ptr<NotificationObject> copy(process->MakeNewCopy());
        EXPECT_TRUE(expected[c.mode](copy.get()));
    }
}

TEST(MakeNotificationObjectTest, AnEmptyCreatorIsRefused) {
    // Mode 3 lies within the accepted 0 to 20, so its range gives no ground for the refusal.
    EXPECT_FALSE(NotificationObjectFactory::Register(3, {}));
}

} // namespace
