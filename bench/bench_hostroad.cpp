// The host's roads end to end: the program runs in-process on the simulator
// (delays off), signed on to the host emulator's quiet core over loopback,
// which runs on a thread of its own.
// One configure-and-measure of "Single Pt. To VX" with its iterations set to
// N, or of a temporal scan of N points, measures N points; each counts when
// the emulator's core has read its packet. Items per second are points per
// second. Each measurement ends with the tracker's pause, so the senders' own
// share is timed apart; loopback TCP's throughput is the road's physical
// bound. The senders' road also counts the heap allocations each point's
// send makes (a counting C allocator and operator new).
#include "framework/ui/dialogscript.h"
#include "hostsim.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtarget.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/multiptno.h"
#include "peakmemory.h"
#include "support/allocationcount.h"
#include "support/pumpuntil.h"
#include "support/testenv.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QFile>
#include <QTcpSocket>
#include <QThread>
#include <QUdpSocket>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <new>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QString kProfile = QStringLiteral("Single Pt. To VX");

// The host emulator on a thread of its own, as a host is a program of its
// own: its reading of the points is neither the program's time nor the
// program's allocations. What it has read so far is published after each
// packet for the program's thread to look at.
class HostOnItsThread {
public:
    explicit HostOnItsThread(HostSimOptions options) {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        OnHostThread([this, options] {
            m_host = std::make_unique<HostSim>(options, [](const QString&) {});
            QObject::connect(m_host.get(), &HostSim::packetReceived, m_host.get(),
                             [this](const QString& className) { Publish(className); });
            m_listening = m_host->Listen(&m_error);
            m_port = m_host->Port();
        });
    }
    ~HostOnItsThread() {
        OnHostThread([this] { m_host.reset(); });
        m_thread.quit();
        m_thread.wait();
    }

    bool IsListening() const { return m_listening; }
    const QString& Error() const { return m_error; }
    quint16 Port() const { return m_port; }
    bool Send(const QString& line, QString* error) {
        bool sent = false;
        OnHostThread([&] { sent = m_host->Send(line, error); });
        return sent;
    }

    bool IsInterfaceReady() const { return m_interfaceReady.load(std::memory_order_acquire); }
    long long Measurements() const { return m_measurements.load(std::memory_order_acquire); }
    long long PointsReceived() const { return m_points.load(std::memory_order_acquire); }
    // Completions with code 2 (done) or 3 (failed); failures, code 3 alone.
    int Completions() const { return m_completions.load(std::memory_order_acquire); }
    int Failures() const { return m_failures.load(std::memory_order_acquire); }

private:
    template <class Work> void OnHostThread(Work work) {
        QMetaObject::invokeMethod(&m_context, work, Qt::BlockingQueuedConnection);
    }
    void Publish(const QString& className) {
        if (className == QStringLiteral("VXIPMeasurement"))
            m_measurements.fetch_add(1, std::memory_order_release);
        m_points.store(m_host->PointsReceived(), std::memory_order_release);
        m_completions.store(m_host->Completions(2) + m_host->Completions(3),
                            std::memory_order_release);
        m_failures.store(m_host->Completions(3), std::memory_order_release);
        m_interfaceReady.store(m_host->IsInterfaceReady(), std::memory_order_release);
    }

    QThread m_thread;
    QObject m_context;
    std::unique_ptr<HostSim> m_host;
    std::atomic<long long> m_measurements{0};
    std::atomic<long long> m_points{0};
    std::atomic<int> m_completions{0};
    std::atomic<int> m_failures{0};
    std::atomic<bool> m_interfaceReady{false};
    bool m_listening = false;
    QString m_error;
    quint16 m_port = 0;
};

// Runs the program in-process on the simulator, signed on to a quiet host
// emulator over loopback. Once the main window has started, `prepare` readies
// the profile; each timed iteration then sends one configure-and-measure of
// it and waits for its completion and for the host's core to have read
// `points` measured points. Bytes sent per point and the run's peak resident
// set come as counters.
void RunHostRoad(benchmark::State& state, const QString& profileName, int points,
                 const std::function<bool(MeasProfileWrapper&)>& prepare) {
    ResetPeakMemory();
    HostSimOptions options;
    options.code = 43;
    options.collection = QStringLiteral("Part A");
    options.fullName = QStringLiteral("Bench Tracker");
    options.timeoutSeconds = 600.0;
    options.quiet = true;
    HostOnItsThread host(options);
    if (!host.IsListening()) {
        state.SkipWithError(qPrintable(host.Error()));
        return;
    }
    QString error;
    const QString request =
        QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" "
                       "target=\"p1\" profileName=\"%1\" measure=true wait=true")
            .arg(profileName);
    // The main window's broadcasts go to a loopback socket nobody reads.
    QUdpSocket broadcasts;
    broadcasts.bind(QHostAddress::LocalHost, 0);
    CVantorelApp app;
    app.udpServerPort = 0;
    app.udpBroadcastPort = broadcasts.localPort();
    app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);
    qint64 bytesSent = 0;

    DialogScript main(CVantorelDlg::IDD, [&](Dialog& shown) {
        auto& dialog = static_cast<CVantorelDlg&>(shown);
        if (!PumpUntil([&] { return dialog.IsStarted() && host.IsInterfaceReady(); }, 60.0)) {
            state.SkipWithError("the program did not start");
            dialog.CloseAsOperator();
            return;
        }
        if (!prepare(*VantorelApp::Link()->GetProfileStore())) {
            state.SkipWithError("the profile could not be made ready");
            dialog.CloseAsOperator();
            return;
        }
        QTcpSocket* link = app.GetInstrumentObject()->GetQuickSock()->Socket();
        QObject::connect(link, &QTcpSocket::bytesWritten, [&](qint64 n) { bytesSent += n; });
        for (auto _ : state) {
            const int done = host.Completions();
            const long long before = host.PointsReceived();
            bytesSent = 0;
            if (!host.Send(request, &error)) {
                state.SkipWithError(qPrintable(error));
                break;
            }
            PumpUntil([&] { return host.Completions() > done; }, 600.0);
            PumpUntil([&] { return host.PointsReceived() - before >= points; }, 60.0);
            if (host.PointsReceived() - before != points || host.Failures()) {
                const std::string told = "the measurement did not send every point: " +
                                         std::to_string(host.PointsReceived() - before) + " of " +
                                         std::to_string(points) + ", " +
                                         std::to_string(host.Failures()) + " failed";
                state.SkipWithError(told.c_str());
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * points);
        state.counters["bytes_per_point"] = double(bytesSent) / points;
        dialog.CloseAsOperator();
    });
    app.Run({QStringLiteral("--host=127.0.0.1:%1").arg(host.Port()),
             QStringLiteral("--instrument=Tracker"), QStringLiteral("--simulate"),
             QStringLiteral("--init")});
    state.counters["peak_rss_MB"] = PeakMemoryMB();
}

void BM_HostRoadPoints(benchmark::State& state) {
    const int points = int(state.range(0));
    RunHostRoad(state, kProfile, points, [points](MeasProfileWrapper& store) {
        const int index = store.FindProfile(kProfile);
        if (index < 0)
            return false;
        store.profiles[index]->SetIterations(points);
        return true;
    });
}
BENCHMARK(BM_HostRoadPoints)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The senders' share of the road: N points through VXTracker::SendMeasurement
// to the emulator's core over loopback, without the measurement before them.
// The allocations counted are the sending thread's.
void BM_SenderRoadPoints(benchmark::State& state) {
    const int points = int(state.range(0));
    ResetPeakMemory();
    HostSimOptions options;
    options.code = 43;
    options.collection = QStringLiteral("Part A");
    options.quiet = true;
    HostOnItsThread host(options);
    if (!host.IsListening()) {
        state.SkipWithError(qPrintable(host.Error()));
        return;
    }
    CVantorelApp app;
    VXTracker& tracker = *app.GetInstrumentObject();
    tracker.GetCmdLineSocket().ParseCommandLine(
        {QStringLiteral("--host=127.0.0.1:%1").arg(host.Port())});
    if (!tracker.ConnectAndSignOn()) {
        state.SkipWithError("no sign-on");
        return;
    }
    tracker.TakeNames(QStringLiteral("Part A"), QStringLiteral("G1"), QStringLiteral("p1"), false,
                      true);
    // The points go out under the profile the road measures with.
    MeasProfileWrapper& store = *VantorelApp::Link()->GetProfileStore();
    store.EnsureToolbarProfiles();
    QString message;
    if (!store.SetMeasureProfileByName(kProfile, message)) {
        state.SkipWithError(qPrintable(message));
        return;
    }
    Transform probing;
    float radial = 0.0f;
    float planar = 0.0f;
    float temperature = 20.0f;
    float pressure = 760.0f;
    float humidity = 50.0f;
    double rms = 0.00001;
    int rejected = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = host.Measurements();
        const long long allocatedBefore = t_allocations;
        for (int i = 0; i < points; ++i) {
            Vector polar(100.0 + i * 0.001, 30.0, 90.0);
            tracker.SendMeasurement(&tracker, polar, probing, &radial, &planar, &temperature,
                                    &pressure, &humidity, &rms, &rejected, QString(), QString(),
                                    QString(), false, false, true, 0);
        }
        allocations += t_allocations - allocatedBefore;
        PumpUntil([&] { return host.Measurements() - before >= points; }, 60.0);
        if (host.Measurements() - before != points) {
            state.SkipWithError("not every point arrived");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
    state.counters["peak_rss_MB"] = PeakMemoryMB();
    state.counters["allocs/point"] = double(allocations) / double(state.iterations() * points);
}
BENCHMARK(BM_SenderRoadPoints)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const QString kScanProfile = QStringLiteral("Bench Temporal Scan To VX");

// Stores a profile of the target, `scan` ending on its point count, and the
// points sent on, under `name`, in place of any of that name.
bool StoreScanProfile(MeasProfileWrapper& store, const QString& name,
                      std::unique_ptr<MAcquisition> scan, int points) {
    MProfile profile;
    profile.name = name;
    profile.AddPart(std::make_unique<MTarget>());
    scan->name = name;
    scan->startTrigger.SetValue(0);
    scan->stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
    scan->points.SetValue(points);
    scan->pauseAtBeamBreak.SetValue(0);
    profile.AddPart(std::move(scan));
    profile.AddPart(std::make_unique<MSendPoints>());
    store.RemoveMeasureProfileByName(name);
    store.AddAcquisition(*profile.GetAc());
    store.AddProfile(profile);
    return true;
}

// The host's scan road end to end: the simulated tracker's temporal scan of
// N points (stopped by its point count, no pause between samples) through
// the wrapper and the program's result processor, over loopback to the host
// emulator's core, quiet. Each point counts when the core has read its
// packet. The peak resident set of the whole run and the bytes sent per point
// come with it.
void BM_HostScanRoad(benchmark::State& state) {
    const int points = int(state.range(0));
    RunHostRoad(state, kScanProfile, points, [points](MeasProfileWrapper& store) {
        auto scan = std::make_unique<MTemporalScan>();
        scan->sampleRate.SetValue(1000.0);
        return StoreScanProfile(store, kScanProfile, std::move(scan), points);
    });
}
BENCHMARK(BM_HostScanRoad)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

const QString kSpatialProfile = QStringLiteral("Bench Spatial Scan To VX");

// The host's road for a spatial scan without pacing: every sample the
// simulated tracker makes is a point (no increment), at a rate whose pause
// between samples rounds to none, so the scan's one look at the waiting
// events per point is its only wait. Counted as the temporal road is.
void BM_HostSpatialScanRoad(benchmark::State& state) {
    const int points = int(state.range(0));
    RunHostRoad(state, kSpatialProfile, points, [points](MeasProfileWrapper& store) {
        auto scan = std::make_unique<MSpatialScan>();
        scan->SetIncrement(0.0);
        scan->sampleRate.SetValue(1e6);
        // A spatial scan's point count is the cell it shows as "Points".
        scan->samplesPerPt.SetValue(points);
        return StoreScanProfile(store, kSpatialProfile, std::move(scan), points);
    });
}
BENCHMARK(BM_HostSpatialScanRoad)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The physical bound of the road: bytes per second through a loopback TCP
// connection, a thread reading what the caller writes in 64 KB blocks.
void BM_LoopbackTcp(benchmark::State& state) {
    constexpr std::size_t kBlock = 64 * 1024;
    constexpr qint64 kBytes = qint64(1) << 30;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        state.SkipWithError("no loopback listener");
        return;
    }
    const int writer = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(writer, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        ::close(writer);
        ::close(listener);
        state.SkipWithError("no loopback connection");
        return;
    }
    const int reader = ::accept(listener, nullptr, nullptr);
    std::thread drain([reader] {
        std::vector<char> buffer(kBlock);
        while (::read(reader, buffer.data(), buffer.size()) > 0) {
        }
    });
    const std::vector<char> block(kBlock, 'x');
    for (auto _ : state) {
        for (qint64 sent = 0; sent < kBytes;) {
            const ssize_t n = ::write(writer, block.data(), block.size());
            if (n <= 0)
                break;
            sent += n;
        }
    }
    ::close(writer);
    drain.join();
    ::close(reader);
    ::close(listener);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_LoopbackTcp)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
