// Auto-proximity with the program running on the simulator and the host
// emulator over loopback: the run and its stop, the target name, the tone
// that follows each check, hits of points, frames, scanner clouds and
// line-scanner stripes, and the simulator's data by tracker type.
#include "framework/ui/messagebox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/process/activeprocessmanager.h"
#include "kestrane/process/notificationobject.h"
#include "mainwindowtestkit.h"
#include "ulvo/audibleerror.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_measurement.h"
#include "ulvo/transform.h"
#include "ulvo/vectorarray.h"
#include "vantorel/app/weaselwrapper.h"

#include <QTimer>

using namespace apptest;

namespace {

// The simulator that can be told it cannot stream and keeps the
// simulation data it is given.
class ProximitySim : public CommandLoggingSim {
public:
    ProximitySim(TrackerLLCallBack* callback, bool totalStation)
        : CommandLoggingSim(callback, totalStation) {
        // Marks the simulator as started from the outset, so a test can use it as soon as it is
        // swapped in.
        simStatus->started = true;
    }
    bool canStream = true;
    QList<Vector> simulationData;
    bool simulationDataGiven = false;
    int temporalScans = 0;

    // Locked on with a valid distance, so that its scans measure.
    void Lock() {
        simStatus->onRetro = true;
        simStatus->validDistance = true;
        simStatus->tracking = true;
    }
    bool MeasureTemporalScan(double rate, int samples, int pointLimit,
                             bool pauseAtBeamBreak) override {
        // Counted before the base call, so a timer that fires during the scan already sees it.
        ++temporalScans;
        return CommandLoggingSim::MeasureTemporalScan(rate, samples, pointLimit, pauseAtBeamBreak);
    }

    bool TkrCanStreamData() override { return canStream; }
    // Logged with its end state in the text, while the command's bare name is what the homing test
    // looks for.
    bool Stop(int endState) override {
        return Run(QStringLiteral("Stop(%1)").arg(endState),
                   [&] { return CommandLoggingSim::Stop(endState); });
    }
    void SetSimulationDataArray(const VectorArray& data) override {
        // Kept apart from the list, so that being given an empty array can be told from being
        // given nothing.
        simulationDataGiven = true;
        // Each call replaces the earlier data; the copy is for the tests, and the base class still
        // gets the original.
        simulationData.clear();
        for (int i = 0; i < data.GetSize(); ++i)
            simulationData << data[i];
        CommandLoggingSim::SetSimulationDataArray(data);
    }
};

// Two point features and a shank feature, in inches; the tone's range 2,
// the shank tolerance 0.1 and the hit tolerance 0.05.
const QString kElements = QStringLiteral(
    "elements=[{\"name\":\"hole1\",\"position\":[100,0,0],\"shank\":false,\"value\":0},"
    "{\"name\":\"hole2\",\"position\":[100,10,0],\"shank\":false,\"value\":4},"
    "{\"name\":\"bore\",\"position\":[100,0,20],\"shank\":true,\"value\":0}]");
// The value 4 of hole2 takes the place of tolerance1 for that feature, which is why the sample
// test expects a tone with range 4 near it.
const QString kTolerances = QStringLiteral("tolerance1=2 tolerance2=0.1 tolerance3=0.05");

// Drives auto-proximity inside a running program. A test first calls UseSim, then Request to start
// a run, and StopRun to end it; Request watches the simulator that UseSim put in place. Request
// returns with the measurement finished but the tone still on, which is the state most checks
// need.
class AutoProximityTest : public MainWindowTest {
protected:
    ProximitySim& UseSim(int type) {
        TkrUserBox& box = Box();
        // Setting the type comes before the driver is swapped, so that the simulator made here
        // goes in for the type the test asked for.
        if (type != box.GetTrackerType())
            box.SetTrackerType(type);
        TrackerWrapper& wrapper = *box.GetTrackerWrapper();
        // The wrapper takes over the simulator; this pointer is just a way back to it and holds
        // good until the driver is replaced again.
        ProximitySim* made = nullptr;
        EXPECT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                made = new ProximitySim(callback, TrackerTraits(type).totalStation);
                return made;
            },
            wrapper.GetTrackerType()));
        made->Lock();
        m_sim = made;
        return *made;
    }

    // Sends the request and waits for the completion its measurement sends:
    // once the run's temporal scan streams, the caller's Done ends that
    // measurement and the tone runs on.
    void Request(const QString& fields) {
        // Earlier completions stay in the host's list, so the wait is for one more than there were
        // before.
        const qsizetype before = host->Sent(QStringLiteral("VXIPMeasurementDone")).size();
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [this] {
            NotificationObject* process =
                Box().GetTrackerWrapper()->GetProcessManager()->GetProcess();
            // All conditions must hold before the measurement is ended: a scan has begun, a
            // process is running and it has its dialog. A refused request gets no scan, so the
            // timer then does nothing and the refusal itself brings the completion.
            if (m_sim && m_sim->temporalScans > 0 && process && process->GetDialog())
                process->Stop(true);
        });
        watch.start();
        QString error;
        ASSERT_TRUE(host->sim->Send(QStringLiteral("VXIPAutoMeasProximity ") + fields, &error))
            << error.toStdString();
        ASSERT_TRUE(PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIPMeasurementDone")).size() > before; }));
    }
    // A stop completes nothing: it is seen in the tone, which it ends.
    void StopRun() {
        QString error;
        ASSERT_TRUE(host->sim->Send(QStringLiteral("VXIPAutoMeasProximity stop=true"), &error))
            << error.toStdString();
        EXPECT_TRUE(PumpUntil([&] { return !Tone().IsRunning(); }));
    }
    ProximitySim* m_sim = nullptr;

    // Needs at least one completion in the list, so it is read after a wait for one.
    int LastCompletion() const {
        return host->Sent(QStringLiteral("VXIPMeasurementDone")).last().value("code").toInt();
    }

    // The points the host got, once there are count of them.
    QList<QJsonObject> HostPoints(qsizetype count) {
        // Waits for at least the given number and returns everything; callers compare the size
        // afterwards, so an extra point is noticed too.
        EXPECT_TRUE(PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIPMeasurement")).size() >= count; }));
        return host->Sent(QStringLiteral("VXIPMeasurement"));
    }
    static QString PointName(const QJsonObject& point) {
        return point.value(QStringLiteral("pointName")).toString();
    }

    // The feedback has two layers, the wrapper and the tone inside it, each with its own running
    // state; several tests check both.
    static WeaselWrapper& Tone() { return *VantorelApp::AudibleFeedback(); }
    static void ExpectTone(double error, double range, double tolerance) {
        // The expected tone comes from the same function the program's tone is built on, so this
        // checks which error, range and tolerance were used, not the formula. In the sample test
        // the distance is the root of 10 squared plus 20 squared, about 22.4, against a range of
        // 4.
        const AudibleError::Tone expected = AudibleError::ToneFor(error, range, tolerance);
        const AudibleError::Tone tone = Tone().GetTone().CurrentTone();
        EXPECT_EQ(tone.audible, expected.audible);
        EXPECT_EQ(tone.frequency, expected.frequency);
        EXPECT_EQ(tone.periodMs, expected.periodMs);
    }
    static int HitBeeps(const BeepRecorder& beeps) {
        int count = 0;
        // Leaves out the calls that belong to the tone, which sounds throughout a run and would
        // hide the beeps of single hits.
        for (const BeepCall& call : beeps.Calls())
            count += !call.tone && call.kind == 64 ? 1 : 0;
        return count;
    }
};

} // namespace

TEST_F(AutoProximityTest, ARunNamesTheTargetAndScansWithTheToneUntilTheHostStopsIt) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        ProximitySim& sim = UseSim(Box().GetTrackerType());
        sim.Lock();
        // Request is not used here, since it would end the measurement itself and the host's stop
        // would have nothing left to end.
        const qsizetype done = host->Sent(QStringLiteral("VXIPMeasurementDone")).size();
        // Once the run's temporal scan streams, what it shows is read and the
        // host stops it; the scan's own loop runs the timer.
        bool streamed = false;
        bool toneWhileStreaming = false;
        QString target;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Acts on the first tick where a scan has begun and the box is measuring; all other
            // ticks return here.
            if (streamed || sim.temporalScans == 0 || !Box().IsMeasuring())
                return;
            // Set before anything else, so that the stop is sent once even if another tick comes
            // during the send.
            streamed = true;
            toneWhileStreaming = Tone().IsRunning() && Tone().GetTone().IsRunning();
            // Read while the scan is still going, as the name may change once the run is over.
            target = dialog.GetTargetName();
            QString error;
            EXPECT_TRUE(host->sim->Send(QStringLiteral("VXIPAutoMeasProximity stop=true"), &error));
        });
        watch.start();
        QString error;
        ASSERT_TRUE(host->sim->Send(QStringLiteral("VXIPAutoMeasProximity collection=\"Wing\" "
                                                   "group=\"Holes\" ") +
                                        kElements + " " + kTolerances,
                                    &error))
            << error.toStdString();
        ASSERT_TRUE(PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIPMeasurementDone")).size() > done; }));
        EXPECT_TRUE(streamed);
        EXPECT_TRUE(toneWhileStreaming);
        // The first feature in the request gives the target its name.
        EXPECT_EQ(target, QStringLiteral("hole1"));
        EXPECT_EQ(dialog.GetCollectionName(), QStringLiteral("Wing"));
        EXPECT_EQ(dialog.GetGroupName(), QStringLiteral("Holes"));
        // The features are the simulator's data where its type says so.
        EXPECT_EQ(sim.simulationDataGiven,
                  TrackerTraits(Box().GetTrackerType()).simulatesProximityFeatures);
        if (sim.simulationDataGiven) {
            // All positions are handed over in the order of the request, the shank feature among
            // them.
            EXPECT_EQ(sim.simulationData,
                      (QList<Vector>{Vector(100, 0, 0), Vector(100, 10, 0), Vector(100, 0, 20)}));
        }
        // The host's stop ended the scan, its measurement and the tone.
        EXPECT_EQ(LastCompletion(), 3);
        // Pumped for rather than checked at once, because the sound may end a little after the
        // completion has arrived.
        EXPECT_TRUE(PumpUntil([&] { return !Tone().GetTone().IsRunning(); }));
        EXPECT_FALSE(Box().IsMeasuring());
    });
}

TEST_F(AutoProximityTest, AStopWhileAProcessRunsStopsItAndTheTone) {
    RunProgram({}, [&](CVantorelDlg&) {
        ProximitySim& sim = UseSim(Box().GetTrackerType());
        // Leaves the tone on with no measurement running, so the process the stop meets below is
        // the homing alone.
        Request(kElements + " " + kTolerances);
        ASSERT_TRUE(Tone().GetTone().IsRunning());
        // The host's stop arrives while the tracker homes.
        bool busy = false;
        bool stopped = false;
        // Runs inside the simulator's command, so the stop is sent and handled while Home has not
        // returned yet.
        sim.onCommand = [&](const QString& name) {
            // Lets other commands by, and acts on the first Home only, so the stop is not sent
            // again from within itself.
            if (name != QStringLiteral("Home") || stopped)
                return;
            stopped = true;
            // Has to be read before the stop, which would end the very state it is meant to show.
            busy = Box().IsBusy();
            StopRun();
        };
        Box().Home(0.0);
        EXPECT_TRUE(busy);
        EXPECT_TRUE(sim.CommandNames().contains(QStringLiteral("Stop")));
        EXPECT_FALSE(Tone().GetTone().IsRunning());
    });
}

TEST_F(AutoProximityTest, TheSimulatorsDataFollowTheTrackerType) {
    RunProgram({}, [&](CVantorelDlg&) {
        // Each type gets its own new simulator, so simulationDataGiven starts false in both rounds
        // and the first cannot answer for the second.
        for (const int type : {int(kTypeSimulatorBasic), int(kTypeSimulator)}) {
            SCOPED_TRACE(type);
            ProximitySim& sim = UseSim(type);
            Request(kElements + " " + kTolerances);
            EXPECT_EQ(sim.simulationDataGiven, TrackerTraits(type).simulatesProximityFeatures);
            // Ends the run before the next round replaces the driver it is using.
            StopRun();
        }
    });
}

TEST_F(AutoProximityTest, ARequestWithoutFeaturesNamesTheTargetP0) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        UseSim(Box().GetTrackerType());
        // No elements are sent, just tolerances; the run starts all the same and falls back to a
        // default name.
        Request(kTolerances);
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("p0"));
        StopRun();
    });
}

TEST_F(AutoProximityTest, ATrackerThatCannotStreamIsRefused) {
    RunProgram({}, [&](CVantorelDlg&) {
        ProximitySim& sim = UseSim(Box().GetTrackerType());
        // Set before the request, since the check is made when the run is asked for.
        sim.canStream = false;
        Request(kElements + " " + kTolerances);
        EXPECT_EQ(LastCompletion(), 3);
        // The refusal comes before any feedback is started, so there is no run to stop at the end
        // of this test.
        EXPECT_FALSE(Tone().IsRunning());
        const QString text =
            QStringLiteral("This tracker cannot stream data, cannot measure auto-proximity.");
        const QJsonObject report = host->Sent(QStringLiteral("VXIPInstReportItem")).last();
        // The title carries the time.
        EXPECT_TRUE(report.value("title").toString().startsWith(
            QStringLiteral("Auto Measure Proximity Error (")));
        // The whole array is compared: the report has this one line and nothing else.
        EXPECT_EQ(report.value("lines").toArray(), QJsonArray{text});
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().text, text);
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Auto Measure Proximity"));

        // No box where the host allows none.
        const qsizetype shown = boxes.Boxes().size();
        QString error;
        ASSERT_TRUE(host->sim->Send(QStringLiteral("VXIPUserInteractionMode mode3=2"), &error));
        Request(kElements + " " + kTolerances);
        // Leaving out the box must not leave out the completion, which the host still waits for.
        EXPECT_EQ(LastCompletion(), 3);
        EXPECT_EQ(boxes.Boxes().size(), shown);
    });
}

TEST_F(AutoProximityTest, SamplesAreCheckedAndHitsBeepOncePerFeature) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        UseSim(Box().GetTrackerType());
        Request(QStringLiteral("collection=\"Wing\" group=\"Holes\" ") + kElements + " " +
                kTolerances);
        // Hits go out under the request's names whatever the dialog shows.
        dialog.SetGroupName(QStringLiteral("Other"));
        // Made after the request, so sounds from the start of the run are not counted.
        BeepRecorder beeps;
        // The two arrays run in parallel: the same index holds one sample in both forms, so they
        // have to be filled together.
        VectorArray xyz;
        VXdhvInchesArray polars;
        // Near hole2 (its own tone range 4), then on hole1 twice, then on
        // the shank feature, which points do not hit without the flag.
        for (const Vector& point :
             {Vector(100, 9, 0), Vector(100, 0, 0.02), Vector(100, 0, 0), Vector(100, 0, 20)}) {
            xyz.Add(point);
            polars.append(VXdhvInches::FromMeasuredXYZInches(point));
        }
        float radial = 0.0f;
        float planar = 0.0f;
        float temperature = 20.0f;
        float pressure = 760.0f;
        float humidity = 50.0f;
        Tracker().AutoProximityCheckPoints(xyz, polars, &radial, &planar, &temperature, &pressure,
                                           &humidity);
        const VXIPAutoMeasProximity& set = Tracker().GetAutoMeasProximity();
        // The first sample is 1 inch from hole2, outside the hit tolerance of 0.05. The second is
        // 0.02 from hole1 and hits it. The third lies exactly on hole1, but that is measured by
        // then, so there is still one beep and one point.
        EXPECT_TRUE(set.GetElement(0).measured);
        EXPECT_FALSE(set.GetElement(1).measured);
        EXPECT_FALSE(set.GetElement(2).measured);
        EXPECT_EQ(HitBeeps(beeps), 1);
        QList<QJsonObject> points = HostPoints(1);
        ASSERT_EQ(points.size(), 1);
        EXPECT_EQ(PointName(points[0]), QStringLiteral("hole1"));
        EXPECT_EQ(points[0].value(QStringLiteral("collection")).toString(), QStringLiteral("Wing"));
        EXPECT_EQ(points[0].value(QStringLiteral("group")).toString(), QStringLiteral("Holes"));
        // The last sample: hole1 is measured, so hole2 is the nearest.
        ExpectTone(Vector(100, 0, 20).Distance(Vector(100, 10, 0)), 4.0, 0.05);

        // A query neither marks nor skips.
        Vector at(100, 0, 0);
        float radius = 0.0f;
        QString name;
        // Finds hole1 although it is already measured, where a check of samples would pass it
        // over.
        EXPECT_TRUE(Tracker().CheckAutoProximityPoint(&Tracker(), at, &radius, name));
        EXPECT_EQ(name, QStringLiteral("hole1"));

        // A probe shank through the bore hits it.
        TransformArray frames;
        Transform frame;
        // The frame sits 5 inches from the bore, far outside the tolerance for points, but its
        // axis along z runs straight through the feature. The distance that counts is the one to
        // the axis, here 0 against 0.1.
        frame.Set(Vector(100, 0, 25), Vector(0, 0, 1));
        frames.Add(frame);
        Tracker().AutoProximityCheckFrame(frames, &radial, &temperature, &pressure, &humidity);
        EXPECT_TRUE(Tracker().GetAutoMeasProximity().GetElement(2).measured);
        // The recorder keeps adding up: one beep from hole1 and one from the bore.
        EXPECT_EQ(HitBeeps(beeps), 2);
        points = HostPoints(2);
        ASSERT_EQ(points.size(), 2);
        EXPECT_EQ(PointName(points[1]), QStringLiteral("bore"));
        EXPECT_TRUE(points[1]
                        .value(QStringLiteral("notes"))
                        .toArray()
                        .contains(QJsonValue(QStringLiteral("Measured with Probe Shank"))));
        StopRun();
    });
}

TEST_F(AutoProximityTest, ScannedPointsWhileTheToneRunsGiveHitsAndNoCloud) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        UseSim(Box().GetTrackerType());
        Request(kElements + " " + kTolerances);
        BeepRecorder beeps;
        VXIPScanStripeCloudE57 stripes;
        VXIPScanStripeE57 stripe;
        // The first point is 0.01 from hole1 and hits it; the second is far from every feature and
        // must leave no trace.
        stripe.points = {{100, 0.01, 0, 0, 1, 2, 3}, {50, 50, 50, 0, 1, 2, 3}};
        stripes.stripes = {stripe};
        Tracker().OnLineScannerMeasurementE57ForVX(stripes, false);
        // The cloud is passed by reference and comes back empty, which keeps the scanned points
        // from being sent on as a cloud.
        EXPECT_TRUE(stripes.stripes.empty());
        EXPECT_TRUE(Tracker().GetAutoMeasProximity().GetElement(0).measured);
        EXPECT_EQ(HitBeeps(beeps), 1);
        QList<QJsonObject> points = HostPoints(1);
        ASSERT_EQ(points.size(), 1);
        EXPECT_EQ(PointName(points[0]), QStringLiteral("hole1"));

        VXIPCloud cloud;
        // Lies 0.03 from hole2, within the hit tolerance of 0.05.
        cloud.AddPoint(VXIPCloudBlockPt{100, 10, 0.03});
        Tracker().OnScannerMeasurementForVX(cloud, false);
        EXPECT_EQ(cloud.GetPointCount(), 0u);
        EXPECT_TRUE(Tracker().GetAutoMeasProximity().GetElement(1).measured);
        EXPECT_EQ(HitBeeps(beeps), 2);
        points = HostPoints(2);
        ASSERT_EQ(points.size(), 2);
        EXPECT_EQ(PointName(points[1]), QStringLiteral("hole2"));

        // Once the run has stopped, stripes go to the host under the
        // dialog's names.
        StopRun();
        dialog.SetCollectionName(QStringLiteral("Scans"));
        dialog.SetGroupName(QStringLiteral("S1"));
        // Filled again, since the call during the run emptied it.
        stripes.stripes = {stripe};
        Tracker().OnLineScannerMeasurementE57ForVX(stripes, false);
        ASSERT_TRUE(PumpUntil(
            [&] { return !host->Sent(QStringLiteral("VXIPScanStripeCloudE57")).isEmpty(); }));
        const QJsonObject sent = host->Sent(QStringLiteral("VXIPScanStripeCloudE57")).first();
        EXPECT_EQ(sent.value("collection").toString(), QStringLiteral("Scans"));
        EXPECT_EQ(sent.value("group").toString(), QStringLiteral("S1"));
        EXPECT_EQ(sent.value("stripes").toArray().size(), 1);
        // Covers the whole test: the scanner's cloud gave its hit and was not sent, during the run
        // or after it.
        EXPECT_TRUE(host->Sent(QStringLiteral("VXIPCloud")).isEmpty());
    });
}

TEST_F(AutoProximityTest, TheScannersStripesReachTheHostThroughTheMessenger) {
    RunProgram({}, [&](CVantorelDlg& dialog) {
        UseSim(Box().GetTrackerType());
        // Calls go in at the messenger, so the test covers the way from there to the tracker as
        // well as the tracker's own handling.
        UBMessenger& messenger = *Box().GetMessenger();
        // While the tone runs the older stripe cloud only gives hits.
        Request(kElements + " " + kTolerances);
        BeepRecorder beeps;
        VXIPScanStripeCloud stripes;
        stripes.AddPoint({100, 0.01, 0});
        // Separates the near point from the far one, so that hits are looked for in more than one
        // stripe.
        stripes.AddStripe();
        stripes.AddPoint({50, 50, 50});
        messenger.OnLineScannerMeasurementForVX(stripes, false);
        // Emptied by the call, which also allows the same object to be filled afresh further down.
        EXPECT_EQ(stripes.GetStripeCount(), 0u);
        EXPECT_EQ(HitBeeps(beeps), 1);
        const QList<QJsonObject> points = HostPoints(1);
        ASSERT_EQ(points.size(), 1);
        EXPECT_EQ(PointName(points[0]), QStringLiteral("hole1"));
        StopRun();

        // Then both kinds go to the host whole, under the dialog's names.
        dialog.SetCollectionName(QStringLiteral("Scans"));
        dialog.SetGroupName(QStringLiteral("S2"));
        Transform line;
        line.SetTranslation(Vector(1.0, 2.0, 3.0));
        stripes.AddPoint({1, 2, 3});
        // Applies to the stripe being built, so it is set before AddStripe begins the next one.
        stripes.SetCurrentLineTransform(line);
        // Splits the cloud after one point; the two points added next form the second stripe,
        // which gives the sizes 1 and 2 checked at the end.
        stripes.AddStripe();
        stripes.AddPoint({4, 5, 6});
        stripes.AddPoint({7, 8, 9});
        messenger.OnLineScannerMeasurementForVX(stripes, false);
        VXIPScanStripeCloudE57 e57;
        VXIPScanStripeE57 stripe;
        stripe.points = {{1, 2, 3, 0, 1, 2, 3}};
        e57.stripes = {stripe};
        messenger.OnLineScannerMeasurementE57ForVX(e57, false);
        // The two kinds travel as different messages but have to carry the same names.
        for (const char* className : {"VXIPScanStripeCloud", "VXIPScanStripeCloudE57"}) {
            SCOPED_TRACE(className);
            const QString name = QString::fromLatin1(className);
            ASSERT_TRUE(PumpUntil([&] { return !host->Sent(name).isEmpty(); }));
            const QJsonObject sent = host->Sent(name).last();
            EXPECT_EQ(sent.value("collection").toString(), QStringLiteral("Scans"));
            EXPECT_EQ(sent.value("group").toString(), QStringLiteral("S2"));
        }
        const QJsonArray sentStripes =
            host->Sent(QStringLiteral("VXIPScanStripeCloud")).last().value("stripes").toArray();
        ASSERT_EQ(sentStripes.size(), 2);
        EXPECT_EQ(sentStripes[0].toObject().value("points").toArray().size(), 1);
        EXPECT_EQ(sentStripes[1].toObject().value("points").toArray().size(), 2);
    });
}

TEST_F(AutoProximityTest, AStopTriggerWhileTheToneRunsStopsItAndCompletes) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseSim(Box().GetTrackerType());
        Request(kElements + " " + kTolerances);
        ASSERT_TRUE(Tone().IsRunning());
        // Noted beforehand, so that a completion sent while the program started or the run began
        // is not taken for this one.
        const qsizetype before = host->Sent(QStringLiteral("VXIPProcessCompleted")).size();
        QString error;
        ASSERT_TRUE(
            host->sim->Send(QStringLiteral("VXIPTriggerProbeMeasurement #7 kind=0"), &error))
            << error.toStdString();
        ASSERT_TRUE(PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIPProcessCompleted")).size() > before; }));
        // The trigger is answered with code 2 in its own kind of message, unlike the measurement's
        // completion, which carries 3 when a run is stopped or refused.
        EXPECT_EQ(host->Sent(QStringLiteral("VXIPProcessCompleted")).last().value("code").toInt(),
                  2);
        EXPECT_FALSE(Tone().IsRunning());
        EXPECT_FALSE(Tone().GetTone().IsRunning());
        // The stop went to the feedback, not to a measurement's stop notice.
        EXPECT_TRUE(host->Sent(QStringLiteral("VXIRCMeasureStoppedAndUpdateBeamState")).isEmpty());
    });
}
