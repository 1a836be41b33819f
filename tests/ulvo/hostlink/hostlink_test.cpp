// The host link end to end over loopback: a VXInstBase subclass against the
// host emulator's core in the same process.
#include "framework/clock.h"
#include "framework/log.h"
#include "framework/obarray.h"
#include "framework/waits.h"
#include "hostsim.h"
#include "support/pumpuntil.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/cloudframes.h"
#include "ulvo/hostlink/framecodec.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "ulvo/vxipgeom.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The program's clock, held still by the test and restored afterwards.
struct FakeTicks {
    // Read anew at each call of the clock, so adding to it is how a test lets time pass.
    quint32 now = 1000;
    FakeTicks() {
        // The source holds this object's address, which is why the object must not be copied and
        // must outlive whatever reads the clock during the test.
        Clock::SetTickSource([this] { return now; });
    }
    ~FakeTicks() { Clock::SetTickSource({}); }
    FakeTicks(const FakeTicks&) = delete;
    FakeTicks& operator=(const FakeTicks&) = delete;
};

// An instrument whose handlers record what reached them and answer in fixed ways, so that a test
// can steer them through the public fields. The end of each request is reported to the host by
// ProcessCompleted or, for measurements, OnMeasurementDone, with 2 for done and 3 for refused or
// failed. The handler left open on purpose reports none.
class TestInstrument : public VXInstBase {
public:
    bool signedOn = false;
    int stopsSeen = 0;
    bool stopRequested = false;
    int heartbeatStops = 0;
    // How long a measurement that waits runs without a stop (clock time), and
    // whether the loss of the host's heartbeat stops it, as a tracker's
    // instrument object stops its process.
    double measureSeconds = 5.0;
    bool stopOnHeartbeatLoss = false;
    bool measuring = false;
    int workingChanges = 0;
    // Makes storing fail after the base class has written its part.
    bool failSerialize = false;
    // The instrument's own setting, stored behind those of the base class.
    QString note;

    void OnSignOnAcknowledged(CObject*) override {
        VXIPFlags flags;
        flags.flag1 = 5;
        flags.flag2 = 1;
        // The answer to the sign-on goes out from inside the handler, and the flag is set after
        // it.
        GetQuickSock()->SendPacket(flags);
        signedOn = true;
    }

    // With the wait flag the measurement runs until a stop arrives; without
    // it the request completes at once and the measurement ends later.
    void OnMPConfigureAndMeasure(CObject* packet) override {
        const auto* request = DynamicDowncast<VXIPMPConfigureAndMeasure>(packet);
        if (!request->wait) {
            // Ends the request while its handler still runs, so what the timer sends later no
            // longer belongs to any request.
            ProcessCompleted(2);
            // The measurement ends after the handler, with a stray completion
            // after it; both go out unsolicited.
            QTimer::singleShot(0, GetQuickSock(), [this] {
                OnMeasurementDone(2);
                ProcessCompleted(4);
            });
            return;
        }
        // Set before the wait begins, because the tests watch it to know that the measurement is
        // under way.
        measuring = true;
        QTimer poll;
        // The poll turns both stop reasons into the one flag that the wait looks at. Its events
        // are handled inside the wait. stopRequested is not cleared again, so a second waiting
        // measurement of the same instrument would end at its first poll.
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout,
                         [&] { measuring = !stopRequested && !stoppedByHeartbeatLoss; });
        poll.start();
        // Returns once measuring turns false or measureSeconds have passed, while other packets,
        // such as the stop, are handled inside it.
        Blocking(measureSeconds, &measuring, nullptr).Wait();
        // After a time-out the flag is still set and has to be cleared here.
        measuring = false;
        // The report goes out before the completion, while the request it belongs to is still
        // open.
        if (stoppedByHeartbeatLoss) {
            VXIPInstReportItem report;
            report.title = QStringLiteral("Measurement Stopped");
            report.lines = {QStringLiteral("The host's heartbeat stopped.")};
            SendRequestReport(report);
        }
        // 2 is given for the host's stop alone; a time-out and a lost heartbeat both end with 3.
        OnMeasurementDone(stopRequested ? 2 : 3);
    }
    bool stoppedByHeartbeatLoss = false;

    // With reportOnStop each stop also reports on its request.
    bool reportOnStop = false;
    void OnTriggerProbeMeasurement(CObject*) override {
        ++stopsSeen;
        // Runs inside the measurement's wait. It ends the stop request here, and the measurement
        // ends after it, once its poll has seen the flag.
        stopRequested = true;
        if (reportOnStop) {
            VXIPInstReportItem report;
            report.title = QStringLiteral("Stopped");
            SendRequestReport(report);
        }
        ProcessCompleted(2);
    }

    // Left open on purpose.
    void OnPointAt(CObject*) override {}

    // Measures as many points as the action's code says, a stripe cloud of
    // two stripes with one point each and an update outside any measurement,
    // then completes.
    void OnInstrumentAction(CObject* packet) override {
        const auto* action = DynamicDowncast<VXIPInstrumentAction>(packet);
        VXIPMeasurement points;
        // One measurement packet that holds actionCode points, so the script decides how many the
        // host should count.
        points.data.resize(std::size_t(action->actionCode));
        GetQuickSock()->SendPacket(points);
        VXIPUpdate update;
        GetQuickSock()->SendPacket(update);
        VXIPScanStripeCloud stripes;
        for (int i = 0; i < 2; ++i) {
            stripes.AddStripe();
            stripes.AddPoint({});
        }
        GetQuickSock()->SendPacket(stripes);
        ProcessCompleted(2);
    }

    // A measurement that streams one update.
    void OnMPMultiMeasure(CObject*) override {
        VXIPUpdate update;
        GetQuickSock()->SendPacket(update);
        OnMeasurementDone(2);
    }

    // When each part temperature was asked for, on the program's clock.
    QList<quint32> temperaturesAsked;
    void OnReadPartTemperature(CObject*) override {
        // The length of the list also tells how often the handler has run.
        temperaturesAsked.append(Clock::GetTickCount());
        ProcessCompleted(2);
    }

    // Answers, then closes the link from inside the handler.
    void OnSetCollectionGroupTarget(CObject* packet) override {
        // The echo goes out before the link is closed, while the completion comes after the close
        // was asked for. Both must still reach the host.
        GetQuickSock()->SendPacket(*packet);
        DisconnectFromVX();
        ProcessCompleted(2);
    }

    void OnHeartbeatStopped() override {
        ++heartbeatStops;
        // Decided before the base class is called. Outside a measurement the loss leaves the flag
        // false.
        stoppedByHeartbeatLoss = stopOnHeartbeatLoss && measuring;
        VXInstBase::OnHeartbeatStopped();
    }

    QStringList linkLosses;
    void criticalNetError(const QString& text) override {
        linkLosses << text;
        // The text is noted first, then the base class deals with the loss as usual.
        VXInstBase::criticalNetError(text);
    }

    void OnInstToWorkingTransform() override { ++workingChanges; }

    void Serialize(CArchive& ar) override {
        // The base part comes first both ways. Storing and loading must keep the same order, or
        // note would be read from the wrong place.
        VXInstBase::Serialize(ar);
        if (ar.IsStoring()) {
            if (failSerialize)
                ar.Fail(CArchiveException::writeFailed, QStringLiteral("test failure"));
            ar << note;
        } else {
            ar >> note;
        }
    }
};

// Runs the host emulator and the instrument on one thread, so nothing arrives unless events are
// handled: the tests send with sim->Send or a script and then pump until the effect shows. Set the
// options before Start, which builds the emulator from them, signs the instrument on and returns
// when the host is ready. The emulator's printed lines, with -> for what the host sends and <- for
// what it receives, are the record that most checks read.
class HostLink : public ::testing::Test {
protected:
    // The values the host gives in its sign-on answer; the sign-on test looks for them in the
    // instrument.
    void SetUp() override {
        options.code = 214;
        options.number = 7;
        options.text1 = QStringLiteral("VX");
        options.text2 = QStringLiteral("Signed on as Tracker 1");
        options.collection = QStringLiteral("Part A");
        options.arrayIndex = 3;
        options.fullName = QStringLiteral("Tracker 1 (Ruvav)");
        options.timeoutSeconds = 5.0;
    }

    void Start(const QStringList& script = {}) {
        // The callback writes into lines, which is declared before sim and so outlives it. A
        // second Start replaces the emulator and its counts.
        sim = std::make_unique<HostSim>(options, [this](const QString& line) { lines << line; });
        QString error;
        ASSERT_TRUE(sim->Listen(&error)) << error.toStdString();
        if (!script.isEmpty()) {
            // Loaded before the instrument connects, so a script can begin with "wait ready".
            ASSERT_TRUE(sim->LoadScript(script, &error)) << error.toStdString();
        }
        instrument.m_hostAddress = QStringLiteral("127.0.0.1");
        // Known only after Listen has succeeded.
        instrument.m_port = sim->Port();
        instrument.m_instrumentName = QStringLiteral("Tracker 1");
        ASSERT_TRUE(instrument.ConnectToVX());
        ASSERT_TRUE(instrument.ActivateInstQuickSock());
        // Waits for the whole sign-on exchange, so the test's first packet meets a signed-on
        // instrument.
        ASSERT_TRUE(PumpUntil([this] { return sim->IsReady(); }));
    }

    void RunScript() {
        // Like the checks in Start, a failed ASSERT leaves this helper alone; the calling test
        // goes on to its own checks.
        ASSERT_TRUE(PumpUntil([this] { return sim->IsFinished(); }));
    }

    HostSimOptions options;
    QStringList lines;
    std::unique_ptr<HostSim> sim;
    TestInstrument instrument;
};

TEST_F(HostLink, SignOnIsAcknowledgedAndAnsweredWithFiveOne) {
    Start();
    EXPECT_TRUE(instrument.signedOn);
    EXPECT_EQ(instrument.GetInstrumentCollection(), QStringLiteral("Part A"));
    EXPECT_EQ(instrument.GetInstrumentArrayIndex(), 3);
    EXPECT_EQ(instrument.GetInstrumentFullName(), QStringLiteral("Tracker 1 (Ruvav)"));
    EXPECT_EQ(instrument.GetSignOnNumber(), 7);
    EXPECT_EQ(instrument.GetSignOnText2(), QStringLiteral("Signed on as Tracker 1"));
    // The instrument signs on with index 0 and learns its index 3 from the host's answer.
    EXPECT_TRUE(lines.contains(QStringLiteral(
        "<- VXIPSignOn instrumentName=\"Tracker 1\" index=0 capability1=0 capability2=0 "
        "version=\"1.1\"")));
    EXPECT_TRUE(lines.contains(
        QStringLiteral("-> VXIPSignOnAcknowledged code=214 number=7 text1=\"VX\" "
                       "text2=\"Signed on as Tracker 1\" collection=\"Part A\" arrayIndex=3 "
                       "fullName=\"Tracker 1 (Ruvav)\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPFlags flag1=5 flag2=1")));
    EXPECT_TRUE(instrument.IsConnectedToVX());
}

TEST_F(HostLink, HostPlaceAndInteractionModeAreKept) {
    Start();
    QString error;
    ASSERT_TRUE(
        sim->Send(QStringLiteral("VXIPUserInteractionMode mode1=1 mode2=0 mode3=2"), &error));
    // The matrix is given row by row, so the 10 in the fourth place is row 0, column 3, where the
    // check below looks for it.
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPInstBaseAndWorking "
                                         "working=[1,0,0,10,0,1,0,0,0,0,1,0,0,0,0,1] "
                                         "unitFactor=0.5 scaleFactor=1.25"),
                          &error));
    // Waiting for the second packet is enough: packets arrive in order, so the interaction mode is
    // there too.
    ASSERT_TRUE(PumpUntil([this] { return instrument.workingChanges == 1; }));
    int m1 = 0, m2 = 0, m3 = 0;
    instrument.GetVXInteractionMode(m1, m2, m3);
    EXPECT_EQ(m3, 2);
    EXPECT_EQ(instrument.GetInstToWorkingTransform().GetElement(0, 3), 10.0);
    EXPECT_EQ(instrument.GetInstrumentScaleFactor(), 1.25);
    EXPECT_EQ(instrument.GetInstrumentUnitFactor(), 0.5);
}

// The completion table: which request each completion ends.
TEST_F(HostLink, CompletionsEndTheInnermostRunningRequestOnce) {
    Start();
    // Completed at once; its measurement ends later, outside the handler,
    // followed by a stray completion: both go out unsolicited.
    QString error;
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPMPConfigureAndMeasure wait=false"), &error));
    // The two are the measurement's end and the stray completion behind it. Both are in before the
    // script starts, so they cannot be mixed up with its answers.
    ASSERT_TRUE(PumpUntil([this] { return sim->UnsolicitedCompletions() == 2; }));
    // The request above was #1. The script's requests continue with #2 for the measurement, #3 for
    // the stop, #4 and #5 for the refused ones and #6 for the point left open.
    ASSERT_TRUE(sim->LoadScript(
        {
            // A stop inside a measurement that waits: the stop ends first.
            QStringLiteral("VXIPMPConfigureAndMeasure wait=true measure=true"),
            QStringLiteral("VXIPTriggerProbeMeasurement kind=0"),
            QStringLiteral("expect completion 2"),
            QStringLiteral("expect completion 2 #2"),
            // Not overridden: refused.
            QStringLiteral("VXIPGetMeasProfileList"),
            QStringLiteral("expect completion 3"),
            QStringLiteral("VXIPCloseRequest"),
            QStringLiteral("expect completion 3"),
            // Left open by its handler.
            QStringLiteral("VXIPPointAt distance=1"),
        },
        &error));
    RunScript();
    EXPECT_EQ(instrument.stopsSeen, 1);
    EXPECT_EQ(sim->FailedExpectations(), 0) << lines.join('\n').toStdString();
    const QStringList expected = {
        QStringLiteral("<- VXIPProcessCompleted #1 code=2"),
        QStringLiteral("<- VXIPMeasurementDone code=2"),
        QStringLiteral("<- VXIPProcessCompleted code=4"),
        QStringLiteral("<- VXIPProcessCompleted #3 code=2"),
        QStringLiteral("<- VXIPMeasurementDone #2 code=2"),
    };
    // Each search starts at the line found before, which checks the order as well. A missing line
    // gives -1 and fails, and max keeps at from falling back.
    qsizetype at = 0;
    for (const QString& line : expected) {
        const qsizetype found = lines.indexOf(line, at);
        EXPECT_GE(found, at) << line.toStdString();
        at = std::max(at, found);
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPProcessCompleted #4 code=3")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPProcessCompleted #5 code=3")));
    EXPECT_EQ(sim->UnsolicitedCompletions(), 2);
    // Four ends with 2: request #1, its later measurement, the stop #3 and the waiting measurement
    // #2. The two refusals give the 3s and the stray completion the 4.
    EXPECT_EQ(sim->Completions(2), 4);
    EXPECT_EQ(sim->Completions(3), 2);
    EXPECT_EQ(sim->Completions(4), 1);
    ASSERT_EQ(sim->OpenRequests().size(), 1);
    EXPECT_EQ(sim->OpenRequests().value(6), QStringLiteral("VXIPPointAt"));
    EXPECT_TRUE(lines.contains(QStringLiteral("summary: requests left open 1 (#6 VXIPPointAt)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("summary: unsolicited completions 2")));
    // A request left open is listed in the summary but does not make the run fail.
    EXPECT_EQ(sim->ExitCode(), 0);
    EXPECT_FALSE(instrument.IsRequestPending());
}

// A long session's script: repeated lines, deliveries counted against what
// the script expects, a pause on the program's clock, the host dropping the
// link and taking the instrument back, a hold between scripts and the
// instrument's own close.
TEST_F(HostLink, ASoakScriptRepeatsCountsPausesAndTakesTheInstrumentBack) {
    // Declared before the timer whose callback changes it, so it is still there while the timer
    // can fire.
    FakeTicks ticks;
    // The clock moves only while the host pauses between the two asks.
    QTimer advance;
    advance.setInterval(1);
    // 50 ms a tick while one temperature has been asked for, so the pause of 2 s takes about 40
    // ticks of the timer and hardly any real time.
    QObject::connect(&advance, &QTimer::timeout, [&] {
        if (instrument.temperaturesAsked.size() == 1)
            ticks.now += 50;
    });
    advance.start();
    Start({QStringLiteral("wait ready"), QStringLiteral("repeat 3"),
           QStringLiteral("VXIPInstrumentAction actionCode=2"),
           QStringLiteral("expect completion 2"), QStringLiteral("expect points 2"),
           QStringLiteral("VXIPMPMultiMeasure"), QStringLiteral("expect completion 2"),
           QStringLiteral("end"), QStringLiteral("expect updates 3"),
           QStringLiteral("expect stripe points 6"), QStringLiteral("VXIPReadPartTemperature"),
           QStringLiteral("expect completion 2"), QStringLiteral("pause 2"),
           QStringLiteral("VXIPReadPartTemperature"), QStringLiteral("expect completion 2"),
           QStringLiteral("repeat 0"), QStringLiteral("VXIPPointAt"), QStringLiteral("end"),
           QStringLiteral("drop"), QStringLiteral("wait ready"),
           // One point more than expected.
           QStringLiteral("VXIPInstrumentAction actionCode=3"),
           QStringLiteral("expect completion 2"), QStringLiteral("expect points 2"),
           // The same, where more may come.
           QStringLiteral("VXIPInstrumentAction actionCode=3"),
           QStringLiteral("expect completion 2"), QStringLiteral("expect at least points 2"),
           QStringLiteral("hold")});
    // The script's drop ends the link from the host's side.
    ASSERT_TRUE(PumpUntil([this] { return !instrument.IsConnectedToVX(); }));
    EXPECT_FALSE(sim->IsFinished()) << "the host waits for the instrument to come back";
    ASSERT_EQ(instrument.temperaturesAsked.size(), 2);
    // The second ask must come no sooner than the pause allows, measured on the clock the test
    // moves.
    EXPECT_GE(instrument.temperaturesAsked[1] - instrument.temperaturesAsked[0], 2000u);

    // The instrument comes back and signs on again.
    ASSERT_TRUE(instrument.ConnectToVX());
    ASSERT_TRUE(instrument.ActivateInstQuickSock());
    ASSERT_TRUE(PumpUntil([this] { return sim->IsHeld(); }));
    // The same emulator took the instrument back, so its counts cover both connections.
    EXPECT_EQ(sim->Connections(), 2);
    // Three rounds of 2 points and two later actions of 3 make 12.
    EXPECT_EQ(sim->Delivered(HostSim::Delivery::points), 12u);
    // The updates of the measurements; those sent outside one are not counted.
    EXPECT_EQ(sim->Delivered(HostSim::Delivery::updates), 3u);
    // Five actions with two stripes of one point each.
    EXPECT_EQ(sim->Delivered(HostSim::Delivery::stripePoints), 10u);
    EXPECT_EQ(sim->Delivered(HostSim::Delivery::cloudPoints), 0u);
    EXPECT_EQ(sim->FailedExpectations(), 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("FAILED line 23: 3 points arrived, expected 2")))
        << lines.join('\n').toStdString();
    EXPECT_TRUE(sim->OpenRequests().isEmpty());

    // The next script goes on with the session; the instrument closes the
    // link itself after refusing the close request.
    QString error;
    ASSERT_TRUE(
        sim->LoadScript({QStringLiteral("VXIPCloseRequest"), QStringLiteral("expect completion 3"),
                         QStringLiteral("wait closed")},
                        &error))
        << error.toStdString();
    // Closing before the refusal has arrived would leave the script's expectation unmet.
    ASSERT_TRUE(PumpUntil([this] { return sim->Completions(3) == 1; }));
    instrument.DisconnectFromVX();
    RunScript();
    // The earlier script's failure still counts, so the session as a whole ends with exit code 1.
    EXPECT_EQ(sim->FailedExpectations(), 1) << lines.join('\n').toStdString();
    EXPECT_EQ(sim->ExitCode(), 1);
}

// A frame larger than the socket takes at once keeps the host's step in its
// send until the instrument has read most of it; the answer to the request
// before it arrives meanwhile, and the step goes on from where it was: the
// large request goes out once.
TEST_F(HostLink, AnAnswerDuringALargeSendLeavesTheScriptWhereItWas) {
    options.quiet = true;
    // A text takes two bytes a character in the frame. The 256 bytes held back leave room for the
    // class name and the other fields, so the body stays just within the limit.
    const qsizetype characters = (HostFrame::kMaxBodySize - 256) / 2;
    Start({QStringLiteral("wait ready"), QStringLiteral("VXIPGetMeasProfileList"),
           QStringLiteral("VXIPMPCommandString command=\"%1\"")
               .arg(QString(characters, QLatin1Char('x'))),
           QStringLiteral("expect completion 3"), QStringLiteral("expect completion 3 #1")});
    RunScript();
    EXPECT_EQ(sim->FailedExpectations(), 0) << lines.join('\n').toStdString();
    // The instrument overrides neither request, so each is refused with 3. A step that started
    // over would have sent the large request again and brought a third.
    EXPECT_EQ(sim->Completions(3), 2);
    EXPECT_EQ(sim->UnsolicitedCompletions(), 0);
    EXPECT_TRUE(sim->OpenRequests().isEmpty());
}

TEST_F(HostLink, ASoakScriptWithAnOpenRepeatOrAStrayEndIsRefused) {
    // A separate emulator that never listens: a script is checked as it is loaded, without an
    // instrument.
    HostSim host(options, [](const QString&) {});
    QString error;
    EXPECT_FALSE(
        host.LoadScript({QStringLiteral("repeat 2"), QStringLiteral("wait ready")}, &error));
    EXPECT_EQ(error, QStringLiteral("line 1: repeat without end"));
    EXPECT_FALSE(host.LoadScript({QStringLiteral("wait ready"), QStringLiteral("end")}, &error));
    EXPECT_EQ(error, QStringLiteral("line 2: end without repeat"));
    // An expectation of an unknown kind is refused on loading and not passed over.
    EXPECT_FALSE(host.LoadScript({QStringLiteral("expect bananas 2")}, &error));
}

TEST_F(HostLink, FailedExpectationIsCountedAndGivesExitCodeOne) {
    Start({QStringLiteral("wait ready"), QStringLiteral("VXIPGetMeasProfileList"),
           QStringLiteral("expect completion 2")});
    RunScript();
    EXPECT_EQ(sim->FailedExpectations(), 1);
    EXPECT_TRUE(
        lines.contains(QStringLiteral("FAILED line 3: request #1 completed with 3, expected 2")));
    EXPECT_EQ(sim->ExitCode(), 1);
}

TEST_F(HostLink, DisconnectInsideAHandlerClosesAfterItsRepliesAreWritten) {
    Start();
    QString error;
    // The handler echoes the packet, asks for the disconnect and completes, in that order. The
    // link must stay open until both replies are written.
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPSetCollectionGroupTarget collection=\"C\" "
                                         "group=\"G\" target=\"t\""),
                          &error));
    ASSERT_TRUE(PumpUntil([this] { return !sim->IsConnected(); }));
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPSetCollectionGroupTarget #1 "
                                              "collection=\"C\" group=\"G\" target=\"t\"")));
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPProcessCompleted #1 code=2")));
    // The instrument's side of the link is handled by its own events, so it is waited for
    // separately.
    EXPECT_TRUE(PumpUntil([this] { return !instrument.IsConnectedToVX(); }));
}

TEST_F(HostLink, WaitForPacketAnsweredTimedOutOrDropped) {
    Start();
    QString error;
    // Has the host answer this request by itself, which works while the instrument is waiting
    // inside LockContainer.
    ASSERT_TRUE(sim->SetAnswer(QStringLiteral("VXIPLockContainer"),
                               QStringLiteral("VXIPLockContainer result=1 changed=1"), &error));
    int changed = 0;
    EXPECT_EQ(instrument.LockContainer(QStringLiteral("C"), QStringLiteral("G"), &changed), 1);
    EXPECT_EQ(changed, 1);
    // Without an answer in the script the host refuses.
    EXPECT_FALSE(instrument.RemoveLastMeasurementInVX(true));
    EXPECT_TRUE(lines.contains(QStringLiteral("-> VXIPRemoveLastMeasurement confirm=false "
                                              "removed=false")));

    QuickSock* sock = instrument.GetQuickSock();
    // Nothing of this class was sent, so the wait ends by its time of 0.05 s and gives no packet.
    EXPECT_EQ(sock->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPGeomPlane), 0.05, 1), nullptr);

    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPGeomPlane name=\"P1\""), &error));
    // A time of 0 does not mean giving up at once: the packet is still on its way and is read
    // inside the wait. The caller owns what comes back.
    std::unique_ptr<CObject> plane(
        sock->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPGeomPlane), 0, 1));
    ASSERT_TRUE(plane);
    EXPECT_EQ(static_cast<VXIPGeomPlane*>(plane.get())->name, QStringLiteral("P1"));

    // The close is left to the event loop, so it happens while the wait below is already running.
    // That wait must end because the link is gone, well before the 5 s checked.
    QTimer::singleShot(0, sim.get(), [this] { sim->CloseConnection(); });
    QElapsedTimer started;
    started.start();
    EXPECT_EQ(sock->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPGeomPlane), 0, 1), nullptr);
    EXPECT_LT(started.elapsed(), 5000);
    EXPECT_FALSE(instrument.IsConnectedToVX());
}

TEST_F(HostLink, HeldBackPacketsFollowTheWait) {
    Start();
    QString error;
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"), &error));
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPGeomPlane name=\"P1\""), &error));
    std::unique_ptr<CObject> plane(
        instrument.GetQuickSock()->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPGeomPlane), 0, 0));
    ASSERT_TRUE(plane);
    // The stop was sent first but is not what the wait asked for, so it is set aside and handled
    // from the event loop afterwards, not inside the wait.
    EXPECT_EQ(instrument.stopsSeen, 0);
    EXPECT_TRUE(PumpUntil([this] { return instrument.stopsSeen == 1; }));
}

TEST_F(HostLink, HeartbeatLossIsReportedOnceAndSendingResumesWithTheHeartbeat) {
    // Must exist before Start, so that the times noted during sign-on come from the same clock the
    // test moves.
    FakeTicks ticks;
    quint32& now = ticks.now;
    // The host sends no heartbeat by itself; the tests send one by hand when it should return.
    options.heartbeat = false;
    // With an interval of 0 the check comes round as soon as events are handled after the clock
    // has moved, without waiting in real time.
    instrument.SetHeartbeatCheckInterval(0);
    Start();
    now += VXInstBase::kHeartbeatLossMs + 1;
    ASSERT_TRUE(PumpUntil([this] { return instrument.heartbeatStops == 1; }));
    // Well past a second loss limit: one silence is reported once, however long it lasts.
    now += 2 * VXInstBase::kHeartbeatLossMs;
    QCoreApplication::processEvents();
    EXPECT_EQ(instrument.heartbeatStops, 1);
    // Not connected in the sense of being able to send. The socket itself is still open, so the
    // heartbeat can come back over it.
    EXPECT_FALSE(instrument.IsConnectedToVX());
    // One notice by the instrument's own call and one straight to the socket. Neither is sent, and
    // neither is kept for later.
    instrument.SendAutoMeasFailedMsg();
    VXIPAutoMeasFailed direct;
    EXPECT_EQ(instrument.GetQuickSock()->SendPacket(direct), 0);

    sim->SendHeartbeat();
    ASSERT_TRUE(PumpUntil([this] { return instrument.IsConnectedToVX() != 0; }));
    EXPECT_EQ(instrument.heartbeatStops, 1);
    instrument.SendAutoMeasFailedMsg();
    ASSERT_TRUE(
        PumpUntil([this] { return lines.contains(QStringLiteral("<- VXIPAutoMeasFailed")); }));
    // One line, from the call after the return; the two made during the loss would have added to
    // it.
    EXPECT_EQ(lines.count(QStringLiteral("<- VXIPAutoMeasFailed")), 1);
    // The instrument's own heartbeat went on during the loss.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("<- VXIPHeartbeat"));
    }));
}

TEST_F(HostLink, InOneLossTheKeptCompletionsAreBoundedAndTheLossIsLoggedOnce) {
    FakeTicks ticks;
    options.heartbeat = false;
    instrument.SetHeartbeatCheckInterval(0);
    Start();
    // Taking the lines empties the list, so the next look at the log sees only what this loss
    // wrote.
    AppLog::TakeRecentLines();
    ticks.now += VXInstBase::kHeartbeatLossMs + 1;
    ASSERT_TRUE(PumpUntil([this] { return instrument.heartbeatStops == 1; }));
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("no heartbeat from the host for 5001 ms; nothing is "
                                         "sent until it returns"))
                  .size(),
              1);
    // The host, not knowing its heartbeat is missed, goes on asking: the
    // completions are kept up to the bound; past it each request, a
    // measurement request too, ends 3 at once without its handler.
    const int kept = QuickSock::kMaxKeptPackets;
    QString error;
    for (int i = 0; i < kept + 2; ++i)
        ASSERT_TRUE(sim->Send(QStringLiteral("VXIPReadPartTemperature"), &error));
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPMPMultiMeasure"), &error));
    // kept + 2 temperature requests and then the measurement request, which is number kept + 3.
    const int last = kept + 3;
    ASSERT_TRUE(PumpUntil([&] {
        return lines.contains(QStringLiteral("<- VXIPMeasurementDone #%1 code=3").arg(last));
    }));
    // The handler ran for the requests whose completions could be kept and not for the two after
    // them.
    EXPECT_EQ(instrument.temperaturesAsked.size(), kept);
    // The kept ends with 2 have not left yet. The three with 3, two temperatures and the
    // measurement, went out in spite of the loss.
    EXPECT_EQ(sim->Completions(2), 0);
    EXPECT_EQ(sim->Completions(3), 3);
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPProcessCompleted #%1 code=3").arg(kept + 1)));
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPProcessCompleted #%1 code=3").arg(kept + 2)));
    const QStringList logged = AppLog::TakeRecentLines();
    EXPECT_EQ(
        logged.filter(QStringLiteral("until it returns, each completion goes out at once")).size(),
        1)
        << logged.mid(logged.size() - 5).join('\n').toStdString();

    // The heartbeat comes again: what was kept goes out, once each.
    sim->SendHeartbeat();
    // The same requests now end with 2, as their handlers reported.
    ASSERT_TRUE(PumpUntil([&] { return sim->Completions(2) == kept; }));
    EXPECT_TRUE(sim->OpenRequests().isEmpty());
    EXPECT_EQ(sim->UnsolicitedCompletions(), 0);
    // The loss was logged where it was found, not again by anything after it.
    EXPECT_TRUE(AppLog::TakeRecentLines().filter(QStringLiteral("heartbeat stopped")).isEmpty());
}

TEST_F(HostLink, PastTheKeptBoundTheHostsStopsStillRunAndDroppedReportsAreLogged) {
    FakeTicks ticks;
    options.heartbeat = false;
    instrument.SetHeartbeatCheckInterval(0);
    // Each stop then makes a report besides its completion, which is what the full store has no
    // room for.
    instrument.reportOnStop = true;
    Start();
    ticks.now += VXInstBase::kHeartbeatLossMs + 1;
    ASSERT_TRUE(PumpUntil([this] { return instrument.heartbeatStops == 1; }));
    const int kept = QuickSock::kMaxKeptPackets;
    QString error;
    // Fills the store exactly, one completion for each request.
    for (int i = 0; i < kept; ++i)
        ASSERT_TRUE(sim->Send(QStringLiteral("VXIPReadPartTemperature"), &error));
    AppLog::TakeRecentLines();
    // Two stops past the bound: each runs, ends 2 at once, and its report,
    // which nothing can keep, is dropped with one line for both.
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"), &error));
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"), &error));
    // These two arrive while the earlier completions are still held, so a stop is answered at once
    // even when the store is full.
    ASSERT_TRUE(PumpUntil([&] { return sim->Completions(2) == 2; }));
    EXPECT_EQ(instrument.stopsSeen, 2);
    EXPECT_EQ(instrument.temperaturesAsked.size(), kept);
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("reports made until it returns are dropped"))
                  .size(),
              1);

    // The heartbeat comes again: the kept ends go out and the count of the
    // dropped reports is logged once.
    sim->SendHeartbeat();
    // The kept completions join the two stops that were already counted.
    ASSERT_TRUE(PumpUntil([&] { return sim->Completions(2) == kept + 2; }));
    EXPECT_TRUE(sim->OpenRequests().isEmpty());
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("2 report(s) were dropped while the host's heartbeat "
                                         "was away"))
                  .size(),
              1);
}

// The host's heartbeat stops while a long measurement runs; the program's
// clock passes the loss limit.
class HostLinkHeartbeatLost : public HostLink {
protected:
    // Until the measurement has ended: the measurement's own wait handles
    // the events, so the steps taken while it runs go from the event loop.
    void MeasureAndLoseTheHeartbeat(const std::function<void()>& onceLost = {}) {
        // Settings for the emulator and the heartbeat check, made before Start reads them.
        options.heartbeat = false;
        instrument.SetHeartbeatCheckInterval(0);
        // Longer than the jump of the clock below. With the default 5 s the jump would end the
        // measurement as a time-out instead of a loss.
        instrument.measureSeconds = 3600.0;
        Start();
        bool clockMoved = false;
        bool lossSeen = false;
        QTimer steps;
        steps.setInterval(0);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            // The clock is moved once, and only after the measurement has begun, so that the loss
            // falls inside it.
            if (!clockMoved && instrument.measuring) {
                clockMoved = true;
                ticks.now += VXInstBase::kHeartbeatLossMs + 1;
            }
            if (!lossSeen && instrument.heartbeatStops == 1) {
                lossSeen = true;
                // The test's own step for the moment of loss. Either this step or
                // stopOnHeartbeatLoss has to end the measurement, or the pump below runs out of
                // time.
                if (onceLost)
                    onceLost();
            }
        });
        steps.start();
        QString error;
        ASSERT_TRUE(sim->Send(kMeasure, &error));
        // All three are needed: before the measurement begins, measuring is false as well.
        ASSERT_TRUE(PumpUntil([&] { return lossSeen && clockMoved && !instrument.measuring; }));
        EXPECT_EQ(instrument.heartbeatStops, 1);
        EXPECT_FALSE(instrument.IsConnectedToVX());
    }

    // The host's heartbeat comes again, then a request of the host's that
    // completes as any other: what was kept went out before its completion.
    void ResumeTheHeartbeatAndAskAgain(int number) {
        sim->SendHeartbeat();
        // Waits until the instrument has taken in the heartbeat, so the next request meets a link
        // that sends again.
        ASSERT_TRUE(PumpUntil([this] { return instrument.IsConnectedToVX() != 0; }));
        QString error;
        ASSERT_TRUE(sim->Send(QStringLiteral("VXIPReadPartTemperature"), &error));
        // The request's number in this session, which the caller works out from the requests sent
        // before: 3 after a measurement and a stop, 2 after a measurement alone.
        const QString done = QStringLiteral("<- VXIPProcessCompleted #%1 code=2").arg(number);
        ASSERT_TRUE(PumpUntil([&] { return lines.contains(done); }));
        // The host's own heartbeat is off, so the one sent here by hand is the first of the
        // session, with sequence 1.
        resumedAt = lines.indexOf(QStringLiteral("-> VXIPHeartbeat sequence=1"));
        askedAgainAt = After(done);
        ASSERT_GE(resumedAt, 0);
        EXPECT_TRUE(sim->OpenRequests().isEmpty()) << lines.join('\n').toStdString();
        EXPECT_EQ(sim->UnsolicitedCompletions(), 0);
    }

    // Where the line is, once; kept lines lie between the heartbeat's return
    // and the next request's completion.
    qsizetype Kept(const QString& line) const {
        // A kept packet has to come after the heartbeat's return and before the next completion.
        // Call ResumeTheHeartbeatAndAskAgain first, since it sets the two borders.
        const qsizetype at = After(line);
        EXPECT_GT(at, resumedAt) << line.toStdString();
        EXPECT_LT(at, askedAgainAt) << line.toStdString();
        return at;
    }

    qsizetype After(const QString& line) const {
        const qsizetype at = lines.indexOf(line);
        // Sent twice would be as wrong as not at all, so the line must occur exactly once.
        EXPECT_EQ(lines.count(line), 1) << line.toStdString();
        return at;
    }

    // A measurement that keeps its handler waiting, so that the loss finds the request open.
    const QString kMeasure = QStringLiteral("VXIPMPConfigureAndMeasure wait=true measure=true");
    FakeTicks ticks;
    // -1 until ResumeTheHeartbeatAndAskAgain has found both lines.
    qsizetype resumedAt = -1;
    qsizetype askedAgainAt = -1;
};

TEST_F(HostLinkHeartbeatLost, ARequestThatEndsMeanwhileIsCompletedOnceWhenTheHeartbeatReturns) {
    // The host, not knowing its heartbeat is missed, stops the measurement:
    // both requests end while sending is held.
    MeasureAndLoseTheHeartbeat([this] {
        QString error;
        EXPECT_TRUE(sim->Send(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"), &error));
    });
    EXPECT_EQ(instrument.stopsSeen, 1);
    // Results and notices are not kept.
    VXIPMeasurement points;
    points.data.resize(1);
    // Measured points are refused with 0 during the loss and not stored, so the caller learns at
    // once that they did not go.
    EXPECT_EQ(instrument.GetQuickSock()->SendPacket(points), 0);
    instrument.SendAutoMeasFailedMsg();

    // The measurement was #1 and the stop #2, so this request is #3.
    ResumeTheHeartbeatAndAskAgain(3);
    const qsizetype stopDone = Kept(QStringLiteral("<- VXIPProcessCompleted #2 code=2"));
    // The kept packets leave in the order they were made: the stop ended inside the measurement's
    // wait, so its completion comes first.
    EXPECT_GT(Kept(QStringLiteral("<- VXIPMeasurementDone #1 code=2")), stopDone);
    EXPECT_EQ(instrument.heartbeatStops, 1);
    EXPECT_FALSE(instrument.IsRequestPending());

    instrument.SendAutoMeasFailedMsg();
    ASSERT_TRUE(
        PumpUntil([this] { return lines.contains(QStringLiteral("<- VXIPAutoMeasFailed")); }));
    // The notice made during the loss would have been a second line.
    EXPECT_EQ(lines.count(QStringLiteral("<- VXIPAutoMeasFailed")), 1);
    EXPECT_EQ(sim->PacketsReceived(QStringLiteral("VXIPMeasurement")), 0);
}

TEST_F(HostLinkHeartbeatLost, AMeasurementTheLossStopsReachesTheHostWithItsReport) {
    // The loss itself ends the measurement here, without a stop from the host.
    instrument.stopOnHeartbeatLoss = true;
    MeasureAndLoseTheHeartbeat();
    EXPECT_TRUE(instrument.stoppedByHeartbeatLoss);

    ResumeTheHeartbeatAndAskAgain(2);
    // Looked up by its beginning, because the report's lines follow the title in the same printed
    // line.
    const auto report = std::find_if(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("<- VXIPInstReportItem title=\"Measurement "
                                              "Stopped\""));
    });
    ASSERT_NE(report, lines.end());
    EXPECT_TRUE(report->contains(QStringLiteral("The host's heartbeat stopped.")));
    const qsizetype reportAt = Kept(*report);
    // The report was sent before the completion and must keep its place before it.
    EXPECT_GT(Kept(QStringLiteral("<- VXIPMeasurementDone #1 code=3")), reportAt);
    EXPECT_EQ(sim->Completions(3), 1);
}

TEST_F(HostLinkHeartbeatLost, WhatWasKeptIsDroppedOnceWhenTheLinkIsLostInstead) {
    instrument.stopOnHeartbeatLoss = true;
    MeasureAndLoseTheHeartbeat();
    // Clears the lines about the heartbeat, so that the log below holds what the loss of the link
    // wrote.
    AppLog::TakeRecentLines();
    sim->CloseConnection();
    ASSERT_TRUE(PumpUntil([this] { return !instrument.GetQuickSock()->IsConnected(); }));
    const QStringList logged = AppLog::TakeRecentLines();
    // One line for the whole store and not one for each packet.
    EXPECT_EQ(logged.filter(QStringLiteral("dropped")).size(), 1)
        << logged.join('\n').toStdString();
    // The two are the report and the measurement's completion, both made while sending was held.
    EXPECT_EQ(logged
                  .filter(QStringLiteral("2 packet(s) kept while sending was held are "
                                         "dropped: the link is lost"))
                  .size(),
              1)
        << logged.join('\n').toStdString();
}

TEST_F(HostLinkHeartbeatLost, ANewLinkAfterTheLossSignsOnAndCompletesItsRequests) {
    instrument.stopOnHeartbeatLoss = true;
    MeasureAndLoseTheHeartbeat();
    sim->CloseConnection();
    ASSERT_TRUE(PumpUntil([this] { return !instrument.GetQuickSock()->IsConnected(); }));

    options.heartbeat = true;
    // The new session's lines must not be mixed with those of the old link.
    lines.clear();
    // Builds a new emulator whose requests are numbered from 1 again. The instrument is the same
    // object, so anything left from the old link would show here.
    Start();
    EXPECT_TRUE(instrument.IsConnectedToVX());
    QString error;
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPReadPartTemperature"), &error));
    // Exactly one: a completion still kept from the old link would reach the new host as another
    // or as an unsolicited one.
    ASSERT_TRUE(PumpUntil([this] { return sim->Completions(2) == 1; }));
    EXPECT_TRUE(sim->OpenRequests().isEmpty()) << lines.join('\n').toStdString();
}

TEST_F(HostLink, PacketArrayGoesOutWholeOrNotAtAll) {
    Start();
    QuickSock* sock = instrument.GetQuickSock();
    CObArray packets;
    auto* first = new VXIPMeasurementInitiated;
    first->target = QStringLiteral("p1");
    auto* second = new VXIPMeasurementInitiated;
    second->target = QStringLiteral("p2");
    packets.Add(first);
    packets.Add(second);
    // A return of 1 stands for the whole array; the packets then arrive in the order they were
    // added.
    EXPECT_EQ(sock->SendPackets(packets), 1);
    ASSERT_TRUE(PumpUntil([this] {
        return lines.contains(QStringLiteral("<- VXIPMeasurementInitiated collection=\"\" "
                                             "group=\"\" target=\"p2\" profile=\"\""));
    }));
    EXPECT_LT(lines.indexOf(QStringLiteral("<- VXIPMeasurementInitiated collection=\"\" "
                                           "group=\"\" target=\"p1\" profile=\"\"")),
              lines.indexOf(QStringLiteral("<- VXIPMeasurementInitiated collection=\"\" "
                                           "group=\"\" target=\"p2\" profile=\"\"")));

    CObArray mixed;
    mixed.Add(new VXIPAutoMeasFailed);
    // No packet class, so the array cannot be sent as a whole, although the packet before it
    // could.
    mixed.Add(new CObArray);
    EXPECT_EQ(sock->SendPackets(mixed), 0);
    // Sent as a marker. Packets keep their order, so once it has arrived, a notice sent from the
    // refused array would have arrived too.
    instrument.SignalInterfaceReady();
    ASSERT_TRUE(
        PumpUntil([this] { return lines.contains(QStringLiteral("<- VXIPInterfaceReady")); }));
    EXPECT_FALSE(lines.contains(QStringLiteral("<- VXIPAutoMeasFailed")));
}

TEST_F(HostLink, AMillionPointCloudReachesTheHostWholeInFramesWithinTheLimit) {
    options.json = true;
    Start();
    constexpr int kPoints = 1'000'000;
    VXIPCloud cloud;
    cloud.name = QStringLiteral("Scan 1");
    for (int i = 0; i < kPoints; ++i)
        cloud.AddPoint({double(i), 0.25, -1.0});
    QByteArray whole;
    // Makes sure that the cloud really needs cutting, since the test would prove nothing if one
    // frame could hold it.
    ASSERT_FALSE(HostFrame::Encode(cloud, whole, nullptr)) << "more than one frame holds";
    // The host prints every point as JSON on this thread, which in a slow
    // (sanitized) build can keep it from reading for longer than the
    // heartbeat: the stall is another test's matter.
    instrument.GetQuickSock()->SetStallTimeout(300'000);
    ASSERT_EQ(instrument.GetQuickSock()->SendPacket(cloud), 1);

    // The host takes every part as a cloud of its own; joined in the order
    // they came, they are the points sent.
    int next = 0;
    int parts = 0;
    // Once this turns false, the && in take keeps next from counting on. The pump then runs to its
    // limit and its message tells how far the order held.
    bool inOrder = true;
    const auto take = [&] {
        // Lines are taken out as they are read, so each is parsed once and the JSON text of a
        // million points does not pile up.
        while (!lines.isEmpty()) {
            const QJsonObject line = QJsonDocument::fromJson(lines.takeFirst().toUtf8()).object();
            // Other packets, such as heartbeats, come in between and are passed over.
            if (line.value(QStringLiteral("class")).toString() != QStringLiteral("VXIPCloud"))
                continue;
            ++parts;
            const QJsonObject fields = line.value(QStringLiteral("fields")).toObject();
            inOrder = inOrder && fields.value(QStringLiteral("name")) == QStringLiteral("Scan 1");
            for (const QJsonValue block : fields.value(QStringLiteral("blocks")).toArray())
                for (const QJsonValue point :
                     block.toObject().value(QStringLiteral("points")).toArray())
                    inOrder =
                        inOrder && point.toObject().value(QStringLiteral("x")).toDouble() == next++;
        }
        return next >= kPoints;
    };
    // A longer limit than usual, since printing and parsing the points is the slow part. The
    // message helps to tell a slow run from a stuck one.
    ASSERT_TRUE(PumpUntil(take, 120.0)) << next << " points in " << parts << " parts";
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(next, kPoints);
    EXPECT_GE(parts, 2);
    EXPECT_EQ(instrument.GetQuickSock()->DroppedFrames(), 0);
    EXPECT_TRUE(sim->IsConnected());
}

// A host that accepts the connection and never reads from it: its kernel
// buffer is kept small, so the instrument's own buffer fills soon.
class HostThatStopsReading : public QTcpServer {
public:
    // The descriptors were never given to a socket object, so they are closed here by hand.
    ~HostThatStopsReading() override {
        for (const qintptr descriptor : m_accepted)
            ::close(int(descriptor));
    }

protected:
    void incomingConnection(qintptr descriptor) override {
        // Set on the accepted connection, so little data fits on the host's side before the
        // instrument's writes begin to pile up.
        const int small = 64 * 1024;
        ::setsockopt(int(descriptor), SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        // The descriptor is kept and no QTcpSocket is made from it. Such a socket would read what
        // arrives by itself, and the host would no longer be stuck.
        m_accepted.push_back(descriptor);
    }

private:
    std::vector<qintptr> m_accepted;
};

TEST_F(HostLink, AHostThatStopsReadingBoundsTheUnsentBytesAndIsLostAfterTheHeartbeatTimeOut) {
    HostThatStopsReading host;
    // Port 0 lets the system choose a free one, which serverPort gives below.
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost, 0));
    instrument.m_hostAddress = QStringLiteral("127.0.0.1");
    instrument.m_port = host.serverPort();
    ASSERT_TRUE(instrument.ConnectToVX());
    QuickSock* sock = instrument.GetQuickSock();
    QTcpSocket* socket = sock->Socket();
    // Keeps the kernel's buffer on the sending side small as well, so the bytes wait in the socket
    // object where bytesToWrite can count them.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);

    VXIPCloud cloud;
    cloud.name = QStringLiteral("Scan 1");
    for (int i = 0; i < 10'000; ++i)
        cloud.AddPoint({double(i), 0.25, -1.0});
    // Encoded once here for its size alone, to turn a number of clouds sent into a number of
    // bytes.
    QByteArray frames;
    ASSERT_TRUE(HostFrame::EncodeInParts(cloud, frames, nullptr));

    // The clock moves only while events are handled, as they are while a
    // send waits; every turn looks at what waits unsent.
    qint64 mostUnsent = 0;
    {
        VirtualClock clock(10, Clock::GetTickCount());
        clock.onTick = [&](quint32) {
            // The socket may be gone once the link is lost, while the clock goes on ticking.
            if (sock->Socket())
                mostUnsent = std::max(mostUnsent, sock->Socket()->bytesToWrite());
        };
        const quint32 start = clock.Now();
        int sent = 0;
        // The bound keeps the test from running on if nothing ever stops the sender. SendPacket
        // waits inside while too much is unsent and gives 0 when the link is lost.
        while (sent < 1000 && sock->SendPacket(cloud))
            ++sent;
        const quint32 waited = clock.Now() - start;

        EXPECT_LT(sent, 1000) << "the sender was never stopped";
        // At least the limit was accepted before the sender was stopped, so the limit is not
        // applied too early.
        EXPECT_GE(qint64(sent) * frames.size(), QuickSock::kUnsentLimitBytes);
        EXPECT_GT(mostUnsent, QuickSock::kUnsentLimitBytes);
        // A cloud is written whole, so the unsent bytes may pass the limit, but by no more than
        // the frames of one cloud.
        EXPECT_LE(mostUnsent, QuickSock::kUnsentLimitBytes + frames.size());
        // The host gets the full heartbeat time to read again, and less than twice that passes
        // before the link is given up.
        EXPECT_GE(waited, VXInstBase::kHeartbeatLossMs);
        EXPECT_LT(waited, 2 * VXInstBase::kHeartbeatLossMs);
    }
    EXPECT_FALSE(sock->IsConnected());
    EXPECT_EQ(instrument.IsConnectedToVX(), 0);
    // One loss gives one error for the user, however many sends were under way or follow.
    ASSERT_EQ(instrument.linkLosses.size(), 1);
    EXPECT_TRUE(
        instrument.linkLosses.first().startsWith(QStringLiteral("the host took no data for ")))
        << instrument.linkLosses.first().toStdString();
    EXPECT_EQ(sock->SendPacket(cloud), 0);

    // The next session with a host that reads goes as usual.
    Start();
    // The QuickSock from before the loss serves the new session too, so the pointer taken above
    // can still be used.
    ASSERT_EQ(sock->SendPacket(cloud), 1);
    EXPECT_TRUE(
        PumpUntil([this] { return sim->PacketsReceived(QStringLiteral("VXIPCloud")) == 1; }));
    EXPECT_EQ(instrument.linkLosses.size(), 1);
}

TEST_F(HostLink, TheWindowsStartAndItsToolbarButtonReachTheHost) {
    Start();
    // Sent before the toolbar packet. Waiting for the latter is therefore enough to have both
    // lines.
    instrument.OnHardwareConnected(QStringLiteral("SN 1234"),
                                   {QStringLiteral("Driver v. 1.0"), QStringLiteral("Firmware 2")});
    instrument.OnToolbarActivationButtonPressed();
    ASSERT_TRUE(PumpUntil(
        [this] { return lines.contains(QStringLiteral("<- VXIPToolbarVisible visible=true")); }));
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPHardwareConnected serialNumber=\"SN 1234\" "
                                              "lines=[\"Driver v. 1.0\",\"Firmware 2\"]")));
}

TEST_F(HostLink, BusyHelperMarksTheLinkBusyForItsLifetime) {
    Start();
    {
        // The helper reports busy when it is made and the end of it when it is destroyed, at the
        // closing brace. The inner block sets that moment.
        VXInstBase::InterfaceBusyHelper busy(&instrument);
        ASSERT_TRUE(PumpUntil(
            [this] { return lines.contains(QStringLiteral("<- VXIPInterfaceBusy busy=true")); }));
        // Must not have come yet: the helper is still alive.
        EXPECT_FALSE(lines.contains(QStringLiteral("<- VXIPInterfaceBusy busy=false")));
    }
    EXPECT_TRUE(PumpUntil(
        [this] { return lines.contains(QStringLiteral("<- VXIPInterfaceBusy busy=false")); }));
}

TEST_F(HostLink, PendingFlagLastsWhileAMeasurementRequestAwaitsItsCompletion) {
    Start();
    QString error;
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPMPConfigureAndMeasure wait=true"), &error));
    // The measurement's handler waits inside this pump; the stop goes out
    // once the flag shows.
    bool stopSent = false;
    ASSERT_TRUE(PumpUntil([&] {
        // Sent once. Without the stop the measurement would run for its full time and end with 3
        // instead of 2.
        if (!stopSent && instrument.IsRequestPending())
            stopSent = sim->Send(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"), nullptr);
        return stopSent && sim->OpenRequests().isEmpty();
    }));
    // The flag must be down once the host has no request left open.
    EXPECT_FALSE(instrument.IsRequestPending());
    EXPECT_TRUE(lines.contains(QStringLiteral("<- VXIPMeasurementDone #1 code=2")));
}

TEST_F(HostLink, HeartbeatIsNotHeldBackByAWait) {
    FakeTicks ticks;
    quint32& now = ticks.now;
    options.heartbeat = false;
    instrument.SetHeartbeatCheckInterval(0);
    Start();
    now += VXInstBase::kHeartbeatLossMs + 1;
    // The loss has to be found before the heartbeat is sent, or its return would show nothing.
    ASSERT_TRUE(PumpUntil([this] { return instrument.IsHeartbeatLost(); }));
    QString error;
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"), &error));
    sim->SendHeartbeat();
    ASSERT_TRUE(sim->Send(QStringLiteral("VXIPGeomPlane name=\"P1\""), &error));
    std::unique_ptr<CObject> plane(
        instrument.GetQuickSock()->WaitForQuickSockPacket(RUNTIME_CLASS(VXIPGeomPlane), 0, 0));
    EXPECT_TRUE(plane);
    // Cleared while the wait for the plane was running. The stop sent before the heartbeat is
    // still held back, so it is the heartbeat that is let through and not everything.
    EXPECT_FALSE(instrument.IsHeartbeatLost());
    EXPECT_EQ(instrument.stopsSeen, 0);
}

// A raw peer that writes bytes of its choosing: a bad frame is dropped and
// logged with the link alive; a length over the limit closes the link.
TEST(HostLinkFrames, BadFrameIsDroppedAndOverLongLengthClosesTheLink) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    TestInstrument instrument;
    instrument.m_hostAddress = QStringLiteral("127.0.0.1");
    instrument.m_port = server.serverPort();
    ASSERT_TRUE(instrument.ConnectToVX());
    ASSERT_TRUE(PumpUntil([&] { return server.hasPendingConnections(); }));
    // The peer is a plain socket, with no emulator behind it that could refuse to send bad bytes.
    std::unique_ptr<QTcpSocket> peer(server.nextPendingConnection());
    AppLog::TakeRecentLines();

    // A length of 9 in little-endian order, then zeros. The text gives 14 bytes, so the cut to 13
    // leaves exactly nine for the body. One more would be read as the start of the next frame. A
    // body that begins with a zero tag names no new class.
    QByteArray badFrame = QByteArray::fromHex("0900000000000000000000000000");
    badFrame.resize(13);
    VXIPUserInteractionMode mode;
    // A value the instrument does not have by itself. Once it shows, the frame behind the bad one
    // has been decoded.
    mode.mode3 = 2;
    QByteArray goodFrame;
    ASSERT_TRUE(HostFrame::Encode(mode, goodFrame, nullptr));
    peer->write(badFrame + goodFrame);
    ASSERT_TRUE(PumpUntil([&] {
        int m1 = 0, m2 = 0, m3 = 0;
        instrument.GetVXInteractionMode(m1, m2, m3);
        return m3 == 2;
    }));
    EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains(QStringLiteral("dropped")));
    EXPECT_TRUE(instrument.GetQuickSock()->IsConnected());
    EXPECT_EQ(instrument.GetQuickSock()->DroppedFrames(), 1);

    // Read in little-endian order this is 16777217, over the limit. No body follows: the length
    // alone has to close the link.
    peer->write(QByteArray::fromHex("01000001"));
    ASSERT_TRUE(PumpUntil([&] { return !instrument.GetQuickSock()->IsConnected(); }));
    const QString logged = AppLog::TakeRecentLines().join('\n');
    EXPECT_TRUE(logged.contains(QStringLiteral("over the limit"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("link lost"))) << logged.toStdString();
}

// Works on files in a folder of its own and needs no host. Further instruments given the same
// folder and file name stand for a later start or a second instance of the program.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        instrument.m_persistenceFolder = dir.path();
        instrument.m_settingsFileName = QStringLiteral("VX_Simulator_TkrSettings.bin");
    }
    // The folder is removed together with the fixture, so no settings pass from one test to the
    // next.
    QTemporaryDir dir;
    TestInstrument instrument;
};

TEST_F(Settings, MissingFileIsNoError) {
    instrument.m_hostAddress = QStringLiteral("10.0.0.2");
    EXPECT_TRUE(instrument.DoInitInstanceStuff(false));
    // Values set beforehand stay as they were when there is no file to read.
    EXPECT_EQ(instrument.m_hostAddress, QStringLiteral("10.0.0.2"));
}

TEST_F(Settings, RoundTripKeepsTheBasePartAndTheInstrumentsOwn) {
    instrument.m_hostAddress = QStringLiteral("10.0.0.2");
    instrument.m_instrumentName = QStringLiteral("Tracker 1");
    instrument.m_port = 4711;
    instrument.note = QStringLiteral("own");
    ASSERT_TRUE(instrument.SaveSettings());
    QFile file(instrument.SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Version 1, then the host address.
    EXPECT_EQ(bytes.left(4).toHex().toStdString(), "01fffeff");

    // A fresh object, so the values found in it can only have come from the file.
    TestInstrument loaded;
    loaded.m_persistenceFolder = instrument.m_persistenceFolder;
    loaded.m_settingsFileName = instrument.m_settingsFileName;
    EXPECT_TRUE(loaded.LoadSettings(false));
    EXPECT_EQ(loaded.m_hostAddress, QStringLiteral("10.0.0.2"));
    EXPECT_EQ(loaded.m_instrumentName, QStringLiteral("Tracker 1"));
    EXPECT_EQ(loaded.m_port, 4711);
    // Read after the base part, which shows that both parts were stored and loaded in the same
    // order.
    EXPECT_EQ(loaded.note, QStringLiteral("own"));
}

TEST_F(Settings, FailedWriteKeepsTheOldFile) {
    instrument.note = QStringLiteral("old");
    ASSERT_TRUE(instrument.SaveSettingsNoTTS());
    instrument.note = QStringLiteral("new");
    // The failure comes when the base part is already stored, so a save that wrote straight into
    // the old file would have damaged it.
    instrument.failSerialize = true;
    EXPECT_FALSE(instrument.SaveSettings());
    TestInstrument loaded;
    loaded.m_persistenceFolder = instrument.m_persistenceFolder;
    loaded.m_settingsFileName = instrument.m_settingsFileName;
    EXPECT_TRUE(loaded.LoadSettings(true));
    EXPECT_EQ(loaded.note, QStringLiteral("old"));
}

// Two instances of the program with one settings file: the one that writes
// over what the other wrote since it read the file says so in the log first,
// and only then.
TEST_F(Settings, WritingOverAnotherInstancesSettingsIsLogged) {
    const auto overwritten = [] {
        // Taking the lines empties the log, so each call answers for the time since the last one.
        return AppLog::TakeRecentLines().join('\n').contains(
            QStringLiteral("was written by another instance since this one read it"));
    };
    TestInstrument other;
    other.m_persistenceFolder = instrument.m_persistenceFolder;
    other.m_settingsFileName = instrument.m_settingsFileName;
    // Both read before either writes, so both start from the same state of the file.
    ASSERT_TRUE(instrument.LoadSettings(true));
    ASSERT_TRUE(other.LoadSettings(true));
    AppLog::TakeRecentLines();
    other.note = QStringLiteral("other");
    ASSERT_TRUE(other.SaveSettingsNoTTS());
    EXPECT_FALSE(overwritten());
    instrument.note = QStringLiteral("this");
    // The other has saved since this one read, so this save replaces settings it has not seen. It
    // still succeeds; the log line is the only sign.
    ASSERT_TRUE(instrument.SaveSettings());
    EXPECT_TRUE(overwritten());
    // Its own writing is no one else's.
    ASSERT_TRUE(instrument.SaveSettings());
    EXPECT_FALSE(overwritten());
    // A file the other read after that is its own to write.
    ASSERT_TRUE(other.LoadSettings(true));
    EXPECT_EQ(other.note, QStringLiteral("this"));
    ASSERT_TRUE(other.SaveSettings());
    EXPECT_FALSE(overwritten());

    // Another process writes the file: a copy of what this instance wrote
    // before is no longer what it last saw.
    const QString earlier = dir.filePath(QStringLiteral("earlier.bin"));
    other.note = QStringLiteral("earlier");
    // The other name makes the save go to a file beside the shared one, which then waits to be
    // copied.
    other.m_settingsFileName = QStringLiteral("earlier.bin");
    ASSERT_TRUE(other.SaveSettingsNoTTS());
    // Copied by a separate process, so neither instrument takes part in the write and can have
    // noted it.
    ASSERT_EQ(QProcess::execute(QStringLiteral("cp"), {earlier, instrument.SettingsFilePath()}), 0);
    AppLog::TakeRecentLines();
    ASSERT_TRUE(instrument.SaveSettings());
    EXPECT_TRUE(overwritten());
}

TEST_F(Settings, UnreadableFileIsLoggedAndReportedNotThrown) {
    const struct {
        const char* name;
        // The last case says version 1 and a Unicode text of 5 characters, which needs ten bytes.
        // Three follow, so the file ends in the middle of the second character.
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"newer version", QByteArray::fromHex("02")},
        {"cut inside a text", QByteArray::fromHex("01fffeff05410042")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(instrument.SettingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closed before loading, so that the bytes are in the file when the instrument reads it.
        file.close();
        AppLog::TakeRecentLines();
        // Unlike a missing file, a damaged one gives false. The archive's exception must not get
        // out of LoadSettings, or the test would end here.
        EXPECT_FALSE(instrument.LoadSettings(false));
        EXPECT_TRUE(
            AppLog::TakeRecentLines().join('\n').contains(QStringLiteral("could not be read")));
    }
}

} // namespace
