// The host's road end to end: the program runs in-process on the simulator
// (delays off), signed on to the host emulator over loopback; one
// configure-and-measure of "Single Pt. To VX" with its iterations set to N
// measures N points, and each counts when the emulator's core has read its
// packet. Items per second are points per second. The profile's samples come
// at its sample rate and each measurement ends with the tracker's pause, so
// the senders' own share is timed apart.
#include "framework/ui/dialogscript.h"
#include "hostsim.h"
#include "kestrane/model/mprofile.h"
#include "support/pumpuntil.h"
#include "support/testenv.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QUdpSocket>
#include <benchmark/benchmark.h>

namespace {

const QString kProfile = QStringLiteral("Single Pt. To VX");

void BM_HostRoadPoints(benchmark::State& state) {
    const int points = int(state.range(0));
    HostSimOptions options;
    options.code = 43;
    options.collection = QStringLiteral("Part A");
    options.fullName = QStringLiteral("Bench Tracker");
    options.timeoutSeconds = 600.0;
    HostSim host(options, [](const QString&) {});
    int received = 0;
    QObject::connect(&host, &HostSim::packetReceived, [&](const QString& className) {
        if (className == QStringLiteral("VXIPMeasurement"))
            ++received;
    });
    QString error;
    if (!host.Listen(&error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    const QString request =
        QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Part A\" group=\"G1\" "
                       "target=\"p1\" profileName=\"%1\" measure=true wait=true")
            .arg(kProfile);

    DialogScript main(CVantorelDlg::IDD, [&](Dialog& shown) {
        auto& dialog = static_cast<CVantorelDlg&>(shown);
        if (!PumpUntil([&] { return dialog.IsStarted() && host.IsInterfaceReady(); }, 60.0)) {
            state.SkipWithError("the program did not start");
            dialog.CloseAsOperator();
            return;
        }
        MeasProfileWrapper& store = *VantorelApp::Link()->GetProfileStore();
        const int index = store.FindProfile(kProfile);
        if (index < 0) {
            state.SkipWithError("no \"Single Pt. To VX\" profile");
            dialog.CloseAsOperator();
            return;
        }
        store.profiles[index]->SetIterations(points);
        for (auto _ : state) {
            const int done = host.Completions(2) + host.Completions(3);
            const int before = received;
            if (!host.Send(request, &error)) {
                state.SkipWithError(qPrintable(error));
                break;
            }
            PumpUntil([&] { return host.Completions(2) + host.Completions(3) > done; }, 600.0);
            PumpUntil([&] { return received - before >= points; }, 60.0);
            if (received - before != points || host.Completions(3)) {
                state.SkipWithError("the measurement did not send every point");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations() * points);
        dialog.CloseAsOperator();
    });
    // The main window's broadcasts go to a loopback socket nobody reads.
    QUdpSocket broadcasts;
    broadcasts.bind(QHostAddress::LocalHost, 0);
    CVantorelApp app;
    app.udpServerPort = 0;
    app.udpBroadcastPort = broadcasts.localPort();
    app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);
    app.Run({QStringLiteral("--host=127.0.0.1:%1").arg(host.Port()),
             QStringLiteral("--instrument=Tracker"), QStringLiteral("--simulate"),
             QStringLiteral("--init")});
}
BENCHMARK(BM_HostRoadPoints)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

// The senders' share of the road: N points through VXTracker::SendMeasurement
// to the emulator's core over loopback, without the measurement before them.
void BM_SenderRoadPoints(benchmark::State& state) {
    const int points = int(state.range(0));
    HostSimOptions options;
    options.code = 43;
    options.collection = QStringLiteral("Part A");
    HostSim host(options, [](const QString&) {});
    int received = 0;
    QObject::connect(&host, &HostSim::packetReceived, [&](const QString& className) {
        if (className == QStringLiteral("VXIPMeasurement"))
            ++received;
    });
    QString error;
    if (!host.Listen(&error)) {
        state.SkipWithError(qPrintable(error));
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
    for (auto _ : state) {
        const int before = received;
        for (int i = 0; i < points; ++i) {
            Vector polar(100.0 + i * 0.001, 30.0, 90.0);
            tracker.SendMeasurement(&tracker, polar, probing, &radial, &planar, &temperature,
                                    &pressure, &humidity, &rms, &rejected, QString(), QString(),
                                    QString(), false, false, true, 0);
        }
        PumpUntil([&] { return received - before >= points; }, 60.0);
        if (received - before != points) {
            state.SkipWithError("not every point arrived");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * points);
}
BENCHMARK(BM_SenderRoadPoints)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
