// One position on every road to the host: a discrete point, a one-sample
// scan, a streamed update, a driver's point set and idle updates each reach
// the host emulator with the same distance in inches and the same angles in
// the host's convention; so does the measured point of a single-point
// circle, with or without its plane.
#include "hostrequesttestkit.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/tkrdataset.h"
#include "kestrane/core/trackerllcallback.h"
#include "kestrane/model/mplaneops.h"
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
    // Streams the position up to the point limit, then ends as an
    // instrument's own limit does; without a limit one sample, and the scan
    // runs until stopped. The simulator streams within its call, an
    // instrument's events come after the call has returned.
    bool streamsWithinTheCall = false;
    bool MeasureTemporalScan(double, int, int pointLimit, bool) override {
        const auto stream = [this, pointLimit] {
            for (int i = 0; i < std::max(pointLimit, 1); ++i)
                Deliver();
            if (pointLimit > 0)
                OnScanEnded();
        };
        if (streamsWithinTheCall)
            stream();
        else
            QTimer::singleShot(0, qApp, stream);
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
    // Runs once more with the samples streamed within the driver's call.
    bool scans = false;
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
        AddProfile(QStringLiteral("One Update"), temporalScan(0), std::make_unique<MSendUpdates>());
        // A watch streams until the host stops it.
        AddProfile(QStringLiteral("Watched Pt"), temporalScan(1), std::make_unique<MSendUpdates>());
        const QList<Road> roads = {
            {"a discrete point", QStringLiteral("VXIPMeasurement"),
             [&] { EXPECT_EQ(Measure(QStringLiteral("One Pt")), "MeasurementDone 2"); }},
            {"a one-sample scan", QStringLiteral("VXIPMeasurement"),
             [&] { EXPECT_EQ(Measure(QStringLiteral("One Scan Pt")), "MeasurementDone 2"); }, true},
            {"a one-sample watch", QStringLiteral("VXIPUpdate"),
             [&] { EXPECT_EQ(Measure(QStringLiteral("One Update")), "MeasurementDone 2"); }, true},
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
             },
             true},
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
        for (const bool withinTheCall : {false, true}) {
            sim.streamsWithinTheCall = withinTheCall;
            for (const Road& road : roads) {
                if (withinTheCall && !road.scans)
                    continue;
                SCOPED_TRACE(testing::Message()
                             << road.what << (withinTheCall ? ", streamed within the call" : ""));
                const qsizetype before = host->Sent(road.packetClass).size();
                road.send();
                ASSERT_TRUE(
                    PumpUntil([&] { return host->Sent(road.packetClass).size() > before; }));
                const Vector received = Received(road.packetClass);
                EXPECT_NEAR(received.x, inches, 1e-9);
                EXPECT_NEAR(Turn(received.y), Turn(-kMeasured.y), 1e-9);
                EXPECT_NEAR(received.z, kMeasured.z, 1e-9);
            }
        }
        // Every measurement of the table ended, each once; the idle update
        // request is answered by its update alone.
        CatchUpWithProgram();
        EXPECT_EQ(OpenRequests(), QStringList{QStringLiteral("VXIPUpdateRequest")});
        EXPECT_EQ(host->sim->UnsolicitedCompletions(), 0);
    });
}

TEST_F(HostPositionTest, ASinglePointCircleSendsItsPointWhereItWasMeasured) {
    RunProgram({}, [&](CVantorelDlg&) {
        UsePositionSim();
        Box().SetUpdateVXWhenNotMeasuring(false);
        MakeActiveReflectorASurface(false);
        const auto circleProfile = [](const QString& name, bool withPlane) {
            auto single = std::make_unique<MSinglePt>();
            single->samplesPerPt.SetValue(1);
            auto circle = std::make_unique<MSinglePointCircle>();
            circle->lockRadius.SetValue(1);
            circle->lockedRadius.SetValue(0.01);
            if (withPlane) {
                // The floor through the tracker, as the host sends it.
                VXIPGeomPlane floor;
                floor.name = QStringLiteral("Floor");
                floor.boundary.Add(Vector(0, 0, 0));
                floor.boundary.Add(Vector(100, 0, 0));
                floor.boundary.Add(Vector(0, 100, 0));
                EXPECT_TRUE(circle->SetSinglePtCircleFrame(floor));
            }
            AddProfile(name, std::move(single), std::move(circle));
        };
        circleProfile(QStringLiteral("Circle Without Plane"), false);
        circleProfile(QStringLiteral("Circle On Floor"), true);
        const struct {
            const char* what;
            QString profile;
            qsizetype circles;
            qsizetype points;
        } cases[] = {
            // Without a plane no circle can be made: the point goes out as
            // an ordinary one.
            {"without a plane", QStringLiteral("Circle Without Plane"), 0, 1},
            // The circle, its centre, then the measured point.
            {"on the host's plane", QStringLiteral("Circle On Floor"), 1, 2},
        };
        const double inches = kMeasured.x * 39.37007874015748;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            CatchUpWithProgram();
            const qsizetype circles = host->Sent(QStringLiteral("VXIPGeomCircle")).size();
            const qsizetype points = host->Sent(QStringLiteral("VXIPMeasurement")).size();
            EXPECT_EQ(Measure(c.profile), "MeasurementDone 2");
            CatchUpWithProgram();
            EXPECT_EQ(host->Sent(QStringLiteral("VXIPGeomCircle")).size() - circles, c.circles);
            ASSERT_EQ(host->Sent(QStringLiteral("VXIPMeasurement")).size() - points, c.points);
            const Vector received = Received(QStringLiteral("VXIPMeasurement"));
            EXPECT_NEAR(received.x, inches, 1e-9);
            EXPECT_NEAR(Turn(received.y), Turn(-kMeasured.y), 1e-9);
            EXPECT_NEAR(received.z, kMeasured.z, 1e-9);
        }
    });
}

} // namespace
