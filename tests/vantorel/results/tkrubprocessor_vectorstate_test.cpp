// The processor's roads clear the upper AVX state where they begin: a caller
// that left it in use would slow every libm call of the point's conversions.
#include "kestrane/model/msendops.h"
#include "resultstestkit.h"
#include "support/mathwatch.h"

using namespace resultstest;

namespace {

class ProcessorVectorState : public ResultsTest {
protected:
    void SetUp() override {
        // A skip in SetUp leaves out the test body, but TearDown still runs, so Stop is also
        // called when nothing was armed.
        if (!MathWatch::CanWatch())
            GTEST_SKIP() << "this processor does not report its AVX state";
    }
    void TearDown() override { MathWatch::Stop(); }
};

} // namespace

// The control for the next test: with the state left in use, the conversion's first math call must
// report 1. Without this, a watch that reported 0 every time would let the next test pass.
TEST_F(ProcessorVectorState, TheWatchSeesAStateLeftInUse) {
    MathWatch::DirtyAndArm();
    const Vector xyz = Vector(2.0, 10.0, 90.0).RTPtoXYZ();
    EXPECT_EQ(MathWatch::FirstCallState(), 1);
    EXPECT_GT(xyz.x, 0.0);
}

TEST_F(ProcessorVectorState, EachRoadsFirstMathCallSeesTheUpperStateClear) {
    if (MathWatch::RunInChildWhereTheStateIsKept())
        return;
    enum Road { discrete, controller, scan };
    struct Case {
        const char* name;
        Road road;
        bool sixD;
    };
    const Case cases[] = {
        {"discrete point", discrete, false},
        {"discrete 6D point", discrete, true},
        {"point sampled on the controller", controller, false},
        {"6D scan batch", scan, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MSendPoints operation;
        TkrUBProcessor processor(&tracker, &operation, true, false, 0.0);
        // Set before the wrapper is handed over, so the processor meets the right kind of target
        // from the start.
        wrapper.sixD = c.sixD;
        processor.SetTrackerWrapper(&wrapper);
        // The samples are made before the state is left in use.
        TkrDataSet batch;
        // The scan road is given its batch as an argument. The discrete roads take no data set, so
        // their sample goes into the processor's own.
        TkrDataSet& samples = c.road == scan ? batch : processor.GetTkrDataSet();
        const Vector dhv(2.0, 10.0, 90.0);
        if (c.sixD)
            samples.AddPt(dhv, 10.0, 20.0, 30.0, -1.0);
        else
            samples.AddPt(dhv, -1.0);
        Vector xyz;
        Vector polar;
        double rms = 0.0;
        Vector rotation;
        int rejected = 0;
        // The watch keeps the first math call after this line, so nothing but the road itself may
        // stand between here and the check.
        MathWatch::DirtyAndArm();
        switch (c.road) {
        case discrete:
            processor.ProcessDiscretePt(1e9, xyz, polar, rms, rotation, rejected, false, 3.0, false,
                                        false, false, QString());
            break;
        case controller:
            processor.ProcessDiscretePtSampledOnController(1e9, rms, QString(), QString(), xyz,
                                                           polar, rotation, false, false);
            break;
        case scan:
            processor.OnScanData(batch);
            break;
        }
        EXPECT_EQ(MathWatch::FirstCallState(), 0);
        // A road that returned early would make no math call worth judging; a recorded tracker
        // call shows that it ran through to sending.
        EXPECT_FALSE(tracker.calls.isEmpty());
        // The tracker is shared by all the cases, and calls left from one would satisfy the check
        // above for the next.
        tracker.calls.clear();
    }
}
