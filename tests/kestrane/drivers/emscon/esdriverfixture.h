#pragma once
// A driver of each emScon class, as the tracker service creates it, against
// the fake emScon server scripted as a healthy tracker of the driver's kind.
#include "eslinkfixture.h"
#include "eslistpayloads.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"

#include <QtEndian>
#include <optional>

// A callback whose process wait runs until the flag is cleared, as the
// progress dialog's does, or until the test's operator stops it.
class WaitingCallBack : public RecordingCallBack {
public:
    bool operatorStops = false;

    bool WaitForProcessDoneOrUserStop(bool* flag, const QString& title, const QString& prompt,
                                      const QString& status, bool showMeasuring) override {
        RecordingCallBack::WaitForProcessDoneOrUserStop(flag, title, prompt, status, showMeasuring);
        if (operatorStops)
            return false;
        Blocking wait(1000.0, flag, &operatorStops);
        return wait.Wait();
    }
};

// The answers of a tracker that is in order.
struct HealthyTracker {
    qint32 controllerType = 6;
    qint32 laserState = 3;
    qint32 admState = 2;
    qint32 versionMajor = 3, versionMinor = 8, versionBuild = 300;
    qint32 weatherMonitor = 1;
    // The AT9xx status bits: reflector found and distance valid, started,
    // motors on.
    qint32 statusBits = 1 | 2 | 8 | 64;
    qint32 trackerNumber = 391234;
    qint32 trackerState = 2;
    qint32 measurementStatusBits = 0x4000 | 0x8000 | 0x10000;
    qint32 weatherSwitch = 1;
    QString versionText = QStringLiteral("3.1.2");
    // System parameters by id.
    QMap<qint32, qint32> parameters{{10, 0},    {410, 1},   {411, 0},  {450, 1},
                                    {5000, 80}, {5001, 90}, {5002, 2}, {5020, 0}};
};

inline QByteArray SystemStatusPayload(const HealthyTracker& t) {
    return EsWire()
        .Int(0)
        .Int(0)
        .Int(t.laserState)
        .Int(t.admState)
        .Int(t.versionMajor)
        .Int(t.versionMinor)
        .Int(t.versionBuild)
        .Int(t.weatherMonitor)
        .Int(t.statusBits)
        .Int(t.trackerNumber)
        .Data();
}

inline QByteArray SystemSettingsPayload(qint32 weather) {
    return EsWire().Int(weather).Zeros(32).Data();
}

inline QByteArray SystemInformationPayload(qint32 controllerType) {
    return EsWire()
        .Int(1)
        .Int(2)
        .Int(3)
        .Int(4)
        .Int(5)
        .Int(0)
        .Int(controllerType)
        .Int(2)
        .Int(400)
        .Int(73)
        .Data();
}

// The parameter id of a command-121 packet.
inline qint32 ParameterOf(const QByteArray& packet) {
    return qFromLittleEndian<qint32>(packet.constData() + 12);
}

inline void ScriptTracker(FakeEmsconServer& server, const HealthyTracker& t) {
    using Reply = FakeEmsconServer::Reply;
    const auto answer = [](const QByteArray& payload, QList<QByteArray> after = {}) {
        return Reply{true, 0, payload, std::move(after)};
    };
    server.Script(1, answer(SystemStatusPayload(t)));
    server.Script(2, answer(EsWire().Int(t.trackerState).Data()));
    server.Script(21, answer(EsWire().Double(20.5).Double(760.0).Double(45.0).Data()));
    server.Script(46, answer(EsWire().Double(7.62e-05).Int(5000).Int(5).Data()));
    // The AT9xx driver's settings are confirmed by the answer to 48.
    server.Script(47, answer({}, {EsWire::Answer(48, 0, SystemSettingsPayload(t.weatherSwitch))}));
    server.Script(48, answer(SystemSettingsPayload(t.weatherSwitch)));
    server.Script(90, answer(SystemInformationPayload(t.controllerType)));
    server.Script(98, answer(EsWire().Int(1).Data()));
    server.Script(122, answer(EsWire().Int(0).Int(t.measurementStatusBits).Data()));
    server.Script(132, answer(QByteArray(96, '\0')));
    server.Script(138, answer(QByteArray(124, '\0')));
    server.Script(142, answer(EsWire().Text(t.versionText, 32).Data()));
    const QMap<qint32, qint32> parameters = t.parameters;
    server.Respond(121, [parameters](const QByteArray& packet) {
        const qint32 parameter = ParameterOf(packet);
        if (!parameters.contains(parameter))
            return Reply{false, 0, {}, {}};
        return Reply{true, 0, EsWire().Int(parameter).Int(parameters.value(parameter)).Data(), {}};
    });
    ScriptTrackerLists(server);
}

template <typename Driver> class EsDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetQuitMessage();
        AppLog::TakeRecentLines();
        ASSERT_TRUE(server.Listen());
        tracker.controllerType = Driver::kProfile.model == EsModel::at9xx ? 6 : 20;
        driver = std::make_unique<Driver>(&callback);
        driver->SetLinkPort(server.Port());
        driver->SetTrackerIP(QStringLiteral("127.0.0.1"));
    }

    void TearDown() override {
        driver.reset();
        ResetQuitMessage();
    }

    bool IsAT9xx() const { return Driver::kProfile.model == EsModel::at9xx; }
    bool IsAT403() const { return Driver::kProfile.model == EsModel::at403; }
    bool IsAT401() const { return Driver::kProfile.model == EsModel::at401; }

    // Scripts the tracker and starts the driver.
    bool Start() {
        ScriptTracker(server, tracker);
        return driver->StartTracker();
    }

    // The ids the server received from the index on, with the parameter of
    // each command 121 after its id (121.5002).
    QStringList SentFrom(qsizetype first = 0) const {
        QStringList ids;
        for (qsizetype i = first; i < server.received.size(); ++i) {
            const auto& r = server.received[i];
            ids.append(r.commandId == 121 ? QStringLiteral("121.%1").arg(ParameterOf(r.bytes))
                                          : QString::number(r.commandId));
        }
        return ids;
    }

    QStringList ArgsOf(const char* name) const {
        QStringList all;
        for (const auto& call : callback.CallsOf(QString::fromUtf8(name)))
            all.append(call.args.join(QLatin1Char('|')));
        return all;
    }

    FakeEmsconServer server;
    HealthyTracker tracker;
    WaitingCallBack callback;
    MessageBoxScript boxes;
    std::unique_ptr<Driver> driver;
    // The driver whose link the clock watches, when not the fixture's.
    RuvavESBase* linked = nullptr;
    LinkClock clock{[this] {
        RuvavESBase* watched = linked ? linked : driver.get();
        return SocketQuiet(server.Client()) &&
               (!watched || !watched->GetSocket() || SocketQuiet(watched->GetSocket()->Handle()));
    }};
};

// The tracker service of a tracker type linked to the fake server, scripted
// as a healthy tracker with the controller given; the link's clock runs
// while both ends are quiet. The caller starts the tracker.
class EsFacadeOnFakeServer {
public:
    void Link(int trackerType, qint32 controllerType) {
        ASSERT_TRUE(server.Listen());
        ScriptTracker(server, HealthyTracker{.controllerType = controllerType});
        ASSERT_TRUE(box.SetTrackerType(trackerType));
        driver = dynamic_cast<RuvavESBase*>(box.GetTrackerWrapper()->GetDriver());
        ASSERT_NE(driver, nullptr);
        driver->SetLinkPort(server.Port());
        driver->SetTrackerIP(QStringLiteral("127.0.0.1"));
        clock.emplace([this] {
            return SocketQuiet(server.Client()) &&
                   (!driver->GetSocket() || SocketQuiet(driver->GetSocket()->Handle()));
        });
    }

    FakeEmsconServer server;
    TkrUserBox box;
    RuvavESBase* driver = nullptr;
    std::optional<LinkClock> clock;
};
