/*
 * Checks how an error value becomes a beep, first as a pure calculation and then as beeps repeated
 * by a running timer. The beep tests replace the program's clock with a virtual one, so a Delay
 * passes in clock time, and a recorder collects the beeps for counting. The last test checks the
 * timer wrapper itself and runs in real time.
 */
#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "support/virtualclock.h"
#include "ulvo/audibleerror.h"
#include "ulvo/timerwrapper.h"

#include <QCoreApplication>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(AudibleError, PitchAndRepetitionFollowTheError) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double error, range, tolerance;
        bool audible;
        DWORD frequency;
        int period;
        DWORD duration;
    } cases[] = {
        {0.0, 10.0, 1.0, true, 2000, 100, 50},   // on target
        {1.0, 10.0, 1.0, true, 2000, 100, 50},   // at the tolerance
        {-0.5, 10.0, 1.0, true, 2000, 100, 50},  // sign ignored
        {5.5, 10.0, 1.0, true, 1200, 550, 150},  // half way
        {3.25, 10.0, 1.0, true, 1600, 325, 150}, // a quarter of the way
        {9.99, -10.0, 1.0, true, 402, 999, 150}, // near the edge
        {10.0, 10.0, 1.0, false, 0, 0, 0},       // at the edge: silent
        {50.0, 10.0, 1.0, false, 0, 0, 0},       {nan, 10.0, 1.0, false, 0, 0, 0},
        {0.5, 1.0, 1.0, true, 2000, 100, 50}, // range no wider than tolerance
        {1.5, 1.0, 2.0, true, 2000, 100, 50},
    };
    // Beyond the tolerance the pitch falls evenly from 2000 towards 400 at the range: 5.5 gives
    // (5.5 - 1) / (10 - 1) = 0.5, so 2000 - 0.5 * 1600 = 1200. With a range of 10 the period is
    // 100 times the error, here 550. The last rows show the tolerance winning over the range: 1.5
    // lies outside a range of 1 but still sounds.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        const AudibleError::Tone tone = AudibleError::ToneFor(c.error, c.range, c.tolerance);
        EXPECT_EQ(tone.audible, c.audible);
        EXPECT_EQ(tone.frequency, c.frequency);
        EXPECT_EQ(tone.periodMs, c.period);
        EXPECT_EQ(tone.duration, c.duration);
    }
}

// The windows below are clock time: each Delay lets that much of the
// virtual clock pass while the tone's timer runs.
TEST(AudibleError, BeepsThroughTheFrameworkUntilStopped) {
    VirtualClock clock;
    BeepRecorder recorder;
    AudibleError tone;
    tone.SetParams(10.0, 1.0);
    tone.Start();
    Delay(0.15, 1);
    // No error yet: silent, but running.
    EXPECT_TRUE(tone.IsRunning());
    EXPECT_TRUE(recorder.Calls().isEmpty());

    tone.SetError(0.2);
    Delay(2.0, 1);
    EXPECT_GE(recorder.Calls().size(), 3);
    for (const BeepCall& call : recorder.Calls()) {
        EXPECT_TRUE(call.tone);
        EXPECT_EQ(call.frequency, 2000u);
        EXPECT_EQ(call.duration, 50u);
    }

    tone.SetError(5.5);
    // Counted after the new error is set, so the growth below comes from the new tone. Earlier
    // calls keep the old pitch, which is why only the last one is compared.
    const qsizetype before = recorder.Calls().size();
    Delay(3.0, 1);
    EXPECT_GE(recorder.Calls().size(), before + 2);
    EXPECT_EQ(recorder.Calls().last().frequency, 1200u);
    EXPECT_EQ(recorder.Calls().last().duration, 150u);

    tone.Stop();
    EXPECT_FALSE(tone.IsRunning());
    // Taken after Stop, so one late beep during the next Delay would fail the test.
    const qsizetype stopped = recorder.Calls().size();
    Delay(0.7, 1);
    EXPECT_EQ(recorder.Calls().size(), stopped);
}

TEST(AudibleError, RepeatsFasterNearTheTarget) {
    VirtualClock clock;
    BeepRecorder recorder;
    AudibleError tone;
    tone.SetParams(10.0, 1.0);
    tone.SetError(0.0);
    tone.Start();
    Delay(0.45, 1);
    // Saved as a number before the far run starts, so nothing recorded later can change it.
    const qsizetype near = recorder.Calls().size();
    tone.Stop();

    BeepRecorder farRecorder;
    tone.SetError(9.0);
    tone.Start();
    Delay(0.45, 1);
    tone.Stop();
    // At error 0 the period is 100 ms, so several beeps fit into 0.45 s. Error 9 repeats more
    // slowly than the window is long, yet at least one beep must still come.
    EXPECT_GE(near, 2);
    EXPECT_LT(farRecorder.Calls().size(), near);
    EXPECT_GE(farRecorder.Calls().size(), 1);
}

class Ticker : public TimerWrapper {
public:
    QList<UINT_PTR> ticks;

protected:
    void OnTimer(UINT_PTR id) override { ticks.append(id); }
};

TEST(TimerWrapper, TimersReachOnTimerWithTheirIds) {
    Ticker ticker;
    EXPECT_EQ(ticker.SetTimer(32780, 20), 32780u);
    QTRY_VERIFY_WITH_TIMEOUT(ticker.ticks.size() >= 2, 2000);
    EXPECT_TRUE(ticker.KillTimer(32780));
    // The first call ended the timer, so a second one finds nothing to kill and returns false.
    EXPECT_FALSE(ticker.KillTimer(32780));
    for (UINT_PTR id : ticker.ticks)
        EXPECT_EQ(id, 32780u);
    const qsizetype count = ticker.ticks.size();
    // Three periods of 20 ms: long enough for a timer still running to add ticks.
    QTest::qWait(60);
    EXPECT_EQ(ticker.ticks.size(), count);
}

} // namespace
