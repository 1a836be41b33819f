// The constructed-point acquisitions run as the wrapper runs them: cross
// sections, auto-spheres and geometry triggers on the simulator's scan patch,
// hidden points on the path simulator.
#include "scantestsupport.h"

#include "framework/ui/dialogscript.h"
#include "framework/ui/messagebox.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/twwindowsmessenger.h"
#include "kestrane/dialogs/ddiscretepttolexceededwarning.h"
#include "kestrane/model/mautogeom.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mgeomtrigger.h"
#include "kestrane/model/mhiddenpt.h"
#include "kestrane/process/autogeomno.h"
#include "kestrane/process/edgemeasno.h"
#include "kestrane/process/geomtriggerno.h"
#include "kestrane/process/highpointno.h"
#include "kestrane/process/makenotificationobject.h"
#include "support/virtualclock.h"
#include "ulvo/vxipgeom.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// The acquisitions are set up in metres and their points come back in inches, so the expected
// positions are scaled by this.
constexpr double kInchesPerMetre = 39.37007874015748;

// Records the constructed points, hidden points and updates it is sent.
class ConstructedPointProcessor : public CountingProcessor {
public:
    using CountingProcessor::CountingProcessor;
    bool OnCrossPt(const TkrData& point, const QString& name, const double&,
                   const double&) override {
        crossPoints.append(point.Getxyz());
        crossNames.append(name);
        return true;
    }
    // Only the position and the info text are kept, as the tests check nothing else of a hidden
    // point.
    bool ProcessHiddenPt(const Vector& xyz, const Vector&, const double&, const double&,
                         const QString& info, bool, const Vector&, const Vector&) override {
        hidden.append(xyz);
        hiddenInfo.append(info);
        return true;
    }
    bool SendUpdate(const TkrData& point) override {
        updates.append(point.Getxyz());
        return true;
    }
    void OnScanData(TkrDataSet& incoming) override {
        QList<Vector> scan;
        // The points are copied before the call to the base class, which receives the set by
        // non-const reference and may change it.
        for (qint64 i = 0; i < incoming.GetSize(); ++i)
            scan.append(incoming.GetAt(i)->Getxyz());
        scans.append(scan);
        CountingProcessor::OnScanData(incoming);
    }
    // A test sets a value other than 1.0 to stand for an instrument whose scale has changed.
    double GetInstScaleFactor() override { return scaleFactor; }

    QList<Vector> crossPoints; // inches
    QStringList crossNames;
    QList<Vector> hidden; // inches
    QStringList hiddenInfo;
    QList<Vector> updates;
    QList<QList<Vector>> scans;
    double scaleFactor = 1.0;
};

class ConstructedPointsTest : public PointModeTest {
protected:
    void SetUp() override {
        PointModeTest::SetUp();
        // These times belong to the classes and not to one process, so they outlive a test. If
        // they were kept, an earlier test's last send could hold back the first send or update of
        // the next one.
        MultiPtNO::ForgetLastSendTime();
        HighPointNO::ForgetLastUpdateTime();
        EdgeMeasNO::ForgetLastUpdateTime();
        m_savedUnit = Units::distunit;
        Units::distunit = 2; // metres
    }
    void TearDown() override {
        Units::distunit = m_savedUnit;
        PointModeTest::TearDown();
    }

    // Runs the acquisition with the test's processor, or the one given.
    int RunAcquisition(MAcquisition& acquisition, UBProcessor* with = nullptr) {
        // The trigger and the delay are overwritten here for each run, so setting them in a test
        // before this call has no effect.
        acquisition.startTrigger.SetValue(0);
        acquisition.delayBeforeMeas.SetValue(0.0);
        std::unique_ptr<NotificationObject> prototype(MakeNotificationObject(acquisition));
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the early return keeps the null prototype from being used.
        EXPECT_NE(prototype, nullptr);
        if (!prototype)
            return -1;
        Reflector reflector;
        wrapper.GetDriver()->GetActiveReflector(reflector);
        return Run(*prototype, acquisition, reflector, with ? with : &processor);
    }
    static void Click(DProg& dialog, int id) {
        // The click is queued and not made at once, so it does not end the dialog in the middle of
        // a tick. With the dialog as context, it is dropped if the dialog goes first.
        QTimer::singleShot(0, &dialog, [&dialog, id] { dialog.ClickButton(id); });
    }
    void OnEachTick(VirtualClock& clock, std::function<void(DProg&)> step) {
        // The step is copied into the clock's hook, but what its lambda refers to must live as
        // long as the clock ticks. Ticks that come before a dialog is attached, or after it is
        // gone, are skipped.
        clock.onTick = [this, step](quint32) {
            NotificationObject* process = held();
            if (process && process->GetDialog())
                step(*process->GetDialog());
        };
    }
    // The simulator's scan patch without its noise, recording the end
    // states handed to it.
    ScanLoggingSim& QuietScanSim() {
        wrapper.ReplaceDriver(
            [](TrackerLLCallBack* callback) { return new ScanLoggingSim(callback); },
            kTypeSimulator);
        // The unchecked cast relies on the replacement just above, which made the driver a
        // ScanLoggingSim.
        auto* scanSim = static_cast<ScanLoggingSim*>(wrapper.GetDriver());
        scanSim->Lock();
        // Without noise the samples lie just where the patch puts them, so each run gives the same
        // fit.
        scanSim->hAngleNoise = 0.0;
        scanSim->vAngleNoise = 0.0;
        scanSim->distanceNoise = 0.0;
        return *scanSim;
    }

    ConstructedPointProcessor processor;

private:
    int m_savedUnit = 0;
};

TEST_F(ConstructedPointsTest, CrossSectionPointsLieOnTheirPlanesUntilThePointCount) {
    VirtualClock clock;
    UsePlainSim();
    MCrossSection acquisition;
    // Axis 1 is Y, so the planes are those at multiples of y = 0.1 m.
    acquisition.workingFrameAxis.SetValue(1);
    acquisition.axisCrossValue.SetValue(0.1);
    // The increment is far smaller than the plane spacing of 0.1, which keeps one step from
    // spanning two planes and having its crossing skipped.
    acquisition.samplingIncrement.SetValue(0.001);
    acquisition.stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
    acquisition.points.SetValue(5);
    EXPECT_EQ(RunAcquisition(acquisition), TkrProcessEndState::EndStateOk);
    ASSERT_EQ(processor.crossPoints.size(), 5);
    for (int i = 0; i < processor.crossPoints.size(); ++i) {
        SCOPED_TRACE(i);
        const double y = processor.crossPoints.at(i).y;
        // This finds the number of the nearest plane. A y of 7.874 inches, for example, is 2
        // spacings of 3.937, so the point belongs to 0.2 m and its name must be " (0.200 m)".
        // Plane 0 must not appear.
        const double k = std::round(y / (0.1 * kInchesPerMetre));
        EXPECT_NE(k, 0.0);
        EXPECT_NEAR(y, k * 0.1 * kInchesPerMetre, 1e-9);
        EXPECT_EQ(processor.crossNames.at(i), QString::asprintf(" (%5.3f m)", k * 0.1));
    }
    // Each constructed point is also stored, once.
    EXPECT_EQ(processor.GetStoredDataSet().GetSize(), 5);
}

// A sample at a point in inches.
TkrData SampleAtInches(const Vector& inches) {
    TkrData sample;
    // The same order as in any hand-made sample: the polar reading in metres first, then the
    // Cartesian point derived from it.
    sample.dhv = (inches * 0.0254).XYZtoRTP();
    sample.Setxyz();
    return sample;
}

// The i-th of a spread of samples on a sphere (inches).
TkrData SampleOnSphere(const Vector& centre, double radius, int i) {
    // The two angles, in radians, advance by different steps, so the samples spread over the
    // sphere and do not follow one circle, which would leave the fit undetermined. The direction
    // has length 1, so each sample is exactly one radius from the centre.
    const double a = i * 0.7;
    const double b = i * 0.31 - 1.0;
    return SampleAtInches(
        centre +
        Vector(std::cos(a) * std::cos(b), std::sin(a) * std::cos(b), std::sin(b)) * radius);
}

TEST_F(ConstructedPointsTest, TheAutoSpheresFitFindsTheSphereOfItsSamples) {
    AutoSphereNO process;
    MAutoSphere acquisition;
    // With the radius unlocked, the fit has to find the radius as well as the centre.
    acquisition.lockRadius.SetValue(false);
    process.SetAcquisition(acquisition);
    // Samples on a sphere of 10 inches about (1, 2, 3).
    TkrDataSet points;
    for (int i = 0; i < 40; ++i)
        points.AddPt(SampleOnSphere(Vector(1, 2, 3), 10.0, i));
    ASSERT_TRUE(process.FitGeometry(points));
    EXPECT_NEAR(process.GetRadius(), 10.0, 1e-6);
    EXPECT_NEAR(process.GetCenter().Distance(Vector(1, 2, 3)), 0.0, 1e-6);
    // The first sample lies on the fitted sphere, yet it is refused: a direct call to FitGeometry
    // does not make the process count as fitted. That happens in OnData.
    EXPECT_FALSE(process.IsOnGeometry(*points.GetAt(0))) << "nothing is on it before the fit";
}

// An auto-sphere whose threshold the test sets.
class ThresholdAutoSphere : public AutoSphereNO {
public:
    // The threshold is a member that only a derived class can reach, and it is compared in inches.
    void SetFitThreshold(double inches) { m_fitThreshold = inches; }
};

TEST_F(ConstructedPointsTest, ASampleAtTheThresholdIsOnTheSphere) {
    ThresholdAutoSphere process;
    MAutoSphere acquisition;
    acquisition.lockRadius.SetValue(false);
    process.SetAcquisition(acquisition);
    process.SetProcessor(&processor);
    // No manager runs this process, so the test attaches the dialog itself and must also detach
    // it.
    DProg dialog(&wrapper, manager());
    process.SetDialog(&dialog);
    const Vector centre(30.0, 5.0, -4.0);
    // Twenty samples are collected; the next delivery is fitted with them.
    TkrDataSet batch;
    for (int i = 0; i < 20; ++i)
        batch.AddPt(SampleOnSphere(centre, 10.0, i));
    EXPECT_TRUE(process.OnData(batch));
    EXPECT_FALSE(process.IsFitted());
    // This sample triggers the fit and joins the set, giving 21. The count also shows that OnData
    // emptied the batch, as the first twenty would otherwise have been delivered twice.
    batch.AddPt(SampleOnSphere(centre, 10.0, 20));
    EXPECT_TRUE(process.OnData(batch));
    ASSERT_TRUE(process.IsFitted());
    EXPECT_EQ(process.GetFitSet().GetSize(), 21);

    const TkrData outside = SampleAtInches(centre + Vector(10.0007, 0.0, 0.0));
    // The deviation is worked out from the process's own fitted centre and radius, so that the
    // threshold can be set to the very number the process compares.
    const double deviation =
        std::fabs(outside.Getxyz().Distance(process.GetCenter()) - process.GetRadius());
    // nextafter gives the closest double below the deviation. One step below refuses the sample
    // and the deviation itself accepts it, so the limit belongs to the sphere.
    process.SetFitThreshold(std::nextafter(deviation, 0.0));
    EXPECT_FALSE(process.IsOnGeometry(outside));
    process.SetFitThreshold(deviation);
    EXPECT_TRUE(process.IsOnGeometry(outside));
    batch.AddPt(outside);
    EXPECT_TRUE(process.OnData(batch));
    EXPECT_EQ(process.GetFitSet().GetSize(), 22);
    EXPECT_TRUE(processor.scans.isEmpty());
    // The first sample beyond it ends the acquisition with all 22.
    batch.AddPt(SampleAtInches(centre + Vector(10.01, 0.0, 0.0)));
    batch.AddPt(SampleOnSphere(centre, 10.0, 21));
    EXPECT_TRUE(process.OnData(batch));
    // The dialog was declared after the process and is destroyed before it, so the process has to
    // let go. This is done ahead of the assertion below, which could leave the test early.
    process.SetDialog(nullptr);
    ASSERT_EQ(processor.scans.size(), 1);
    EXPECT_EQ(processor.scans.at(0).size(), 22);
    EXPECT_EQ(processor.scans.at(0).last(), outside.Getxyz());
    EXPECT_TRUE(batch.IsEmpty());
}

TEST_F(ConstructedPointsTest, ARefusedSphereFitStartsTheCollectionAgain) {
    VirtualClock clock;
    QuietScanSim();
    MAutoSphere acquisition;
    // The scan's sphere is 0.5 m across the reflector's path; 0.1 m is far off.
    acquisition.lockRadius.SetValue(true);
    acquisition.lockRadValue.SetValue(0.1);
    acquisition.spatialIncrement.SetValue(0.001);
    qint64 largest = 0;
    int restarts = 0;
    qint64 last = 0;
    OnEachTick(clock, [&](DProg& dialog) {
        const auto* sphere = dynamic_cast<const AutoSphereNO*>(held());
        ASSERT_NE(sphere, nullptr);
        EXPECT_FALSE(sphere->IsFitted());
        // The size is compared with that of the tick before. A smaller set means that a collection
        // was thrown away and begun again.
        const qint64 size = sphere->GetFitSet().GetSize();
        largest = std::max(largest, size);
        // The count passes 3 only once, so Cancel is clicked once. Without it the refused fits
        // would go on and the run would not end.
        if (size < last && ++restarts == 3)
            Click(dialog, IDCANCEL);
        last = size;
    });
    EXPECT_EQ(RunAcquisition(acquisition), TkrProcessEndState::EndStateUserAbort);
    EXPECT_EQ(restarts, 3);
    // Each fit was tried on the twenty collected and the one delivered after.
    EXPECT_EQ(largest, 20);
    EXPECT_TRUE(processor.scans.isEmpty());
}

// A geometry trigger on the plane y = 0.1 m of the working frame.
void AddPlaneTrigger(MGeomTrigger& acquisition, double y) {
    VXIPGeomPlane plane;
    // The plane's position is in inches like the samples, so 0.1 m becomes 3.937. The normal along
    // Y makes it a plane of constant y.
    plane.name = QStringLiteral("Plane A");
    plane.frame.Set(Vector(0.0, y * kInchesPerMetre, 0.0), Vector(0.0, 1.0, 0.0));
    // An assertion in a helper returns only from the helper, so after a failure here the calling
    // test still goes on.
    ASSERT_TRUE(acquisition.geometryTrigger.AddSelectedPlane(plane));
}

TEST_F(ConstructedPointsTest, AGeometryTriggerWithoutTriggersIsRefused) {
    VirtualClock clock;
    UsePlainSim();
    MessageBoxScript boxes;
    MGeomTrigger acquisition;
    acquisition.name = QStringLiteral("Trig");
    // The empty trigger list is enough for a refusal, which ends the run as a user abort after one
    // message box.
    EXPECT_EQ(RunAcquisition(acquisition), TkrProcessEndState::EndStateUserAbort);
    EXPECT_EQ(dialogResult, IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes().at(0).text.toStdString(),
              "Acquisition 'Trig' has no Triggers defined.\nAdd triggers and try again.\n\nNOTE: "
              "Make certain you SAVE the Acquisition");
    EXPECT_EQ(boxes.Boxes().at(0).caption.toStdString(), "No Triggers Defined");
    EXPECT_EQ(boxes.Boxes().at(0).icon, MB_ICONEXCLAMATION);
}

TEST_F(ConstructedPointsTest, AChangedInstrumentScaleAsksAboutTheTriggers) {
    const QStringList deleted = {QStringLiteral("Geometry Triggers Deleted"),
                                 QStringLiteral("2 Triggers were deleted due to Instrument Scale "
                                                "Factor change.")};
    const QStringList kept = {
        QStringLiteral("Geometry Trigger Scale Change Notification"),
        QStringLiteral("User was advised to delete 2 Triggers due to Instrument Scale Factor "
                       "change, but opted to keep them.")};
    // The differences lie on either side of the tolerance: 1e-12 passes without a question and
    // 1e-9 asks. After "Yes" no triggers are left to measure with, so the run fails, while "No"
    // lets it reach its three points.
    const struct {
        const char* name;
        double difference;
        int answer;
        int boxes;
        QStringList reports;
        int result;
    } cases[] = {
        {"1e-12 asks nothing", 1e-12, IDYES, 0, {}, IDOK},
        {"Yes deletes", 1e-9, IDYES, 1, deleted, IDCANCEL},
        {"No keeps", 1e-9, IDNO, 1, kept, IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualClock clock;
        UsePlainSim();
        // The host and the processor belong to the fixture and serve all the cases, so what the
        // last case left in them is cleared first.
        owner.host.reports.clear();
        processor.crossPoints.clear();
        processor.ClearStoredDataSet();
        processor.scaleFactor = 1.0 + c.difference;
        MessageBoxScript boxes({c.answer});
        MGeomTrigger acquisition;
        AddPlaneTrigger(acquisition, 0.1);
        AddPlaneTrigger(acquisition, 0.2);
        acquisition.points.SetValue(3);
        acquisition.stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
        // The starting value of -1 is not a possible count, so a stop that is never reported fails
        // the check below.
        int triggersLeft = -1;
        // The triggers are counted through the acquisition of the running process, at the moment
        // the host hears of the stop. After the run that process may be gone.
        beforeDialog = [&](NotificationObject& process) {
            auto* held = dynamic_cast<MGeomTrigger*>(process.GetAcquisition());
            ASSERT_NE(held, nullptr);
            owner.host.onStopped = [held, &triggersLeft] {
                triggersLeft = held->geometryTrigger.GetTriggerCount();
            };
        };
        const int endCode = RunAcquisition(acquisition);
        // Both hooks refer to variables of this case, so they must be removed before those
        // variables go out of scope.
        beforeDialog = nullptr;
        owner.host.onStopped = nullptr;
        EXPECT_EQ(endCode, c.result == IDOK ? TkrProcessEndState::EndStateOk
                                            : TkrProcessEndState::EndStateFailed);
        EXPECT_EQ(boxes.Boxes().size(), c.boxes);
        if (c.boxes == 1) {
            EXPECT_EQ(boxes.Boxes().at(0).caption.toStdString(), "Instrument Scale Changed");
            EXPECT_EQ(boxes.Boxes().at(0).buttons, MB_YESNO);
        }
        EXPECT_EQ(owner.host.reports, c.reports);
        EXPECT_EQ(dialogResult, c.result);
        // The first case also has "Yes" as its answer, but no box was shown to use it, so its two
        // triggers must remain.
        EXPECT_EQ(triggersLeft, c.answer == IDYES && c.boxes == 1 ? 0 : 2);
        EXPECT_EQ(processor.crossPoints.size(), c.result == IDOK ? 3 : 0);
    }
}

TEST_F(ConstructedPointsTest, GeometryTriggerPointsLieOnTheTriggerPlane) {
    VirtualClock clock;
    UsePlainSim();
    MGeomTrigger acquisition;
    // The plane is at y = 0.1 m, and each of the six points has to lie on it to within 1e-9
    // inches, although the samples themselves fall to either side.
    AddPlaneTrigger(acquisition, 0.1);
    acquisition.points.SetValue(6);
    acquisition.stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
    EXPECT_EQ(RunAcquisition(acquisition), TkrProcessEndState::EndStateOk);
    ASSERT_EQ(processor.crossPoints.size(), 6);
    for (int i = 0; i < processor.crossPoints.size(); ++i) {
        EXPECT_NEAR(processor.crossPoints.at(i).y, 0.1 * kInchesPerMetre, 1e-9) << i;
        EXPECT_EQ(processor.crossNames.at(i).left(1), QStringLiteral(" "));
    }
    // Deliveries without a hit updated the host with their last sample.
    EXPECT_FALSE(processor.updates.isEmpty());
}

TEST_F(ConstructedPointsTest, ADeliveryWithoutAHitSendsItsLastSampleAsAnUpdate) {
    GeomTriggerNO process;
    MGeomTrigger acquisition;
    // The plane at y = 1.0 m is beyond the samples, which go only from 0.1 to 0.3, so no step
    // crosses it.
    AddPlaneTrigger(acquisition, 1.0);
    process.SetAcquisition(acquisition);
    process.SetProcessor(&processor);
    DProg dialog(&wrapper, manager());
    process.SetDialog(&dialog);
    TkrDataSet batch;
    for (const double y : {0.1, 0.2, 0.3}) {
        TkrData sample;
        sample.dhv = Vector(1.0, y, 0.5).XYZtoRTP();
        sample.Setxyz();
        batch.AddPt(sample);
    }
    EXPECT_TRUE(process.OnData(batch));
    process.SetDialog(nullptr);
    // Three samples give one update, and it is the last of them: y = 0.3 m, or 11.811 inches.
    ASSERT_EQ(processor.updates.size(), 1);
    EXPECT_NEAR(processor.updates.at(0).y, 0.3 * kInchesPerMetre, 1e-9);
    EXPECT_TRUE(processor.crossPoints.isEmpty());
    // The delivery is used up even when it held no hit.
    EXPECT_TRUE(batch.IsEmpty());
}

// A hidden point measured on the path simulator without noise: the Top where
// the reflector starts (the stability reference's place), the Bottom where it
// comes to rest.
class HiddenPointTest : public ConstructedPointsTest {
protected:
    void QuietPath(int type, const Vector& top, const Vector& bottom) {
        UsePathSim(type);
        sim->hAngleNoise = 0.0;
        sim->vAngleNoise = 0.0;
        sim->distanceNoise = 0.0;
        // Away first, so that the move is seen however near the Bottom is.
        sim->SetPath(top,
                     {PathSim::Rest(3000), PathSim::MoveTo(bottom - Vector(0.0, 0.0, 0.05), 200),
                      PathSim::MoveTo(bottom, 200)});
    }
    // The position a logged drive went to.
    static Vector DriveTarget(const QString& command) {
        // The target is the text between the opening bracket and the first comma, three numbers
        // separated by spaces. A number that is not there reads as 0.
        const QStringList numbers = command.mid(command.indexOf(QLatin1Char('(')) + 1)
                                        .split(QLatin1Char(','))
                                        .value(0)
                                        .split(QLatin1Char(' '));
        return Vector(numbers.value(0).toDouble(), numbers.value(1).toDouble(),
                      numbers.value(2).toDouble());
    }
    QStringList Commands(const QString& name) const {
        QStringList found;
        for (const QString& command : sim->commands) {
            // The arguments follow the name in the log, so only the beginning is compared. A
            // longer command name with the same beginning would match too.
            if (command.startsWith(name))
                found << command;
        }
        return found;
    }
    // Two pairs side by side, each Bottom 0.1 m below its Top; the
    // reflector rests on the first Top and goes where a test sends it.
    void TwoPairs(int type) {
        QuietPath(type, top1, bottom1);
        // QuietPath is called for the simulator and its silenced noise. Its path is then replaced
        // by one without moves, so that only the test moves the reflector, and this has to come
        // second.
        sim->SetPath(top1, {});
        acquisition.points.SetValue(2);
    }
    const Vector top1{1.0, 0.0, 0.0};
    const Vector bottom1{1.0, 0.0, -0.1};
    const Vector top2{1.0, 0.2, 0.0};
    const Vector bottom2{1.0, 0.2, -0.1};

    MHiddenPt acquisition;
};

TEST_F(HiddenPointTest, OnePointMeasuresTopAndBottomAndReturnsToTheTop) {
    VirtualClock clock;
    const Vector top(1.0, 0.0, 0.0);
    const Vector bottom(1.0, 0.0, -0.1);
    QuietPath(kTypeSimulator, top, bottom);
    acquisition.points.SetValue(1);
    EXPECT_EQ(RunAcquisition(acquisition), TkrProcessEndState::EndStateOk);
    ASSERT_EQ(processor.hidden.size(), 1);
    // Top to Bottom points straight down, so the hidden point lies 0.0127 m below the Bottom, at z
    // = -0.1127 m or about -4.437 inches. The test does not set that distance itself.
    const Vector expected = (bottom + Vector(0, 0, -0.0127)) * kInchesPerMetre;
    // The reflector's distance offset moves the measured points a little.
    EXPECT_NEAR(processor.hidden.at(0).Distance(expected), 0.0, 2e-3);
    const QString info = processor.hiddenInfo.at(0);
    EXPECT_TRUE(info.startsWith(QStringLiteral("Distance Between Measured Points=0.")))
        << info.toStdString();
    EXPECT_TRUE(
        info.endsWith(QStringLiteral(",RMS Error Top=0.000000,RMS Error Bottom=0.000000 m ")))
        << info.toStdString();
    // The two points are the Top and the Bottom, each measured by one command, and they are
    // followed by a single drive back.
    EXPECT_EQ(processor.GetProcessDataSet().GetSize(), 2);
    EXPECT_EQ(Commands(QStringLiteral("MeasureDiscretePt")).size(), 2);
    const QStringList returns = Commands(QStringLiteral("ADMGoToSearchLock"));
    ASSERT_EQ(returns.size(), 1);
    EXPECT_NEAR(DriveTarget(returns.at(0)).Distance(top), 0.0, 1e-4) << returns.at(0).toStdString();
}

TEST_F(HiddenPointTest, ABottomNearerThanTwoMillimetresIsRetried) {
    const struct {
        double apart; // metres
        int hidden;
    } cases[] = {{0.0019, 0}, {0.0021, 1}};
    // 1.9 mm and 2.1 mm lie close on either side of the 2 mm limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apart);
        VirtualClock clock;
        processor.hidden.clear();
        processor.ClearProcessDataSet();
        const Vector top(1.0, 0.0, 0.0);
        // On the Top's line of sight, so that the reflector's distance offset
        // leaves the separation as it is.
        QuietPath(kTypeSimulator, top, top + Vector(c.apart, 0.0, 0.0));
        acquisition.points.SetValue(1);
        int retries = 0;
        OnEachTick(clock, [&](DProg& dialog) {
            if (dialog.GetDlgItemText(DProg::IDC_PROMPT) ==
                QStringLiteral("Top-Bottom Dist.<2mm. Retrying Bottom Pt.")) {
                // A Bottom that is too near would be retried without end, so the first sight of
                // the prompt cancels the run. Later ticks may still show the same prompt, and they
                // must not click again.
                if (++retries == 1)
                    Click(dialog, IDCANCEL);
            }
        });
        const int end = RunAcquisition(acquisition);
        EXPECT_EQ(processor.hidden.size(), c.hidden);
        EXPECT_EQ(retries > 0, c.hidden == 0);
        EXPECT_EQ(end, c.hidden ? TkrProcessEndState::EndStateOk
                                : TkrProcessEndState::EndStateUserAbort);
        // A refused Bottom is not kept, which leaves only the Top in the set.
        EXPECT_EQ(processor.GetProcessDataSet().GetSize(), c.hidden ? 2 : 1);
    }
}

// A tracker that locks on the Bottom itself: the Bottom is measured at the
// beam found after the operator blocked the beam at the Top; the beam found
// of the process's own drive back to the Top measures nothing.
TEST_F(HiddenPointTest, TheBottomWaitsForBeamFoundAndNotForTheReturnDrive) {
    VirtualClock clock;
    // The tracker type is looked up by the traits the test depends on, so it does not rely on the
    // name of one model.
    const int type = TypeWhere([](const TrackerTypeTraits& traits) {
        return traits.hiddenBottomAtBeamFound && traits.hiddenRetryWaitsForMove;
    });
    TwoPairs(type);
    // The drives take their time, so the beam-state tick sees their lock
    // while they run.
    sim->removeSimulationDelays = false;
    TWWindowsMessenger* beam = wrapper.GetWindowsMessenger();
    // The beam is found and its state checked before the run, so that this first lock is already
    // known and is not taken for the Bottom's.
    sim->FindBeam();
    beam->CheckBeamState();

    const auto measurements = [this] {
        return Commands(QStringLiteral("MeasureDiscretePt")).size();
    };
    int beamFound = 0;
    QString lastPrompt;
    quint32 blockAsked = 0;
    // When the reflector, set on the Bottom, is found: the clock's time, 0 for none.
    quint32 findAt = 0;
    // The value -1 shows that the operator was never asked to block the beam.
    qsizetype measuredBeforeReset = -1;
    OnEachTick(clock, [&](DProg& dialog) {
        // The time is cleared before the beam is found, so it is found once for each block. This
        // stands ahead of the state check below, so the same tick already sees the new lock.
        if (findAt != 0 && clock.Now() >= findAt) {
            findAt = 0;
            sim->FindBeam();
        }
        // The wrapper's beam-state timer, in the clock's time.
        beam->CheckBeamState();
        const QString prompt = dialog.GetDlgItemText(DProg::IDC_PROMPT);
        // The prompt stays up for many ticks, so only the tick on which it appears is counted.
        if (prompt != lastPrompt && prompt == QStringLiteral("Beam Found."))
            ++beamFound;
        lastPrompt = prompt;
        const QString buffer = dialog.GetDlgItemText(DProg::IDC_BUFFER_TEXT);
        const int count = int(processor.GetProcessDataSet().GetSize());
        // An odd count means that a Top has been measured and its Bottom is still due: 1 for the
        // first pair, 3 for the second.
        if (buffer == QStringLiteral("Block Beam at Top to Lock on Bottom") && count % 2 == 1) {
            // The operator takes a while; nothing is measured meanwhile.
            if (blockAsked == 0)
                blockAsked = clock.Now();
            if (clock.Now() - blockAsked < 500)
                return;
            blockAsked = 0;
            // This is taken just before the beam is broken for the first time. It must still be 1,
            // the Top alone, after the 500 the operator let pass.
            if (count == 1)
                measuredBeforeReset = measurements();
            // The beam is broken before the reflector moves, so the tracker does not follow it to
            // the Bottom. The lock returns only at findAt, when the reflector is already there.
            sim->BreakBeam();
            sim->SetPath(count == 1 ? bottom1 : bottom2, {});
            findAt = clock.Now() + 10;
        } else if (buffer == QStringLiteral("Ensure beam locked on Top target.") && count == 2 &&
                   sim->PathXYZ() == bottom1) {
            // Back at the Top's place, the operator sets the next Top.
            sim->SetPath(top1, {PathSim::Rest(100), PathSim::MoveTo(top2, 200)});
        }
    });
    EXPECT_EQ(RunAcquisition(acquisition), TkrProcessEndState::EndStateOk);
    EXPECT_EQ(measuredBeforeReset, 1);
    // Two pairs of Top and Bottom make four measurements, with two beam-found prompts, one for
    // each Bottom. If a return drive counted as well, both numbers could be higher.
    EXPECT_EQ(measurements(), 4);
    EXPECT_EQ(beamFound, 2);
    ASSERT_EQ(processor.hidden.size(), 2);
    EXPECT_NEAR(
        processor.hidden.at(0).Distance((bottom1 + Vector(0, 0, -0.0127)) * kInchesPerMetre), 0.0,
        2e-3);
    EXPECT_NEAR(
        processor.hidden.at(1).Distance((bottom2 + Vector(0, 0, -0.0127)) * kInchesPerMetre), 0.0,
        2e-3);
    const QStringList returns = Commands(QStringLiteral("ADMGoToSearchLock"));
    ASSERT_EQ(returns.size(), 2);
    EXPECT_NEAR(DriveTarget(returns.at(0)).Distance(top1), 0.0, 1e-4);
    EXPECT_NEAR(DriveTarget(returns.at(1)).Distance(top2), 0.0, 1e-4);
}

// The second pair's Bottom is refused: the tracker goes back to that
// pair's Top, the last accepted point, and the process fails.
TEST_F(HiddenPointTest, ARefusedBottomReturnsToItsTopAndFails) {
    VirtualClock clock;
    TwoPairs(kTypeSimulator);
    // The controller's RMS of each point: the fourth is far beyond any
    // tolerance, and the operator does not accept it.
    sim->controllerRms = {0.0, 0.0, 0.0, 1.0};
    // The script's action does nothing with the question, so the point is never accepted.
    DialogScript questions(DDiscretePtTolExceededWarning::IDD, [](Dialog&) {});
    // This run has its own processor, so the checks below read from it and not from the fixture's.
    ConstructedPointProcessor asking(false);
    acquisition.sampleOnController.SetValue(true);
    // The operator moves the reflector when asked: each Bottom from its
    // Top, the second Top from the first Bottom.
    QString asked;
    OnEachTick(clock, [&](DProg& dialog) {
        const QString buffer = dialog.GetDlgItemText(DProg::IDC_BUFFER_TEXT);
        const int count = int(asking.GetProcessDataSet().GetSize());
        // The count and the text together name a step, such as "2 Ensure beam locked on Top
        // target.". The text stays up for many ticks, and without this each of them would start
        // the path again. The same text at a new count is a new step.
        const QString step = QStringLiteral("%1 %2").arg(count).arg(buffer);
        if (step == asked)
            return;
        asked = step;
        // At count 2 the first pair is complete and the reflector goes from its Bottom to the
        // second Top. At an odd count it goes from a Top to its own Bottom: 1 is the first pair, 3
        // the second.
        if (buffer == QStringLiteral("Ensure beam locked on Top target.") && count == 2)
            sim->SetPath(bottom1, {PathSim::Rest(100), PathSim::MoveTo(top2, 200)});
        else if (buffer.startsWith(QStringLiteral("Catch the beam")) && count % 2 == 1)
            sim->SetPath(
                count == 1 ? top1 : top2,
                {PathSim::Rest(100), PathSim::MoveTo(count == 1 ? bottom1 : bottom2, 200)});
    });
    EXPECT_EQ(RunAcquisition(acquisition, &asking), TkrProcessEndState::EndStateFailed);
    EXPECT_EQ(questions.Runs(), 1);
    // All four points were measured, but the refused one is not kept. That leaves three points in
    // the set and one hidden point.
    EXPECT_EQ(Commands(QStringLiteral("MeasureDiscretePt")).size(), 4);
    EXPECT_EQ(asking.hidden.size(), 1);
    EXPECT_EQ(asking.GetProcessDataSet().GetSize(), 3);
    const QStringList returns = Commands(QStringLiteral("ADMGoToSearchLock"));
    ASSERT_EQ(returns.size(), 2);
    EXPECT_NEAR(DriveTarget(returns.at(0)).Distance(top1), 0.0, 1e-4);
    // The last drive goes to top2 although that pair failed, so the return does not depend on the
    // Bottom being accepted.
    EXPECT_NEAR(DriveTarget(returns.at(1)).Distance(top2), 0.0, 1e-4)
        << returns.at(1).toStdString();
}

TEST_F(ConstructedPointsTest, AnEdgeAcquisitionWithoutAnEdgePlaneIsRefused) {
    VirtualClock clock;
    MessageBoxScript boxes;
    MEdgePoints acquisition;
    acquisition.name = QStringLiteral("Edge");
    EXPECT_EQ(RunAcquisition(acquisition), TkrProcessEndState::EndStateUserAbort);
    EXPECT_EQ(dialogResult, IDCANCEL);
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes().at(0).text.toStdString(),
              "Acquisition 'Edge' has no edge plane defined.\nAdd plane and try again.\n\nNOTE: "
              "Make certain you SAVE the Acquisition");
    EXPECT_EQ(boxes.Boxes().at(0).icon, MB_ICONEXCLAMATION);
    // The refusal comes before the tracker is told to do anything.
    EXPECT_TRUE(sim->commands.isEmpty());
}

TEST_F(ConstructedPointsTest, AnEdgeRunMakesTwoPointsOnTheEdgePlane) {
    VirtualClock clock;
    UsePathSim(kTypeSimulator);
    // The beam-state timer's tick, in the clock's time; the beam is on now.
    TWWindowsMessenger* beam = wrapper.GetWindowsMessenger();
    sim->FindBeam();
    beam->CheckBeamState();
    // The edge plane x = 1 m; the ball (0.75 in radius, the processor's
    // planar offset) touches it with its centre 0.01905 m before it.
    MEdgePoints acquisition;
    acquisition.name = QStringLiteral("Edge");
    VXIPGeomPlane plane;
    plane.frame.Set(Vector(kInchesPerMetre, 0.0, 0.0), Vector(1.0, 0.0, 0.0));
    ASSERT_TRUE(acquisition.projectionPlane.SetPlane(plane));
    // Set down, still, then against the edge at y = 0 and, after the
    // beam's reset, at y = 0.05 m.
    sim->SetPath(Vector(0.9, -0.05, 0.0),
                 {PathSim::Rest(300), PathSim::MoveTo(Vector(0.9, 0.0, 0.0), 200),
                  PathSim::Rest(2500), PathSim::MoveTo(Vector(0.99, 0.0, 0.0), 900)});
    QStringList prompts;
    int phase = 0;
    OnEachTick(clock, [&](DProg& dialog) {
        const QString prompt = dialog.GetDlgItemText(DProg::IDC_PROMPT);
        // Only changes are noted and empty prompts are left out, so the list holds the order of
        // the messages and not the number of ticks.
        if (!prompt.isEmpty() && (prompts.isEmpty() || prompts.last() != prompt))
            prompts << prompt;
        // The phase goes from 0 to 1 to 2, so the beam is broken once and found once, however long
        // the prompts stay up.
        if (phase == 0 && prompt == QStringLiteral("Break and Reset Beam to Continue")) {
            phase = 1;
            // The break is queued so that it happens after this tick. The state check follows at
            // once, because that is how the process learns that the beam is gone.
            QTimer::singleShot(0, &timers, [&] {
                sim->BreakBeam();
                beam->CheckBeamState();
            });
        } else if (phase == 1 && prompt.startsWith(QStringLiteral("Beam Lost."))) {
            phase = 2;
            QTimer::singleShot(0, &timers, [&] {
                // The reflector is set down at y = 0.05 m before the beam is found, so the new
                // lock is already at the start of the second approach.
                sim->SetPath(Vector(0.9, 0.05, 0.0),
                             {PathSim::Rest(200), PathSim::MoveTo(Vector(0.99, 0.05, 0.0), 900)});
                sim->FindBeam();
                beam->CheckBeamState();
            });
        }
    });
    EXPECT_EQ(RunAcquisition(acquisition), TkrProcessEndState::EndStateOk);
    EXPECT_EQ(phase, 2);
    // The second point is announced only after the beam was lost and found again, so the order of
    // the prompts matters as much as their words.
    EXPECT_EQ(prompts.join(QLatin1Char('|')).toStdString(),
              "\nMeasuring  Edge pt. 1 of 2|Break and Reset Beam to Continue|"
              "Beam Lost.  Performing Auto ADM.|\nMeasuring  Edge pt. 2 of 2");
    // Both edge points are handed over together in one set at the end, not one by one as they are
    // made.
    ASSERT_EQ(processor.scans.size(), 1);
    const QList<Vector>& edge = processor.scans.at(0);
    ASSERT_EQ(edge.size(), 2);
    const double ys[] = {0.0, 0.05};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The ball's centre never reaches x = 1 m, so this value shows that the point was carried
        // onto the edge plane. Its y keeps the line of its own approach.
        EXPECT_NEAR(edge.at(i).x, kInchesPerMetre, 1e-9);
        EXPECT_NEAR(edge.at(i).y, ys[i] * kInchesPerMetre, 1e-9);
        EXPECT_NEAR(edge.at(i).z, 0.0, 1e-9);
    }
}

} // namespace
