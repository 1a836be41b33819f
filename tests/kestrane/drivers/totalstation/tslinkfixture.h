#pragma once
// A total-station driver on a fake GeoCOM station over TCP or a
// pseudo-terminal, reporting to a recording callback, on a test clock.
#include "framework/settings.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrstartparams.h"
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavtotalstationlowlevel.h"
#include "support/geocom/fakegeocomstation.h"
#include "support/geocom/healthystation.h"
#include "support/kestrane/recordingcallback.h"
#include "support/serialportmap.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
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

    void OnLineScannerMeasurementE57ForVX(VXIPScanStripeCloudE57& stripes,
                                          bool advanceGroup) override {
        clouds.append(stripes);
        RecordingCallBack::OnLineScannerMeasurementE57ForVX(stripes, advanceGroup);
    }

    QList<QThread*> dataReadyThreads;
    TkrDataSet lastPoints;
    QList<VXIPScanStripeCloudE57> clouds;
};

// The serial port number the pseudo-terminal stands for.
inline constexpr int kStationPort = 3;

inline QList<QByteArray> Lines(std::initializer_list<const char*> lines) {
    QList<QByteArray> list;
    for (const char* line : lines)
        list.append(QByteArray(line));
    return list;
}

inline QList<QByteArray> Lines(std::initializer_list<QString> requests) {
    QList<QByteArray> list;
    for (const QString& request : requests)
        list.append(request.toLatin1());
    return list;
}

// The requests that build a healthy station's prism library at start: the
// driver's three prisms unknown and so defined, the reflectorless constant
// read with the target type switched to reflectorless and back, the
// thirteen built-in prisms and the count of user prisms.
inline QList<QByteArray> PrismLibraryRequests() {
    const QString creator = QStringLiteral("Ruvav Geosystems");
    QList<QByteArray> lines;
    const struct {
        const char* name;
        double constant;
    } prisms[] = {{"Ruvav TBR 0.5", 0.0292}, {"Ruvav RRR 1.5", 0.0346}, {"Ruvav BRR 1.5", 0.0346}};
    for (const auto& prism : prisms) {
        const QString name = QString::fromLatin1(prism.name);
        lines += Lines(
            {GeoCom::UserPrism(name), GeoCom::DefineUserPrism(name, prism.constant, 1, creator)});
    }
    lines += Lines({GeoCom::TargetType(), GeoCom::SetTargetType(1), GeoCom::ReflectorlessConstant(),
                    GeoCom::SetTargetType(0)});
    for (int type = 0; type <= 12; ++type)
        lines += Lines({GeoCom::PrismDefinition(type)});
    lines += Lines({GeoCom::UserPrismCount()});
    return lines;
}

// The periods of the timers the window runs now, sorted.
inline QList<int> TimerPeriods(QObject* window) {
    QList<int> periods;
    for (const QAbstractEventDispatcher::TimerInfo& timer :
         QAbstractEventDispatcher::instance()->registeredTimers(window))
        periods.append(timer.interval);
    std::sort(periods.begin(), periods.end());
    return periods;
}

// Delivers the window's timer that runs with the period, as the event loop
// does when it falls due; false when none runs with it.
inline bool FireTimerWithPeriod(QObject* window, int periodMs) {
    for (const QAbstractEventDispatcher::TimerInfo& timer :
         QAbstractEventDispatcher::instance()->registeredTimers(window)) {
        if (timer.interval == periodMs) {
            QTimerEvent event(timer.timerId);
            QCoreApplication::sendEvent(window, &event);
            return true;
        }
    }
    return false;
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
