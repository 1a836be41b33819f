// The simulated tracker's targets of every kind, its probes' selectable tips,
// and the scan profiles' filters and ring settings.
#include "vendor/lmf/simtracker.h"

#include "support/lmf/simfixture.h"
#include "vendor/lmf/lmfenums.h"
#include "vendor/lmf/lmfevents.h"

#include <QDir>

using namespace lmf;
using lmf::test::LmfSimFixture;

// Adds nothing to the fixture. It gives the tests below a suite name of their own, while
// ConnectInDriverUnits comes from the base.
class SimTargetsTest : public LmfSimFixture {};

TEST_F(SimTargetsTest, EachTargetKindAnswersItsOwnInterfaceOnly) {
    const auto sim = SimTracker::Find("ats800simulator");
    sim->AddScanTarget("Wall", SimTargetKind::Surface);
    sim->AddScanTarget("Ball 50", SimTargetKind::Sphere, 0.05);
    sim->AddScanTarget("Plain", SimTargetKind::PlainScan);
    sim->AddScanTarget("Valued", SimTargetKind::ValueScan, 2.5);
    sim->AddScanTarget("Camera", SimTargetKind::CameraScan);
    sim->AddProbe("T-Probe", {{"Tip", 1}}, 1);
    // The targets are added before the connection and are found in its list, so a test can arrange
    // the list ahead of connecting.
    const auto targets = ConnectInDriverUnits("ats800simulator")->Targets();

    // One flag for each interface that the loop queries, in the same order as its expectations. A
    // new interface needs a flag here, a column in the table and an expectation in the loop.
    struct Case {
        const char* name;
        bool reflector, probe, surface, sphere, plain, valued, camera;
    };
    // A row has a single true, so a target that answered a second interface would fail as surely
    // as one that missed its own. The reflector in the first row is not added above: the simulator
    // has it from the start.
    const Case cases[] = {
        {"RRR 1.5in", true, false, false, false, false, false, false},
        {"T-Probe", false, true, false, false, false, false, false},
        {"Wall", false, false, true, false, false, false, false},
        {"Ball 50", false, false, false, true, false, false, false},
        {"Plain", false, false, false, false, true, false, false},
        {"Valued", false, false, false, false, false, true, false},
        {"Camera", false, false, false, false, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto target = targets->FindByName(QString::fromLatin1(c.name));
        // Fatal, because the queries below go through this pointer.
        ASSERT_TRUE(target);
        // Query gives an empty pointer for an interface that the object does not answer, so its
        // truth value is the whole check.
        EXPECT_EQ(bool(target.Query<LmfReflector>()), c.reflector);
        EXPECT_EQ(bool(target.Query<LmfProbe>()), c.probe);
        EXPECT_EQ(bool(target.Query<LmfSurfaceTarget>()), c.surface);
        EXPECT_EQ(bool(target.Query<LmfSphereTarget>()), c.sphere);
        EXPECT_EQ(bool(target.Query<LmfPlainScanTarget>()), c.plain);
        EXPECT_EQ(bool(target.Query<LmfValueScanTarget>()), c.valued);
        EXPECT_EQ(bool(target.Query<LmfCameraScanTarget>()), c.camera);
        // A scan target hands measurements an object of its own, the same
        // each time and named as it; reflectors and probes hand themselves.
        const bool scanKind = c.surface || c.sphere || c.plain || c.valued || c.camera;
        const auto measured = target->MeasurementTarget();
        EXPECT_EQ(measured == target, !scanKind);
        EXPECT_TRUE(measured == target->MeasurementTarget());
        EXPECT_EQ(measured->Name(), QString::fromLatin1(c.name));
        EXPECT_EQ(target->Name(), QString::fromLatin1(c.name));
    }
    // The number given to AddScanTarget comes back as the diameter and not as a radius: 0.05 in,
    // 0.05 out.
    EXPECT_DOUBLE_EQ(targets->FindByName("Ball 50").Query<LmfSphereTarget>()->Diameter()->Value(),
                     0.05);
    // Nothing has been selected here, and the fallback is the reflector, not one of the targets
    // added by the test.
    EXPECT_TRUE(targets->Fallback() == targets->FindByName("RRR 1.5in"));
    // The name is given in lower case on purpose: "wall" finds "Wall". What comes back is the
    // object for measurements, which for a scan target differs from the target itself.
    EXPECT_TRUE(targets->GetMeasurementTarget("wall", "1") ==
                targets->FindByName("Wall")->MeasurementTarget());
    // An unknown name gives an empty pointer and not an exception, so a caller has to test the
    // result.
    EXPECT_FALSE(targets->GetMeasurementTarget("Nothing", "1"));
    // The same third argument that is a sphere's diameter is the parameter of a ValueScan target,
    // here 2.5.
    EXPECT_DOUBLE_EQ(
        targets->FindByName("Valued").Query<LmfValueScanTarget>()->Parameter()->Value(), 2.5);
}

TEST_F(SimTargetsTest, SelectableTipsAreAKindOfTheirOwn) {
    const auto sim = SimTracker::Find("AT960Simulator");
    // The number beside a tip's name decides its kind: 999 gives a tip that answers
    // LmfSelectableTip, 1 gives one that does not.
    sim->AddProbe("B-Probe", {{"Tip 1", 1}, {"Stylus", 999}}, 1);
    const auto tracker = ConnectInDriverUnits("AT960Simulator");
    const auto probe = tracker->Targets()->FindByName("B-Probe").Query<LmfProbe>();
    const auto tips = probe->Tips();
    EXPECT_FALSE(tips->Item(0).Query<LmfSelectableTip>());
    const auto stylus = tips->Item(1).Query<LmfSelectableTip>();
    ASSERT_TRUE(stylus);
    EXPECT_EQ(stylus->Name(), QStringLiteral("Stylus"));
    EXPECT_EQ(stylus->IsActive()->Value(), VARIANT_FALSE);
    // Selecting has to show in two places, the list's Selected and the tip's own IsActive, and
    // both are read back through objects fetched before the call.
    stylus->Select();
    EXPECT_TRUE(tips->Selected() == stylus);
    EXPECT_EQ(stylus->IsActive()->Value(), VARIANT_TRUE);
    // Deactivating leaves the list with no selected tip at all. It does not fall back to "Tip 1".
    stylus->Deactivate();
    EXPECT_FALSE(tips->Selected());
    EXPECT_EQ(stylus->IsActive()->Value(), VARIANT_FALSE);
    EXPECT_DOUBLE_EQ(probe->Geometry()->Radius()->Value(), 0.003);
}

TEST_F(SimTargetsTest, TheTrackerKeepsItsLastMeasurement) {
    const auto sim = SimTracker::Find("ats600simulator");
    const auto tracker = ConnectInDriverUnits("ats600simulator");
    // Before anything is measured the result is an empty pointer, so it must be tested before use.
    EXPECT_FALSE(tracker->LastMeasurement());
    // The first three numbers are the horizontal angle, the vertical angle and the distance. The
    // 3.0 is what the next check reads back.
    sim->DeliverScanPoints({{5.0, 85.0, 3.0, 1, 1, 0, 0, 0}}, 1);
    EXPECT_DOUBLE_EQ(
        tracker->LastMeasurement().Query<LmfStreamResult3D>()->Position()->Distance()->Value(),
        3.0);
    // The call returns the point itself, and the comparison after it is by identity: the tracker
    // must hold that very object in place of the earlier scan point.
    const auto point = tracker->Measurement()->GoAndMeasureStationary(0.0, 90.0, 5.0, nullptr);
    EXPECT_TRUE(tracker->LastMeasurement() == point);
}

TEST_F(SimTargetsTest, ScanProfilesOfferFiltersAccuracyAndRingSettings) {
    const auto sim = SimTracker::Find("ats800simulator");
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    LmfPtr<LmfAreaScanProfile> area;
    LmfPtr<LmfRingScanProfile> ring;
    const auto profiles = tracker->Measurement()->Profiles();
    for (int i = 0; i < profiles->Count(); ++i) {
        // A profile already found is kept. Without this test, a later profile of another kind
        // would overwrite the pointer with an empty one.
        if (!area)
            area = profiles->Item(i).Query<LmfAreaScanProfile>();
        if (!ring)
            ring = profiles->Item(i).Query<LmfRingScanProfile>();
    }
    ASSERT_TRUE(area && ring);
    area->Accuracy()->SetValue(LmfAccuracy::Precise);
    // A refused value is reported by an exception from SetValue, not by silently keeping or
    // clamping the number.
    EXPECT_THROW(area->Accuracy()->SetValue(3), LmfComError);

    const auto filters = area->Filters();
    // Fatal, since the two items are fetched by index next.
    ASSERT_EQ(filters->Count(), 2);
    const auto incidence = filters->Item(0).Query<LmfAngleOfIncidenceFilter>();
    const auto signal = filters->Item(1).Query<LmfSignalFilter>();
    ASSERT_TRUE(incidence && signal);
    EXPECT_FALSE(filters->Item(0).Query<LmfSignalFilter>());
    // The limits are changed after the filter was fetched and still bind its setting. The upper
    // limit is inclusive: 86 throws and 85 is taken.
    sim->SetLimits("IncidenceLimit", 10.0, 85.0);
    EXPECT_THROW(incidence->Limit()->SetValue(86.0), LmfComError);
    incidence->Limit()->SetValue(85.0);
    signal->Enabled()->SetValue(VARIANT_TRUE);
    signal->Level()->SetValue(25.0);
    EXPECT_EQ(signal->Enabled()->Value(), VARIANT_TRUE);
    EXPECT_DOUBLE_EQ(signal->Level()->Value(), 25.0);

    const LmfPtr<LmfRangedDouble> settings[] = {ring->MinimumZenith(), ring->MaximumZenith(),
                                                ring->RingSpacing(), ring->PointSpacing(),
                                                ring->ReferenceDistance()};
    // The limits are read from the setting itself, so no number is repeated here. Writing the
    // maximum shows that it belongs to the allowed range.
    for (const auto& setting : settings) {
        EXPECT_LT(setting->MinValue(), setting->MaxValue());
        setting->SetValue(setting->MaxValue());
        EXPECT_DOUBLE_EQ(setting->Value(), setting->MaxValue());
    }

    // A perimeter is added as its polygon; the region's list gives it back
    // as a perimeter, which answers the polygon kind as well.
    const auto region = area->Regions()->Add();
    const auto polygon = region->Perimeters()->Add();
    polygon->Points()->Add(1.0, 80.0, 4.0);
    const auto perimeter = region->Perimeters()->Item(0);
    // The flag is true although nothing here has set it, so this is the value a new perimeter
    // starts with.
    EXPECT_EQ(perimeter->Flag(), VARIANT_TRUE);
    EXPECT_EQ(perimeter.Query<LmfPerimeterPolygon>()->Points()->Count(), 1);
}

TEST_F(SimTargetsTest, AProbeAnswersTheStatusSetForIt) {
    const auto sim = SimTracker::Find("ats800simulator");
    sim->AddProbe("T-Probe", {{"Tip", 1}}, 1);
    EXPECT_FALSE(sim->SetProbeStatus("RRR 1.5in", 1)) << "a reflector is no probe";
    EXPECT_FALSE(sim->SetProbeStatus("No such probe", 1));
    // The probe is fetched before its status is set, and the same object must then give the new
    // one: status is read live, not copied when the target is looked up.
    const auto probe =
        ConnectInDriverUnits("ats800simulator")->Targets()->FindByName("T-Probe").Query<LmfProbe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->Status()->Value(), 0) << "before any is set";
    EXPECT_TRUE(sim->SetProbeStatus("T-Probe", 1));
    EXPECT_EQ(probe->Status()->Value(), 1);
}

TEST_F(SimTargetsTest, TheLogFileIsWhereTheTestPutsIt) {
    const auto sim = SimTracker::Find("ats800simulator");
    const auto tracker = ConnectInDriverUnits("ats800simulator");
    // With no path set, the name is built from the serial number and placed in the temporary
    // folder.
    EXPECT_EQ(tracker->GenerateLogFile(),
              QDir::temp().filePath(QStringLiteral("%1.lmflog").arg(tracker->SerialNumber())));
    // The folder need not exist, as the path is handed back as it was set.
    sim->SetLogFilePath(QStringLiteral("/no/such/folder/tracker.lmflog"));
    EXPECT_EQ(tracker->GenerateLogFile(), QStringLiteral("/no/such/folder/tracker.lmflog"));
    EXPECT_TRUE(sim->Log().contains(QStringLiteral("LmfTracker.GenerateLogFile")));
}
