/*
 * Checks that the running flag and the tone of the audible feedback are two separate states. Start
 * turns both on, Stop silences the tone and leaves the flag, and Clear drops the flag and leaves
 * the tone. The application-wide query follows the flag, so it stays true between a Stop and the
 * Clear.
 */
#include "vantorel/app/weaselwrapper.h"

#include "applinkstub.h"
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "support/virtualclock.h"
#include "ulvo/audibleerror.h"

#include <gtest/gtest.h>

TEST(WeaselWrapper, StartRunsTheToneAndSetsTheFlagWhichOnlyClearEnds) {
    VirtualClock clock;
    BeepRecorder recorder;
    WeaselWrapper feedback;
    EXPECT_FALSE(feedback.IsRunning());
    EXPECT_FALSE(feedback.GetTone().IsRunning());

    feedback.SetParams(10.0, 1.0);
    feedback.SetError(5.5);
    feedback.Start();
    EXPECT_TRUE(feedback.IsRunning());
    EXPECT_TRUE(feedback.GetTone().IsRunning());
    Delay(1.5, 1);
    ASSERT_FALSE(recorder.Calls().isEmpty());
    EXPECT_EQ(recorder.Calls().last().frequency, 1200u);

    // With SetParams(10.0, 1.0) the earlier 5.5 lies midway between the two values and gives 1200;
    // 0.5 lies below the smaller one and gives 2000.
    feedback.SetError(0.5);
    Delay(1.5, 1);
    EXPECT_EQ(recorder.Calls().last().frequency, 2000u);

    // Stopping silences the tone; the run goes on.
    feedback.Stop();
    EXPECT_FALSE(feedback.GetTone().IsRunning());
    EXPECT_TRUE(feedback.IsRunning());
    const qsizetype stopped = recorder.Calls().size();
    Delay(1.0, 1);
    EXPECT_EQ(recorder.Calls().size(), stopped);

    // Clearing ends the run; it does not touch the tone.
    feedback.Start();
    feedback.Clear();
    EXPECT_FALSE(feedback.IsRunning());
    EXPECT_TRUE(feedback.GetTone().IsRunning());
    // Clear left the tone running, so it is stopped here before the objects go out of scope.
    feedback.Stop();
}

TEST(WeaselWrapper, ApplicationWithoutOneCountsAsNotRunning) {
    EXPECT_FALSE(VantorelApp::AudibleFeedbackRunning());
    AppLinkStub app;
    EXPECT_EQ(VantorelApp::AudibleFeedback(), nullptr);
    EXPECT_FALSE(VantorelApp::AudibleFeedbackRunning());
    WeaselWrapper feedback;
    app.feedback = &feedback;
    EXPECT_FALSE(VantorelApp::AudibleFeedbackRunning());
    feedback.Start();
    EXPECT_TRUE(VantorelApp::AudibleFeedbackRunning());
    feedback.Stop();
    EXPECT_TRUE(VantorelApp::AudibleFeedbackRunning());
    feedback.Clear();
    EXPECT_FALSE(VantorelApp::AudibleFeedbackRunning());
}
