// A remote panel's messages to the program on the simulated tracker under
// the host emulator, from real sockets on 127.0.0.1: each panel's order
// holds with the program idle, with the host's watch running and through
// another sender's flood, its stop heard within half a second; a flood of
// the messages whose handlers wait, during a scan-mode measurement the panel
// or the host started, leaves the program alive, its handlers few and its
// memory bounded, and the host's next request and the panel's stop handled.
#include "framework/memoryusage.h"
#include "simulatedprogramkit.h"
#include "support/memorymargin.h"
#include "ulvo/hostlink/udpmessagecodec.h"
#include "ulvo/hostlink/udpmessageserver.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <iostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace apptest;

// Named: the tests of this folder share translation units.
namespace panelprogram {

const QHostAddress kLocal(QHostAddress::LocalHost);

// Datagrams to the program's port from 127.0.0.3 (or another address, from
// as many ports of it as asked, in turn), from a thread of its own as fast as
// the system takes them, until stopped or a count is sent.
class Flood {
public:
    Flood(quint16 port, const QByteArray& datagram, quint64 most, quint32 address = 0x7F000003,
          int sockets = 1)
        : m_thread([this, port, datagram, most, address, sockets] {
              Run(port, datagram, most, address, sockets);
          }) {}
    ~Flood() { Stop(); }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool Done() const { return m_done; }
    quint64 Sent() const { return m_sent; }

private:
    void Run(quint16 port, const QByteArray& datagram, quint64 most, quint32 address, int sockets) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(address);
        std::vector<int> fds;
        for (int i = 0; i < sockets; ++i) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (fd < 0)
                continue;
            if (::bind(fd, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0)
                fds.push_back(fd);
            else
                ::close(fd);
        }
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        for (std::size_t i = 0; !fds.empty() && !m_stop && m_sent < most; ++i)
            if (::sendto(fds[i % fds.size()], datagram.constData(), size_t(datagram.size()), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0)
                ++m_sent;
        for (const int fd : fds)
            ::close(fd);
        m_done = true;
    }

    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_done = false;
    std::atomic<quint64> m_sent = 0;
    std::thread m_thread;
};

class PanelProgramTest : public SimulatedProgramTest {
protected:
    PanelProgramTest() { EXPECT_TRUE(panel.bind(kLocal, 0)); }

    void Send(CVantorelDlg& dialog, const QByteArray& datagram) {
        ASSERT_EQ(panel.writeDatagram(datagram, kLocal, dialog.GetServerPort()), datagram.size());
    }

    void UseProfile(CVantorelDlg& dialog, const QString& name) {
        QString message;
        ASSERT_TRUE(Store().SetMeasureProfileByName(name, message)) << message.toStdString();
        dialog.FillProfileCombo();
    }

    // The host's watch (a scan sending updates) as a request of its own.
    void StartHostWatch(int number) {
        QString error;
        ASSERT_TRUE(host.sim->Send(
            QStringLiteral("VXIPInstrumentAction #%1 actionCode=4").arg(number), &error))
            << error.toStdString();
        ASSERT_TRUE(PumpUntil([&] { return Box().IsMeasuring(); }));
    }

    // The request's end as the host heard it.
    bool Ended(int number) const {
        for (const QJsonObject& object : host.received)
            if (object.value(QStringLiteral("class")).toString() ==
                    QStringLiteral("VXIPMeasurementDone") &&
                object.value(QStringLiteral("request")).toInt() == number)
                return true;
        return false;
    }

    // The measurements the host heard begin, and the group each named.
    QStringList Initiated() const {
        QStringList groups;
        for (const QJsonObject& fields : host.Sent(QStringLiteral("VXIPMeasurementInitiated")))
            groups << fields.value(QStringLiteral("group")).toString();
        return groups;
    }

    QUdpSocket panel;
};

enum class Beside { Idle, HostWatch, Flood };

struct SequenceRow {
    const char* name;
    QList<QByteArray> sent;
    // Measurements the panel's messages begin, and whether one still runs
    // once they are through; beside the host's watch a "MEAS" that comes
    // before the stop takes a point of the watch instead of beginning one.
    int begun;
    int begunBesideWatch;
    bool measuringAfter;
    // Handlers in progress at once at most: each stop waits for what it
    // stopped to end, so stops back to back may fill the server's bound.
    int deepest = 3;
};

class PanelOrderProgramTest : public PanelProgramTest,
                              public testing::WithParamInterface<std::tuple<SequenceRow, Beside>> {
};

// A panel sends its sequence back to back; its stop is the last of it or
// followed by one "MEAS". What the program did is what the sequence asks in
// the order sent: the measurements begun, the names they carry, whether one
// runs afterwards; the stop ends what runs within 500 ms.
TEST_P(PanelOrderProgramTest, ThePanelsOrderHoldsAndItsStopIsHeardWithinHalfASecond) {
    const SequenceRow& row = std::get<0>(GetParam());
    const Beside beside = std::get<1>(GetParam());
    constexpr qint64 kHeardMs = 500;
    constexpr int kWatch = 700;
    const int begun = beside == Beside::HostWatch ? row.begunBesideWatch : row.begun;
    RunProgram([&](CVantorelDlg& dialog) {
        UseProfile(dialog, QStringLiteral("Watch Update"));
        dialog.SetGroupName(QStringLiteral("Before"));
        std::unique_ptr<Flood> flood;
        if (beside == Beside::HostWatch) {
            const qsizetype before = Initiated().size();
            StartHostWatch(kWatch);
            ASSERT_TRUE(PumpUntil([&] { return Initiated().size() > before; }));
        }
        if (beside == Beside::Flood) {
            flood = std::make_unique<Flood>(dialog.GetServerPort(), "NO-SUCH-KIND", 1'000'000);
            ASSERT_TRUE(PumpUntil([&] { return flood->Sent() > 1000; }));
        }
        const qsizetype initiatedBefore = Initiated().size();
        // The stop is heard when the panel hears the process stopped: a
        // handler's own reply when the stop leads, else the process's end,
        // which comes alone (a handler's reply tells the selections first).
        QElapsedTimer sinceStop;
        qint64 stoppedMs = -1;
        const bool stopLeads = row.sent.first() == "PUSH-BTN,STOP";
        QString previous;
        // Its end disconnects the listening before what it captures goes.
        const QObject listening;
        QObject::connect(&panel, &QUdpSocket::readyRead, &listening, [&] {
            while (panel.hasPendingDatagrams()) {
                const QString kind =
                    DecodeUDPMessage(panel.receiveDatagram().data()).fields.value(0);
                if (kind == QStringLiteral("PROCESS-STOPPED") && stoppedMs < 0 &&
                    (stopLeads || previous != QStringLiteral("CUR-OBS-NAMES")))
                    stoppedMs = sinceStop.elapsed();
                previous = kind;
            }
        });
        for (const QByteArray& datagram : row.sent) {
            if (datagram == "PUSH-BTN,STOP")
                sinceStop.start();
            Send(dialog, datagram);
        }
        ASSERT_TRUE(PumpUntil([&] { return stoppedMs >= 0; })) << row.name;
        std::cout << row.name << ": the stop was heard after " << stoppedMs << " ms" << std::endl;
        EXPECT_LE(stoppedMs, kHeardMs);
        // The stop has ended what ran: the last "MEAS" may begin anew.
        ASSERT_TRUE(PumpUntil([&] {
            return Initiated().size() - initiatedBefore == begun &&
                   Box().IsMeasuring() == row.measuringAfter &&
                   dialog.HandlersInProgress() == (row.measuringAfter ? 1 : 0);
        })) << row.name;
        if (flood)
            flood->Stop();
        const QStringList groups = Initiated().mid(initiatedBefore);
        ASSERT_EQ(groups.size(), begun);
        for (const QString& group : groups)
            EXPECT_EQ(group, row.sent.first().startsWith("SET-OBS-NAMES")
                                 ? QStringLiteral("g")
                                 : QStringLiteral("Before"));
        if (beside == Beside::HostWatch) {
            EXPECT_TRUE(PumpUntil([&] { return Ended(kWatch); }));
        }
        // What runs still is stopped, and the panel's program reads on.
        if (row.measuringAfter) {
            Send(dialog, "PUSH-BTN,STOP");
            EXPECT_TRUE(PumpUntil(
                [&] { return !Box().IsMeasuring() && dialog.HandlersInProgress() == 0; }));
        }
        EXPECT_LE(dialog.DeepestHandlers(), row.deepest);
    });
}

const SequenceRow kSequences[] = {
    {"MeasStop", {"PUSH-BTN,MEAS", "PUSH-BTN,STOP"}, 1, 0, false},
    {"StopMeas", {"PUSH-BTN,STOP", "PUSH-BTN,MEAS"}, 1, 1, true},
    {"NamesMeasStop", {"SET-OBS-NAMES,c,g,t", "PUSH-BTN,MEAS", "PUSH-BTN,STOP"}, 1, 0, false},
    {"MeasStopMeas", {"PUSH-BTN,MEAS", "PUSH-BTN,STOP", "PUSH-BTN,MEAS"}, 2, 1, true},
    // One stop more than may wait, then the panel's measurement and its stop.
    {"StopsMeasStop",
     {"PUSH-BTN,STOP", "PUSH-BTN,STOP", "PUSH-BTN,STOP", "PUSH-BTN,STOP", "PUSH-BTN,STOP",
      "PUSH-BTN,STOP", "PUSH-BTN,STOP", "PUSH-BTN,STOP", "PUSH-BTN,STOP", "PUSH-BTN,MEAS",
      "PUSH-BTN,STOP"},
     1,
     1,
     false,
     UDPMessageServer::kMostHandlers},
};
static_assert(UDPMessageServer::kUrgentWaiting == 8);

std::string BesideName(Beside beside) {
    switch (beside) {
    case Beside::Idle:
        return "Idle";
    case Beside::HostWatch:
        return "HostWatch";
    case Beside::Flood:
        return "Flood";
    }
    return {};
}

INSTANTIATE_TEST_SUITE_P(Sequences, PanelOrderProgramTest,
                         testing::Combine(testing::ValuesIn(kSequences),
                                          testing::Values(Beside::Idle, Beside::HostWatch,
                                                          Beside::Flood)),
                         [](const testing::TestParamInfo<std::tuple<SequenceRow, Beside>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    BesideName(std::get<1>(info.param));
                         });

// A flood of one panel message whose handler waits, at the top rate a
// sender reaches, for a time or a count, during a measurement the panel or
// the host started.
struct FloodRow {
    const char* name;
    const char* datagram;
    // The current profile while the flood runs: a scan's navigation pauses
    // it and waits for the move.
    const char* profile;
    bool startedByPanel;
    qint64 floodMs;
    quint64 datagrams;
};

class PanelFloodProgramTest : public PanelProgramTest,
                              public testing::WithParamInterface<FloodRow> {};

// The program lives; the handlers in progress during the flood are the
// measurement the panel started and the one message handled beside it, or
// that one message alone; the resident set grows by less than the bound; the
// host's next request is answered and the panel's stop ends the measurement.
TEST_P(PanelFloodProgramTest, TheProgramLivesWithFewHandlersAndThenAnswersTheHostAndTheStop) {
    const FloodRow& row = GetParam();
    constexpr int kWatch = 710;
    constexpr int kAsked = 711;
    constexpr qint64 kMemoryBoundKb = 64 * 1024;
    RunProgram([&](CVantorelDlg& dialog) {
        UseProfile(dialog, QStringLiteral("Watch Update"));
        const MemoryUsage before = MemoryUsage::OfThisProcess();
        if (row.startedByPanel) {
            Send(dialog, "PUSH-BTN,MEAS");
            ASSERT_TRUE(
                PumpUntil([&] { return Box().IsMeasuring() && dialog.HandlersInProgress() == 1; }));
        } else {
            StartHostWatch(kWatch);
        }
        UseProfile(dialog, QString::fromLatin1(row.profile));
        QElapsedTimer flooding;
        flooding.start();
        Flood flood(dialog.GetServerPort(), row.datagram, row.datagrams);
        int mostInProgress = 0;
        QTimer look;
        look.setInterval(1);
        QObject::connect(&look, &QTimer::timeout, [&] {
            mostInProgress = std::max(mostInProgress, dialog.HandlersInProgress());
        });
        look.start();
        EXPECT_TRUE(
            PumpUntil([&] { return flood.Done() || flooding.elapsed() >= row.floodMs; }, 60.0));
        flood.Stop();
        look.stop();
        const qint64 floodMs = flooding.elapsed();
        const int deepest = dialog.DeepestHandlers();
        const MemoryUsage after = MemoryUsage::OfThisProcess();
        std::cout << row.name << (row.startedByPanel ? " (panel's measurement)" : " (host's watch)")
                  << ": " << flood.Sent() << " datagrams in " << floodMs << " ms, the deepest "
                  << deepest << " handlers in progress at once, resident set " << before.currentKb
                  << " kB before and " << after.currentKb << " kB after" << std::endl;
        EXPECT_EQ(deepest, row.startedByPanel ? 2 : 1);
        // The look samples every millisecond and can miss a handler that returns at once; what
        // it sees never exceeds what the server counted.
        EXPECT_LE(mostInProgress, deepest);
        EXPECT_TRUE(Box().IsMeasuring());
        if (kMemoryComparable && before.IsKnown() && after.IsKnown()) {
            EXPECT_LT(after.currentKb - before.currentKb, kMemoryBoundKb);
        }
        // The host's next request is answered.
        QString error;
        ASSERT_TRUE(host.sim->Send(QStringLiteral("VXIPGetBeamStatus #%1").arg(kAsked), &error))
            << error.toStdString();
        EXPECT_TRUE(PumpUntil([&] {
            for (const QJsonObject& object : host.received)
                if (object.value(QStringLiteral("class")).toString() ==
                        QStringLiteral("VXIPProcessCompleted") &&
                    object.value(QStringLiteral("request")).toInt() == kAsked)
                    return true;
            return false;
        }));
        // The panel's stop ends the measurement, and what waited is handled.
        Send(dialog, "PUSH-BTN,STOP");
        EXPECT_TRUE(
            PumpUntil([&] { return !Box().IsMeasuring() && dialog.HandlersInProgress() == 0; }));
        if (!row.startedByPanel) {
            EXPECT_TRUE(PumpUntil([&] { return Ended(kWatch); }));
        }
        EXPECT_LE(dialog.DeepestHandlers(), 3);
    });
}

constexpr qint64 kUnlimitedMs = 600'000;
constexpr quint64 kUnlimited = 1'000'000'000;

INSTANTIATE_TEST_SUITE_P(
    Floods, PanelFloodProgramTest,
    testing::Values(
        FloodRow{"NextForThreeSeconds", "PUSH-BTN,NAVIGATE-NEXT", "Watch Update", true, 3000,
                 kUnlimited},
        FloodRow{"NextForThreeSeconds", "PUSH-BTN,NAVIGATE-NEXT", "Watch Update", false, 3000,
                 kUnlimited},
        FloodRow{"Next100000", "PUSH-BTN,NAVIGATE-NEXT", "Watch Update", true, kUnlimitedMs,
                 100'000},
        FloodRow{"Next100000", "PUSH-BTN,NAVIGATE-NEXT", "Watch Update", false, kUnlimitedMs,
                 100'000},
        FloodRow{"Prev100000", "PUSH-BTN,NAVIGATE-PREV", "Watch Update", true, kUnlimitedMs,
                 100'000},
        FloodRow{"Prev100000", "PUSH-BTN,NAVIGATE-PREV", "Watch Update", false, kUnlimitedMs,
                 100'000},
        FloodRow{"Names100000", "SET-OBS-NAMES,c,g,t", "Watch Update", true, kUnlimitedMs, 100'000},
        FloodRow{"Names100000", "SET-OBS-NAMES,c,g,t", "Watch Update", false, kUnlimitedMs,
                 100'000},
        FloodRow{"Meas100000", "PUSH-BTN,MEAS", "Watch Update", true, kUnlimitedMs, 100'000},
        FloodRow{"Meas100000", "PUSH-BTN,MEAS", "Watch Update", false, kUnlimitedMs, 100'000},
        FloodRow{"NextOfAPoint100000", "PUSH-BTN,NAVIGATE-NEXT", "Single Pt. To VX", true,
                 kUnlimitedMs, 100'000},
        FloodRow{"NextOfAPoint100000", "PUSH-BTN,NAVIGATE-NEXT", "Single Pt. To VX", false,
                 kUnlimitedMs, 100'000}),
    [](const testing::TestParamInfo<FloodRow>& info) {
        return std::string(info.param.name) +
               (info.param.startedByPanel ? "InThePanelsScan" : "InTheHostsWatch");
    });

// A panel's stop while navigations flood in from many ports of one address,
// in a scan the panel started: each navigation pauses the scan, waits for the
// move and resumes it. The flood goes on after the stop.
struct StopInFloodRow {
    const char* name;
    const char* datagram;
    int ports;
};

class PanelStopInFloodProgramTest : public PanelProgramTest,
                                    public testing::WithParamInterface<StopInFloodRow> {};

// The process stops within 500 ms of the panel's stop, the host
// hears the measurement end once, and the host's next request is answered.
TEST_P(PanelStopInFloodProgramTest, TheStopEndsTheScanWithinHalfASecondAndOnce) {
    const StopInFloodRow& row = GetParam();
    constexpr qint64 kBeforeStopMs = 1000;
    constexpr qint64 kAfterStopMs = 3000;
    constexpr qint64 kHeardMs = 500;
    constexpr qint64 kAnsweredMs = 2000;
    constexpr int kAsked = 721;
    const auto endsHeard = [&] { return host.Sent(QStringLiteral("VXIPMeasurementDone")).size(); };
    RunProgram([&](CVantorelDlg& dialog) {
        UseProfile(dialog, QStringLiteral("Watch Update"));
        const qsizetype endsBefore = endsHeard();
        Send(dialog, "PUSH-BTN,MEAS");
        ASSERT_TRUE(
            PumpUntil([&] { return Box().IsMeasuring() && dialog.HandlersInProgress() == 1; }));
        QElapsedTimer flooding;
        flooding.start();
        Flood flood(dialog.GetServerPort(), row.datagram, kUnlimited, 0x7F000007, row.ports);
        PumpUntil([&] { return flooding.elapsed() >= kBeforeStopMs; }, 60.0);
        ASSERT_TRUE(Box().IsMeasuring());
        ASSERT_TRUE(dialog.IsProcessFlagSet());
        // The stop is heard when the program tells its panels the process
        // stopped (the flood's senders crowd the panel out of the clients).
        QElapsedTimer sinceStop;
        qint64 stoppedMs = -1;
        QTimer look;
        look.setInterval(1);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (stoppedMs < 0 && !dialog.IsProcessFlagSet())
                stoppedMs = sinceStop.elapsed();
        });
        sinceStop.start();
        look.start();
        Send(dialog, "PUSH-BTN,STOP");
        PumpUntil([&] { return sinceStop.elapsed() >= kAfterStopMs; }, 60.0);
        look.stop();
        flood.Stop();
        std::cout << row.name << ": " << flood.Sent() << " datagrams from " << row.ports
                  << " ports; the process stopped " << stoppedMs << " ms after its stop"
                  << std::endl;
        ASSERT_GE(stoppedMs, 0);
        EXPECT_LE(stoppedMs, kHeardMs);
        // The host's next request is answered.
        QString error;
        QElapsedTimer asking;
        asking.start();
        ASSERT_TRUE(host.sim->Send(QStringLiteral("VXIPGetBeamStatus #%1").arg(kAsked), &error))
            << error.toStdString();
        EXPECT_TRUE(PumpUntil([&] {
            for (const QJsonObject& object : host.received)
                if (object.value(QStringLiteral("class")).toString() ==
                        QStringLiteral("VXIPProcessCompleted") &&
                    object.value(QStringLiteral("request")).toInt() == kAsked)
                    return true;
            return false;
        }));
        std::cout << row.name << ": the host's request was answered after " << asking.elapsed()
                  << " ms" << std::endl;
        EXPECT_LE(asking.elapsed(), kAnsweredMs);
        // What the flood left waiting is handled; the measurement ended once.
        EXPECT_TRUE(
            PumpUntil([&] { return dialog.HandlersInProgress() == 0 && !Box().IsMeasuring(); }));
        EXPECT_EQ(endsHeard() - endsBefore, 1);
    });
}

INSTANTIATE_TEST_SUITE_P(StopInFloods, PanelStopInFloodProgramTest,
                         testing::Values(StopInFloodRow{"NextFrom200Ports",
                                                        "PUSH-BTN,NAVIGATE-NEXT", 200}),
                         [](const testing::TestParamInfo<StopInFloodRow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace panelprogram
