// The host's close request while the operator has left dialogs open: the
// request completes, every open dialog and box ends (innermost first, as
// cancelled) without an answer from anyone, the settings are saved and the
// program ends and closes the link. A close while the host's heartbeat is
// away, below or past the cap of kept packets, ends the program all the same,
// and every request's end reaches the host before the link closes.
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/checks/dclosure.h"
#include "kestrane/core/tkrsettingsdlg_general.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/process/dprog.h"
#include "simulatedprogramkit.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/quicksock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vantorelapplink.h"
#include "vantorel/app/vxtracker.h"

#include <QTimer>

using namespace apptest;

namespace {

struct OpenDialogs {
    const char* name;
    // A message box waits above General Settings.
    bool box;
};

class HostCloseTest : public AppTest, public ::testing::WithParamInterface<OpenDialogs> {};

TEST_P(HostCloseTest, TheRequestEndsTheOpenDialogsAndTheProgram) {
    Host host(43, {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
                   QStringLiteral("hold")});
    // Bounds the test should the close leave a loop waiting for an answer.
    QTimer bound;
    bound.setSingleShot(true);
    bound.setInterval(20'000);
    QObject::connect(&bound, &QTimer::timeout, [] {
        ADD_FAILURE() << "the close left a dialog waiting";
        EndModalLoopsAbove(nullptr);
    });
    const auto askToClose = [&] {
        bound.start();
        QString error;
        EXPECT_TRUE(host.sim->LoadScript({QStringLiteral("VXIPCloseRequest"),
                                          QStringLiteral("expect completion 2"),
                                          QStringLiteral("wait closed")},
                                         &error))
            << error.toStdString();
    };
    QStringList ended;
    int boxAnswer = 0;
    bool mainOpenAfterSettings = true;
    DialogScript main(CVantorelDlg::IDD, [&](Dialog& shown) {
        ASSERT_TRUE(PumpUntil([&] { return static_cast<CVantorelDlg&>(shown).IsStarted(); }));
        DialogScript settings(TkrSettingsDlg_General::IDD, [&](Dialog& open) {
            if (GetParam().box) {
                MessageBoxScript show([&](const MessageBoxRecord&) {
                    askToClose();
                    return MessageBoxScript::kShow;
                });
                boxAnswer = AfxMessageBox(QStringLiteral("Keep the changes?"), MB_YESNOCANCEL);
                ended << QStringLiteral("box");
                return;
            }
            askToClose();
            // Left open, as by an operator who went away.
            EXPECT_TRUE(PumpUntil([&] { return !open.isVisible(); }));
        });
        VantorelApp::TrackerService()->EditTrackerSettings();
        ended << QStringLiteral("settings");
        mainOpenAfterSettings = shown.isVisible();
    });
    AppLog::TakeRecentLines();
    {
        CVantorelApp app;
        // A free remote-control port: the program's own belongs to the program run
        // as itself.
        app.udpServerPort = 0;
        EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    }
    ended << QStringLiteral("program");
    const QStringList logged = AppLog::TakeRecentLines();
    ASSERT_TRUE(host.Finished());
    // The completion came before the program closed the link.
    EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
    EXPECT_EQ(host.sim->Completions(2), 1);
    QStringList expected{QStringLiteral("settings"), QStringLiteral("program")};
    if (GetParam().box) {
        expected.prepend(QStringLiteral("box"));
        EXPECT_EQ(boxAnswer, IDCANCEL);
    }
    EXPECT_EQ(ended, expected);
    // The main window had ended with the settings, not after them.
    EXPECT_FALSE(mainOpenAfterSettings);
    EXPECT_FALSE(logged.filter(QStringLiteral("Settings saved to")).isEmpty())
        << logged.join('\n').toStdString();
}

struct HeartbeatLoss {
    const char* name;
    // Requests that end while the heartbeat is away, before the stop and
    // the close.
    int endedBefore;
};

class HostCloseDuringHeartbeatLossTest : public AppTest,
                                         public ::testing::WithParamInterface<HeartbeatLoss> {};

TEST_P(HostCloseDuringHeartbeatLossTest, TheStopAndTheCloseEndAndEveryEndReachesTheHost) {
    constexpr int kStop = 5000;
    constexpr int kClose = 5001;
    Host host(43, {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
                   QStringLiteral("hold")});
    QTimer bound;
    bound.setSingleShot(true);
    bound.setInterval(60'000);
    QObject::connect(&bound, &QTimer::timeout, [] {
        ADD_FAILURE() << "the program did not end";
        EndModalLoopsAbove(nullptr);
    });
    bool heartbeat = true;
    enum class Step { Silence, Requests, Done } step = Step::Silence;
    bool keepingWasFull = false;
    AppLog::TakeRecentLines();
    {
        // The program's clock runs ahead of real time while the host is
        // silent, so the loss comes soon; until then the host's heartbeat
        // goes by the program's clock.
        VirtualClock clock(1, Clock::GetTickCount());
        clock.LimitRate(10);
        clock.onTick = [&](quint32 now) {
            if (heartbeat && now % VXInstBase::kHeartbeatPeriodMs == 0)
                host.sim->SendHeartbeat();
        };
        QTimer pass;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            auto* instrument = static_cast<VXTracker*>(VantorelApp::Instrument());
            if (!instrument || step == Step::Done)
                return;
            if (step == Step::Silence && host.sim->IsHeld()) {
                heartbeat = false;
                host.sim->SetHeartbeat(false);
                step = Step::Requests;
                bound.start();
                return;
            }
            if (step != Step::Requests || !instrument->IsHeartbeatLost())
                return;
            step = Step::Done;
            QString error;
            for (int i = 1; i <= GetParam().endedBefore; ++i)
                EXPECT_TRUE(host.sim->Send(QStringLiteral("VXIPImage #%1").arg(i), &error))
                    << error.toStdString();
            EXPECT_TRUE(host.sim->LoadScript(
                {QStringLiteral("VXIPTriggerProbeMeasurement #%1 kind=0").arg(kStop),
                 QStringLiteral("VXIPCloseRequest #%1").arg(kClose), QStringLiteral("wait closed")},
                &error))
                << error.toStdString();
        });
        pass.start(0);
        QTimer watchKeeping;
        QObject::connect(&watchKeeping, &QTimer::timeout, [&] {
            if (auto* instrument = static_cast<VXTracker*>(VantorelApp::Instrument()))
                keepingWasFull = keepingWasFull || instrument->GetQuickSock()->IsKeepingFull();
        });
        watchKeeping.start(0);
        CVantorelApp app;
        app.udpServerPort = 0;
        EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    }
    bound.stop();
    const QStringList logged = AppLog::TakeRecentLines();
    ASSERT_TRUE(host.Finished());
    EXPECT_EQ(step, Step::Done);
    EXPECT_EQ(keepingWasFull, GetParam().endedBefore >= QuickSock::kMaxKeptPackets);
    // Every request ended at the host: those kept went out before the close,
    // and the host reads them after it saw the link close.
    EXPECT_TRUE(PumpUntil([&] { return host.sim->OpenRequests().isEmpty(); }))
        << QStringList(host.sim->OpenRequests().values()).join(' ').toStdString();
    const auto codeOf = [&](int number) {
        for (const QJsonObject& object : host.received)
            if (object.value(QStringLiteral("class")).toString() ==
                    QStringLiteral("VXIPProcessCompleted") &&
                object.value(QStringLiteral("request")).toInt() == number)
                return object.value(QStringLiteral("fields"))
                    .toObject()
                    .value(QStringLiteral("code"))
                    .toInt();
        return -1;
    };
    EXPECT_EQ(codeOf(kStop), 2);
    EXPECT_EQ(codeOf(kClose), 2);
    EXPECT_EQ(host.sim->Completions(2), GetParam().endedBefore + 2);
    EXPECT_FALSE(logged.filter(QStringLiteral("Settings saved to")).isEmpty())
        << logged.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Kept, HostCloseDuringHeartbeatLossTest,
                         ::testing::Values(HeartbeatLoss{"BelowTheCap", 2},
                                           HeartbeatLoss{"PastTheCap", QuickSock::kMaxKeptPackets}),
                         [](const ::testing::TestParamInfo<HeartbeatLoss>& info) {
                             return std::string(info.param.name);
                         });

INSTANTIATE_TEST_SUITE_P(OpenDialogs, HostCloseTest,
                         ::testing::Values(OpenDialogs{"GeneralSettings", false},
                                           OpenDialogs{"GeneralSettingsAndABox", true}),
                         [](const ::testing::TestParamInfo<OpenDialogs>& info) {
                             return std::string(info.param.name);
                         });

// The host's check road: "Closure" opens the Closure Check, whose set-up
// shows a box before it measures. The close comes while the box is up: it
// ends the box, and the progress dialog and the check's own loop that the
// set-up goes on to open end at once instead of waiting for an operator.
class HostCloseDuringASetUpTest : public AppTest {};

TEST_F(HostCloseDuringASetUpTest, TheLoopsOpenedAfterTheCloseEndAtOnce) {
    Host host(43, {QStringLiteral("wait ready"), QStringLiteral("wait interface"),
                   QStringLiteral("hold")});
    QTimer bound;
    bound.setSingleShot(true);
    bound.setInterval(20'000);
    QObject::connect(&bound, &QTimer::timeout, [] {
        ADD_FAILURE() << "the close left a dialog waiting";
        EndModalLoopsAbove(nullptr);
    });
    int boxes = 0;
    int progressRuns = 0;
    int checkRuns = 0;
    DialogScript main(CVantorelDlg::IDD, [&](Dialog& shown) {
        ASSERT_TRUE(PumpUntil([&] { return static_cast<CVantorelDlg&>(shown).IsStarted(); }));
        MessageBoxScript box([&](const MessageBoxRecord&) {
            if (++boxes == 1) {
                bound.start();
                QString error;
                EXPECT_TRUE(host.sim->Send(QStringLiteral("VXIPCloseRequest"), &error))
                    << error.toStdString();
            }
            return MessageBoxScript::kShow;
        });
        DialogScript progress(DProg::IDD, [&](Dialog&) { ++progressRuns; });
        DialogScript check(DClosure::IDD, [&](Dialog&) { ++checkRuns; });
        QString error;
        EXPECT_TRUE(
            host.sim->Send(QStringLiteral("VXIPMPCommandString command=\"Closure\""), &error))
            << error.toStdString();
        EXPECT_TRUE(host.sim->LoadScript({QStringLiteral("wait closed")}, &error))
            << error.toStdString();
        EXPECT_TRUE(PumpUntil([&] { return !shown.isVisible(); }, 30.0));
    });
    AppLog::TakeRecentLines();
    {
        CVantorelApp app;
        app.udpServerPort = 0;
        EXPECT_EQ(app.Run(SimulatedStart(host)), 0);
    }
    const QStringList logged = AppLog::TakeRecentLines();
    bound.stop();
    ASSERT_TRUE(host.Finished());
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(progressRuns, 0);
    EXPECT_EQ(checkRuns, 0);
    EXPECT_EQ(host.sim->ExitCode(), 0) << host.sim->Summary().join('\n').toStdString();
    // The close's completion, and the check's request ended as well.
    EXPECT_GE(host.sim->Completions(2), 1);
    // (What came just before the link closed is still being read.)
    EXPECT_TRUE(PumpUntil([&] { return host.sim->OpenRequests().isEmpty(); }))
        << host.sim->Summary().join('\n').toStdString();
    EXPECT_FALSE(logged.filter(QStringLiteral("Settings saved to")).isEmpty())
        << logged.join('\n').toStdString();
}

} // namespace
