// A day at the instrument, run through the host emulator: one host session in
// which the program, started again and again as an operator starts it each
// morning and after a lost link, signs on, measures discrete points with
// several profiles, scans, has its tracker restarted by the operator, changes
// profile, streams updates, and ends at the host's close request or with the
// host dropping the link. What the instrument measured and what reached the
// host must agree, every request must end, and end once, no wait may run past
// its time-out, and the program's memory after the last day must stay within
// a margin of the first.
//
// VEXLAR_SOAK_CYCLES sets the days of each family (3 unless set);
// VEXLAR_SOAK_MINUTES runs days for that long instead, as a long soak by hand.
#include "framework/io/netbios.h"
#include "framework/log.h"
#include "framework/memoryusage.h"
#include "framework/settings.h"
#include "framework/ui/dialogscript.h"
#include "hostrequesttestkit.h"
#include "kestrane/dialogs/dsetipandportstartparameters.h"
#include "kestrane/drivers/emscon/escodec.h"
#include "kestrane/drivers/emscon/esmeasurementmodes.h"
#include "kestrane/drivers/emscon/ruvavesbase.h"
#include "kestrane/drivers/tplink/druvavtprefdefs.h"
#include "kestrane/drivers/tplink/ruvavtplowlevel.h"
#include "kestrane/model/mareascan.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mspatialscan.h"
#include "kestrane/model/mtemporalscan.h"
#include "kestrane/process/multiptno.h"
#include "support/emscon/eshealthytracker.h"
#include "support/emscon/esresultpackets.h"
#include "support/geocom/fakegeocomstation.h"
#include "support/geocom/healthystation.h"
#include "support/lmf/lmftestkit.h"
#include "support/memorymargin.h"
#include "support/serialportmap.h"
#include "support/socketquiet.h"
#include "support/tplink/controllerboot.h"
#include "support/tplink/faketpcontroller.h"
#include "support/tplink/tpdriverwaits.h"
#include "support/tplink/trackerdatabase.h"
#include "support/virtualclock.h"
#include "vantorel/app/dvxconnection.h"
#include "vendor/lmf/simstate.h"
#include "vendor/lmf/simtracker.h"

#include <QElapsedTimer>
#include <QPixmapCache>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <optional>

using namespace apptest;

namespace programsoak {
namespace {

// The scan of the day: a spatial or temporal scan whose points go to the host
// as measured points, or an area scan whose points go in stripe clouds.
enum class ScanKind { SpatialPoints, TemporalPoints, AreaStripes };

// What stands behind the driver: the program's own simulation (the simulator
// and the simulated LMF trackers), or a fake peer on 127.0.0.1 that the
// program reaches through the settings its own start reads.
enum class Peer { simulated, emsconServer, tpController, geocomStation };

struct SoakFamily {
    const char* name;
    // The type the host signs the program on as; with the simulate option an
    // emScon tracker becomes the simulator.
    int trackerType;
    // The simulated LMF tracker behind the driver; none for the simulator.
    const char* lmfTracker;
    ScanKind scan;
    Peer peer = Peer::simulated;
};

// The margin by which the memory after the last day may exceed that after
// the first.
constexpr qint64 kMemoryMarginKb = 12 * 1024;

// How many times faster than real time the clock may run for a peer that
// answers from its own thread: a wait of a second of the clock's time still
// gives it a quarter of a real second, however loaded the machine.
constexpr quint32 kThreadedPeerClockRatio = 4;

// How long in real time the clock stands still while the TP-Link driver
// awaits a reply of the controller, per reply, or while bytes are on their
// way to or from the emScon server: a healthy peer answers long before.
constexpr qint64 kMostReplyHoldMs = 5000;

const QString kOne = QStringLiteral("Soak One");
const QString kTen = QStringLiteral("Soak Ten Samples");
const QString kScan = QStringLiteral("Soak Scan");
const QString kUpdates = QStringLiteral("Soak Updates");
constexpr int kScanPoints = 40;
constexpr int kUpdatePoints = 12;
// Discrete-point rounds before and after the restart.
constexpr int kRounds = 2;

int HostCodeOf(int trackerType) {
    for (int code = 0; code < 1000; ++code)
        if (DecodeSignOnCode(code).trackerType == trackerType &&
            DecodeSignOnCode(code).refusal == SignOnRefusal::None)
            return code;
    return -1;
}

QString Measure(const QString& profile) {
    return QStringLiteral("VXIPMPConfigureAndMeasure collection=\"Soak\" group=\"Day\" "
                          "target=\"p1\" profileName=\"%1\" measure=true wait=true")
        .arg(profile);
}

// What the host is sent and counts, and what it expects to count.
struct Tally {
    quint64 points = 0;
    quint64 stripePoints = 0;
    quint64 updates = 0;
};

int CyclesWanted(bool& byTime, double& minutes) {
    minutes = qEnvironmentVariable("VEXLAR_SOAK_MINUTES").toDouble();
    byTime = minutes > 0;
    const int cycles = qEnvironmentVariableIntValue("VEXLAR_SOAK_CYCLES");
    return cycles > 0 ? cycles : 3;
}

class ProgramSoakTest : public AppTest, public ::testing::WithParamInterface<SoakFamily> {
protected:
    ProgramSoakTest() {
        lmf::SimTracker::ResetAll();
        MultiPtNO::ForgetLastSendTime();
        EXPECT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
        HostSimOptions options;
        options.code = WORD(HostCodeOf(GetParam().trackerType));
        options.collection = QStringLiteral("Soak");
        options.fullName = QStringLiteral("Soak Tracker");
        // The heartbeat goes with the program's clock, below.
        options.heartbeat = false;
        options.timeoutSeconds = 60.0;
        sim = std::make_unique<HostSim>(options, [this](const QString& line) {
            // What the host found wrong is told at once: a request the
            // program never ends holds the day in its wait for good.
            const bool failed = line.startsWith(QStringLiteral("FAILED"));
            if (failed)
                failures << line;
            if (failed || qEnvironmentVariableIsSet("VEXLAR_SOAK_VERBOSE"))
                std::fprintf(stderr, "host: %s\n", line.left(300).toUtf8().constData());
        });
        QString error;
        EXPECT_TRUE(sim->Listen(&error)) << error.toStdString();
        if (GetParam().peer == Peer::tpController)
            StandUpTPController();
        if (GetParam().peer == Peer::emsconServer)
            StandUpEmsconServer();
        if (GetParam().peer == Peer::geocomStation)
            StandUpGeoComStation();
    }
    ~ProgramSoakTest() override {
        lmf::SimTracker::ResetAll();
        if (tpController)
            AppSettings::SetValue(QStringLiteral("NetBIOS"), QStringLiteral("Names"), namesBefore);
        if (station)
            AppSettings::Store().remove(QStringLiteral("vxconnection"));
    }

    // An emScon server on the port the driver always calls, answering as a
    // healthy AT9xx: each start of a stationary measurement gives one
    // result; a timed one is measured as a server slower than the program
    // measures it: one result packet each interval of the clock, none before
    // the driver has handed on the one before it, until its count.
    void StandUpEmsconServer() {
        using Reply = FakeEmsconServer::Reply;
        emsconServer = std::make_unique<FakeEmsconServer>();
        // Every address of 127/8 is this machine's: another run that holds
        // the port on one leaves the next free.
        bool listening = false;
        for (int host = 1; host <= kEmsconHosts && !listening; ++host) {
            emsconAddress = QStringLiteral("127.0.0.%1").arg(host);
            listening = emsconServer->Listen(QHostAddress(emsconAddress), kEmsconPort);
        }
        if (!listening)
            return;
        ScriptTracker(*emsconServer, HealthyTracker{});
        const auto fieldAt = [](const QByteArray& packet, int offset) {
            return qFromLittleEndian<qint32>(packet.constData() + offset);
        };
        emsconServer->Respond(EsCodec::cmdSetMeasurementMode, [this, fieldAt](const QByteArray& p) {
            emsconMode = fieldAt(p, 12);
            return Reply{true, 0, {}, {EsWire::StatusChange(17)}};
        });
        emsconServer->Respond(EsCodec::cmdSetContinuousTimeParameters,
                              [this, fieldAt](const QByteArray& p) {
                                  emsconTimed.intervalMs = quint32(fieldAt(p, 12));
                                  emsconTimed.count = fieldAt(p, 16);
                                  return Reply{true, 0, {}, {}};
                              });
        emsconServer->Respond(EsCodec::cmdStartMeasurement, [this](const QByteArray&) {
            if (emsconMode != EsMeasurementModes::kModeContinuousTime)
                return Reply{true, 0, {}, {EsResults::Single(2, {})}};
            emsconTimed.left = emsconTimed.count;
            emsconTimed.due = Clock::GetTickCount() + emsconTimed.intervalMs;
            return Reply{true, 0, {}, {}};
        });
    }

    // The emScon server's next result of a timed measurement, when it is due.
    void MeasureTimed(quint32 now) {
        if (emsconTimed.left <= 0 || qint32(now - emsconTimed.due) < 0)
            return;
        const auto* driver = dynamic_cast<const RuvavESBase*>(Driver());
        if (!driver || driver->scanRecords < emsconTimed.count - emsconTimed.left ||
            !driver->dataReady.IsEmpty())
            return;
        emsconServer->Send(EsResults::Multi(3, {EsResults::Record{}}));
        --emsconTimed.left;
        emsconTimed.due = now + emsconTimed.intervalMs;
    }

    // A TP-Link controller that answers as a healthy one and, from each
    // start of a measurement to its stop, sends a packet of one point each
    // interval of the clock; the settings name it where the driver calls.
    // The tracker's database, where its reflectors and its calibration are,
    // is an SQLite file read through the driver the settings name; the
    // operator points the reflector import at it when the program asks, and
    // the start dialog of a restart at it and at the tracker's program. The
    // controller acknowledges the calibration and boots with the program.
    void StandUpTPController() {
        using Controller = FakeTPController;
        namesBefore = AppSettings::GetValue(QStringLiteral("NetBIOS"), QStringLiteral("Names"));
        tpController = std::make_unique<Controller>();
        tpController->AcceptName("01/");
        tpController->Script(
            "T_STATUS", Controller::Reply::Answer(Controller::StatusPacket(true, true, true, 2)));
        tpController->Script("D_HWCFG",
                             Controller::Reply::Answer(Controller::HardwareConfigPacket(
                                 {1234, 0x01F40202, 3, 310, 420, 530, 150, 77, 1, 0, 0})));
        for (const QByteArray name : {"T_POSHZV", "T_MOVEHZV", "C_SETDIST", "T_CHANGEFACE"})
            tpController->Script(name, Controller::Reply::Answer(name + '/'));
        tpController->Script("M_GET",
                             Controller::Reply::Answer(Controller::PositionPacket(0.5, 1.0, 2.0)));
        tpController->Script("M_START", Controller::Reply::None());
        ScriptBootReplies(*tpController);
        NetBios::SetAddress(QStringLiteral("01/"), QStringLiteral("127.0.0.1"),
                            tpController->Port());

        sqliteDatabases.emplace();
        trackerDatabase.emplace(databaseFolder.filePath(QStringLiteral("trk.mdb")));
        trackerDatabase->Insert(QStringLiteral("ReflectorDefsTable"),
                                {QStringLiteral("CCR 1.5in"), 0.1, 0.2, 1.5, true});
        controllerBoot.emplace(databaseFolder, *trackerDatabase);
        reflectorImport.emplace(DRuvavTPRefDefs::IDD, [this](Dialog& dialog) {
            dialog.SetDlgItemText(DRuvavTPRefDefs::IDC_PATH, trackerDatabase->Path());
            dialog.ClickButton(DRuvavTPRefDefs::IDC_READ);
            dialog.ClickButton(IDOK);
        });
    }

    // A healthy total station on a pseudo-terminal that the settings give a
    // serial port number, measuring its reflector 2 m ahead at each request.
    // The operator picks the port when the program first asks for it.
    void StandUpGeoComStation() {
        station = std::make_unique<FakeGeoComStation>(FakeGeoComStation::Link::Pty);
        ScriptHealthyStation(*station);
        station->Script(2108, {Measured(0.0, 90.0, 2.0)});
        stationPorts.emplace();
        stationPorts->Map(kStationPort, station->DevicePath());
        AppSettings::Store().remove(QStringLiteral("vxconnection"));
    }

    // The operator's start by hand: the host in the connection dialog, then
    // the station's serial line in its start parameters. The sign-on's
    // progress window has the connection dialog's id: that script answers
    // the dialog only.
    void StartByHand(std::optional<DialogScript>& connection,
                     std::optional<DialogScript>& startParameters) {
        connection.emplace(DVXConnection::IDD, [this, &connection](Dialog& dialog) {
            dialog.SetDlgItemText(DVXConnection::IDC_HOST_ADDRESS, QStringLiteral("127.0.0.1"));
            dialog.SetDlgItemText(DVXConnection::IDC_HOST_PORT, QString::number(sim->Port()));
            dialog.SetDlgItemText(DVXConnection::IDC_HOST_INSTRUMENT, QStringLiteral("Tracker"));
            dialog.ClickButton(DVXConnection::IDC_ADD_HOST);
            auto* hosts =
                qobject_cast<QTreeWidget*>(dialog.GetDlgItem(DVXConnection::IDC_BROWSE_TREE));
            hosts->setCurrentItem(hosts->topLevelItem(0));
            dialog.ClickButton(IDOK);
            connection.reset();
        });
        startParameters.emplace(DSetIPAndPortStartParameters::IDD, [this](Dialog& dialog) {
            const int list = DSetIPAndPortStartParameters::IDC_PORT_LIST;
            const QString entry =
                QStringLiteral("%1: %2").arg(kStationPort).arg(station->DevicePath());
            for (int index = 0; index < dialog.ComboGetCount(list); ++index)
                if (dialog.ComboGetLBText(list, index) == entry)
                    dialog.SelectComboItem(list, index);
            dialog.ClickButton(IDOK);
        });
    }

    // Whether bytes are on their way between the emScon server and the
    // driver, either way.
    bool EmsconLinkBusy() const {
        const auto* driver = dynamic_cast<const RuvavESBase*>(Driver());
        return !SocketQuiet(emsconServer->Client()) ||
               (driver && driver->GetSocket() && !SocketQuiet(driver->GetSocket()->Handle()));
    }

    // The TP-Link controller's next point of a running measurement, when due.
    void MeasureOnController(quint32 now) {
        constexpr quint32 kIntervalMs = 20;
        // Bounds a measurement that is never stopped.
        constexpr int kMostPoints = 200;
        if (tpController->CommandCount() > tpCommandsSeen) {
            const QList<QByteArray> commands = tpController->Commands();
            for (qsizetype i = tpCommandsSeen; i < commands.size(); ++i) {
                if (commands[i].startsWith("M_START"))
                    tpPointsLeft = kMostPoints;
                else if (commands[i].startsWith("M_STOP"))
                    tpPointsLeft = 0;
            }
            tpCommandsSeen = int(commands.size());
        }
        if (tpPointsLeft <= 0 || qint32(now - tpDue) < 0)
            return;
        if (tpDropAfter > 0 && kMostPoints - tpPointsLeft == tpDropAfter) {
            // The controller goes in the middle of the stream, as it does when
            // it reboots: the session ends and nothing more is sent.
            tpDropAfter = 0;
            tpPointsLeft = 0;
            tpController->CloseSession();
            return;
        }
        tpController->Send(FakeTPController::MeasPacket({{'0', 0.5, M_PI / 2, 2.0}}));
        --tpPointsLeft;
        tpDue = now + kIntervalMs;
    }

    // The end of the morning on a TP-Link tracker: the controller drops its
    // session in the middle of a point, which ends failed; the session is not
    // brought back until the operator restarts the tracker, so the next point
    // ends failed at once.
    static QStringList DroppedSession() {
        return {Measure(kTen), QStringLiteral("expect completion 3"), Measure(kOne),
                QStringLiteral("expect completion 3"), QStringLiteral("hold")};
    }

    // The replies of the controller the TP-Link driver waits for, and the
    // samples of a running measurement on their way: the start still with
    // the controller, samples sent and not yet read by the driver, or read
    // and not yet handed on. A loaded machine may take long to deliver them;
    // the stream's time-out waits for them.
    quint32 ControllerRepliesAwaited() const {
        constexpr quint32 kSamplesOnTheirWay = 1u << 16;
        const auto* driver = dynamic_cast<const RuvavTPLowLevel*>(Driver());
        if (!driver || !tpController)
            return 0u;
        quint32 awaited = AwaitedControllerReplies(*driver, *tpController);
        if (driver->measuring && (tpController->Owes("M_START") || tpController->Delivering() ||
                                  driver->measurementQueue.Size() > 0))
            awaited |= kSamplesOnTheirWay;
        return awaited;
    }

    // The driver of the program that runs now: none between the days, while
    // the clock still turns.
    static const TrackerLowLevel* Driver() {
        const TkrUserBox* box = VantorelApp::TrackerService();
        const TrackerWrapper* wrapper = box ? box->GetTrackerWrapper() : nullptr;
        return wrapper ? wrapper->GetDriver() : nullptr;
    }

    static MeasProfileWrapper& Store() { return *VantorelApp::Link()->GetProfileStore(); }
    static TkrUserBox& Box() { return *VantorelApp::TrackerService(); }

    std::shared_ptr<lmf::SimTracker> LmfTracker() const {
        return GetParam().lmfTracker
                   ? lmf::SimTracker::Find(QString::fromLatin1(GetParam().lmfTracker))
                   : nullptr;
    }

    // The day's profiles, made once: they stay in the settings from day to day.
    void EnsureProfiles() {
        const auto add = [](const QString& name, std::unique_ptr<MAcquisition> acquisition,
                            std::unique_ptr<MOperation> operation) {
            if (Store().FindProfile(name) >= 0)
                return;
            MProfile profile;
            profile.name = name;
            profile.AddPart(std::make_unique<MTarget>());
            profile.AddPart(std::move(acquisition));
            profile.AddPart(std::move(operation));
            Store().AddAcquisition(*profile.GetAc());
            Store().AddProfile(profile);
        };
        auto one = std::make_unique<MSinglePt>();
        one->samplesPerPt.SetValue(5);
        add(kOne, std::move(one), std::make_unique<MSendPoints>());
        auto ten = std::make_unique<MSinglePt>();
        ten->samplesPerPt.SetValue(10);
        ten->ppmTolerance.SetValue(50.0);
        add(kTen, std::move(ten), std::make_unique<MSendPoints>());
        if (GetParam().scan == ScanKind::SpatialPoints) {
            auto spatial = std::make_unique<MSpatialScan>();
            spatial->samplesPerPt.SetValue(kScanPoints);
            spatial->SetIncrement(0.001);
            spatial->stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
            spatial->startTrigger.SetValue(0);
            spatial->delayBeforeMeas.SetValue(0.0);
            add(kScan, std::move(spatial), std::make_unique<MSendPoints>());
        } else if (GetParam().scan == ScanKind::TemporalPoints) {
            auto temporal = std::make_unique<MTemporalScan>();
            temporal->sampleRate.SetValue(20.0);
            temporal->stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
            temporal->points.SetValue(kScanPoints);
            temporal->pauseAtBeamBreak.SetValue(0);
            temporal->startTrigger.SetValue(0);
            temporal->delayBeforeMeas.SetValue(0.0);
            add(kScan, std::move(temporal), std::make_unique<MSendPoints>());
        } else {
            // A square 20 inches across, 5 m ahead.
            constexpr double kMetresPerInch = 0.0254;
            auto area = std::make_unique<MAreaScan>();
            ScanPerimeter& perimeter = area->scanRegions.AddRegion().AddPerimeter();
            for (const double y : {-10.0, 10.0})
                for (const double z : {-10.0, 10.0})
                    perimeter.points.Add(Vector(5.0 / kMetresPerInch, y, y < 0 ? z : -z));
            add(kScan, std::move(area), std::make_unique<MSendCloudPts>());
        }
        auto temporal = std::make_unique<MTemporalScan>();
        temporal->sampleRate.SetValue(50.0);
        temporal->stopTrigger.SetValue(MultiPtNO::kStopOnPoints);
        temporal->points.SetValue(kUpdatePoints);
        temporal->pauseAtBeamBreak.SetValue(0);
        temporal->startTrigger.SetValue(0);
        temporal->delayBeforeMeas.SetValue(0.0);
        add(kUpdates, std::move(temporal), std::make_unique<MSendUpdates>());
    }

    // The morning: sign-on and discrete points with two profiles, then the scan.
    QStringList Morning() const {
        QStringList script{QStringLiteral("wait ready"), QStringLiteral("wait interface")};
        script << QStringLiteral("repeat %1").arg(kRounds) << Measure(kOne)
               << QStringLiteral("expect completion 2") << QStringLiteral("expect points 1")
               << Measure(kTen) << QStringLiteral("expect completion 2")
               << QStringLiteral("expect points 1") << QStringLiteral("end");
        script << Measure(kScan) << QStringLiteral("expect completion 2");
        if (GetParam().scan != ScanKind::AreaStripes)
            script << QStringLiteral("expect points %1").arg(kScanPoints);
        script << QStringLiteral("hold");
        return script;
    }

    // The afternoon, after the restart: home, a profile change, points with the
    // profile it made current,
    // the update stream, and the end of the day: a close request, or the
    // host dropping the link.
    QStringList Afternoon(bool drop) const {
        QStringList script;
        // A restarted tracker with a home finds its reflector there again;
        // the fake peers do not model a beam that finds its reflector after
        // a move.
        if (Box().HasHome() && GetParam().peer == Peer::simulated)
            script << QStringLiteral("VXIPMPCommandString command=\"Home\"")
                   << QStringLiteral("expect completion 2");
        script << QStringLiteral("VXIPMPConfigureAndMeasure profileName=\"%1\" measure=false "
                                 "wait=false")
                      .arg(kTen)
               << QStringLiteral("expect completion 2");
        script << QStringLiteral("repeat %1").arg(kRounds) << Measure(QString())
               << QStringLiteral("expect completion 2") << QStringLiteral("expect points 1")
               << QStringLiteral("end");
        script << Measure(kUpdates) << QStringLiteral("expect completion 2")
               << QStringLiteral("expect at least updates %1").arg(kUpdatePoints);
        if (drop)
            script << QStringLiteral("drop");
        else
            script << QStringLiteral("VXIPCloseRequest") << QStringLiteral("expect completion 2")
                   << QStringLiteral("wait closed");
        script << QStringLiteral("hold");
        return script;
    }

    // Pumps until the host's script holds or ends, or until `over`.
    bool RunScript(const QStringList& script, const std::function<bool()>& over = {}) {
        QString error;
        EXPECT_TRUE(sim->LoadScript(script, &error)) << error.toStdString();
        return PumpUntil([&] { return sim->IsHeld() || sim->IsFinished() || (over && over()); },
                         300.0);
    }

    // The event connections the simulated tracker made since its log was
    // cleared, less those it let go.
    int LiveEventConnections() const {
        const auto tracker = LmfTracker();
        if (!tracker)
            return 0;
        const QStringList log = tracker->Log();
        return int(AdvisedInterfaces(log, QStringLiteral("advise")).size() -
                   AdvisedInterfaces(log, QStringLiteral("unadvise")).size());
    }

    // One day; false when it could not run to its end.
    bool RunDay(int day, Tally& expected) {
        const bool drop = day % 2 == 1;
        bool ran = false;
        // The program keeps the station's port in its settings: after the
        // first day the host starts it.
        const bool byHand = GetParam().peer == Peer::geocomStation && day == 0;
        std::optional<DialogScript> connection;
        std::optional<DialogScript> startParameters;
        if (byHand)
            StartByHand(connection, startParameters);
        CVantorelApp app;
        DialogScript main(CVantorelDlg::IDD, [&](Dialog& shown) {
            auto& dialog = static_cast<CVantorelDlg&>(shown);
            // A day that fails half way ends the program with it, so the
            // test reports the failure instead of waiting on an open window.
            const auto closeAfterAFailure = qScopeGuard([&] {
                if (HasFatalFailure() && dialog.isVisible())
                    dialog.CloseAsOperator();
            });
            ASSERT_TRUE(PumpUntil([&] { return dialog.IsStarted(); }, 300.0));
            EnsureProfiles();
            const auto tracker = LmfTracker();
            const quint64 scanBefore = tracker ? tracker->State()->scanPointsDelivered : 0;
            ASSERT_TRUE(RunScript(Morning()));
            ASSERT_TRUE(sim->IsHeld()) << Summary();
            if (tpController) {
                tpDropAfter = kSamplesBeforeTheDrop;
                ASSERT_TRUE(RunScript(DroppedSession()));
                ASSERT_TRUE(sim->IsHeld()) << Summary();
                EXPECT_EQ(tpDropAfter, 0) << "the session was dropped in the middle of a point";
            }
            expected.points += kRounds * 2;
            if (GetParam().scan != ScanKind::AreaStripes)
                expected.points += kScanPoints;
            else
                expected.stripePoints += tracker->State()->scanPointsDelivered - scanBefore;

            // The operator restarts the tracker; it lets go of as many
            // event connections as it makes again.
            if (tracker)
                tracker->ClearLog();
            restarting = true;
            const bool restarted = app.RestartTracker();
            restarting = false;
            ASSERT_TRUE(restarted);
            if (tpController) {
                // The operator confirmed the files once; the controller was
                // booted, calibrated and initialised once.
                EXPECT_EQ(controllerBoot->Runs(), day + 1);
                const QList<QByteArray> commands = tpController->Commands();
                for (const auto& [name, count] :
                     {std::pair<QByteArray, int>{"C_BOOT", 1}, {"C_CALIB", 3}, {"C_INIT", 1}})
                    EXPECT_EQ(Named(commands, name).size(), count) << name.constData();
                // Each day's start calls it once, and the restart three times:
                // the start tool before and after the boot, then the driver.
                EXPECT_EQ(tpController->SessionsAccepted(), 4 * (day + 1));
            }
            EXPECT_EQ(LiveEventConnections(), 0) << "day " << day;

            // The close request ends the main window, and with it this
            // script; the host takes the end of the link after it.
            ASSERT_TRUE(RunScript(Afternoon(drop), [&] { return !dialog.isVisible(); }));
            expected.points += kRounds;
            expected.updates += kUpdatePoints;
            ran = true;
            // The host has gone: the operator closes the program.
            if (drop) {
                ASSERT_TRUE(sim->IsHeld()) << Summary();
                dialog.CloseAsOperator();
            }
        });
        // On the compressed clock a heartbeat can be on its way for seconds of
        // the clock's time while nothing is wrong; the host link's own tests
        // watch the heartbeat, here it is looked at once a day.
        app.GetInstrumentObject()->SetHeartbeatCheckInterval(24 * 3600 * 1000);
        app.udpServerPort = 0;
        app.udpBroadcastPort = listener.localPort();
        app.udpBroadcastAddress = QHostAddress(QHostAddress::LocalHost);
        QStringList arguments;
        if (!byHand)
            arguments << QStringLiteral("--host=127.0.0.1:%1").arg(sim->Port())
                      << QStringLiteral("--instrument=Tracker");
        // A fake peer is reached as a real instrument is, through the start
        // parameters and the settings.
        if (GetParam().peer == Peer::simulated)
            arguments << QStringLiteral("--simulate") << QStringLiteral("--init");
        if (GetParam().peer == Peer::emsconServer)
            arguments << QStringLiteral("--ip=%1").arg(emsconAddress);
        EXPECT_EQ(app.Run(arguments), 0) << "day " << day;
        EXPECT_EQ(main.Runs(), 1);
        EXPECT_TRUE(PumpUntil([&] { return sim->IsHeld() || sim->IsFinished(); }, 60.0));
        return ran && sim->IsHeld();
    }

    std::string Summary() const {
        return (failures + slowPeer + sim->Summary()).join(QLatin1Char('\n')).toStdString();
    }

    QUdpSocket listener;
    // What the host found wrong, in its words.
    QStringList failures;
    // Where a peer's thread answered too late for the clock to wait for it.
    QStringList slowPeer;
    std::unique_ptr<HostSim> sim;
    std::unique_ptr<FakeTPController> tpController;
    int tpCommandsSeen = 0;
    int tpPointsLeft = 0;
    quint32 tpDue = 0;
    // The samples of a point the controller sends before it drops the
    // session; 0 while no drop is due.
    static constexpr int kSamplesBeforeTheDrop = 3;
    int tpDropAfter = 0;
    QTemporaryDir databaseFolder;
    std::optional<SqliteTrackerDatabases> sqliteDatabases;
    std::optional<TrackerDatabase> trackerDatabase;
    std::optional<DialogScript> reflectorImport;
    std::optional<ControllerBoot> controllerBoot;
    // While the operator's restart runs.
    bool restarting = false;
    // The serial port number the settings give the station's pseudo-terminal.
    static constexpr int kStationPort = 3;
    std::unique_ptr<FakeGeoComStation> station;
    std::optional<SerialPortMap> stationPorts;
    // The emScon driver calls its server on port 700 of the address the host
    // starts it with.
    static constexpr quint16 kEmsconPort = 700;
    static constexpr int kEmsconHosts = 32;
    QString emsconAddress;
    std::unique_ptr<FakeEmsconServer> emsconServer;
    qint32 emsconMode = EsMeasurementModes::kModeStationary;
    // The timed measurement the server runs: its interval and count, the
    // results still to come and when the next is due.
    struct TimedMeasurement {
        quint32 intervalMs = 0;
        qint32 count = 0;
        qint32 left = 0;
        quint32 due = 0;
    } emsconTimed;
    // The names the settings resolved before the controller's was added.
    QVariant namesBefore;
};

} // namespace

TEST_P(ProgramSoakTest, ADayAfterADayLosesNothingAndGrowsNothing) {
    const SoakFamily& family = GetParam();
    ASSERT_GE(HostCodeOf(family.trackerType), 0);
    if (family.peer == Peer::emsconServer && !emsconServer->Port())
        GTEST_SKIP() << "port 700, where the emScon driver calls, cannot be listened on on any of "
                        "127.0.0.1 to 127.0.0.32";
    if (const auto tracker = LmfTracker()) {
        tracker->SetDuration(QStringLiteral("AreaScanRegion"), 1000);
        tracker->PlaceTarget(0.0, 90.0, 5.0);
    }
    // The program's clock runs with the event loop; the host's heartbeat
    // goes with it.
    VirtualClock clock(1, Clock::GetTickCount());
    // The TP-Link controller, the station and the drivers' receivers answer
    // from threads of their own: the program's waits leave them real time to
    // do so. The TP-Link restart's long pauses while the controller boots
    // await nothing.
    if (family.peer == Peer::tpController) {
        clock.LimitRate(kThreadedPeerClockRatio,
                        [this] { return !restarting || ControllerRepliesAwaited() != 0; });
        clock.HoldWhile([this] { return ControllerRepliesAwaited(); }, kMostReplyHoldMs,
                        [this](quint32 awaited) {
                            const QString told =
                                QStringLiteral("the controller's replies 0x%1 took more than %2 ms "
                                               "of real time; their wait may end by its time-out")
                                    .arg(awaited, 0, 16)
                                    .arg(kMostReplyHoldMs);
                            slowPeer << told;
                            std::fprintf(stderr, "clock: %s\n", told.toUtf8().constData());
                        });
    }
    if (family.peer == Peer::geocomStation)
        clock.LimitRate(kThreadedPeerClockRatio);
    // The emScon server answers on the program's own thread, but a busy
    // machine may hold its bytes, or the driver's, on the loopback for
    // longer than a time-out lasts on a clock that only counts passes.
    if (family.peer == Peer::emsconServer)
        clock.HoldWhile([this] { return EmsconLinkBusy() ? 1u : 0u; }, kMostReplyHoldMs,
                        [this](quint32) {
                            const QString told =
                                QStringLiteral("bytes between the emScon server and the driver "
                                               "took more than %1 ms of real time; a wait may end "
                                               "by its time-out")
                                    .arg(kMostReplyHoldMs);
                            slowPeer << told;
                            std::fprintf(stderr, "clock: %s\n", told.toUtf8().constData());
                        });
    clock.onTick = [this](quint32 now) {
        if (now % VXInstBase::kHeartbeatPeriodMs == 0)
            sim->SendHeartbeat();
        if (emsconServer)
            MeasureTimed(now);
        if (tpController)
            MeasureOnController(now);
    };

    bool byTime = false;
    double minutes = 0;
    const int cycles = CyclesWanted(byTime, minutes);
    QElapsedTimer elapsed;
    elapsed.start();
    Tally expected;
    QList<MemoryUsage> memory;
    int day = 0;
    while (byTime ? elapsed.elapsed() < qint64(minutes * 60000.0) : day < cycles) {
        SCOPED_TRACE(day);
        AppLog::TakeRecentLines();
        // The peers' records of what they received are the test's memory,
        // not the program's.
        if (emsconServer)
            emsconServer->received.clear();
        if (tpController) {
            tpController->ClearCommands();
            tpCommandsSeen = 0;
        }
        if (station)
            station->ClearRequests();
        ASSERT_TRUE(RunDay(day, expected)) << Summary();
        // Every request ended, once, and no wait ran out.
        ASSERT_EQ(sim->FailedExpectations(), 0) << Summary();
        ASSERT_TRUE(sim->OpenRequests().isEmpty()) << Summary();
        ASSERT_EQ(sim->UnsolicitedCompletions(), 0) << Summary();
        ASSERT_EQ(sim->Delivered(HostSim::Delivery::points), expected.points);
        ASSERT_EQ(sim->Delivered(HostSim::Delivery::stripePoints), expected.stripePoints);
        // An update stream hands the tracker's last batch over whole: it
        // may end past its count, never short of it.
        ASSERT_GE(sim->Delivered(HostSim::Delivery::updates), expected.updates);
        ASSERT_EQ(sim->Delivered(HostSim::Delivery::cloudPoints), 0u);
        // Each day is a fresh start of the program, and a fresh process
        // starts with Qt's pixmap cache empty: the pictures of one day's
        // windows do not stay in it for the next.
        QPixmapCache::clear();
        MemoryUsage closing;
        for (const QString& line : AppLog::TakeRecentLines())
            if (line.contains(QStringLiteral("Memory at close:")))
                closing = MemoryUsage::FromText(line);
        ASSERT_TRUE(closing.IsKnown()) << "the program tells its memory at close";
        memory.append(closing);
        ++day;
    }
    ASSERT_GE(day, 1);
    EXPECT_EQ(sim->Connections(), day);
    std::printf("[ soak     ] %s: %d days, %llu points, %llu stripe points, %llu updates, "
                "memory after the first day %s, after the last %s\n",
                family.name, day, static_cast<unsigned long long>(expected.points),
                static_cast<unsigned long long>(expected.stripePoints),
                static_cast<unsigned long long>(expected.updates),
                memory.first().Text().toUtf8().constData(),
                memory.last().Text().toUtf8().constData());
    if (kMemoryComparable) {
        EXPECT_LE(memory.last().currentKb - memory.first().currentKb, kMemoryMarginKb);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Families, ProgramSoakTest,
    ::testing::Values(
        SoakFamily{"Simulator", kTypeEmScon, nullptr, ScanKind::SpatialPoints},
        SoakFamily{"AT500", kTypeLmfAT500, "at500simulator", ScanKind::TemporalPoints},
        SoakFamily{"AT9x0", kTypeLmfAT9x0, "AT960Simulator", ScanKind::TemporalPoints},
        SoakFamily{"ATSL", kTypeATSL, "ats800simulator", ScanKind::AreaStripes},
        SoakFamily{"emScon", kTypeEmScon, nullptr, ScanKind::TemporalPoints, Peer::emsconServer},
        SoakFamily{"TPLink", kTypeTPLink, nullptr, ScanKind::TemporalPoints, Peer::tpController},
        // The station's reflector stands still: a spatial scan of it would
        // wait for a move, so its scan of the day is a temporal one.
        SoakFamily{"TotalStation", kTypeTotalStation17, nullptr, ScanKind::TemporalPoints,
                   Peer::geocomStation}),
    [](const ::testing::TestParamInfo<SoakFamily>& info) { return std::string(info.param.name); });

} // namespace programsoak
