/*
 * Checks the two-face comparison: the differences between observations on the tracker's two faces,
 * the threshold test on them, and the ways an op check can be refused or fail. The data tests need
 * no tracker. The TwoFaceHere fixture runs OpCheckHere on a simulated tracker while a script
 * answers the message boxes, and the order and text of those boxes show how far the check got.
 */
#include "kestrane/checks/twoface.h"

#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "support/kestrane/opchecksupport.h"

#include <gtest/gtest.h>

namespace {

const QString kNoDistance = QStringLiteral("Must have valid distance set for TwoFace op check.");
const QString kAskADM = QStringLiteral("It is recommended that you have a valid IFM distance set "
                                       "for TwoFace op check.\n\n  Continue with ADM distance?");
const QString kNoPosition = QStringLiteral("Unable to get current position from tracker.");

// The Cartesian points are fixed and unrelated to the polar arguments, so each delta is checked
// separately. ComputeDeltas has to come last, once all four inputs are set.
TwoFaceData Observation(const Vector& face1Polar, const Vector& face2Polar) {
    TwoFaceData observation;
    observation.face1Polar = face1Polar;
    observation.face2Polar = face2Polar;
    observation.face1Point = Vector(1.0, 2.0, 3.0);
    observation.face2Point = Vector(1.0005, 1.999, 3.0);
    observation.ComputeDeltas();
    return observation;
}

TEST(TwoFaceData, ANewObservationIsUsedWithNoFlags) {
    const TwoFaceData observation;
    EXPECT_TRUE(observation.use);
    EXPECT_FALSE(observation.azimuthOverThreshold);
    EXPECT_FALSE(observation.azimuthInWarningBand);
    EXPECT_FALSE(observation.elevationOverThreshold);
    EXPECT_FALSE(observation.elevationInWarningBand);
    EXPECT_FALSE(observation.deltasComputed);
}

TEST(TwoFaceData, DeltasAreFaceTwoMinusFaceOne) {
    // Polar vectors hold distance, azimuth and elevation in x, y and z, with the angles in
    // degrees.
    const TwoFaceData observation =
        Observation(Vector(100.0, 45.0, 80.0), Vector(100.001, 45.004, 79.997));
    EXPECT_TRUE(observation.deltasComputed);
    EXPECT_NEAR(observation.polarDelta.x, 0.001, 1e-9);
    EXPECT_NEAR(observation.AzimuthDifference(), 0.004, 1e-9);
    EXPECT_NEAR(observation.ElevationDifference(), -0.003, 1e-9);
    EXPECT_NEAR(observation.cartesianDelta.x, 0.0005, 1e-12);
    EXPECT_NEAR(observation.cartesianDelta.y, -0.001, 1e-12);
    EXPECT_EQ(observation.cartesianDelta.z, 0.0);
}

TEST(TwoFaceData, AnAzimuthAcrossZeroIsTheShortDifference) {
    // The plain subtraction gives 0.003 - 359.998 = -359.995; adding a full turn makes it 0.005.
    // The second pair goes the other way, from 359.997 to -0.003.
    EXPECT_NEAR(
        Observation(Vector(100.0, 359.998, 90.0), Vector(100.0, 0.003, 90.0)).AzimuthDifference(),
        0.005, 1e-9);
    EXPECT_NEAR(
        Observation(Vector(100.0, 0.002, 90.0), Vector(100.0, 359.999, 90.0)).AzimuthDifference(),
        -0.003, 1e-9);
}

TEST(TwoFace, BothDifferencesMustBeWithinTheThresholdsMagnitude) {
    struct Case {
        double threshold;
        double azimuth;
        double elevation;
        bool within;
    };
    // The limit itself still passes, the sign of the threshold is ignored, and a threshold of zero
    // accepts only differences of exactly zero.
    const QList<Case> cases = {
        {0.01, 0.0095, 0.0, true}, {0.01, 0.0105, 0.0, false},   {0.01, 0.0, -0.0105, false},
        {0.01, -0.01, 0.01, true}, {-0.01, 0.009, -0.009, true}, {-0.01, 0.011, 0.0, false},
        {0.0, 0.0, 0.0, true},     {0.0, 0.000001, 0.0, false},
    };
    TwoFace check;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threshold << " " << c.azimuth << " " << c.elevation);
        check.threshold = c.threshold;
        TwoFaceData observation;
        // Setting the delta directly avoids the rounding of a subtraction, so the 0.01 case sits
        // exactly on the limit.
        observation.polarDelta = Vector(0.0, c.azimuth, c.elevation);
        EXPECT_EQ(check.IsWithinThreshold(observation), c.within);
    }
}

class TwoFaceHere : public ::testing::Test {
protected:
    // The tracker is declared before the check because the check takes a pointer to its wrapper
    // and must not outlive it.
    CheckWrapper tracker;
    TwoFace check{&tracker.wrapper};
};

TEST_F(TwoFaceHere, NoValidDistanceRefuses) {
    tracker.sim->validDistance = false;
    MessageBoxScript boxes;
    EXPECT_FALSE(check.OpCheckHere());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, kNoDistance);
    EXPECT_EQ(boxes.Boxes()[0].buttons, MB_OK);
}

TEST_F(TwoFaceHere, AnADMDistanceAsksAndNoStops) {
    tracker.sim->distanceSetWithADM = true;
    tracker.sim->GetTkrSystemInfo().ifmCapable = true;
    auto* point = static_cast<MSinglePt*>(check.GetAcquisition());
    // The value 3 is a marker: the check's own rules set the count to 1, so an unchanged 3 proves
    // the refusal came first.
    point->points.SetValue(3);
    MessageBoxScript boxes({IDNO});
    EXPECT_FALSE(check.OpCheckHere());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, kAskADM);
    EXPECT_EQ(boxes.Boxes()[0].buttons, MB_YESNO);
    // Stopped before the check rules.
    EXPECT_EQ(point->points.GetValue(), 3);
}

TEST_F(TwoFaceHere, AFailedMeasurementIsAnErrorAfterTheRules) {
    struct Case {
        const char* name;
        bool adm;
        bool ifm;
        bool asked;
    };
    // The question appears only when the distance came from the ADM and the tracker could have
    // used an IFM.
    const QList<Case> cases = {
        {"IFM distance", false, true, false},
        {"ADM distance, continued", true, true, true},
        {"ADM distance, no IFM", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.sim->distanceSetWithADM = c.adm;
        tracker.sim->GetTkrSystemInfo().ifmCapable = c.ifm;
        auto* point = static_cast<MSinglePt*>(check.GetAcquisition());
        point->points.SetValue(3);
        // Yes goes only to the yes/no question; the other boxes get 0.
        MessageBoxScript boxes(
            [](const MessageBoxRecord& box) { return box.buttons == MB_YESNO ? IDYES : 0; });
        EXPECT_FALSE(check.OpCheckHere());
        ASSERT_GE(boxes.Boxes().size(), 2);
        // When nothing is asked, the first box is already the notice about the acquisition rules.
        EXPECT_EQ(boxes.Boxes()[0].text.startsWith("TwoFace Acquisition always has"), !c.asked);
        EXPECT_EQ(boxes.Boxes()[0].text == kAskADM, c.asked);
        EXPECT_EQ(boxes.Boxes().last().text, kNoPosition);
        EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONERROR);
        // The rules stay applied even though the measurement then failed.
        EXPECT_EQ(point->points.GetValue(), 1);
    }
}

TEST(TwoFaceWithoutTracker, TakesNoObservation) {
    TwoFace check;
    MessageBoxScript boxes;
    // Takes out lines logged by earlier tests, so the final check sees only what this one logged.
    AppLog::TakeRecentLines();
    TwoFaceData observation;
    observation.name = "pt1";
    EXPECT_FALSE(check.TakeObservation(observation));
    EXPECT_FALSE(check.OpCheckHere());
    // A missing tracker is reported in the log alone, with no message box.
    EXPECT_TRUE(boxes.Boxes().isEmpty());
    EXPECT_FALSE(observation.deltasComputed);
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("no tracker service"));
}

} // namespace
