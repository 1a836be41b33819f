// Pause and resume through the progress dialog's own button on the drivers
// that reach an instrument: the emScon driver on a fake emScon server and
// the LMF families on their simulated trackers. A discrete point paused
// during its samples is measured once it is resumed, whenever the resume
// comes: one point, the request ends 2, and the instrument is started once
// after the resume, never while it still measures for the paused loop. A
// temporal scan goes on after the resume as one stream at its rate.
#include "hostrequesttestkit.h"
#include "kestrane/drivers/emscon/escodec.h"
#include "kestrane/drivers/emscon/esmeasurementmodes.h"
#include "kestrane/drivers/emscon/ruvaveslowlevel.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/multiptno.h"
#include "progresspause.h"
#include "support/emscon/eshealthytracker.h"
#include "support/emscon/esresultpackets.h"
#include "support/socketquiet.h"
#include "support/virtualclock.h"
#include "ulvo/hostlink/vxinstbase.h"
#include "vendor/lmf/simtracker.h"

#include <QtEndian>
#include <memory>
#include <tuple>

using namespace apptest;

namespace {

// The point's samples: 50 at 50 Hz, one second of the instrument's time.
constexpr int kSamples = 50;
constexpr double kRateHz = 50.0;

// What stands behind the driver, watched from the instrument's side.
class InstrumentPeer {
public:
    virtual ~InstrumentPeer() = default;
    // How many times faster than real time the clock may run.
    virtual quint32 ClockRatio() const { return 10; }
    // Sets the clock's holds, before the program starts.
    virtual void Watch(VirtualClock&) {}
    // The driver of the family takes its place, inside the program.
    virtual bool Attach() { return true; }
    virtual void OnTick(quint32) {}
    // The measurements the instrument was started for so far.
    virtual int Starts() const = 0;
    // Starts that came while the instrument still measured.
    virtual int StartsWhileMeasuring() const { return 0; }
    // Whether the instrument is in the middle of the point's samples.
    virtual bool MidPoint(quint32 now) = 0;
};

// A simulated LMF tracker: the reflector rests 5 m ahead; the tracker
// refuses a start while it measures. Its stationary point lasts longer
// than a process waits for an ended loop to leave the driver, as a precise
// point may: the old loop has to leave at its end, not when its point
// comes.
class LmfPeer : public InstrumentPeer {
public:
    static constexpr quint32 kStationaryMs = 8000;

    explicit LmfPeer(const char* simulator) {
        lmf::SimTracker::ResetAll();
        m_sim = lmf::SimTracker::Find(QString::fromLatin1(simulator));
        m_sim->PlaceTarget(0.0, 90.0, 5.0);
        m_sim->SetDuration(QStringLiteral("PositionTo"), 200);
        m_sim->SetDuration(QStringLiteral("TargetSearch"), 200);
        for (const char* accuracy : {"StationaryPrecise", "StationaryStandard", "StationaryFast"})
            m_sim->SetDuration(QString::fromLatin1(accuracy), kStationaryMs);
    }
    ~LmfPeer() override { lmf::SimTracker::ResetAll(); }

    int Starts() const override {
        return int(m_sim->Log().count(QStringLiteral("LmfMeasurement.StartMeasurement")));
    }
    // The tracker refuses such a start; the driver must not have asked.
    int StartsWhileMeasuring() const override {
        int starts = 0;
        bool measuring = false;
        for (const QString& call : m_sim->Log()) {
            if (call == QStringLiteral("LmfMeasurement.StartMeasurement")) {
                starts += measuring ? 1 : 0;
                measuring = true;
            } else if (call == QStringLiteral("LmfMeasurement.StopMeasurement")) {
                measuring = false;
            }
        }
        return starts;
    }
    bool MidPoint(quint32 now) override {
        if (Starts() == 0)
            return false;
        if (!m_startSeen)
            m_startSeen = now;
        return now - *m_startSeen >= 200;
    }

private:
    std::shared_ptr<lmf::SimTracker> m_sim;
    std::optional<quint32> m_startSeen;
};

// A fake emScon server answering as a healthy AT9xx: a timed measurement
// sends one record each interval of the clock from its start to its stop.
class EmsconPeer : public InstrumentPeer {
public:
    EmsconPeer() {
        using Reply = FakeEmsconServer::Reply;
        m_listening = m_server.Listen();
        ScriptTracker(m_server, HealthyTracker{});
        const auto fieldAt = [](const QByteArray& packet, int offset) {
            return qFromLittleEndian<qint32>(packet.constData() + offset);
        };
        m_server.Respond(EsCodec::cmdSetMeasurementMode, [this, fieldAt](const QByteArray& p) {
            m_mode = fieldAt(p, 12);
            return Reply{true, 0, {}, {EsWire::StatusChange(17)}};
        });
        m_server.Respond(EsCodec::cmdSetContinuousTimeParameters,
                         [this, fieldAt](const QByteArray& p) {
                             m_intervalMs = quint32(std::max(fieldAt(p, 12), 1));
                             return Reply{true, 0, {}, {}};
                         });
        m_server.Respond(EsCodec::cmdStartMeasurement, [this](const QByteArray&) {
            ++m_starts;
            if (m_measuring)
                ++m_startsWhileMeasuring;
            m_measuring = m_mode == EsMeasurementModes::kModeContinuousTime;
            m_sentSinceStart = 0;
            m_due = Clock::GetTickCount() + m_intervalMs;
            return Reply{true, 0, {}, {}};
        });
        m_server.Respond(EsCodec::cmdStopMeasurement, [this](const QByteArray&) {
            m_measuring = false;
            return Reply{true, 0, {}, {}};
        });
    }

    void Watch(VirtualClock& clock) override {
        // The server answers on the program's thread, but a loaded machine
        // may hold the bytes on the loopback for longer than a wait lasts.
        clock.HoldWhile([this] { return LinkBusy() ? 1u : 0u; }, 5000);
    }
    bool Attach() override {
        if (!m_listening)
            return false;
        TrackerWrapper& wrapper = *VantorelApp::TrackerService()->GetTrackerWrapper();
        const bool replaced = wrapper.ReplaceDriver(
            [this](TrackerLLCallBack* callback) {
                m_driver = new RuvavESLowLevel(callback);
                m_driver->SetLinkPort(m_server.Port());
                m_driver->SetTrackerIP(QStringLiteral("127.0.0.1"));
                return m_driver;
            },
            wrapper.GetTrackerType());
        return replaced && m_driver->StartTracker();
    }
    void OnTick(quint32 now) override {
        if (!m_measuring || qint32(now - m_due) < 0)
            return;
        m_server.Send(EsResults::Multi(3, {EsResults::Record{}}));
        ++m_sentSinceStart;
        m_due = now + m_intervalMs;
    }
    int Starts() const override { return m_starts; }
    int StartsWhileMeasuring() const override { return m_startsWhileMeasuring; }
    bool MidPoint(quint32) override { return m_measuring && m_sentSinceStart >= kSamples / 5; }

private:
    bool LinkBusy() const {
        return !SocketQuiet(m_server.Client()) ||
               (m_driver && m_driver->GetSocket() && !SocketQuiet(m_driver->GetSocket()->Handle()));
    }

    FakeEmsconServer m_server;
    bool m_listening = false;
    RuvavESLowLevel* m_driver = nullptr;
    qint32 m_mode = EsMeasurementModes::kModeStationary;
    quint32 m_intervalMs = 20;
    bool m_measuring = false;
    int m_starts = 0;
    int m_startsWhileMeasuring = 0;
    int m_sentSinceStart = 0;
    quint32 m_due = 0;
};

enum class PeerKind { lmf, emscon };

struct PointFamily {
    const char* name;
    int hostCode;
    PeerKind peer;
    const char* lmfSimulator = nullptr;
};

// gtest prints a row by its name.
void PrintTo(const PointFamily& family, std::ostream* out) {
    *out << family.name;
}

int HostCodeOfType(int trackerType) {
    for (int code = 0; code < 1000; ++code) {
        const SignOnDecision decision = DecodeSignOnCode(code);
        if (decision.trackerType == trackerType && decision.refusal == SignOnRefusal::None)
            return code;
    }
    return -1;
}

std::unique_ptr<InstrumentPeer> MakePeer(const PointFamily& family) {
    switch (family.peer) {
    case PeerKind::lmf:
        return std::make_unique<LmfPeer>(family.lmfSimulator);
    case PeerKind::emscon:
        return std::make_unique<EmsconPeer>();
    }
    return nullptr;
}

class DriverPausedPointTest
    : public HostRequestTest,
      public ::testing::WithParamInterface<std::tuple<PointFamily, quint32>> {
protected:
    DriverPausedPointTest() { MultiPtNO::ForgetLastSendTime(); }

    static void UsePointProfile() {
        auto point = std::make_unique<MSinglePt>();
        point->sampleOnController.SetValue(false);
        point->samplesPerPt.SetValue(kSamples);
        point->points.SetValue(1);
        point->sampleRate.SetValue(kRateHz);
        point->startTrigger.SetValue(0);
        point->delayBeforeMeas.SetValue(0.0);
        UseProfile(QStringLiteral("Paused Point"), std::move(point),
                   std::make_unique<MSendPoints>());
    }
};

TEST_P(DriverPausedPointTest, APointPausedDuringItsSamplesIsMeasuredOnceResumed) {
    const auto& [family, resumeAfterMs] = GetParam();
    ASSERT_GE(family.hostCode, 0);
    const std::unique_ptr<InstrumentPeer> peer = MakePeer(family);
    VirtualClock clock(1, Clock::GetTickCount());
    clock.LimitRate(peer->ClockRatio());
    peer->Watch(clock);
    clock.onTick = [this, &peer](quint32 now) {
        if (host && now % VXInstBase::kHeartbeatPeriodMs == 0)
            host->sim->SendHeartbeat();
        peer->OnTick(now);
    };
    RunProgram({.hostCode = family.hostCode}, [&](CVantorelDlg&) {
        ASSERT_TRUE(peer->Attach());
        UsePointProfile();
        const int startsBefore = peer->Starts();
        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil(
            [&] {
                const QWidget* pause = ProgressPauseButton();
                return peer->MidPoint(clock.Now()) && pause && pause->isVisible() &&
                       pause->isEnabled();
            },
            60.0));
        ASSERT_EQ(peer->Starts() - startsBefore, 1);
        ASSERT_TRUE(PressProgressPause());
        // 0: "Resume [F4]" in the same pass of the loop as the pause.
        if (resumeAfterMs > 0) {
            ASSERT_TRUE(PumpUntil([] { return RunningProcess() && RunningProcess()->IsPaused(); }));
            const quint32 until = clock.Now() + resumeAfterMs;
            ASSERT_TRUE(PumpUntil([&] { return clock.Now() >= until; }, 60.0));
        }
        const int startsAtResume = peer->Starts();
        ASSERT_TRUE(PressProgressPause());
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        CatchUpWithProgram();
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(host->sim->Delivered(HostSim::Delivery::points), 1u);
        EXPECT_EQ(peer->Starts() - startsAtResume, 1);
        EXPECT_EQ(peer->StartsWhileMeasuring(), 0);
        EXPECT_TRUE(OpenRequests().isEmpty()) << OpenRequests().join(' ').toStdString();
    });
}

const PointFamily kPointFamilies[] = {
    {"emScon", HostCodeOfType(kTypeEmScon), PeerKind::emscon},
    {"AT500", 207, PeerKind::lmf, "at500simulator"},
    {"AT9x0", 154, PeerKind::lmf, "AT960Simulator"},
    {"ATSL", 182, PeerKind::lmf, "ats800simulator"},
};

INSTANTIATE_TEST_SUITE_P(
    Families, DriverPausedPointTest,
    ::testing::Combine(::testing::ValuesIn(kPointFamilies), ::testing::Values(0u, 150u, 1500u)),
    [](const ::testing::TestParamInfo<std::tuple<PointFamily, quint32>>& info) {
        return std::string(std::get<0>(info.param).name) + "ResumedAfter" +
               std::to_string(std::get<1>(info.param)) + "ms";
    });

// A temporal scan streams on the instrument itself: the emScon server and
// the simulated LMF trackers send its points until the driver stops it.
// Paused and resumed in one pass or 200 ms apart, the instrument is
// started once after the resume, never while its stream still runs, and
// the host's points come at the rate they came before.
constexpr double kScanRateHz = 20.0;
// Clock time each side of the interruption over which the rate is taken.
constexpr quint32 kRateWindowMs = 2000;

class DriverScanResumeTest
    : public HostRequestTest,
      public ::testing::WithParamInterface<std::tuple<PointFamily, quint32>> {
protected:
    DriverScanResumeTest() { MultiPtNO::ForgetLastSendTime(); }

    static void UseScanProfile() {
        auto scan = std::make_unique<MTemporalScan>();
        scan->sampleRate.SetValue(kScanRateHz);
        scan->stopTrigger.SetValue(MultiPtNO::kStopOnBeamBreak);
        scan->pauseAtBeamBreak.SetValue(false);
        scan->stableRecovery.SetValue(false);
        scan->startTrigger.SetValue(0);
        scan->delayBeforeMeas.SetValue(0.0);
        UseProfile(QStringLiteral("Paused Scan"), std::move(scan), std::make_unique<MSendPoints>());
    }
    quint64 HostPoints() const { return host->sim->Delivered(HostSim::Delivery::points); }
};

TEST_P(DriverScanResumeTest, OneStreamGoesOnAtItsRateAfterTheResume) {
    const auto& [family, resumeAfterMs] = GetParam();
    ASSERT_GE(family.hostCode, 0);
    const std::unique_ptr<InstrumentPeer> peer = MakePeer(family);
    VirtualClock clock(1, Clock::GetTickCount());
    clock.LimitRate(peer->ClockRatio());
    peer->Watch(clock);
    clock.onTick = [this, &peer](quint32 now) {
        if (host && now % VXInstBase::kHeartbeatPeriodMs == 0)
            host->sim->SendHeartbeat();
        peer->OnTick(now);
    };
    RunProgram({.hostCode = family.hostCode}, [&](CVantorelDlg&) {
        ASSERT_TRUE(peer->Attach());
        UseScanProfile();
        // The rate is taken on the clock while the points cross real sockets
        // to the host: at real time, what is still under way when a window
        // closes is a small part of it, however loaded the machine is.
        clock.LimitRate(1);
        const auto pumpFor = [&](quint32 ms) {
            const quint32 until = clock.Now() + ms;
            return PumpUntil([&] { return clock.Now() >= until; }, 60.0);
        };
        const int request = SendRequest(QStringLiteral("VXIPInstrumentAction actionCode=0"));
        ASSERT_TRUE(PumpUntil([&] { return HostPoints() > 0; }, 60.0));
        const quint64 firstPoints = HostPoints();
        const quint32 firstAt = clock.Now();
        ASSERT_TRUE(pumpFor(kRateWindowMs));
        const double before = double(HostPoints() - firstPoints) / (clock.Now() - firstAt);

        ASSERT_TRUE(PressProgressPause());
        // 0: "Resume [F4]" in the same pass of the loop as the pause.
        if (resumeAfterMs > 0) {
            ASSERT_TRUE(PumpUntil([] { return RunningProcess() && RunningProcess()->IsPaused(); }));
            ASSERT_TRUE(pumpFor(resumeAfterMs));
        }
        const int startsAtResume = peer->Starts();
        ASSERT_TRUE(PressProgressPause());
        ASSERT_TRUE(PumpUntil([] { return RunningProcess() && !RunningProcess()->IsPaused(); }));
        // The rate is taken from the first point after the resume.
        const quint64 resumedFrom = HostPoints();
        ASSERT_TRUE(PumpUntil([&] { return HostPoints() > resumedFrom; }, 60.0));
        const quint64 resumedPoints = HostPoints();
        const quint32 resumedAt = clock.Now();
        ASSERT_TRUE(pumpFor(kRateWindowMs));
        const double after = double(HostPoints() - resumedPoints) / (clock.Now() - resumedAt);

        QString error;
        EXPECT_TRUE(host->sim->Send(QStringLiteral("VXIPMPMultiMeasure stop=true"), &error))
            << error.toStdString();
        ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(request).isEmpty(); }, 60.0));
        CatchUpWithProgram();
        EXPECT_EQ(CompletionOf(request), QStringLiteral("MeasurementDone 2"));
        EXPECT_EQ(peer->Starts() - startsAtResume, 1);
        EXPECT_EQ(peer->StartsWhileMeasuring(), 0);
        ASSERT_GT(before, 0.0);
        EXPECT_NEAR(after / before, 1.0, 0.2)
            << "before " << before * 1000.0 << "/s, after " << after * 1000.0 << "/s";
        EXPECT_TRUE(OpenRequests().isEmpty()) << OpenRequests().join(' ').toStdString();
    });
}

const PointFamily kScanFamilies[] = {
    {"emScon", HostCodeOfType(kTypeEmScon), PeerKind::emscon},
    {"AT500", 207, PeerKind::lmf, "at500simulator"},
    {"AT9x0", 154, PeerKind::lmf, "AT960Simulator"},
};

INSTANTIATE_TEST_SUITE_P(
    Families, DriverScanResumeTest,
    ::testing::Combine(::testing::ValuesIn(kScanFamilies), ::testing::Values(0u, 200u)),
    [](const ::testing::TestParamInfo<std::tuple<PointFamily, quint32>>& info) {
        return std::string(std::get<0>(info.param).name) + "ResumedAfter" +
               std::to_string(std::get<1>(info.param)) + "ms";
    });

} // namespace
