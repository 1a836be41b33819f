// What the tracker service asks of the processor: the operation's queries,
// the tracker status it writes and the check results it hands on.
#include "framework/clock.h"
#include "framework/log.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/mplaneops.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/mshankpoints.h"
#include "resultstestkit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <functional>
#include <string>

using namespace resultstest;

namespace {

// A plane the host could send: the tracker's xy plane.
VXIPGeomPlane HostPlane() {
    VXIPGeomPlane plane;
    plane.name = QStringLiteral("Floor");
    plane.boundary.Add(Vector(0, 0, 0));
    plane.boundary.Add(Vector(10, 0, 0));
    plane.boundary.Add(Vector(0, 10, 0));
    return plane;
}

// Every query's answer, the true ones by name and the counts as name=value
// when not 0, in the order of the tracker service's table.
QStringList Answers(TkrUBProcessor& p) {
    QStringList out;
    const auto flag = [&](const char* name, bool value) {
        if (value)
            out << QLatin1String(name);
    };
    const auto count = [&](const char* name, int value) {
        if (value)
            out << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(value);
    };
    flag("SendingPts", p.SendingPts());
    flag("SendingUpdates", p.SendingUpdates());
    flag("SendingFrameUpdates", p.SendingFrameUpdates());
    flag("SendingCloudPts", p.SendingCloudPts());
    flag("SendingAutoProxPts", p.SendingAutoProxPts());
    flag("PollingOnly", p.PollingOnly());
    flag("OpIs6D", p.OpIs6D());
    flag("Sending6DUpdates", p.Sending6DUpdates());
    flag("MeasuringProjectionPlane", p.MeasuringProjectionPlane());
    flag("IsProjectedPlanePoint", p.IsProjectedPlanePoint());
    count("ProjectionPlanePtsNeeded", p.ProjectionPlanePtsNeeded());
    flag("MeasuringShiftPlane", p.MeasuringShiftPlane());
    count("ShiftPlanePtsNeeded", p.ShiftPlanePtsNeeded());
    flag("IsShiftPlanePoint", p.IsShiftPlanePoint());
    flag("IsShankPoint", p.IsShankPoint());
    flag("MeasuringShankPlane", p.MeasuringShankPlane());
    flag("IsShankPlanePoint", p.IsShankPlanePoint());
    flag("ShankMeasHasPlaneDefined", p.ShankMeasHasPlaneDefined());
    count("ShankPlanePtsNeeded", p.ShankPlanePtsNeeded());
    flag("Is3PlanePoint", p.Is3PlanePoint());
    flag("MeasuringPlane1", p.MeasuringPlane1());
    count("Plane1PtsNeeded", p.Plane1PtsNeeded());
    flag("MeasuringPlane2", p.MeasuringPlane2());
    count("Plane2PtsNeeded", p.Plane2PtsNeeded());
    flag("MeasuringPlane3", p.MeasuringPlane3());
    count("Plane3PtsNeeded", p.Plane3PtsNeeded());
    flag("IsSPCircleMeas", p.IsSPCircleMeas());
    flag("SPCircMeasHasPlaneDefined", p.SPCircMeasHasPlaneDefined());
    flag("MeasuringSPCircIntersectionPlane", p.MeasuringSPCircIntersectionPlane());
    count("SPCircIntersectionPlanePtsNeeded", p.SPCircIntersectionPlanePtsNeeded());
    flag("OpSetToSendProjectionPlane", p.OpSetToSendProjectionPlane());
    flag("IsSendPointsOp", p.IsSendPointsOp());
    return out;
}

struct QueryCase {
    const char* name;
    std::function<MOperation*()> make;
    const char* answers;
};

template <class Op> std::function<MOperation*()> Make(std::function<void(Op&)> setUp = {}) {
    return [setUp] {
        Op* op = new Op;
        if (setUp)
            setUp(*op);
        return op;
    };
}

const QueryCase kQueryCases[] = {
    {"send points", Make<MSendPoints>(), "SendingPts IsSendPointsOp"},
    {"send updates", Make<MSendUpdates>(), "SendingUpdates"},
    {"send cloud points", Make<MSendCloudPts>(), "SendingCloudPts"},
    {"send frames", Make<MSendFrames>(), "OpIs6D"},
    {"send frame updates", Make<MSendFrameUpdates>(),
     "SendingFrameUpdates OpIs6D Sending6DUpdates"},
    {"poll", Make<MPoll>(), "PollingOnly"},
    {"auto-proximity", Make<MAutoProximity>(), "SendingPts SendingUpdates SendingAutoProxPts"},
    // A plane taken from the host still tells how many points it takes.
    {"projection, host plane", Make<MPlaneProjectionPoints>(),
     "SendingPts IsProjectedPlanePoint ProjectionPlanePtsNeeded=3"},
    {"projection, measuring", Make<MPlaneProjectionPoints>([](auto& op) {
         op.projectionPlane.fitToPoints = true;
         op.projectionPlane.pointsNeeded = 4;
     }),
     "SendingPts MeasuringProjectionPlane ProjectionPlanePtsNeeded=4"},
    {"projection, fitted and to be sent", Make<MPlaneProjectionPoints>([](auto& op) {
         op.projectionPlane.fitToPoints = true;
         op.projectionPlane.pointsNeeded = 4;
         op.projectionPlane.fitted = true;
         op.projectionPlane.regenerate = true;
     }),
     "SendingPts IsProjectedPlanePoint ProjectionPlanePtsNeeded=4 OpSetToSendProjectionPlane"},
    // The shift plane counts only points it measures itself.
    {"shift, host plane", Make<MPlaneShiftPoints>(), "SendingPts IsShiftPlanePoint"},
    {"shift, measuring", Make<MPlaneShiftPoints>([](auto& op) {
         op.shiftPlane.fitToPoints = true;
         op.shiftPlane.pointsNeeded = 5;
     }),
     "SendingPts MeasuringShiftPlane ShiftPlanePtsNeeded=5"},
    {"shift, fitted and to be sent", Make<MPlaneShiftPoints>([](auto& op) {
         op.shiftPlane.fitToPoints = true;
         op.shiftPlane.fitted = true;
         op.shiftPlane.regenerate = true;
     }),
     "SendingPts ShiftPlanePtsNeeded=3 IsShiftPlanePoint OpSetToSendProjectionPlane"},
    {"shank, host plane", Make<MShankPoints>([](auto& op) {
         VXIPGeomPlane plane = HostPlane();
         op.SetShankMeasPlane(plane);
     }),
     "SendingPts IsShankPoint IsShankPlanePoint ShankMeasHasPlaneDefined ShankPlanePtsNeeded=3"},
    {"shank, measuring", Make<MShankPoints>([](auto& op) { op.shankPoint.fitToPoints = true; }),
     "SendingPts IsShankPoint MeasuringShankPlane ShankPlanePtsNeeded=3"},
    // Plane 2 waits for plane 1, plane 3 for both.
    {"3 planes, plane 1 open", Make<M3PlanePoint>(),
     "SendingPts Is3PlanePoint MeasuringPlane1 Plane1PtsNeeded=3 Plane2PtsNeeded=3 "
     "Plane3PtsNeeded=3"},
    {"3 planes, plane 1 fitted", Make<M3PlanePoint>([](auto& op) { op.plane1.fitted = true; }),
     "SendingPts Is3PlanePoint Plane1PtsNeeded=3 MeasuringPlane2 Plane2PtsNeeded=3 "
     "Plane3PtsNeeded=3"},
    {"3 planes, plane 1 from the host", Make<M3PlanePoint>([](auto& op) {
         VXIPGeomPlane plane = HostPlane();
         op.SetPlane1(plane);
     }),
     "SendingPts Is3PlanePoint MeasuringPlane2 Plane2PtsNeeded=3 Plane3PtsNeeded=3"},
    {"3 planes, planes 1 and 2 fitted, plane 3 to be sent", Make<M3PlanePoint>([](auto& op) {
         op.plane1.fitted = true;
         op.plane2.fitted = true;
         op.plane3.regenerate = true;
     }),
     "SendingPts Is3PlanePoint Plane1PtsNeeded=3 Plane2PtsNeeded=3 MeasuringPlane3 "
     "Plane3PtsNeeded=3 OpSetToSendProjectionPlane"},
    {"single-point circle, host plane to be sent", Make<MSinglePointCircle>([](auto& op) {
         VXIPGeomPlane plane = HostPlane();
         op.SetSinglePtCircleFrame(plane);
         op.singlePointCircle.regenerate = true;
     }),
     "SendingPts IsSPCircleMeas SPCircMeasHasPlaneDefined OpSetToSendProjectionPlane"},
    {"single-point circle, measuring", Make<MSinglePointCircle>([](auto& op) {
         op.singlePointCircle.fitToPoints = true;
         op.singlePointCircle.pointsNeeded = 6;
     }),
     "SendingPts IsSPCircleMeas MeasuringSPCircIntersectionPlane "
     "SPCircIntersectionPlanePtsNeeded=6"},
    // Planes the operation does not use: only the queries that do not ask
    // the operation's kind see them.
    {"send points with foreign planes", Make<MSendPoints>([](auto& op) {
         for (PlaneHolder* plane : std::initializer_list<PlaneHolder*>{
                  &op.projectionPlane, &op.shiftPlane, &op.shankPoint, &op.plane1,
                  &op.singlePointCircle}) {
             plane->fitToPoints = true;
             plane->regenerate = true;
         }
     }),
     "SendingPts MeasuringProjectionPlane ProjectionPlanePtsNeeded=3 MeasuringShankPlane "
     "ShankPlanePtsNeeded=3 IsSendPointsOp"},
};

} // namespace

class ProcessorQueries : public ResultsTest {};

TEST_F(ProcessorQueries, EveryQueryForEachOperationKindAndPlaneState) {
    for (const QueryCase& c : kQueryCases) {
        std::unique_ptr<MOperation> operation(c.make());
        TkrUBProcessor processor(&tracker, operation.get(), false, false, 0.0);
        EXPECT_EQ(Answers(processor).join(QLatin1Char(' ')), QLatin1String(c.answers)) << c.name;
    }
}

TEST_F(ProcessorQueries, CloudBufferSizeIsTheOperationsBufferSize) {
    MSendCloudPts operation;
    operation.bufferSize.SetValue(250);
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    EXPECT_EQ(processor.GetCloudBufferSize(), 250);
}

TEST_F(ProcessorQueries, ScaleFactorIsTheOneTheHostGaveTheInstrument) {
    ConnectHost();
    QString error;
    ASSERT_TRUE(host->Send(QStringLiteral("VXIPInstBaseAndWorking scaleFactor=2.5"), &error));
    ASSERT_TRUE(PumpUntil([this] { return tracker.GetInstrumentScaleFactor() == 2.5; }));
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    EXPECT_EQ(processor.GetInstScaleFactor(), 2.5);
    TkrUBProcessor without(nullptr, &operation, false, false, 0.0);
    EXPECT_EQ(without.GetInstScaleFactor(), 1.0);
}

TEST_F(ProcessorQueries, ReportLinesGoOutWithTheFirstAsTitle) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    const QStringList lines{QStringLiteral("Level"), QStringLiteral("X 0.1")};
    processor.OnReportDataAvailable(lines);
    ASSERT_EQ(tracker.Ops(), QStringList{QStringLiteral("SendInstReportLines")});
    EXPECT_EQ(tracker.calls[0].notes, lines);
}

TEST_F(ProcessorQueries, ActiveRemoteNameReachesTheMainDialog) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    processor.OnActiveRemoteChanged(QStringLiteral("Trigger"));
    EXPECT_EQ(dialog.calls, QStringList{QStringLiteral("ShowRemoteName Trigger")});
    app.dialog = nullptr;
    processor.OnActiveRemoteChanged(QStringLiteral("Probe"));
    EXPECT_EQ(dialog.calls.size(), 1);
}

TEST_F(ProcessorQueries, EndOfFrameSamplingSendsAnEmptyFrameWithBothRequests) {
    ConnectHost();
    MSendFrames operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    processor.OnDoneWithFrameSampling();
    const QList<QJsonObject> frames = Received(QStringLiteral("VXIPGeomFrame"), 1);
    ASSERT_EQ(frames.size(), 1);
    EXPECT_EQ(frames[0].value(QStringLiteral("endStreamRequest")).toInt(), 1);
    EXPECT_EQ(frames[0].value(QStringLiteral("removeModelRequest")).toInt(), 1);
    EXPECT_EQ(frames[0].value(QStringLiteral("name")).toString(), QString());
}

// The out-of-tolerance limit 0.2 mm, the warning limit 0.1 mm.
class ProcessorStatus : public ResultsTest {
protected:
    ProcessorStatus() {
        app.box = &box;
        box.SetRMSMonitorThresholds(kOut, kWarning);
    }
    static constexpr double kOut = 0.0002;
    static constexpr double kWarning = 0.0001;
    TkrUserBox box;
};

TEST_F(ProcessorStatus, RmsBelowAtBetweenAndAboveTheLimits) {
    struct Case {
        double rms;
        int state;
        bool sent;
    };
    const Case cases[] = {
        {0.00005, 1, false}, {kWarning, 1, false}, {0.00015, 3, false},
        {kOut, 3, false},    {0.00025, 2, true},
    };
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    for (const Case& c : cases) {
        tracker.calls.clear();
        tracker.statusSends.clear();
        tracker.status.rmsState = 0;
        processor.OnRMSUpdate(c.rms);
        EXPECT_NEAR(tracker.status.rms, c.rms / kInch, 1e-9) << c.rms;
        if (c.sent) {
            ASSERT_EQ(tracker.statusSends.size(), 1) << c.rms;
            EXPECT_EQ(tracker.statusSends[0].rmsState, c.state);
            EXPECT_NEAR(tracker.statusSends[0].rms, c.rms / kInch, 1e-9);
        } else {
            EXPECT_TRUE(tracker.statusSends.isEmpty()) << c.rms;
            EXPECT_EQ(tracker.status.rmsState, c.state) << c.rms;
        }
    }
}

TEST_F(ProcessorStatus, ProgressSetsTheStateNumberAndSendsTheStatus) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    processor.OnWaitingForMove();
    processor.OnWaitingForStable();
    processor.OnMeasuring();
    ASSERT_EQ(tracker.statusSends.size(), 3);
    EXPECT_EQ(tracker.statusSends[0].trafficLight, 6);
    EXPECT_EQ(tracker.statusSends[1].trafficLight, 7);
    EXPECT_EQ(tracker.statusSends[2].trafficLight, 4);
}

TEST_F(ProcessorStatus, WithoutAnInstrumentNothingIsSentAndTheLackIsLogged) {
    MSendPoints operation;
    TkrUBProcessor processor(nullptr, &operation, false, false, 0.0);
    AppLog::TakeRecentLines();
    processor.OnMeasuring();
    processor.OnRMSUpdate(1.0);
    EXPECT_TRUE(tracker.calls.isEmpty());
    EXPECT_EQ(AppLog::TakeRecentLines()
                  .filter(QStringLiteral("the result processor has no tracker instrument"))
                  .size(),
              2);
}

// Check results reach the instrument's check logs under a private DMS data
// root with the clock and the C locale fixed.
class ProcessorCheckLogs : public ResultsTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QDir(m_root.path()).mkpath(QStringLiteral("System")));
        m_savedRoot = qgetenv("VEXLAR_DMS_DATA");
        qputenv("VEXLAR_DMS_DATA", m_root.path().toUtf8());
        m_savedLocale = std::setlocale(LC_TIME, nullptr);
        std::setlocale(LC_TIME, "C");
        const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
        Clock::SetLocalTimeSource([now] { return now; });
        tracker.dmsLog = std::make_unique<DMSLog>([this] { return tracker.GetCheckLogOn(); });
        tracker.checkLogOn = true;
    }
    void TearDown() override {
        Clock::SetLocalTimeSource({});
        std::setlocale(LC_TIME, m_savedLocale.c_str());
        qputenv("VEXLAR_DMS_DATA", m_savedRoot);
    }
    QByteArray Contents(const char* name) const {
        QFile file(m_root.path() + QStringLiteral("/System/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const char* name) const {
        return QFile::exists(m_root.path() + QStringLiteral("/System/") + QLatin1String(name));
    }

    QTemporaryDir m_root;
    QByteArray m_savedRoot;
    std::string m_savedLocale;
};

TEST_F(ProcessorCheckLogs, EachCheckReachesItsFile) {
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    processor.OnBirdBathDataAvailable({QStringLiteral("bath")});
    processor.OnADMDataAvailable({QStringLiteral("adm")});
    processor.OnOpsDataAvailable({QStringLiteral("ops")});
    const QByteArray stamp = "(Wed Mar  4 05:06:07 2026)\r\n";
    EXPECT_EQ(Contents("BirdBathCheck.txt"), stamp + "   bath\r\n");
    EXPECT_EQ(Contents("ADMCheck.txt"), stamp + "   adm\r\n");
    EXPECT_EQ(Contents("LTrackOpCheck.txt"), stamp + "   ops\r\n");
}

TEST_F(ProcessorCheckLogs, TheInstrumentsSwitchOffTouchesNoFile) {
    tracker.checkLogOn = false;
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    processor.OnBirdBathDataAvailable({QStringLiteral("bath")});
    processor.OnADMDataAvailable({QStringLiteral("adm")});
    processor.OnOpsDataAvailable({QStringLiteral("ops")});
    EXPECT_FALSE(Exists("BirdBathCheck.txt"));
    EXPECT_FALSE(Exists("ADMCheck.txt"));
    EXPECT_FALSE(Exists("LTrackOpCheck.txt"));
}

TEST_F(ProcessorCheckLogs, AnInstrumentWithoutLogsSaysSo) {
    tracker.dmsLog.reset();
    MSendPoints operation;
    TkrUBProcessor processor(&tracker, &operation, false, false, 0.0);
    AppLog::TakeRecentLines();
    processor.OnOpsDataAvailable({QStringLiteral("ops")});
    EXPECT_EQ(AppLog::TakeRecentLines().filter(QStringLiteral("no check logs")).size(), 1);
    EXPECT_FALSE(Exists("LTrackOpCheck.txt"));
}
