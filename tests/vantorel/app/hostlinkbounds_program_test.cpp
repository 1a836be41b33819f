// What the outside costs the program, in-process against the host emulator on
// the simulated tracker: a flood of datagrams from a sender that is not
// allowed leaves the host's requests, the heartbeat and a running watch their
// pace, and an allowed panel is answered during and after it; a panel's
// single stop ends a watch within half a second through a flood from a
// sender that is not allowed or forged from an allowed address; unknown text
// commands of 16 MiB each end 3 and leave the program's memory and its log
// file as they were.
#include "apptestkit.h"
#include "framework/clock.h"
#include "framework/memoryusage.h"
#include "framework/settings.h"
#include "support/memorymargin.h"
#include "ulvo/hostlink/framecodec.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/udpmessagecodec.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkDatagram>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <iostream>
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace apptest;

namespace {

// Datagrams from 127.0.0.2 (or another loopback address) to the program's
// UDP port on 127.0.0.1, from two threads of their own as fast as the system
// takes them, until stopped; each thread stops by itself after a bound of
// datagrams or of real time.
class LoopbackFlood {
public:
    static constexpr int kThreads = 2;
    static constexpr quint64 kMostPerThread = 20'000'000;
    static constexpr qint64 kLongestMs = 30'000;

    LoopbackFlood(quint16 port, const QByteArray& datagram, quint32 from = 0x7F000002) {
        m_running.start();
        for (int i = 0; i < kThreads; ++i)
            m_threads.emplace_back([this, port, datagram, from] { Run(port, datagram, from); });
    }
    ~LoopbackFlood() { Stop(); }
    LoopbackFlood(const LoopbackFlood&) = delete;
    LoopbackFlood& operator=(const LoopbackFlood&) = delete;

    void Stop() {
        m_stop = true;
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
        if (m_stoppedMs < 0)
            m_stoppedMs = m_running.elapsed();
    }
    quint64 Sent() const { return m_sent; }
    bool Bound() const { return m_bound; }
    // Datagrams a second, over the flood's length on the real clock.
    double Rate() const {
        const qint64 ms = m_stoppedMs < 0 ? m_running.elapsed() : m_stoppedMs;
        return ms > 0 ? double(m_sent) * 1000.0 / double(ms) : 0.0;
    }

private:
    void Run(quint16 port, const QByteArray& datagram, quint32 fromAddress) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return;
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(fromAddress);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0) {
            m_bound = true;
            QElapsedTimer running;
            running.start();
            for (quint64 i = 0; i < kMostPerThread && !m_stop; ++i) {
                if (::sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                             reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
                    ++m_sent;
                if ((i & 0x3FF) == 0 && running.elapsed() > kLongestMs)
                    break;
            }
        }
        ::close(fd);
    }

    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_bound = false;
    std::atomic<quint64> m_sent = 0;
    QElapsedTimer m_running;
    qint64 m_stoppedMs = -1;
    std::vector<std::thread> m_threads;
};

// Sets "udp/AllowedPeers" for one test and removes it afterwards.
class AllowedUdpPeers {
public:
    explicit AllowedUdpPeers(const QString& peers) {
        AppSettings::SetValue(QStringLiteral("udp"), QStringLiteral("AllowedPeers"), peers);
    }
    ~AllowedUdpPeers() { AppSettings::Store().remove(QStringLiteral("udp/AllowedPeers")); }
    AllowedUdpPeers(const AllowedUdpPeers&) = delete;
    AllowedUdpPeers& operator=(const AllowedUdpPeers&) = delete;
};

// One packet line of the host emulator's JSON output.
struct HostLine {
    bool fromInstrument = false;
    QString className;
    int request = 0;
};

HostLine ReadHostLine(const QString& line) {
    const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
    return {object.value(QStringLiteral("dir")).toString() == QStringLiteral("in"),
            object.value(QStringLiteral("class")).toString(),
            object.value(QStringLiteral("request")).toInt()};
}

class HostLinkBoundsProgramTest : public AppTest {
protected:
    HostLinkBoundsProgramTest() { EXPECT_TRUE(broadcasts.bind(QHostAddress::LocalHost, 0)); }

    std::unique_ptr<HostSim> MakeHost(bool quiet, HostSim::Output output) {
        HostSimOptions options;
        options.code = 43;
        options.collection = QStringLiteral("Part A");
        options.fullName = QStringLiteral("Test Tracker");
        options.json = !quiet;
        options.quiet = quiet;
        options.timeoutSeconds = 30.0;
        auto sim = std::make_unique<HostSim>(options, std::move(output));
        QString error;
        EXPECT_TRUE(sim->Listen(&error)) << error.toStdString();
        return sim;
    }

    // The program on the simulated tracker under the host until the host
    // closes it, its UDP server on a free port.
    void RunProgram(HostSim& sim) {
        CVantorelApp app;
        app.udpServerPort = 0;
        app.udpBroadcastPort = broadcasts.localPort();
        app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);
        EXPECT_EQ(app.Run({QStringLiteral("--host=127.0.0.1:%1").arg(sim.Port()),
                           QStringLiteral("--instrument=Tracker"), QStringLiteral("--simulate"),
                           QStringLiteral("--init")}),
                  0);
        EXPECT_TRUE(PumpUntil([&] { return sim.IsFinished(); }));
        EXPECT_EQ(sim.ExitCode(), 0) << sim.Summary().join('\n').toStdString();
        EXPECT_EQ(sim.FailedExpectations(), 0);
        EXPECT_TRUE(sim.OpenRequests().isEmpty())
            << QStringList(sim.OpenRequests().values()).join(' ').toStdString();
    }

    QUdpSocket broadcasts;
};

} // namespace

TEST_F(HostLinkBoundsProgramTest,
       AFloodFromASenderNotAllowedLeavesTheHostAWatchAndAnAllowedPanelTheirPace) {
    AllowedUdpPeers allowed(QStringLiteral("127.0.0.1"));
    // Were it let through, the message would stop the watch.
    QByteArray stop;
    ASSERT_TRUE(
        EncodeUDPMessage({QStringLiteral("PUSH-BTN"), QStringLiteral("STOP")}, stop, nullptr));
    constexpr int kWatch = 500;
    constexpr int kAsked = 8;
    const QStringList script = {
        QStringLiteral("wait ready"),
        QStringLiteral("wait interface"),
        QStringLiteral("VXIPInstrumentAction #%1 actionCode=4").arg(kWatch),
        QStringLiteral("pause 0.5"),
        QStringLiteral("repeat %1").arg(kAsked),
        QStringLiteral("VXIPGetBeamStatus"),
        QStringLiteral("expect completion 2"),
        QStringLiteral("pause 0.25"),
        QStringLiteral("end"),
        // Until the panel has been answered during the flood.
        QStringLiteral("hold"),
    };
    const QStringList stopping = {
        QStringLiteral("VXIPTriggerProbeMeasurement kind=0"),
        QStringLiteral("expect completion 2"),
        QStringLiteral("expect completion 3 #%1").arg(kWatch),
        // Until the panel has been answered after it.
        QStringLiteral("hold"),
    };
    const QStringList closing = {QStringLiteral("VXIPCloseRequest"),
                                 QStringLiteral("expect completion 2"),
                                 QStringLiteral("wait closed"), QStringLiteral("close")};
    // The flood runs from the watch's start to the host's stop; what the
    // host sees meanwhile is timed on the program's clock.
    std::unique_ptr<LoopbackFlood> flood;
    bool flooding = false;
    QHash<int, quint32> asked;
    QList<quint32> answerTimes;
    QList<quint32> heartbeats;
    int updates = 0;
    std::unique_ptr<HostSim> sim = MakeHost(false, [&](const QString& text) {
        const HostLine line = ReadHostLine(text);
        const quint32 now = Clock::GetTickCount();
        if (line.fromInstrument && line.className == QStringLiteral("VXIPMeasurementInitiated") &&
            !flood) {
            auto* dialog = dynamic_cast<CVantorelDlg*>(VantorelApp::MainDialog());
            ASSERT_NE(dialog, nullptr);
            flood = std::make_unique<LoopbackFlood>(dialog->GetServerPort(), stop);
            flooding = true;
        }
        if (!line.fromInstrument &&
            line.className == QStringLiteral("VXIPTriggerProbeMeasurement") && flood) {
            flood->Stop();
            flooding = false;
        }
        if (!flooding)
            return;
        if (!line.fromInstrument && line.className == QStringLiteral("VXIPGetBeamStatus"))
            asked.insert(line.request, now);
        if (line.fromInstrument && line.className == QStringLiteral("VXIPProcessCompleted") &&
            asked.contains(line.request))
            answerTimes << now - asked.value(line.request);
        if (line.fromInstrument && line.className == QStringLiteral("VXIPHeartbeat"))
            heartbeats << now;
        if (line.fromInstrument && line.className == QStringLiteral("VXIPUpdate"))
            ++updates;
    });
    QString error;
    ASSERT_TRUE(sim->LoadScript(script, &error)) << error.toStdString();
    // An allowed panel on 127.0.0.1 sends a message of no known kind every
    // 20 ms, as a panel repeats what is not answered; each is answered with
    // the selections and the status. The system drops what reaches a full
    // receive buffer, the panel's datagrams as much as the flood's.
    QUdpSocket panel;
    ASSERT_TRUE(panel.bind(QHostAddress::LocalHost, 0));
    int answeredDuringFlood = 0;
    int answeredAfterFlood = 0;
    QObject::connect(&panel, &QUdpSocket::readyRead, [&] {
        while (panel.hasPendingDatagrams())
            if (panel.receiveDatagram().data().startsWith("IS-MEASURING"))
                ++(flooding ? answeredDuringFlood : answeredAfterFlood);
    });
    int held = 0;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CVantorelDlg*>(VantorelApp::MainDialog());
        if (!dialog || !flood)
            return;
        const bool answered = held == 0 ? answeredDuringFlood > 0 : answeredAfterFlood > 0;
        if (sim->IsHeld() && answered && held < 2) {
            QString loadError;
            EXPECT_TRUE(sim->LoadScript(held == 0 ? stopping : closing, &loadError))
                << loadError.toStdString();
            ++held;
            return;
        }
        if (held < 2)
            panel.writeDatagram("NO-SUCH-KIND", QHostAddress::LocalHost, dialog->GetServerPort());
    });
    driver.start();
    AppLog::TakeRecentLines();
    RunProgram(*sim);
    ASSERT_TRUE(flood);
    flood->Stop();
    EXPECT_GT(answeredDuringFlood, 0);
    EXPECT_GT(answeredAfterFlood, 0);
    EXPECT_TRUE(flood->Bound());
    EXPECT_GT(flood->Sent(), 1000u);
    // Each request is answered within a second, however many datagrams wait.
    ASSERT_EQ(answerTimes.size(), kAsked);
    EXPECT_LT(*std::max_element(answerTimes.begin(), answerTimes.end()), 1000u);
    // The program's heartbeat keeps its period of a second (with room for a
    // loaded machine), so the watch runs until the host stops it.
    ASSERT_GE(heartbeats.size(), 2);
    for (qsizetype i = 1; i < heartbeats.size(); ++i)
        EXPECT_LT(heartbeats[i] - heartbeats[i - 1], 2500u) << i;
    EXPECT_GT(updates, 0);
    const QStringList logged = AppLog::TakeRecentLines();
    EXPECT_TRUE(logged.filter(QStringLiteral("no heartbeat from the host")).isEmpty());
    EXPECT_EQ(logged.filter(QStringLiteral("UDP datagram from 127.0.0.2")).size(), 1);
}

// A flood a panel's single "STOP" must get through: where it comes from and
// what it sends.
struct StopFloodRow {
    const char* name;
    quint32 from;
    const char* datagram;
};

class StopThroughFloodProgramTest : public HostLinkBoundsProgramTest,
                                    public testing::WithParamInterface<StopFloodRow> {};

// In each trial the host starts a watch; once its updates flow a panel on
// 127.0.0.1, new to the program, sends "STOP" once. The program handles it
// within 500 ms (the panel hears the program's answer, the first it is sent),
// on the real clock: the datagram crosses the system's real receive buffer,
// which a flood read too slowly fills and which then drops it. The watch
// then ends 3. The flood runs from threads of its own from the first trial
// to the last.
TEST_P(StopThroughFloodProgramTest, ASingleStopIsHandledWithinHalfASecondInEveryTrial) {
    const StopFloodRow& row = GetParam();
    AllowedUdpPeers allowed(QStringLiteral("127.0.0.1"));
    constexpr int kTrials = 3;
    constexpr qint64 kHeardMs = 500;
    // A stop not heard by then is sent again, so that the trial ends.
    constexpr qint64 kRepeatMs = 2000;
    constexpr int kFirstWatch = 600;
    const QStringList closing = {QStringLiteral("VXIPCloseRequest"),
                                 QStringLiteral("expect completion 2"),
                                 QStringLiteral("wait closed"), QStringLiteral("close")};
    QByteArray stop;
    ASSERT_TRUE(
        EncodeUDPMessage({QStringLiteral("PUSH-BTN"), QStringLiteral("STOP")}, stop, nullptr));
    std::unique_ptr<LoopbackFlood> flood;
    int trial = 0;
    int watch = 0;
    bool watching = false;
    int updates = 0;
    int updatesAtStart = 0;
    QElapsedTimer sinceStop;
    std::vector<std::unique_ptr<QUdpSocket>> panels;
    QList<qint64> heardMs;
    QList<qint64> endedMs;
    std::unique_ptr<HostSim> sim = MakeHost(false, [&](const QString& text) {
        const HostLine line = ReadHostLine(text);
        if (!line.fromInstrument)
            return;
        if (line.className == QStringLiteral("VXIPUpdate"))
            ++updates;
        // A watch ends as a measurement does.
        if (line.className == QStringLiteral("VXIPMeasurementDone") && watching &&
            line.request == watch) {
            endedMs << (sinceStop.isValid() ? sinceStop.elapsed() : -1);
            watching = false;
        }
    });
    QString error;
    ASSERT_TRUE(sim->LoadScript(
        {QStringLiteral("wait ready"), QStringLiteral("wait interface"), QStringLiteral("hold")},
        &error))
        << error.toStdString();
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CVantorelDlg*>(VantorelApp::MainDialog());
        if (!dialog)
            return;
        const quint16 port = dialog->GetServerPort();
        if (watching) {
            // The watch measures: the stop, once, from a panel of its own.
            if (!sinceStop.isValid() && updates > updatesAtStart + 2) {
                auto panel = std::make_unique<QUdpSocket>();
                ASSERT_TRUE(panel->bind(QHostAddress::LocalHost, 0));
                QUdpSocket* heard = panel.get();
                QObject::connect(heard, &QUdpSocket::readyRead, [&, heard] {
                    heard->disconnect();
                    heardMs << sinceStop.elapsed();
                });
                panels.push_back(std::move(panel));
                sinceStop.start();
                heard->writeDatagram(stop, QHostAddress::LocalHost, port);
            } else if (sinceStop.isValid() && heardMs.size() < trial &&
                       sinceStop.elapsed() > kRepeatMs) {
                panels.back()->writeDatagram(stop, QHostAddress::LocalHost, port);
            }
            return;
        }
        if (!sim->IsHeld())
            return;
        if (!flood)
            flood = std::make_unique<LoopbackFlood>(port, QByteArray(row.datagram), row.from);
        QString loadError;
        if (trial == kTrials) {
            flood->Stop();
            EXPECT_TRUE(sim->LoadScript(closing, &loadError)) << loadError.toStdString();
            trial = kTrials + 1;
            return;
        }
        if (trial > kTrials)
            return;
        watch = kFirstWatch + trial++;
        watching = true;
        sinceStop.invalidate();
        updatesAtStart = updates;
        EXPECT_TRUE(sim->LoadScript(
            {QStringLiteral("VXIPInstrumentAction #%1 actionCode=4").arg(watch),
             QStringLiteral("expect completion 3 #%1").arg(watch), QStringLiteral("hold")},
            &loadError))
            << loadError.toStdString();
    });
    driver.start();
    RunProgram(*sim);
    ASSERT_TRUE(flood);
    flood->Stop();
    EXPECT_TRUE(flood->Bound());
    std::cout << row.name << ": " << qint64(flood->Rate()) << " datagrams a second, "
              << flood->Sent() << " in all; the stop handled after";
    for (const qint64 ms : heardMs)
        std::cout << ' ' << ms << " ms";
    std::cout << ", the watch ended after";
    for (const qint64 ms : endedMs)
        std::cout << ' ' << ms << " ms";
    std::cout << std::endl;
    ASSERT_EQ(heardMs.size(), kTrials);
    for (int i = 0; i < kTrials; ++i)
        EXPECT_LE(heardMs[i], kHeardMs) << "trial " << i + 1;
    EXPECT_EQ(endedMs.size(), kTrials);
}

INSTANTIATE_TEST_SUITE_P(
    Floods, StopThroughFloodProgramTest,
    testing::Values(StopFloodRow{"SenderNotAllowed", 0x7F000002, "PUSH-BTN,MEAS"},
                    StopFloodRow{"ForgedFromAnAllowedAddress", 0x7F000001, "NO-SUCH-KIND"}),
    [](const testing::TestParamInfo<StopFloodRow>& info) { return std::string(info.param.name); });

TEST_F(HostLinkBoundsProgramTest, TenUnknownTextCommandsOf16MiBEndThreeAndCostNoMemoryNorLog) {
    constexpr int kCommands = 10;
    // A frame of 16 MiB: the command's characters take two bytes each. The
    // packet is built here rather than read from a script line, which would
    // cost the host more than the program.
    const QString command = QStringLiteral("No Such Command ") +
                            QString((HostFrame::kMaxBodySize - 256) / 2, QLatin1Char('x'));
    const QStringList ended = {QStringLiteral("expect completion 3"), QStringLiteral("hold")};
    const QStringList closing = {QStringLiteral("VXIPCloseRequest"),
                                 QStringLiteral("expect completion 2"),
                                 QStringLiteral("wait closed"), QStringLiteral("close")};
    std::unique_ptr<HostSim> sim = MakeHost(true, [](const QString&) {});
    QString error;
    ASSERT_TRUE(sim->LoadScript(
        {QStringLiteral("wait ready"), QStringLiteral("wait interface"), QStringLiteral("hold")},
        &error))
        << error.toStdString();
    // One command at a time, each once the one before has ended. The memory
    // the process holds and the log file's size are taken once the first has
    // ended, when the allocator has seen a frame this large, and once the
    // last has; freed memory the allocator keeps for later is given back
    // first, so what is left is what the program and the host keep.
    int sent = 0;
    bool sending = false;
    QList<MemoryUsage> memory;
    QList<qint64> logSize;
    const auto measure = [&] {
        malloc_trim(0);
        memory << MemoryUsage::OfThisProcess();
        logSize << QFileInfo(AppLog::FilePath()).size();
    };
    QTimer driver;
    driver.setInterval(1);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        // A send pumps events until the program has taken most of the frame.
        if (sending || !sim->IsHeld())
            return;
        const QScopedValueRollback busy(sending, true);
        QString sendError;
        if (sent == kCommands) {
            measure();
            EXPECT_TRUE(sim->LoadScript(closing, &sendError)) << sendError.toStdString();
            return;
        }
        if (sent == 1)
            measure();
        VXIPMPCommandString request;
        request.command = command;
        EXPECT_TRUE(sim->Send(request, &sendError)) << sendError.toStdString();
        ++sent;
        EXPECT_TRUE(sim->LoadScript(ended, &sendError)) << sendError.toStdString();
    });
    driver.start();
    AppLog::TakeRecentLines();
    RunProgram(*sim);
    EXPECT_EQ(sim->Completions(3), kCommands);
    EXPECT_EQ(sim->UnsolicitedCompletions(), 0);
    const QStringList unknown = AppLog::TakeRecentLines().filter(QStringLiteral("Unknown text"));
    ASSERT_EQ(unknown.size(), kCommands);
    EXPECT_LT(unknown.last().size(), 400);
    ASSERT_EQ(memory.size(), 2);
    // Each command adds its line of a few hundred bytes.
    EXPECT_LE(logSize[1] - logSize[0], 16 * 1024);
    // Each command leaves its log line in the recent lines; a frame, its
    // text or its whole line kept would be 16 MiB a command. The margin is
    // the program's own running meanwhile (updates, timers).
    if (kMemoryComparable) {
        ASSERT_TRUE(memory[0].IsKnown() && memory[1].IsKnown());
        EXPECT_LE(memory[1].currentKb - memory[0].currentKb, 256)
            << memory[0].Text().toStdString() << " then " << memory[1].Text().toStdString();
    }
}
