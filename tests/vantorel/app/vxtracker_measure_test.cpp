// A discrete point sent to the host over loopback: its note lines by source
// kind, site and weather, its names, and the target name that follows.
#include "apptestkit.h"
#include "kestrane/core/tkruserbox.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/vxtracker.h"

using namespace apptest;

namespace {

// Sends single points through the tracker object to a host on loopback and reads back the JSON the
// host received. The fixture signs on and gives the first names; Send passes fixed readings with
// the few values a test varies, Points waits for the arrivals, and Notes takes out the note lines.
// The signed-on connection, the target name and the host's list of points carry over from one send
// to the next within a test, so the order of sends matters.
struct PointCase {
    const char* what;
    int kind;
    bool site;
    float temperature;
    double rms; // metres
    int rejected;
    QString note;
    QString extraNote;
    QStringList notes;
};

class SendMeasurementTest : public AppTest {
protected:
    // The units are static and shape the expected notes: inches for the RMS, Celsius and mmHg for
    // the weather. Names are taken after sign-on, and p1 is the target each test starts from.
    // EXPECT is used because an ASSERT cannot return from a constructor, so a failed sign-on is
    // recorded and the set-up goes on.
    explicit SendMeasurementTest(int code = 43) : host(code), tracker(*app.GetInstrumentObject()) {
        Units::distunit = 1;
        Units::tempunit = 0;
        Units::pressunit = 0;
        tracker.GetCmdLineSocket().ParseCommandLine({host.Link()});
        EXPECT_TRUE(tracker.ConnectAndSignOn());
        tracker.TakeNames(QStringLiteral("Part A"), QStringLiteral("G1"), QStringLiteral("p1"),
                          false, true);
    }

    // The readings are passed by address, so they are locals that last for the call. The 370
    // degree horizontal angle lies outside one turn on purpose: a test checks how it is brought
    // back into range.
    bool Send(int kind, bool site, float temperature, double rms = 0.0, int rejected = 0,
              const QString& note = {}, const QString& extraNote = {}) {
        Vector polar(100.0, 370.0, 90.0);
        Transform probing;
        float radial = 0.25f;
        float planar = 0.5f;
        float pressure = 760.0f;
        float humidity = 50.0f;
        return tracker.SendMeasurement(&tracker, polar, probing, &radial, &planar, &temperature,
                                       &pressure, &humidity, &rms, &rejected, QString(), note,
                                       extraNote, site, false, false, kind);
    }

    // The count is the total since the test began, not the number of new points. A wait that runs
    // out still returns what has arrived, so callers assert the size before they index.
    QList<QJsonObject> Points(int count) {
        PumpUntil([&] { return host.Sent(QStringLiteral("VXIPMeasurement")).size() >= count; });
        return host.Sent(QStringLiteral("VXIPMeasurement"));
    }

    // A point without a notes array gives an empty list, the same as one whose array is empty.
    static QStringList Notes(const QJsonObject& point) {
        QStringList notes;
        for (const QJsonValue& line : point.value(QStringLiteral("notes")).toArray())
            notes << line.toString();
        return notes;
    }

    // Members are built in this order: the host must exist before the constructor body uses its
    // link, and the app before the reference to its tracker is bound.
    Host host;
    CVantorelApp app;
    VXTracker& tracker;
};

// Signed on as a tracker that reports no face (type 2 has no driver here).
class FacelessSendMeasurementTest : public SendMeasurementTest {
protected:
    // The base constructor already signs on, so the other code has to be handed to it here; it
    // cannot be changed afterwards in this body.
    FacelessSendMeasurementTest() : SendMeasurementTest(19) {}
};

} // namespace

// Lines keep a fixed order: the camera or total station line, the tracker name, RMS, rejected
// samples, weather, level, the scanner line, and the caller's texts at the end. The RMS goes in as
// metres and is written in inches: 0.000254 m is 0.254 mm, or 0.01 in.
TEST_F(SendMeasurementTest, TheNoteLinesFollowTheSourceKindAndTheValues) {
    const QString name = app.GetTrackerService()->GetTrackerName() + QStringLiteral(" ");
    const QString weather = QStringLiteral("Weather:T=20.0C,P=760.0mmHg,H=50.0%");
    // An emScon tracker has no level compensation: its note line is empty.
    const PointCase cases[] = {
        {"standard", 0, false, 20.0f, 0.0, 0, {}, {}, {name, weather, QString()}},
        {"no weather without a temperature", 0, false, 0.0f, 0.0, 0, {}, {}, {name, QString()}},
        {"RMS and rejected samples",
         0,
         false,
         20.0f,
         0.000254,
         3,
         {},
         {},
         {name, QStringLiteral("RMS Error 0.010000 in"),
          QStringLiteral("3 Samples Rejected by Sigma Filter"), weather, QString()}},
        {"kind 1 has no notes", 1, false, 20.0f, 0.0, 0, {}, {}, {}},
        {"camera view",
         7,
         false,
         0.0f,
         0.0,
         0,
         {},
         {},
         {QStringLiteral("Measured from OVC"), name, QString()}},
        {"total station trigger",
         9,
         false,
         0.0f,
         0.0,
         0,
         {},
         {},
         {QStringLiteral("Total Station Triggered Measurement"), name, QString()}},
        {"scanner position",
         8,
         false,
         0.0f,
         0.0,
         0,
         {},
         {},
         {name, QString(), QStringLiteral("Reflector Center from Scanner Absolute Positioner")}},
        {"the caller's texts last",
         0,
         false,
         0.0f,
         0.0,
         0,
         QStringLiteral("first"),
         QStringLiteral("second"),
         {name, QString(), QStringLiteral("first"), QStringLiteral("second")}},
    };
    // Grows with each case, because the host keeps the earlier points; the newest one is last.
    int sent = 0;
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Send(c.kind, c.site, c.temperature, c.rms, c.rejected, c.note, c.extraNote));
        const QList<QJsonObject> points = Points(++sent);
        ASSERT_EQ(points.size(), sent);
        EXPECT_EQ(Notes(points.last()), c.notes);
    }
}

TEST_F(SendMeasurementTest, ThePointGoesOutUnderTheNamesAndTheTargetCountsOn) {
    EXPECT_TRUE(Send(0, false, 20.0f));
    const QList<QJsonObject> points = Points(1);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].value(QStringLiteral("collection")).toString(), QStringLiteral("Part A"));
    EXPECT_EQ(points[0].value(QStringLiteral("group")).toString(), QStringLiteral("G1"));
    EXPECT_EQ(points[0].value(QStringLiteral("pointName")).toString(), QStringLiteral("p1"));
    EXPECT_FLOAT_EQ(float(points[0].value(QStringLiteral("radialOffset")).toDouble()), 0.25f);
    const QJsonObject item = points[0].value(QStringLiteral("data")).toArray().first().toObject();
    EXPECT_DOUBLE_EQ(item.value(QStringLiteral("distance")).toDouble(), 100.0);
    // The horizontal angle goes out within 0 to 360, negated.
    EXPECT_NEAR(item.value(QStringLiteral("horizontalAngle")).toDouble(), -10.0, 1e-9);
    // The weather goes out in Fahrenheit and inches of mercury.
    const QJsonObject weather = points[0].value(QStringLiteral("weather")).toObject();
    // 20 C is 20 * 9 / 5 + 32 = 68 F, and 760 mmHg is about 29.92 inHg.
    EXPECT_NEAR(weather.value(QStringLiteral("temperature")).toDouble(), 68.0, 1e-4);
    EXPECT_NEAR(weather.value(QStringLiteral("pressure")).toDouble(), 760.0 / 25.4, 1e-3);
    EXPECT_EQ(tracker.GetTargetName(), QStringLiteral("p2"));
}

TEST_F(FacelessSendMeasurementTest, TwoSitesGoOutUnderOneNameMarkedSite1AndSite2) {
    EXPECT_TRUE(Send(0, true, 0.0f));
    // The first site leaves the target name where it is.
    EXPECT_EQ(tracker.GetTargetName(), QStringLiteral("p1"));
    // The second send passes site as false, like a plain point, yet is marked Site 2: the tracker
    // remembers the open first site. This send closes the pair, and only then does the name move
    // on to p2.
    EXPECT_TRUE(Send(0, false, 0.0f));
    const QList<QJsonObject> points = Points(2);
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(Notes(points[0]).value(0), QStringLiteral("Site 1: "));
    EXPECT_EQ(Notes(points[1]).value(0), QStringLiteral("Site 2: "));
    EXPECT_EQ(points[0].value(QStringLiteral("pointName")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(points[1].value(QStringLiteral("pointName")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(tracker.GetTargetName(), QStringLiteral("p2"));
}

TEST_F(SendMeasurementTest, ATrackerThatKnowsItsFaceNamesItInsteadOfTheSite) {
    EXPECT_TRUE(Send(0, true, 0.0f));
    QString face;
    ASSERT_TRUE(app.GetTrackerService()->GetCurrentFace(face));
    const QList<QJsonObject> points = Points(1);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(Notes(points[0]).value(0), face + QStringLiteral(": "));
}

TEST_F(SendMeasurementTest, WithoutTheHostNothingIsSent) {
    tracker.DisconnectFromVX();
    // The disconnect is waited for, so that the send below meets a closed connection. A point that
    // was not sent must not use up its name, hence p1 afterwards.
    ASSERT_TRUE(PumpUntil([&] { return !tracker.IsConnectedToVX(); }));
    EXPECT_FALSE(Send(0, false, 20.0f));
    EXPECT_EQ(tracker.GetTargetName(), QStringLiteral("p1"));
}
