// The steady point: the attempts against the RMS requirement with the
// controller's scripted RMS and with the simulator's own noise, the
// processor's tolerance that the requirement sets, and a pause between
// attempts.
#include "pointmodetestsupport.h"

#include "framework/ui/dialogscript.h"
#include "kestrane/dialogs/ddiscretepttolexceededwarning.h"
#include "kestrane/model/msteadypt.h"
#include "kestrane/process/steadyptno.h"
#include "support/kestrane/unitsguard.h"
#include "support/virtualclock.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kRequirement = 5.08e-5; // metres

QString AttemptPrompt(int attempt, int of) {
    return QStringLiteral("Measuring  Steady Point\n   Attempt %1 of %2").arg(attempt).arg(of);
}

class SteadyPtTest : public PointModeTest {
protected:
    void SetUp() override {
        PointModeTest::SetUp();
        Units::distunit = 1;
    }
    int RunSteady(UBProcessor& local) {
        SteadyPtNO prototype;
        Reflector reflector;
        wrapper.GetDriver()->GetActiveReflector(reflector);
        return Run(prototype, acquisition, reflector, &local);
    }

    UnitsGuard units;
    MSteadyPt acquisition;
};

// The ppm that makes the processor's tolerance the requirement: never below
// it by rounding, and no more than rounding above it.
TEST(SteadyPtToleranceTest, PpmForToleranceGivesTheRequirementBack) {
    for (const double distance : {0.3, 1.0, 1.7, 2.9, 7.3, 13.0 / 3.0, 41.1, 79.99}) {
        for (const double tolerance : {kRequirement, 1e-6, 2.54e-5, 1.0 / 3.0 * 1e-4}) {
            const double ppm = SteadyPtNO::PpmForTolerance(tolerance, distance);
            EXPECT_GE(distance * ppm / 1000000.0, tolerance) << distance << " " << tolerance;
            EXPECT_LE(ppm, tolerance / distance * 1000000.0 * (1.0 + 1e-14))
                << distance << " " << tolerance;
        }
    }
}

// "Retries" 0 and 5 against an RMS above, equal to and below the
// requirement: the attempts, their prompts, the end and what the processor
// kept. An accepted point never asks the operator about its tolerance.
TEST_F(SteadyPtTest, AttemptsTable) {
    const struct {
        int retries;
        double rms;
        int attempts;
        int code;
        bool stored;
    } cases[] = {
        {0, kRequirement * 1.5, 1, TkrProcessEndState::EndStateFailed, false},
        {0, kRequirement, 1, TkrProcessEndState::EndStateOk, true},
        {0, kRequirement * 0.5, 1, TkrProcessEndState::EndStateOk, true},
        {5, kRequirement * 1.5, 6, TkrProcessEndState::EndStateFailed, false},
        {5, kRequirement, 1, TkrProcessEndState::EndStateOk, true},
        {5, kRequirement * 0.5, 1, TkrProcessEndState::EndStateOk, true},
        // An RMS the controller could not give meets no requirement.
        {0, std::numeric_limits<double>::quiet_NaN(), 1, TkrProcessEndState::EndStateFailed, false},
        {5, std::numeric_limits<double>::quiet_NaN(), 6, TkrProcessEndState::EndStateFailed, false},
    };
    for (const auto& c : cases) {
        UsePathSim(5);
        VirtualClock clock;
        DialogScript questions(DDiscretePtTolExceededWarning::IDD, [](Dialog&) {});
        sim->controllerRms = {c.rms};
        acquisition.retries.SetValue(c.retries);
        acquisition.sampleOnController.SetValue(true);
        UBProcessor local(false, false, 0.0);
        bool doneShown = false;
        QList<quint32> attemptTimes;
        onCommand = [&](const QString& name) {
            if (name != QStringLiteral("MeasureDiscretePt"))
                return;
            attemptTimes << clock.Now();
            doneShown = held()->GetDialog()->GetDlgItem(IDOK)->isVisibleTo(held()->GetDialog());
        };
        const int code = RunSteady(local);
        const QString at = QStringLiteral("retries %1 rms %2").arg(c.retries).arg(c.rms);
        EXPECT_EQ(code, c.code) << at.toStdString();
        EXPECT_EQ(sim->ControllerSamplings(), c.attempts) << at.toStdString();
        QStringList prompts;
        for (int n = 1; n <= c.attempts; ++n)
            prompts << AttemptPrompt(n, c.retries + 1);
        EXPECT_EQ(PromptsAt(QStringLiteral("MeasureDiscretePt")), prompts) << at.toStdString();
        EXPECT_EQ(local.GetStoredDataSet().GetSize(), c.stored ? 1 : 0) << at.toStdString();
        EXPECT_EQ(questions.Runs(), 0) << at.toStdString();
        EXPECT_EQ(doneShown, c.retries == 0) << at.toStdString();
        if (!(c.rms <= kRequirement)) {
            const QString rms =
                std::isnan(c.rms) ? QStringLiteral("---") : QString::number(c.rms / 0.0254, 'f', 6);
            EXPECT_EQ(lastStatus, QStringLiteral("RMS=%1, Requirement=%2 in")
                                      .arg(rms)
                                      .arg(kRequirement / 0.0254, 0, 'f', 6));
        }
        // The attempts follow "Sec. Between Retries" apart.
        for (int i = 1; i < attemptTimes.size(); ++i)
            EXPECT_GE(attemptTimes.at(i) - attemptTimes.at(i - 1), 2500u);
        onCommand = nullptr;
    }
}

// Without the controller the RMS is the samples' own: the simulator's noise
// meets the requirement at once and the point is not questioned; raised far
// above it, every attempt fails.
TEST_F(SteadyPtTest, OnTheSimulatorNoiseDecides) {
    const struct {
        double angleNoise; // arc seconds
        int code;
        int attempts;
    } cases[] = {
        {1.3, TkrProcessEndState::EndStateOk, 1},
        {60.0, TkrProcessEndState::EndStateFailed, 2},
    };
    for (const auto& c : cases) {
        PlainSim* plain = &UsePlainSim();
        plain->hAngleNoise = c.angleNoise;
        plain->vAngleNoise = c.angleNoise;
        int measured = 0;
        plain->onCommand = [&measured](const QString& name) {
            if (name == QStringLiteral("MeasureDiscretePt"))
                ++measured;
        };
        VirtualClock clock;
        DialogScript questions(DDiscretePtTolExceededWarning::IDD, [](Dialog&) {});
        acquisition.retries.SetValue(1);
        acquisition.samplesPerPt.SetValue(20);
        UBProcessor local(false, false, 0.0);
        EXPECT_EQ(RunSteady(local), c.code) << c.angleNoise;
        EXPECT_EQ(measured, c.attempts) << c.angleNoise;
        EXPECT_EQ(questions.Runs(), 0) << c.angleNoise;
        EXPECT_EQ(local.GetStoredDataSet().GetSize(), c.code == 0 ? 1 : 0) << c.angleNoise;
    }
}

// Paused between two failed attempts and resumed: the count goes on.
TEST_F(SteadyPtTest, PauseKeepsTheAttemptCount) {
    VirtualClock clock;
    sim->controllerRms = {kRequirement * 2.0};
    acquisition.retries.SetValue(3);
    acquisition.sampleOnController.SetValue(true);
    UBProcessor local(false, false, 0.0);
    int measured = 0;
    bool paused = false;
    onCommand = [&](const QString& name) {
        if (name == QStringLiteral("MeasureDiscretePt"))
            ++measured;
    };
    auto* watch = new QTimer(&timers);
    QObject::connect(watch, &QTimer::timeout, [&] {
        NotificationObject* process = held();
        if (!process || !process->GetDialog())
            return;
        if (measured == 2 && !paused) {
            paused = process->GetDialog()->ClickButton(DProg::IDC_PAUSE);
        } else if (paused && process->IsPaused()) {
            process->GetDialog()->ClickButton(DProg::IDC_PAUSE);
        }
    });
    watch->start(0);
    EXPECT_EQ(RunSteady(local), TkrProcessEndState::EndStateFailed);
    EXPECT_TRUE(paused);
    EXPECT_EQ(PromptsAt(QStringLiteral("MeasureDiscretePt")),
              (QStringList{AttemptPrompt(1, 4), AttemptPrompt(2, 4), AttemptPrompt(3, 4),
                           AttemptPrompt(4, 4)}));
}

// Paused during an attempt's samples and resumed: the pause ends the
// samples at once and fails no attempt, and the resume measures the point
// anew; the point is accepted at its first attempt.
TEST_F(SteadyPtTest, APauseDuringTheSamplesEndsThemAndTheResumeMeasuresThePoint) {
    PlainSim* plain = &UsePlainSim();
    plain->hAngleNoise = 1.3;
    plain->vAngleNoise = 1.3;
    int measured = 0;
    bool inside = false;
    bool paused = false;
    bool sampledWhilePaused = false;
    plain->onCommand = [&](const QString& name) {
        if (name == QStringLiteral("MeasureDiscretePt"))
            ++measured;
    };
    VirtualClock clock;
    acquisition.retries.SetValue(0);
    acquisition.samplesPerPt.SetValue(200);
    acquisition.sampleRate.SetValue(100.0);
    UBProcessor local(false, false, 0.0);
    auto* watch = new QTimer(&timers);
    QObject::connect(watch, &QTimer::timeout, [&] {
        NotificationObject* process = held();
        if (!process || !process->GetDialog())
            return;
        const qsizetype samples = local.GetTkrDataSet().GetSize();
        if (measured == 1 && !paused && samples > 0) {
            inside = true;
            paused = process->GetDialog()->ClickButton(DProg::IDC_PAUSE);
        } else if (paused && process->IsPaused()) {
            // Samples that came once the pause was taken were not dropped.
            sampledWhilePaused = local.GetTkrDataSet().GetSize() > samples;
            process->GetDialog()->ClickButton(DProg::IDC_PAUSE);
        }
    });
    watch->start(0);
    EXPECT_EQ(RunSteady(local), TkrProcessEndState::EndStateOk);
    EXPECT_TRUE(inside);
    EXPECT_TRUE(paused);
    EXPECT_FALSE(sampledWhilePaused);
    EXPECT_EQ(measured, 2);
    EXPECT_EQ(local.GetStoredDataSet().GetSize(), 1);
}

} // namespace
