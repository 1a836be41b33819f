// Every road that stops the tracker ends what it stops, and a host request
// waiting for the program's own work ends with it: on the simulator, each
// stop (the host's action 5, multi-measure stop, trigger stop, arm profile
// stop, toolbar stop; the remote panel's STOP; the operator's Abort on the
// progress dialog, by its button, its key or the close box) meets a point
// request waiting for a beam recovery's move, a point measuring and a scan
// running. Each ends its request 3, once, and nothing is left measuring or
// waiting to start. Work the program did not start itself is never waited
// for.
#include "framework/ui/dialogscript.h"
#include "framework/waits.h"
#include "hostrequesttestkit.h"
#include "kestrane/drivers/simulator/driveadm_kbd_dlg.h"
#include "support/operatorinput.h"
#include "support/whenseen.h"
#include "ulvo/ulvolang.h"

#include <QUdpSocket>
#include <functional>

using namespace apptest;

namespace {

// Points are sampled, and the tracker moves, until a stop comes; a jog goes
// on, the tracker reporting itself busy, until the test lets it end.
class HeldWorkSim : public RequestSim {
public:
    using RequestSim::RequestSim;
    // Points are held until stopped; cleared, they take their own samples.
    bool holdPoints = true;
    // A point's samples were taken while a move was under way.
    bool measuredDuringMove = false;
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        measuredDuringMove = measuredDuringMove || moving;
        return RequestSim::MeasureDiscretePt(rate, holdPoints ? 1'000'000 : count, onController);
    }
    // Pointing moves go on until stopped, or until the test clears `moving`
    // and the move has reached its target; cleared, they end at once.
    bool holdMoves = true;
    // A move is under way.
    bool moving = false;
    bool PointAt(const Vector& xyz, bool cameraView) override {
        if (!holdMoves)
            return RequestSim::PointAt(xyz, cameraView);
        return Run(QStringLiteral("PointAt()"), [&] {
            moving = true;
            stopFlag = false;
            Blocking(kNoLimitSeconds, &moving, &stopFlag).Wait();
            moving = false;
            return !stopFlag;
        });
    }
    // A jog is under way; the test clears it to end the jog.
    bool jogging = false;
    bool Jog(const Vector&, bool, bool, bool, bool) override {
        return Run(QStringLiteral("Jog()"), [&] {
            jogging = true;
            busy = true;
            stopFlag = false;
            Blocking(kNoLimitSeconds, &jogging, &stopFlag).Wait();
            jogging = false;
            busy = false;
            return true;
        });
    }
};

// The first background poll of the position is held, the tracker reporting
// itself busy, until the test lets it end; a point's samples note whether a
// poll was under way.
class HeldPollSim : public RequestSim {
public:
    using RequestSim::RequestSim;
    // Called once the held poll has begun.
    std::function<void()> onHeldPoll;
    bool holdNextPoll = true;
    bool polling = false;
    bool measuredDuringPoll = false;
    bool FastPollPosition(Vector& dhv, bool force) override {
        if (holdNextPoll) {
            holdNextPoll = false;
            polling = true;
            busy = true;
            if (onHeldPoll)
                onHeldPoll();
            bool never = false;
            Blocking(kNoLimitSeconds, &polling, &never).Wait();
            busy = false;
        }
        return RequestSim::FastPollPosition(dhv, force);
    }
    bool MeasureDiscretePt(double rate, int count, bool onController) override {
        measuredDuringPoll = measuredDuringPoll || polling;
        return RequestSim::MeasureDiscretePt(rate, count, onController);
    }
};

// What the stopped work is.
enum class Work { WaitingForOwnWork, PointMeasuring, ScanRunning };

// How the operator stops on the progress dialog.
enum class OnDialog { No, AbortButton, AbortKey, CloseBox };

struct StopRoad {
    const char* name;
    // The host's packet, or empty for the roads below.
    const char* packet;
    bool panel = false;
    OnDialog dialog = OnDialog::No;
};

const StopRoad kStopRoads[] = {
    {"Action5", "VXIPInstrumentAction actionCode=5"},
    {"MultiMeasureStop", "VXIPMPMultiMeasure stop=true"},
    {"TriggerStop", "VXIPTriggerProbeMeasurement kind=0"},
    {"ArmProfileStop", "VXIPSetMeasProfile start=false"},
    {"ToolbarStop", "VXIRCActionTracker actionCode=212"},
    {"PanelStop", "", true},
    {"ProgressDialogAbort", "", false, OnDialog::AbortButton},
    {"ProgressDialogAbortKey", "", false, OnDialog::AbortKey},
    {"ProgressDialogCloseBox", "", false, OnDialog::CloseBox},
};

const QString kPoint = QStringLiteral("VXIPInstrumentAction actionCode=0");

class OwnWorkStopTest : public HostRequestTest {
protected:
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

    static NotificationObject* Process() {
        return Box().GetTrackerWrapper()->GetProcessManager()->GetProcess();
    }

    // Stops the work by the road; false when the road could not be taken.
    bool Stop(const StopRoad& road, quint16 panelPort) {
        if (road.panel) {
            QUdpSocket panel;
            const QByteArray datagram("PUSH-BTN,STOP");
            return panel.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost),
                                       panelPort) == datagram.size();
        }
        if (road.dialog != OnDialog::No) {
            NotificationObject* process = Process();
            DProg* dialog = process ? process->GetDialog() : nullptr;
            QWidget* abort = dialog ? dialog->GetDlgItem(IDCANCEL) : nullptr;
            if (!abort)
                return false;
            switch (road.dialog) {
            case OnDialog::AbortButton:
                OperatorClick(abort);
                break;
            case OnDialog::AbortKey:
                OperatorKey(dialog, Qt::Key_F6);
                break;
            case OnDialog::CloseBox:
                dialog->windowHandle()->close();
                break;
            case OnDialog::No:
                break;
            }
            return true;
        }
        SendRequest(QString::fromLatin1(road.packet));
        return true;
    }

    // Starts the work; returns the request the stop is to end, once the work
    // is seen running (0 when it was not).
    int Begin(Work work, HeldWorkSim& sim) {
        switch (work) {
        case Work::WaitingForOwnWork: {
            // A beam recovery whose move goes on, and a point sent meanwhile.
            SendRequest(QStringLiteral("VXIPDynamicBeamRecovery kind=1 circlePoint=[0,196.85,0]"));
            if (!PumpUntil([&] { return sim.moving && Process() && Process()->GetDialog(); }))
                return 0;
            const int point = SendRequest(kPoint);
            // Both handlers run: the point waits for the recovery's move.
            if (!PumpUntil([&] { return Tracker().RunningHandlers() == 2; }))
                return 0;
            return point;
        }
        case Work::PointMeasuring:
        case Work::ScanRunning: {
            QString reply;
            EXPECT_TRUE(Tracker().SetMeasProfileByName(
                work == Work::PointMeasuring ? Tr("Single Pt. To VX") : Tr("Spatial Scan To VX"),
                reply))
                << reply.toStdString();
            sim.commands.clear();
            const int measure = SendRequest(kPoint);
            const QString command = work == Work::PointMeasuring
                                        ? QStringLiteral("MeasureDiscretePt")
                                        : QStringLiteral("MeasureSpatialScan");
            if (!PumpUntil([&] {
                    return sim.CommandNames().contains(command) && Process() &&
                           Process()->HasBegun() && Process()->GetDialog();
                }))
                return 0;
            return measure;
        }
        }
        return 0;
    }
};

TEST_F(OwnWorkStopTest, EveryStopEndsTheWorkItFindsAndTheRequestOnce) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        HeldWorkSim& sim = UseRequestSim<HeldWorkSim>();
        const quint16 panelPort = dialog.GetServerPort();
        for (const Work work : {Work::WaitingForOwnWork, Work::PointMeasuring, Work::ScanRunning}) {
            for (const StopRoad& road : kStopRoads) {
                SCOPED_TRACE(testing::Message() << road.name << " / " << int(work));
                const int request = Begin(work, sim);
                ASSERT_NE(request, 0) << "the work was not seen running";
                ASSERT_TRUE(Stop(road, panelPort));
                ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }));
                EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 3"));
                // Every handler has returned: nothing is left to start later.
                ASSERT_TRUE(PumpUntil([&] { return Tracker().RunningHandlers() == 0; }));
                ASSERT_TRUE(PumpUntil([&] { return !Process(); }));
                EXPECT_FALSE(Box().IsMeasuring());
                EXPECT_FALSE(Box().IsBusy());
                EXPECT_FALSE(sim.moving);
                CatchUpWithProgram();
                EXPECT_EQ(CompletionsOf(request), 1);
            }
        }
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
    });
    ASSERT_TRUE(host->Finished());
}

// After a beam recovery whose move has ended, a jog the host sent and one
// the operator drives from the drive dialog are their work, not the
// program's: a point request sent while either moves is refused "Instrument
// is busy" at once, the jog still under way.
TEST_F(OwnWorkStopTest, AJogOfTheHostsOrTheOperatorsAfterARecoveryRefusesAPointAtOnce) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        HeldWorkSim& sim = UseRequestSim<HeldWorkSim>();
        sim.holdMoves = false;
        const auto recover = [&] {
            SendRequest(QStringLiteral("VXIPDynamicBeamRecovery kind=1 circlePoint=[0,196.85,0]"));
            ASSERT_TRUE(PumpUntil([&] {
                return sim.CommandNames().contains(QStringLiteral("PointAt")) &&
                       Tracker().RunningHandlers() == 0;
            }));
        };
        // A point sent while the jog goes on is refused at once, the jog
        // still under way; then the jog ends.
        int refused = 0;
        bool refusedDuringTheJog = false;
        const auto sendPointDuringTheJog = [&](std::function<void()> then) {
            const int point = SendRequest(kPoint);
            WhenSeen([&, point] { return !CompletionOf(point).isEmpty(); },
                     [&, point, then = std::move(then)](bool ended) {
                         EXPECT_TRUE(ended) << "the point did not end";
                         refusedDuringTheJog = sim.jogging;
                         EXPECT_EQ(CompletionOf(point), QStringLiteral("MeasurementDone 3"));
                         EXPECT_TRUE(LastReport().contains(QStringLiteral("Instrument is busy")))
                             << LastReport().join('|').toStdString();
                         ++refused;
                         sim.jogging = false;
                         then();
                     });
        };

        sim.commands.clear();
        recover();
        const int jog = SendRequest(QStringLiteral("VXIPMPCommandString command=\"Jog Up 5\""));
        ASSERT_TRUE(PumpUntil([&] { return sim.jogging; }));
        sendPointDuringTheJog([] {});
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(jog).isEmpty(); }));
        EXPECT_EQ(refused, 1);
        EXPECT_TRUE(refusedDuringTheJog) << "the point waited for the host's jog";
        EXPECT_EQ(CompletionOf(jog), QStringLiteral("ProcessCompleted 2"));

        sim.commands.clear();
        recover();
        refusedDuringTheJog = false;
        DialogScript drive(DriveADM_Kbd_Dlg::IDD, [&](Dialog& shown) {
            Dialog* window = &shown;
            WhenSeen([&] { return sim.jogging; },
                     [&, window](bool jogging) {
                         EXPECT_TRUE(jogging) << "the operator's key did not jog";
                         sendPointDuringTheJog([window] {
                             QTimer::singleShot(0,
                                                [window] { OperatorKey(window, Qt::Key_Escape); });
                         });
                     });
            // The operator holds the arrow key down: the head jogs.
            OperatorKey(window, Qt::Key_Up);
        });
        OperatorClick(dialog.GetDlgItem(CVantorelDlg::IDC_DRIVE));
        ASSERT_TRUE(PumpUntil([&] { return drive.Runs() == 1 && refused == 2; }));
        EXPECT_TRUE(refusedDuringTheJog) << "the point waited for the operator's jog";
        ASSERT_TRUE(PumpUntil([&] { return Tracker().RunningHandlers() == 0 && !sim.jogging; }));
        CatchUpWithProgram();
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
    });
    ASSERT_TRUE(host->Finished());
}

// A point request that arrives while a background poll of the position is
// under way waits for the poll, then is taken once.
TEST_F(OwnWorkStopTest, APointDuringABackgroundPollIsTakenOnceThePollEnds) {
    RunProgram({}, [&](CVantorelDlg&) {
        HeldPollSim& sim = UseRequestSim<HeldPollSim>();
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply))
            << reply.toStdString();
        int point = 0;
        bool waitedForThePoll = false;
        sim.onHeldPoll = [&] {
            point = SendRequest(kPoint);
            // The request's handler has begun and not ended while the poll
            // goes on: it waits; then the poll ends.
            WhenSeen(
                [&] { return Tracker().RunningHandlers() == 1 || !CompletionOf(point).isEmpty(); },
                [&](bool seen) {
                    EXPECT_TRUE(seen) << "the request was not seen";
                    waitedForThePoll =
                        CompletionOf(point).isEmpty() &&
                        !sim.CommandNames().contains(QStringLiteral("MeasureDiscretePt"));
                    sim.polling = false;
                });
        };
        sim.commands.clear();
        Box().SetUpdateVXWhenNotMeasuring(true);
        ASSERT_TRUE(PumpUntil([&] { return point != 0 && !sim.polling; }));
        Box().SetUpdateVXWhenNotMeasuring(false);
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(point).isEmpty(); }));
        EXPECT_TRUE(waitedForThePoll) << "the request did not wait for the poll";
        EXPECT_EQ(CompletionOf(point), QStringLiteral("MeasurementDone 2"))
            << LastReport().join('|').toStdString();
        EXPECT_FALSE(sim.measuredDuringPoll);
        ASSERT_TRUE(PumpUntil([&] { return Tracker().RunningHandlers() == 0; }));
        CatchUpWithProgram();
        EXPECT_EQ(sim.CommandNames().count(QStringLiteral("MeasureDiscretePt")), 1);
        EXPECT_EQ(CompletionsOf(point), 1);
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
    });
    ASSERT_TRUE(host->Finished());
}

// A point request sent while a beam recovery's move goes on waits for the
// move's end, then is taken once.
TEST_F(OwnWorkStopTest, APointDuringARecoverysMoveIsTakenOnceTheMoveEnds) {
    RunProgram({}, [&](CVantorelDlg&) {
        HeldWorkSim& sim = UseRequestSim<HeldWorkSim>();
        sim.holdPoints = false;
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("Single Pt. To VX"), reply))
            << reply.toStdString();
        sim.commands.clear();
        const int point = Begin(Work::WaitingForOwnWork, sim);
        ASSERT_NE(point, 0) << "the point was not seen waiting for the move";
        EXPECT_TRUE(CompletionOf(point).isEmpty());
        EXPECT_FALSE(sim.CommandNames().contains(QStringLiteral("MeasureDiscretePt")));
        // The move reaches its target.
        sim.moving = false;
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(point).isEmpty(); }));
        EXPECT_EQ(CompletionOf(point), QStringLiteral("MeasurementDone 2"))
            << LastReport().join('|').toStdString();
        EXPECT_FALSE(sim.measuredDuringMove);
        ASSERT_TRUE(PumpUntil([&] { return Tracker().RunningHandlers() == 0; }));
        CatchUpWithProgram();
        EXPECT_EQ(sim.CommandNames().count(QStringLiteral("MeasureDiscretePt")), 1);
        EXPECT_EQ(CompletionsOf(point), 1);
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
    });
    ASSERT_TRUE(host->Finished());
}

} // namespace
