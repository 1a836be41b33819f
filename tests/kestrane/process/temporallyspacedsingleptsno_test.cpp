// Points on a fixed time spacing: the countdown on the clock's ticks, the
// first point without one, beam loss during a countdown, and the operator's
// Done during one.
#include "pointmodetestsupport.h"

#include "kestrane/dialogs/colortext.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/nowindowsmessenger.h"
#include "kestrane/process/temporallyspacedsingleptsno.h"
#include "support/virtualclock.h"

namespace {

// The buffered-data label as the dialog opens.
const QString kIdleLabel = QStringLiteral("Buffered Data");

QString Countdown(int seconds) {
    return QStringLiteral("%1 Sec before next measurement").arg(seconds);
}

class TemporallySpacedTest : public PointModeTest {
protected:
    void SetUp() override {
        PointModeTest::SetUp();
        acquisition.sampleOnController.SetValue(false);
        acquisition.samplesPerPt.SetValue(3);
        // The first point follows the start button at once.
        acquisition.startTrigger.SetValue(0);
    }
    int RunTimed() {
        TemporallySpacedSinglePtsNO prototype;
        Reflector reflector;
        sim->GetActiveReflector(reflector);
        return Run(prototype, acquisition, reflector, &processor);
    }
    // Each change of the buffered-data label, as the clock turns.
    void WatchBufferLabel(VirtualClock& clock) {
        clock.onTick = [this](quint32 now) {
            NotificationObject* process = held();
            if (!process || !process->GetDialog())
                return;
            const QString text = process->GetDialog()->GetDlgItemText(DProg::IDC_BUFFER_TEXT);
            if (labels.isEmpty() || labels.last() != text) {
                labels << text;
                labelTimes << now;
            }
        };
    }
    // The clock's time of each measurement command.
    void WatchMeasurements(VirtualClock& clock) {
        onCommand = [this, &clock](const QString& name) {
            if (name == QStringLiteral("MeasureDiscretePt"))
                measuredAt << clock.Now();
        };
    }

    MTemporallySpacedSinglePts acquisition;
    UBProcessor processor{true, false, 0.0};
    QStringList labels;
    QList<quint32> labelTimes;
    QList<quint32> measuredAt;
};

TEST_F(TemporallySpacedTest, CountdownTable) {
    const struct {
        double seconds;
        QStringList labels;
    } cases[] = {
        {3.0, {kIdleLabel, Countdown(3), Countdown(2), Countdown(1), Countdown(0)}},
        {0.5, {kIdleLabel, Countdown(0)}},
    };
    for (const auto& c : cases) {
        UsePathSim(5);
        VirtualClock clock;
        labels.clear();
        measuredAt.clear();
        WatchBufferLabel(clock);
        WatchMeasurements(clock);
        acquisition.points.SetValue(2);
        acquisition.timeBetweenPts.SetValue(c.seconds);
        UBProcessor local(true, false, 0.0);
        TemporallySpacedSinglePtsNO prototype;
        Reflector reflector;
        sim->GetActiveReflector(reflector);
        EXPECT_EQ(Run(prototype, acquisition, reflector, &local), TkrProcessEndState::EndStateOk);
        EXPECT_EQ(local.GetStoredDataSet().GetSize(), 2);
        EXPECT_EQ(labels, c.labels) << c.seconds;
        // The first point follows the start at once, the second the
        // countdown's whole time.
        ASSERT_EQ(measuredAt.size(), 2);
        const qint64 spacing = qint64(measuredAt.at(1)) - qint64(measuredAt.at(0));
        EXPECT_GE(spacing, qint64(c.seconds * 1000.0)) << c.seconds;
        EXPECT_LT(spacing, qint64(c.seconds * 1000.0) + 500) << c.seconds;
        clock.onTick = nullptr;
        onCommand = nullptr;
    }
}

TEST_F(TemporallySpacedTest, FirstPointHasNoCountdown) {
    VirtualClock clock;
    acquisition.points.SetValue(1);
    acquisition.timeBetweenPts.SetValue(3.0);
    WatchMeasurements(clock);
    EXPECT_EQ(RunTimed(), TkrProcessEndState::EndStateOk);
    ASSERT_EQ(measuredAt.size(), 1);
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last().buffer, kIdleLabel);
    EXPECT_EQ(seen.last().prompt,
              QStringLiteral("Measuring  Time Spaced Pts, 3 samples\n   Point 1 of 1"));
}

// The beam lost a second and a half into the countdown pauses the process
// at once with the label emptied; resumed, the next point gets a whole
// countdown of its own.
TEST_F(TemporallySpacedTest, BeamLostDuringTheCountdownPausesAndTheResumeCountsDownAgain) {
    VirtualClock clock;
    acquisition.points.SetValue(2);
    acquisition.timeBetweenPts.SetValue(3.0);
    WatchBufferLabel(clock);
    WatchMeasurements(clock);
    bool lost = false;
    bool pausedShown = false;
    QString statusWhenPaused;
    auto* watch = new QTimer(&timers);
    QObject::connect(watch, &QTimer::timeout, [&] {
        NotificationObject* process = held();
        if (!process || !process->GetDialog() || measuredAt.isEmpty())
            return;
        if (!lost && clock.Now() >= measuredAt.first() + 1500) {
            lost = true;
            sim->LoseBeam();
            return;
        }
        if (lost && process->IsPaused() && !pausedShown) {
            pausedShown = true;
            statusWhenPaused = process->GetDialog()->GetColorText()->GetText();
            sim->Lock();
            process->GetMessenger()->PostMessage(NOWindowsMessenger::kContinueMessage);
        }
    });
    watch->start(0);
    EXPECT_EQ(RunTimed(), TkrProcessEndState::EndStateOk);
    EXPECT_TRUE(pausedShown);
    EXPECT_EQ(statusWhenPaused.trimmed(), QStringLiteral("Paused"));
    EXPECT_EQ(labels, (QStringList{kIdleLabel, Countdown(3), Countdown(2), QString(), Countdown(3),
                                   Countdown(2), Countdown(1), Countdown(0)}));
    ASSERT_EQ(measuredAt.size(), 2);
    EXPECT_GE(qint64(measuredAt.at(1)) - qint64(measuredAt.at(0)), 4500);
}

// Done during a countdown: the countdown stops with the dialog and the
// driver is told nothing more; the operator's end stands.
TEST_F(TemporallySpacedTest, DoneDuringTheCountdownMeasuresNothingMore) {
    VirtualClock clock;
    acquisition.points.SetValue(0);
    acquisition.timeBetweenPts.SetValue(3.0);
    WatchMeasurements(clock);
    int commandsAtDone = -1;
    quint32 doneAt = 0;
    clock.onTick = [&](quint32 now) {
        NotificationObject* process = held();
        if (commandsAtDone >= 0 || !process || !process->GetDialog() || measuredAt.isEmpty() ||
            now < measuredAt.first() + 1500)
            return;
        commandsAtDone = int(sim->commands.size());
        doneAt = now;
        process->GetDialog()->ClickButton(IDOK);
    };
    // A countdown that ran on after the click would measure before the run
    // returns: the dialog's loop ends only once the process's step has.
    EXPECT_EQ(RunTimed(), TkrProcessEndState::EndStateUserDone);
    // The countdown stopped with the dialog, well before its end.
    EXPECT_LT(clock.Now() - doneAt, 500u);
    EXPECT_EQ(measuredAt.size(), 1);
    ASSERT_GE(commandsAtDone, 0);
    EXPECT_EQ(sim->commands.mid(commandsAtDone).filter(QStringLiteral("MeasureDiscretePt")),
              QStringList());
}

} // namespace
