// Beam recovery on the simulator: the circle and its frame, the steps and
// angles of the circle search, the file of tried points in the data root,
// an abort, the plane crossing, the record, and the "Beam Recovery" dialog
// driven by control id.
#include "apptestkit.h"
#include "framework/archive.h"
#include "framework/ui/dialog.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/kestrane/commandloggingsim.h"
#include "vantorel/app/beamrecovery.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/drecover.h"
#include "vantorel/app/vxtracker.h"

#include <QBuffer>
#include <QFile>
#include <QSlider>
#include <QSpinBox>
#include <cmath>
#include <numbers>

using namespace apptest;

namespace {

// The simulator, started, that sees the reflector only where the test says.
class RecoverySim : public CommandLoggingSim {
public:
    // The sim begins with no reflector under the beam and no valid distance, so a test that wants
    // a target has to ask for one through seen.
    RecoverySim(TrackerLLCallBack* callback, bool totalStation)
        : CommandLoggingSim(callback, totalStation) {
        simStatus->started = true;
        simStatus->onRetro = false;
        simStatus->validDistance = false;
    }

    // Whether the reflector is seen at a point (metres).
    std::function<bool(const Vector&)> seen = [](const Vector&) { return false; };
    // Whether a seen reflector also yields a valid distance. It has no effect at a point where
    // seen returns false.
    bool distanceWhenSeen = false;
    // Handed back unchanged by PollPosition, whatever force is; the spiral test puts the beam's
    // direction in it.
    Vector polled;

    // The base moves first and the two flags are set afterwards, so the test's own answer for this
    // point is the one that stands when the call returns.
    bool PointAt(const Vector& xyz, bool option) override {
        return Run(QStringLiteral("PointAt(%1,%2)").arg(Text(xyz)).arg(option), [&] {
            const bool ok = SimLowLevel::PointAt(xyz, option);
            simStatus->onRetro = seen(xyz);
            simStatus->validDistance = simStatus->onRetro && distanceWhenSeen;
            return ok;
        });
    }
    // Only logs the command and reports success; the base's motor handling is not called.
    bool ToggleMotors(unsigned char on) override {
        return Run(QStringLiteral("ToggleMotors(%1)").arg(int(on)), [] { return true; });
    }
    bool PollPosition(Vector& dhv, bool force) override {
        return Run(QStringLiteral("PollPosition(%1)").arg(force), [&] {
            dhv = polled;
            return true;
        });
    }

    // The points the commands of the name were given, in inches.
    QList<Vector> Pointed(const QString& name = QStringLiteral("PointAt")) const {
        QList<Vector> points;
        for (const QString& command : commands) {
            // The opening bracket is part of the match, so a command whose name merely begins with
            // the wanted one is not picked up.
            if (!command.startsWith(name + QLatin1Char('(')))
                continue;
            // Keeps the text between the bracket and the first comma, which holds the three
            // coordinates in metres separated by spaces. A logged 0 2.794 0 comes back as 0 110 0
            // inches.
            const QStringList parts =
                command.mid(name.size() + 1).section(QLatin1Char(','), 0, 0).split(' ');
            points << Vector(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble()) *
                          BeamRecovery::kInchesPerMetre;
        }
        return points;
    }
};

constexpr double kRadius = 10.0;

// The angle of a point of the test circle: centre (0, 100, 0), in the
// plane x = 0.
double AngleOf(const Vector& point) {
    // The result runs from -180 to 180 degrees, with 0 towards +y and 90 towards +z: (0, 100, 10)
    // gives 90. The x coordinate is ignored, so a point off the plane would not show up here.
    return std::atan2(point.z, point.y - 100.0) * 180.0 / std::numbers::pi;
}

// Runs the app with its tracker driver swapped for a RecoverySim and gives its beam recovery a
// known circle, so that expected points can be worked out by hand.
class BeamRecoveryTest : public AppTest {
protected:
    BeamRecoveryTest() : recovery(app.GetInstrumentObject()->GetBeamRecovery()) {
        TkrUserBox& box = *app.GetTrackerService();
        box.SetTrackerType(kTypeSimulator);
        TrackerWrapper& wrapper = *box.GetTrackerWrapper();
        // The factory keeps a plain pointer to the sim it hands to the wrapper, so the tests can
        // script it and read its log. The fixture never deletes it.
        EXPECT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                sim = new RecoverySim(callback, false);
                return sim;
            },
            wrapper.GetTrackerType()));
        // A circle of radius 10 about an axis along x through (0, 100, 0).
        recovery.SetCircle(Vector(0.0, 100.0, 0.0), Vector(10.0, 100.0, 0.0),
                           Vector(0.0, 100.0 + kRadius, 0.0));
        // The frame uses the same three points as the circle, which puts angle 0 at (0, 110, 0),
        // the point the circle was set from.
        recovery.SetFrame(Vector(0.0, 100.0, 0.0), Vector(10.0, 100.0, 0.0),
                          Vector(0.0, 100.0 + kRadius, 0.0));
    }

    // A file that can't be opened gives an empty list, so the size checks fail rather than the
    // read.
    QStringList FileLines() const {
        QFile file(BeamRecovery::CirclePointsPath());
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        return QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    // The angles of the points in the file.
    QList<double> FileAngles() const {
        // The first line is the set's heading and is skipped. The file's coordinates are already
        // in inches, so unlike the logged commands they need no conversion.
        QList<double> angles;
        const QStringList lines = FileLines();
        for (const QString& line : lines.mid(1)) {
            const QStringList parts = line.split(' ');
            angles << AngleOf(
                Vector(parts[0].toDouble(), parts[1].toDouble(), parts[2].toDouble()));
        }
        return angles;
    }

    // Must stay declared before recovery, which is bound to an object inside the app while the
    // fixture is being constructed.
    CVantorelApp app;
    BeamRecovery& recovery;
    // Null until the driver factory has run in the constructor.
    RecoverySim* sim = nullptr;
};

// The angles the search tries for n steps of s degrees from the start.
QList<double> SearchAngles(double start, int n, double s) {
    // The start comes first, then pairs at odd multiples of half a step. With n = 17 and s = 2/17
    // the pairs lie at 1/17, 3/17 and so on up to 1 degree either side, which spans the whole 2
    // degree range.
    QList<double> angles{start};
    for (int i = 1; i <= n; i += 2) {
        angles << start + i * s * 0.5;
        angles << start - i * s * 0.5;
    }
    return angles;
}

} // namespace

TEST(BeamRecoverySteps, FollowTheRangeTheRadiusAndTheIncrement) {
    // 2 degrees of a 10 inch circle in steps of 0.02 inch: 17.45 steps.
    const int n = BeamRecovery::SearchSteps(2.0, 10.0, 0.02);
    EXPECT_EQ(n, 17);
    // A whole number of steps has to fill the range, so the step is 2 / 17 = 0.1176 degrees,
    // slightly more than the 0.1146 degrees that 0.02 inch covers at this radius.
    EXPECT_NEAR(BeamRecovery::StepAngle(2.0, n), 0.1176, 0.00005);
    // Too small a range still searches with one step of the whole range.
    EXPECT_EQ(BeamRecovery::SearchSteps(0.001, 10.0, 0.02), 1);
    // The arc here is about 0.00017 inch, far below one increment. The count is held at 1 because
    // 0 would leave nothing to divide the range by.
    EXPECT_EQ(BeamRecovery::StepAngle(0.001, 1), 0.001);
}

TEST_F(BeamRecoveryTest, TheCircleLiesAboutTheAxisInItsFrame) {
    EXPECT_DOUBLE_EQ(recovery.circleRadius, kRadius);
    EXPECT_DOUBLE_EQ(recovery.distanceAlongAxis, 0.0);
    const Vector at0 = recovery.GetCirclePoint(0.0);
    EXPECT_NEAR(at0.Distance(Vector(0.0, 110.0, 0.0)), 0.0, 1e-9);
    const Vector at90 = recovery.GetCirclePoint(90.0);
    EXPECT_NEAR(at90.Distance(Vector(0.0, 100.0, 10.0)), 0.0, 1e-9);
    // Asking for a circle point also records its angle as the current one, so the order of the
    // calls matters.
    EXPECT_EQ(recovery.currentAngle, 90.0);

    // The circle point's foot lies along the axis: the centre moves there.
    BeamRecovery shifted;
    shifted.SetCircle(Vector(), Vector(10.0, 0.0, 0.0), Vector(3.0, 4.0, 0.0));
    // The point (3, 4, 0) projects onto the x axis at (3, 0, 0): 3 along the axis from its first
    // point, and 4 away from it, which is the radius.
    EXPECT_DOUBLE_EQ(shifted.distanceAlongAxis, 3.0);
    EXPECT_DOUBLE_EQ(shifted.circleRadius, 4.0);
    shifted.SetFrame(Vector(), Vector(10.0, 0.0, 0.0), Vector(0.0, 10.0, 0.0));
    EXPECT_NEAR(shifted.GetCirclePoint(0.0).Distance(Vector(3.0, 4.0, 0.0)), 0.0, 1e-9);
}

TEST_F(BeamRecoveryTest, TheSearchTriesBothSidesInTurnAndWritesEachPoint) {
    // No reflector is seen anywhere, so the search runs through its whole range and fails.
    EXPECT_FALSE(recovery.SearchCircle(2.0, 0.02, 0.0));
    const QList<double> expected = SearchAngles(0.0, 17, 2.0 / 17);
    // 19 is the start plus nine pairs, for i = 1, 3, ... 17. The file has one line more for its
    // heading.
    ASSERT_EQ(expected.size(), 19);
    const QStringList lines = FileLines();
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines[0], QStringLiteral("*****Latest Set*******"));
    const QList<double> angles = FileAngles();
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(angles[i], expected[i], 1e-4) << i;
    // Each tried point was pointed at, then the start again.
    const QList<Vector> pointed = sim->Pointed();
    // The 20th pointing is the return to the start, which is not written to the file as a tried
    // point.
    ASSERT_EQ(pointed.size(), 20);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(AngleOf(pointed[i]), expected[i], 1e-3) << i;
    EXPECT_NEAR(AngleOf(pointed.last()), 0.0, 1e-3);
    EXPECT_FALSE(sim->CommandNames().contains(QStringLiteral("IFMGoToLock")));
}

TEST_F(BeamRecoveryTest, AFoundReflectorIsLockedOnWhereItWasSeen) {
    // Seen on the negative side only: the third point tried.
    sim->seen = [](const Vector& metres) { return metres.z < -1e-9; };
    // The margin in seen keeps the start, where z is 0 but for rounding, from counting as the
    // negative side. The search therefore tries 0, then +1/17, then finds the reflector at -1/17.
    EXPECT_TRUE(recovery.SearchCircle(2.0, 0.02, 0.0));
    EXPECT_EQ(FileLines().size(), 4);
    EXPECT_EQ(sim->CommandNames(), (QStringList{"PointAt", "PointAt", "PointAt", "IFMGoToLock"}));
    // The current angle stays where the reflector was seen; a search that succeeds does not go
    // back to the start.
    EXPECT_NEAR(recovery.currentAngle, -1.0 / 17, 1e-9);
}

TEST_F(BeamRecoveryTest, AnAbortPointsBackAtTheStartAngle) {
    int pointings = 0;
    // The flag is raised during the third pointing, the minus side of the first step, so the file
    // gets its heading and three points before the search stops.
    sim->onCommand = [&](const QString& name) {
        if (name == QStringLiteral("PointAt") && ++pointings == 3)
            recovery.abort = true;
    };
    EXPECT_FALSE(recovery.SearchCircle(2.0, 0.02, 5.0));
    // The search clears the flag itself; left set, it would still be there for the next search.
    EXPECT_FALSE(recovery.abort);
    EXPECT_EQ(FileLines().size(), 4);
    const QList<Vector> pointed = sim->Pointed();
    ASSERT_EQ(pointed.size(), 4);
    EXPECT_NEAR(AngleOf(pointed.last()), 5.0, 1e-3);
}

TEST_F(BeamRecoveryTest, AnIncrementOfZeroIsRefusedWithoutMoving) {
    EXPECT_FALSE(recovery.SearchCircle(2.0, 0.0, 0.0));
    EXPECT_FALSE(recovery.SearchCircle(2.0, -0.02, 0.0));
    // The increment is checked before anything happens: no command reaches the tracker and no file
    // of points is created.
    EXPECT_TRUE(sim->commands.isEmpty());
    EXPECT_FALSE(QFile::exists(BeamRecovery::CirclePointsPath()));
}

TEST_F(BeamRecoveryTest, TheBeamCrossesTheCirclesPlaneAtTheRangeFound) {
    // A separate circle is needed because the fixture's lies in the plane x = 0, which passes
    // through the origin that ranges are measured from.
    BeamRecovery plane;
    plane.SetCircle(Vector(50.0, 0.0, 0.0), Vector(60.0, 0.0, 0.0), Vector(50.0, 10.0, 0.0));
    plane.SetFrame(Vector(50.0, 0.0, 0.0), Vector(60.0, 0.0, 0.0), Vector(50.0, 10.0, 0.0));
    // Horizontal beams towards the plane x = 50.
    EXPECT_NEAR(plane.GetPlaneCrossingRange(0.0, 90.0), 50.0, 1e-9);
    // At 45 degrees the beam travels 50 / cos 45 = 70.71 inches to reach the same plane.
    EXPECT_NEAR(plane.GetPlaneCrossingRange(45.0, 90.0), 50.0 * std::numbers::sqrt2, 1e-9);
}

TEST(BeamRecoveryRecord, HoldsTheVersionAndTheThreeSettings) {
    BeamRecovery recovery;
    // Three different values, so that fields written in the wrong order would be noticed.
    recovery.searchSegmentRange = 3.0;
    recovery.searchIncrement = 0.001;
    recovery.spiralSearchRadius = 0.1;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the archive before the buffer is compared.
        CArchive ar(&buffer, CArchive::store);
        recovery.Serialize(ar);
    }
    // The record is 25 bytes: a version byte of 0, then the range, the increment and the spiral
    // radius as raw 8-byte doubles. Changing the order or the types breaks records already saved.
    QByteArray expected(1, '\0');
    for (const double value : {3.0, 0.001, 0.1})
        expected.append(reinterpret_cast<const char*>(&value), sizeof value);
    EXPECT_EQ(buffer.data(), expected);

    // Any version byte is read.
    QByteArray bytes = buffer.data();
    bytes[0] = char(7);
    QBuffer reading(&bytes);
    reading.open(QIODevice::ReadOnly);
    BeamRecovery loaded;
    {
        CArchive ar(&reading, CArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(loaded.searchSegmentRange, 3.0);
    EXPECT_EQ(loaded.searchIncrement, 0.001);
    EXPECT_EQ(loaded.spiralSearchRadius, 0.1);
}

TEST_F(BeamRecoveryTest, ATargetAtTheStartNeedsNoDialog) {
    sim->seen = [](const Vector&) { return true; };
    sim->distanceWhenSeen = true;
    // One pointing is enough when the reflector is seen with a valid distance. Without the
    // distance, as in the second call, a lock command follows.
    EXPECT_TRUE(recovery.Recover());
    EXPECT_EQ(sim->CommandNames(), QStringList{"PointAt"});

    sim->commands.clear();
    sim->distanceWhenSeen = false;
    EXPECT_TRUE(recovery.Recover());
    EXPECT_EQ(sim->CommandNames(), (QStringList{"PointAt", "IFMGoToLock"}));
}

TEST_F(BeamRecoveryTest, TheDialogSteersAlongTheCircleByControlId) {
    recovery.searchSegmentRange = 3.0;
    // The script's checks run while Recover has the dialog open, so the settings must be in place
    // before that call.
    DialogScript script(DRecover::IDD, [&](Dialog& dialog) {
        EXPECT_EQ(dialog.GetDlgItemText(DRecover::IDC_SEARCH_INCREMENT).toDouble(), 0.02);
        EXPECT_EQ(dialog.GetDlgItemText(DRecover::IDC_SPIRAL_RADIUS).toDouble(), 2.0);
        EXPECT_EQ(dialog.GetDlgItemText(DRecover::IDC_SEARCH_RANGE).toDouble(), 3.0);
        // Opening the dialog may already have logged commands; clearing them leaves only those
        // caused by the controls below.
        sim->commands.clear();
        auto* slider = qobject_cast<QSlider*>(dialog.GetDlgItem(DRecover::IDC_SLIDER));
        auto* spin = qobject_cast<QSpinBox*>(dialog.GetDlgItem(DRecover::IDC_SPIN));
        // A failed ASSERT inside the lambda leaves only the lambda, and the test body carries on
        // after Recover.
        ASSERT_TRUE(slider && spin);
        EXPECT_EQ(slider->minimum(), -180);
        EXPECT_EQ(slider->maximum(), 180);

        // A release on the angle pointed at last does not move the tracker.
        emit slider->sliderReleased();
        EXPECT_TRUE(sim->commands.isEmpty());
        slider->setValue(30);
        emit slider->sliderReleased();
        // Each spin step moves the tracker by one degree at once: 30 to 31, then back to 30.
        spin->stepBy(1);
        spin->stepBy(-1);
        // Enter with a typed position.
        dialog.SetDlgItemText(DRecover::IDC_POSITION, QStringLiteral("45"));
        // Accepting the dialog this way applies the typed position and leaves it open. Only the
        // click on IDOK further down closes it.
        dialog.accept();
        EXPECT_EQ(slider->value(), 45);
        // 200 is outside the slider's -180 to 180, so the slider keeps 45 and no pointing is
        // added, which leaves four in all.
        dialog.SetDlgItemText(DRecover::IDC_POSITION, QStringLiteral("200"));
        dialog.accept();
        EXPECT_EQ(slider->value(), 45);
        QList<double> angles;
        for (const Vector& point : sim->Pointed())
            angles << AngleOf(point);
        ASSERT_EQ(angles.size(), 4);
        EXPECT_NEAR(angles[0], 30.0, 1e-3);
        EXPECT_NEAR(angles[1], 31.0, 1e-3);
        EXPECT_NEAR(angles[2], 30.0, 1e-3);
        EXPECT_NEAR(angles[3], 45.0, 1e-3);

        EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_RELEASE_MOTORS));
        EXPECT_EQ(sim->commands.last(), QStringLiteral("ToggleMotors(0)"));
        // A value other than the default goes in first, so that restoring has something to undo.
        dialog.SetDlgItemText(DRecover::IDC_SEARCH_RANGE, QStringLiteral("9"));
        EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_RESTORE_DEFAULTS));
        EXPECT_EQ(dialog.GetDlgItemText(DRecover::IDC_SEARCH_RANGE).toDouble(), 2.0);
        dialog.SetDlgItemText(DRecover::IDC_SPIRAL_RADIUS, QStringLiteral("4"));
        EXPECT_TRUE(dialog.ClickButton(IDOK));
    });
    EXPECT_TRUE(recovery.Recover());
    // Guards against a dialog that never opened, in which case none of the checks in the script
    // would have run.
    EXPECT_EQ(script.Runs(), 1);
    // The 3.0 set at the start is gone because the restored default was on show when OK was
    // clicked. The range stays in degrees, while the two lengths are shown in inches and stored in
    // metres: 4 inches becomes 0.1016.
    EXPECT_DOUBLE_EQ(recovery.searchSegmentRange, 2.0);
    EXPECT_DOUBLE_EQ(recovery.searchIncrement, 0.02 * 0.0254);
    EXPECT_DOUBLE_EQ(recovery.spiralSearchRadius, 4.0 * 0.0254);
}

TEST_F(BeamRecoveryTest, TheDialogRefusesAnIncrementOfZeroAndStaysOpen) {
    DialogScript script(DRecover::IDD, [&](Dialog& dialog) {
        sim->commands.clear();
        dialog.SetDlgItemText(DRecover::IDC_SEARCH_INCREMENT, QStringLiteral("0"));
        // True here says that the button was clicked, not that a search succeeded.
        EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_ATTEMPT_RECOVERY));
        EXPECT_TRUE(sim->commands.isEmpty());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.GetDlgItemText(DRecover::IDC_ATTEMPT_RECOVERY),
                  QStringLiteral("Attempt Dynamic Recovery"));
        // The refusal leaves the dialog open, so the script has to cancel it, and Recover then
        // returns false.
        EXPECT_TRUE(dialog.ClickButton(IDCANCEL));
    });
    EXPECT_FALSE(recovery.Recover());
    ASSERT_EQ(boxes.Boxes().size(), 1);
    EXPECT_EQ(boxes.Boxes()[0].text, QStringLiteral("The search increment must be above 0."));
}

TEST_F(BeamRecoveryTest, TheDialogsCircleSearchEndsItWhenTheReflectorIsFound) {
    sim->seen = [](const Vector& metres) { return metres.z < -1e-9; };
    // The script clicks neither OK nor Cancel: finding the reflector closes the dialog by itself
    // and makes Recover return true.
    DialogScript script(DRecover::IDD, [&](Dialog& dialog) {
        EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_ATTEMPT_RECOVERY));
    });
    EXPECT_TRUE(recovery.Recover());
    EXPECT_EQ(sim->CommandNames().last(), QStringLiteral("IFMGoToLock"));
}

TEST_F(BeamRecoveryTest, AFailedCircleSearchPointsAtThePositionAndKeepsTheDialog) {
    DialogScript script(DRecover::IDD, [&](Dialog& dialog) {
        // A tenth of a degree is an arc of about 0.017 inch, less than the 0.02 inch increment, so
        // the search is a single step and stays short.
        dialog.SetDlgItemText(DRecover::IDC_SEARCH_RANGE, QStringLiteral("0.1"));
        dialog.SetDlgItemText(DRecover::IDC_POSITION, QStringLiteral("20"));
        sim->commands.clear();
        EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_ATTEMPT_RECOVERY));
        // The click returns only after the search has ended, so the state and the log can be
        // checked straight away.
        EXPECT_FALSE(static_cast<DRecover&>(dialog).IsSearchRunning());
        const QList<Vector> pointed = sim->Pointed();
        ASSERT_GE(pointed.size(), 2);
        EXPECT_NEAR(AngleOf(pointed.last()), 20.0, 1e-3);
        EXPECT_TRUE(dialog.ClickButton(IDCANCEL));
    });
    EXPECT_FALSE(recovery.Recover());
    EXPECT_EQ(script.Runs(), 1);
}

TEST_F(BeamRecoveryTest, TheSpiralSearchLooksWhereTheBeamCrossesThePlane) {
    // A circle in the plane x = 50 ahead of the tracker; the beam points
    // along x.
    recovery.SetCircle(Vector(50.0, 0.0, 0.0), Vector(60.0, 0.0, 0.0), Vector(50.0, 10.0, 0.0));
    recovery.SetFrame(Vector(50.0, 0.0, 0.0), Vector(60.0, 0.0, 0.0), Vector(50.0, 10.0, 0.0));
    // Horizontal angle 0 and vertical angle 90 aim along x. The polled distance of 1 is not the
    // one used: the point searched is at 50, where the beam meets the circle's plane.
    sim->polled = Vector(1.0, 0.0, 90.0);
    // Makes the first search fail, so that one dialog covers both the refusal and, once the set is
    // cleared, the success.
    sim->refused.insert(QStringLiteral("ADMGoToSearchLock"));
    DialogScript script(DRecover::IDD, [&](Dialog& dialog) {
        sim->commands.clear();
        EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_SPIRAL_SEARCH));
        // Refused: the tracker points at the crossing and the dialog stays.
        ASSERT_EQ(sim->CommandNames(),
                  (QStringList{"PollPosition", "ADMGoToSearchLock", "PointAt"}));
        EXPECT_NEAR(sim->Pointed().last().Distance(Vector(50.0, 0.0, 0.0)), 0.0, 1e-3);
        sim->refused.clear();
        // This time the search is accepted and the dialog closes without a further click.
        EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_SPIRAL_SEARCH));
    });
    EXPECT_TRUE(recovery.Recover());
    EXPECT_EQ(script.Runs(), 1);
    const QList<Vector> searched = sim->Pointed(QStringLiteral("ADMGoToSearchLock"));
    // The refused command is logged too, so both attempts are counted.
    ASSERT_EQ(searched.size(), 2);
    EXPECT_NEAR(searched.last().Distance(Vector(50.0, 0.0, 0.0)), 0.0, 1e-3);
    // The spiral's radius as shown, 2 inches, in metres.
    EXPECT_EQ(sim->commands.last().section(QLatin1Char(','), 1, 1), QStringLiteral("0.0508"));
}

TEST_F(BeamRecoveryTest, TheButtonAbortsARunningSearchWhichPointsBackAtTheStart) {
    DialogScript script(DRecover::IDD, [&](Dialog& dialog) {
        dialog.SetDlgItemText(DRecover::IDC_POSITION, QStringLiteral("10"));
        int pointings = 0;
        sim->commands.clear();
        sim->onCommand = [&](const QString& name) {
            // Acts on the second pointing only, the plus side of the first step, when the search
            // is under way.
            if (name != QStringLiteral("PointAt") || ++pointings != 2)
                return;
            EXPECT_EQ(dialog.GetDlgItemText(DRecover::IDC_ATTEMPT_RECOVERY),
                      QStringLiteral("ABORT Dynamic Recovery"));
            // This click arrives while the outer click on the same button is still running the
            // search, so the button has to act as an abort and not start a second search.
            EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_ATTEMPT_RECOVERY));
        };
        EXPECT_TRUE(dialog.ClickButton(DRecover::IDC_ATTEMPT_RECOVERY));
        EXPECT_EQ(dialog.GetDlgItemText(DRecover::IDC_ATTEMPT_RECOVERY),
                  QStringLiteral("Attempt Dynamic Recovery"));
        // The abort is seen before the next step: the start and both
        // sides of the first step tried, back at the start, then at the
        // position.
        const QList<Vector> pointed = sim->Pointed();
        // One more than when the search is aborted without the dialog: the search returns to its
        // start, then the dialog points at its position, and both are at 10 degrees.
        ASSERT_EQ(pointed.size(), 5);
        EXPECT_NEAR(AngleOf(pointed[3]), 10.0, 1e-3);
        EXPECT_NEAR(AngleOf(pointed[4]), 10.0, 1e-3);
        EXPECT_TRUE(dialog.ClickButton(IDCANCEL));
    });
    EXPECT_FALSE(recovery.Recover());
    EXPECT_EQ(script.Runs(), 1);
}
