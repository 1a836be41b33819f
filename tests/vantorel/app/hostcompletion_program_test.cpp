// A host request's completion goes out when its process ends, whatever
// window the operator opened meanwhile: with a box of the profile editor open
// above a measurement's progress dialog (its loop running, so the dialog's
// loop cannot return), the host stops the measurement and has the request's
// completion while the box stays open; the next measurement is taken and ends
// meanwhile too, and once the box is answered no second completion follows.
#include "framework/ui/messagebox.h"
#include "hostrequesttestkit.h"
#include "kestrane/drivers/simulator/simulated4buttonremote.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/process/acquisitionno.h"
#include "kestrane/process/singleptno.h"
#include "support/operatorinput.h"
#include "support/whenseen.h"
#include "vantorel/profiles/dmeasentities.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <utility>

using namespace apptest;

namespace {

// A discrete point that takes samples until it is stopped.
class HeldPointSim : public RequestSim {
public:
    using RequestSim::RequestSim;
    bool MeasureDiscretePt(double rate, int, bool onController) override {
        return RequestSim::MeasureDiscretePt(rate, 1'000'000, onController);
    }
};

// A tracker that goes to a position and measures there in one command,
// sampling until it is stopped.
class HeldGoAndMeasureSim : public HeldPointSim {
public:
    using HeldPointSim::HeldPointSim;
    bool CanDoRuvavGoAndMeasure() override { return true; }
    bool RuvavGoAndMeasure(const Vector&, double seconds, double) override {
        return Run(QStringLiteral("RuvavGoAndMeasure()"), [&] {
            return HeldPointSim::MeasureDiscretePt(seconds > 0.0 ? 1.0 / seconds : 1.0, 1, true);
        });
    }
};

struct BeneathABoxCase {
    const char* name;
    // The profile the host's measurement uses.
    const char* profile;
    // How the host stops it.
    const char* stop;
    // The completion the stopped measurement has without a box.
    const char* completion;
    // The host's request that starts it.
    const char* request = "VXIPInstrumentAction actionCode=0";
    // The box opens once the measurement's process has begun (a search ahead
    // of a point not counting), inside its step: the simulated scan or point
    // runs whole inside its start.
    bool inItsStep = false;
    // The tracker goes to a position and measures there in one command.
    bool goAndMeasure = false;
};

// Counts the completions the host had for a request: each request has one.
class CompletionCountingTest : public HostRequestTest {
protected:
    // Runs `then` once a process of the kind runs and has begun, inside its
    // step when the step waits.
    template <class Process> static void OnceBegun(std::function<void()> then) {
        WhenSeen(
            [] {
                const auto* process = dynamic_cast<const Process*>(
                    Box().GetTrackerWrapper()->GetProcessManager()->GetProcess());
                return process && process->HasBegun();
            },
            [then = std::move(then)](bool begun) {
                EXPECT_TRUE(begun) << "the process did not begin";
                then();
            });
    }

    int CompletionsOf(int number) const {
        int count = 0;
        for (const QJsonObject& object : host->received) {
            const QString name = object.value(QStringLiteral("class")).toString();
            if ((name == QStringLiteral("VXIPProcessCompleted") ||
                 name == QStringLiteral("VXIPMeasurementDone")) &&
                object.value(QStringLiteral("request")).toInt() == number)
                ++count;
        }
        return count;
    }
};

class CompletionBeneathABoxTest : public CompletionCountingTest,
                                  public ::testing::WithParamInterface<BeneathABoxCase> {};

// The box open above the progress dialog, as the operator opened it.
QMessageBox* OpenBox() {
    return qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
}

TEST_P(CompletionBeneathABoxTest, TheCompletionGoesOutWhileTheBoxStaysOpen) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = GetParam().goAndMeasure ? UseRequestSim<HeldGoAndMeasureSim>()
                                                      : UseRequestSim<HeldPointSim>();
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr(GetParam().profile), reply))
            << reply.toStdString();
        ASSERT_TRUE(Store().PopProfileEditor());
        QPointer<Dialog> editor = Store().Editor();
        ASSERT_FALSE(editor.isNull());

        int measure = 0;
        int next = 0;
        bool boxOpenAtCompletion = false;
        bool nextEndedWhileOpen = false;
        int boxes = 0;
        const auto stop = [&] {
            QString error;
            EXPECT_TRUE(host->sim->Send(QString::fromLatin1(GetParam().stop), &error))
                << error.toStdString();
        };
        const auto measureNext = [&](QPointer<QMessageBox> box) {
            next = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
            WhenSeen(
                [&] {
                    return Box().GetTrackerWrapper()->GetProcessManager()->GetProcess() != nullptr;
                },
                [&, box](bool started) {
                    EXPECT_TRUE(started) << "the next measurement did not start";
                    stop();
                    WhenSeen([&] { return !CompletionOf(next).isEmpty(); },
                             [&, box](bool ended) {
                                 EXPECT_TRUE(ended) << "the next measurement did not end";
                                 nextEndedWhileOpen = box && box->isVisible();
                                 ASSERT_FALSE(box.isNull());
                                 OperatorKey(box, Qt::Key_Return);
                             });
                });
        };
        // Runs in the box's own loop, and polls without a wait of its own, as
        // the operator's box leaves the loop to whatever comes.
        const auto whileTheBoxIsOpen = [&] {
            QPointer<QMessageBox> box = OpenBox();
            ASSERT_FALSE(box.isNull());
            stop();
            WhenSeen([&] { return !CompletionOf(measure).isEmpty(); },
                     [&, box](bool seen) {
                         EXPECT_TRUE(seen) << "no completion while the box is open";
                         boxOpenAtCompletion = box && box->isVisible();
                         // Once the request's handler has returned, the instrument
                         // is free: the next measurement is taken, and ends at the
                         // host's stop with the box still open.
                         WhenSeen([] { return !Box().IsBusy() && !Box().IsMeasuring(); },
                                  [&, box](bool free) {
                                      EXPECT_TRUE(free) << "the instrument stayed busy";
                                      measureNext(box);
                                  });
                     });
        };
        MessageBoxScript answers([&](const MessageBoxRecord&) {
            if (++boxes > 1)
                return 0;
            QTimer::singleShot(0, whileTheBoxIsOpen);
            return MessageBoxScript::kShow;
        });
        // Once the first progress dialog runs, the operator asks the editor for its notes.
        const auto askForNotes = [&] {
            ASSERT_FALSE(editor.isNull());
            OperatorClick(editor->GetDlgItem(DMeasEntities::IDC_HELP_NOTES));
        };
        OnProcessDialog([&](DProg&) {
            if (boxes > 0)
                return;
            if (!GetParam().inItsStep) {
                askForNotes();
                return;
            }
            OnceBegun<AcquisitionNO>(askForNotes);
        });
        logging.commands.clear();
        measure = SendRequest(QString::fromLatin1(GetParam().request));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(measure).isEmpty(); }, 30.0));
        ASSERT_TRUE(PumpUntil([&] { return next && !CompletionOf(next).isEmpty(); }, 30.0));
        ASSERT_TRUE(PumpUntil([&] { return OpenBox() == nullptr; }));
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(boxOpenAtCompletion);
        EXPECT_TRUE(nextEndedWhileOpen);
        EXPECT_EQ(CompletionOf(measure), QString::fromLatin1(GetParam().completion));
        EXPECT_EQ(CompletionOf(next), QString::fromLatin1(GetParam().completion));
        // Once everything returned: no second completion, nothing left open.
        CatchUpWithProgram();
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
        EXPECT_EQ(CompletionsOf(measure), 1);
        EXPECT_EQ(CompletionsOf(next), 1);
        EXPECT_EQ(logging.Names().contains(QStringLiteral("RuvavGoAndMeasure")),
                  GetParam().goAndMeasure);
        if (editor)
            editor->DestroyWindow();
    });
    ASSERT_TRUE(host->Finished());
}

INSTANTIATE_TEST_SUITE_P(
    Stops, CompletionBeneathABoxTest,
    ::testing::Values(BeneathABoxCase{"ScanStoppedByAnAction", "Spatial Scan To VX",
                                      "VXIPInstrumentAction #900 actionCode=5",
                                      "MeasurementDone 3"},
                      BeneathABoxCase{"DiscretePointStoppedByAnAction", "Single Pt. To VX",
                                      "VXIPInstrumentAction #900 actionCode=5",
                                      "MeasurementDone 3"},
                      BeneathABoxCase{"ScanStoppedInItsStep", "Spatial Scan To VX",
                                      "VXIPInstrumentAction #900 actionCode=5", "MeasurementDone 3",
                                      "VXIPInstrumentAction actionCode=0", true},
                      BeneathABoxCase{"DiscretePointStoppedInItsStep", "Single Pt. To VX",
                                      "VXIPInstrumentAction #900 actionCode=5", "MeasurementDone 3",
                                      "VXIPInstrumentAction actionCode=0", true},
                      BeneathABoxCase{"SearchLocksPointStoppedInItsStep", "Single Pt. To VX",
                                      "VXIPInstrumentAction #900 actionCode=5", "MeasurementDone 3",
                                      "VXIPADMSearchLock", true},
                      BeneathABoxCase{"PointChecksPointStoppedInItsStep", "Single Pt. To VX",
                                      "VXIPInstrumentAction #900 actionCode=5", "MeasurementDone 3",
                                      "VXIPADMPointCheck positions=[[100,30,80]]", true},
                      BeneathABoxCase{"PointChecksGoAndMeasureStoppedInItsStep", "Single Pt. To VX",
                                      "VXIPInstrumentAction #900 actionCode=5", "MeasurementDone 3",
                                      "VXIPADMPointCheck positions=[[100,30,80]]", true, true},
                      BeneathABoxCase{"MeasureHerePointStoppedInItsStep", "Single Pt. To VX",
                                      "VXIPInstrumentAction #900 actionCode=5", "MeasurementDone 3",
                                      "VXIPMultiMeasVectorInput measureHere=1", true},
                      BeneathABoxCase{"ConfiguredScanStoppedByAnAction", "Spatial Scan To VX",
                                      "VXIPInstrumentAction #900 actionCode=5", "MeasurementDone 3",
                                      "VXIPMPConfigureAndMeasure collection=\"Demo\" group=\"G\" "
                                      "target=\"p1\" profileName=\"Spatial Scan To VX\" "
                                      "measure=true wait=true"}),
    [](const ::testing::TestParamInfo<BeneathABoxCase>& info) {
        return std::string(info.param.name);
    });

struct ProcessRoad {
    const char* name;
    const char* request;
    // The box opens once the point's process has begun, inside its step:
    // the simulated point is taken whole inside its start.
    bool inThePointsStep = false;
};

class ProcessCompletionBeneathABoxTest : public CompletionCountingTest,
                                         public ::testing::WithParamInterface<ProcessRoad> {};

// A request whose process ends by itself: with a box of the profile editor
// open above its progress dialog, the request ends as it does without one,
// while the box stays open.
TEST_P(ProcessCompletionBeneathABoxTest, TheProcessEndsTheRequestWhileTheBoxStaysOpen) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        const QString line = QString::fromLatin1(GetParam().request);
        const int alone = SendRequest(line);
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(alone).isEmpty(); }, 30.0));
        const QString expected = CompletionOf(alone);

        ASSERT_TRUE(Store().PopProfileEditor());
        QPointer<Dialog> editor = Store().Editor();
        ASSERT_FALSE(editor.isNull());
        int request = 0;
        int boxes = 0;
        bool boxOpenAtCompletion = false;
        MessageBoxScript answers([&](const MessageBoxRecord&) {
            if (++boxes > 1)
                return 0;
            QTimer::singleShot(0, [&] {
                QPointer<QMessageBox> box = OpenBox();
                ASSERT_FALSE(box.isNull());
                WhenSeen([&] { return !CompletionOf(request).isEmpty(); },
                         [&, box](bool seen) {
                             EXPECT_TRUE(seen) << "no completion while the box is open";
                             boxOpenAtCompletion = box && box->isVisible();
                             ASSERT_FALSE(box.isNull());
                             OperatorKey(box, Qt::Key_Return);
                         });
            });
            return MessageBoxScript::kShow;
        });
        const auto askForNotes = [&] {
            ASSERT_FALSE(editor.isNull());
            OperatorClick(editor->GetDlgItem(DMeasEntities::IDC_HELP_NOTES));
        };
        bool asked = false;
        OnProcessDialog([&](DProg&) {
            if (std::exchange(asked, true))
                return;
            if (!GetParam().inThePointsStep) {
                askForNotes();
                return;
            }
            OnceBegun<SinglePtNO>(askForNotes);
        });
        request = SendRequest(line);
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 30.0));
        ASSERT_TRUE(PumpUntil([&] { return OpenBox() == nullptr; }));
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(boxOpenAtCompletion);
        EXPECT_EQ(CompletionOf(request), expected);
        CatchUpWithProgram();
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
        EXPECT_EQ(CompletionsOf(request), 1);
        if (editor)
            editor->DestroyWindow();
    });
    ASSERT_TRUE(host->Finished());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ProcessCompletionBeneathABoxTest,
    ::testing::Values(
        ProcessRoad{"PointAt", "VXIPPointAt distance=100 horizontalAngle=30 verticalAngle=80"},
        ProcessRoad{"PointCheck", "VXIPADMPointCheck positions=[[100,30,80]]"},
        ProcessRoad{"SearchLock", "VXIPADMSearchLock"},
        ProcessRoad{"PointCheckInThePointsStep", "VXIPADMPointCheck positions=[[100,30,80]]", true},
        ProcessRoad{"SearchLockInThePointsStep", "VXIPADMSearchLock", true},
        ProcessRoad{"MeasureHereInThePointsStep", "VXIPMultiMeasVectorInput measureHere=1", true},
        ProcessRoad{"MeasureAtAPositionInThePointsStep",
                    "VXIPMultiMeasVectorInput data=[{\"distance\":100,"
                    "\"horizontalAngle\":30,\"verticalAngle\":80,\"valid\":true}]",
                    true}),
    [](const ::testing::TestParamInfo<ProcessRoad>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The simulated remote acts on a host's measurement as a real one does: its
// buttons pause, resume and stop the running scan through Qt's input path,
// and the request's completion reaches the host at the stop.
TEST_F(CompletionCountingTest, TheSimulatedRemotePausesResumesAndStopsAHostsScan) {
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& sim = UseRequestSim();
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Spatial Scan To VX"), reply))
            << reply.toStdString();
        sim.ShowSimulated4ButtonRemote();
        QPointer<Dialog> remote = sim.remoteTracker.GetDlg();
        ASSERT_FALSE(remote.isNull());
        const auto process = [] {
            return Box().GetTrackerWrapper()->GetProcessManager()->GetProcess();
        };
        bool paused = false;
        bool resumed = false;
        const auto button = [&](int id) { OperatorClick(remote->GetDlgItem(id)); };
        OnProcessDialog([&](DProg&) {
            // Once the scan runs, button B pauses and resumes it, button A stops it.
            WhenSeen([&] { return process() && process()->HasBegun(); },
                     [&](bool) {
                         button(Simulated4ButtonRemote::IDC_BUTTON_B);
                         WhenSeen([&] { return process() && process()->IsPaused(); },
                                  [&](bool seen) {
                                      paused = seen;
                                      button(Simulated4ButtonRemote::IDC_BUTTON_B);
                                      WhenSeen(
                                          [&] { return process() && !process()->IsPaused(); },
                                          [&](bool going) {
                                              resumed = going;
                                              // Once the resumed scan's points went out.
                                              const quint64 sent =
                                                  host->sim->Delivered(HostSim::Delivery::points);
                                              WhenSeen(
                                                  [&, sent] {
                                                      return host->sim->Delivered(
                                                                 HostSim::Delivery::points) > sent;
                                                  },
                                                  [&](bool) {
                                                      button(Simulated4ButtonRemote::IDC_BUTTON_A);
                                                  });
                                          });
                                  });
                     });
        });
        const int measure = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(measure).isEmpty(); }, 30.0));
        EXPECT_TRUE(paused);
        EXPECT_TRUE(resumed);
        // Button A ends the scan as done: its points went out, the request ends 2.
        EXPECT_EQ(CompletionOf(measure), QStringLiteral("MeasurementDone 2"));
        EXPECT_FALSE(Box().IsMeasuring());
        // The remote starts the next measurement as well, and stops it.
        bool started = false;
        OnProcessDialog([&](DProg&) {
            WhenSeen([&] { return process() && process()->HasBegun(); },
                     [&](bool) {
                         started = true;
                         button(Simulated4ButtonRemote::IDC_BUTTON_A);
                     });
        });
        button(Simulated4ButtonRemote::IDC_BUTTON_A);
        ASSERT_TRUE(PumpUntil([&] { return started && !Box().IsMeasuring(); }, 30.0));
        CatchUpWithProgram();
        // No request asked for the remote's own measurement: its end goes out
        // unsolicited, and the host's request had its one completion.
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 1);
        EXPECT_EQ(CompletionsOf(measure), 1);
        if (remote)
            remote->DestroyWindow();
    });
    ASSERT_TRUE(host->Finished());
}

// Iterations of a discrete point of one sample set each.
class IterationTest : public CompletionCountingTest {
protected:
    // Measured `iterations` times (0: until stopped), made the current profile.
    static void UseIteratedPointProfile(int iterations) {
        const QString name = QStringLiteral("Iterated Point");
        Store().RemoveMeasureProfileByName(name);
        auto point = std::make_unique<MSinglePt>();
        point->sampleOnController.SetValue(false);
        point->samplesPerPt.SetValue(50);
        point->points.SetValue(1);
        point->sampleRate.SetValue(100.0);
        point->startTrigger.SetValue(0);
        point->delayBeforeMeas.SetValue(0.0);
        MProfile profile;
        profile.name = name;
        profile.AddPart(std::make_unique<MTarget>());
        profile.AddPart(std::move(point));
        profile.AddPart(std::make_unique<MSendPoints>());
        profile.SetIterations(iterations);
        Store().AddAcquisition(*profile.GetAc());
        Store().AddProfile(profile);
        QString reply;
        EXPECT_TRUE(Tracker().SetMeasProfileByName(name, reply)) << reply.toStdString();
    }
};

// When the operator answers the box opened during the first iteration.
enum class IterationBoxAnswer { AfterTheFirstPoint, AfterTheCompletion };

struct IterationBoxCase {
    const char* name;
    IterationBoxAnswer answer;
};

class IterationBeneathABoxTest : public IterationTest,
                                 public ::testing::WithParamInterface<IterationBoxCase> {};

// Three iterations with the operator's box opened during the first: the
// box ends none of them, every iteration measures its point, and the
// request has its one completion after the last, whether the box was
// answered meanwhile or is still open when the completion goes out.
TEST_P(IterationBeneathABoxTest, EveryIterationRunsAndOneCompletionFollows) {
    const bool openToTheEnd = GetParam().answer == IterationBoxAnswer::AfterTheCompletion;
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        UseIteratedPointProfile(3);
        ASSERT_TRUE(Store().PopProfileEditor());
        QPointer<Dialog> editor = Store().Editor();
        ASSERT_FALSE(editor.isNull());
        const auto points = [this] { return host->sim->Delivered(HostSim::Delivery::points); };
        int request = 0;
        int boxes = 0;
        bool boxOpenAtCompletion = false;
        quint64 pointsAtCompletion = 0;
        MessageBoxScript answers([&](const MessageBoxRecord&) {
            if (++boxes > 1)
                return 0;
            QTimer::singleShot(0, [&] {
                QPointer<QMessageBox> box = OpenBox();
                ASSERT_FALSE(box.isNull());
                if (!openToTheEnd) {
                    // The operator answers once the first iteration's point went out.
                    WhenSeen([&] { return points() >= 1; },
                             [&, box](bool seen) {
                                 EXPECT_TRUE(seen) << "the first iteration's point did not go out";
                                 ASSERT_FALSE(box.isNull());
                                 OperatorKey(box, Qt::Key_Return);
                             });
                    return;
                }
                // The operator answers only once the request has ended.
                WhenSeen([&] { return request != 0 && !CompletionOf(request).isEmpty(); },
                         [&, box](bool seen) {
                             EXPECT_TRUE(seen) << "no completion while the box is open";
                             boxOpenAtCompletion = box && box->isVisible();
                             pointsAtCompletion = points();
                             ASSERT_FALSE(box.isNull());
                             OperatorKey(box, Qt::Key_Return);
                         });
            });
            return MessageBoxScript::kShow;
        });
        bool asked = false;
        OnProcessDialog([&](DProg&) {
            if (std::exchange(asked, true))
                return;
            OnceBegun<SinglePtNO>([&] {
                ASSERT_FALSE(editor.isNull());
                OperatorClick(editor->GetDlgItem(DMeasEntities::IDC_HELP_NOTES));
            });
        });
        request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 30.0));
        ASSERT_TRUE(PumpUntil([&] { return !Box().IsMeasuring() && OpenBox() == nullptr; }));
        CatchUpWithProgram();
        EXPECT_EQ(boxes, 1);
        EXPECT_EQ(points(), 3u);
        if (openToTheEnd) {
            EXPECT_TRUE(boxOpenAtCompletion);
            EXPECT_EQ(pointsAtCompletion, 3u);
        }
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(CompletionsOf(request), 1);
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
        if (editor)
            editor->DestroyWindow();
    });
    ASSERT_TRUE(host->Finished());
}

INSTANTIATE_TEST_SUITE_P(Answers, IterationBeneathABoxTest,
                         ::testing::Values(IterationBoxCase{"AnsweredAfterTheFirstPoint",
                                                            IterationBoxAnswer::AfterTheFirstPoint},
                                           IterationBoxCase{
                                               "OpenUntilTheCompletion",
                                               IterationBoxAnswer::AfterTheCompletion}),
                         [](const ::testing::TestParamInfo<IterationBoxCase>& info) {
                             return std::string(info.param.name);
                         });

// Iterations without a count run until the host stops them: the points
// measured went out, and the request has one completion.
TEST_F(IterationTest, EndlessIterationsEndAtTheHostsStopWithOneCompletion) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        UseIteratedPointProfile(0);
        const auto points = [this] { return host->sim->Delivered(HostSim::Delivery::points); };
        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return points() >= 5; }, 30.0));
        const int stop = SendRequest(QStringLiteral("VXIPMPMultiMeasure stop=true"));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 30.0));
        ASSERT_TRUE(PumpUntil([&] { return !Box().IsMeasuring(); }));
        CatchUpWithProgram();
        EXPECT_EQ(points(), 5u);
        EXPECT_EQ(CompletionsOf(request), 1);
        EXPECT_EQ(CompletionsOf(stop), 1);
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
    });
    ASSERT_TRUE(host->Finished());
}

} // namespace

namespace {

// A simulator whose moves take their time, and that tells when one runs.
class TimedMovesSim : public RequestSim {
public:
    TimedMovesSim(TrackerLLCallBack* callback, bool totalStation)
        : RequestSim(callback, totalStation) {
        removeSimulationDelays = false;
    }
    bool Jog(const Vector& delta, bool relative, bool second, bool report, bool sixD) override {
        const MoveScope scope(moving);
        return RequestSim::Jog(delta, relative, second, report, sixD);
    }
    bool PointAt(const Vector& xyz, bool cameraView) override {
        const MoveScope scope(moving);
        return RequestSim::PointAt(xyz, cameraView);
    }
    bool ADMSearchLock(double radius, double seedDistance, int timeOut) override {
        const MoveScope scope(moving);
        return RequestSim::ADMSearchLock(radius, seedDistance, timeOut);
    }
    bool moving = false;

private:
    class MoveScope {
    public:
        explicit MoveScope(bool& moving) : m_moving(moving) { m_moving = true; }
        ~MoveScope() { m_moving = false; }
        MoveScope(const MoveScope&) = delete;
        MoveScope& operator=(const MoveScope&) = delete;

    private:
        bool& m_moving;
    };
};

struct HandlerMoveCase {
    const char* name;
    const char* request;
    // The simulated move's own time.
    int moveMs;
    const char* completion;
};

class HandlerMoveBeneathABoxTest : public CompletionCountingTest,
                                   public ::testing::WithParamInterface<HandlerMoveCase> {};

// A move waits for the instrument in the request's handler: a jog outside
// every process, a pointing and an ADM search in the drive process the
// handler runs. With the profile editor's Help Notes box opened while the
// move runs, the request ends in the move's own time while the box stays
// open, and once with it.
TEST_P(HandlerMoveBeneathABoxTest, TheMoveEndsInItsTimeWhileTheBoxStaysOpen) {
    RunProgram({}, [&](CVantorelDlg&) {
        TimedMovesSim& sim = UseRequestSim<TimedMovesSim>();
        ASSERT_TRUE(Store().PopProfileEditor());
        QPointer<Dialog> editor = Store().Editor();
        ASSERT_FALSE(editor.isNull());

        int request = 0;
        int boxes = 0;
        bool boxOpenAtCompletion = false;
        qint64 completedAfterMs = -1;
        QElapsedTimer sent;
        MessageBoxScript answers([&](const MessageBoxRecord&) {
            if (++boxes > 1)
                return 0;
            QTimer::singleShot(0, [&] {
                QPointer<QMessageBox> box = OpenBox();
                ASSERT_FALSE(box.isNull());
                WhenSeen([&] { return !CompletionOf(request).isEmpty(); },
                         [&, box](bool seen) {
                             EXPECT_TRUE(seen) << "no completion while the box is open";
                             completedAfterMs = sent.elapsed();
                             boxOpenAtCompletion = box && box->isVisible();
                             ASSERT_FALSE(box.isNull());
                             OperatorKey(box, Qt::Key_Return);
                         });
            });
            return MessageBoxScript::kShow;
        });
        // The operator asks for the notes while the move runs.
        WhenSeen([&] { return sim.moving; },
                 [&](bool moving) {
                     EXPECT_TRUE(moving) << "the move did not begin";
                     ASSERT_FALSE(editor.isNull());
                     OperatorClick(editor->GetDlgItem(DMeasEntities::IDC_HELP_NOTES));
                 });
        sent.start();
        request = SendRequest(QString::fromLatin1(GetParam().request));
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        ASSERT_TRUE(PumpUntil([&] { return OpenBox() == nullptr; }, 60.0));
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(boxOpenAtCompletion);
        EXPECT_EQ(CompletionOf(request), QString::fromLatin1(GetParam().completion));
        EXPECT_GE(completedAfterMs, 0);
        EXPECT_LE(completedAfterMs, GetParam().moveMs + 500);
        CatchUpWithProgram();
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
        EXPECT_EQ(CompletionsOf(request), 1);
        if (editor)
            editor->DestroyWindow();
    });
    ASSERT_TRUE(host->Finished());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, HandlerMoveBeneathABoxTest,
    ::testing::Values(HandlerMoveCase{"JogUp", "VXIPMPCommandString command=\"Jog Up 1\"", 750,
                                      "ProcessCompleted 2"},
                      HandlerMoveCase{"JogLeft", "VXIPMPCommandString command=\"Jog Left 1\"", 750,
                                      "ProcessCompleted 2"},
                      HandlerMoveCase{"PointAt",
                                      "VXIPPointAt distance=100 horizontalAngle=30 "
                                      "verticalAngle=80",
                                      1750, "ProcessCompleted 2"},
                      HandlerMoveCase{"ADMReset", "VXIPMPCommandString command=\"ADM Reset\"", 1750,
                                      "ProcessCompleted 2"}),
    [](const ::testing::TestParamInfo<HandlerMoveCase>& info) {
        return std::string(info.param.name);
    });

} // namespace
