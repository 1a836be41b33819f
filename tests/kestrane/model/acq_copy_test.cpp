// The copy rules particular to acquisitions: sampling for a measure time,
// the defaults that replace values of 0 or less, and the cells every copy
// carries because the record holds them.
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/measuretime.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/model/mlinescan.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mstablept.h"
#include "kestrane/model/msteadypt.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// Samples are the seconds times 100, cut down to a whole number, at least 1 and at most the
// largest int. 2.999 s gives 299, not 300. Yet 0.29 * 100 comes out just below 29 in floating
// point and must still give 29, so plain truncation is not enough. NaN gives 1, and 1e12 s would
// overflow an int and is capped.
const struct {
    double seconds;
    int samples;
} kMeasureTimes[] = {
    {2.0, 200},        {0.5, 50},
    {2.5, 250},        {0.29, 29},
    {2.999, 299},      {2.499, 249},
    {0.015, 1},        {0.009, 1}, // too short for a sample: one all the same
    {0.0, 1},          {-3.0, 1},
    {std::nan(""), 1}, {1e12, std::numeric_limits<int>::max()},
};

TEST(MeasureTime, SamplesAtOneHundredHertz) {
    for (const auto& t : kMeasureTimes)
        EXPECT_EQ(SamplesForMeasureTime(t.seconds), t.samples) << t.seconds;
}

// Lets one loop test unrelated acquisition classes: make creates the object and measureTime
// reaches a cell that MAcquisition itself is not used to access.
struct MeasureTimeClass {
    const char* name;
    std::function<std::unique_ptr<MAcquisition>()> make;
    std::function<MParamDouble&(MAcquisition&)> measureTime;
    // The hidden point copies "Sample On Controller" like any other cell.
    bool setsSampleOnController;
};

// The cast is unchecked, so measureTime may only be given an object of type T. That holds for what
// make returns and for its copies.
template <class T> MeasureTimeClass Timed(const char* name, bool setsSampleOnController = true) {
    return {name, [] { return std::make_unique<T>(); },
            [](MAcquisition& a) -> MParamDouble& { return static_cast<T&>(a).measureTime; },
            setsSampleOnController};
}

TEST(MeasureTime, CopiesSampleOnTheControllerForTheCopiedTime) {
    const MeasureTimeClass classes[] = {
        Timed<MMeasTimeSinglePt>("MMeasTimeSinglePt"),
        Timed<MMeasTimeAutoCollimationPt>("MMeasTimeAutoCollimationPt"),
        Timed<MMeasTimeTemporallySpacedSinglePts>("MMeasTimeTemporallySpacedSinglePts"),
        Timed<MMeasTimeStablePt>("MMeasTimeStablePt"),
        Timed<MMeasTimeSteadyPt>("MMeasTimeSteadyPt"),
        Timed<MHiddenPt>("MHiddenPt", false)};
    for (const MeasureTimeClass& c : classes) {
        for (const auto& t : kMeasureTimes) {
            SCOPED_TRACE(QStringLiteral("%1 %2 s").arg(c.name).arg(t.seconds).toStdString());
            std::unique_ptr<MAcquisition> source = c.make();
            c.measureTime(*source).SetValue(t.seconds);
            // These three values disagree with what the copy should have, so a plain cell-by-cell
            // copy would fail. For 2.0 s the copy must hold 200 samples at a rate of 100, not 7 at
            // 3.
            source->samplesPerPt.SetValue(7);
            source->sampleRate.SetValue(3.0);
            source->sampleOnController.SetValue(0);
            std::unique_ptr<MAcquisition> copy(source->MakeNewCopy());
            EXPECT_EQ(copy->samplesPerPt.GetValue(), t.samples);
            EXPECT_DOUBLE_EQ(copy->sampleRate.GetValue(), 100.0);
            // The source holds 0, so the hidden point shows 0 because it copies the cell, while
            // the other classes turn it on.
            EXPECT_EQ(copy->sampleOnController.GetValue(), c.setsSampleOnController ? 1 : 0);
            // NaN is not equal to itself, so the copied time can't be compared in that case.
            if (!std::isnan(t.seconds)) {
                EXPECT_DOUBLE_EQ(c.measureTime(*copy).GetValue(), t.seconds);
            }
        }
    }
}

// Both face settings are 0 in the source but 1 in the copy, so copying forces them on. The
// tolerance is set as well to show that other cells still carry over.
TEST(MeasureTime, AutoCollimationAveragesBothFaces) {
    MMeasTimeAutoCollimationPt source;
    source.frontBack.SetValue(0);
    source.sendFtBkPointsAs.SetValue(0);
    source.ppmTolerance.SetValue(4.0);
    MMeasTimeAutoCollimationPt copy(source);
    EXPECT_EQ(copy.frontBack.GetValue(), 1);
    EXPECT_EQ(copy.sendFtBkPointsAs.GetValue(), 1);
    EXPECT_DOUBLE_EQ(copy.ppmTolerance.GetValue(), 4.0);
}

// Unlike the auto-collimation point, this class takes the face settings from its source, where
// they are set to 1 here.
TEST(AcquisitionCopy, HiddenPointCarriesItsDiscretePointCells) {
    MHiddenPt source;
    source.ppmTolerance.SetValue(5.0);
    source.frontBack.SetValue(1);
    source.sendFtBkPointsAs.SetValue(1);
    source.autoOutlierRejection.SetValue(1);
    source.autoOutlierThreshold.SetValue(2.5);
    source.bToMeasPoint.SetValue(0.02);
    // MakeNewCopy hands over an object the caller must delete, so the result goes straight into a
    // unique_ptr.
    std::unique_ptr<MHiddenPt> copy(source.MakeNewCopy());
    EXPECT_DOUBLE_EQ(copy->ppmTolerance.GetValue(), 5.0);
    EXPECT_EQ(copy->frontBack.GetValue(), 1);
    EXPECT_EQ(copy->sendFtBkPointsAs.GetValue(), 1);
    EXPECT_EQ(copy->autoOutlierRejection.GetValue(), 1);
    EXPECT_DOUBLE_EQ(copy->autoOutlierThreshold.GetValue(), 2.5);
    EXPECT_DOUBLE_EQ(copy->bToMeasPoint.GetValue(), 0.02);
}

TEST(AcquisitionCopy, LineScanCarriesSeparateCloudsPerLine) {
    MLineScan source;
    source.separateCloudsPerLine.SetValue(0);
    std::unique_ptr<MLineScan> copy(source.MakeNewCopy());
    EXPECT_EQ(copy->separateCloudsPerLine.GetValue(), 0);
    MLineScan assigned;
    // Assignment is checked apart from MakeNewCopy because a cell could be carried by one and
    // forgotten by the other.
    assigned = source;
    EXPECT_EQ(assigned.separateCloudsPerLine.GetValue(), 0);
}

TEST(AcquisitionCopy, ValuesOfZeroOrLessBecomeTheDefaults) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<MAcquisition>()> make;
        std::function<MParamDouble&(MAcquisition&)> cell;
        // The value the copy must hold when the source cell is 0 or negative.
        double fallback;
    } cells[] = {
        {"Increment", [] { return std::make_unique<MSpatialScan>(); },
         [](MAcquisition& a) -> MParamDouble& { return static_cast<MSpatialScan&>(a).increment; },
         0.00381},
        {"Spatial Increment", [] { return std::make_unique<MAutoGeom>(); },
         [](MAcquisition& a) -> MParamDouble& {
             return static_cast<MAutoGeom&>(a).spatialIncrement;
         },
         0.00381},
        {"Fit Threshold", [] { return std::make_unique<MAutoGeom>(); },
         [](MAcquisition& a) -> MParamDouble& { return static_cast<MAutoGeom&>(a).fitThreshold; },
         0.0000762},
        {"Auto-Sphere Fit Threshold", [] { return std::make_unique<MAutoSphere>(); },
         [](MAcquisition& a) -> MParamDouble& { return static_cast<MAutoGeom&>(a).fitThreshold; },
         0.0000762},
        {"Lock Rad. Value", [] { return std::make_unique<MAutoSphere>(); },
         [](MAcquisition& a) -> MParamDouble& { return static_cast<MAutoSphere&>(a).lockRadValue; },
         0.00635},
        {"Time Between Pts.", [] { return std::make_unique<MTemporallySpacedSinglePts>(); },
         [](MAcquisition& a) -> MParamDouble& {
             return static_cast<MTemporallySpacedSinglePts&>(a).timeBetweenPts;
         },
         0.5},
        {"Meas Time Time Between Pts.",
         [] { return std::make_unique<MMeasTimeTemporallySpacedSinglePts>(); },
         [](MAcquisition& a) -> MParamDouble& {
             // The cast goes to the base class that declares the cell, so the same access works
             // for the measure-time variant.
             return static_cast<MTemporallySpacedSinglePts&>(a).timeBetweenPts;
         },
         0.5},
    };
    for (const auto& c : cells) {
        // Two values that must be replaced and two that must survive. 0.001 lies below several of
        // the defaults, such as 0.00381, and is still kept: the default replaces values of zero or
        // less and is not a lower limit.
        for (const double value : {-1.0, 0.0, 0.001, 7.5}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.name).arg(value).toStdString());
            std::unique_ptr<MAcquisition> source = c.make();
            // Sets the cell on the source after construction; the replacement is expected in the
            // copy, which is the only object checked.
            c.cell(*source).SetValue(value);
            std::unique_ptr<MAcquisition> copy(source->MakeNewCopy());
            EXPECT_DOUBLE_EQ(c.cell(*copy).GetValue(), value > 0.0 ? value : c.fallback);
        }
    }
}

TEST(AcquisitionCopy, ConstructorChangesGiveWayToTheSource) {
    // A copy takes the source's values, not the constructor's.
    MStablePt source;
    // Set after construction, so these values replace whatever the constructor chose. If copying
    // ran the constructor's settings last, they would be lost.
    source.points.SetValue(3);
    source.pauseAtBeamBreak.SetValue(0);
    // Uses the copy constructor directly, where the tests above mostly go through MakeNewCopy.
    MStablePt copy(source);
    EXPECT_EQ(copy.points.GetValue(), 3);
    EXPECT_EQ(copy.pauseAtBeamBreak.GetValue(), 0);
}

} // namespace
