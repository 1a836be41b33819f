#pragma once
// A driver of each emScon class, as the tracker service creates it, against
// the fake emScon server scripted as a healthy tracker of the driver's kind.
#include "eslinkfixture.h"
#include "framework/ui/messagebox.h"
#include "framework/ui/quitmessage.h"
#include "framework/waits.h"
#include "kestrane/core/tkrsysteminfo.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/emscon/eshealthytracker.h"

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
