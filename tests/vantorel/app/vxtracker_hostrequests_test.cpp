// The host's state requests over loopback on the logging simulator: units,
// weather, temperatures, the beam, the wireless channel, scan times, images,
// the profile list, saving and loading the profile store under the test's
// data root, and a probe face's offset set by command.
#include "framework/clock.h"
#include "hostrequesttestkit.h"
#include "kestrane/base/faceoffset.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/core/trackerlowlevel.h"
#include "kestrane/core/ubmessenger.h"
#include "kestrane/model/moperation.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "plimbar/gfitprofile.h"
#include "plimbar/gfitprofilewrapper.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/ulvolang.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

using namespace apptest;

namespace {

// Both helpers read the packets the simulated host has received from the program, so a call made
// after a request has ended sees that request's answers as well as those of all earlier requests
// in the same run.
class StateRequestTest : public HostRequestTest {
protected:
    // The fields of the last packet of the class the program sent.
    QJsonObject LastSent(const QString& className) const {
        // With no such packet the result is an empty object, whose value() calls give an empty
        // string, false or zero. A missing answer therefore shows up as a failed comparison and
        // not as a call of last() on an empty list.
        const QList<QJsonObject> sent = host->Sent(className);
        return sent.isEmpty() ? QJsonObject() : sent.last();
    }
    // The title is cut at its last " (", so a suffix in brackets that the program adds is dropped
    // while earlier brackets stay: "Weather Set (via VX Command) (...)" becomes "Weather Set (via
    // VX Command)". When there is no " (" the index is -1 and left(-1) returns the whole title.
    QString LastReportTitle() const {
        const QString title = LastSent(QStringLiteral("VXIPInstReportItem"))
                                  .value(QStringLiteral("title"))
                                  .toString();
        return title.left(title.lastIndexOf(QStringLiteral(" (")));
    }
};

// The first two members are the codes sent, the other three the values expected in Units
// afterwards. The temperature code decides the pressure unit too: {2, 2, 3, 1, 2} means that
// distance code 2 gives distunit 3, and temperature code 2 gives tempunit 1 together with
// pressunit 2.
struct UnitCase {
    int distanceCode;
    int temperatureCode;
    int distUnit;
    int tempUnit;
    int pressUnit;
};

} // namespace

TEST_F(StateRequestTest, UnitCodesSelectTheUnitsAndTheFacadesPendingDistanceUnit) {
    // From inches, Celsius and mmHg: codes outside the tables keep the unit.
    const QList<UnitCase> cases = {
        {0, 0, 1, 0, 0}, {1, 1, 2, 0, 4}, {2, 2, 3, 1, 2}, {3, 3, 4, 0, 0},
        {4, 0, 0, 0, 0}, {5, 0, 1, 0, 0}, {6, 0, 1, 0, 0},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        for (const UnitCase& c : cases) {
            SCOPED_TRACE(c.distanceCode);
            // The units are static and would carry over from the row before, so they start afresh
            // here. Distance codes 5 and 6 must leave distunit at this 1. hostDistUnit starts at
            // -1, a value no row expects, so it has to be written even when the code keeps the
            // unit.
            Units::distunit = 1;
            Units::tempunit = 0;
            Units::pressunit = 0;
            Box().hostDistUnit = -1;
            const Outcome outcome = Request(QStringLiteral("VXIPSetUnits distanceCode=%1 "
                                                           "temperatureCode=%2")
                                                .arg(c.distanceCode)
                                                .arg(c.temperatureCode),
                                            false);
            // This request has no completion packet, unlike the others here that end in
            // "ProcessCompleted", and that is why the last argument of Request is false.
            EXPECT_TRUE(outcome.completion.isEmpty());
            EXPECT_EQ(Units::distunit, c.distUnit);
            EXPECT_EQ(Box().hostDistUnit, c.distUnit);
            EXPECT_EQ(Units::tempunit, c.tempUnit);
            EXPECT_EQ(Units::pressunit, c.pressUnit);
        }
    });
}

TEST_F(StateRequestTest, WeatherIsSetAndReadInTheHostsUnits) {
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        // The places are filled in the order humidity, pressure, temperature, whereas the logged
        // command reads SetWeather(temperature, pressure, humidity). They stand outside quotes, so
        // the text "null" can be put in for a value the host leaves out.
        const QString weather =
            QStringLiteral("weather={\"humidity\":%1,\"pressure\":%2,\"temperature\":%3,"
                           "\"timeStamp\":0}");
        struct Row {
            const char* what;
            QString line;
            std::function<void()> state;
            QStringList commands;
            QString completion;
            QString title;
        };
        const auto refuseSet = [&] { logging.refused.insert(QStringLiteral("SetWeather")); };
        // The host's 77 F becomes (77 - 32) * 5 / 9 = 25 C, and 30 inHg becomes 30 * 25.4 = 762
        // mmHg. Values sent as null end as 20 C and 40 %, while the pressure that was sent is
        // still used. With source=true the sent numbers are ignored and 20, 760 and 40 are set.
        const QList<Row> rows = {
            {"set from the host's values (77 F, 30 inHg)",
             QStringLiteral("VXIPSetWeather set=true ") + weather.arg(55).arg(30).arg(77),
             [] {},
             {"SetWeather(25,762,55)"},
             "ProcessCompleted 2",
             "Weather Set (via VX Command)"},
            {"set with a value the host left out",
             QStringLiteral("VXIPSetWeather set=true ") + weather.arg("null").arg(30).arg("null"),
             [] {},
             {"SetWeather(20,762,40)"},
             "ProcessCompleted 2",
             "Weather Set (via VX Command)"},
            {"set from the tracker's own source",
             QStringLiteral("VXIPSetWeather set=true source=true ") +
                 weather.arg(55).arg(30).arg(77),
             [] {},
             {"SetWeather(20,760,40)"},
             "ProcessCompleted 2",
             "Weather Set (via VX Command)"},
            {"set refused by the tracker",
             QStringLiteral("VXIPSetWeather set=true ") + weather.arg(55).arg(30).arg(77),
             refuseSet,
             {"SetWeather(25,762,55)"},
             "ProcessCompleted 3",
             "Weather Set (via VX command) Error"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // The clearing has to come before row.state(), which may put SetWeather back into the
            // set. Without it a refusal would last into the following requests.
            logging.refused.clear();
            row.state();
            const Outcome outcome = Request(row.line, true);
            // The filter keeps the entries containing "SetWeather", so other commands sent
            // meanwhile do not matter. A refused command is still logged, which is why the last
            // row expects it along with completion 3.
            EXPECT_EQ(logging.commands.filter(QStringLiteral("SetWeather")), row.commands);
            EXPECT_EQ(outcome.completion, row.completion);
            EXPECT_EQ(LastReportTitle(), row.title);
        }

        // Read: the tracker's source answers in Fahrenheit and inches of
        // mercury.
        logging.refused.clear();
        // Without set=true the same request reads the weather, and the answer comes back in a
        // packet of the same class.
        EXPECT_EQ(Request(QStringLiteral("VXIPSetWeather"), true).completion,
                  QStringLiteral("ProcessCompleted 2"));
        QJsonObject read = LastSent(QStringLiteral("VXIPSetWeather"));
        EXPECT_TRUE(read.value(QStringLiteral("source")).toBool());
        QJsonObject values = read.value(QStringLiteral("weather")).toObject();
        EXPECT_NEAR(values.value(QStringLiteral("temperature")).toDouble(), 68.0, 1e-4);
        // The source's 760 mmHg is about 29.92 inHg, and its 20 C is 20 * 9 / 5 + 32 = 68 F. The
        // tolerance allows for rounding in the conversions.
        EXPECT_NEAR(values.value(QStringLiteral("pressure")).toDouble(), 760.0 / 25.4, 1e-4);
        EXPECT_NEAR(values.value(QStringLiteral("humidity")).toDouble(), 40.0, 1e-4);

        // A source that cannot be read fails the read.
        logging.weatherReadable = false;
        EXPECT_EQ(Request(QStringLiteral("VXIPSetWeather"), true).completion,
                  QStringLiteral("ProcessCompleted 3"));

        // Without a source the manual values go back.
        logging.weatherSource = TrackerLowLevel::weatherManual;
        // These are stored in Celsius and mmHg and must come back as 50 F and 762 / 25.4 = 30
        // inHg. weatherReadable is still false from the step before, so this read has to succeed
        // without a readable source.
        logging.manualWeather.SetTemperature(10.0f);
        logging.manualWeather.SetPressure(762.0f);
        logging.manualWeather.SetHumidity(30.0f);
        EXPECT_EQ(Request(QStringLiteral("VXIPSetWeather"), true).completion,
                  QStringLiteral("ProcessCompleted 2"));
        read = LastSent(QStringLiteral("VXIPSetWeather"));
        EXPECT_FALSE(read.value(QStringLiteral("source")).toBool());
        values = read.value(QStringLiteral("weather")).toObject();
        EXPECT_NEAR(values.value(QStringLiteral("temperature")).toDouble(), 50.0, 1e-4);
        EXPECT_NEAR(values.value(QStringLiteral("pressure")).toDouble(), 30.0, 1e-4);
    });
}

TEST_F(StateRequestTest, EachReadingRequestAnswersWithItsPacket) {
    // An empty answer means that no answer packet is expected. The fields are the part of the
    // answer that is checked, and commands must match the complete list of commands logged for the
    // request.
    struct Row {
        const char* what;
        std::function<void(StateSim&)> state;
        QString line;
        QString answer;
        // Expected answer fields.
        QJsonObject fields;
        QStringList commands;
        QString completion;
    };
    const auto started = [](StateSim&) {};
    const auto notStarted = [](StateSim& sim) { sim.simStatus->started = false; };
    const auto noDistance = [](StateSim& sim) { sim.simStatus->validDistance = false; };
    // Three faces with face 2 locked differ from the fallback answer of one face with face 1
    // locked, so the row can tell which of the two was sent.
    const auto multiFace = [](StateSim& sim) {
        sim.multiFace = true;
        sim.faces = 3;
        sim.lockedFace = 2;
        sim.faceText = QStringLiteral("Face Probe");
    };
    // Air temperature is answered in Celsius but part temperature in Fahrenheit, hence 20 and 68.
    // The face query is sent for each beam status request. Where the simulator has multiFace off,
    // the answer falls back to one face, with lockedFace 1 if the distance is valid and 0 if not.
    // The requests made before start-up send no command and end in completion 3.
    const QList<Row> rows = {
        {"air temperature in Celsius",
         started,
         "VXIPGetAirTemperature",
         "VXIPGetAirTemperature",
         {{"value", 20.0}},
         {},
         "ProcessCompleted 2"},
        {"air temperature before start-up",
         notStarted,
         "VXIPGetAirTemperature",
         {},
         {},
         {},
         "ProcessCompleted 3"},
        {"part temperature in Fahrenheit",
         started,
         "VXIPReadPartTemperature",
         "VXIPReadPartTemperature",
         {{"value", 68.0}},
         {"ReadPartTemperature"},
         "ProcessCompleted 2"},
        {"beam status without the face query",
         started,
         "VXIPGetBeamStatus",
         "VXIPGetBeamStatus",
         {{"validDistance", true}, {"faceCount", 1}, {"lockedFace", 1}},
         {"GetTMACMultiFaceNumFacesAndLockedFaceIndex"},
         "ProcessCompleted 2"},
        {"beam status without a distance",
         noDistance,
         "VXIPGetBeamStatus",
         "VXIPGetBeamStatus",
         {{"validDistance", false}, {"faceCount", 1}, {"lockedFace", 0}},
         {"GetTMACMultiFaceNumFacesAndLockedFaceIndex"},
         "ProcessCompleted 2"},
        {"beam status with the face query",
         multiFace,
         "VXIPGetBeamStatus",
         "VXIPGetBeamStatus",
         {{"faceCount", 3}, {"lockedFace", 2}, {"reflectorName", "Face Probe"}},
         {"GetTMACMultiFaceNumFacesAndLockedFaceIndex"},
         "ProcessCompleted 2"},
        {"channel -1 reads",
         started,
         "VXIPWRTLChannel channel=-1",
         "VXIPWRTLChannel",
         {{"channel", 11}, {"status", 1}},
         {"GetWRTLStatusAndChannel"},
         "ProcessCompleted 2"},
        {"another channel sets",
         started,
         "VXIPWRTLChannel channel=5",
         "VXIPWRTLChannel",
         {{"channel", 5}},
         {"SetWRTLChannel"},
         "ProcessCompleted 2"},
        {"the channel before start-up",
         notStarted,
         "VXIPWRTLChannel channel=-1",
         {},
         {},
         {},
         "ProcessCompleted 3"},
        {"estimated scan time",
         started,
         "VXIPGetEstimatedScanTime profileName=\"Area\"",
         "VXIPGetEstimatedScanTime",
         {{"profileName", "Area"}, {"time", 12.5}},
         {"GetExtraScanData"},
         "ProcessCompleted 2"},
        {"the image is echoed", started, "VXIPImage", "VXIPImage", {}, {}, "ProcessCompleted 2"},
        {"the image before start-up", notStarted, "VXIPImage", {}, {}, {}, "ProcessCompleted 3"},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            // The flags a row may change are put back before its state runs. Otherwise started =
            // false from one row would make the next one fail.
            logging.simStatus->started = true;
            logging.simStatus->validDistance = true;
            logging.multiFace = false;
            row.state(logging);
            // Packets from earlier rows stay in the list, so the search starts at its present end.
            // The air temperature request before start-up, for instance, must not find the answer
            // of the row above it.
            const qsizetype before = host->received.size();
            const Outcome outcome = Request(row.line, true);
            EXPECT_EQ(outcome.commands, row.commands);
            EXPECT_EQ(outcome.completion, row.completion);
            QJsonObject answer;
            bool answered = false;
            for (qsizetype i = before; i < host->received.size(); ++i) {
                const QJsonObject& object = host->received[i];
                if (object.value(QStringLiteral("class")).toString() == row.answer) {
                    answer = object.value(QStringLiteral("fields")).toObject();
                    answered = true;
                }
            }
            EXPECT_EQ(answered, !row.answer.isEmpty());
            // Fields that the row does not name are not compared, so a packet may carry more than
            // is listed. The key is added to the message because one row can check several fields.
            for (auto field = row.fields.begin(); field != row.fields.end(); ++field)
                EXPECT_EQ(answer.value(field.key()), field.value()) << field.key().toStdString();
        }
        // Without the face query the active reflector's name answers.
        logging.simStatus->started = true;
        logging.multiFace = false;
        Request(QStringLiteral("VXIPGetBeamStatus"), true);
        EXPECT_EQ(LastSent(QStringLiteral("VXIPGetBeamStatus"))
                      .value(QStringLiteral("reflectorName"))
                      .toString(),
                  Box().GetActiveReflectorName());
    });
}

TEST_F(StateRequestTest, TheProfileListNamesEveryTargetAndProfile) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        EXPECT_EQ(Request(QStringLiteral("VXIPGetMeasProfileList"), true).completion,
                  QStringLiteral("ProcessCompleted 2"));
        const QJsonObject list = LastSent(QStringLiteral("VXIPGetMeasProfileList"));
        QStringList targets;
        for (int i = 0; i < Store().targets.GetSize(); ++i)
            targets << Store().targets[i]->name;
        QStringList profiles;
        for (int i = 0; i < Store().profiles.GetSize(); ++i)
            profiles << Store().profiles[i]->name;
        // If no packet came, the names read from it would be an empty list, and that would equal
        // an empty store. The list of profiles must therefore hold something before the comparison
        // means anything. Both comparisons also depend on order, as the names are expected in the
        // order of the store.
        ASSERT_FALSE(profiles.isEmpty());
        EXPECT_EQ(list.value(QStringLiteral("targetNames")).toVariant().toStringList(), targets);
        EXPECT_EQ(list.value(QStringLiteral("profileNames")).toVariant().toStringList(), profiles);
    });
}

TEST_F(StateRequestTest, TheProfileStoreIsSavedAndLoadedOnlyAsAProfileFile) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim<StateSim>();
        // Only the completion is returned. The effects are checked on the disk, in the store and
        // in the host's reports.
        const auto saveLoad = [&](const char* mode, const QString& path) {
            return Request(QStringLiteral("VXIPSaveLoadProfiles mode=\"%1\" path=\"%2\"")
                               .arg(QString::fromLatin1(mode), path),
                           true)
                .completion;
        };
        // Saved into a folder made for it under the data root.
        const QString file = data.Path() + QStringLiteral("/Saved Profiles/mine.msp");
        // The request gives a path below C:/Vexlar Data, and the file is then looked for at the
        // same relative place below the test's data root.
        EXPECT_EQ(saveLoad("SAVE_ENTIRE", QStringLiteral("C:/Vexlar Data/Saved Profiles/mine.msp")),
                  QStringLiteral("ProcessCompleted 2"));
        EXPECT_TRUE(QFile::exists(file));

        // Loaded back: the removed profile and the fit profile return.
        const QString profile = Tr("Spatial Scan To VX");
        // The profile is removed after the save, so finding it again later proves that the load
        // brought it back and that it had not simply stayed in the store.
        ASSERT_TRUE(Store().RemoveMeasureProfileByName(profile));
        GFitProfileWrapper& fits = *VantorelApp::FitProfiles();
        QString fitName;
        // This takes the first operation whose fit geometry kind is not -1 and uses the name of
        // its fit profile. The fit profiles are held outside the store, so the load has to restore
        // them there as well.
        for (int i = 0; i < Store().operations.GetSize() && fitName.isEmpty(); ++i)
            if (Store().operations[i]->GetFitGeometryKind() != -1)
                fitName = Store().operations[i]->Getfp().GetName();
        ASSERT_FALSE(fitName.isEmpty());
        // The loop goes on until the name is no longer found, because a second entry of the same
        // name would make the check after the load pass by itself.
        while (fits.FindProfile(fitName) >= 0)
            fits.RemoveProfile(fits.FindProfile(fitName));
        EXPECT_EQ(saveLoad("LOAD_ENTIRE", QStringLiteral("C:/Vexlar Data/Saved Profiles/mine.msp")),
                  QStringLiteral("ProcessCompleted 2"));
        EXPECT_GE(Store().FindProfile(profile), 0);
        EXPECT_GE(fits.FindProfile(fitName), 0);

        // Anything but a profile file is refused and left as it was.
        const QString text = data.Path() + QStringLiteral("/x.txt");
        {
            // The inner block closes the file, so its content is written out before any request
            // touches the path.
            QFile keep(text);
            ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
            keep.write("keep");
        }
        ASSERT_TRUE(QDir().mkpath(data.Path() + QStringLiteral("/folder.msp")));
        // reported tells whether the refusal adds a report item at the host. All rows end in
        // completion 3, but a missing .msp file and an unknown mode add no report.
        struct Refusal {
            const char* mode;
            QString path;
            bool reported;
        };
        const QList<Refusal> refusals = {
            {"SAVE_ENTIRE", QStringLiteral("C:/Vexlar Data/x.txt"), true},
            {"LOAD_ENTIRE", QStringLiteral("C:/Vexlar Data/x.txt"), true},
            {"SAVE_ENTIRE", QStringLiteral("C:/Vexlar Data/folder.msp"), true},
            {"SAVE_ENTIRE", QStringLiteral("C:/Vexlar Data/"), true},
            {"LOAD_ENTIRE", QStringLiteral("C:/Vexlar Data/none.msp"), false},
            {"SAVE_PART", QStringLiteral("C:/Vexlar Data/other.msp"), false},
        };
        for (const Refusal& refusal : refusals) {
            SCOPED_TRACE(refusal.path.toStdString() + " " + refusal.mode);
            const qsizetype reports = host->Sent(QStringLiteral("VXIPInstReportItem")).size();
            EXPECT_EQ(saveLoad(refusal.mode, refusal.path), QStringLiteral("ProcessCompleted 3"));
            EXPECT_EQ(host->Sent(QStringLiteral("VXIPInstReportItem")).size(),
                      reports + (refusal.reported ? 1 : 0));
        }
        // The last two refusals add no report, so this title belongs to the fourth, the path that
        // ends in a slash.
        EXPECT_EQ(LastReportTitle(), QStringLiteral("Save/Load Profiles Command Refused"));
        QFile kept(text);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("keep"));
        EXPECT_FALSE(QFile::exists(data.Path() + QStringLiteral("/other.msp")));
    });
}

TEST(ProfileStorePath, OnlyAFileNamedMspIsAProfileFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.msp")));
    // Neither a.msp nor a.MsP exists in the folder, so a path is accepted before its file is
    // there, as saving a new file needs. The case of the ending does not matter, but it must be
    // the last one: a.msp.txt is refused.
    EXPECT_TRUE(VXTracker::IsProfileStorePath(dir.path() + QStringLiteral("/a.msp")));
    EXPECT_TRUE(VXTracker::IsProfileStorePath(dir.path() + QStringLiteral("/a.MsP")));
    EXPECT_FALSE(VXTracker::IsProfileStorePath(dir.path() + QStringLiteral("/a.msp.txt")));
    EXPECT_FALSE(VXTracker::IsProfileStorePath(dir.path() + QStringLiteral("/a.mspx")));
    EXPECT_FALSE(VXTracker::IsProfileStorePath(dir.path() + QStringLiteral("/folder.msp")));
    QFile target(dir.path() + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.close();
    // The link's own name ends in .msp but it leads to notes.txt, so a fitting name is not enough
    // for a link to be accepted.
    ASSERT_TRUE(target.link(dir.path() + QStringLiteral("/link.msp")));
    EXPECT_FALSE(VXTracker::IsProfileStorePath(dir.path() + QStringLiteral("/link.msp")));
    EXPECT_FALSE(VXTracker::IsProfileStorePath(dir.path() + QStringLiteral("/")));
    EXPECT_FALSE(VXTracker::IsProfileStorePath(QString()));
}

namespace {

// A 6D probe in the simulator's library, with faces of the ids given.
void AddProbe(StateSim& sim, const QString& name, std::initializer_list<int> faces) {
    // The faces get an id and nothing else, so their name stays the default "Not Set", which a
    // later check relies on. An empty list gives a probe without face offsets.
    Reflector probe;
    probe.name = name;
    probe.is6D = true;
    probe.isMfcr = false;
    for (const int id : faces) {
        FaceOffset face;
        face.id = id;
        probe.faceOffsets->AddOffset(face);
    }
    sim.GetCurrentReflectors()->AddReflector(probe);
}

// Makes the probe the tracker's active reflector and the store's active
// target a 6D target of it.
void UseProbe(MeasProfileWrapper& store, TkrUserBox& box, const QString& name) {
    // The probe must already be in the simulator's library, since its data is fetched by name. The
    // target gets its reflector before it is added and is then made active by name. A failed
    // ASSERT leaves this function but not its caller, so the calling test goes on after it.
    MTarget target;
    target.name = name + QStringLiteral(" Target");
    ASSERT_TRUE(box.GetReflector(name, *target.reflector));
    store.AddTarget(target);
    ASSERT_TRUE(store.SetActiveTarget(target.name, false));
    ASSERT_TRUE(box.SetActiveReflectorByName(name));
    ASSERT_EQ(box.GetActiveReflectorName(), name);
}

// The measurement profile and the offset name "Tip Off" are the same for all requests. The
// time-out is in seconds and is sent even when it is left at 0.
QString OffsetRequest(const QString& probe, int face, bool online, double timeOut = 0.0) {
    return QStringLiteral("VXIPMPSetOffsetFrame probeName=\"%1\" faceId=%2 online=%3 "
                          "profileName=\"%4\" offsetName=\"Tip Off\" timeOut=%5")
        .arg(probe)
        .arg(face)
        .arg(online ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(Tr("Single Pt. To VX"))
        .arg(timeOut);
}

} // namespace

TEST_F(StateRequestTest, AnOfflineFaceOffsetIsTheInverseRawFrameTimesTheOffsetFrame) {
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        AddProbe(logging, QStringLiteral("Probe A"), {1, 2});
        // The host gave no base: the frames are the tracker's, in inches.
        ASSERT_TRUE(Tracker().GetTkrToWorld().IsIdentity());
        // With an identity base and a unit factor of 1 the frames need no further conversion, so
        // the expected value can be worked out from the numbers sent.
        ASSERT_DOUBLE_EQ(Tracker().GetInstrumentUnitFactor(), 1.0);
        const Transform raw(10.0, 20.0, 30.0, 4.0, 5.0, 6.0);
        const Transform offset(0.0, 0.0, 90.0, 1.0, 2.0, 3.0);
        const Outcome outcome = Request(OffsetRequest(QStringLiteral("Probe A"), 2, false) +
                                            QStringLiteral(" rawFrame=%1 offsetFrame=%2")
                                                .arg(TransformText(raw), TransformText(offset)),
                                        true);
        EXPECT_EQ(outcome.completion, QStringLiteral("ProcessCompleted 2"));

        Reflector stored;
        ASSERT_TRUE(Box().GetReflector(QStringLiteral("Probe A"), stored));
        FaceOffset face;
        ASSERT_TRUE(stored.faceOffsets->GetUsingID(2, face));
        // The frames are sent in inches but the face keeps its offset in local units, so both are
        // scaled before they are combined. The order of the product matters: the inverse raw frame
        // stands on the left, which expresses the offset frame relative to the raw one.
        Transform rawLocal = raw;
        rawLocal.Scale(Units::InchesToLocal);
        Transform offsetLocal = offset;
        offsetLocal.Scale(Units::InchesToLocal);
        EXPECT_TRUE(face.transform.IsEqual(rawLocal.Inverse() * offsetLocal, 1e-12));
        EXPECT_EQ(face.name, QStringLiteral("Tip Off"));
        // Face 1 must still have its default name, which shows that the request changed the face
        // with the given id and not its neighbour.
        FaceOffset untouched;
        ASSERT_TRUE(stored.faceOffsets->GetUsingID(1, untouched));
        EXPECT_EQ(untouched.name, QStringLiteral("Not Set"));

        ASSERT_FALSE(stored.log.IsEmpty());
        const LogWrapper::Entry& entry = stored.log.Entries().last();
        EXPECT_EQ(entry.text, QStringLiteral("Face Offset 2..."));
        EXPECT_EQ(entry.significance, 150);
        ASSERT_EQ(entry.lines.size(), 2);
        EXPECT_TRUE(entry.lines[0].startsWith(QStringLiteral("Set via MP command (")));
        EXPECT_EQ(entry.lines[1], QStringLiteral("Offset Name: Tip Off"));

        EXPECT_EQ(LastReportTitle(), QStringLiteral("MP Set Offset Frame Command Succeeded"));
        EXPECT_EQ(LastReport(), QStringList{QStringLiteral("Reflector set Offline: Probe A\n"
                                                           "Face ID: 2\n"
                                                           "'Raw' Frame Sent from VX: .\n"
                                                           "Offset Frame from VX: Tip Off")});
    });
}

TEST_F(StateRequestTest, AnOnlineFaceOffsetIsRefusedWithItsReason) {
    // active says whether the probe is made the active one before the request, and line is the
    // complete report text expected.
    struct Row {
        const char* what;
        QString probe;
        int face;
        bool active;
        QString line;
    };
    RunProgram({}, [&](CVantorelDlg&) {
        StateSim& logging = UseRequestSim<StateSim>();
        AddProbe(logging, QStringLiteral("Probe A"), {1, 2});
        AddProbe(logging, QStringLiteral("Bare Probe"), {});
        const QString other = Box().GetActiveReflectorName();
        // The order of the rows matters. The last one makes Probe A active, after which the "not
        // the active probe" row could no longer fail as expected. The rows also show which reason
        // wins: Bare Probe is not active either, yet its missing offsets are reported, and an
        // inactive Probe A is reported as such although face 2 is locked and face 1 was asked for.
        const QList<Row> rows = {
            {"no such probe", QStringLiteral("Nobody"), 1, false,
             QStringLiteral("Could not find a probe on the controller named 'Nobody'")},
            {"no face offsets", QStringLiteral("Bare Probe"), 1, false,
             QStringLiteral("This probe has no Face Offsets Defined.")},
            {"not the active probe", QStringLiteral("Probe A"), 1, false,
             QStringLiteral("Probe A is not the active probe, %1 is active").arg(other)},
            {"locked onto another face", QStringLiteral("Probe A"), 1, true,
             QStringLiteral("You are locked onto Face 2.\nYou must lock onto the selected Face "
                            "1, before setting its offset 'online'.")},
        };
        logging.multiFace = true;
        logging.faces = 2;
        logging.lockedFace = 2;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            if (row.active)
                UseProbe(Store(), Box(), row.probe);
            const Outcome outcome = Request(OffsetRequest(row.probe, row.face, true), true);
            EXPECT_EQ(outcome.completion, QStringLiteral("ProcessCompleted 3"));
            EXPECT_EQ(LastReportTitle(), QStringLiteral("MP Set Offset Frame Command Failed"));
            EXPECT_EQ(LastReport().join(QLatin1Char('|')).toStdString(), row.line.toStdString());
            // The refusal has to come before any measurement is started.
            EXPECT_FALSE(outcome.commands.contains(QStringLiteral("MeasureDiscretePt")));
        }
    });
}

TEST_F(StateRequestTest, AnOnlineFaceOffsetWaitsItsTimeOutForTheFrame) {
    // The clock runs with the real one until the measurement has ended,
    // then jumps half a second at a time; a heartbeat follows each jump, so
    // the link is never taken for lost.
    QElapsedTimer real;
    real.start();
    quint32 jumped = 0;
    // The lambda refers to the local variables real and jumped, so the tick source must be reset
    // before this function returns. The ASSERT inside RunProgram's lambda leaves just that lambda,
    // and the reset at the end is still reached.
    Clock::SetTickSource([&] { return quint32(real.elapsed()) + jumped; });
    struct Row {
        // The time-out is sent in seconds, while least is in milliseconds of the jumped clock. A
        // time-out of 0 stands for a default wait of 15 seconds.
        double timeOut;
        quint32 least;
    };
    for (const Row& row : {Row{0.0, 15000}, Row{4.0, 4000}}) {
        SCOPED_TRACE(row.timeOut);
        RunProgram({}, [&](CVantorelDlg&) {
            StateSim& logging = UseRequestSim<StateSim>();
            AddProbe(logging, QStringLiteral("Probe A"), {1, 2});
            UseProbe(Store(), Box(), QStringLiteral("Probe A"));
            logging.multiFace = true;
            logging.faces = 2;
            logging.lockedFace = 1;
            bool measuring = false;
            // The flag is set once the measure command reaches the simulator. The jumps wait for
            // it and for the end of the measurement, so they cannot use up time before the wait
            // for the frame begins.
            logging.onCommand = [&](const QString& name) {
                if (name == QStringLiteral("MeasureDiscretePt"))
                    measuring = true;
            };
            quint32 waited = 0;
            int number = 0;
            QTimer jumper;
            // One jump moves the clock by 500 ms for about 2 ms of real time, so the 15 second
            // wait takes 30 jumps and can pass in well under a second.
            jumper.setInterval(2);
            QObject::connect(&jumper, &QTimer::timeout, [&] {
                // Only the wait for the frame, after the measurement, counts.
                if (!measuring || Box().IsMeasuring() || !CompletionOf(number).isEmpty())
                    return;
                jumped += 500;
                waited += 500;
                host->sim->Send(QStringLiteral("VXIPHeartbeat"), nullptr);
            });
            jumper.start();
            // SendRequest returns the request's number at once, and the completion is then awaited
            // here with a longer limit. The jumper needs that number to stop as soon as the
            // completion has come.
            number = SendRequest(OffsetRequest(QStringLiteral("Probe A"), 1, true, row.timeOut));
            // The clock jumps meanwhile: the wait allows for them.
            ASSERT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }, 60.0));
            // No frame is ever sent, so the request ends in failure when its time is up. Having
            // started a measurement, it is answered with "MeasurementDone" and not
            // "ProcessCompleted".
            EXPECT_EQ(CompletionOf(number), QStringLiteral("MeasurementDone 3"));
            EXPECT_GE(waited, row.least);
            // The upper limit leaves room for four more jumps, so a time-out of 4 seconds must end
            // between 4000 and 6000 ms. It also shows that the given time-out replaces the default
            // of 15000.
            EXPECT_LE(waited, row.least + 2000);
        });
    }
    Clock::SetTickSource({});
}

TEST_F(HostRequestTest, AStationsPhotoReachesTheHostWithItsPicture) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseRequestSim();
        VXIPImage photo;
        photo.collection = QStringLiteral("Site");
        photo.name = QStringLiteral("North Wall");
        // Width and height differ, so exchanging them on the way would be noticed.
        photo.picture = QImage(4, 3, QImage::Format_RGB32);
        photo.picture.fill(QColor(20, 40, 60));
        Box().GetMessenger()->OnImage(photo);
        // The packet reaches the host over the loopback link some time after OnImage returns, so
        // the test keeps events running until it is there.
        ASSERT_TRUE(PumpUntil([&] { return !host->Sent(QStringLiteral("VXIPImage")).isEmpty(); }));
        const QJsonObject sent = host->Sent(QStringLiteral("VXIPImage")).last();
        EXPECT_EQ(sent.value(QStringLiteral("collection")).toString(), QStringLiteral("Site"));
        EXPECT_EQ(sent.value(QStringLiteral("name")).toString(), QStringLiteral("North Wall"));
        const QJsonObject picture = sent.value(QStringLiteral("picture")).toObject();
        EXPECT_EQ(picture.value(QStringLiteral("width")).toInt(), 4);
        EXPECT_EQ(picture.value(QStringLiteral("height")).toInt(), 3);
        QImage received;
        ASSERT_TRUE(received.loadFromData(
            QByteArray::fromBase64(picture.value(QStringLiteral("png")).toString().toLatin1()),
            "PNG"));
        // PNG keeps colours exactly and the RGB32 image is opaque, so the pixel can be compared
        // for equality, alpha included.
        EXPECT_EQ(received.pixel(2, 1), qRgb(20, 40, 60));
    });
}
