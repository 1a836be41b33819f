// The line scanner's road end to end: the program runs in-process on the
// simulated ATS-L (its region takes 100 ms), signed on to the host emulator's
// quiet core over loopback; one configure-and-measure of an area scan over
// square regions sends its points to the host in stripe clouds. Reports the
// points the tracker measured and those that reached the host, the time from
// the request to the first stripe at the host, that time beyond the scan's
// own waits (the 0.75 s estimate pause and the 0.1 s settle before the
// start), points per second from the first stripe to the last, and the
// run's peak resident set. The stand-in delivers a region's points within
// its fixed time, so its own cap, the points of a region per region time, is
// reported beside the road's rate: a plan that measures fewer points shows
// as a lower cap, not as a slower road. Each square lies 5 m out on a
// diagonal, clear of the tracker's zero direction, with points and lines a
// centimetre apart; the stand-in thins such a region to its most points of
// a shape, 2.5 10^5, so four regions measure 10^6.
#include "framework/ui/dialogscript.h"
#include "hostsim.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mtarget.h"
#include "peakmemory.h"
#include "support/pumpuntil.h"
#include "support/testenv.h"
#include "ulvo/vector.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/signoncodes.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vendor/lmf/simstate.h"
#include "vendor/lmf/simtracker.h"

#include <QElapsedTimer>
#include <QFile>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

const QString kProfile = QStringLiteral("Bench Square Cloud");
constexpr double kScanWaitsMs = 750.0 + 100.0;
constexpr double kMetresPerInch = 0.0254;
// The simulated region's fixed time.
constexpr quint32 kRegionMs = 100;
constexpr double kSpacingMetres = 0.01;

// The first host code that signs on an ATS-L.
int AtslHostCode() {
    for (int code = 0; code < 1000; ++code)
        if (DecodeSignOnCode(code).trackerType == kTypeATSL)
            return code;
    return -1;
}

// An area scan of `count` regions, squares `side` inches across 5 m out, the
// first on the diagonal between +X and +Y and each next a quarter turn on,
// whose points go to the host in stripe clouds.
void AddSquaresProfile(MeasProfileWrapper& store, double side, int count) {
    MProfile profile;
    profile.name = kProfile;
    profile.AddPart(std::make_unique<MTarget>());
    auto area = std::make_unique<MAreaScan>();
    area->name = kProfile;
    const double out = 5.0 / kMetresPerInch;
    for (int i = 0; i < count; ++i) {
        ScanRegion& region = area->scanRegions.AddRegion();
        region.pointSpacing = kSpacingMetres;
        region.lineSpacing = kSpacingMetres;
        ScanPerimeter& perimeter = region.AddPerimeter();
        const double direction = (45.0 + 90.0 * i) * std::acos(-1.0) / 180.0;
        const double c = std::cos(direction), s = std::sin(direction);
        // Around the square: across its face (-s, c), then up.
        for (const double across : {-side / 2, side / 2})
            for (const double up : {-side / 2, side / 2}) {
                const double z = across < 0 ? up : -up;
                perimeter.points.Add(Vector(out * c - across * s, out * s + across * c, z));
            }
    }
    profile.AddPart(std::move(area));
    profile.AddPart(std::make_unique<MSendCloudPts>());
    store.RemoveMeasureProfileByName(kProfile);
    store.AddAcquisition(*profile.GetAc());
    store.AddProfile(profile);
}

// Arguments: the squares' side in inches; how many squares.
void BM_StripeRoad(benchmark::State& state) {
    ResetPeakMemory();
    lmf::SimTracker::ResetAll();
    const auto tracker = lmf::SimTracker::Find(QStringLiteral("ats800simulator"));
    const int code = AtslHostCode();
    if (!tracker || code < 0) {
        state.SkipWithError("no simulated ATS-L");
        return;
    }
    tracker->SetRecording(false);
    tracker->SetDuration(QStringLiteral("AreaScanRegion"), kRegionMs);
    tracker->PlaceTarget(0.0, 90.0, 5.0);

    HostSimOptions options;
    options.code = WORD(code);
    options.collection = QStringLiteral("Part A");
    options.fullName = QStringLiteral("Bench Tracker");
    options.timeoutSeconds = 600.0;
    options.quiet = true;
    HostSim host(options, [](const QString&) {});
    QString error;
    if (!host.Listen(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const auto stripePoints = [&host] {
        return qint64(host.Delivered(HostSim::Delivery::stripePoints));
    };
    QElapsedTimer clock;
    qint64 firstStripeNs = -1;
    qint64 lastStripeNs = -1;
    qint64 pointsBefore = 0;
    // A stripe counts when its points have reached the host.
    QObject::connect(&host, &HostSim::packetReceived, [&](const QString& className) {
        if (className != QStringLiteral("VXIPScanStripeCloudE57") || stripePoints() == pointsBefore)
            return;
        lastStripeNs = clock.nsecsElapsed();
        if (firstStripeNs < 0)
            firstStripeNs = lastStripeNs;
    });
    const QString request =
        QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"Square\" "
                       "profileName=\"%1\" measure=true wait=true")
            .arg(kProfile);
    QUdpSocket broadcasts;
    broadcasts.bind(QHostAddress::LocalHost, 0);
    CVantorelApp app;
    app.udpServerPort = 0;
    app.udpBroadcastPort = broadcasts.localPort();
    app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);

    double firstMs = 0.0;
    double spanSeconds = 0.0;
    qint64 points = 0;
    quint64 measuredPoints = 0;
    DialogScript main(CVantorelDlg::IDD, [&](Dialog& shown) {
        auto& dialog = static_cast<CVantorelDlg&>(shown);
        if (!PumpUntil([&] { return dialog.IsStarted() && host.IsInterfaceReady(); }, 60.0)) {
            state.SkipWithError("the program did not start");
            dialog.CloseAsOperator();
            return;
        }
        AddSquaresProfile(*VantorelApp::Link()->GetProfileStore(), double(state.range(0)),
                          int(state.range(1)));
        for (auto _ : state) {
            const int done = host.Completions(2) + host.Completions(3);
            const qint64 before = stripePoints();
            pointsBefore = before;
            const quint64 measuredBefore = tracker->State()->scanPointsDelivered;
            firstStripeNs = lastStripeNs = -1;
            clock.start();
            if (!host.Send(request, &error)) {
                state.SkipWithError(qPrintable(error));
                break;
            }
            PumpUntil([&] { return host.Completions(2) + host.Completions(3) > done; }, 600.0);
            const quint64 measured = tracker->State()->scanPointsDelivered - measuredBefore;
            PumpUntil([&] { return quint64(stripePoints() - before) >= measured; }, 60.0);
            if (host.Completions(3) || firstStripeNs < 0 || stripePoints() == before) {
                state.SkipWithError("the scan did not reach the host");
                break;
            }
            firstMs += double(firstStripeNs) / 1e6;
            spanSeconds += double(lastStripeNs - firstStripeNs) / 1e9;
            points += stripePoints() - before;
            measuredPoints += measured;
        }
        dialog.CloseAsOperator();
    });
    app.Run({QStringLiteral("--host=127.0.0.1:%1").arg(host.Port()),
             QStringLiteral("--instrument=Tracker"), QStringLiteral("--simulate"),
             QStringLiteral("--init")});
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    const double rate = spanSeconds > 0 ? double(points) / spanSeconds : 0.0;
    // No road can pass the region's points faster than the stand-in measures
    // them.
    const double perRegion = double(measuredPoints) / runs / double(state.range(1));
    const double cap = perRegion / (kRegionMs / 1000.0);
    state.counters["measured"] = double(measuredPoints) / runs;
    state.counters["points"] = double(points) / runs;
    state.counters["first_stripe_ms"] = firstMs / runs;
    state.counters["beyond_waits_ms"] = firstMs / runs - kScanWaitsMs;
    state.counters["stripe_points_per_s"] = rate;
    state.counters["cap_points_per_s"] = cap;
    state.counters["of_cap"] = cap > 0 ? rate / cap : 0.0;
    state.counters["peak_rss_MB"] = PeakMemoryMB();
    lmf::SimTracker::ResetAll();
}
BENCHMARK(BM_StripeRoad)
    ->Args({200, 1})
    ->Args({200, 4})
    ->ArgNames({"side", "regions"})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
