// What the senders put on the wire: the note lines of every sender over the
// signed-on tracker's traits, the names and angles of the points, updates,
// clouds and lines the host emulator receives over loopback, and the UDP
// stream a loopback listener reads.
#include "apptestkit.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "ulvo/hostlink/udpdatablaster.h"
#include "ulvo/stringhelper.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/signoncodes.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QUdpSocket>
#include <functional>
#include <type_traits>

using namespace apptest;

namespace {

using TraitTest = std::function<bool(const TrackerTypeTraits&)>;

// The first served host code whose tracker type has the traits wanted.
int HostCodeFor(const TraitTest& wanted) {
    // Codes are tried in rising order, so the lowest match wins and a given trait test picks the
    // same code on each run. The result is a host code to sign on with, not a tracker type.
    for (int code = 0; code < 1024; ++code) {
        const SignOnDecision decision = DecodeSignOnCode(code);
        // The type is checked for being non-negative before it is used to look up the traits, so a
        // served code that names no tracker type is passed over.
        if (decision.refusal == SignOnRefusal::None && decision.trackerType >= 0 &&
            wanted(TrackerTraits(decision.trackerType)))
            return code;
    }
    // With no match the result is -1. The table test asserts on this before it builds a rig from
    // the code.
    return -1;
}

// The four trait tests exclude one another, so a case written for one kind of tracker cannot pick
// a code of another. This one wants all three flags clear, and its cases expect a distance line
// and the reflector's ADM offset. A type named by its reflector but not limited to absolute
// distances matches none of the four.
bool PlainTracker(const TrackerTypeTraits& t) {
    return !t.totalStation && !t.absoluteDistanceOnly && !t.reflectorNoteByName;
}
// The trackers named by their reflector alone measure absolute distances only.
bool ReflectorByName(const TrackerTypeTraits& t) {
    // The name flag and the absolute flag are both required here, while AbsoluteOnly wants the
    // second without the first. The two kinds differ in the reflector line: the name alone, or the
    // name with its ADM offset.
    return !t.totalStation && t.reflectorNoteByName && t.absoluteDistanceOnly;
}
// This flag is decisive by itself. The other three tests exclude it first, so a total station
// lands here whatever its remaining flags are.
bool TotalStation(const TrackerTypeTraits& t) {
    return t.totalStation;
}
// Differs from PlainTracker in the note lines by the missing distance line: such a tracker has one
// way to measure, and its cases expect no mention of it.
bool AbsoluteOnly(const TrackerTypeTraits& t) {
    return !t.totalStation && t.absoluteDistanceOnly && !t.reflectorNoteByName;
}

// Keeps the order of the lines, because the tests compare whole lists. A packet without a notes
// array gives an empty list, which is also what the case without notes expects.
QStringList Notes(const QJsonObject& packet) {
    QStringList notes;
    for (const QJsonValue& line : packet.value(QStringLiteral("notes")).toArray())
        notes << line.toString();
    return notes;
}

// The first tracker type whose facade marks its points as simulated: the
// simulator, which answers every driver call at once.
int SimulatedFacadeType() {
    // Walks the tracker types directly and not the host codes, because the rig sets this type on
    // the tracker service after signing on. No host code has to lead to it.
    for (int type = 0; type < kTrackerTypeCount; ++type)
        if (TrackerTraits(type).notesAsSimulation)
            return type;
    // The value -1 is no tracker type and means that none of the types has the flag.
    return -1;
}

// One program signed on to the host emulator under the given code, its
// tracker service on the simulator, an active target with a known
// reflector, and the UDP stream going to a loopback listener.
class SenderRig {
public:
    // The checks in here are EXPECT and not ASSERT, since the fatal ones return from the function
    // and cannot be used in a constructor. A failed step is reported and the test runs on. With
    // simulated false, the service keeps the type that the sign-on gave it.
    explicit SenderRig(int code, bool simulated = true)
        : host(code), tracker(*app.GetInstrumentObject()) {
        // The link to the emulator has to be parsed before the connection is made, as it tells the
        // program which host to reach.
        tracker.GetCmdLineSocket().ParseCommandLine({host.Link()});
        EXPECT_TRUE(tracker.ConnectAndSignOn());
        if (simulated) {
            // Runs after the sign-on and changes the type of the service. The reflector lines are
            // still expected to follow the signed-on type, while the first note line becomes the
            // simulation's. This lets one simulator stand behind all four kinds of tracker.
            EXPECT_TRUE(app.GetTrackerService()->SetTrackerType(SimulatedFacadeType()));
        }
        // These names come back in the packets: "Part A" as the collection, "G1" as the group and
        // "p1" as the first point name. Tests that check the advance of the name count from this
        // "p1".
        tracker.TakeNames(QStringLiteral("Part A"), QStringLiteral("G1"), QStringLiteral("p1"),
                          false, true);
        MeasProfileWrapper& store = *VantorelApp::Link()->GetProfileStore();
        // The store may already hold targets. Each is switched off before the new one is added,
        // which leaves one active target, so the reflector and target lines can be predicted.
        for (int i = 0; i < store.targets.GetSize(); ++i)
            store.targets[i]->active = false;
        target = new MTarget;
        target->name = QStringLiteral("Nest 1");
        target->active = true;
        target->reflector->name = QStringLiteral("SMR 1.5");
        // The offset is in metres. The notes show it as 0.0254 / 0.0254 = 1.000000 in for an ADM
        // offset and as 25.400000 mm for a prism constant.
        target->reflector->distanceOffset = 0.0254;
        store.targets.Add(target);
        // Port 0 lets the system choose a free port, so test runs side by side do not collide. The
        // bind must come before the stream is set up, because the chosen port is read back from
        // the socket for the destination.
        EXPECT_TRUE(udp.bind(QHostAddress::LocalHost, 0));
        UDPBlastProperties stream;
        stream.on = true;
        stream.destinations << UDPBlastDestination{QHostAddress(QHostAddress::LocalHost),
                                                   udp.localPort()};
        // From here on the senders that stream reach this rig's socket. A test that wants silence
        // has to replace these properties, as the batch test does.
        EXPECT_TRUE(tracker.GetUDPDataBlaster().SetBlastUDPProperties(stream));
    }

    // The emulator's list grows over the life of the rig, so count is the total since the rig was
    // built and not the number of new packets. A test that has already received two packets waits
    // for three and looks at index 2. The list is returned whether or not the count was reached,
    // so callers check its size themselves.
    QList<QJsonObject> Await(const QString& className, int count) {
        PumpUntil([&] { return host.Sent(className).size() >= count; });
        return host.Sent(className);
    }

    // Pumps the event loop and drains the socket until count datagrams are held in all. They
    // collect in a member, so a later call also returns the earlier ones and its count must
    // include them. Comparing the whole list or its size also exposes datagrams that a quiet
    // sender should not have sent.
    QStringList Datagrams(int count) {
        PumpUntil([&] {
            while (udp.hasPendingDatagrams()) {
                // The buffer is sized from the waiting datagram before the read, since a datagram
                // that does not fit is cut short and its rest is lost.
                QByteArray datagram(int(udp.pendingDatagramSize()), '\0');
                udp.readDatagram(datagram.data(), datagram.size());
                datagrams << QString::fromLatin1(datagram);
            }
            return datagrams.size() >= count;
        });
        return datagrams;
    }

    // The lines the templates name: the distance line and the
    // level-compensation line of the running simulator, the acquisition's
    // description.
    QStringList Expand(const QStringList& lines, const QStringList& description) {
        // Replaces the three placeholders tested below and passes every other line through as
        // literal text. The service is asked at the time of the call, so Expand belongs after the
        // send, with the service still in the state it had then.
        QStringList out;
        TkrUserBox& box = *app.GetTrackerService();
        for (const QString& line : lines) {
            // One placeholder can become several lines or none at all, because the whole
            // description list is spliced in at this place.
            if (line == QStringLiteral("{description}"))
                out << description;
            else if (line == QStringLiteral("{distance}"))
                out << (box.ValidIFMDist() ? QStringLiteral("IFM Distance")
                                           : QStringLiteral("ADM Distance"));
            else if (line == QStringLiteral("{level}"))
                out << (box.HasLevelComp()
                            ? box.GetLevelCompName() + (box.LevelCompFlagIsOn()
                                                            ? QStringLiteral(" is ON")
                                                            : QStringLiteral(" is OFF"))
                            : QString());
            else
                out << line;
        }
        // Without level compensation, "{level}" has become an empty string and not a missing
        // entry. The sender is therefore expected to write an empty line there, and the two lists
        // still match in length.
        return out;
    }

    // Asks the profile store for the current acquisition and takes its description lines. The
    // unique_ptr owns what GetCurrentAcquisition returns and deletes it on leaving, so the pointer
    // must not be kept elsewhere.
    static QStringList CurrentDescription() {
        std::unique_ptr<MAcquisition> acquisition(
            VantorelApp::Link()->GetProfileStore()->GetCurrentAcquisition());
        QStringList lines;
        // Without a current acquisition the list stays empty, and "{description}" then stands for
        // no line.
        if (acquisition)
            acquisition->GetDescription(lines);
        return lines;
    }

    // The order of these members matters. They are built from top to bottom: the host must exist
    // before its link is used, and the app before the tracker reference is taken from it. They are
    // destroyed in reverse, so the app goes before the host it is connected to.
    Host host;
    CVantorelApp app;
    // Refers to the instrument object reached through app, so it is valid only as long as this rig
    // lives.
    VXTracker& tracker;
    MTarget* target = nullptr;
    QUdpSocket udp;
    QStringList datagrams;
};

// The defaults are chosen for the notes. A temperature of 0 is expected to leave out the weather
// line, so a case that wants the line has to raise the temperature first. Pressure and humidity
// already have the values that kWeather shows.
struct Weather {
    float temperature = 0.0f;
    float pressure = 760.0f;
    float humidity = 50.0f;
};

// One row of the golden table: the sender, what it is given, and the note
// lines expected ({tracker}, {distance}, {target} and {description} stand
// for the running program's values).
struct NoteCase {
    // Goes into the failure trace, which is how a failing row is recognised, since all rows share
    // the same checks.
    const char* what;
    TraitTest traits;
    // The weather comes by reference so that a row can change it just before sending. The function
    // returns the sender's own result, which the loop requires to be true.
    std::function<bool(VXTracker&, Weather&)> send;
    const char* packetClass;
    QStringList notes;
};

class SendersTest : public AppTest {
protected:
    // The units are global and shape the text of the notes. The fixture is built anew for each
    // test, so every test starts with inches, degrees Celsius and mmHg, whatever an earlier one
    // left behind.
    SendersTest() {
        Units::distunit = 1;
        Units::tempunit = 0;
        Units::pressunit = 0;
    }
};

// Distance, horizontal angle and vertical angle. The 370 degrees lie beyond a full turn on
// purpose: the host is expected to get -370, which shows that the angle is negated but not wrapped
// to -10.
Vector Polar() {
    return Vector(100.0, 370.0, 80.0);
}

// A measured position (inches, degrees) in the host's form, as the callers
// of the host-form senders get it.
VXdhvInches HostForm(const Vector& measured) {
    // Turns the sign of the horizontal angle and leaves distance and vertical angle alone: (100,
    // 370, 80) becomes distance 100, horizontal -370, vertical 80. The inches stay inches, as the
    // packets are later compared with the same numbers.
    return VXdhvInches::FromMeasuredInches(measured);
}

// A position in the host's form is no plain vector: handing it to a
// conversion a second time does not compile.
static_assert(!std::is_constructible_v<VXdhvInches, Vector>);
// Rules out the implicit way as well, so a plain measured vector cannot slip into a sender that
// expects the host's form with its angle sign still unturned.
static_assert(!std::is_convertible_v<VXdhvInches, Vector>);
// A second conversion would turn the sign back, -370 to 370, and the host would get a mirrored
// direction without any error. These two lines make that a build failure for both conversions.
static_assert(!std::is_invocable_v<decltype(&VXdhvInches::FromMeasured), const VXdhvInches&>);
static_assert(!std::is_invocable_v<decltype(&VXdhvInches::FromMeasuredInches), const VXdhvInches&>);

// Passes the measured vector itself and not the host's form, unlike SendArray and SendUpdate. The
// three empty strings leave the names to the tracker, so the point takes the current target name.
// An rms of 0 and a rejected count of 0 are expected to give no note line.
bool SendPoint(VXTracker& tracker, Weather& weather, int kind, bool site, bool description,
               double rms, int rejected) {
    Vector polar = Polar();
    Transform probing;
    float radial = 0.25f;
    float planar = 0.5f;
    return tracker.SendMeasurement(&tracker, polar, probing, &radial, &planar, &weather.temperature,
                                   &weather.pressure, &weather.humidity, &rms, &rejected, QString(),
                                   QString(), QString(), site, false, description, kind);
}

// Sends a set of one point with no times and no frames, which is enough to check the note lines of
// the set. Sets with times, and with frames, are covered by tests of their own.
bool SendArray(VXTracker& tracker, Weather& weather, int kind) {
    VXdhvInchesArray polars{HostForm(Polar())};
    DoubleArray times;
    float radial = 0.0f;
    float planar = 0.0f;
    return tracker.SendMeasurementArray(&tracker, polars, times, nullptr, &radial, &planar,
                                        &weather.temperature, &weather.pressure, &weather.humidity,
                                        false, kind);
}

// The true marks the position as valid. The false before description declines the UDP stream, so
// an update sent through this helper should leave no datagram.
bool SendUpdate(VXTracker& tracker, Weather& weather, bool description) {
    const VXdhvInches polar = HostForm(Polar());
    Transform probing;
    float radial = 0.0f;
    float planar = 0.0f;
    return tracker.SendUpdate(&tracker, polar, probing, true, &radial, &planar,
                              &weather.temperature, &weather.pressure, &weather.humidity, false,
                              description, false);
}

// The two faces describe one aim: 370 - 180 = 190 for the horizontal angle and 360 - 80 = 280 for
// the vertical. The first face has an RMS of 0.000254 m and 2 rejected samples, the second has
// backRms and 1. A negative backRms says that there is no second face.
bool SendAutoDiscrete(VXTracker& tracker, Weather& weather, double backRms) {
    float radial = 0.0f;
    float planar = 0.0f;
    return tracker.SendAutoMeasDiscretePt(Polar(), 0.000254, 2, Vector(100.0, 190.0, 280.0),
                                          backRms, 1, &radial, &planar, &weather.temperature,
                                          &weather.pressure, &weather.humidity, QString(),
                                          QString(), QString());
}

// Brings its own collection, group and point name, so the names set by the rig should neither
// appear in the packet nor advance.
bool SendProximity(VXTracker& tracker, Weather& weather, bool shank) {
    float radial = 0.0f;
    float planar = 0.0f;
    return tracker.SendAutoProximityPoint(
        QStringLiteral("C"), QStringLiteral("G"), HostForm(Polar()), QStringLiteral("hole 1"),
        &radial, &planar, &weather.temperature, &weather.pressure, &weather.humidity, false, shank);
}

// The line for 20 degrees with the default pressure and humidity of Weather, in the units that the
// fixture sets. A change to any of these has to be made here too.
const QString kWeather = QStringLiteral("Weather:T=20.0C,P=760.0mmHg,H=50.0%");

} // namespace

TEST_F(SendersTest, EverySenderWritesItsNoteLinesByTheSignedOnTrackersTraits) {
    // Raising the temperature above 0 is what brings the weather line into the notes. Rows that do
    // not call this expect no such line.
    const auto warm = [](Weather& w) { w.temperature = 20.0f; };
    const QString adm = QStringLiteral("Reflector 'SMR 1.5' ADM Offset = 1.000000 in");
    const QString byName = QStringLiteral("Reflector 'SMR 1.5'");
    const QString prism = QStringLiteral("Reflector 'SMR 1.5' Prism Const = 25.400000 mm");
    const QString target = QStringLiteral("Target 'Nest 1'");
    // Comes from 0.000254 m / 0.0254 = 0.01 in.
    const QString rms = QStringLiteral("RMS Error 0.010000 in");
    const QString tracker = QStringLiteral("Simulation:");
    const QString level = QStringLiteral("{level}");
    const NoteCase cases[] = {
        {"point, full notes, plain tracker, RMS, rejected, weather",
         PlainTracker,
         [&](VXTracker& t, Weather& w) {
             // This row gives every optional line a reason to appear, so it also fixes the order
             // of the lines: RMS, rejected samples, weather, level, description.
             warm(w);
             return SendPoint(t, w, 0, false, true, 0.000254, 3);
         },
         "VXIPMeasurement",
         {tracker, QStringLiteral("{distance}"), adm, target, rms,
          QStringLiteral("3 Samples Rejected by Sigma Filter"), kWeather, level,
          QStringLiteral("{description}")}},
        {"point, full notes, reflector named alone, no weather at 0 degrees",
         ReflectorByName,
         [](VXTracker& t, Weather& w) { return SendPoint(t, w, 0, false, true, 0.0, 0); },
         "VXIPMeasurement",
         {tracker, byName, target, level, QStringLiteral("{description}")}},
        {"point, full notes, total station",
         TotalStation,
         [](VXTracker& t, Weather& w) { return SendPoint(t, w, 0, false, true, 0.0, 0); },
         "VXIPMeasurement",
         {tracker, prism, target, level, QStringLiteral("{description}")}},
        {"point, full notes, absolute distances only",
         AbsoluteOnly,
         [](VXTracker& t, Weather& w) { return SendPoint(t, w, 0, false, true, 0.0, 0); },
         "VXIPMeasurement",
         {tracker, adm, target, level, QStringLiteral("{description}")}},
        {"point of kind 1 has no notes",
         PlainTracker,
         [&](VXTracker& t, Weather& w) {
             // Weather, RMS, rejected samples and description are all supplied here, so the empty
             // list shows that the kind suppresses the notes and not that there was nothing to
             // write.
             warm(w);
             return SendPoint(t, w, 1, false, true, 0.000254, 3);
         },
         "VXIPMeasurement",
         {}},
        {"point of kind 7",
         PlainTracker,
         [](VXTracker& t, Weather& w) { return SendPoint(t, w, 7, false, false, 0.0, 0); },
         "VXIPMeasurement",
         {QStringLiteral("Measured from OVC"), tracker, level}},
        {"point of kind 8 skips the description",
         PlainTracker,
         [](VXTracker& t, Weather& w) { return SendPoint(t, w, 8, false, true, 0.0, 0); },
         "VXIPMeasurement",
         {tracker, QStringLiteral("{distance}"), adm, target, level,
          QStringLiteral("Reflector Center from Scanner Absolute Positioner")}},
        {"point of kind 9",
         PlainTracker,
         [](VXTracker& t, Weather& w) { return SendPoint(t, w, 9, false, false, 0.0, 0); },
         "VXIPMeasurement",
         {QStringLiteral("Total Station Triggered Measurement"), tracker, level}},
        {"set of points",
         PlainTracker,
         [&](VXTracker& t, Weather& w) {
             // A set carries no RMS or rejected count in its arguments, so its notes go from the
             // target straight to the weather.
             warm(w);
             return SendArray(t, w, 0);
         },
         "VXIPMeasurement",
         {tracker, QStringLiteral("{distance}"), adm, target, kWeather, level,
          QStringLiteral("{description}")}},
        {"set of points from the prism position",
         ReflectorByName,
         [](VXTracker& t, Weather& w) { return SendArray(t, w, 8); },
         "VXIPMeasurement",
         {tracker, byName, target, level,
          QStringLiteral("Reflector Center from RDS Prism Position")}},
        {"update",
         PlainTracker,
         [&](VXTracker& t, Weather& w) {
             // The expected lines end with the weather. An update has no level line, unlike a
             // point under the same conditions.
             warm(w);
             return SendUpdate(t, w, false);
         },
         "VXIPUpdate",
         {QStringLiteral("Simulation Update:"), QStringLiteral("{distance}"), adm, target,
          kWeather}},
        {"update with the description, total station",
         TotalStation,
         [](VXTracker& t, Weather& w) { return SendUpdate(t, w, true); },
         "VXIPUpdate",
         {QStringLiteral("Simulation Update:"), prism, target, QStringLiteral("{description}")}},
        {"auto-proximity point on a shank",
         PlainTracker,
         [&](VXTracker& t, Weather& w) {
             // The reflector, target and distance lines are absent for this sender even on a plain
             // tracker, and the shank line comes last.
             warm(w);
             return SendProximity(t, w, true);
         },
         "VXIPMeasurement",
         {tracker, kWeather, level, QStringLiteral("Measured with Probe Shank")}},
        {"auto-proximity point",
         AbsoluteOnly,
         [](VXTracker& t, Weather& w) { return SendProximity(t, w, false); },
         "VXIPMeasurement",
         {tracker, level}},
    };
    for (const NoteCase& c : cases) {
        // A failed ASSERT below ends the whole test and not just this row, so the rows after it
        // are not run. The trace tells which row stopped it.
        SCOPED_TRACE(c.what);
        const int code = HostCodeFor(c.traits);
        ASSERT_GE(code, 0);
        // Every row gets a new rig. The emulator's list therefore starts empty, and exactly one
        // packet can be expected below.
        SenderRig rig(code);
        ASSERT_NE(rig.target, nullptr);
        Weather weather;
        ASSERT_TRUE(c.send(rig.tracker, weather));
        const QList<QJsonObject> packets = rig.Await(QString::fromLatin1(c.packetClass), 1);
        ASSERT_EQ(packets.size(), 1);
        // The description is taken after the send, from the acquisition then current, and the
        // distance and level lines from the service at that same moment. The comparison covers the
        // number, the order and the text of the lines.
        EXPECT_EQ(Notes(packets[0]), rig.Expand(c.notes, SenderRig::CurrentDescription()));
    }
}

// A tracker type that makes no driver answers at once.
TEST_F(SendersTest, ANamedTrackerGivesItsNameToPointsAndUpdates) {
    // The type must not be marked as simulation, or "Simulation:" would replace the name, and its
    // driver family must be empty so that nothing has to be reached. Neither condition is a trait
    // test, hence a search of its own. The loop stops at the first hit because code is then no
    // longer negative.
    int code = -1;
    for (int candidate = 0; candidate < 1024 && code < 0; ++candidate) {
        const SignOnDecision decision = DecodeSignOnCode(candidate);
        if (decision.refusal == SignOnRefusal::None && decision.trackerType >= 0 &&
            !TrackerTraits(decision.trackerType).notesAsSimulation &&
            TkrUserBox::DriverFamily(decision.trackerType).isEmpty())
            code = candidate;
    }
    ASSERT_GE(code, 0);
    // With false the service keeps the signed-on type, so the first note line has a real tracker
    // name to show.
    SenderRig rig(code, false);
    // The serial text must be in place before the sends, as the notes are expected to join it to
    // the name with one space.
    rig.tracker.SetTrackerSNText(QStringLiteral("SN42"));
    const QString name = rig.app.GetTrackerService()->GetTrackerName();
    Weather weather;
    ASSERT_TRUE(SendPoint(rig.tracker, weather, 0, false, false, 0.0, 0));
    ASSERT_TRUE(SendUpdate(rig.tracker, weather, false));
    const QList<QJsonObject> points = rig.Await(QStringLiteral("VXIPMeasurement"), 1);
    const QList<QJsonObject> updates = rig.Await(QStringLiteral("VXIPUpdate"), 1);
    ASSERT_EQ(points.size(), 1);
    ASSERT_EQ(updates.size(), 1);
    // value(0) gives an empty string for a packet without notes, so a missing line shows as a
    // failed comparison and not as an access out of range.
    EXPECT_EQ(Notes(points[0]).value(0), name + QStringLiteral(" SN42"));
    EXPECT_EQ(Notes(updates[0]).value(0),
              QStringLiteral("Update from: ") + name + QStringLiteral(" SN42"));
}

// Point after point the weather line reads the weather and the units of
// its own point: a change of either between two points shows at once.
TEST_F(SendersTest, EachPointsWeatherLineReadsItsOwnWeatherAndUnits) {
    SenderRig rig(HostCodeFor(PlainTracker));
    struct Step {
        float temperature, pressure, humidity;
        int tempUnit, pressUnit;
        const char* line;
    };
    // Each row changes one thing against the row before, apart from the last, which turns both
    // units back. The second repeats the first, so a line kept from the previous point would still
    // be right there and wrong in the rows that follow. The conversions are 21 * 1.8 + 32 = 69.8 F
    // and 750 / 25.4 = 29.5 inHg.
    const Step steps[] = {
        {20.0f, 760.0f, 50.0f, 0, 0, "Weather:T=20.0C,P=760.0mmHg,H=50.0%"},
        {20.0f, 760.0f, 50.0f, 0, 0, "Weather:T=20.0C,P=760.0mmHg,H=50.0%"},
        {21.0f, 760.0f, 50.0f, 0, 0, "Weather:T=21.0C,P=760.0mmHg,H=50.0%"},
        {21.0f, 750.0f, 50.0f, 0, 0, "Weather:T=21.0C,P=750.0mmHg,H=50.0%"},
        {21.0f, 750.0f, 40.0f, 0, 0, "Weather:T=21.0C,P=750.0mmHg,H=40.0%"},
        {21.0f, 750.0f, 40.0f, 1, 0, "Weather:T=69.8F,P=750.0mmHg,H=40.0%"},
        {21.0f, 750.0f, 40.0f, 1, 2, "Weather:T=69.8F,P=29.5inHg,H=40.0%"},
        {21.0f, 750.0f, 40.0f, 0, 0, "Weather:T=21.0C,P=750.0mmHg,H=40.0%"},
    };
    // All points are sent before any packet is read. A line written late would show the units of
    // the last row for every point.
    for (const Step& step : steps) {
        Units::tempunit = step.tempUnit;
        Units::pressunit = step.pressUnit;
        Weather weather{step.temperature, step.pressure, step.humidity};
        ASSERT_TRUE(SendPoint(rig.tracker, weather, 0, false, false, 0.0, 0));
    }
    // Putting the units back before the packets are read adds to the check: the text must have
    // been settled when the point was sent.
    Units::tempunit = 0;
    Units::pressunit = 0;
    const QList<QJsonObject> points =
        rig.Await(QStringLiteral("VXIPMeasurement"), int(std::size(steps)));
    ASSERT_EQ(points.size(), qsizetype(std::size(steps)));
    // Looks for the weather line anywhere in the notes, so the other lines do not matter here. On
    // a failure the index and the joined notes are printed.
    for (std::size_t i = 0; i < std::size(steps); ++i)
        EXPECT_TRUE(Notes(points[qsizetype(i)]).contains(QString::fromLatin1(steps[i].line)))
            << i << ": " << Notes(points[qsizetype(i)]).join(QLatin1Char('|')).toStdString();
}

TEST_F(SendersTest, AnAutoMeasuredPointWithSeparateFacesCarriesTheSecondFaceAsSite2) {
    SenderRig rig(HostCodeFor(PlainTracker));
    MSinglePt& acquisition = rig.tracker.GetAutoMeasAcquisition();
    // Both settings count. The second face becomes an item of its own with frontBack on and
    // sendFtBkPointsAs at 0, provided that the call brings a second face at all.
    acquisition.frontBack.SetValue(true);
    acquisition.sendFtBkPointsAs.SetValue(0);
    Weather weather;
    // The second face's RMS of 0.000508 m appears as 0.020000 in under " Site 2:", so it cannot be
    // mistaken for the 0.010000 in of the first.
    ASSERT_TRUE(SendAutoDiscrete(rig.tracker, weather, 0.000508));
    // Averaged faces, or no second face, go as one item.
    acquisition.sendFtBkPointsAs.SetValue(1);
    ASSERT_TRUE(SendAutoDiscrete(rig.tracker, weather, 0.000508));
    acquisition.sendFtBkPointsAs.SetValue(0);
    ASSERT_TRUE(SendAutoDiscrete(rig.tracker, weather, -1.0));
    const QList<QJsonObject> points = rig.Await(QStringLiteral("VXIPMeasurement"), 3);
    ASSERT_EQ(points.size(), 3);
    const QJsonArray both = points[0].value(QStringLiteral("data")).toArray();
    ASSERT_EQ(both.size(), 2);
    // The second item holds the back face as measured, 190 degrees with its sign turned, and not
    // an angle folded onto the front face.
    EXPECT_NEAR(both[1].toObject().value(QStringLiteral("horizontalAngle")).toDouble(), -190.0,
                1e-9);
    // Taken from the acquisition that this sender works with and not from the profile store's
    // current one. Both settings are back at the values of the first send, so the text fits
    // points[0].
    QStringList description;
    acquisition.GetDescription(description);
    const QStringList front{QStringLiteral("Simulation:"),
                            QStringLiteral("{distance}"),
                            QStringLiteral("Reflector 'SMR 1.5' ADM Offset = 1.000000 in"),
                            QStringLiteral("Target 'Nest 1'"),
                            QStringLiteral("RMS Error 0.010000 in"),
                            QStringLiteral("2 Samples Rejected by Sigma Filter"),
                            QStringLiteral("{level}"),
                            QStringLiteral("{description}")};
    // The second face's lines follow the description, at the very end, and the space before "Site
    // 2:" is part of the text.
    EXPECT_EQ(Notes(points[0]),
              rig.Expand(front + QStringList{QStringLiteral(" Site 2:"),
                                             QStringLiteral("RMS Error 0.020000 in"),
                                             QStringLiteral("1 Samples Rejected by Sigma Filter")},
                         description));
    EXPECT_EQ(points[1].value(QStringLiteral("data")).toArray().size(), 1);
    EXPECT_EQ(points[2].value(QStringLiteral("data")).toArray().size(), 1);
    // Each point takes the next target name.
    EXPECT_EQ(points[0].value(QStringLiteral("pointName")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(points[1].value(QStringLiteral("pointName")).toString(), QStringLiteral("p2"));
    EXPECT_EQ(points[2].value(QStringLiteral("pointName")).toString(), QStringLiteral("p3"));
    // Three sends move the name from "p1" to "p4". A point with two faces uses up one name, not
    // two.
    EXPECT_EQ(rig.tracker.GetTargetName(), QStringLiteral("p4"));
}

TEST_F(SendersTest, ASetOfPointsGoesAsOnePacketAndTheTargetNameAdvancesByItsSize) {
    SenderRig rig(HostCodeFor(PlainTracker));
    // The set arrives in the host's form; the host gets each angle as the set
    // holds it, the same direction a discrete point of the position carries.
    const Vector measured[] = {{10.0, 30.0, 90.0}, {20.0, -30.0, 90.0}, {30.0, 400.0, 45.0}};
    // Three angles are chosen for their signs: an ordinary one, a negative one and one beyond a
    // turn. They sit at different distances, so swapped items would be noticed.
    VXdhvInchesArray polars;
    for (const Vector& position : measured)
        polars.append(HostForm(position));
    DoubleArray times;
    times.Add(1.0);
    times.Add(2.0);
    times.Add(3.0);
    // The set needs one frame and one time for each point. The true in the call below should
    // appear as "probing" on every item.
    TransformArray frames;
    for (int i = 0; i < 3; ++i)
        frames.Add(Transform());
    float radial = 0.0f;
    float planar = 0.0f;
    Weather weather;
    ASSERT_TRUE(rig.tracker.SendMeasurementArray(&rig.tracker, polars, times, &frames, &radial,
                                                 &planar, &weather.temperature, &weather.pressure,
                                                 &weather.humidity, true, 0));
    const QList<QJsonObject> points = rig.Await(QStringLiteral("VXIPMeasurement"), 1);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].value(QStringLiteral("pointName")).toString(), QStringLiteral("p1"));
    EXPECT_EQ(points[0].value(QStringLiteral("group")).toString(), QStringLiteral("G1"));
    const QJsonArray items = points[0].value(QStringLiteral("data")).toArray();
    ASSERT_EQ(items.size(), 3);
    // The measured 30, -30 and 400 with their signs turned. The last stays at -400 and is not
    // brought back into one turn.
    const double angles[] = {-30.0, 30.0, -400.0};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject item = items[i].toObject();
        // Compared exactly and not within a tolerance: the numbers are expected to pass through
        // the set and the packet unchanged.
        EXPECT_EQ(item.value(QStringLiteral("distance")).toDouble(), measured[i].x);
        EXPECT_EQ(item.value(QStringLiteral("horizontalAngle")).toDouble(), angles[i]);
        EXPECT_EQ(item.value(QStringLiteral("verticalAngle")).toDouble(), measured[i].z);
        EXPECT_TRUE(item.value(QStringLiteral("probing")).toBool());
    }
    // The packet carries only the first name, "p1", but three names are used up, so the next point
    // is "p4".
    EXPECT_EQ(rig.tracker.GetTargetName(), QStringLiteral("p4"));
    // Each point streams with its time where it was measured.
    const QStringList datagrams = rig.Datagrams(3);
    ASSERT_EQ(datagrams.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Computed from the measured angles. Using the host's form here would mirror the point,
        // because its horizontal angle has the opposite sign.
        const Vector point = measured[i].RTPtoXYZ();
        EXPECT_EQ(datagrams[i],
                  QString::asprintf("3D,%.6f,%.6f,%.6f,%.6f", point.x, point.y, point.z, times[i]));
    }
}

namespace {

// The name a set of n points leaves behind, reached one point at a time as
// the senders always named them.
QString NameAfterOneByOne(QString name, int points) {
    // Serves as the reference for the one-step version. The name is taken by value, so the
    // caller's string stays as it was, and 0 points give it back unchanged.
    for (int i = 0; i < points; ++i)
        StringHelper::IncrementName(name);
    return name;
}

// A spread of positions in the host's form: distances, both angle signs,
// angles beyond a turn.
VXdhvInchesArray PositionSpread(int count) {
    // For 2000 points the distance runs from 10 to 749.63, the measured horizontal angle from -400
    // to 419.59 and the vertical from 30 to 169.93. With 60 points the horizontal angle ends at
    // -375.81, so a short spread has one sign only.
    VXdhvInchesArray polars;
    for (int i = 0; i < count; ++i)
        polars.append(HostForm(Vector(10.0 + 0.37 * i, -400.0 + 0.41 * i, 30.0 + 0.07 * i)));
    return polars;
}

// An ASSERT in here leaves just this function, so the calling test goes on after a mismatch.
// Stopping at the first bad item keeps a wrong set of 2000 from printing thousands of failures.
// The index in the message tells which item it was.
void ExpectItemsOf(const QJsonObject& packet, const VXdhvInchesArray& polars) {
    const QJsonArray items = packet.value(QStringLiteral("data")).toArray();
    ASSERT_EQ(items.size(), polars.size());
    for (int i = 0; i < polars.size(); ++i) {
        const QJsonObject item = items[i].toObject();
        ASSERT_EQ(item.value(QStringLiteral("distance")).toDouble(), polars[i].Distance()) << i;
        ASSERT_EQ(item.value(QStringLiteral("horizontalAngle")).toDouble(), polars[i].Horizontal())
            << i;
        ASSERT_EQ(item.value(QStringLiteral("verticalAngle")).toDouble(), polars[i].Vertical())
            << i;
        ASSERT_TRUE(item.value(QStringLiteral("valid")).toBool()) << i;
    }
}

} // namespace

// A set advances the target name in one step to where single steps led.
TEST(TargetNameAdvance, OneStepOfNLandsWhereNSingleStepsLand) {
    // The names cover a missing number, leading zeros, a carry that needs one more digit, digits
    // alone, a letter after the digits and a number far too large for 32 bits. Each is combined
    // with every count below.
    const QStringList names{QStringLiteral("p1"),
                            QStringLiteral("Pt"),
                            QStringLiteral("Pt09"),
                            QStringLiteral("Pt0099"),
                            QStringLiteral("x999"),
                            QStringLiteral("7"),
                            QStringLiteral("a1b"),
                            QStringLiteral("Pt000"),
                            QStringLiteral(""),
                            QStringLiteral("offset_p12"),
                            QStringLiteral("N99999999999999999")};
    for (const QString& name : names) {
        // The counts sit on and around 10 and 100, where carries begin, with 0 for no change and
        // 2000 for the size of the batch test.
        for (const int points : {0, 1, 2, 9, 10, 11, 99, 100, 101, 2000}) {
            // IncrementName changes the string in place, so each count works on its own copy and
            // not on the result of the count before.
            QString jumped = name;
            StringHelper::IncrementName(jumped, points);
            EXPECT_EQ(jumped, NameAfterOneByOne(name, points))
                << name.toStdString() << " + " << points;
        }
    }
}

TEST_F(SendersTest, ABatchOf2000PointsGoesAsOnePacketWithItsNamesAsBefore) {
    SenderRig rig(HostCodeFor(PlainTracker));
    // Chosen so that the first advance crosses a thousand and keeps its four digits: 0998 + 2000 =
    // 2998.
    rig.tracker.SetTargetName(QStringLiteral("scan0998"));
    const VXdhvInchesArray polars = PositionSpread(2000);
    DoubleArray times;
    for (int i = 0; i < polars.size(); ++i)
        times.Add(0.001 * i);
    float radial = 0.25f;
    float planar = 0.5f;
    Weather weather;
    // Nothing listens to the stream for these two.
    UDPBlastProperties quiet;
    // Replaces the rig's stream by default properties. The exact datagram count at the end relies
    // on it: these 4000 points must leave nothing in the socket.
    ASSERT_TRUE(rig.tracker.GetUDPDataBlaster().SetBlastUDPProperties(quiet));
    // The same set is sent twice, so that the second packet shows the advanced name and the two
    // can be compared as a whole.
    for (int batch = 0; batch < 2; ++batch)
        ASSERT_TRUE(rig.tracker.SendMeasurementArray(
            &rig.tracker, polars, times, nullptr, &radial, &planar, &weather.temperature,
            &weather.pressure, &weather.humidity, false, 0));
    const QList<QJsonObject> points = rig.Await(QStringLiteral("VXIPMeasurement"), 2);
    ASSERT_EQ(points.size(), 2);
    const QString second = NameAfterOneByOne(QStringLiteral("scan0998"), 2000);
    // Checks the reference itself against a written-out name, so an error shared by both ways of
    // counting would still show.
    EXPECT_EQ(second, QStringLiteral("scan2998"));
    EXPECT_EQ(points[0].value(QStringLiteral("pointName")).toString(), QStringLiteral("scan0998"));
    EXPECT_EQ(points[1].value(QStringLiteral("pointName")).toString(), second);
    // The second batch advances as well, from 2998 by another 2000.
    EXPECT_EQ(rig.tracker.GetTargetName(), NameAfterOneByOne(second, 2000));
    for (const QJsonObject& packet : points) {
        ExpectItemsOf(packet, polars);
        EXPECT_EQ(packet.value(QStringLiteral("group")).toString(), QStringLiteral("G1"));
        // 0.25 and 0.5 are exact in both float and double, so they can be compared without a
        // tolerance.
        EXPECT_EQ(packet.value(QStringLiteral("radialOffset")).toDouble(), 0.25);
        EXPECT_EQ(packet.value(QStringLiteral("planarOffset")).toDouble(), 0.5);
    }
    // Apart from their names the two packets are the same.
    QJsonObject first = points[0];
    QJsonObject next = points[1];
    // The comparison after this takes in every remaining field, notes included, so nothing from
    // the first batch may carry over into the second.
    first.remove(QStringLiteral("pointName"));
    next.remove(QStringLiteral("pointName"));
    EXPECT_EQ(first, next);

    // With a listener the set streams every point where it was measured,
    // with its time.
    UDPBlastProperties stream;
    stream.on = true;
    stream.destinations << UDPBlastDestination{QHostAddress(QHostAddress::LocalHost),
                                               rig.udp.localPort()};
    // Sends the stream back to the rig's own socket, whose port has not changed since it was
    // bound.
    ASSERT_TRUE(rig.tracker.GetUDPDataBlaster().SetBlastUDPProperties(stream));
    const VXdhvInchesArray few = PositionSpread(60);
    DoubleArray fewTimes;
    for (int i = 0; i < few.size(); ++i)
        fewTimes.Add(0.5 * i);
    ASSERT_TRUE(rig.tracker.SendMeasurementArray(&rig.tracker, few, fewTimes, nullptr, &radial,
                                                 &planar, &weather.temperature, &weather.pressure,
                                                 &weather.humidity, false, 0));
    // Waits for 3 because the two large packets are still in the emulator's list. The new one is
    // at index 2.
    const QList<QJsonObject> all = rig.Await(QStringLiteral("VXIPMeasurement"), 3);
    ASSERT_EQ(all.size(), 3);
    ExpectItemsOf(all[2], few);
    const QStringList datagrams = rig.Datagrams(int(few.size()));
    ASSERT_EQ(datagrams.size(), few.size());
    for (int i = 0; i < few.size(); ++i) {
        // MeasuredXYZInches undoes the sign turned for the host, so the stream gets the measured
        // place while the packet keeps the host's angle.
        const Vector point = few[i].MeasuredXYZInches();
        EXPECT_EQ(datagrams[i], QString::asprintf("3D,%.6f,%.6f,%.6f,%.6f", point.x, point.y,
                                                  point.z, fewTimes[i]));
    }
}

TEST_F(SendersTest, AnUpdateKeepsItsHostAngleAndStreamsWhereMeasuredOnlyWhenAskedAndIdle) {
    SenderRig rig(HostCodeFor(PlainTracker));
    TkrUserBox& box = *rig.app.GetTrackerService();
    const VXdhvInches polar = HostForm(Vector(50.0, 20.0, 85.0));
    Transform probing;
    float radial = 0.0f;
    float planar = 0.0f;
    Weather weather;
    // Streaming takes both the service's switch and the call's own request. This first update asks
    // for it with the switch off, the second does not ask with the switch on, and the third has
    // both.
    box.ToggleSendUpdatesInUDPStream(false);
    ASSERT_TRUE(rig.tracker.SendUpdate(&rig.tracker, polar, probing, true, &radial, &planar,
                                       &weather.temperature, &weather.pressure, &weather.humidity,
                                       true, false, false));
    box.ToggleSendUpdatesInUDPStream(true);
    ASSERT_TRUE(rig.tracker.SendUpdate(&rig.tracker, polar, probing, false, &radial, &planar,
                                       &weather.temperature, &weather.pressure, &weather.humidity,
                                       false, false, false));
    ASSERT_TRUE(rig.tracker.SendUpdatePoint(polar, true, &radial, &planar, true, false));
    const QList<QJsonObject> updates = rig.Await(QStringLiteral("VXIPUpdate"), 3);
    ASSERT_EQ(updates.size(), 3);
    // An update holds its data as a single object, whereas a point holds an array of items even
    // when there is one.
    const QJsonObject item = updates[0].value(QStringLiteral("data")).toObject();
    // The sign was turned once by HostForm, 20 to -20. A sender that turned it again would give
    // 20.
    EXPECT_DOUBLE_EQ(item.value(QStringLiteral("horizontalAngle")).toDouble(), -20.0);
    EXPECT_TRUE(item.value(QStringLiteral("valid")).toBool());
    // An invalid position still goes to the host, marked as such. The exception while beam
    // recovery runs has its own test.
    EXPECT_FALSE(updates[1]
                     .value(QStringLiteral("data"))
                     .toObject()
                     .value(QStringLiteral("valid"))
                     .toBool());
    // Only the last one was asked to stream while the facade streams updates.
    const QStringList datagrams = rig.Datagrams(1);
    ASSERT_EQ(datagrams.size(), 1);
    // Worked out from the measured vector, before its sign was turned. The -1.000000 fills the
    // place of the time, as this call is given none.
    const Vector point = Vector(50.0, 20.0, 85.0).RTPtoXYZ();
    EXPECT_EQ(datagrams[0],
              QString::asprintf("3D,%.6f,%.6f,%.6f,-1.000000", point.x, point.y, point.z));
}

TEST_F(SendersTest, AnInvalidUpdateIsRefusedWhileDynamicBeamRecoveryRuns) {
    SenderRig rig(HostCodeFor(PlainTracker));
    // The state must be set before the sends. Then the same invalid position is tried during and
    // after recovery, with a valid one in between, so that the refusal depends on both conditions
    // together.
    rig.tracker.SetBeamRecoveryRunning(true);
    const VXdhvInches polar = HostForm(Polar());
    float radial = 0.0f;
    float planar = 0.0f;
    EXPECT_FALSE(rig.tracker.SendUpdatePoint(polar, false, &radial, &planar, false, false));
    EXPECT_TRUE(rig.tracker.SendUpdatePoint(polar, true, &radial, &planar, false, false));
    rig.tracker.SetBeamRecoveryRunning(false);
    EXPECT_TRUE(rig.tracker.SendUpdatePoint(polar, false, &radial, &planar, false, false));
    // Three calls were made and one was refused, so two packets show that the refused one did not
    // reach the host.
    EXPECT_EQ(rig.Await(QStringLiteral("VXIPUpdate"), 2).size(), 2);
}

TEST_F(SendersTest, ARequestedSingleSampleGoesAsAPointAndCompletes) {
    SenderRig rig(HostCodeFor(PlainTracker));
    const VXdhvInches polar = HostForm(Vector(60.0, 30.0, 90.0));
    float radial = 0.0f;
    float planar = 0.0f;
    // Without a distance the request is used up and nothing is sent.
    rig.tracker.SetSendMeasWithUpdate(true);
    const VXdhvInches noDistance = HostForm(Vector(0.0, 30.0, 90.0));
    EXPECT_FALSE(rig.tracker.SendUpdatePoint(noDistance, true, &radial, &planar, false, false));
    EXPECT_FALSE(rig.tracker.GetSendMeasWithUpdate());
    rig.tracker.SetSendMeasWithUpdate(true);
    // The flag is read back after the send: left set, it would turn every later update into a
    // point.
    EXPECT_TRUE(rig.tracker.SendUpdatePoint(polar, true, &radial, &planar, false, false));
    EXPECT_FALSE(rig.tracker.GetSendMeasWithUpdate());
    const QList<QJsonObject> points = rig.Await(QStringLiteral("VXIPMeasurement"), 1);
    ASSERT_EQ(points.size(), 1);
    EXPECT_TRUE(Notes(points[0]).contains(QStringLiteral("Single Sample Sent from Update Stream")));
    // The point goes out as a discrete point of the measured position would.
    const QJsonObject item = points[0].value(QStringLiteral("data")).toArray()[0].toObject();
    EXPECT_NEAR(item.value(QStringLiteral("horizontalAngle")).toDouble(), -30.0, 1e-9);
    const QList<QJsonObject> done = rig.Await(QStringLiteral("VXIPMeasurementDone"), 1);
    ASSERT_EQ(done.size(), 1);
    EXPECT_EQ(done[0].value(QStringLiteral("code")).toInt(), 2);
    // The point takes the place of the update and is not sent in addition to it. This is checked
    // last, after waiting for the completion packet, so a stray update has had time to arrive.
    EXPECT_TRUE(rig.host.Sent(QStringLiteral("VXIPUpdate")).isEmpty());
}

TEST_F(SendersTest, ACloudGoesUnderTheGroupAndStreamsEveryPoint) {
    SenderRig rig(HostCodeFor(PlainTracker));
    // A cloud takes plain x, y, z values and no angles, so there is no sign to turn, and the
    // stream shows the same numbers.
    VectorArray xyz;
    xyz.Add(Vector(1.0, 2.0, 3.0));
    xyz.Add(Vector(4.0, 5.0, 6.0));
    float radial = 0.25f;
    float planar = 0.0f;
    ASSERT_TRUE(rig.tracker.SendCloudPoints(&rig.tracker, xyz, &radial, &planar));
    const QList<QJsonObject> clouds = rig.Await(QStringLiteral("VXIPCloud"), 1);
    ASSERT_EQ(clouds.size(), 1);
    // The group "G1" serves as the cloud's name as well. The point name "p1" plays no part.
    EXPECT_EQ(clouds[0].value(QStringLiteral("name")).toString(), QStringLiteral("G1"));
    EXPECT_EQ(clouds[0].value(QStringLiteral("group")).toString(), QStringLiteral("G1"));
    EXPECT_EQ(clouds[0].value(QStringLiteral("collection")).toString(), QStringLiteral("Part A"));
    // The list stands in parentheses because the macro would otherwise split it at its commas. A
    // cloud is given no times, so each line ends with -1.000000.
    EXPECT_EQ(rig.Datagrams(2),
              (QStringList{QStringLiteral("3D,1.000000,2.000000,3.000000,-1.000000"),
                           QStringLiteral("3D,4.000000,5.000000,6.000000,-1.000000")}));
}

TEST_F(SendersTest, PointAndFrameSetsStreamWithTheirTimesOnlyWhenTheTimesMatch) {
    SenderRig rig(HostCodeFor(PlainTracker));
    VectorArray xyz;
    xyz.Add(Vector(1.0, 0.0, 0.0));
    xyz.Add(Vector(0.0, 1.0, 0.0));
    DoubleArray times;
    times.Add(7.0);
    times.Add(8.0);
    DoubleArray tooFew;
    tooFew.Add(7.0);
    // Two points with two times use the times. The next call has one time for two points and is
    // expected to drop it altogether, so even the first point gets -1.000000 and not 7.
    rig.tracker.BlastPointsUDP(xyz, times);
    rig.tracker.BlastPointsUDP(xyz, tooFew);
    TransformArray frames;
    frames.Add(Transform());
    // One frame matches one time, but not the two times of the next call: too many count as a
    // mismatch just as too few do. The four calls give 2 + 2 + 1 + 1 = 6 datagrams.
    rig.tracker.BlastFramesUDP(frames, tooFew);
    rig.tracker.BlastFramesUDP(frames, times);
    EXPECT_EQ(
        rig.Datagrams(6),
        (QStringList{
            QStringLiteral("3D,1.000000,0.000000,0.000000,7.000000"),
            QStringLiteral("3D,0.000000,1.000000,0.000000,8.000000"),
            QStringLiteral("3D,1.000000,0.000000,0.000000,-1.000000"),
            QStringLiteral("3D,0.000000,1.000000,0.000000,-1.000000"),
            QStringLiteral("6D,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,7.000000"),
            QStringLiteral("6D,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,-1.000000")}));
}

TEST_F(SendersTest, AnAutoProximityPointKeepsItsHostAngleStreamsWhereMeasuredAndKeepsTheTarget) {
    SenderRig rig(HostCodeFor(PlainTracker));
    Weather weather;
    ASSERT_TRUE(SendProximity(rig.tracker, weather, false));
    const QList<QJsonObject> points = rig.Await(QStringLiteral("VXIPMeasurement"), 1);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].value(QStringLiteral("collection")).toString(), QStringLiteral("C"));
    EXPECT_EQ(points[0].value(QStringLiteral("group")).toString(), QStringLiteral("G"));
    EXPECT_EQ(points[0].value(QStringLiteral("pointName")).toString(), QStringLiteral("hole 1"));
    // The point was named by the call, so the tracker's next target name must still be the one the
    // rig set.
    EXPECT_EQ(rig.tracker.GetTargetName(), QStringLiteral("p1"));
    const QJsonObject item = points[0].value(QStringLiteral("data")).toArray()[0].toObject();
    // An exact comparison: 370 has its sign turned once and is not wrapped.
    EXPECT_EQ(item.value(QStringLiteral("horizontalAngle")).toDouble(), -370.0);
    // Starts from the measured position, so the stream and the packet differ in the sign of the
    // angle although they describe the same point.
    const Vector point = Polar().RTPtoXYZ();
    EXPECT_EQ(rig.Datagrams(1), QStringList{QString::asprintf("3D,%.6f,%.6f,%.6f,-1.000000",
                                                              point.x, point.y, point.z)});
}

TEST_F(SendersTest, ALineGoesOutNamedRuvavLine) {
    SenderRig rig(HostCodeFor(PlainTracker));
    rig.tracker.SendGeomLine(Vector(0.0, 0.0, 0.0), Vector(1.0, 2.0, 3.0));
    const QList<QJsonObject> lines = rig.Await(QStringLiteral("VXIPGeomLine"), 1);
    ASSERT_EQ(lines.size(), 1);
    // The name is fixed by the sender, as the call passes two end points and no name.
    EXPECT_EQ(lines[0].value(QStringLiteral("name")).toString(), QStringLiteral("Ruvav Line"));
}

TEST_F(SendersTest, WithoutTheHostEverySenderRefuses) {
    SenderRig rig(HostCodeFor(PlainTracker));
    rig.tracker.DisconnectFromVX();
    // The connection closes through the event loop, so the test pumps until the tracker knows of
    // it. Sending earlier could still find the connection open.
    ASSERT_TRUE(PumpUntil([&] { return !rig.tracker.IsConnectedToVX(); }));
    Weather weather;
    VectorArray xyz;
    xyz.Add(Vector(1.0, 2.0, 3.0));
    float radial = 0.0f;
    float planar = 0.0f;
    EXPECT_FALSE(SendArray(rig.tracker, weather, 0));
    EXPECT_FALSE(SendUpdate(rig.tracker, weather, false));
    EXPECT_FALSE(SendAutoDiscrete(rig.tracker, weather, -1.0));
    EXPECT_FALSE(SendProximity(rig.tracker, weather, false));
    EXPECT_FALSE(rig.tracker.SendCloudPoints(&rig.tracker, xyz, &radial, &planar));
    // A refused send must not use up a name. Otherwise the first point after a new connection
    // would leave a gap in the numbering.
    EXPECT_EQ(rig.tracker.GetTargetName(), QStringLiteral("p1"));
}
