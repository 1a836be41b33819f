// The rules that build constructed points from samples, each called alone on
// a process over the simulator: where a path crosses a cross-section plane,
// which sample is a high point and when it resets, what the high point sends
// at its end, the hidden point's geometry and the edge's beam-loss texts.
#include "support/kestrane/processtestsupport.h"

#include "kestrane/base/reflector.h"
#include "kestrane/base/tkrdata.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/model/mcrosssection.h"
#include "kestrane/model/medgepoints.h"
#include "kestrane/model/mhighpoint.h"
#include "kestrane/process/crosssectionno.h"
#include "kestrane/process/edgemeasno.h"
#include "kestrane/process/hiddenptno.h"
#include "kestrane/process/highpointno.h"
#include "support/virtualclock.h"

#include <QList>
#include <cmath>
#include <memory>

namespace {

// This is 1 / 0.0254. Samples are built from metres but Getxyz gives inches, so expected values
// have to be scaled by one factor or the other.
constexpr double kInchesPerMetre = 39.37007874015748;

// A sample at a Cartesian point in metres.
TkrData SampleAt(const Vector& metres) {
    TkrData sample;
    // The polar reading comes first, since Setxyz derives the Cartesian point from it. With the
    // order reversed, Getxyz would not match the position asked for.
    sample.dhv = metres.XYZtoRTP();
    sample.Setxyz();
    return sample;
}

TkrData SampleAtInches(const Vector& inches) {
    // A height of 10 inches, for example, goes in as 0.254 m.
    return SampleAt(inches * 0.0254);
}

// A processor that records each constructed point sent to it.
class CrossPtProcessor : public UBProcessor {
public:
    CrossPtProcessor() : UBProcessor(true, false, 0.0) {}
    bool OnCrossPt(const TkrData& point, const QString& name, const double& planar,
                   const double& radial) override {
        points.append(point.Getxyz());
        names.append(name);
        // Both offsets are packed into one Vector, planar in x and radial in y, so that a test can
        // check them with a single comparison.
        offsets.append(Vector(planar, radial, 0.0));
        return true;
    }
    QList<Vector> points; // inches
    QStringList names;
    QList<Vector> offsets;
};

// A process of the class over the wrapper's simulator with a dialog that is
// never shown, so its texts can be read.
class ConstructedPointRulesTest : public ProcessFixture {
protected:
    void SetUp() override {
        ProcessFixture::SetUp();
        // The unit is a global that shapes the texts, such as " (0.020 m)". It is saved here and
        // put back in TearDown so that other tests do not inherit metres.
        m_savedUnit = Units::distunit;
        Units::distunit = 2; // metres
        dialog = std::make_unique<DProg>(&wrapper, manager());
    }
    void TearDown() override {
        // The dialog was built on the wrapper and the manager, so it goes before the base class
        // takes its own fixture down.
        dialog.reset();
        Units::distunit = m_savedUnit;
        ProcessFixture::TearDown();
    }
    // Lets go of the dialog before the test's process goes.
    struct Attachment {
        // The attachment holds only a reference, so it must be declared after its process. Locals
        // are destroyed in reverse order, and the destructor then still finds a living process.
        NotificationObject& process;
        ~Attachment() { process.SetDialog(nullptr); }
    };
    // The result must be kept: a discarded attachment would be destroyed at once and take the
    // dialog away from the process before the test begins.
    [[nodiscard]] std::unique_ptr<Attachment> Attach(NotificationObject& process,
                                                     MAcquisition& acquisition) {
        process.SetOwner(&wrapper);
        process.SetAcquisition(acquisition);
        process.SetProcessor(&processor);
        process.SetDialog(dialog.get());
        // Attachment is an aggregate, which make_unique cannot build with parentheses before
        // C++20, hence the plain new with braces.
        return std::unique_ptr<Attachment>(new Attachment{process});
    }
    // For a process that ends before the test does.
    static void Detach(NotificationObject& process) { process.SetDialog(nullptr); }
    QString Status() const { return dialog->GetDlgItemText(DProg::IDC_STATUS); }
    QString Prompt() const { return dialog->GetDlgItemText(DProg::IDC_PROMPT); }

    std::unique_ptr<DProg> dialog;
    CrossPtProcessor processor;

private:
    int m_savedUnit = 0;
};

TEST_F(ConstructedPointRulesTest, FindCrossingMakesThePointWhereThePathMeetsAPlane) {
    CrossSectionNO process;
    MCrossSection acquisition;
    const auto attached = Attach(process, acquisition);
    const QString skipped =
        QStringLiteral("Error - cross plane skipped.  Reduce sampling increment.");
    // Each case moves along x from one sample to the next, with planes at the multiples of value.
    // From 0.015 to 0.025 only 0.020 is passed. From 0.015 to 0.035 both 0.020 and 0.030 are
    // passed, which is refused with the status text. With closest set, the nearer sample is
    // returned unmoved: 0.0215 is 0.0015 from the plane and 0.015 is 0.005 from it, so 0.0215
    // wins, while the text still names the plane, 0.020.
    const struct {
        const char* name;
        double from;
        double to;
        double value;
        int closest;
        bool found;
        double x; // metres
        const char* text;
        QString status;
    } cases[] = {
        {"one plane crossed", 0.015, 0.025, 0.01, 0, true, 0.020, " (0.020 m)", QString()},
        {"two planes in one step", 0.015, 0.035, 0.01, 0, false, 0.0, "", skipped},
        {"no plane between", 0.012, 0.018, 0.01, 0, false, 0.0, "", QString()},
        {"value 0 on the X axis", -0.01, 0.03, 0.0, 0, true, 0.0, "", QString()},
        {"value 0 not crossed", 0.01, 0.03, 0.0, 0, false, 0.0, "", QString()},
        {"negative to positive", -0.004, 0.006, 0.01, 0, true, 0.0, " (0.000 m)", QString()},
        {"at the value itself", 0.005, 0.015, 0.01, 0, true, 0.010, " (0.010 m)", QString()},
        {"closest point", 0.015, 0.0215, 0.01, 1, true, 0.0215, " (0.020 m)", QString()},
        {"closest point, reference", 0.0185, 0.025, 0.01, 1, true, 0.0185, " (0.020 m)", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A known text makes a change visible: for a value other than 0, a call without an error
        // is expected to replace "before" with an empty status.
        dialog->SetStatusText(QStringLiteral("before"));
        TkrData crossing;
        QString text;
        const TkrData reference = SampleAt(Vector(c.from, 0.3, 1.0));
        const TkrData sample = SampleAt(Vector(c.to, 0.3, 1.0));
        EXPECT_EQ(process.FindCrossing(reference, sample, c.closest, c.value, 0, crossing, text),
                  c.found);
        EXPECT_EQ(text.toStdString(), c.text);
        // With value 0 there is a single plane and no plane spacing to skip over, so the status is
        // left unchecked.
        if (c.value != 0.0) {
            EXPECT_EQ(Status().toStdString(), c.status.toStdString());
        }
        // The crossing carries a result only when the call returned true.
        if (!c.found)
            continue;
        const Vector at = crossing.Getxyz() * 0.0254;
        EXPECT_NEAR(at.x, c.x, 1e-12);
        EXPECT_NEAR(at.y, 0.3, 1e-12);
        EXPECT_NEAR(at.z, 1.0, 1e-12);
    }
    TkrData crossing;
    QString text;
    // The step from x = -1 to x = 1 does cross the zero plane, so the refusal comes from axis 3
    // alone; 0 to 2 stand for X to Z.
    EXPECT_FALSE(process.FindCrossing(SampleAt(Vector(-1, 0, 1)), SampleAt(Vector(1, 0, 1)), 0, 0.0,
                                      3, crossing, text));
}

TEST_F(ConstructedPointRulesTest, FindCrossingWorksInTheWorkingFrame) {
    CrossSectionNO process;
    MCrossSection acquisition;
    const auto attached = Attach(process, acquisition);
    // The working frame's Z is the instrument's Y, moved by 0.5 m.
    Transform toWorking;
    // The axes are given in instrument coordinates, so the inverse is needed to go from instrument
    // to working. The translation is set after the inversion and therefore acts along the working
    // axes: working z is instrument y less 0.5 m.
    toWorking.SetAxes(Vector(1, 0, 0), Vector(0, 0, -1), Vector(0, 1, 0));
    toWorking = toWorking.Inverse();
    toWorking.SetTranslation(Vector(0, 0, -0.5 * kInchesPerMetre));
    process.SetMeasurementTransform(toWorking);
    TkrData crossing;
    QString text;
    // In the working frame z goes from -0.01 to 0.03 m, so the zero plane is met a quarter of the
    // way along, at instrument y = 0.50.
    ASSERT_TRUE(process.FindCrossing(SampleAt(Vector(1.0, 0.49, 0.2)),
                                     SampleAt(Vector(1.0, 0.53, 0.2)), 0, 0.0, 2, crossing, text));
    // The crossing comes back in the instrument frame and has to be transformed before its working
    // z can be checked.
    const Vector working = toWorking * crossing.Getxyz() * 0.0254;
    EXPECT_NEAR(working.z, 0.0, 1e-12);
    EXPECT_NEAR((crossing.Getxyz() * 0.0254).y, 0.5, 1e-12);
}

TEST_F(ConstructedPointRulesTest, HalfwayBetweenTwo6DSamplesTheRotationIsInterpolated) {
    CrossSectionNO process;
    MCrossSection acquisition;
    const auto attached = Attach(process, acquisition);
    // The plane at 0.020 lies midway between x = 0.015 and x = 0.025, so r3 should be midway
    // between 10 and 30, which is 20.
    TkrData reference = SampleAt(Vector(0.015, 0.0, 1.0));
    reference.hasRotation = true;
    reference.r3 = 10.0;
    TkrData sample = SampleAt(Vector(0.025, 0.0, 1.0));
    sample.hasRotation = true;
    sample.r3 = 30.0;
    TkrData crossing;
    QString text;
    ASSERT_TRUE(process.FindCrossing(reference, sample, 0, 0.01, 0, crossing, text));
    EXPECT_TRUE(crossing.hasRotation);
    EXPECT_NEAR(crossing.r1, 0.0, 1e-9);
    EXPECT_NEAR(crossing.r2, 0.0, 1e-9);
    EXPECT_NEAR(crossing.r3, 20.0, 1e-9);

    // Both samples are 0.005 m from the plane, and the reference is the one expected. Its r3 of 10
    // must come through as it is, without the averaging seen above.
    ASSERT_TRUE(process.FindCrossing(reference, sample, 1, 0.01, 0, crossing, text));
    EXPECT_NEAR(crossing.r3, 10.0, 1e-12) << "the nearer sample is the reference";
}

// A high point along or from Z of the instrument frame.
class HighPointRulesTest : public ConstructedPointRulesTest {
protected:
    void Prepare(int pointType, bool allowReset = true) {
        // Axis 2 is Z, which is why Deliver varies z for heights along the axis and x for heights
        // from it.
        acquisition.workingFrameAxis.SetValue(2);
        acquisition.pointType.SetValue(pointType);
        acquisition.allowReset.SetValue(allowReset);
        m_attached = Attach(process, acquisition);
    }
    void TearDown() override {
        // The attachment clears the process's dialog pointer, so it has to go before the base
        // TearDown destroys that dialog.
        m_attached.reset();
        ConstructedPointRulesTest::TearDown();
    }
    // Each height (inches) at (1, 1, h) along the axis, or at (h, 0, 1) from it.
    bool Deliver(const QList<double>& heights, int pointType) {
        // All heights go in as one delivery. A test that needs the process to react between two
        // heights calls this twice.
        TkrDataSet batch;
        for (const double h : heights)
            batch.AddPt(pointType == HighPointNO::kAlongAxis ? SampleAtInches(Vector(1, 1, h))
                                                             : SampleAtInches(Vector(h, 0, 1)));
        return process.OnData(batch);
    }

    HighPointNO process;
    MHighPoint acquisition;

private:
    std::unique_ptr<Attachment> m_attached;
};

TEST_F(HighPointRulesTest, TiesGoToTheLaterSample) {
    Prepare(HighPointNO::kAlongAxis, false);
    TkrData best;
    const TkrData first = SampleAtInches(Vector(1, 1, 10));
    const TkrData same = SampleAtInches(Vector(2, 2, 10));
    EXPECT_TRUE(process.IsNewHighPoint(first, 2, HighPointNO::kAlongAxis, best));
    // An equal height counts as new, so the comparison must not be a strict one; 9.99 against 10
    // is then refused.
    EXPECT_TRUE(process.IsNewHighPoint(same, 2, HighPointNO::kAlongAxis, best));
    EXPECT_FALSE(process.IsNewHighPoint(SampleAtInches(Vector(1, 1, 9.99)), 2,
                                        HighPointNO::kAlongAxis, best));
    // The sample ties with the best and would be accepted, so these two refusals come from the
    // axis number 3 and the point type 2.
    EXPECT_FALSE(process.IsNewHighPoint(first, 3, HighPointNO::kAlongAxis, best));
    EXPECT_FALSE(process.IsNewHighPoint(first, 2, 2, best));

    ASSERT_TRUE(Deliver({10.0, 9.0, 10.0}, HighPointNO::kAlongAxis));
    EXPECT_NEAR(process.GetBestHeight(), 10.0, 1e-9);
}

TEST_F(HighPointRulesTest, FromTheAxisTheHeightIsTheDistanceAcross) {
    Prepare(HighPointNO::kFromAxis);
    TkrData best;
    // The distance from Z is the root of 3² + 4², or 5, and the z of 100 has no part in it. The
    // next sample, 4.9 across, falls short of that.
    EXPECT_TRUE(
        process.IsNewHighPoint(SampleAtInches(Vector(3, 4, 100)), 2, HighPointNO::kFromAxis, best));
    EXPECT_NEAR(process.GetBestHeight(), 5.0, 1e-9);
    EXPECT_FALSE(process.IsNewHighPoint(SampleAtInches(Vector(0, 4.9, -50)), 2,
                                        HighPointNO::kFromAxis, best));
}

TEST_F(HighPointRulesTest, HalfAnInchBelowTheBestResetsOnce) {
    Prepare(HighPointNO::kAlongAxis);
    // 0.0127 m is 12.7 mm, and divided by 25.4 that is 0.5: the distance is set in inches.
    process.SetResetDistance(0.0127 * 1000.0 / 25.4);
    ASSERT_TRUE(Deliver({10.0}, HighPointNO::kAlongAxis));
    ASSERT_TRUE(Deliver({9.6}, HighPointNO::kAlongAxis));
    EXPECT_TRUE(processor.points.isEmpty()) << "0.4 inches below is not a reset";
    // The drop is now 10 - 9.5 = 0.5, exactly the reset distance, so reaching the distance is
    // enough and it need not be exceeded.
    ASSERT_TRUE(Deliver({9.5}, HighPointNO::kAlongAxis));
    ASSERT_EQ(processor.points.size(), 1);
    // The point goes less the planar offset (0.75 inches) along the axis.
    EXPECT_NEAR(processor.points.at(0).z, 10.0 - 0.01905 * kInchesPerMetre, 1e-9);
    EXPECT_NEAR(processor.points.at(0).x, 1.0, 1e-9);
    // The planar argument is 0 because that offset has already come off the point itself.
    EXPECT_EQ(processor.offsets.at(0), Vector(0.0, -1.0, 0.0));
    // The search starts again: lower samples are new high points and no
    // second reset follows while they fall.
    ASSERT_TRUE(Deliver({9.4, 9.3}, HighPointNO::kAlongAxis));
    EXPECT_EQ(processor.points.size(), 1);
    EXPECT_NEAR(process.GetBestHeight(), 9.4, 1e-9);
}

TEST_F(HighPointRulesTest, FromTheAxisAResetNeedsTheSampleNearerTheOrigin) {
    Prepare(HighPointNO::kFromAxis);
    process.SetResetDistance(0.5);
    TkrData best = SampleAtInches(Vector(10, 0, 1));
    TkrData take;
    // This call gives the process a high point to hold, without which CheckReset has nothing to
    // reset. Its output goes to a separate variable so that best stays at (10, 0, 1) for the
    // checks below.
    ASSERT_TRUE(process.IsNewHighPoint(best, 2, HighPointNO::kFromAxis, take));
    // Farther from the origin: no reset, however far across.
    EXPECT_FALSE(
        process.CheckReset(SampleAtInches(Vector(10, 0, 20)), 2, HighPointNO::kFromAxis, best));
    // This sample is nearer the origin, but only 0.4 inches less across, short of the 0.5 needed.
    EXPECT_FALSE(
        process.CheckReset(SampleAtInches(Vector(9.6, 0, 1)), 2, HighPointNO::kFromAxis, best));
    // Both conditions hold here: 0.5 inches less across, and about 9.55 inches from the origin
    // against 10.05. The call also drops the held point, so the order of these checks matters.
    EXPECT_TRUE(
        process.CheckReset(SampleAtInches(Vector(9.5, 0, 1)), 2, HighPointNO::kFromAxis, best));
    EXPECT_FALSE(
        process.CheckReset(SampleAtInches(Vector(5, 0, 1)), 2, HighPointNO::kFromAxis, best))
        << "no high point is held after a reset";
}

TEST_F(HighPointRulesTest, ThePlanarOffsetComesOffFromTheAxis) {
    Prepare(HighPointNO::kFromAxis);
    TkrData point = SampleAtInches(Vector(3, 4, 7));
    // The offset is taken off along the direction from the axis, (3, 4) / 5 = (0.6, 0.8). With
    // 0.75 inches, x becomes 2.55 and y becomes 3.4, while z stays at 7.
    process.SendHighPoint(point, QStringLiteral("hp"));
    ASSERT_EQ(processor.points.size(), 1);
    const double offset = 0.01905 * kInchesPerMetre;
    EXPECT_NEAR(processor.points.at(0).x, 3.0 - 0.6 * offset, 1e-9);
    EXPECT_NEAR(processor.points.at(0).y, 4.0 - 0.8 * offset, 1e-9);
    EXPECT_NEAR(processor.points.at(0).z, 7.0, 1e-9);
    EXPECT_EQ(processor.names.at(0), QStringLiteral("hp"));
}

TEST_F(HighPointRulesTest, TheEndSendsTheBestPointUnlessResetsAreInUse) {
    VirtualClock clock;
    enum class End { Done, Stop, BeamBreak, BeamBreakPaused };
    const struct {
        const char* name;
        End end;
    } ends[] = {{"Done", End::Done},
                {"Stop(true)", End::Stop},
                {"beam break", End::BeamBreak},
                {"beam break with pause", End::BeamBreakPaused}};
    for (const auto& e : ends) {
        // Four endings, two reset distances and two rotation states make sixteen runs. The
        // rotation must make no difference, so the expected count below does not depend on it.
        for (const double reset : {0.0, 0.5}) {
            for (const bool rotation : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << e.name << ", reset " << reset << ", rotation " << rotation);
                processor.points.clear();
                // These locals hide the fixture's members of the same names, so that each run
                // starts with no high point held.
                HighPointNO process;
                MHighPoint acquisition;
                acquisition.workingFrameAxis.SetValue(2);
                acquisition.pauseAtBeamBreak.SetValue(e.end == End::BeamBreakPaused);
                const auto attached = Attach(process, acquisition);
                process.SetResetDistance(reset);
                TkrDataSet batch;
                TkrData sample = SampleAtInches(Vector(1, 1, 10));
                sample.hasRotation = rotation;
                batch.AddPt(sample);
                ASSERT_TRUE(process.OnData(batch));
                switch (e.end) {
                case End::Done:
                    process.OnUserEnd(true);
                    break;
                case End::Stop:
                    process.Stop(true);
                    break;
                case End::BeamBreak:
                case End::BeamBreakPaused:
                    process.OnTrackerEvent(0);
                    break;
                }
                // With resets in use, points are sent when a reset happens, and one lone sample
                // cannot cause one, so the end sends nothing. A beam break that only pauses is not
                // an end, so it sends nothing either.
                const bool sent = reset == 0.0 && e.end != End::BeamBreakPaused;
                EXPECT_EQ(processor.points.size(), sent ? 1 : 0);
                // The process must let go before the next line destroys the dialog it points to.
                // The attachment would do so only at the end of the scope, which is too late.
                Detach(process);
                // A new dialog keeps the ending of one run from carrying over into the next.
                dialog = std::make_unique<DProg>(&wrapper, manager());
            }
        }
    }
}

TEST_F(HighPointRulesTest, AbortAndStopWithoutDoneSendNothing) {
    Prepare(HighPointNO::kAlongAxis, false);
    ASSERT_TRUE(Deliver({10.0}, HighPointNO::kAlongAxis));
    // The held point at 10 inches would be sent by Stop(true), as the test above shows, so the
    // argument decides.
    process.Stop(false);
    EXPECT_TRUE(processor.points.isEmpty());
}

TEST(HiddenPointGeometryTest, TheHiddenPointLiesOnTheLineBeyondTheBottom) {
    // Points are in inches but the distance beyond is in metres. In the diagonal case Top and
    // Bottom are 5 inches apart and the hidden point lies 5 inches further on, so (3, 4, 0)
    // doubles to (6, 8, 0).
    const struct {
        const char* name;
        Vector top;
        Vector bottom;
        double beyond; // metres
        Vector hidden;
    } cases[] = {
        {"beyond 0 is the Bottom", Vector(10, 20, 30), Vector(10, 20, 25), 0.0, Vector(10, 20, 25)},
        {"one inch down", Vector(10, 20, 30), Vector(10, 20, 25), 0.0254, Vector(10, 20, 24)},
        {"along a diagonal", Vector(0, 0, 0), Vector(3, 4, 0), 0.0254 * 5.0, Vector(6, 8, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector hidden = HiddenPtNO::HiddenPoint(c.top, c.bottom, c.beyond);
        EXPECT_NEAR(hidden.x, c.hidden.x, 1e-12);
        EXPECT_NEAR(hidden.y, c.hidden.y, 1e-12);
        EXPECT_NEAR(hidden.z, c.hidden.z, 1e-12);
    }
}

TEST_F(ConstructedPointRulesTest, TheEdgeTellsWhyTheBeamIsLost) {
    // With a 6D target the prompt is the same whatever the behaviour is. Without one the behaviour
    // picks the text, and a value with no text of its own, such as 7, leaves only "Beam Lost."
    const struct {
        bool sixD;
        int behaviour;
        const char* prompt;
    } cases[] = {
        {false, 0, "Beam Lost.  'No Action' selected as beam break behavior."},
        {false, 1, "Beam Lost.  Performing Auto IFM."},
        {false, 2, "Beam Lost.  Performing Auto ADM."},
        {false, 7, "Beam Lost."},
        {true, 0, "Beam Lost.  Auto-Reset on 6D Target."},
        {true, 1, "Beam Lost.  Auto-Reset on 6D Target."},
        {true, 2, "Beam Lost.  Auto-Reset on 6D Target."},
        {true, 7, "Beam Lost.  Auto-Reset on 6D Target."},
    };
    TrackerLowLevel* driver = wrapper.GetDriver();
    driver->ReloadMfcrReflectorsAndProbes(false);
    Reflector ball;
    // The reflector active at the start is kept by name for the cases without 6D, since the loop
    // switches to another one. The assertion makes sure that it really is not a 6D target.
    driver->GetActiveReflector(ball);
    ASSERT_FALSE(ball.is6D);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sixD ? "6D " : "") << c.behaviour);
        EdgeMeasNO process;
        MEdgePoints acquisition;
        const auto attached = Attach(process, acquisition);
        ASSERT_TRUE(driver->GetCurrentReflectors()->SetActiveReflectorByName(
            c.sixD ? QStringLiteral("Auto-Probe") : ball.name));
        // The reflector and the behaviour both have to be in place before the tracker event,
        // because the prompt is chosen when the event arrives.
        driver->settings.beamBreakBehavior = c.behaviour;
        Reflector active;
        ASSERT_EQ(driver->GetActiveReflector(active).is6D, c.sixD);
        process.OnTrackerEvent(0);
        EXPECT_EQ(Prompt().toStdString(), c.prompt);
        // The pause is expected for each behaviour, also where the text promises an automatic
        // reset.
        EXPECT_TRUE(process.IsPaused());
        Detach(process);
    }
}

} // namespace
