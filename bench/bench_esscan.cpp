// A streamed temporal scan of the AT9xx emScon driver over loopback: the fake
// server streams multi-result packets and the driver hands the points to the
// tracker service through its data-ready message. Counts the points per
// second that reach the service; a tracker streams about a thousand.
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/tkrstatus.h"
#include "kestrane/drivers/emscon/ruvaveslowlevel.h"
#include "support/emscon/fakeemsconserver.h"
#include "support/kestrane/recordingcallback.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <numbers>

namespace {

constexpr int kRecordsPerPacket = 100;
constexpr int kPacketsPerRound = 100;

// The tracker service's side: takes every delivered set, as the wrapper does.
class CountingCallBack : public RecordingCallBack {
public:
    bool OnDataReady(TkrDataSet& points) override {
        delivered += points.GetSize();
        points.Clear();
        return true;
    }
    qint64 delivered = 0;
};

QByteArray MultiPacket(int first) {
    EsWire body;
    body.Int(0).Int(kRecordsPerPacket).Zeros(8).Double(20.0).Double(760.0).Double(45.0);
    for (int k = 0; k < kRecordsPerPacket; ++k) {
        const int n = first + k;
        body.Int(0).Int(n / 1000).Int((n % 1000) * 1000);
        body.Double(0.001 * k).Double(std::numbers::pi / 2.0).Double(3.0 + 0.0001 * k);
    }
    return EsWire::Packet(3, body.Data());
}

bool PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

void BM_StreamedTemporalScan(benchmark::State& state) {
    FakeEmsconServer server;
    if (!server.Listen()) {
        state.SkipWithError("no port");
        return;
    }
    // The mode is set once the server reports it.
    server.Script(24, FakeEmsconServer::Reply{true, 0, {}, {EsWire::StatusChange(17)}});
    CountingCallBack callback;
    RuvavESLowLevel driver(&callback);
    driver.SetLinkPort(server.Port());
    driver.SetTrackerIP(QStringLiteral("127.0.0.1"));
    // Connects, then stops at the start-up's first stop check.
    driver.stopFlag = true;
    driver.StartTracker();
    driver.stopFlag = false;
    if (!driver.GetSocket() || !PumpUntil([&] { return server.HasClient(); })) {
        state.SkipWithError("no connection");
        return;
    }
    TkrStatus& status = driver.GetTkrStatus();
    status.started = true;
    status.validDistance = true;
    status.onRetro = true;
    dynamic_cast<RuvavESStatus&>(status).ready = true;
    if (!driver.MeasureTemporalScan(1000.0, 0, 0, false)) {
        state.SkipWithError("the scan did not start");
        return;
    }
    QByteArray round;
    for (int p = 0; p < kPacketsPerRound; ++p)
        round += MultiPacket(p * kRecordsPerPacket);
    const qint64 perRound = qint64(kPacketsPerRound) * kRecordsPerPacket;
    qint64 points = 0;
    for (auto _ : state) {
        const qint64 target = callback.delivered + perRound;
        server.Send(round);
        if (!PumpUntil([&] { return callback.delivered >= target; })) {
            state.SkipWithError("points went missing");
            break;
        }
        points += perRound;
    }
    state.counters["points/s"] = benchmark::Counter(double(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamedTemporalScan)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
