/*
 * Tests how OpCheck and its derived checks are constructed and how they correct their acquisitions
 * before use. One table of classes drives the construction tests, once through the constructor
 * that takes a wrapper and once through creation by class name, which leaves the wrapper null. The
 * rule tests set up a simulated tracker, put values into an acquisition, validate it, and then
 * look at the corrected values and at the message boxes recorded meanwhile. The tracker's settings
 * and the message box script must be in place before validation runs.
 */
#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/checks/ballbar.h"
#include "kestrane/checks/closure.h"
#include "kestrane/checks/drift.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/checks/opcheck.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/checks/twoface.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "kestrane/model/mspatialscan.h"
#include "support/kestrane/opchecksupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One row per class. There is no column for the second acquisition's class because the tests
// expect a single point there in all rows.
struct CheckKind {
    const char* className;
    std::function<OpCheck*(TrackerWrapper*)> make;
    const char* firstName;
    const CRuntimeClass* firstClass;
    const char* secondName;
};

// Gives a factory that passes the wrapper to T's constructor. The caller has to take ownership of
// the new object, which is deleted through its OpCheck base.
template <class T> std::function<OpCheck*(TrackerWrapper*)> Maker() {
    return [](TrackerWrapper* wrapper) -> OpCheck* { return new T(wrapper); };
}

// Built on the first call and shared afterwards, so the runtime classes it points to are not
// needed while other static objects are still being set up. BallBar is the one row with a scan as
// its first acquisition, and ReflectorCenter the one with its own name for the second.
const QList<CheckKind>& Kinds() {
    static const QList<CheckKind> kinds = {
        {"OpCheck", Maker<OpCheck>(), "Discrete Point", RUNTIME_CLASS(MSinglePt), "Discrete Point"},
        {"Closure", Maker<Closure>(), "Closure Acquisition", RUNTIME_CLASS(MSinglePt),
         "Discrete Point"},
        {"ADMcheck_cal", Maker<ADMcheck_cal>(), "ADM Check/Cal. Acquisition",
         RUNTIME_CLASS(MSinglePt), "Discrete Point"},
        {"IFMcheck_cal", Maker<IFMcheck_cal>(), "IFM Check/Cal. Acquisition",
         RUNTIME_CLASS(MSinglePt), "Discrete Point"},
        {"BallBar", Maker<BallBar>(), "BallBar Acquisition", RUNTIME_CLASS(MSpatialScan),
         "Discrete Point"},
        {"Drift", Maker<Drift>(), "Drift Acquisition", RUNTIME_CLASS(MSinglePt), "Discrete Point"},
        {"TwoFace", Maker<TwoFace>(), "TwoFace Acquisition", RUNTIME_CLASS(MSinglePt),
         "Discrete Point"},
        {"ReflectorCenter", Maker<ReflectorCenter>(), "Reflector Center Baseline",
         RUNTIME_CLASS(MSinglePt), "Reflector Center"},
    };
    return kinds;
}

// One point, no front/back and sampling on the controller are the values a new point starts with.
void ExpectDefaultPoint(const MAcquisition* acquisition) {
    const auto* point = DYNAMIC_DOWNCAST(MSinglePt, acquisition);
    // A failed assertion leaves this helper but not the test that called it, so the caller's loop
    // goes on.
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->points.GetValue(), 1);
    EXPECT_EQ(point->frontBack.GetValue(), 0);
    EXPECT_EQ(point->sampleOnController.GetValue(), 1);
}

TEST(OpCheckConstruction, EachCheckNamesItsAcquisitionsAndKeepsTheWrapper) {
    CheckWrapper tracker;
    for (const CheckKind& kind : Kinds()) {
        SCOPED_TRACE(kind.className);
        const std::unique_ptr<OpCheck> check(kind.make(&tracker.wrapper));
        EXPECT_EQ(check->GetRuntimeClass()->ClassName(), kind.className);
        EXPECT_EQ(check->GetTrackerWrapper(), &tracker.wrapper);
        // Compares the exact class, so an acquisition of a derived class would fail as well.
        EXPECT_EQ(check->GetAcquisition()->GetRuntimeClass(), kind.firstClass);
        EXPECT_EQ(check->GetAcquisition()->name, kind.firstName);
        EXPECT_EQ(check->GetSecondAcquisition()->GetRuntimeClass(), RUNTIME_CLASS(MSinglePt));
        EXPECT_EQ(check->GetSecondAcquisition()->name, kind.secondName);
        ExpectDefaultPoint(check->GetSecondAcquisition());
        // The scan of BallBar is skipped, as these defaults are stated for single points.
        if (kind.firstClass == RUNTIME_CLASS(MSinglePt))
            ExpectDefaultPoint(check->GetAcquisition());
    }
}

TEST(OpCheckConstruction, TheFormAnArchiveCreatesHoldsNoWrapper) {
    for (const CheckKind& kind : Kinds()) {
        SCOPED_TRACE(kind.className);
        // Finds the class by its name as text, so the name in the table must be the one the class
        // is registered under.
        const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(kind.className);
        ASSERT_NE(runtimeClass, nullptr);
        // Creation by class uses the default constructor, which has no wrapper to pass on. The
        // names must come out the same as with the other constructor.
        const std::unique_ptr<CObject> object(runtimeClass->CreateObject());
        const auto* check = DYNAMIC_DOWNCAST(OpCheck, object.get());
        ASSERT_NE(check, nullptr);
        EXPECT_EQ(check->GetRuntimeClass(), runtimeClass);
        EXPECT_EQ(check->GetTrackerWrapper(), nullptr);
        EXPECT_EQ(check->GetAcquisition()->name, kind.firstName);
        EXPECT_EQ(check->GetSecondAcquisition()->name, kind.secondName);
    }
}

// The record tests repeat these numbers in their expected bytes, so a changed default has to be
// changed there too.
TEST(OpCheckConstruction, ChecksStartWithTheirDefaults) {
    const ADMcheck_cal adm;
    EXPECT_EQ(adm.tolerance, 0.000254);
    const IFMcheck_cal ifm;
    EXPECT_EQ(ifm.scaleBarMaterial, 2);
    EXPECT_EQ(ifm.scaleBarExpansion, 0.8);
    EXPECT_EQ(ifm.scaleBarNominalTemperature, 68.0);
    EXPECT_EQ(ifm.scaleBarComparisonMode, 1);
    EXPECT_EQ(ifm.scaleBarNominalLength, 60.0);
    EXPECT_EQ(ifm.currentHomeDistance, 0.0);
    EXPECT_TRUE(ifm.reportLines.isEmpty());
    const TwoFace twoFace;
    EXPECT_EQ(twoFace.threshold, 0.01);
    EXPECT_EQ(twoFace.warningBand, 10.0);
    const Drift drift;
    EXPECT_EQ(drift.refPts.GetSize(), 0);
    const ReflectorCenter center;
    EXPECT_TRUE(center.results.IsEmpty());
}

TEST(OpCheck, InchesToMetersScalesACopy) {
    const Vector inches(10.0, -20.0, 0.5);
    // Starts with values that no axis should end up with, so an axis left unwritten is noticed.
    Vector meters(9.0, 9.0, 9.0);
    OpCheck::InchesToMeters(inches, meters);
    // The factor is 0.0254, so 10 inches give 0.254 and -20 give -0.508. The comparison allows for
    // rounding in the product.
    EXPECT_DOUBLE_EQ(meters.x, 0.254);
    EXPECT_DOUBLE_EQ(meters.y, -0.508);
    EXPECT_DOUBLE_EQ(meters.z, 0.0127);
    EXPECT_EQ(inches, Vector(10.0, -20.0, 0.5));
}

// ---- Check rules ------------------------------------------------------------

struct RuleCase {
    // Also becomes part of the test's name, so it must be unique and hold just letters, digits or
    // underscores.
    const char* name;
    // This and the next two are the values put into the acquisition before validation.
    int points;
    int frontBack;
    int onController;
    // Whether the simulated tracker can sample discrete points on the controller. The next field
    // says whether it insists on doing so.
    bool hasDiscreteOnController;
    bool onlyOnController;
    bool showMessage;
    int expectedOnController;
    // A box needs both a correction and showMessage. A profile that already fits opens none.
    bool expectBox;
    // After the name line.
    const char* expectedSamplingMessage;
};

// Opens the text of the box and ends in a line break, so the sampling message follows directly, or
// nothing does if sampling was not corrected.
const QString kNameLine =
    QStringLiteral("Closure Acquisition always has to be set for ONE point and NO front/back.\n");

// Holds no state and just ties the suite to its parameter type.
class OpCheckRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(OpCheckRules, ForceOnePointNoFrontBackAndTheTrackersSampling) {
    const RuleCase& c = GetParam();
    CheckWrapper tracker;
    tracker.sim->hasDiscreteOnController = c.hasDiscreteOnController;
    tracker.sim->onlyOnController = c.onlyOnController;
    Closure check(&tracker.wrapper);
    auto* point = static_cast<MSinglePt*>(check.GetAcquisition());
    point->points.SetValue(c.points);
    point->frontBack.SetValue(c.frontBack);
    point->sampleOnController.SetValue(c.onController);
    // No rule concerns the sample count, so 17 has to come through unchanged.
    point->samplesPerPt.SetValue(17);

    MessageBoxScript boxes;
    // The result is true even when values had to be corrected, so it does not tell a caller
    // whether anything changed.
    EXPECT_TRUE(check.ValidateAcquisition(c.showMessage));

    EXPECT_EQ(point->points.GetValue(), 1);
    EXPECT_EQ(point->frontBack.GetValue(), 0);
    EXPECT_EQ(point->sampleOnController.GetValue(), c.expectedOnController);
    EXPECT_EQ(point->samplesPerPt.GetValue(), 17);
    if (!c.expectBox) {
        EXPECT_TRUE(boxes.Boxes().isEmpty());
        return;
    }
    // Several corrections share one box. The first case changes points, front/back and sampling
    // and still expects a single one.
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, kNameLine + QString::fromLatin1(c.expectedSamplingMessage));
    EXPECT_EQ(boxes.Boxes()[0].buttons, MB_OK);
}

// Points and front/back are forced to 1 and 0, while sampling changes just where the tracker
// requires it. In PointsOnly, 2 points become 1 and sampling stays on, so the box has the name
// line alone. In CorrectProfileSamplingOff the tracker offers sampling on the controller without
// demanding it, so 0 stays 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpCheckRules,
    ::testing::Values(
        RuleCase{"MustSampleOnController", 3, 1, 0, true, true, true, 1, true,
                 "Must always 'sample on controller'."},
        RuleCase{"CannotSampleOnController", 1, 0, 1, false, false, true, 0, true,
                 "No 'sample on controller' available."},
        RuleCase{"QuietCorrection", 3, 1, 0, true, true, false, 1, false, ""},
        RuleCase{"QuietSamplingCorrection", 1, 0, 1, false, false, false, 0, false, ""},
        RuleCase{"CorrectProfile", 1, 0, 1, true, false, true, 1, false, ""},
        RuleCase{"CorrectProfileSamplingOff", 1, 0, 0, true, false, true, 0, false, ""},
        RuleCase{"PointsOnly", 2, 0, 1, true, false, true, 1, true, ""},
        RuleCase{"FrontBackOnly", 1, 1, 0, false, false, true, 0, true, ""},
        // Turned off for the lack, on again for the demand: the demand's
        // message replaces the other.
        RuleCase{"LackAndDemand", 1, 0, 1, false, true, true, 1, true,
                 "Must always 'sample on controller'."}),
    [](const ::testing::TestParamInfo<RuleCase>& info) { return info.param.name; });

TEST(OpCheckRulesSecond, TheSecondAcquisitionHasTheSameRules) {
    CheckWrapper tracker;
    // A tracker that insists on its own sampling turns the 0 set below into 1.
    tracker.sim->onlyOnController = true;
    ReflectorCenter check(&tracker.wrapper);
    check.GetSecondAcquisition()->points.SetValue(4);
    check.GetSecondAcquisition()->sampleOnController.SetValue(0);
    MessageBoxScript boxes;
    // The message has to carry the second acquisition's name, not that of the check or of its
    // first acquisition.
    EXPECT_TRUE(check.ValidateSecondAcquisition(true));
    EXPECT_EQ(check.GetSecondAcquisition()->points.GetValue(), 1);
    EXPECT_EQ(check.GetSecondAcquisition()->sampleOnController.GetValue(), 1);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QStringLiteral("Reflector Center always has to be set for ONE point and NO "
                             "front/back.\nMust always 'sample on controller'."));
    // The first acquisition is left alone.
    EXPECT_EQ(check.GetAcquisition()->name, "Reflector Center Baseline");
}

TEST(OpCheckRulesSecond, WithoutATrackerNothingChanges) {
    Closure check;
    auto* point = static_cast<MSinglePt*>(check.GetAcquisition());
    // Both values break the rules, so a correction made before the wrapper is tested would show.
    point->points.SetValue(3);
    point->frontBack.SetValue(1);
    MessageBoxScript boxes;
    // Takes earlier lines out of the log, so the search below finds what this validation wrote.
    AppLog::TakeRecentLines();
    // Although messages are asked for, the lack of a tracker goes to the log and to the false
    // result, not to a box.
    EXPECT_FALSE(check.ValidateAcquisition(true));
    EXPECT_EQ(point->points.GetValue(), 3);
    EXPECT_EQ(point->frontBack.GetValue(), 1);
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("no tracker service"));
}

TEST(BallBarRules, TheScanIsKeptAsItIs) {
    CheckWrapper tracker;
    // This demand would switch a single point to sampling on the controller. The scan keeps its 0,
    // and its 250 points are not cut to one.
    tracker.sim->onlyOnController = true;
    BallBar check(&tracker.wrapper);
    auto* scan = static_cast<MSpatialScan*>(check.GetAcquisition());
    scan->points.SetValue(250);
    scan->sampleOnController.SetValue(0);
    scan->SetIncrement(0.01);
    MessageBoxScript boxes;
    EXPECT_TRUE(check.ValidateAcquisition(true));
    // The scan must also remain the same object, not an equal replacement.
    EXPECT_EQ(check.GetAcquisition(), scan);
    EXPECT_EQ(scan->points.GetValue(), 250);
    EXPECT_EQ(scan->sampleOnController.GetValue(), 0);
    EXPECT_EQ(scan->GetIncrement(), 0.01);
    EXPECT_EQ(scan->name, "BallBar Acquisition");
    EXPECT_TRUE(boxes.Boxes().isEmpty());
}

} // namespace
