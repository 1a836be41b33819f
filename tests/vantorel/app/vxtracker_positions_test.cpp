// One position on every road to the host: a discrete point, a one-sample
// scan, a streamed update, a driver's point set and idle updates each reach
// the host emulator with the same distance in inches and the same angles in
// the host's convention.
#include "hostrequesttestkit.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/trackerllcallback.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/multiptno.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace apptest;

namespace {

// Distance (m) and angles (degrees) as the tracker measures them.
const Vector kMeasured(1.5, 30.0, 80.0);

// The simulator measures and polls one position, without noise.
class OnePositionSim : public RequestSim {
public:
    OnePositionSim(TrackerLLCallBack* callback, bool totalStation)
        : RequestSim(callback, totalStation) {
        currentPosition = kMeasured;
        hAngleNoise = 0.0;
        vAngleNoise = 0.0;
        distanceNoise = 0.0;
    }

    bool MeasureDiscretePt(double, int count, bool) override {
        for (int i = 0; i < count; ++i)
            Deliver();
        return true;
    }
    // Streams the position once the scan has started: up to the point limit,
    // then ends as an instrument's own limit does; without a limit one
    // sample, and the scan runs until stopped.
    bool MeasureTemporalScan(double, int, int pointLimit, bool) override {
        QTimer::singleShot(0, qApp, [this, pointLimit] {
            for (int i = 0; i < std::max(pointLimit, 1); ++i)
                Deliver();
            if (pointLimit > 0)
                OnScanEnded();
        });
        return true;
    }
    bool PollPosition(Vector& dhv, bool) override {
        dhv = currentPosition;
        return true;
    }

private:
    void Deliver() {
        dataReady.Clear();
        dataReady.AddPt(currentPosition, 0.0);
        OnDataReady();
    }
};

// An angle in 0..360, so that -330 and 30 compare equal.
double Turn(double degrees) {
    const double turned = std::fmod(degrees, 360.0);
    return turned < 0.0 ? turned + 360.0 : turned;
}

struct Road {
    const char* what;
    QString packetClass;
    std::function<void()> send;
};

class HostPositionTest : public HostRequestTest {
protected:
    HostPositionTest() { MultiPtNO::ForgetLastSendTime(); }

    OnePositionSim& UsePositionSim() { return UseRequestSim<OnePositionSim>(); }

    static void AddCurrentProfile(const QString& name, std::unique_ptr<MAcquisition> acquisition,
                                  std::unique_ptr<MOperation> operation) {
        AddProfile(name, std::move(acquisition), std::move(operation));
        QString reply;
        EXPECT_TRUE(Tracker().SetMeasProfileByName(name, reply)) << reply.toStdString();
    }

    QString Measure(const QString& profile) {
        const int number = SendRequest(
            QStringLiteral("VXIPMPConfigureAndMeasure profileName=\"%1\" measure=true wait=true")
                .arg(profile));
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }));
        return CompletionOf(number);
    }

    // The distance and angles of the newest packet's first position.
    Vector Received(const QString& className) const {
        const QList<QJsonObject> packets = host->Sent(className);
        if (packets.isEmpty())
            return {};
        const QJsonValue data = packets.last().value(QStringLiteral("data"));
        const QJsonObject item =
            data.isArray() ? data.toArray().first().toObject() : data.toObject();
        return Vector(item.value(QStringLiteral("distance")).toDouble(),
                      item.value(QStringLiteral("horizontalAngle")).toDouble(),
                      item.value(QStringLiteral("verticalAngle")).toDouble());
    }
};

TEST_F(HostPositionTest, EveryRoadBringsTheSamePositionToTheHost) {
    RunProgram({}, [&](CVantorelDlg&) {
        OnePositionSim& sim = UsePositionSim();
        Box().SetUpdateVXWhenNotMeasuring(false);
        MakeActiveReflectorASurface(false);

        auto single = std::make_unique<MSinglePt>();
        single->samplesPerPt.SetValue(1);
        AddProfile(QStringLiteral("One Pt"), std::move(single), std::make_unique<MSendPoints>());
        const auto temporalScan = [](int stopTrigger) {
            auto scan = std::make_unique<MTemporalScan>();
            scan->points.SetValue(1);
            scan->stopTrigger.SetValue(stopTrigger);
            scan->pauseAtBeamBreak.SetValue(0);
            return scan;
        };
        AddProfile(QStringLiteral("One Scan Pt"), temporalScan(0), std::make_unique<MSendPoints>());
        // A watch streams until the host stops it.
        AddProfile(QStringLiteral("Watched Pt"), temporalScan(1), std::make_unique<MSendUpdates>());
        const QList<Road> roads = {
            {"a discrete point", QStringLiteral("VXIPMeasurement"),
             [&] { EXPECT_EQ(Measure(QStringLiteral("One Pt")), "MeasurementDone 2"); }},
            {"a one-sample scan", QStringLiteral("VXIPMeasurement"),
             [&] { EXPECT_EQ(Measure(QStringLiteral("One Scan Pt")), "MeasurementDone 2"); }},
            {"a streamed update", QStringLiteral("VXIPUpdate"),
             [&] {
                 // The host stops the watch once its first update is in.
                 const qsizetype updates = host->Sent(QStringLiteral("VXIPUpdate")).size();
                 int stop = 0;
                 QTimer watcher;
                 QObject::connect(&watcher, &QTimer::timeout, [&] {
                     if (stop || host->Sent(QStringLiteral("VXIPUpdate")).size() == updates)
                         return;
                     stop = SendRequest(QStringLiteral("VXIPTriggerProbeMeasurement kind=0"));
                 });
                 watcher.start(1);
                 // Stopped before it was done: the watch ends once, as stopped.
                 EXPECT_EQ(Measure(QStringLiteral("Watched Pt")), "MeasurementDone 3");
                 EXPECT_TRUE(PumpUntil([&] { return stop && !CompletionOf(stop).isEmpty(); }));
                 EXPECT_EQ(CompletionOf(stop), QStringLiteral("ProcessCompleted 2"));
             }},
            {"a driver's point set", QStringLiteral("VXIPMeasurement"),
             [&] {
                 TkrDataSet points;
                 points.AddPt(kMeasured, 0.0);
                 sim.GetCallBack()->OnMeasurementsForVX(points, 0);
             }},
            {"an update the host asks for while idle", QStringLiteral("VXIPUpdate"),
             [&] { Request(QStringLiteral("VXIPUpdateRequest requestCode=1"), false); }},
            {"a driver's position update while idle", QStringLiteral("VXIPUpdate"),
             [&] {
                 TkrData position;
                 position.dhv = kMeasured;
                 sim.SendPosUpdate(position, true, false);
             }},
        };
        const double inches = kMeasured.x * 39.37007874015748;
        for (const Road& road : roads) {
            SCOPED_TRACE(road.what);
            const qsizetype before = host->Sent(road.packetClass).size();
            road.send();
            ASSERT_TRUE(PumpUntil([&] { return host->Sent(road.packetClass).size() > before; }));
            const Vector received = Received(road.packetClass);
            EXPECT_NEAR(received.x, inches, 1e-9);
            EXPECT_NEAR(Turn(received.y), Turn(-kMeasured.y), 1e-9);
            EXPECT_NEAR(received.z, kMeasured.z, 1e-9);
        }
    });
}

} // namespace
