// The second of two points, measured by a resume from outside (the operator's
// Resume [F4] on the progress dialog, the remote's button), runs apart as the
// first point's start does: with the profile editor's Help Notes box opened
// during its samples, the host's request ends at the point's own time while
// the box stays open, and a host stop during those samples ends it at once,
// keeping the first point, with no step of the process left beneath the box
// for the dialog to give up.
#include "framework/log.h"
#include "framework/ui/messagebox.h"
#include "hostrequesttestkit.h"
#include "kestrane/core/ubprocessor.h"
#include "kestrane/drivers/simulator/simulated4buttonremote.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "loopcountingsim.h"
#include "progresspause.h"
#include "support/operatorinput.h"
#include "support/virtualclock.h"
#include "support/whenseen.h"
#include "vantorel/profiles/dmeasentities.h"

#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <memory>
#include <optional>

using namespace apptest;

namespace {

// 50 samples at 100 Hz: half a second of the clock.
constexpr int kSamples = 50;
constexpr double kRateHz = 100.0;
constexpr quint32 kSamplesMs = 500;
// The box is opened this far into the second point's samples.
constexpr int kSamplesBeforeTheBox = 10;
// With a host stop, the box stays open this long after it.
constexpr quint32 kBoxOpenAfterStopMs = 9000;

// Who resumes the paused process.
enum class ResumedBy { progressKey, remoteButton };

struct ResumedPointRow {
    const char* name;
    ResumedBy resumedBy;
    // The host stops the measurement while the box is open.
    bool hostStops;
    const char* completion;
};

QMessageBox* OpenBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

class ResumedPointTest : public HostRequestTest,
                         public ::testing::WithParamInterface<ResumedPointRow> {
protected:
    static qsizetype SamplesIn() {
        NotificationObject* process = RunningProcess();
        return process && process->GetProcessor()
                   ? process->GetProcessor()->GetTkrDataSet().GetSize()
                   : 0;
    }
};

TEST_P(ResumedPointTest, TheResumedPointEndsInItsTimeBesideAnOpenBox) {
    const ResumedPointRow& row = GetParam();
    RunProgram({}, [&](CVantorelDlg&) {
        LoopCountingSim& sim = UseRequestSim<LoopCountingSim>();
        if (row.resumedBy == ResumedBy::remoteButton)
            sim.ShowSimulated4ButtonRemote();
        auto point = std::make_unique<MSinglePt>();
        point->sampleOnController.SetValue(false);
        point->samplesPerPt.SetValue(kSamples);
        point->points.SetValue(2);
        point->sampleRate.SetValue(kRateHz);
        point->startTrigger.SetValue(0);
        point->delayBeforeMeas.SetValue(0.0);
        ASSERT_TRUE(UseProfile(QStringLiteral("Two Points"), std::move(point),
                               std::make_unique<MSendPoints>()));
        ASSERT_TRUE(Store().PopProfileEditor());
        QPointer<Dialog> editor = Store().Editor();
        ASSERT_FALSE(editor.isNull());
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [this](quint32 now) {
            if (now % VXInstBase::kHeartbeatPeriodMs == 0)
                host->sim->SendHeartbeat();
        };
        AppLog::TakeRecentLines();

        int request = 0;
        int boxes = 0;
        bool boxOpenAtCompletion = false;
        std::optional<quint32> resumedAt;
        std::optional<quint32> stoppedAt;
        std::optional<quint32> completedAt;
        MessageBoxScript answers([&](const MessageBoxRecord&) {
            if (++boxes > 1)
                return 0;
            QTimer::singleShot(0, [&] {
                QPointer<QMessageBox> box = OpenBox();
                ASSERT_FALSE(box.isNull());
                if (row.hostStops) {
                    stoppedAt = clock.Now();
                    QString error;
                    EXPECT_TRUE(
                        host->sim->Send(QStringLiteral("VXIPMPMultiMeasure stop=true"), &error))
                        << error.toStdString();
                }
                WhenSeen(
                    [&] {
                        if (!completedAt && !CompletionOf(request).isEmpty())
                            completedAt = clock.Now();
                        return completedAt &&
                               (!stoppedAt || clock.Now() >= *stoppedAt + kBoxOpenAfterStopMs);
                    },
                    [&, box](bool seen) {
                        EXPECT_TRUE(seen) << "no completion while the box is open";
                        boxOpenAtCompletion = box && box->isVisible();
                        ASSERT_FALSE(box.isNull());
                        OperatorKey(box, Qt::Key_Return);
                    });
            });
            return MessageBoxScript::kShow;
        });

        request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        // The first point is in; the process waits for the operator.
        ASSERT_TRUE(PumpUntil(
            [&] {
                return sim.loops == 1 && sim.inside == 0 && RunningProcess() &&
                       RunningProcess()->IsPaused();
            },
            60.0));
        // The first point reaches the host.
        ASSERT_TRUE(
            PumpUntil([&] { return host->sim->Delivered(HostSim::Delivery::points) > 0; }, 60.0));
        ASSERT_EQ(host->sim->Delivered(HostSim::Delivery::points), 1u);
        // The operator asks for the notes a tenth of a second into the
        // second point's samples.
        WhenSeen([&] { return sim.loops == 2 && SamplesIn() >= kSamplesBeforeTheBox; },
                 [&](bool seen) {
                     EXPECT_TRUE(seen) << "the second point's samples did not begin";
                     ASSERT_FALSE(editor.isNull());
                     OperatorClick(editor->GetDlgItem(DMeasEntities::IDC_HELP_NOTES));
                 });
        QWidget* progress = ProgressPauseButton() ? ProgressPauseButton()->window() : nullptr;
        ASSERT_NE(progress, nullptr);
        ASSERT_EQ(ProgressPauseButton()->property("text").toString(),
                  QStringLiteral("Resume [F4]"));
        if (row.resumedBy == ResumedBy::progressKey) {
            // The operator brings the progress dialog to the front and
            // presses its Resume [F4].
            progress->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(progress));
            resumedAt = clock.Now();
            OperatorKey(progress, Qt::Key_F4);
        } else {
            // The remote's button B resumes a paused measurement.
            QPointer<Dialog> remote = sim.remoteTracker.GetDlg();
            ASSERT_FALSE(remote.isNull());
            resumedAt = clock.Now();
            OperatorClick(remote->GetDlgItem(Simulated4ButtonRemote::IDC_BUTTON_B));
        }

        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        ASSERT_TRUE(PumpUntil([&] { return OpenBox() == nullptr; }, 60.0));
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(boxOpenAtCompletion);
        EXPECT_EQ(CompletionOf(request), QString::fromLatin1(row.completion));
        ASSERT_TRUE(completedAt);
        if (stoppedAt) {
            EXPECT_LT(*completedAt - *stoppedAt, 1000u);
            EXPECT_EQ(host->sim->Delivered(HostSim::Delivery::points), 1u);
        } else {
            // The samples' own time, and a little for the loop's passes.
            EXPECT_GE(*completedAt - *resumedAt, kSamplesMs);
            EXPECT_LT(*completedAt - *resumedAt, kSamplesMs + 500);
            EXPECT_EQ(host->sim->Delivered(HostSim::Delivery::points), 2u);
        }
        EXPECT_EQ(sim.loops, 2);
        EXPECT_EQ(sim.mostInside, 1);
        for (const QString& line : AppLog::TakeRecentLines())
            EXPECT_FALSE(line.contains(QStringLiteral("ignored its stop"))) << line.toStdString();
        if (editor)
            editor->DestroyWindow();
    });
    ASSERT_TRUE(host->Finished());
}

INSTANTIATE_TEST_SUITE_P(
    Resumes, ResumedPointTest,
    // A host stop ends the process as done: the first point went out.
    ::testing::Values(ResumedPointRow{"ByTheKeyEndsByItself", ResumedBy::progressKey, false,
                                      "MeasurementDone 2"},
                      ResumedPointRow{"ByTheKeyHostStopsBesideTheBox", ResumedBy::progressKey, true,
                                      "MeasurementDone 2"},
                      ResumedPointRow{"ByTheRemoteEndsByItself", ResumedBy::remoteButton, false,
                                      "MeasurementDone 2"},
                      ResumedPointRow{"ByTheRemoteHostStopsBesideTheBox", ResumedBy::remoteButton,
                                      true, "MeasurementDone 2"}),
    [](const ::testing::TestParamInfo<ResumedPointRow>& info) {
        return std::string(info.param.name);
    });

} // namespace
