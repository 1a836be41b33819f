// Measurement along host vectors with the program on the path simulator,
// whose surface plane answers the pointings, and the host emulator over
// loopback: the multi-measurement request by its items, batches of vectors
// that complete, fail part-way or are cancelled, and the distance each point
// keeps from its vector.
#include "hostrequesttestkit.h"
#include "kestrane/base/units.h"
#include "kestrane/core/dmodelesstester.h"
#include "support/kestrane/pathsim.h"

#include <QApplication>
#include <QRegularExpression>

using namespace apptest;

namespace {

// The path simulator whose vector-search settings a test may give (metres).
class VectorSim : public PathSim {
public:
    using PathSim::PathSim;
    // While this stays false, GetScanParameters answers false and the two values below go unread.
    // A test that sets it should also set rejection, because the default of 0.0 would then be
    // handed over as the tolerance.
    bool hasSettings = false;
    double rejection = 0.0;
    bool goAndMeasure = false;
    bool GetScanParameters(double& deviation, double& threshold, double& tolerance, bool& flag,
                           double& seconds) override {
        // The output arguments are left untouched on this path, so the caller has to go by the
        // return value.
        if (!hasSettings)
            return false;
        // Deviation and threshold are given in inches and converted here, so the threshold of
        // 0.001 in goes out as 2.54e-5 m. The rejection field is already in metres and is passed
        // on without conversion.
        deviation = 0.1 * Units::InchesToLocal;
        threshold = 0.001 * Units::InchesToLocal;
        tolerance = rejection;
        flag = goAndMeasure;
        seconds = 0.5;
        return true;
    }
};

// The plane the beam meets: z = 100 in.
constexpr double kPlaneInches = 100.0;

// The host's distance and angles of a tracker position (inches).
QString HostItem(const Vector& xyz) {
    // The z axis is mirrored before the conversion to polar form, which makes the sign of the
    // vertical angle the host's. The result holds distance, horizontal angle and vertical angle in
    // x, y and z, in that order.
    const Vector dhv = Vector(xyz.x, xyz.y, -xyz.z).XYZtoRTP();
    // Seventeen significant digits let a double survive the trip through text unchanged, so the
    // host's item describes the very position the test computed.
    return QStringLiteral("{\"distance\":%1,\"horizontalAngle\":%2,\"verticalAngle\":%3,"
                          "\"valid\":true}")
        .arg(dhv.x, 0, 'g', 17)
        .arg(dhv.y, 0, 'g', 17)
        .arg(dhv.z, 0, 'g', 17);
}

QString BatchItem(const QString& target, const Vector& point, const Vector& direction) {
    // Numbers are written with the default six significant digits. That is enough for the short
    // values used here, such as 99.5 and -0.2, but a point with more digits would reach the
    // program rounded.
    return QStringLiteral("{\"collection\":\"C\",\"group\":\"G\",\"target\":\"%1\","
                          "\"point\":[%2,%3,%4],\"direction\":[%5,%6,%7]}")
        .arg(target)
        .arg(point.x)
        .arg(point.y)
        .arg(point.z)
        .arg(direction.x)
        .arg(direction.y)
        .arg(direction.z);
}

// A vector that meets the plane, and one whose every pointing misses it.
const Vector kHitPoint(30, 40, 99.5);
// From z = 99.5 the line reaches the plane at z = 100 after half of this direction, at (30.05,
// 39.9, 100). The vector need not have unit length; its length here is about 1.025.
const Vector kHitDirection(0.1, -0.2, 1.0);
const Vector kMissPoint(30, 40, -50);
// The direction has no z part, so the line stays at z = -50 and never comes to the plane at z =
// 100.
const Vector kMissDirection(1, 0, 0);

class VectorTest : public HostRequestTest {
protected:
    // Swaps the running program's driver for a VectorSim of the same tracker type, locked on and
    // facing the plane. Call it inside RunProgram, before the first request, and set the search
    // settings on the returned reference.
    VectorSim& UseVectorSim() {
        TrackerWrapper& wrapper = *Box().GetTrackerWrapper();
        VectorSim* made = nullptr;
        EXPECT_TRUE(wrapper.ReplaceDriver(
            [&](TrackerLLCallBack* callback) {
                // The wrapper supplies the callback the driver needs, so the simulator is built in
                // this factory and its pointer is kept for the test. ReplaceDriver has to run the
                // factory before it returns, since the lines below use the pointer.
                made = new VectorSim(callback);
                return made;
            },
            wrapper.GetTrackerType()));
        made->Lock();
        made->SetSurfacePlane(Vector(0, 0, kPlaneInches * Units::InchesToLocal), Vector(0, 0, 1));
        // Emptying the log last keeps the commands of the setup itself out of later checks on
        // which commands a measurement issued.
        made->commands.clear();
        return *made;
    }

    // Sends the request and waits for its completion.
    Outcome Measure(const QString& line) {
        // The host keeps packets from earlier requests, so the position before sending marks where
        // this request's own packets begin.
        const qsizetype from = host->received.size();
        const int number = SendRequest(line);
        // If the wait runs out, the failure is recorded with the request's text and the function
        // still returns, with an empty completion.
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }))
            << line.toStdString();
        Outcome outcome;
        outcome.completion = CompletionOf(number);
        for (qsizetype i = from; i < host->received.size(); ++i) {
            const QString name = host->received[i].value(QStringLiteral("class")).toString();
            // Just these three classes are kept, in order of arrival, so other traffic between
            // program and host does not disturb a comparison with an expected list.
            if (name == QStringLiteral("VXIPMeasurement") ||
                name == QStringLiteral("VXIPAutoMeasFailed") ||
                name == QStringLiteral("VXIPInstReportItem"))
                outcome.packets << name;
        }
        return outcome;
    }

    // The distance from the vector each sent point's note gives, inches.
    QList<double> NotedDistances() const {
        // The notes are searched across every measurement the host has received so far, not just
        // those of the last request. Points without such a note add nothing, so the list can be
        // shorter than the number of points.
        static const QRegularExpression distance(
            QStringLiteral("Distance from Vector = ([-0-9.]+)"));
        QList<double> found;
        for (const QJsonObject& point : host->Sent(QStringLiteral("VXIPMeasurement")))
            for (const QJsonValue& note : point.value(QStringLiteral("notes")).toArray()) {
                const QRegularExpressionMatch match = distance.match(note.toString());
                // The note gives the distance in the program's display unit; dividing by the
                // factor from inches brings it back to inches, whichever unit is set.
                if (match.hasMatch())
                    found << match.captured(1).toDouble() / Units::InchesToUnit();
            }
        return found;
    }

    // Presses the stop button of the batch's wait window.
    static bool StopTheBatch() {
        // A hidden window of this type is passed over. With no visible one the result is false,
        // which lets a caller try again later.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<DModelessTester*>(widget);
                window && window->isVisible())
                return window->ClickButton(DModelessTester::IDC_STOP_VX_MEASUREMENT);
        return false;
    }
};

TEST_F(VectorTest, TheMultiMeasurementRequestByItsItems) {
    struct Case {
        const char* what;
        QString items;
        double measureHere;
        double rejection; // metres; 0 keeps the simulator's answer of none
        QStringList packets;
        QString completion;
        QStringList lastReport;
    };
    const QStringList point = {QStringLiteral("VXIPMeasurement")};
    const QStringList failed = {QStringLiteral("VXIPAutoMeasFailed")};
    // The second position lies 2 in further along the vector, at z of about 101.45, so the pair
    // straddles the plane at z = 100.
    const QString hit = HostItem(kHitPoint) + QLatin1Char(',') +
                        HostItem(kHitPoint + kHitDirection.Normalized() * 2.0);
    const QString miss =
        HostItem(kMissPoint) + QLatin1Char(',') + HostItem(kMissPoint + kMissDirection * 2.0);
    // With two items the pair defines a vector to search along. One item, or measureHere, gives a
    // point without a search, and three items are refused with a failure packet. The tolerance of
    // 1e-9 m is far below the search threshold of 2.54e-5 m, so a point that was found is still
    // rejected.
    const QList<Case> cases = {
        {"two items: found on the plane", hit, 0.0, 0.0, point, "MeasurementDone 2", {}},
        {"two items that miss the plane", miss, 0.0, 0.0, failed, "MeasurementDone 3", {}},
        {"found beyond the rejection tolerance",
         hit,
         0.0,
         1e-9,
         {QStringLiteral("VXIPInstReportItem")},
         "MeasurementDone 3",
         {QStringLiteral("Meas to Vector Distance "), QStringLiteral(" outside Rejection "),
          QStringLiteral("Ensure expected intersection point is not outside working range of "
                         "tracker.")}},
        {"one item: measured there", HostItem(kHitPoint), 0.0, 0.0, point, "MeasurementDone 2", {}},
        {"measure here", {}, 1.0, 0.0, point, "MeasurementDone 2", {}},
        {"three items",
         hit + QLatin1Char(',') + HostItem(kHitPoint),
         0.0,
         0.0,
         failed,
         "MeasurementDone 3",
         {}},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        VectorSim& sim = UseVectorSim();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            sim.hasSettings = c.rejection > 0.0;
            sim.rejection = c.rejection;
            const Outcome outcome =
                Measure(QStringLiteral("VXIPMultiMeasVectorInput collection=\"C\" group=\"G\" "
                                       "target=\"t\" measureHere=%1 data=[%2]")
                            .arg(c.measureHere)
                            .arg(c.items));
            EXPECT_EQ(outcome.packets, c.packets);
            EXPECT_EQ(outcome.completion, c.completion);
            if (c.lastReport.isEmpty())
                continue;
            const QStringList lines = LastReport();
            ASSERT_EQ(lines.size(), c.lastReport.size());
            // Expected lines are compared as prefixes because the measured figures that follow
            // them vary.
            for (int i = 0; i < lines.size(); ++i)
                EXPECT_TRUE(lines[i].startsWith(c.lastReport[i])) << lines[i].toStdString();
        }
        // The vector search pointed the tracker; each point found lies
        // within the threshold of its vector.
        EXPECT_TRUE(sim.CommandNames().contains(QStringLiteral("PointAtAndGetPos")));
        const QList<double> distances = NotedDistances();
        // Three cases send a point, but just the one found by the search carries a distance note,
        // hence one distance.
        ASSERT_EQ(distances.size(), 1);
        EXPECT_LE(distances[0], 0.001);
    });
}

TEST_F(VectorTest, ABatchCompletesByHowManyOfItsVectorsWereMeasured) {
    struct Case {
        const char* what;
        QList<bool> hits;
        // The batch is stopped when the search for this target starts;
        // "window": as soon as the wait window shows.
        QString stopAt;
        QString completion;
        int points;
        QString measuredLine;
    };
    // Completion 2 means that all were measured, 3 that none were and 4 that some were. A miss
    // ends the batch: with the second missed, v3 is not measured although it would hit. A stop
    // during v2 still lets v2 finish, giving 2 points.
    const QList<Case> cases = {
        {"all found", {true, true, true}, {}, "MeasurementDone 2", 3, {}},
        {"the first missed",
         {false, true, true},
         {},
         "MeasurementDone 3",
         0,
         "Measured 0 of 3 pts"},
        {"the second missed",
         {true, false, true},
         {},
         "MeasurementDone 4",
         1,
         "Measured 1 of 3 pts"},
        {"stopped during the second",
         {true, true, true},
         "v2",
         "MeasurementDone 4",
         2,
         "Measured 2 of 3 pts"},
        {"stopped at once",
         {true, true, true},
         "window",
         "MeasurementDone 3",
         0,
         "Measured 0 of 3 pts"},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        VectorSim& sim = UseVectorSim();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QStringList items;
            // Hits are set 1 in apart in x, so v1, v2 and v3 start at x = 30, 31 and 32 and meet
            // the plane at different places.
            for (int i = 0; i < c.hits.size(); ++i)
                items << (c.hits[i] ? BatchItem(QStringLiteral("v%1").arg(i + 1),
                                                kHitPoint + Vector(i, 0, 0), kHitDirection)
                                    : BatchItem(QStringLiteral("v%1").arg(i + 1), kMissPoint,
                                                kMissDirection));
            bool stopped = false;
            // One search may point several times, so the flag keeps the button from being pressed
            // again after a successful press. A press that fails is retried at the next pointing.
            sim.onCommand = [&](const QString& name) {
                if (!stopped && name == QStringLiteral("PointAtAndGetPos") &&
                    Tracker().GetTargetName() == c.stopAt)
                    stopped = StopTheBatch();
            };
            // The script must exist before the request is sent, because the window opens while
            // Measure is pumping events. In the other cases the pointer stays null.
            std::unique_ptr<DialogScript> atOnce;
            if (c.stopAt == QStringLiteral("window"))
                atOnce = std::make_unique<DialogScript>(DModelessTester::IDD, [&](Dialog& window) {
                    stopped = window.ClickButton(DModelessTester::IDC_STOP_VX_MEASUREMENT);
                });
            const qsizetype before = host->Sent(QStringLiteral("VXIPMeasurement")).size();
            const Outcome outcome =
                Measure(QStringLiteral("VXIPMeasBatchOfVectors vectors=[%1]").arg(items.join(',')));
            // The hook refers to variables of this loop pass, so it is removed before they go out
            // of scope.
            sim.onCommand = {};
            EXPECT_EQ(outcome.completion, c.completion);
            EXPECT_EQ(host->Sent(QStringLiteral("VXIPMeasurement")).size() - before, c.points);
            // Confirms that the stop really happened where the case asks for one, and that no
            // press occurred otherwise.
            EXPECT_EQ(stopped, !c.stopAt.isEmpty());
            if (c.measuredLine.isEmpty())
                continue;
            const QList<QJsonObject> reports = host->Sent(QStringLiteral("VXIPInstReportItem"));
            ASSERT_FALSE(reports.isEmpty());
            EXPECT_TRUE(reports.last()
                            .value(QStringLiteral("title"))
                            .toString()
                            .startsWith(QStringLiteral("SVI Timed Out or Cancelled")));
            EXPECT_EQ(LastReport().last(), c.measuredLine);
        }
        // Every point sent lies within the threshold of its vector.
        const QList<double> distances = NotedDistances();
        // The terms are the points of the first four cases; the batch stopped at once adds none.
        EXPECT_EQ(distances.size(), 3 + 0 + 1 + 2);
        for (double distance : distances)
            EXPECT_LE(distance, 0.001);
    });
}

TEST_F(VectorTest, TheTrackerTypeDecidesWhetherAFoundPositionIsMeasuredThere) {
    for (const bool measuresThere : {true, false}) {
        SCOPED_TRACE(measuresThere);
        // Picks a tracker type by its trait instead of by name. A negative code means that no type
        // has the wanted value.
        const int code = HostCodeWhere([measuresThere](const TrackerTypeTraits& t) {
            return t.goAndMeasuresAlongVectors == measuresThere;
        });
        ASSERT_GE(code, 0);
        RunProgram({.hostCode = code}, [&](CVantorelDlg&) {
            VectorSim& sim = UseVectorSim();
            sim.hasSettings = true;
            sim.rejection = 5.0 * Units::InchesToLocal;
            // The simulator offers to measure in both runs, so the tracker type's trait is what
            // makes the difference. The wide 5 in tolerance keeps the point from being rejected.
            sim.goAndMeasure = true;
            const Outcome outcome =
                Measure(QStringLiteral("VXIPMeasBatchOfVectors vectors=[%1]")
                            .arg(BatchItem(QStringLiteral("v1"), kHitPoint, kHitDirection)));
            EXPECT_EQ(outcome.completion, QStringLiteral("MeasurementDone 2"));
            EXPECT_EQ(sim.CommandNames().contains(QStringLiteral("RuvavGoAndMeasure")),
                      measuresThere);
            const QList<QJsonObject> points = host->Sent(QStringLiteral("VXIPMeasurement"));
            ASSERT_EQ(points.size(), 1);
            QStringList notes;
            for (const QJsonValue& note : points[0].value(QStringLiteral("notes")).toArray())
                notes << note.toString();
            const QString measurement = measuresThere ? QStringLiteral(", Fast Measurement")
                                                      : QStringLiteral(", DRO for Measurement");
            EXPECT_TRUE(notes.join('|').contains(measurement)) << notes.join('|').toStdString();
            // The position found is the point; a point measured there keeps
            // within the rejection tolerance.
            EXPECT_LE(NotedDistances().first(), measuresThere ? 5.0 : 0.001);
        });
    }
}

} // namespace
