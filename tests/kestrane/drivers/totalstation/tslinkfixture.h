#pragma once
// A total-station driver on a fake GeoCOM station over TCP or a
// pseudo-terminal, reporting to a recording callback, on a test clock.
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "support/geocom/fakegeocomstation.h"
#include "support/kestrane/recordingcallback.h"
#include "support/serialportmap.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

// Records the thread each hand-over of points arrives on.
class ThreadRecordingCallBack : public RecordingCallBack {
public:
    bool OnDataReady(TkrDataSet& points) override {
        dataReadyThreads.append(QThread::currentThread());
        lastPoints = points;
        return RecordingCallBack::OnDataReady(points);
    }

    QList<QThread*> dataReadyThreads;
    TkrDataSet lastPoints;
};

// The serial port number the pseudo-terminal stands for.
inline constexpr int kStationPort = 3;

// The answers a healthy station gives at connect time.
inline void ScriptHealthyStation(FakeGeoComStation& station) {
    using Station = FakeGeoComStation;
    station.Script(5035, {Station::Reply(0, "910,2718")});
    station.Script(5100, {Station::Reply(0, "2")});
    station.Script(5003, {Station::Reply(0, "123456")});
    station.Script(5004, {Station::Reply(0, "\"MS60\"")});
    station.Script(2007, {Station::Reply(0, "1")});
    station.Script(110, {Station::Reply(0, "1,50,0")});
    station.Script(5034, {Station::Reply(0, "7,10,2")});
    station.Script(5039, {Station::Reply(0, "87")});
    station.Script(2009, {Station::Reply(0, "0,0,0,0")});
}

class TotalStationLinkTest : public ::testing::TestWithParam<FakeGeoComStation::Link> {
protected:
    void SetUp() override {
        station = std::make_unique<FakeGeoComStation>(GetParam(), &clock);
        ScriptHealthyStation(*station);
        ports.Map(kStationPort, station->DevicePath());
        driver = std::make_unique<RuvavTotalStationLowLevel>(&callback, 17);
        PointAtStation(*driver);
    }
    void TearDown() override {
        driver.reset();
        station.reset();
    }

    void PointAtStation(RuvavTotalStationLowLevel& target) {
        if (GetParam() == FakeGeoComStation::Link::Tcp) {
            target.StartParams().port = TkrStartParams::kTcpPort;
            target.SetTrackerIP(QStringLiteral("127.0.0.1"));
            target.SetNetworkPort(station->Port());
        } else {
            target.StartParams().port = kStationPort;
        }
    }

    // Delivers the events until the condition holds; false when `ms` of real
    // time pass first, so a station that never sends fails the test.
    template <typename Condition> bool Deliver(Condition condition, int ms = 5000) {
        const QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            Drain();
            QThread::yieldCurrentThread();
        }
        return true;
    }
    // Delivers the events waiting now and those they post.
    static void Drain() {
        for (int round = 0; round < 10; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Starts the driver and forgets the requests of the start.
    void Start() {
        ASSERT_TRUE(driver->StartTracker());
        station->ClearRequests();
    }

    SharedSteppingClock clock{10};
    SerialPortMap ports;
    std::unique_ptr<FakeGeoComStation> station;
    ThreadRecordingCallBack callback;
    std::unique_ptr<RuvavTotalStationLowLevel> driver;
    MessageBoxScript boxes{QList<int>{}};
};

inline QList<QByteArray> Lines(std::initializer_list<const char*> lines) {
    QList<QByteArray> list;
    for (const char* line : lines)
        list.append(QByteArray(line));
    return list;
}
