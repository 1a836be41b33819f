// The discrete point end to end on the simulator, the acquisition base's
// beam-event reactions, its waits and the point step's resume texts.
#include "support/kestrane/trackerprocesssupport.h"

#include "kestrane/model/msinglept.h"
#include "kestrane/process/discreteptno.h"
#include "kestrane/process/makenotificationobject.h"
#include "kestrane/process/nowindowsmessenger.h"

#include "framework/ui/messagebox.h"
#include "framework/waits.h"
#include "support/operatorinput.h"
#include "support/virtualclock.h"
#include "support/whenseen.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <optional>

namespace {

// Exposes the flags the beam events change and records the process's own end.
class ObservedDiscretePt : public DiscretePtNO {
public:
    bool Finish(bool ok) override {
        finishes.append(ok);
        return DiscretePtNO::Finish(ok);
    }
    using AcquisitionNO::m_driving;
    using NotificationObject::m_pointComplete;
    using NotificationObject::m_preparingToMeasure;
    QList<bool> finishes;
};

// Answers as an operation that collects one plane (by its place in the
// point step's order) first, each with its own point count.
class PlaneProcessor : public UBProcessor {
public:
    explicit PlaneProcessor(int plane) : UBProcessor(true, false, 0.0), m_plane(plane) {}
    bool MeasuringProjectionPlane() override { return m_plane == 0; }
    bool MeasuringSPCircIntersectionPlane() override { return m_plane == 1; }
    bool MeasuringShiftPlane() override { return m_plane == 2; }
    bool MeasuringShankPlane() override { return m_plane == 3; }
    bool MeasuringPlane1() override { return m_plane == 4; }
    bool MeasuringPlane2() override { return m_plane == 5; }
    bool MeasuringPlane3() override { return m_plane == 6; }
    int ProjectionPlanePtsNeeded() override { return 4; }
    int SPCircIntersectionPlanePtsNeeded() override { return 5; }
    int ShiftPlanePtsNeeded() override { return 6; }
    int ShankPlanePtsNeeded() override { return 7; }
    int Plane1PtsNeeded() override { return 8; }
    int Plane2PtsNeeded() override { return 9; }
    int Plane3PtsNeeded() override { return 3; }

private:
    int m_plane;
};

// A processor that sends updates and sends each point it accepts.
class SendingProcessor : public UBProcessor {
public:
    SendingProcessor() : UBProcessor(true, false, 0.0) {}
    bool SendingUpdates() override { return true; }
    bool ProcessDiscretePt(double ppm, Vector& xyz, Vector& dhv, double& rms, Vector& frame,
                           int& rejected, bool sigmaFilter, double sigma, bool firstOfPair,
                           bool toPolar, bool unwrapped, const QString& info) override {
        const bool accepted =
            UBProcessor::ProcessDiscretePt(ppm, xyz, dhv, rms, frame, rejected, sigmaFilter, sigma,
                                           firstOfPair, toPolar, unwrapped, info);
        if (accepted)
            ++m_pointsSent;
        return accepted;
    }
};

// Notes the clock's time as the dialog starts the process; the copy the
// manager runs writes to the same place.
class ClockedDiscretePt : public DiscretePtNO {
public:
    explicit ClockedDiscretePt(std::optional<quint32>* startedAt) : m_startedAt(startedAt) {}
    NotificationObject* MakeNewCopy() const override {
        NotificationObject* copy = new ClockedDiscretePt(m_startedAt);
        *copy = *this;
        return copy;
    }
    bool Start() override {
        *m_startedAt = Clock::GetTickCount();
        return DiscretePtNO::Start();
    }

private:
    std::optional<quint32>* m_startedAt;
};

class DiscretePtTest : public TrackerProcessTest {
protected:
    void SetUp() override {
        TrackerProcessTest::SetUp();
        Lock();
        acquisition.sampleOnController.SetValue(false);
        acquisition.samplesPerPt.SetValue(3);
    }
    void Lock() {
        sim->simStatus->validDistance = true;
        sim->simStatus->tracking = true;
        sim->simStatus->onRetro = true;
    }

    // Each pause, up to `times`, is resumed as the host does it (WM_APP + 5),
    // then `last` is pressed.
    void ResumePauses(int times, int last) {
        auto* timer = new QTimer(&timers);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [this, timer, times, last] {
            NotificationObject* process = held();
            if (!process || !process->GetDialog() || !process->IsPaused())
                return;
            pausedTexts << process->GetDialog()->GetDlgItemText(DProg::IDC_STATUS);
            if (afterPause)
                afterPause(*process->GetDialog());
            if (pausedTexts.size() > times)
                process->GetDialog()->ClickButton(last);
            else
                process->GetMessenger()->PostMessage(NOWindowsMessenger::kContinueMessage);
        });
        timer->start();
    }

    Outcome RunPoint(UBProcessor& processor) {
        DiscretePtNO prototype;
        Reflector reflector;
        sim->GetActiveReflector(reflector);
        return Run(prototype, acquisition, reflector, &processor);
    }
    // As RunPoint; `startedAt` gets the clock's time at the process's start.
    Outcome RunClockedPoint(MSinglePt& point, UBProcessor& processor) {
        ClockedDiscretePt prototype(&startedAt);
        Reflector reflector;
        sim->GetActiveReflector(reflector);
        return Run(prototype, point, reflector, &processor);
    }
    // Clock milliseconds since the process started; -1 before.
    qint64 SinceStart(quint32 now) const {
        return startedAt ? qint64(quint32(now - *startedAt)) : -1;
    }

    MSinglePt acquisition;
    UBProcessor processor{true, false, 0.0};
    std::optional<quint32> startedAt;
    QStringList pausedTexts;
    // Looks at the dialog at each pause, before it is resumed.
    std::function<void(DProg&)> afterPause;
};

TEST_F(DiscretePtTest, RegisteredForTheDiscretePointMode) {
    std::unique_ptr<NotificationObject> made(MakeNotificationObject(acquisition));
    EXPECT_NE(dynamic_cast<DiscretePtNO*>(made.get()), nullptr);
}

TEST_F(DiscretePtTest, TwoPointsOnBothFacesAsSeparateObservationsStoreFour) {
    acquisition.points.SetValue(2);
    acquisition.frontBack.SetValue(true);
    acquisition.sendFtBkPointsAs.SetValue(0);
    ResumePauses(5, IDCANCEL);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.result, IDOK);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 4);
    // Each pair turns to the back face and returns.
    EXPECT_EQ(sim->CommandNames().count(QStringLiteral("ChangeFace")), 4);
    EXPECT_EQ(pausedTexts.size(), 1);
}

// The operator resumes from the pause between two-face points with the button;
// a refused click (disabled button) ends the run so the test cannot hang.
TEST_F(DiscretePtTest, OperatorResumesTwoFacePointsWithThePauseButton) {
    acquisition.points.SetValue(2);
    acquisition.frontBack.SetValue(true);
    acquisition.sendFtBkPointsAs.SetValue(0);
    QList<bool> clicks;
    auto* timer = new QTimer(&timers);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [this, &clicks] {
        NotificationObject* process = held();
        if (!process || !process->GetDialog() || !process->IsPaused())
            return;
        const bool clicked = process->GetDialog()->ClickButton(DProg::IDC_PAUSE);
        clicks.append(clicked);
        if (!clicked)
            process->GetDialog()->ClickButton(IDCANCEL);
    });
    timer->start();
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(clicks, QList<bool>{true});
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 4);
}

TEST_F(DiscretePtTest, NoPointCountPausesAfterEachPointUntilDone) {
    acquisition.points.SetValue(0);
    ResumePauses(2, IDOK);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateUserDone);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 3);
    EXPECT_EQ(pausedTexts, (QStringList{QStringLiteral("Resume to measure pt. 2"),
                                        QStringLiteral("Resume to measure pt. 3"),
                                        QStringLiteral("Resume to measure pt. 4")}));
    EXPECT_EQ(stops, QList<int>{TkrProcessEndState::EndStateUserDone});
}

TEST_F(DiscretePtTest, OnePointFinishesAtOnce) {
    acquisition.points.SetValue(1);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 1);
}

TEST_F(DiscretePtTest, RefusedSinglePointFails) {
    RefusingProcessor refusing;
    acquisition.points.SetValue(1);
    const Outcome outcome = RunPoint(refusing);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_EQ(refusing.refusals, 1);
}

// The pause after the first point of each plane names the plane and its count.
TEST_F(DiscretePtTest, PlanePointResumeTexts) {
    const QString texts[] = {
        QStringLiteral("Resume to Measure Projection Plane\n   Point 2 of 4"),
        QStringLiteral("Resume to Measure Intersection Plane\n   Point 2 of 5"),
        QStringLiteral("Resume to Measure Shift Plane\n   Point 2 of 6"),
        QStringLiteral("Resume to Measure Shank Plane\n   Point 2 of 7"),
        QStringLiteral("Resume to Measure Plane 1\n   Point 2 of 8"),
        QStringLiteral("Resume to Measure Plane 2\n   Point 2 of 9"),
        QStringLiteral("Resume to Measure Plane 3\n   Point 2 of 3"),
    };
    ResumePauses(0, IDCANCEL);
    acquisition.points.SetValue(1);
    for (int plane = 0; plane < int(std::size(texts)); ++plane) {
        pausedTexts.clear();
        PlaneProcessor processor(plane);
        const Outcome outcome = RunPoint(processor);
        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateUserAbort) << plane;
        EXPECT_EQ(pausedTexts, QStringList{texts[plane]}) << plane;
    }
}

// The delay counts whole seconds of the setting: the point is measured that
// many seconds of clock time after the process started, and not a second more.
TEST_F(DiscretePtTest, DelayBeforeMeasureTable) {
    const struct {
        double delay;
        qint64 atLeast;
        qint64 below;
    } cases[] = {
        {0.0, 0, 1000},
        {0.9, 0, 1000},
        {2.9, 2000, 3000},
    };
    for (const auto& c : cases) {
        VirtualClock clock;
        qint64 measuredAt = -1;
        onCommand = [&](const QString& name) {
            if (measuredAt < 0 && name.startsWith(QStringLiteral("MeasureDiscretePt")))
                measuredAt = SinceStart(clock.Now());
        };
        acquisition.points.SetValue(1);
        acquisition.delayBeforeMeas.SetValue(c.delay);
        const Outcome outcome = RunClockedPoint(acquisition, processor);
        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk) << c.delay;
        EXPECT_GE(measuredAt, c.atLeast) << c.delay;
        EXPECT_LT(measuredAt, c.below) << c.delay;
        onCommand = nullptr;
    }
}

// The operator's Done during each wait: the dialog's end stands and the
// driver hears it once. The stable restart runs on a beam found while the
// process is paused for the next point; the target never leaves, so only Done
// ends the move-and-stable waits.
TEST_F(DiscretePtTest, DoneDuringAWaitKeepsTheUserDoneEnd) {
    enum class Wait { Delay, ValidDistance, MoveAndStable, StableRestart };
    const struct {
        Wait wait;
        QString shown;
    } cases[] = {
        {Wait::Delay, QStringLiteral("|Delay, ")},
        {Wait::ValidDistance, QStringLiteral("|Waiting for distance set...")},
        {Wait::MoveAndStable, QStringLiteral("|Waiting for Retro to move...")},
        {Wait::StableRestart,
         QStringLiteral("Beam Found.  Performing Stable Restart.|Waiting for Retro to move...")},
    };
    for (const auto& c : cases) {
        UseSim(1);
        Lock();
        sim->stable = [] { return true; };
        stops.clear();
        MSinglePt point;
        point.sampleOnController.SetValue(false);
        point.samplesPerPt.SetValue(3);
        point.points.SetValue(2);
        UBProcessor local(true, false, 0.0);
        switch (c.wait) {
        case Wait::Delay:
            point.delayBeforeMeas.SetValue(5.0);
            break;
        case Wait::ValidDistance:
            sim->simStatus->validDistance = false;
            local.SetConfigAndMeasTimeOut(true, 5.0);
            break;
        case Wait::MoveAndStable:
            point.startTrigger.SetValue(1);
            break;
        case Wait::StableRestart:
            point.pauseAtBeamBreak.SetValue(true);
            point.stableRecovery.SetValue(true);
            break;
        }
        // The texts at the click show which wait was running.
        QString shown;
        const auto clickDone = [this, &shown] {
            if (NotificationObject* process = held(); process && process->GetDialog()) {
                DProg& dialog = *process->GetDialog();
                shown = dialog.GetDlgItemText(DProg::IDC_PROMPT) + QStringLiteral("|") +
                        dialog.GetDlgItemText(DProg::IDC_STATUS);
                dialog.ClickButton(IDOK);
            }
        };
        // The click comes 200 ms of clock time after the process started, or
        // after the beam was found, from a timer of its own: the beam-found
        // event runs its wait inside the slot that raised it.
        VirtualClock clock;
        startedAt.reset();
        // The clock's time the 200 ms count from; none until then.
        std::optional<quint32> clickFrom;
        bool clicked = false;
        bool restarted = false;
        clock.onTick = [&](quint32 now) {
            if (c.wait == Wait::StableRestart && !restarted) {
                // The beam comes back once the process paused; watched on the
                // clock's own passes so that no real time runs between.
                NotificationObject* process = held();
                if (process && process->GetDialog() && process->IsPaused()) {
                    restarted = true;
                    QTimer::singleShot(0, &timers, [&] {
                        clickFrom = Clock::GetTickCount();
                        manager()->OnTrackerEvent(1);
                    });
                }
            }
            if (c.wait != Wait::StableRestart)
                clickFrom = startedAt;
            if (clicked || !clickFrom || qint64(quint32(now - *clickFrom)) < 200)
                return;
            clicked = true;
            QTimer::singleShot(0, &timers, clickDone);
        };
        const Outcome outcome = RunClockedPoint(point, local);
        const qint64 lasted = SinceStart(clock.Now());
        const int wait = int(c.wait);
        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateUserDone) << wait;
        EXPECT_EQ(stops, QList<int>{TkrProcessEndState::EndStateUserDone}) << wait;
        EXPECT_LT(lasted, 4500) << wait; // the time-outs are 5 s
        EXPECT_TRUE(shown.contains(c.shown)) << wait << " " << shown.toStdString();
    }
}

TEST_F(DiscretePtTest, ValidDistanceWaitEndsAtTheTimeOut) {
    sim->simStatus->validDistance = false;
    processor.SetConfigAndMeasTimeOut(true, 0.2);
    acquisition.points.SetValue(1);
    VirtualClock clock;
    const Outcome outcome = RunClockedPoint(acquisition, processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
    EXPECT_GE(SinceStart(clock.Now()), 200);
    EXPECT_LT(SinceStart(clock.Now()), 3000);
    EXPECT_FALSE(sim->CommandNames().contains(QStringLiteral("MeasureDiscretePt")));
}

// A tracker that is not started, or whose link goes while the process waits
// for a distance, never sets one: the wait ends at once, with or without a
// time-out of its own.
TEST_F(DiscretePtTest, ValidDistanceWaitEndsWhenTheTrackerIsNotStarted) {
    const struct {
        bool timeOut;
        qint64 linkGoesAfterMs; // 0: not started from the beginning
    } cases[] = {{false, 0}, {true, 0}, {false, 300}, {true, 300}};
    acquisition.points.SetValue(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.timeOut << " " << c.linkGoesAfterMs);
        sim->simStatus->validDistance = false;
        sim->simStatus->started = c.linkGoesAfterMs > 0;
        processor.SetConfigAndMeasTimeOut(c.timeOut, 5.0);
        startedAt.reset();
        VirtualClock clock;
        clock.onTick = [&](quint32 now) {
            if (SinceStart(now) >= c.linkGoesAfterMs)
                sim->simStatus->started = false;
        };
        const Outcome outcome = RunClockedPoint(acquisition, processor);
        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateFailed);
        EXPECT_LT(SinceStart(clock.Now()), c.linkGoesAfterMs + 1000); // the time-out is 5 s
        EXPECT_FALSE(sim->CommandNames().contains(QStringLiteral("MeasureDiscretePt")));
        sim->simStatus->started = true;
    }
}

TEST_F(DiscretePtTest, WrapperDiscretePointOnBothFacesGivesTwoResults) {
    TkrProcessEndState endState;
    WeatherMan weather;
    Vector xyz, dhv, backXyz, backDhv;
    double rms = -1.0, backRms = -1.0;
    int count = 0, backCount = 0;
    ResumePauses(3, IDCANCEL);
    EXPECT_TRUE(wrapper.MeasureDiscretePt(endState, xyz, dhv, rms, count, backXyz, backDhv, backRms,
                                          backCount, weather, 3, 100.0, false, true, 0, 1.0e6,
                                          false, 3.0, false, false, 0.0, true));
    EXPECT_EQ(endState.ProcessEndCode, TkrProcessEndState::EndStateOk);
    EXPECT_GT(dhv.x, 0.0);
    EXPECT_GT(backDhv.x, 0.0);
    EXPECT_FALSE(wrapper.IsMeasuring());
}

// Beam lost: the reaction by "Pause @ BeamBreak", "Stop Trigger" and tracker type.
TEST_F(DiscretePtTest, BeamLostReactions) {
    const struct {
        bool pauseAtBreak;
        int stopTrigger;
        int type;
        bool paused;
        QList<int> stopsExpected;
        QList<bool> finishes;
        bool pointComplete;
    } cases[] = {
        {false, 0, 5, false, {}, {}, true},  {false, 1, 5, false, {}, {true}, true},
        {true, 0, 5, true, {}, {}, false},   {true, 0, 4, true, {3}, {}, false},
        {true, 0, 11, true, {3}, {}, false},
    };
    for (const auto& c : cases) {
        UseSim(c.type);
        Lock();
        stops.clear();
        acquisition.pauseAtBeamBreak.SetValue(c.pauseAtBreak);
        acquisition.stopTrigger.SetValue(c.stopTrigger);
        ObservedDiscretePt process;
        process.SetOwner(&wrapper);
        process.SetAcquisition(acquisition);
        process.OnTrackerEvent(0);
        EXPECT_EQ(process.IsPaused(), c.paused) << c.type;
        EXPECT_EQ(stops, c.stopsExpected) << c.type;
        EXPECT_EQ(process.finishes, c.finishes) << c.type;
        EXPECT_EQ(process.m_pointComplete, c.pointComplete) << c.type;
    }
}

TEST_F(DiscretePtTest, BeamLostIgnoredWhileDrivingOrPreparingButAbortsEndTheProcess) {
    acquisition.pauseAtBeamBreak.SetValue(true);
    ObservedDiscretePt process;
    process.SetOwner(&wrapper);
    process.SetAcquisition(acquisition);
    process.m_driving = true;
    process.OnTrackerEvent(0);
    EXPECT_FALSE(process.IsPaused());
    process.m_driving = false;
    process.m_preparingToMeasure = true;
    process.OnTrackerEvent(0);
    process.OnTrackerEvent(1);
    EXPECT_FALSE(process.IsPaused());
    EXPECT_TRUE(process.finishes.isEmpty());
    process.OnTrackerEvent(2);
    process.OnTrackerEvent(3);
    EXPECT_EQ(process.finishes, (QList<bool>{false, false}));
}

// Beam found while paused on a type that recovers by the acquisition's flags.
TEST_F(DiscretePtTest, BeamFoundWhilePausedByFlags) {
    const struct {
        int type;
        bool pauseAtBreak;
        bool stableRecovery;
        bool posted;
    } cases[] = {
        {1, true, false, true}, {1, false, false, false}, {9, false, false, true},
        {12, true, true, true}, {5, true, false, false},
    };
    for (const auto& c : cases) {
        UseSim(c.type);
        Lock();
        acquisition.pauseAtBeamBreak.SetValue(c.pauseAtBreak);
        acquisition.stableRecovery.SetValue(c.stableRecovery);
        acquisition.points.SetValue(0);
        ObservedDiscretePt process;
        process.SetOwner(&wrapper);
        process.SetAcquisition(acquisition);
        process.PauseProcess(false);
        process.OnTrackerEvent(1);
        QCoreApplication::sendPostedEvents();
        // A posted resume clears the pause (the point it measures fails without a dialog).
        EXPECT_EQ(!process.IsPaused(), c.posted) << c.type;
    }
}

// A pause during the delay (the host's, through the manager) holds the count;
// after the resume the delay runs its whole length again.
TEST_F(DiscretePtTest, PauseDuringTheDelayRestartsItAfterTheResume) {
    acquisition.points.SetValue(1);
    acquisition.delayBeforeMeas.SetValue(1.0);
    VirtualClock clock;
    qint64 resumedAt = -1;
    qint64 measuredAt = -1;
    QString pausedStatus;
    bool pauseSent = false;
    bool resumeSent = false;
    // The host's pause at 300 ms and resume at 600 ms of clock time, each
    // from a timer of its own rather than from inside the clock's.
    clock.onTick = [&](quint32 now) {
        NotificationObject* process = held();
        if (!process || !process->GetDialog())
            return;
        const qint64 since = SinceStart(now);
        if (!pauseSent && since >= 300) {
            pauseSent = true;
            QTimer::singleShot(0, &timers, [this] { manager()->PauseProcess(); });
        } else if (pauseSent && !resumeSent && since >= 600 && process->IsPaused()) {
            resumeSent = true;
            QTimer::singleShot(0, &timers, [&] {
                if (NotificationObject* paused = held(); paused && paused->IsPaused()) {
                    pausedStatus = paused->GetDialog()->GetColorText()->GetText();
                    paused->GetMessenger()->PostMessage(NOWindowsMessenger::kContinueMessage);
                    resumedAt = SinceStart(clock.Now());
                }
            });
        }
    };
    onCommand = [&](const QString& name) {
        if (measuredAt < 0 && name.startsWith(QStringLiteral("MeasureDiscretePt")))
            measuredAt = SinceStart(clock.Now());
    };
    const Outcome outcome = RunClockedPoint(acquisition, processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(pausedStatus.trimmed(), QStringLiteral("Paused"));
    ASSERT_GE(resumedAt, 0);
    EXPECT_GE(measuredAt - resumedAt, 1000);
    EXPECT_LT(measuredAt - resumedAt, 1800);
    onCommand = nullptr;
}

// Type 1 with "Pause @ BeamBreak" and "Stable Recovery": a beam found while
// paused resumes only once the target has left, moved and settled again.
TEST_F(DiscretePtTest, StableRecoveryResumesAfterTheTargetMovedAndSettled) {
    acquisition.points.SetValue(2);
    acquisition.pauseAtBeamBreak.SetValue(true);
    acquisition.stableRecovery.SetValue(true);
    // Still there for five answers, moving for five, then settled.
    int answers = 0;
    sim->stable = [&answers] {
        ++answers;
        return answers <= 5 || answers > 10;
    };
    int answersAtSecondPoint = -1;
    int measures = 0;
    onCommand = [&](const QString& name) {
        if (name == QStringLiteral("MeasureDiscretePt") && ++measures == 2)
            answersAtSecondPoint = answers;
    };
    QString prompt;
    auto* timer = new QTimer(&timers);
    QObject::connect(timer, &QTimer::timeout, [&, timer] {
        NotificationObject* process = held();
        if (!process || !process->GetDialog() || !process->IsPaused())
            return;
        timer->stop();
        QTimer::singleShot(0, &timers, [&] {
            if (NotificationObject* running = held(); running && running->GetDialog())
                prompt = running->GetDialog()->GetDlgItemText(DProg::IDC_PROMPT);
        });
        manager()->OnTrackerEvent(1);
    });
    timer->start(10);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 2);
    EXPECT_GT(answersAtSecondPoint, 10);
    EXPECT_EQ(prompt, QStringLiteral("Beam Found.  Performing Stable Restart."));
}

// A processor that sends updates, sending each point it accepts. The sent
// count decides: one point sent of two pauses with "Measure [F3]" left
// enabled for the operator; the second finishes.
TEST_F(DiscretePtTest, SendingUpdatesCountsThePointsSent) {
    SendingProcessor sending;
    acquisition.points.SetValue(2);
    bool measureEnabled = false;
    ResumePauses(1, IDCANCEL);
    afterPause = [&](DProg& dialog) {
        measureEnabled = dialog.GetDlgItem(DProg::IDC_MEASURE)->isEnabled() &&
                         dialog.GetDlgItem(DProg::IDC_MEASURE)->isVisibleTo(&dialog);
    };
    const Outcome outcome = RunPoint(sending);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(sending.GetPointsSent(), 2);
    EXPECT_TRUE(measureEnabled);
    EXPECT_EQ(pausedTexts,
              QStringList{QStringLiteral(
                  "Resume to measure pt. 2 of 2\nHit 'Measure' first to send a point.")});
}

// The point a continue message resumes (as the host's resume and the
// process's own come) runs apart as the start does: a box opened from the
// loop during its samples never holds it, and the process ends at the
// samples' own time while the box stays open.
TEST_F(DiscretePtTest, APointItsContinueMessageResumesEndsBesideAnOpenBox) {
    constexpr int kSamples = 50;
    constexpr quint32 kSamplesMs = 500;
    VirtualClock clock(10);
    acquisition.samplesPerPt.SetValue(kSamples);
    acquisition.sampleRate.SetValue(100.0);
    acquisition.points.SetValue(2);
    ResumePauses(1, IDCANCEL);
    int measured = 0;
    std::optional<quint32> secondAt;
    std::optional<quint32> endedAt;
    bool boxOpenAtTheEnd = false;
    int boxes = 0;
    MessageBoxScript show([&](const MessageBoxRecord&) {
        ++boxes;
        WhenSeen(
            [&] {
                if (!endedAt && held() && !held()->GetDialog())
                    endedAt = clock.Now();
                return endedAt.has_value();
            },
            [&](bool seen) {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                boxOpenAtTheEnd = seen && box && box->isVisible();
                ASSERT_NE(box, nullptr);
                OperatorKey(box, Qt::Key_Return);
            },
            3000);
        return MessageBoxScript::kShow;
    });
    onCommand = [&](const QString& name) {
        if (name != QStringLiteral("MeasureDiscretePt") || ++measured != 2)
            return;
        secondAt = clock.Now();
        // The operator opens a box from the loop as the samples begin.
        QTimer::singleShot(0, &timers, [] {
            MessageBox(nullptr, QStringLiteral("Notes"), QStringLiteral("Editor"), MB_OK);
        });
    };
    UBProcessor processor(true, false, 0.0);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 2);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(boxOpenAtTheEnd) << "the box held the resumed point";
    ASSERT_TRUE(secondAt && endedAt);
    // The samples took their time beside the box; the box held nothing.
    EXPECT_GE(*endedAt - *secondAt, kSamplesMs);
}

// Points that follow each other without the operator (a plain reflector on
// types 8, 10 and 13; types 9 and 12 while sending updates) run on until
// Done, however many there are, and the window still takes the click.
TEST_F(DiscretePtTest, SelfResumingPointsRunUntilDone) {
    constexpr int kPoints = 20000;
    // The samples keep their rate: on a clock of the test's own that moves
    // a sample's time on each turn of the event loop, the many points need
    // no real time.
    VirtualClock clock(10);
    // Tens of thousands of points take a few seconds of real time, more on a
    // loaded machine.
    dialogLimitMs = 45000;
    const struct {
        int type;
        bool plainReflector;
        bool sending;
    } cases[] = {{10, true, false}, {9, false, true}};
    for (const auto& c : cases) {
        UseSim(c.type);
        Lock();
        if (c.plainReflector) {
            Reflector plain;
            sim->GetActiveReflector(plain);
            plain.reflectorType = 3;
            sim->GetCurrentReflectors()->SetReflector(plain);
        }
        MSinglePt point;
        point.sampleOnController.SetValue(false);
        point.samplesPerPt.SetValue(1);
        point.points.SetValue(0);
        int measured = 0;
        // Done comes while the point after the last one counted waits for
        // its sample.
        onCommand = [&](const QString& name) {
            if (name == QStringLiteral("MeasureDiscretePt") && ++measured == kPoints + 1)
                ClickSoon(IDOK);
        };
        UBProcessor quiet(true, false, 0.0);
        SendingProcessor sending;
        UBProcessor& processor = c.sending ? sending : quiet;
        DiscretePtNO prototype;
        Reflector reflector;
        sim->GetActiveReflector(reflector);
        const Outcome outcome = Run(prototype, point, reflector, &processor);
        EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateUserDone) << c.type;
        EXPECT_GE(processor.GetStoredDataSet().GetSize(), kPoints) << c.type;
    }
}

// "Single Avg Pt": both faces' samples make one point; the face turns there
// and back, and one point of one finishes.
TEST_F(DiscretePtTest, BothFacesAsOneAveragedPoint) {
    acquisition.points.SetValue(1);
    acquisition.frontBack.SetValue(true);
    acquisition.sendFtBkPointsAs.SetValue(1);
    const Outcome outcome = RunPoint(processor);
    EXPECT_EQ(outcome.code, TkrProcessEndState::EndStateOk);
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 1);
    EXPECT_EQ(sim->CommandNames().count(QStringLiteral("ChangeFace")), 2);
    EXPECT_EQ(sim->commands.filter(QStringLiteral("MeasureDiscretePt(100,3,")).size(), 2);
    EXPECT_TRUE(processor.GetTkrDataSet().IsEmpty());
}

// The operator ends the process while the back face is being sampled: the
// end stays the operator's and the tracker is not turned back to the first
// face, nor told anything after its stop.
TEST_F(DiscretePtTest, AnEndDuringTheBackFaceSamplesTurnsTheFaceNoMore) {
    const struct {
        int sendAs;
        int button;
        int result;
        int code;
    } cases[] = {
        {0, IDOK, IDOK, TkrProcessEndState::EndStateUserDone},
        {1, IDOK, IDOK, TkrProcessEndState::EndStateUserDone},
        {0, IDCANCEL, IDCANCEL, TkrProcessEndState::EndStateUserAbort},
        {1, IDCANCEL, IDCANCEL, TkrProcessEndState::EndStateUserAbort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sendAs * 10 + c.button);
        UseSim(1);
        Lock();
        stops.clear();
        MSinglePt point;
        point.sampleOnController.SetValue(false);
        point.samplesPerPt.SetValue(3);
        point.points.SetValue(1);
        point.frontBack.SetValue(true);
        point.sendFtBkPointsAs.SetValue(c.sendAs);
        QStringList afterEnd;
        bool ended = false;
        sim->afterSample = [&] {
            NotificationObject* process = held();
            if (ended || !process || !process->GetDialog() ||
                sim->CommandNames().count(QStringLiteral("ChangeFace")) != 1)
                return;
            ended = true;
            process->GetDialog()->ClickButton(c.button);
        };
        const qsizetype before = sim->commands.size();
        onCommand = [&](const QString& name) {
            if (ended)
                afterEnd << name;
        };
        UBProcessor local(true, false, 0.0);
        DiscretePtNO prototype;
        Reflector reflector;
        sim->GetActiveReflector(reflector);
        const Outcome outcome = Run(prototype, point, reflector, &local);
        onCommand = nullptr;

        EXPECT_TRUE(ended);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(sim->commands.mid(before).filter(QStringLiteral("ChangeFace")).size(), 1);
        EXPECT_TRUE(afterEnd.isEmpty()) << afterEnd.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(stops, QList<int>{c.code});
    }
}

// A point whose samples stop coming holds the step: the operator's Done
// ends it with nothing stored; a beam loss (without "Pause @ BeamBreak")
// lets the step go on with the samples it has.
TEST_F(DiscretePtTest, AnIncompletePointWaitsForDoneOrABeamLoss) {
    const struct {
        bool beamLoss;
        int code;
        qsizetype stored;
    } cases[] = {{false, TkrProcessEndState::EndStateUserDone, 0},
                 {true, TkrProcessEndState::EndStateOk, 1}};
    for (const auto& c : cases) {
        ScriptedSim& sim = UseSim(1);
        sim.sampleLimit = 1;
        // Once the last sample is out the point waits for the rest; the end
        // comes then, however long the process took to get there.
        sim.afterSample = [this, &c] {
            QTimer::singleShot(0, &timers, [this, &c] {
                NotificationObject* process = held();
                if (!process || !process->GetDialog())
                    return;
                if (c.beamLoss)
                    manager()->OnTrackerEvent(0);
                else
                    process->GetDialog()->ClickButton(IDOK);
            });
        };
        Lock();
        UBProcessor local(true, false, 0.0);
        acquisition.points.SetValue(1);
        const Outcome outcome = RunPoint(local);
        EXPECT_EQ(outcome.code, c.code) << c.beamLoss;
        EXPECT_EQ(local.GetStoredDataSet().GetSize(), c.stored) << c.beamLoss;
    }
}

} // namespace
